#include "PrintedDocument.h"

#include "view/pages/qt/QtPageServices.h"

#include <cstdio>

namespace {

// Paginates and prints the whole document as the print loop does.
int Pdf(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("pdf needs FILE.plk and OUT.pdf");
    return plktool::PrintOpenedDocument(args[0], [&](CPellarkDoc& doc) {
        std::string error;
        const int pages = PrintDocumentToPdf(doc, args[1], error);
        if (pages < 0) return plktool::Fail(args[1] + ": " + error);
        std::printf("%d pages\n", pages);
        return 0;
    });
}

} // namespace

PLKTOOL_COMMAND(pdf, "pdf", "FILE.plk OUT.pdf", Pdf);
