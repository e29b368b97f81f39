#pragma once
// Opening and saving documents for the commands the way the program does:
// the document's messages become the tool's one line on standard error.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"

#include <string>

namespace plktool {

// Collects what the document would show in a message box.
class ToolPrompt : public IPrompt {
public:
    ToolPrompt();
    ~ToolPrompt() override;
    int MessageBox(const CString& text, const CString& caption, int buttons) override;
    // The last message, on one line; empty when none was shown.
    std::string message;
};

// A new document that lasts until the process ends and is never closed:
// the end of the process gives its memory back whole, where closing it would
// free every chord and note one by one.
CPellarkDoc& LastingDocument();

// Opens a ".plk" (or, with templates, a ".pkt") file into doc. Returns 0 when
// it opened cleanly, 2 when it opened with a warning (printed), 1 when it was
// refused (printed). A path that is missing or not a regular file is refused
// here, where the program would start a new document.
int OpenDocument(const std::string& path, CPellarkDoc& doc, bool templates = false);

// Saves doc to path; 0, or 1 with the reason printed.
int SaveDocument(CPellarkDoc& doc, const std::string& path);

// Opens a ".plk" file a section at a time, each section handed to visit and
// freed after. A file that can be read only whole is found so part way: it
// is read whole and its sections handed over again from index 0, so a visit
// of index 0 starts afresh. Returns as OpenDocument.
int VisitDocument(const std::string& path, CPellarkDoc& doc, const CPellarkDoc::SectionVisit& visit);
// Opens in and saves it to out a section at a time, each written as soon as
// it is read (whole where the file needs it). Returns as OpenDocument; 1
// also when the save fails.
int ResaveDocument(const std::string& in, const std::string& out, CPellarkDoc& doc);

} // namespace plktool
