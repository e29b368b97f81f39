/*
 * Refuses a file with a message naming its path, and returns -1 without opening it.
 */
#include "interchange/ft2/Ft2Import.h"

#include "framework/core/Prompt.h"

int CFt2Import::Import(const std::string& path)
{
    ShowMessage(CString::FromUtf8(path) + ": " + CString(kUnsupported));
    return -1;
}
