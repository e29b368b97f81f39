#pragma once
// Subcommands of the developer tool. Each prints its result on standard
// output; on bad input it prints one line on standard error and returns 1.
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace plktool {

using Args = std::vector<std::string>;
using Handler = int (*)(const Args& args);

struct Command {
    const char* name;
    const char* usage;
    Handler run;
};

void Register(const Command& c);
// One line on standard error, then status 1.
int Fail(const std::string& message);

// Runs work, which returns the command's status; an exception it lets out
// becomes the one line, naming file.
template <class Work> int NamingFile(const std::string& file, Work work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Fail(file + ": not enough memory");
    } catch (const std::exception& e) {
        return Fail(file + ": " + e.what());
    }
}

struct Registrar {
    explicit Registrar(const Command& c) { Register(c); }
};

} // namespace plktool

#define PLKTOOL_COMMAND(id, name, usage, fn)                                                                           \
    static const ::plktool::Registrar plktool_registrar_##id(::plktool::Command{name, usage, fn})
