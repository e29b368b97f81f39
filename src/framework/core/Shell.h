#pragma once
// Handing a file or an address to the desktop (the program the user keeps
// for its kind) goes through one interface, so that the headless libraries
// never start a program themselves and tests can see what was asked. The
// user interface installs its own; the default opens nothing.
#include "framework/core/CString.h"

class IShell {
public:
    virtual ~IShell() = default;
    // Opens target (a path or an address); false when it was not opened.
    virtual bool Open(const CString& target) = 0;
};

// The installed shell; never null.
IShell& Shell();
// Installs shell (not owned); null restores the default.
void SetShell(IShell* shell);
