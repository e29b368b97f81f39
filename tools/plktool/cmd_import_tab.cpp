#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/BuiltDocument.h"
#include "interchange/tabtext/TabImport.h"

namespace {

// A new document, as New makes it, with a plain-text tablature file read
// into its section.
int ImportTab(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("import-tab needs FILE.tab OUT.plk");
    plktool::ToolPrompt prompt;
    CPellarkDoc& doc = plktool::LastingDocument();
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    TabImport import(doc);
    if (!import.Import(args[0])) return plktool::Fail(import.GetError());
    SettleBuiltDocument(doc, 0);
    return plktool::SaveDocument(doc, args[1]);
}

} // namespace

PLKTOOL_COMMAND(import_tab, "import-tab", "FILE.tab OUT.plk", ImportTab);
