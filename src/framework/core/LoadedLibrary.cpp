/*
 * Opens a shared library in the constructor and looks up its functions by name, turning a failure
 * of either into an exception.
 */
#include "framework/core/LoadedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

// RTLD_NOW resolves the library's function references here, not at a first call.
CLoadedLibrary::CLoadedLibrary(std::string soname, std::string what)
    : m_soname(std::move(soname)), m_what(std::move(what)), m_handle(::dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle) throw std::runtime_error(m_what + " " + m_soname + " cannot be loaded");
}

void* CLoadedLibrary::Symbol(const char* name) const
{
    void* p = ::dlsym(m_handle, name);
    if (!p) throw std::runtime_error(m_what + " " + m_soname + " lacks " + std::string(name));
    return p;
}
