/*
 * Shows the path with kUnsupported and returns 0, reading nothing.
 */
#include "interchange/tabrite/TabriteImport.h"

#include "framework/core/Prompt.h"

int TabriteImport::Import(const std::string& path)
{
    ShowMessage(CString::FromUtf8(path) + ": " + CString(kUnsupported));
    return 0;
}
