#include "Command.h"
#include "DocumentOpen.h"
#include "NewDocument.h"

namespace {

// Opens a document and saves it under another name, as Save As does.
int Resave(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("resave needs IN.plk and OUT.plk");
    // A section at a time: each is written and freed as soon as it is read.
    return plktool::ResaveDocument(args[0], args[1], plktool::LastingDocument());
}

// The document that New makes before the wizard fills it in: one section
// with the default instrument.
int New(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("new needs OUT.plk");
    CPellarkDoc& doc = plktool::LastingDocument();
    plktool::NewDocument(doc);
    return plktool::SaveDocument(doc, args[0]);
}

} // namespace

PLKTOOL_COMMAND(resave, "resave", "IN.plk OUT.plk", Resave);
PLKTOOL_COMMAND(new_document, "new", "OUT.plk", New);
