// The editing view: pages, scroll sizes and zoom, the caret through bars,
// parts and systems, the selection, and printing to PDF.
#include "WindowFixtures.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/PrinterPage.h"
#include "support/DefaultInstrument.h"
#include "support/Patience.h"
#include "view/pages/PrintLoop.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"
#include "view/ui/ViewCursors.h"
#include "view/ui/ZoomView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

namespace {

// A page as the staff drawing lays it out: system i, part p at
// (100, 200 + 300 i + 120 p), columns 30 wide, lines 12 apart; part 0
// tablature, part 1 notation.
PageLayout LayOut(CSystemArray& s)
{
    PageLayout page;
    for (int i = 0; i < s.GetSize(); ++i) {
        CStaveArray* system = s.GetAt(i);
        SystemLayout& laid = page.systems.emplace_back();
        laid.system = system;
        laid.rect = CRect(80, 180 + 300 * i, 720, 460 + 300 * i);
        laid.box = laid.rect;
        for (int p = 0; p < system->GetSize(); ++p) {
            CInstrument* part = system->GetAt(p);
            CClef* staff = part->GetAt(0);
            const int top = 200 + 300 * i + 120 * p;
            staff->m_tablature = p == 0 ? 1 : 0;
            staff->m_staffLines = p == 0 ? 6 : 5;
            staff->m_columnCount = part->m_voice1.GetSize() + 1;
            staff->m_cursorLines = p == 0 ? 6 : 17;
            PartLayout& partLaid = laid.parts.emplace_back();
            partLaid.part = part;
            partLaid.rect = CRect(100, top, 700, top + 80);
            StaffLayout& staffLaid = partLaid.staves.emplace_back();
            staffLaid.staff = staff;
            staffLaid.rect = CRect(100, top, 700, top + 60);
            staffLaid.tablature = staff->m_tablature != 0;
            staffLaid.lines = staff->m_staffLines;
            staffLaid.columnWidth = 30;
            staffLaid.lineSpacing = 12;
            staffLaid.cursorLines = staff->m_cursorLines;
            staffLaid.voiceSlots[0] = part->m_voice1.GetSize();
        }
    }
    return page;
}

struct OpenView {
    explicit OpenView(const std::vector<int>& sections, int parts = 2)
    {
        path = window::SaveDocument(dir, "view.plk", sections, parts);
        EXPECT_TRUE(doc.OnOpenDocument(path));
        view = std::make_unique<CPellarkView>(&doc);
        view->resize(900, 700);
        view->show();
        view->OnInitialUpdate();
        if (!doc.m_sections.IsEmpty()) view->SetPageLayout(LayOut(*doc.GetCurrentSection()));
    }
    QTemporaryDir dir;
    std::string path;
    CPellarkDoc doc;
    std::unique_ptr<CPellarkView> view;
};

// A document shown and painted as the window paints it, its own layout.
struct PaintedView {
    // Each part of every system holds four bars of quarters.
    explicit PaintedView(int systems, int parts)
    {
        CPellarkView::SetDefaultZoom(100);
        {
            CPellarkDoc made;
            auto* s = new CSystemArray;
            window::BuildSection(*s, systems, parts);
            for (CStaveArray* system : *s)
                for (int p = 1; p < parts; ++p) scorebuild::Fill(*s, system->GetAt(p)->m_voice1, scorebuild::Bars(4));
            s->Update(true);
            made.m_sections.Add(s);
            made.m_sections.m_current = 0;
            path = (dir.path() + "/painted.plk").toStdString();
            EXPECT_TRUE(made.OnSaveDocument(path));
        }
        EXPECT_TRUE(doc.OnOpenDocument(path));
        view = std::make_unique<CPellarkView>(&doc);
        view->resize(900, 700);
        view->show();
        view->OnInitialUpdate();
        Paint();
    }
    void Paint() { view->viewport()->grab(); }
    // The top line of each part of every system of the page shown, as last painted.
    std::vector<int> PartTops() const
    {
        std::vector<int> tops;
        for (const SystemLayout& system : view->CurrentPageLayout().systems)
            for (const PartLayout& part : system.parts)
                if (!part.staves.empty()) tops.push_back(part.staves.front().rect.top);
        return tops;
    }
    QTemporaryDir dir;
    std::string path;
    CPellarkDoc doc;
    std::unique_ptr<CPellarkView> view;
};

int PdfPages(const std::string& path)
{
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(path)});
    if (!info.waitForFinished(20000)) return -1;
    const QRegularExpression pages("Pages:\\s+(\\d+)");
    const auto m = pages.match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Without a printer the view's page is the paper the document names, the
