#pragma once
// A shared library opened when it is first needed rather than at start, by
// the name the linker would have recorded (CORVIN_..._SONAME, defined by
// corvin_load_on_demand): programs and commands that never use it do not
// map, bind and relocate it. A user lists the library's functions once,
//   #define FUNCTIONS(X) X(name1) X(name2)
//   struct Api { FUNCTIONS(CORVIN_LIBRARY_POINTER) };
// and loads them, once, with
//   static const Api api = CORVIN_LIBRARY_LOAD(Api, FUNCTIONS, SONAME, "the ... library");
#include <string>

class CLoadedLibrary {
public:
    // Throws std::runtime_error ("WHAT SONAME cannot be loaded") when the
    // library cannot be opened. It stays loaded until the program ends.
    CLoadedLibrary(std::string soname, std::string what);
    // The function's address; throws std::runtime_error when the library lacks it.
    void* Symbol(const char* name) const;

private:
    std::string m_soname;
    std::string m_what;
    void* m_handle;
};

#define CORVIN_LIBRARY_POINTER(fn) decltype(&::fn) fn = nullptr;
#define CORVIN_LIBRARY_LOOKUP(fn) api.fn = reinterpret_cast<decltype(api.fn)>(library.Symbol(#fn));
// An Api with every function of the list found; throws as CLoadedLibrary does.
#define CORVIN_LIBRARY_LOAD(Api, FUNCTIONS, soname, what)                                                              \
    [] {                                                                                                               \
        const CLoadedLibrary library(soname, what);                                                                    \
        Api api;                                                                                                       \
        FUNCTIONS(CORVIN_LIBRARY_LOOKUP)                                                                               \
        return api;                                                                                                    \
    }()
