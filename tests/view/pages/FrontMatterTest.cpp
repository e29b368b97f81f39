// Sheets, page numbers and the table of contents.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/pages/RtfText.h"
#include "view/pages/TitlePageDraw.h"
#include "view/pages/TrackTextDraw.h"
#include "view/pages/qt/QtPageServices.h"
#include "view/staff/StaffLayout.h"

#include <regex>

namespace {

// The rectangle of the one text drawn, from its reference point and the
// recording context's text measures.
CRect DrawnText(const CRecordingDC& dc, CDC& measure, dfLogFont& font, const CString& text)
{
    std::smatch m;
    std::string line;
    // The matching line is copied out of the log before any measuring starts, since callers may
    // pass the recording context as the measuring one too. With several TextOut lines the last one
    // wins.
    for (const std::string& l : dc.Log())
        if (l.rfind("TextOut", 0) == 0) line = l;
    EXPECT_TRUE(std::regex_search(line, m, std::regex("TextOut (-?\\d+),(-?\\d+)"))) << dc.Joined();
    // Measuring needs the font at the scale the text was drawn with, here 100. The save and
    // restore pair keeps that font from staying selected in a context the caller goes on using.
    measure.SaveDC();
    CreateScaledFont(font, measure, 100.0f);
    const CSize ext = measure.GetTextExtent(text);
    TEXTMETRIC tm;
    measure.GetTextMetrics(&tm);
    measure.RestoreDC(-1);
    const int x = std::stoi(m[1]), y = std::stoi(m[2]);
    // The reference point is taken as the text's top left corner, so right and bottom come from
    // the measured width and the font's height.
    return CRect(x, y, x + ext.cx, y + tm.tmHeight);
}

TEST(PageNumbers, StandInTheirPlacementOnTheSheet)
{
    const CRect sheet(100, 200, 1100, 1600);
    struct Case {
        // Placements 0 and 1 depend on the page's parity: odd page 3 has its number on the right,
        // even page 2 on the left. The others name a fixed place and are tried on page 2 only.
        int placement, page;
        const char* where; // horizontal l/c/r, then a above the sheet or b below it
    } cases[] = {
        {0, 3, "ra"}, {0, 2, "la"}, {1, 3, "rb"}, {1, 2, "lb"}, {2, 2, "cb"},
        {3, 2, "ca"}, {4, 2, "la"}, {5, 2, "ra"}, {6, 2, "lb"}, {7, 2, "rb"},
    };
    for (const Case& c : cases) {
        CPageDlg page;
        PageGeometry drawn;
        // DrawPageNumber is not given the sheet; it finds it in the current PageGeometry. The
        // scope makes the local object current by reference, so the sheetRect set afterwards still
        // counts.
        const CurrentScope<PageGeometry> current(drawn);
        drawn.sheetRect = sheet;
        page.m_pageNumberPlacement = c.placement;
        CRecordingDC dc(96, 96, true);
        DrawPageNumber(page, dc, c.page);
        // The string measured must equal the label drawn, leading space included, or the right
        // edge and the centre come out wrong. Without a text of its own the label is a space and
        // the number.
        const CRect r = DrawnText(dc, dc, page.m_pageNumberBlock.m_font, CString::Formatted(" %d", c.page));
        const std::string at = std::to_string(c.placement) + " on page " + std::to_string(c.page);
        switch (c.where[0]) {
        case 'l': EXPECT_EQ(r.left, sheet.left) << at; break;
        case 'r': EXPECT_EQ(r.right, sheet.right) << at; break;
        // Halving whole pixels may lose one, so the centre may be off by 1 from the sheet's (100 +
        // 1100) / 2 = 600.
        default: EXPECT_LE(std::abs((r.left + r.right) / 2 - (sheet.left + sheet.right) / 2), 1) << at; break;
        }
        // The number stands outside the sheet and touches it: above, the text's bottom is at 200;
        // below, its top is at 1600.
        if (c.where[1] == 'a')
            EXPECT_EQ(r.bottom, sheet.top) << at;
        else
            EXPECT_EQ(r.top, sheet.bottom) << at;
    }
}

TEST(PageNumbers, TextOffsetAndSuppression)
{
    // A % gives way to the number with a space on each side, so "page %" has two spaces before the
    // 2. A text without % gets a space and the number appended. The offset is added first: page 2
    // with offset 4 prints 6. Skipping the first number affects page 1 and leaves page 2 numbered.
    struct Case {
        const char* text;
        int offset, page, skipFirst, none;
        const char* label; // empty: nothing drawn
    } cases[] = {
        {"page %", 0, 2, 0, 0, "page  2 "},
        {"p.%of the book", 4, 2, 0, 0, "p. 6 of the book"},
        {"folio", 0, 5, 0, 0, "folio 5"},
        {"", 0, 1, 1, 0, ""},
        {"", 0, 2, 1, 0, " 2"},
        {"", 0, 2, 0, 1, ""},
    };
    for (const Case& c : cases) {
        CPageDlg page;
        PageGeometry drawn;
        const CurrentScope<PageGeometry> current(drawn);
        drawn.sheetRect = CRect(0, 100, 1000, 1400);
        page.m_pageNumberText = c.text;
        page.m_documentPageOffset = c.offset;
        page.m_skipFirstPageNumber = c.skipFirst;
        page.m_doNotPrintPageNumbers = c.none;
        CRecordingDC dc(96, 96, true);
        DrawPageNumber(page, dc, c.page);
        if (!*c.label) {
            EXPECT_TRUE(dc.Log().empty()) << c.text << " " << c.page;
            continue;
        }
        ASSERT_EQ(dc.Log().size(), 1u);
        // The quotes of the log entry are part of the search, so a missing or extra space at
        // either end of the label fails too.
        EXPECT_NE(dc.Log()[0].find(std::string("\"") + c.label + "\""), std::string::npos) << dc.Log()[0];
    }
}

TEST(PageSheet, AlternateMarginsSwapOnOddPagesAndPrintingDrawsNothing)
{
    CPageDlg page;
    page.m_alternateMargins = 1;
    page.m_leftMargin = 254;  // 96 pixels at 96 dpi
    page.m_rightMargin = 127; // 48
    PageGeometry drawn;
    const CurrentScope<PageGeometry> current(drawn);
    drawn.pageRect = CRect(0, 0, 800, 1100);
    CRecordingDC dc(96, 96, true);
    // The rectangle returned is the area within the margins, while the sheet itself is left in the
    // current PageGeometry. Page 0 counts as even, like page 2.
    EXPECT_EQ(DrawPageSheet(page, dc, 2).left, 96);
    EXPECT_EQ(DrawPageSheet(page, dc, 0).left, 96);
    const CRect odd = DrawPageSheet(page, dc, 3);
    // On an odd page the 48 pixels of the right margin stand on the left and the 96 of the left
    // margin on the right, so the area runs from 48 to 704.
    EXPECT_EQ(odd.left, 48);
    EXPECT_EQ(odd.right, 800 - 96);
    EXPECT_TRUE(dc.Log().empty());
    EXPECT_EQ(drawn.sheetRect, CRect(38, 38, 800 - 38, 1100 - 38)); // a centimetre inside the page
}

// The sheet of a score page and the band of a text page lie on the texture
// when one is in use, otherwise on the page colour; printing draws neither.
TEST(PageSheet, OnScreenTheSheetLiesOnTheTextureOrThePageColour)
{
    CBitmap stripes; // one red and one blue column, tiled from the sheet's corner
    ASSERT_TRUE(stripes.CreateBitmap(2, 1));
    // Pixel values are written as alpha, red, green, blue, so this one is opaque red and the next
    // opaque blue.
    stripes.SetPixel(0, 0, 0xFFFF0000);
    stripes.SetPixel(1, 0, 0xFF0000FF);
    const COLORREF paper = RGB(250, 240, 200);
    struct Case {
        const char* name;
        bool texture, printing;
        QColor first, second; // two neighbouring pixels of the margin
    } cases[] = {
        {"page colour", false, false, QColor(250, 240, 200), QColor(250, 240, 200)},
        {"texture", true, false, QColor(255, 0, 0), QColor(0, 0, 255)},
        {"printing", true, true, Qt::white, Qt::white},
    };
    // The page background outlives the test, as it is set through a free function. A destructor
    // puts the default back even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { SetPageBackground({}); }
    } restore;
    for (const Case& c : cases) {
        PageBackground background;
        background.pageColour = paper;
        if (c.texture) background.texture = stripes;
        SetPageBackground(background);
        for (const bool band : {false, true}) {
            CPageDlg page;
            PageGeometry sheet;
            const CurrentScope<PageGeometry> current(sheet);
            sheet.pageRect = CRect(0, 0, 200, 300);
            sheet.clientSize = CSize(400, 500);
            CImageDC dc(400, 500, 96, c.printing);
            const CRect drawn = band ? ComputePageBand(page, dc) : DrawPageSheet(page, dc, 1);
            ASSERT_FALSE(drawn.IsRectEmpty()) << c.name;
            // Inside the score sheet's outer frame, or inside the band.
            const CRect& r = band ? drawn : CRect(100 - 19, 66 - 19, 300 + 19, 366 + 19);
            // On screen the sheet keeps the page's size of 200 x 300 and is moved to the middle of
            // the client width: (400 - 200) / 2 = 100.
            if (!c.printing && !band) EXPECT_EQ(sheet.sheetRect, CRect(100, 66, 300, 366)) << c.name;
            // The step from the left edge must be even: the texture is two pixels wide, so column
            // 2 shows red again and column 3 blue. An odd step would swap the expected colours.
            const int x = r.left + 2, y = r.top + 10;
            EXPECT_EQ(dc.Image().pixelColor(x, y), c.first) << c.name << " band " << band;
            EXPECT_EQ(dc.Image().pixelColor(x + 1, y), c.second) << c.name << " band " << band;
            EXPECT_EQ(dc.Image().pixelColor(2, 2), QColor(Qt::white)) << c.name << " band " << band; // outside
        }
    }
}

