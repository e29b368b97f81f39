/*
 * Prints a document to a PDF file and reports the number of pages. ReadChoice first takes the
 * section options out of the arguments, wherever they stand, so that what is left must be the two
 * file names. The choice is then written into the opened document before printing; without an
 * option its settings stay as they were.
 */
#include "PrintedDocument.h"

#include "view/pages/qt/QtPageServices.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Which sections a print takes: the document's own choice, every section
// ("Print all sections"), or section n (from 1) alone.
struct SectionChoice {
    bool all = false;
    int section = 0; // 0: as the document says
};

bool ReadChoice(plktool::Args& args, SectionChoice& choice, std::string& error)
{
    for (size_t i = 0; i < args.size();) {
        if (args[i] == "--all") {
            choice.all = true;
            // i stays put after an erase, since the next argument has moved into its place.
            args.erase(args.begin() + static_cast<long>(i));
        } else if (args[i] == "--section") {
            char* end = nullptr;
            const long n = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : 0;
            // The length test has to come first: end is still null when no value follows.
            if (i + 1 >= args.size() || args[i + 1].empty() || *end || n < 1 || n > 100000) {
                error = "--section needs a section number from 1";
                return false;
            }
            choice.section = static_cast<int>(n);
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else {
            ++i;
        }
    }
    if (choice.all && choice.section) {
        error = "pdf takes --all or --section N, not both";
        return false;
    }
    return true;
}

// Paginates and prints the document as the print loop does.
int Pdf(const plktool::Args& given)
{
    plktool::Args args = given;
    SectionChoice choice;
    std::string error;
    if (!ReadChoice(args, choice, error)) return plktool::Fail(error);
    if (args.size() != 2) return plktool::Fail("pdf needs FILE.plk and OUT.pdf");
    return plktool::PrintOpenedDocument(args[0], [&](CPellarkDoc& doc) {
        CPageDlg& page = doc.m_settings.m_pageSettings;
        if (choice.all) page.m_printAllSections = 1;
        if (choice.section) {
            const int count = doc.m_sections.GetSize();
            if (choice.section > count)
                return plktool::Fail(args[0] + ": no section " + std::to_string(choice.section) + " among " +
                                     std::to_string(count));
            // The document may have 1 stored here, so naming a section has to clear it. Section 3
            // becomes index 2.
            page.m_printAllSections = 0;
            doc.SetCurrentSection(choice.section - 1);
        }
        const int pages = PrintDocumentToPdf(doc, args[1], error);
        // A negative count marks failure, with the reason in error; 0 would still be printed as a
        // count.
        if (pages < 0) return plktool::Fail(args[1] + ": " + error);
        std::printf("%d pages\n", pages);
        return 0;
    });
}

} // namespace

PLKTOOL_COMMAND(pdf, "pdf", "[--all | --section N] FILE.plk OUT.pdf", Pdf);