// page its pages are drawn on, not always A4 portrait.
TEST(EditingView, WithoutAPrinterThePageIsTheDocumentsPaper)
{
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer is installed";
    struct Case {
        int code;
        bool landscape;
        CSize size;
    } cases[] = {{1, false, CSize(2159, 2794)}, {1, true, CSize(2794, 2159)},   {8, false, CSize(2970, 4200)},
                 {9, true, CSize(2970, 2100)},  {11, false, CSize(1480, 2100)}, {77, false, CSize(2100, 2970)}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrinterPageSize(c.landscape, c.code), c.size) << c.code << " " << c.landscape;

    OpenView v({3});
    CPageDlg& ps = v.doc.m_settings.m_pageSettings;
    ps.m_paperSize = 1;
    ps.m_printerLandscape = 1;
    CPellarkView& view = *v.view;
    view.SetZoom(200);
    view.SetZoom(100);
    const int dpi = view.logicalDpiX();
    EXPECT_EQ(view.GetTotalSize(), CSize(MulDiv(2794, dpi, 254) + 100, MulDiv(2159, dpi, 254) + 100));
}

TEST(EditingView, PageCountAndScrollSizeAtTwoZooms)
{
    OpenView v({20, 3});
    CPellarkView& view = *v.view;
    // 20 systems, at most 8 a page, as many as fit.
    EXPECT_GE(view.GetPageCount(), 3);
    EXPECT_EQ(view.GetPageCount(), v.doc.SectionPageCount());
    const CSize paper = GetPrinterPageSize(false, v.doc.m_settings.m_pageSettings.m_paperSize);
    const int dpi = view.logicalDpiX();
    for (int zoom : {100, 200}) {
        view.SetZoom(zoom);
        // Both sides scale by the horizontal resolution, with 100 pixels to spare.
        const CSize expected(MulDiv(MulDiv(paper.cx, zoom, 100), dpi, 254) + 100,
                             MulDiv(MulDiv(paper.cy, zoom, 100), dpi, 254) + 100);
        EXPECT_EQ(view.GetTotalSize(), expected) << zoom;
    }
    // The zoom stays within its bounds, and so the sizes stay positive.
    view.SetZoom(-50);
    EXPECT_EQ(view.GetZoom(), 10);
    EXPECT_GT(view.GetTotalSize().cx, 100);
    view.SetZoom(5000);
    EXPECT_EQ(view.GetZoom(), 800);

    // The next section has its own pages.
    view.DispatchCommand(cmd::kNextSection);
    EXPECT_EQ(v.doc.m_sections.m_current, 1);
    EXPECT_EQ(view.GetPageCount(), 1);
    CCmdUI next(cmd::kNextSection);
    view.UpdateCommand(next);
    EXPECT_FALSE(next.IsEnabled());
}

