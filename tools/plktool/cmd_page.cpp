/*
 * Renders one printed page of a document to a PNG file, at 150 dpi unless told otherwise.
 */
#include "PrintedDocument.h"

#include "view/pages/qt/QtPageServices.h"

#include <cstdlib>

namespace {

// Page N of the print job (from 1) as a PNG image.
int Page(const plktool::Args& args)
{
    if (args.size() != 3 && args.size() != 5) return plktool::Fail("page needs FILE.plk N OUT.png [--dpi N]");
    int dpi = 150;
    if (args.size() == 5) {
        if (args[3] != "--dpi") return plktool::Fail("page: unknown option " + args[3]);
        // atoi gives 0 for text that does not start with a number, so the range test refuses that
        // as well.
        dpi = std::atoi(args[4].c_str());
        if (dpi < 10 || dpi > 1200) return plktool::Fail("page: the resolution must be 10 to 1200 dpi");
    }
    char* end = nullptr;
    const long n = std::strtol(args[1].c_str(), &end, 10);
    if (!end || *end || n < 1 || n > 100000) return plktool::Fail("page: " + args[1] + " is not a page number");
    return plktool::PrintOpenedDocument(args[0], [&](CPellarkDoc& doc) {
        std::string error;
        // An error that already starts with the output name is passed on as it is; otherwise the
        // document's name goes in front.
        if (!RenderPageToPng(doc, static_cast<int>(n), args[2], dpi, error))
            return plktool::Fail(error.rfind(args[2] + ": ", 0) == 0 ? error : args[0] + ": " + error);
        return 0;
    });
}

} // namespace

PLKTOOL_COMMAND(page, "page", "FILE.plk N OUT.png [--dpi N]", Page);
