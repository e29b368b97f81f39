#include "Command.h"
#include "DocumentOpen.h"
#include "QuietQt.h"

#include "view/pages/qt/QtPageServices.h"

#include <cstdio>

namespace {

// Paginates and prints the whole document as the print loop does.
int Pdf(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("pdf needs FILE.plk and OUT.pdf");
    plktool::QuietQt();
    CPellarkDoc doc;
    const int opened = plktool::OpenDocument(args[0], doc);
    if (opened == 1) return 1;
    plktool::ToolPrompt prompt;
    std::string error;
    const int pages = PrintDocumentToPdf(doc, args[1], error);
    if (pages < 0) return plktool::Fail(args[1] + ": " + error);
    std::printf("%d pages\n", pages);
    if (!prompt.message.empty()) std::fprintf(stderr, "%s: %s\n", args[0].c_str(), prompt.message.c_str());
    return prompt.message.empty() ? opened : 2;
}

} // namespace

PLKTOOL_COMMAND(pdf, "pdf", "FILE.plk OUT.pdf", Pdf);