class Contents : public testing::Test {
protected:
    void SetUp() override
    {
        InstallQtPageServices();
        title.m_contentsFlags = CTitlePage::kContentsRtf;
        title.m_contentsHeader.m_font.m_size = 120;
        // The entry marked [x] is left out of the table but keeps its index, so Courante is still
        // section 2 and Sarabande section 3.
        for (const char* s : {"Almande", "[x] Sketch", "Courante", "Sarabande"}) list.Add(CString(s));
    }
    CTitlePage title;
    CStringArray list;
};

TEST_F(Contents, RtfTableListsTheSectionsInTwoColumns)
{
    title.m_twoColumns = 1;
    WriteRTFContents(title, list);
    const std::string rtf = title.m_contentsRtf.m_rtf.ToUtf8();
    // RTF counts \fs in half points, so 20 is a 10 point text under a 12 point header.
    EXPECT_NE(rtf.find("\\pard\\f2\\fs20\n"), std::string::npos); // 120 tenths of a point / 6
    EXPECT_EQ(rtf.find("Sketch"), std::string::npos);
    // Three listed: Almande | Sarabande, then Courante | an empty cell.
    const size_t a = rtf.find("Almande"), s = rtf.find("Sarabande"), c = rtf.find("Courante");
    // A title not found would give npos, the largest size_t, and could satisfy the order checks
    // below by accident.
    ASSERT_TRUE(a != std::string::npos && s != std::string::npos && c != std::string::npos);
    // The columns fill downwards but RTF is written row by row, so the third title comes before
    // the second in the text.
    EXPECT_LT(a, s);
    EXPECT_LT(s, c);
    EXPECT_NE(rtf.find("\\i \\i0  \\cell\\row"), std::string::npos) << rtf;
}

