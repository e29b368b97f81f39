#pragma once
// The opening and the ending shared by the commands that print a document
// (to an image or to a PDF): Qt kept quiet, the document opened as the tool
// opens it, and the messages shown while printing reported on one line.
#include "Command.h"
#include "DocumentOpen.h"
#include "QuietQt.h"

#include <cstdio>
#include <string>

namespace plktool {

// Opens path and runs print(doc), which returns 0 or a failure's status.
// Ends as OpenDocument does, or with 2 when printing showed a message.
template <class Print> int PrintOpenedDocument(const std::string& path, Print print)
{
    QuietQt();
    CPellarkDoc& doc = LastingDocument();
    const int opened = OpenDocument(path, doc);
    if (opened == 1) return 1;
    ToolPrompt prompt;
    if (const int failed = NamingFile(path, [&] { return print(doc); })) return failed;
    if (prompt.message.empty()) return opened;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), prompt.message.c_str());
    return 2;
}

} // namespace plktool
