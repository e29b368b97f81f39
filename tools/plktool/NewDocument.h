#pragma once
// The document New makes, for the commands that import into one.
#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/BuiltDocument.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "model/score/Score.h"

#include <cstddef>
#include <string>

namespace plktool {

// One section with the default instrument, as the new-document step leaves it.
inline void NewDocument(CPellarkDoc& doc)
{
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    SettleBuiltDocument(doc, 0);
}

// The sections an import added to the document New made: the empty one New
// made goes, so the saved document holds what the file gave and no more.
inline void KeepImportedSections(CPellarkDoc& doc, int before)
{
    CSectionArray& sections = doc.m_sections;
    while (before-- > 0 && sections.GetSize() > 1) sections.DeleteSection(0);
    sections.m_current = sections.GetSize() - 1;
}

// Bars and notes of each instrument of an imported section, on standard output.
void PrintImportedSection(CSystemArray& section);

// FILE OUT.plk: the import command, handed FILE instead of asking for one,
// fills the document New makes, which is then saved as OUT.plk. FILE is a
// regular file of at most maxBytes, or the one line says what it is.
template <class Import>
int ImportIntoNewDocument(const Args& args, const std::string& command, size_t maxBytes, Import import)
{
    if (args.size() != 2) return Fail(command + " needs FILE OUT.plk");
    const std::string& in = args[0];
    try {
        CheckInputFile(in, maxBytes);
    } catch (const CFileException& e) {
        return Fail(e.what());
    }
    ToolPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    auto choose = [&](const char*, const char*, std::string& path) {
        path = in;
        return true;
    };
    const int before = doc.m_sections.GetSize();
    if (!import(doc, choose)) return Fail(in + ": " + prompt.message);
    KeepImportedSections(doc, before);
    SettleBuiltDocument(doc, 0);
    PrintImportedSection(*doc.GetCurrentSection());
    return SaveDocument(doc, args[1]);
}

} // namespace plktool