TEST_F(Contents, PageNumbersComeFromThePageListAndSkipLeftOutSections)
{
    title.m_includePageNumbers = 1;
    CPageDlg page;
    page.m_pages.AddSequence(0, PageSequencing::kTitlePage, 0, 0);
    // Front pages are not counted in the printed numbers: the title page is the list's first
    // entry, yet the section on the second entry is page 1. The left out section still uses up
    // page 2, so Courante is on page 3.
    page.m_pages.m_frontPageCount = 1;
    page.m_pages.AddSequence(4, PageSequencing::kSectionPage, 0, 0);
    page.m_pages.AddSequence(4, PageSequencing::kSectionPage, 1, 0);
    page.m_pages.AddSequence(4, PageSequencing::kSectionPage, 2, 0);
    // WriteRTFContents has no parameter for the page list and reads it from the active settings.
    // They point at a local object, so they are cleared again before the checks and before it goes
    // away.
    SetActivePageSettings(&page);
    WriteRTFContents(title, list);
    SetActivePageSettings(nullptr);
    const std::string rtf = title.m_contentsRtf.m_rtf.ToUtf8();
    EXPECT_NE(rtf.find("Almande\\i0 \\cell\\pard\\intbl p. 1"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Courante\\i0 \\cell\\pard\\intbl p. 3"), std::string::npos) << rtf;
    // A section without a page shows dots.
    EXPECT_NE(rtf.find("Sarabande\\i0 \\cell\\pard\\intbl ... "), std::string::npos) << rtf;
}

TEST_F(Contents, EndingPageBreakAddsNoEmptyPage)
{
    WriteRTFContents(title, list);
    EXPECT_EQ(MeasureRtfForPrinter(title.m_contentsRtf), 1);
    PageSequencing pages;
    // The page count of a text comes from the callback. It receives a const text while the
    // measuring function takes a non-const one, hence the cast.
    title.BuildPageSequences(pages,
                             [](const CRTFPreface& p) { return MeasureRtfForPrinter(const_cast<CRTFPreface&>(p)); });
    EXPECT_EQ(pages.GetSize(), 1);
}

TEST(TitleTextPage, DrawsTheDocumentsTitlesUnlessTheTitlePageLeavesThemOut)
{
    struct Case {
        int flags;
        bool page, titles;
    } cases[] = {{0, false, false},
                 {CTitlePage::kPrintTitlePage, true, true},
                 {CTitlePage::kPrintTitlePage | CTitlePage::kExcludeMetadata, true, false}};
    for (const Case& c : cases) {
        CDocumentSettings st;
        st.m_titlePage.m_titlePageFlags = c.flags;
        st.m_titlePage.m_mainTitle.m_text = "Main title";
        st.m_titleBlock.m_text = "Document title";
        SheetGeometry().pageRect = CRect(0, 0, 2480, 3508);
        CRecordingDC dc(300, 300, true, CSize(2480, 3508));
        // An unlikely rectangle, so that getting it back shows that without a title page the
        // argument is returned unchanged.
        const CRect given(1, 2, 3, 4);
        const CRect r = GetTitleTextRect(st, dc, given);
        const std::string log = dc.Joined();
        EXPECT_EQ(log.find("\"Main title\"") != std::string::npos, c.page) << c.flags;
        EXPECT_EQ(log.find("\"Document title\"") != std::string::npos, c.titles) << c.flags;
        if (!c.page) EXPECT_EQ(r, given);
    }
}

TEST(TitleTextPage, CentringTakesTheLimitsInEitherOrder)
{
    CRecordingDC dc;
    CDocumentSettings a, b;
    a.m_titleBlock.m_text = b.m_titleBlock.m_text = "A title of some length";
    CenterTitleTexts(a, dc, 100, 900, {});
    CenterTitleTexts(b, dc, 900, 100, {});
    EXPECT_EQ(a.m_titleBlock.m_offset, b.m_titleBlock.m_offset);
    const int w = MeasureTrackText(a.m_titleBlock, dc).Width();
    // The document's blocks are placed by their position; the offset keeps
    // the same place in tenths of a millimetre.
    EXPECT_EQ(a.m_titleBlock.m_position.x, 500 - w / 2);
    EXPECT_EQ(a.m_titleBlock.m_offset.x, MulDiv(500 - w / 2, 254, dc.GetDeviceCaps(LOGPIXELSX)));
}

} // namespace

namespace {

// The box of the dark ink of an image.
QRect Ink(const QImage& image)
{
    // The box starts null, and uniting a null QRect with a pixel gives just that pixel. An image
    // without dark ink therefore returns an empty box, which the caller has to check for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

// The title page's blocks, centred on the screen's page with its command,
// print whole and centred on the printed page, whether their lines are
// centred or not.
TEST(TitlePage, CentredTitlesPrintWholeAndCentredOnThePage)
{
    for (bool centredLines : {false, true}) {
        for (CTrackText CTitlePage::*block :
             {&CTitlePage::m_mainTitle, &CTitlePage::m_author, &CTitlePage::m_publisher}) {
            SCOPED_TRACE(centredLines ? "lines centred" : "lines to the left");
            CDocumentSettings st;
            CTitlePage& title = st.m_titlePage;
            title.m_titlePageFlags = CTitlePage::kPrintTitlePage;
            CTrackText& b = title.*block;
            // Two lines of unlike length, so that centred lines and lines to the left really
            // differ within the block.
            b.m_text = "Il primo libro d'intavolatura\ndi liuto";
            b.m_font.m_size = 360;
            b.m_offset = CPoint(100, 300);
            b.SetFlagsFromChecks(true, false, false, centredLines);
            SheetGeometry().pageRect = CRect(0, 0, 794, 1123);
            // On screen: drawn, then centred between the page's edges.
            CImageDC screen(794, 1123, 96);
            TitleBlockPlaces places;
            // This drawing fills in where the blocks stand, and CenterTitleTexts needs those
            // places, so it has to come first. The centring is stored in the document, and the
            // print below reads it from there.
            GetTitleTextRect(st, screen, SheetGeometry().pageRect, &places);
            CenterTitleTexts(st, screen, 0, 794, places);
            CImageDC print(1240, 1754, 150, true);
            // The page rectangle is in device pixels, so it must be set anew for the printer: A4
            // is 794 x 1123 at 96 dpi and 1240 x 1754 at 150.
            SheetGeometry().pageRect = CRect(0, 0, 1240, 1754);
            GetTitleTextRect(st, print, SheetGeometry().pageRect);
            const QRect ink = Ink(print.Image());
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_GT(ink.left(), 0) << "not cut at the left edge";
            // QRect::right is the last column inside the box, so 1239 would be ink on the image's
            // edge, a sign of a cut text.
            EXPECT_LT(ink.right(), 1239);
            // The middle of 1240 pixels is 620; the 30 allowed are about 5 mm at 150 dpi.
            EXPECT_NEAR(ink.center().x(), 620, 30) << ink.left() << ".." << ink.right();
        }
    }
}

} // namespace
