/*
 * Keeps one process-wide pointer to the installed shell and falls back to a do-nothing object
 * while it is null.
 */
#include "framework/core/Shell.h"

namespace {

class NoShell : public IShell {
public:
    bool Open(const CString&) override { return false; }
};

IShell*& Installed()
{
    static IShell* s = nullptr;
    return s;
}

} // namespace

IShell& Shell()
{
    static NoShell none;
    return Installed() ? *Installed() : none;
}

void SetShell(IShell* shell)
{
    Installed() = shell;
}
