/*
 * Holds the table of commands and runs the one named first on the command line. A name that is not
 * found makes main load the Qt commands and look again before giving up. What the command returns
 * becomes the exit status, and a standard exception that escapes it becomes a failure message with
 * status 1.
 */
#include "Command.h"

#include "document/settings/SessionOptions.h"
#include "framework/core/Files.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

namespace plktool {

static std::map<std::string, Command>& Commands()
{
    // Built on first use, so Register works even during static initialisation, before main.
    static std::map<std::string, Command> commands;
    return commands;
}

void Register(const Command& c)
{
    // A second command with the same name replaces the first.
    Commands()[c.name] = c;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "plktool: %s\n", message.c_str());
    return 1;
}

} // namespace plktool

// The commands that need Qt, loaded beside the tool when one is asked for.
static void LoadDrawingCommands()
{
    static bool tried = false;
    if (tried) return;
    // Set before the attempt, so a failed load is reported once and not tried again.
    tried = true;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string module = (self.parent_path() / "plktool-qt.so").string();
    // The module's static initialisers run inside dlopen, so commands they register are in the
    // table when it returns.
    if (!::dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL))
        plktool::Fail(std::string("the drawing commands cannot be loaded: ") + ::dlerror());
}

static void Usage(std::FILE* to)
{
    LoadDrawingCommands();
    std::fprintf(to, "usage: plktool COMMAND [ARGS]\n");
    for (const auto& [name, c] : plktool::Commands())
        std::fprintf(to, "  %s%s%s\n", name.c_str(), *c.usage ? " " : "", c.usage);
}

static int Help(const plktool::Args&)
{
    Usage(stdout);
    return 0;
}
PLKTOOL_COMMAND(help, "help", "", Help);

int main(int argc, char** argv)
{
    if (argc < 2) {
        Usage(stderr);
        return 1;
    }
    auto it = plktool::Commands().find(argv[1]);
    if (it == plktool::Commands().end()) {
        LoadDrawingCommands();
        it = plktool::Commands().find(argv[1]);
    }
    if (it == plktool::Commands().end()) {
        Usage(stderr);
        return plktool::Fail(std::string("unknown command: ") + argv[1]);
    }
    // New sections and instruments copy the session's default instrument,
    // as they do in the program.
    static CSessionOptionsDlg options;
    options.InstallDefaultInstrument();
    IgnoreFileSizeSignal();
    // Skips the program and command names, so args[0] is the command's first operand.
    plktool::Args args(argv + 2, argv + argc);
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        return plktool::Fail(e.what());
    }
}
