/*
 * Three text exports of a document: the program's own XML, plain-text tablature and Braille
 * tablature. Each opens the document, stops on status 1, and runs its export inside NamingFile,
 * failing with the export's error text or else returning the opening status.
 */
#include "Command.h"
#include "DocumentOpen.h"

#include "interchange/braille/BrailleTab.h"
#include "interchange/ownxml/OwnXmlDocument.h"
#include "interchange/tabtext/TabText.h"

#include <cstdio>

namespace {

// The document as the program's own XML file.
int OwnXml(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("ownxml needs FILE.plk OUT.xml");
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc, true);
    if (opened == 1) return 1;
    return plktool::NamingFile(args[0], [&] {
        std::string error;
        if (!ExportOwnXml(doc, args[1], &error)) return plktool::Fail(args[1] + ": " + error);
        return opened;
    });
}

// Plain-text tablature of every section, or of the one numbered from 1.
int Tab(const plktool::Args& args)
{
    if (args.size() != 2 && args.size() != 3) return plktool::Fail("tab needs FILE.plk OUT.tab [SECTION]");
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc, true);
    if (opened == 1) return 1;
    CTabProperties options;
    // Without a SECTION argument all sections are exported. With one, the export is steered
    // through the document's current section, so "2" sets m_current to 1; the range is checked
    // first, as m_current is used as an index.
    options.allSections = args.size() == 2;
    if (!options.allSections) {
        const int n = CString(args[2]).ToInt();
        if (n < 1 || n > doc.m_sections.GetSize()) return plktool::Fail(args[0] + ": no section " + args[2]);
        doc.m_sections.m_current = n - 1;
    }
    return plktool::NamingFile(args[0], [&] {
        std::string error, leftOut;
        if (!ExportTabFormat(doc, options, args[1], &error, &leftOut)) return plktool::Fail(args[1] + ": " + error);
        // What the export left out is reported on standard output as a note, and does not change
        // the status.
        if (!leftOut.empty()) std::printf("%s: %s\n", args[1].c_str(), leftOut.c_str());
        return opened;
    });
}

// Braille tablature text of the current section.
int Braille(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("braille needs FILE.plk OUT.txt");
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc, true);
    if (opened == 1) return 1;
    return plktool::NamingFile(args[0], [&] {
        std::string error;
        // The pages follow DumpPage, not a setting taken from the command line.
        if (!ExportBraille(doc, args[1], DumpPage(), &error)) return plktool::Fail(args[1] + ": " + error);
        return opened;
    });
}

} // namespace

PLKTOOL_COMMAND(ownxml, "ownxml", "FILE.plk OUT.xml", OwnXml);
PLKTOOL_COMMAND(tab, "tab", "FILE.plk OUT.tab [SECTION]", Tab);
PLKTOOL_COMMAND(braille, "braille", "FILE.plk OUT.txt", Braille);
