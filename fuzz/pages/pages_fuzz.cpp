// A ".plk" file from anywhere, opened, paginated as a print job with every
// layout option, and every page of the job and the first screen page drawn
// onto a recording context: stored layout values (staves per page,
// margins, placements, offsets, picture scales) must not crash or hang the
// page drawing.
#include "../DocumentEnvironment.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/RecordingDC.h"
#include "model/instruments/InstrumentDlg.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PrintLoop.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

using fuzzing::Environment;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Environment environment;
    CPellarkDoc doc;
    if (!doc.ReadDocument(data, size, "input.plk")) return 0;
    if (doc.m_sections.IsEmpty()) return 0;
    CPageDlg& page = doc.m_settings.m_pageSettings;
    // The layouts a user can choose, whatever the file chose. An index the
    // file got wrong raises the framework's invalid-argument error, which
    // the print loop reports.
    for (int layout = 0; layout < 3; ++layout) try {
            page.m_printAllSections = layout != 0;
            page.m_newPageOnNewSection = layout == 1;
            CRecordingDC printer(300, 300, true, CSize(2480, 3508));
            CPrintJob job(doc, printer);
            // Pages are drawn from what was read: a few of them say enough.
            for (int n = 1; n <= job.PageCount() && n <= 24; ++n) {
                job.PrintPage(n);
                printer.Clear();
            }
        } catch (const std::invalid_argument&) {
        }
    try {
        CRecordingDC screen(96, 96, false, CSize(1200, 900));
        PreparePageRect(doc, screen);
        DrawDocumentPage(doc, screen, 0);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