TEST(EditingView, CaretMovesThroughBarsPartsAndSystems)
{
    OpenView v({20});
    CPellarkView& view = *v.view;
    view.setFocus();
    view.DispatchCommand(cmd::kSectionBeginning);
    CSystemArray& s = *v.doc.GetCurrentSection();

    // Tablature: 4 to the left and a quarter line lower than the column's point.
    ASSERT_TRUE(view.CaretPoint());
    EXPECT_EQ(*view.CaretPoint(), CPoint(100 - 4, 200 + 3));
    EXPECT_EQ(view.GetCaretShape(), CPellarkView::kCaretTablature);

    // Tab: over the bar line (slot 4) to the first slot of the next bar.
    view.OnKeyNavigation(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(v.doc.GetCurrentStave()->m_cursor.x, 5);
    EXPECT_EQ(view.CaretPoint()->x, 5 * 30 + 100 - 4);
    // Down three courses.
    for (int i = 0; i < 3; ++i) view.OnKeyNavigation(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(*view.CaretPoint(), CPoint(5 * 30 + 100 - 4, 3 * 12 + 200 + 3));

    // The part below is a notation staff: half a line a step, no offset.
    view.SetCurrentPart(1);
    v.doc.GetCurrentStave()->m_cursor = CPoint(2, 4);
    view.PlaceCaret();
    EXPECT_EQ(*view.CaretPoint(), CPoint(2 * 30 + 100, 4 * 6 + 320));
    EXPECT_EQ(view.GetCaretShape(), CPellarkView::kCaretNotation);

    // Enter goes to the next system, on its own current part, first column.
    view.OnKeyNavigation(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(s.m_currentSystem, 1);
    EXPECT_EQ(*view.CaretPoint(), CPoint(100 - 4, 200 + 300 + 3));

    // Past the last bar Tab carries on in the next system.
    v.doc.GetCurrentStave()->m_cursor.x = s.GetAt(1)->GetAt(0)->m_voice1.GetSize();
    view.OnKeyNavigation(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(s.m_currentSystem, 2);

    // Page down: the first system of the next page, to the last page.
    const int pages = view.GetPageCount();
    ASSERT_GE(pages, 3);
    for (int p = 1; p < pages; ++p) {
        view.DispatchCommand(cmd::kPageDown);
        EXPECT_EQ(view.GetCurrentPage(), p);
        EXPECT_EQ(s.m_currentSystem, v.doc.FirstSystemOfPage(p));
        EXPECT_GT(s.m_currentSystem, v.doc.FirstSystemOfPage(p - 1));
    }
    CCmdUI down(cmd::kPageDown);
    view.UpdateCommand(down);
    EXPECT_FALSE(down.IsEnabled()); // the last page

    // "Go to the end" asks for a system far past the last one.
    view.GoToSystem(32000);
    EXPECT_EQ(s.m_currentSystem, 19);
    view.DispatchCommand(cmd::kPreviousSystem);
    EXPECT_EQ(s.m_currentSystem, 18);
}

TEST(EditingView, SelectionSnapsToColumns)
{
    OpenView v({2});
    CPellarkView& view = *v.view;
    PageLayout page = LayOut(*v.doc.GetCurrentSection());
    page.systems[0].parts[0].staves[0].rect = CRect(0, 200, 700, 260);
    view.SetPageLayout(page);
    struct Case {
        CRect drag;
        CRect selected;
    } cases[] = {
        // From 44 to 100 with 30-pixel columns: 30 - 10 to 90 + 10.
        {CRect(44, 190, 100, 280), CRect(20, 188, 100, 272)},
        {CRect(0, 190, 14, 280), CRect()},               // under half a column: no selection
        {CRect(44, 10, 100, 20), CRect(0, 188, 0, 272)}, // above the staff
    };
    for (const Case& c : cases) {
        view.SetTrackerRect(c.drag);
        EXPECT_EQ(view.GetSelectionRect(), c.selected) << c.drag.left << "," << c.drag.top;
    }
    view.SetTrackerRect(CRect(0, 190, 14, 280));
    view.GetSelectionRect();
    EXPECT_TRUE(view.GetTrackerRect().IsRectEmpty());
}

TEST(EditingView, PdfHasTheViewsPagesAndTheScreenStateComesBack)
{
    OpenView v({20});
    CPellarkView& view = *v.view;
    view.SetZoom(150);
    view.DispatchCommand(cmd::kPageDown);
    const CPoint scrolled(0, 40);
    view.ScrollToPosition(scrolled);
    const CPoint before = view.GetScrollPosition();
    const std::string pdf = (v.dir.path() + "/out.pdf").toStdString();
    ASSERT_TRUE(view.ExportPdf(pdf));
    EXPECT_EQ(PdfPages(pdf), view.GetPageCount());
    EXPECT_EQ(view.GetZoom(), 150);
    EXPECT_EQ(view.GetScrollPosition(), before);
    EXPECT_EQ(view.GetCurrentPage(), 1);
    EXPECT_EQ(v.doc.m_settings.m_pageSettings.m_proportionalShown, 0);
}

TEST(EditingView, UpdateHints)
{
    OpenView v({10});
    CPellarkView& view = *v.view;
    std::vector<int> posted;
    view.SetPostCommand([&](int id) { posted.push_back(id); });
    view.ScrollToPosition(CPoint(0, 50));
    view.OnUpdate(nullptr, 657, nullptr);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 50));
    // A section shown anew goes back to its beginning.
    view.OnUpdate(nullptr, 3, nullptr);
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(posted, std::vector<int>{cmd::kSectionBeginning});
}

TEST(ZoomView, KeepAspectRatio)
{
    struct Case {
        CSize reference, size, fitted, remainder;
    } cases[] = {
        {CSize(200, 100), CSize(100, 100), CSize(100, 50), CSize(0, 50)},
        {CSize(100, 200), CSize(100, 100), CSize(50, 100), CSize(50, 0)},
        {CSize(100, 100), CSize(40, 40), CSize(40, 40), CSize(0, 0)},
        {CSize(0, 100), CSize(40, 40), CSize(40, 40), CSize(0, 0)}, // an empty picture changes nothing
    };
    for (const Case& c : cases) {
        CSize size = c.size, rest;
        KeepAspectRatio(c.reference, size, rest);
        EXPECT_EQ(size, c.fitted);
        EXPECT_EQ(rest, c.remainder);
    }
}

TEST(ZoomView, ScaleStaysWithinBounds)
{
    CZoomView view;
    view.resize(400, 300);
    view.SetZoomMode(CSize(1000, 800));
    // A tiny drag zooms in by 1.25 about its centre, either way round.
    view.ZoomToRect(CRect(105, 105, 100, 100));
    EXPECT_DOUBLE_EQ(view.GetScale(), 1.25);
    for (int i = 0; i < 40; ++i) view.ZoomIn(std::nullopt, 2.0);
    EXPECT_LE(view.GetScale(), CZoomView::kMaxScale);
    for (int i = 0; i < 80; ++i) view.ZoomOut(std::nullopt, 2.0);
    EXPECT_GE(view.GetScale(), CZoomView::kMinScale);
    EXPECT_GE(view.GetTotalSize().cx, 0);
}

TEST(EditingView, FilePrintGoesThroughThePrintDialogAndTheSamePages)
{
    OpenView v({20});
    window::ScriptedPrompts prompts;
    v.view->DispatchCommand(cmd::kFilePrint); // cancelled: nothing printed
    const QString pdf = v.dir.path() + "/printed.pdf";
    EXPECT_FALSE(QFile::exists(pdf));
    prompts.files = {pdf};
    v.view->DispatchCommand(cmd::kFilePrint);
    EXPECT_EQ(PdfPages(pdf.toStdString()), v.view->GetPageCount());
}

TEST(EditingView, FindBarPutsTheCursorOnTheBar)
{
    OpenView v({6}, 1);
    CPellarkView& view = *v.view;
    window::ScriptedPrompts prompts;
    CSystemArray& s = *v.doc.GetCurrentSection();
    CDWordArray counts;
    const int total = s.GetSystemBarCounts(counts);
    ASSERT_GT(counts.GetSize(), 1);
    const int perSystem = static_cast<int>(counts.GetAt(0));
    // Cancel: nothing moves.
    s.m_currentSystem = 3;
    view.FindBar();
    EXPECT_EQ(s.m_currentSystem, 3);
    EXPECT_EQ(prompts.captions.back(), "Find bar number:");
    EXPECT_EQ(prompts.ranges.back(), std::make_pair(1, total));
    // A bar of the second system: the system, then its bar line.
    prompts.numbers = {perSystem + 2};
    view.FindBar();
    EXPECT_EQ(s.m_currentSystem, 1);
    const nChordArray& voice = s.GetAt(1)->GetAt(0)->m_voice1;
    EXPECT_EQ(v.doc.GetCurrentStave()->m_cursor.x, voice.FindNthBarChord(2));
    // The last bar lies past the counted systems: the last system.
    prompts.numbers = {total};
    view.FindBar();
    EXPECT_EQ(s.m_currentSystem, s.GetSize() - 1);
}

TEST(ScrollView, CtrlWheelZoomsAndShiftWheelIsSwallowed)
{
    CZoomView view;
    view.resize(300, 200);
    view.SetBaseSize(CSize(1000, 2000));
    view.ApplyZoomScale();
    const auto wheel = [&](Qt::KeyboardModifiers mods, int delta) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    };
    wheel(Qt::ControlModifier, 120);
    EXPECT_FLOAT_EQ(view.GetZoomScale(), 1.1f);
    EXPECT_EQ(view.GetTotalSize(), CSize(1100, 2200));
    const CPoint before = view.GetScrollPosition();
    wheel(Qt::ShiftModifier, -120);
    EXPECT_EQ(view.GetScrollPosition(), before);
    EXPECT_FLOAT_EQ(view.GetZoomScale(), 1.1f);
    // Down to the lower bound and no further: never an empty or negative extent.
    for (int i = 0; i < 40; ++i) wheel(Qt::ControlModifier, -120);
    EXPECT_FLOAT_EQ(view.GetZoomScale(), MSJSuperView::kMinZoomScale);
    EXPECT_GT(view.GetTotalSize().cx, 0);
}

TEST(Prompts, MessageAskedWhilePaintingWaitsForThePaintToEnd)
{
    QtPrompts prompt;
    int answer = 0;
    {
        PaintingScope painting;
        // A modal box here would block the test.
        answer = prompt.MessageBox(CString("Error drawing staff"), CString(), kPromptOk);
    }
    EXPECT_EQ(answer, kAnswerOk);
    // The message is shown once the paint is over; close it unread.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    QCoreApplication::processEvents();
}

TEST(EditingView, PrintPreviewShowsTheJobsPages)
{
    OpenView v({20});
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> preview = v.view->CreatePrintPreview(printer);
    preview->show();
    QCoreApplication::processEvents();
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    pages->updatePreview();
    EXPECT_EQ(pages->pageCount(), v.view->GetPageCount());
    EXPECT_EQ(v.view->GetZoom(), 100); // put back after the job
}

TEST(EditingView, StatusTextsAfterAPaintAndNoneWithoutASection)
{
    std::map<int, QString> panes;
    CPellarkView::SetStatusSink([&](int pane, const QString& text) { panes[pane] = text; });
    {
        CPellarkDoc empty;
        CPellarkView view(&empty);
        view.resize(400, 300);
        view.OnInitialUpdate();
        view.viewport()->grab();
        EXPECT_TRUE(panes.empty());
    }
    OpenView v({20, 2});
    v.view->SetZoom(120);
    v.view->DispatchCommand(cmd::kPageDown);
    v.view->viewport()->grab();
    EXPECT_EQ(panes[6], "1 [p. 2]");
    EXPECT_EQ(panes[10], "120%");
    EXPECT_FALSE(panes[8].isEmpty()); // the section's key
    CPellarkView::SetStatusSink({});
}

TEST(ScrollView, AutoScrollStepsTowardTheMouseAndShowsItsDirection)
{
    CPellarkView::SetDefaultZoom(100);
    OpenView v({20});
    CPellarkView& view = *v.view;
    view.resize(300, 200);
    QCoreApplication::processEvents();
    view.ScrollToPosition(CPoint(100, 100));
    view.BeginAutoScroll(CPoint(50, 50));
    ASSERT_TRUE(view.IsAutoScrolling());
    ASSERT_NE(view.OriginWindow(), nullptr);
    EXPECT_EQ(view.OriginWindow()->geometry(), QRect(50, 50, 30, 30));
    struct Case {
        CPoint mouse;
        int cursor;
        CPoint scrolled; // from (100, 100)
    };
    const Case cases[] = {
        {{50, 50}, viewcursor::kStill, {100, 100}}, // on the origin
        {{54, 54}, viewcursor::kStill, {100, 100}}, // inside the still zone
        {{55, 50}, viewcursor::kRight, {100, 100}}, // a direction, too near to move
        {{58, 50}, viewcursor::kRight, {101, 100}}, // a pixel a tick
        {{70, 30}, viewcursor::kUp, {100, 98}},     // a tie goes to the vertical
        {{50, 90}, viewcursor::kDown, {100, 105}},  {{10, 52}, viewcursor::kLeft, {95, 100}},
    };
    for (const Case& c : cases) {
        view.ScrollToPosition(CPoint(100, 100));
        EXPECT_EQ(view.AutoScrollTick(c.mouse), c.cursor) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(view.GetScrollPosition(), c.scrolled) << c.mouse.x << "," << c.mouse.y;
        // The origin stays where it was in the window.
        EXPECT_EQ(view.OriginWindow()->geometry(), QRect(50, 50, 30, 30));
    }
    // At the ends nothing moves.
    view.ScrollToPosition(CPoint(0, 0));
    EXPECT_FALSE(view.AutoScrollBy(MSJSuperView::kScrollUp, 5));
    EXPECT_FALSE(view.AutoScrollBy(MSJSuperView::kScrollLeft, 5));
    EXPECT_TRUE(view.AutoScrollBy(MSJSuperView::kScrollDown, 5));
    view.EndAutoScroll();
    EXPECT_FALSE(view.IsAutoScrolling());
    EXPECT_EQ(view.OriginWindow(), nullptr);

    // A view that only scrolls up and down does nothing sideways.
    CZoomView tall;
    tall.resize(300, 200);
    tall.SetZoomMode(CSize(100, 2000));
    EXPECT_FALSE(tall.AutoScrollBy(MSJSuperView::kScrollRight, 5));
    EXPECT_TRUE(tall.AutoScrollBy(MSJSuperView::kScrollDown, 5));
}

TEST(ScrollView, MiddleButtonAloneStartsTheAutoScrollAndItsReleaseEndsIt)
{
    OpenView v({20});
    CPellarkView& view = *v.view;
    const auto press = [&](QEvent::Type type, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, QPointF(120, 110), view.viewport()->mapToGlobal(QPointF(120, 110)), Qt::MiddleButton,
                      buttons, mods);
        QApplication::sendEvent(view.viewport(), &e);
    };
    press(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::ControlModifier);
    EXPECT_FALSE(view.IsAutoScrolling());
    press(QEvent::MouseButtonPress, Qt::MiddleButton | Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(view.IsAutoScrolling());
    press(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::NoModifier);
    ASSERT_TRUE(view.IsAutoScrolling());
    // The square is centred where the button went down.
    EXPECT_EQ(view.AutoScrollOrigin(), CPoint(105, 95));
    press(QEvent::MouseButtonRelease, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(view.IsAutoScrolling());
}

TEST(EditingView, NoteNameShownBesideTheCaretForASecond)
{
    OpenView v({4});
    CPellarkView& view = *v.view;
    view.setFocus();
    view.DispatchCommand(cmd::kSectionBeginning);
    // The cursor on the first chord's note (middle C on the first course).
    CClef* staff = v.doc.GetCurrentStave();
    staff->m_cursor = CPoint(0, 0);
    view.PlaceCaret();
    ASSERT_TRUE(view.IsHighlightShown());
    EXPECT_EQ(view.HighlightText(), "C");
    const CPoint caret = *view.CaretPoint();
    EXPECT_EQ(view.HighlightRect().TopLeft(), CPoint(caret.x - 10, caret.y + 5));
    // The label goes when its second is up.
    QElapsedTimer clock;
    clock.start();
    while (view.IsHighlightShown() && clock.elapsed() < kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(view.IsHighlightShown());
    EXPECT_GE(clock.elapsed(), 900);
    // Drawing the caret where it was does not bring it back; the next note does.
    view.PlaceCaret();
    EXPECT_FALSE(view.IsHighlightShown());
    staff->m_cursor = CPoint(1, 0);
    view.PlaceCaret();
    ASSERT_TRUE(view.IsHighlightShown());
    // Losing the focus takes it away at once.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&view, &out);
    EXPECT_FALSE(view.IsHighlightShown());
}

TEST(EditingView, GoToBarShowsTheSectionAndPutsTheCursorOnTheBar)
{
    OpenView v({3, 6}, 1);
    CPellarkView& view = *v.view;
    QListWidget sections;
    SetSectionListBoxes(&sections, nullptr);
    RefillSectionList(v.doc);
    CSystemArray& second = *v.doc.m_sections.GetAt(1);
    CDWordArray counts;
    second.GetSystemBarCounts(counts);
    const int perSystem = static_cast<int>(counts.GetAt(0));
    view.GoToBar(perSystem + 2, 2);
    EXPECT_EQ(v.doc.m_sections.m_current, 1);
    EXPECT_EQ(sections.currentRow(), 1);
    EXPECT_EQ(second.m_currentSystem, 1);
    EXPECT_EQ(second.GetAt(1)->m_currentPart, 0);
    EXPECT_EQ(v.doc.GetCurrentStave()->m_cursor.x, second.GetAt(1)->GetAt(0)->m_voice1.FindNthBarChord(2));
    // A section that does not exist changes nothing.
    view.GoToBar(1, 9);
    EXPECT_EQ(v.doc.m_sections.m_current, 1);
    SetSectionListBoxes(nullptr, nullptr);
}

TEST(EditingView, SectionListFollowsTheViewAndADoubleClickShowsASection)
{
    OpenView v({3, 3, 3});
    CPellarkView& view = *v.view;
    QListWidget sections, facsimiles;
    SetSectionListBoxes(&sections, &facsimiles);
    // An empty list is filled when the view draws.
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&image);
    EXPECT_EQ(sections.count(), 3);
    v.doc.SetCurrentSection(2);
    view.OnActivateView();
    EXPECT_EQ(sections.currentRow(), 2);
    sections.setCurrentRow(1);
    view.DispatchCommand(cmd::kPageDown);
    view.OnSectionSelected();
    EXPECT_EQ(v.doc.m_sections.m_current, 1);
    EXPECT_EQ(view.GetCurrentPage(), 0);
    EXPECT_EQ(sections.currentRow(), 1);
    // No facsimile chosen and the picture chooser cancelled: no link added.
    window::ScriptedPrompts prompts;
    view.OnFacsimileSelected();
    EXPECT_EQ(v.doc.GetCurrentSection()->m_facsimiles.GetCount(), 0);
    // The view's end empties the list.
    v.view.reset();
    EXPECT_EQ(sections.count(), 0);
    SetSectionListBoxes(nullptr, nullptr);
}

TEST(EditingView, PreviewOpensOnTheCurrentSectionAndClosingOnAnotherShowsIt)
{
    OpenView v({16, 3});
    v.doc.m_settings.m_pageSettings.m_printAllSections = 1;
    v.doc.SetCurrentSection(1);
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> preview = v.view->CreatePrintPreview(printer);
    preview->show();
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The second section's three systems, under its headings, print on the
    // job's last page or from the one before.
    const int first = v.view->CurrentSectionFirstPage();
    EXPECT_GE(first, 3);
    EXPECT_GE(first, pages->pageCount() - 1);
    EXPECT_LE(first, pages->pageCount());
    EXPECT_EQ(pages->currentPage(), first);
    // Closed on the first page: the first section is shown from its start.
    pages->setCurrentPage(1);
    preview->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(v.doc.m_sections.m_current, 0);
    EXPECT_EQ(v.view->GetCurrentPage(), 0);
}

// The model keeps no rectangle of the last drawing: a document printed at
// 600 dpi after the screen painted it goes to a system of the page shown,
// scrolls and places its caret as one never printed.
TEST(EditingView, APrintBeforeAMoveScrollsAndPlacesTheCaretAsWithoutIt)
{
    struct Shown {
        CPoint scroll;
        std::optional<CPoint> caret;
        bool operator==(const Shown&) const = default;
    };
    const auto go = [](bool print) {
        PaintedView v(12, 2);
        CPellarkView& view = *v.view;
        view.SetZoom(200);
        v.Paint();
        // The first system of the page not wholly in the window.
        int below = -1;
        int top = 0;
        const PageLayout& page = view.CurrentPageLayout();
        for (size_t i = 0; i < page.systems.size() && below < 0; ++i)
            if (view.LogicalToDevice(CPoint(0, page.systems[i].box.bottom)).y > view.viewport()->height()) {
                below = static_cast<int>(i);
                top = page.systems[i].box.top;
            }
        EXPECT_GT(below, 0);
        if (print) {
            CRecordingDC printer(600, 600, true, CSize(4961, 7016));
            EXPECT_GT(PrintDocument(v.doc, printer, {}), 0);
        }
        view.GoToSystem(below);
        EXPECT_EQ(view.GetScrollPosition().y, top - 100) << "scrolled to the system as painted";
        return Shown{view.GetScrollPosition(), view.CaretPoint()};
    };
    const Shown alone = go(false);
    ASSERT_TRUE(alone.caret);
    const Shown printed = go(true);
    EXPECT_EQ(printed.scroll, alone.scroll);
    EXPECT_EQ(printed.caret, alone.caret);
}

// The screen measures the ink of a system's parts once: a second paint with
// no edit in between measures nothing again (a change made behind the
// view's back leaves the parts where they stood), and an edit measures
// again and moves the parts it moved, as a fresh view would draw them.
TEST(EditingView, ASecondPaintMeasuresNothingAnEditMeasuresAgain)
{
    const auto nameChords = [](CPellarkDoc& doc) {
        for (CStaveArray* system : *doc.GetCurrentSection()) {
            system->GetAt(0)->m_voice1.GetAt(0)->events.Add(new CMetaEvent(MetaType::Lyric, CString("la"), 0, 0, 0));
            system->GetAt(1)->m_voice1.GetAt(0)->events.Add(
                new CMetaEvent(MetaType::ChordName, CString("Gm7"), 0, 0, 0));
        }
    };
    PaintedView v(4, 2);
    const std::vector<int> before = v.PartTops();
    ASSERT_GE(before.size(), 4u);
    ASSERT_EQ(before.size() % 2, 0u);
    nameChords(v.doc);
    v.Paint();
    EXPECT_EQ(v.PartTops(), before) << "painted from the measure kept";

    v.doc.SetModifiedFlag();
    v.doc.UpdateAllViews(nullptr);
    v.Paint();
    // Taller systems: the page may hold fewer.
    const std::vector<int> after = v.PartTops();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]) << "the first system stays";
    for (size_t i = 0; i + 1 < std::min(after.size(), before.size()); i += 2)
        EXPECT_GT(after[i + 1] - after[i], before[i + 1] - before[i])
            << "system " << i / 2 << ": the second part clears the lyrics";
    PaintedView fresh(4, 2);
    nameChords(fresh.doc);
    fresh.doc.SetModifiedFlag();
    fresh.doc.UpdateAllViews(nullptr);
    fresh.Paint();
    EXPECT_EQ(fresh.PartTops(), after);
}
