/*
 * Exports a document as MusicXML, whole or reduced to one section that FindSection looks up by
 * number or title. An unknown section ends the command before the output is written.
 */
#include "Command.h"
#include "DocumentOpen.h"
#include "interchange/musicxml/MusicXmlDocument.h"

#include <cstdio>

namespace {

// The section a name picks: its number from 1, or its title.
int FindSection(const CPellarkDoc& doc, const std::string& name)
{
    // A name made of digits alone is taken as a position and never as a title: "2" picks the
    // second section even if another is titled "2". Null sections cannot be picked but still count
    // in the numbering. Among equal titles the first wins.
    const bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
        const CSystemArray* s = doc.m_sections.GetAt(i);
        if (!s) continue;
        if (number ? std::to_string(i + 1) == name : s->m_titleBlock.m_text.ToUtf8() == name) return i;
    }
    return -1;
}

// Every section as one MusicXML score, or the one named.
int MusicXml(const plktool::Args& args)
{
    if (args.size() != 2 && args.size() != 3) return plktool::Fail("musicxml needs FILE.plk OUT.xml [SECTION]");
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc);
    if (opened == 1) return 1;
    // -1 asks the export for the whole document; FindSection's own -1 is caught below, so a
    // mistyped name does not export everything.
    int section = -1;
    if (args.size() == 3) {
        section = FindSection(doc, args[2]);
        if (section < 0) return plktool::Fail(args[0] + ": no section " + args[2]);
    }
    plktool::ToolPrompt prompt;
    if (!ExportDocumentMusicXml(doc, args[1], section)) return plktool::Fail(args[1] + ": " + prompt.message);
    std::printf("%s\n", args[1].c_str());
    return opened;
}

} // namespace

PLKTOOL_COMMAND(musicxml, "musicxml", "FILE.plk OUT.xml [SECTION]", MusicXml);
