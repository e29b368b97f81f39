// The facsimile beside the score: the zoom view's mouse tools, the picture
// view, opening a facsimile from the document and the section's links, and
// what the desktop is asked to open.
#include "WindowFixtures.h"
#include "framework/core/Shell.h"
#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/ShellServices.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PLViewerDoc.h"
#include "view/ui/PLView.h"
#include "view/ui/PellarkView.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every picture is one solid colour, (40, 90, 160), so a test can sample any point inside the
// drawn picture and compare it exactly. The file lies in `dir`, which must stay alive as long as
// the path is used.
QString WritePicture(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    const QString path = dir.path() + "/" + name;
    image.save(path, "PNG");
    return path;
}

// Records what the desktop is asked to open.
struct RecordingShell : IShell {
    // The recorder installs itself as the shell and its destructor withdraws it, so it must be
    // constructed before the code that opens something, and two of them must not overlap.
    RecordingShell() { SetShell(this); }
    ~RecordingShell() override { SetShell(nullptr); }
    // Returning true reports a successful opening to the caller, while nothing is started on the
    // machine running the test.
    bool Open(const CString& target) override
    {
        opened.push_back(target.ToUtf8());
        return true;
    }
    std::vector<std::string> opened;
};

// A document with one empty section and its facsimile view in a window.
struct FacsimileView {
    // Both members already exist when this body runs, so the view is built on a document without
    // sections. The section has to be in place before OnInitialUpdate, and the pending show and
    // resize events are run first so that the client size has settled.
    FacsimileView(int width = 400, int height = 300)
    {
        doc.m_sections.Add(new CSystemArray);
        doc.m_sections.m_current = 0;
        view.resize(width, height);
        view.show();
        QCoreApplication::processEvents();
        view.OnInitialUpdate();
    }
    int ClientWidth() const { return view.ClientRect().Width(); }
    // Declared before the view because the view holds a pointer to it: members are built in this
    // order and destroyed in reverse, so the view goes first.
    CPellarkDoc doc;
    CPLView view{&doc};
};

// Calls the handlers directly, without Qt events, in the order of a real drag. The single move in
// between is what gives the drag its far corner.
void Press(CZoomView& v, CPoint from, CPoint to)
{
    v.OnLButtonDown(from, Qt::NoModifier);
    v.OnMouseMove(to);
    v.OnLButtonUp(to);
}

} // namespace

TEST(ZoomView, RubberBandZoomsToTheRectangleAnyWayRound)
{
    CZoomView view;
    view.resize(400, 300);
    view.show();
    view.SetZoomMode(CSize(2000, 1500));
    // Without a tool the left button does nothing.
    Press(view, CPoint(10, 10), CPoint(200, 150));
    EXPECT_DOUBLE_EQ(view.GetScale(), 1.0);

    view.SetZoomTool(CZoomView::kZoomInTool);
    // Taken before the drag, since the expected scale depends on the client area as it was when
    // the rectangle was drawn.
    const CRect client = view.ClientRect();
    // The dragged rectangle is 200 by 100 pixels, and the smaller ratio wins so that all of it
    // stays visible. With right = 384 and bottom = 284, for example, the ratios are 385 / 200 =
    // 1.925 and 285 / 100 = 2.85, so the scale becomes 1.925.
    const double expected =
        std::min(static_cast<double>(client.right + 1) / 200, static_cast<double>(client.bottom + 1) / 100);
    const CPoint origin = view.DeviceToLogicalScaled(CPoint(0, 0));
    Press(view, CPoint(50, 50), CPoint(250, 150));
    EXPECT_DOUBLE_EQ(view.GetScale(), expected);
    EXPECT_FALSE(view.IsDragging());
    // The same rectangle dragged from its other corner: the same zoom.
    CZoomView back;
    back.resize(400, 300);
    back.show();
    back.SetZoomMode(CSize(2000, 1500));
    back.SetZoomTool(CZoomView::kZoomInTool);
    // Both views must start from the same origin; otherwise the same device rectangle would cover
    // different parts of the picture and the comparison below would prove nothing.
    ASSERT_EQ(back.DeviceToLogicalScaled(CPoint(0, 0)), origin);
    Press(back, CPoint(250, 150), CPoint(50, 50));
    EXPECT_DOUBLE_EQ(back.GetScale(), view.GetScale());
    // An equal scale alone would not show a wrong scroll position, so the visible part of the
    // document is compared as well.
    EXPECT_EQ(back.ClientToDoc(), view.ClientToDoc());
}

TEST(ZoomView, RightButtonCancelsADragOrEndsTheToolAndTheZoomOutToolClicks)
{
    CZoomView view;
    view.resize(400, 300);
    view.show();
    view.SetZoomMode(CSize(2000, 1500));
    view.SetZoomTool(CZoomView::kZoomInTool);
    view.OnLButtonDown(CPoint(20, 20), Qt::NoModifier);
    view.OnMouseMove(CPoint(300, 200));
    ASSERT_TRUE(view.IsDragging());
    // During a drag: the drag ends without a zoom, the tool stays.
    view.OnRButtonDown(CPoint(300, 200));
    // The left button is still down when the right one cancels, so its release arrives afterwards
    // and must not zoom to the abandoned rectangle.
    view.OnLButtonUp(CPoint(300, 200));
    EXPECT_FALSE(view.IsDragging());
    EXPECT_DOUBLE_EQ(view.GetScale(), 1.0);
    EXPECT_EQ(view.GetZoomTool(), CZoomView::kZoomInTool);
    // Without a drag: the tool ends.
    view.OnRButtonDown(CPoint(10, 10));
    EXPECT_EQ(view.GetZoomTool(), CZoomView::kNoTool);

    view.SetZoomTool(CZoomView::kZoomOutTool);
    // A press and release on the same point counts as a click: the zoom-out tool divides the scale
    // by 1.25, from 1.0 to 0.8.
    view.OnLButtonDown(CPoint(100, 100), Qt::NoModifier);
    view.OnLButtonUp(CPoint(100, 100));
    EXPECT_DOUBLE_EQ(view.GetScale(), 1.0 / 1.25);
}

TEST(ZoomView, APictureSmallerThanTheWindowIsCentred)
{
    CZoomView view;
    view.resize(400, 300);
    view.show();
    view.SetZoomMode(CSize(100, 50));
    const CRect client = view.ClientRect();
    // The spare room is split evenly, with integer division. A client area of 400 by 300 would put
    // the corner at (150, 125). The next two checks map this point both ways, so the two
    // conversions must be exact inverses here.
    const CPoint corner((client.Width() - 100) / 2, (client.Height() - 50) / 2);
    EXPECT_EQ(view.LogicalToDeviceScaled(CPoint(0, 0)), corner);
    EXPECT_EQ(view.DeviceToLogicalScaled(corner), CPoint(0, 0));
}

TEST(FacsimileView, WithoutAPictureTenByTenAndNothingDrawn)
{
    FacsimileView f;
    // Without a bitmap the view reports a small fixed size instead of zero, and closing a picture
    // brings it back to the same size.
    EXPECT_EQ(f.view.PictureSize(), CSize(10, 10));
    EXPECT_EQ(f.view.GetLogicalSize(), CSize(10, 10));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    f.view.viewport()->render(&image);
    // Only the background: no picture pixel.
    EXPECT_NE(image.pixelColor(200, 150), QColor(40, 90, 160));
}

TEST(FacsimileView, OpensFittedToTheWidthWhenWiderAndAtItsSizeWhenNarrower)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    struct Case {
        int width, height;
        bool fitted;
    };
    // The view is 400 pixels wide: 1600 exceeds it and is scaled down to the client width, while
    // 120 fits and stays at 1.0 instead of being enlarged.
    for (const Case c : {Case{1600, 800, true}, Case{120, 90, false}}) {
        FacsimileView f;
        ASSERT_TRUE(OpenFacsimile(f.doc, ToCString(WritePicture(dir, "p.png", c.width, c.height))));
        EXPECT_EQ(f.view.PictureSize(), CSize(c.width, c.height));
        const double fit = c.fitted ? static_cast<double>(f.ClientWidth()) / c.width : 1.0;
        EXPECT_DOUBLE_EQ(f.view.GetScale(), fit) << c.width;
        // "Fit image" again multiplies the scale; it does not fit once more.
        f.view.DispatchCommand(33025);
        // With a client width of 400 the first fit gives 400 / 1600 = 0.25, and the command then
        // gives 0.25 * 0.25 = 0.0625. The narrow picture has a factor of 1, so its scale does not
        // change.
        EXPECT_DOUBLE_EQ(f.view.GetScale(), fit * fit) << c.width;
        // The picture is drawn.
        QImage image(f.view.viewport()->size(), QImage::Format_RGB32);
        f.view.viewport()->render(&image);
        // The sample point is chosen in picture coordinates, halfway across and near the top, and
        // then mapped to the window, so it lies on the picture whatever the scale and centring.
        const CPoint inside = f.view.LogicalToDeviceScaled(CPoint(c.width / 2, 2));
        EXPECT_EQ(image.pixelColor(inside.x, inside.y), QColor(40, 90, 160)) << c.width;
    }
}

TEST(FacsimileView, MousePixelAndTheZoomModeTools)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    FacsimileView f;
    ASSERT_TRUE(OpenFacsimile(f.doc, ToCString(WritePicture(dir, "p.png", 300, 200))));
    // Mapped to the window here and back to a pixel by OnMouseMove, so the test does not depend on
    // where the picture is centred.
    const CPoint p = f.view.LogicalToDeviceScaled(CPoint(120, 80));
    f.view.OnMouseMove(p);
    EXPECT_EQ(f.view.MousePixel(), CPoint(120, 80));
    // A picture 300 pixels wide leaves a margin in this window, so x = -5 is just left of it.
    // Positions outside the picture are reported as (-1, -1).
    f.view.OnMouseMove(f.view.LogicalToDeviceScaled(CPoint(-5, 80)));
    EXPECT_EQ(f.view.MousePixel(), CPoint(-1, -1));

    // Zoom mode: right click zooms out, Escape ends the tool and keeps the mode.
    f.view.DispatchCommand(32948);
    EXPECT_TRUE(f.view.IsZoomMode());
    EXPECT_EQ(f.view.GetZoomTool(), CZoomView::kZoomInTool);
    CCmdUI check(32948);
    f.view.UpdateCommand(check);
    EXPECT_EQ(check.Checked(), true);
    f.view.OnRButtonDown(p);
    EXPECT_DOUBLE_EQ(f.view.GetScale(), 1.0 / 1.25);
    // The plus key multiplies by the same 1.25 that the right click divided by, so 0.8 returns to
    // 1.0.
    f.view.OnChar('+');
    EXPECT_DOUBLE_EQ(f.view.GetScale(), 1.0);
    f.view.OnChar(QChar(27));
    EXPECT_EQ(f.view.GetZoomTool(), CZoomView::kNoTool);
    EXPECT_TRUE(f.view.IsZoomMode());
    // Out of zoom mode a right click resets the view.
    f.view.DispatchCommand(32948);
    // The scale is moved away from 1.0 first, so that the reset is visible. The picture is
    // narrower than the window, so its opening scale is 1.0 and not a fit to the width.
    f.view.ZoomIn(std::nullopt, 2.0);
    f.view.OnRButtonDown(p);
    EXPECT_DOUBLE_EQ(f.view.GetScale(), 1.0);
}

TEST(FacsimileView, TheHandDragsAScrollablePicture)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    FacsimileView f(300, 200);
    ASSERT_TRUE(OpenFacsimile(f.doc, ToCString(WritePicture(dir, "tall.png", 200, 2000))));
    // At scale 1.0 a pixel of mouse movement is a pixel of scrolling, which the check at the end
    // relies on.
    ASSERT_DOUBLE_EQ(f.view.GetScale(), 1.0);
    const CPoint before = f.view.GetScrollPosition();
    f.view.OnLButtonDown(CPoint(100, 150), Qt::NoModifier);
    f.view.OnMouseMove(CPoint(100, 50));
    f.view.OnLButtonUp(CPoint(100, 50));
    // The mouse went up by 100, from 150 to 50. The picture follows the hand, so the scroll
    // position grows by the same 100.
    EXPECT_EQ(f.view.GetScrollPosition().y, before.y + 100);
}

// The hand moves the score and the picture alike: back by what the mouse
// moved, never before the start, and not along an axis without a bar.
TEST(HandTracker, PansTheScoreAndTheFacsimileAlike)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    FacsimileView facsimile(300, 200);
    ASSERT_TRUE(OpenFacsimile(facsimile.doc, ToCString(WritePicture(dir, "tall.png", 200, 2000))));
    CPellarkDoc score;
    ASSERT_TRUE(score.OnOpenDocument(window::SaveDocument(dir, "score.plk", {4})));
    CPellarkView view(&score);
    view.resize(500, 400);
    view.show();
    view.OnInitialUpdate();
    // Enlarged so that the score overflows the window in both directions; the events that follow
    // let the scroll bars take their ranges before they are read.
    view.SetZoom(400);
    QCoreApplication::processEvents();

    struct Case {
        const char* what;
        MSJSuperView* view;
        bool across; // a horizontal bar
    } cases[] = {{"score at 400%", &view, true}, {"tall picture", &facsimile.view, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bars need enough range that the first move is not cut off at their far end: it must
        // reach 140 down and, where there is a horizontal bar, 80 across.
        ASSERT_GT(c.view->verticalScrollBar()->maximum(), 200);
        ASSERT_EQ(c.view->horizontalScrollBar()->maximum() > 100, c.across);
        c.view->ScrollToPosition(CPoint(c.across ? 50 : 0, 80));
        CHandTracker hand(*c.view);
        hand.Begin(CPoint(100, 100));
        // From (100, 100) to (70, 40) the mouse moves by (-30, -60), so the position goes from
        // (50, 80) to (80, 140). Without a horizontal bar x stays 0.
        EXPECT_TRUE(hand.Track(CPoint(70, 40)));
        EXPECT_EQ(c.view->GetScrollPosition(), CPoint(c.across ? 80 : 0, 140));
        EXPECT_FALSE(hand.Track(CPoint(70, 40))); // no move, no scroll
        // Measured from the last point, (70, 40), the mouse moves by (130, 240). That would give
        // (-50, -100) for the score, and both axes stop at 0.
        EXPECT_TRUE(hand.Track(CPoint(200, 300)));
        EXPECT_EQ(c.view->GetScrollPosition(), CPoint(0, 0));
        hand.End();
        // After End a move is ignored until the next Begin, so Track returns false and the
        // position stays.
        EXPECT_FALSE(hand.Track(CPoint(0, 0)));
        EXPECT_EQ(c.view->GetScrollPosition(), CPoint(0, 0));
    }

    // The facsimile view's left button drags with the hand.
    facsimile.view.ScrollToPosition(CPoint(0, 300));
    QWidget* w = facsimile.view.viewport();
    // Real mouse events are sent to the viewport here, so the path from Qt event to handler is
    // tested too, not just the tracker.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    QTest::mouseMove(w, QPoint(100, 120));
    QTest::mouseMove(w, QPoint(110, 170));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(110, 170));
    // Only the sum of the moves counts: 150 to 120 scrolls to 330, then 120 to 170 scrolls back by
    // 50 to 280. The 10 pixels sideways have no effect, as there is no horizontal bar.
    EXPECT_EQ(facsimile.view.GetScrollPosition(), CPoint(0, 300 - 20));
}

// Printing to a file writes the picture on one page through the program's
// PDF writer; a closed picture prints nothing.
TEST(FacsimileView, PrintsOnePageAndCloseEmptiesThePane)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    FacsimileView f;
    ASSERT_TRUE(OpenFacsimile(f.doc, ToCString(WritePicture(dir, "wide.png", 800, 200))));
    const QString pdf = dir.path() + "/facsimile.pdf";
    // The scripted prompts supply this name when the print command asks for a file.
    prompts.files = {pdf};
    ASSERT_TRUE(f.view.DispatchCommand(cmd::kFilePrint));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    EXPECT_TRUE(bytes.contains("/Producer (CorvinTab)")) << "the program's own writer";
    // The trailing space matters: it keeps the page tree's "/Type /Pages" out of the count.
    EXPECT_EQ(bytes.count("/Type /Page "), 1);
    EXPECT_TRUE(bytes.contains("/Subtype /Image"));
    {
        CMarkedPdfDC dc((dir.path() + "/direct.pdf").toStdString(), 2480, 3508, 300);
        EXPECT_TRUE(f.view.PrintPicture(dc));
        EXPECT_TRUE(dc.Close());
    }
    // Closing removes the bitmap from the facsimile document, and the view falls back to its size
    // for no picture. PrintPicture then returns false.
    f.view.DispatchCommand(33024);
    EXPECT_EQ(GetFacsimileDocument(f.doc).GetBitmap(), nullptr);
    EXPECT_EQ(f.view.PictureSize(), CSize(10, 10));
    CMarkedPdfDC again((dir.path() + "/none.pdf").toStdString(), 2480, 3508, 300);
    EXPECT_FALSE(f.view.PrintPicture(again));
    prompts.files = {dir.path() + "/after.pdf"};
    f.view.DispatchCommand(cmd::kFilePrint);
    // A file name was ready for the prompt, so a missing file shows that the command wrote
    // nothing.
    EXPECT_FALSE(QFile::exists(dir.path() + "/after.pdf"));
}

// Asks the view for the command's state the way a menu would: UpdateCommand fills in the enabled
// and checked flags of the object returned.
CCmdUI GrayState(CPLView& view)
{
    CCmdUI ui(cmd::kGrayScale);
    view.UpdateCommand(ui);
    return ui;
}

// Grey scale is a way of showing and printing the picture: the picture
// keeps its colours, and a picture loaded later is shown in grey too.
TEST(FacsimileView, GrayScaleShowsAndPrintsTheColoursAsShadesAndTheirPreviewHasOnePage)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    FacsimileView f;
    EXPECT_FALSE(GrayState(f.view).IsEnabled());
    ASSERT_TRUE(OpenFacsimile(f.doc, ToCString(WritePicture(dir, "page.png", 200, 150))));
    // Renders the viewport anew on each call. The pictures used here, 200 by 150 and 300 by 150,
    // are centred in the window, so the point (200, 150) falls inside both.
    const auto centre = [&f] {
        QImage image(400, 300, QImage::Format_RGB32);
        f.view.viewport()->render(&image);
        return image.pixelColor(200, 150);
    };
    EXPECT_EQ(centre(), QColor(40, 90, 160));
    ASSERT_TRUE(f.view.DispatchCommand(cmd::kGrayScale));
    EXPECT_EQ(GrayState(f.view).Checked(), true);
    // 0.299 * 40 + 0.587 * 90 + 0.114 * 160 = 83.
    EXPECT_EQ(centre(), QColor(83, 83, 83));
    // Read from the stored bitmap rather than from the window: the shade is made while drawing,
    // and the data keeps its colours.
    EXPECT_EQ(GetFacsimileDocument(f.doc).GetBitmap()->GetPixel32(5, 5), PLPixel32(40, 90, 160));

    ASSERT_TRUE(OpenFacsimile(f.doc, ToCString(WritePicture(dir, "other.png", 300, 150))));
    // The hint for a loaded picture is delivered by hand, so the grey setting must also outlast
    // the view's handling of it.
    f.view.OnUpdate(nullptr, CPLView::kHintFacsimileLoaded, nullptr);
    EXPECT_EQ(centre(), QColor(83, 83, 83));

    // Declared before the dialog that uses it, so it is destroyed after it. With PDF output no
    // installed printer is needed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/preview.pdf");
    std::unique_ptr<QPrintPreviewDialog> preview = f.view.CreatePrintPreview(printer);
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // The preview builds its pages on this call, so the page count is read only afterwards.
    pages->updatePreview();
    EXPECT_EQ(pages->pageCount(), 1);

    ASSERT_TRUE(f.view.DispatchCommand(cmd::kGrayScale));
    EXPECT_EQ(GrayState(f.view).Checked(), false);
    EXPECT_EQ(centre(), QColor(40, 90, 160));
}

TEST(DocumentFacsimile, PdfGoesToTheDesktopAndAMissingPictureSaysSo)
{
    window::ScriptedPrompts prompts;
    RecordingShell shell;
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    // The upper-case extension shows that PDF is recognised regardless of case. The path reaches
    // the shell exactly as it was stored in the link.
    doc.m_sections.GetAt(0)->m_facsimiles.AddLink(CString("C:\\scans\\Book.PDF"));
    EXPECT_TRUE(OpenSectionFacsimile(doc, 0));
    EXPECT_EQ(shell.opened, std::vector<std::string>{"C:\\scans\\Book.PDF"});
    EXPECT_FALSE(OpenFacsimile(doc, CString("/no/such/scan.jpg")));
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), "Cannot locate file\nPlease check the document settings image directory path");
    // The document has one section, so index 5 is out of range and the call returns false.
    EXPECT_FALSE(OpenSectionFacsimile(doc, 5));
}

TEST(ShellServices, OnlyAddressesAndDocumentFilesOpenAtOnce)
{
    QTemporaryDir dir;
    // Creates a one-byte file and returns its full path. The owner's execute bit is added to the
    // existing permissions, so a file can have a document's extension and still be executable.
    const auto write = [&](const QString& name, bool executable) {
        QFile f(dir.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
        return f.fileName();
    };
    struct Case {
        QString target;
        OpenCheck expected;
    };
    // The extension does not decide alone: an ftp or smb address is refused although it ends in
    // .pdf, and so is a local PDF that is executable or does not exist. An existing file of
    // another kind that is not executable leads to a question.
    const Case cases[] = {
        {"https://example.org/scan.jpg", OpenCheck::kOpen},
        {"http://example.org/", OpenCheck::kOpen},
        {"mailto:someone@example.org", OpenCheck::kRefuse},
        {"javascript:alert(1)", OpenCheck::kRefuse},
        {"mailto:a@b.c?attach=/etc/passwd&x=.pdf", OpenCheck::kRefuse},
        {"ftp://example.org/scan.pdf", OpenCheck::kRefuse},
        {"smb://server/share/x.pdf", OpenCheck::kRefuse},
        {write("score.pdf", false), OpenCheck::kOpen},
        {write("notes.odt", false), OpenCheck::kAsk},
        {write("run.sh", true), OpenCheck::kRefuse},
        {write("looks.pdf", true), OpenCheck::kRefuse},
        {dir.path(), OpenCheck::kRefuse},
        {dir.path() + "/missing.pdf", OpenCheck::kRefuse},
        {"C:\\scans\\Book.pdf", OpenCheck::kRefuse},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckOpenTarget(c.target), c.expected) << c.target.toStdString();
    // Asked and declined: nothing opens.
    window::ScriptedPrompts prompts;
    prompts.answers = {kAnswerNo};
    QtShell shell;
    EXPECT_FALSE(shell.Open(ToCString(dir.path() + "/notes.odt")));
    EXPECT_FALSE(shell.Open(ToCString(dir.path() + "/run.sh")));
    // One message is the question about notes.odt, answered with No; the other comes from the
    // refusal of run.sh, which needs no answer.
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST(ChildFrame, FacsimileShownAddedToTheLinksAndTheListsRefreshedOnActivation)
{
    // Stored settings would otherwise carry window state from an earlier run into this one.
    Profile::Settings().clear();
    QTemporaryDir dir;
    const QString path = QString::fromStdString(window::SaveDocument(dir, "facs.plk", {2, 2}));
    const QString picture = WritePicture(dir, "scan.png", 640, 480);
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance({"corvintab", "--no-splash", path}));
    CChildFrame* child = app.MainFrame()->ChildFrames().at(0);
    child->resize(800, 600);
    QListWidget sections, facsimiles;
    // The frame keeps using these two lists, which are destroyed before `app` because they are
    // declared after it. They are therefore taken back from the frame on the test's last line.
    app.MainFrame()->SetListBoxes(&sections, &facsimiles);
    CPellarkDoc* doc = child->Document();

    // Opening a facsimile shows its row and resets the picture view.
    prompts.files = {picture};
    ASSERT_TRUE(app.Router().Execute(33023));
    EXPECT_TRUE(child->FacsimileShown());
    EXPECT_EQ(child->FacsimileView()->PictureSize(), CSize(640, 480));

    // "Add image to list" from the picture view adds its file to the section.
    child->FacsimileView()->setFocus();
    child->FacsimileView()->DispatchCommand(33022);
    const CFacsimileListDlg& links = doc->GetCurrentSection()->m_facsimiles;
    ASSERT_EQ(links.GetCount(), 1);
    // The link keeps the full path, while the list shows only the file name.
    EXPECT_EQ(ToQString(links.GetImagePath(0)), picture);
    EXPECT_EQ(facsimiles.count(), 1);
    EXPECT_EQ(facsimiles.item(0)->text(), "scan.png");
    EXPECT_TRUE(doc->IsModified());

    // Activation refills the section list; the frame's notice follows.
    child->OnActivated();
    EXPECT_EQ(sections.count(), 2);
    // Closing the facsimile collapses the row.
    child->FacsimileView()->DispatchCommand(33024);
    EXPECT_FALSE(child->FacsimileShown());

    // A frame whose document has no section refills nothing.
    sections.clear();
    doc->m_sections.RemoveAll();
    child->OnActivated();
    EXPECT_EQ(sections.count(), 0);
    app.MainFrame()->SetListBoxes(nullptr, nullptr);
}

TEST(MainFrame, RelayoutNoticeFormatsTheStaffAndOtherNoticesAreNotTaken)
{
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance({"corvintab", "--no-splash"}));
    // Counts the staff formatting at the end of the program's chain.
    struct Formatting : CCmdTarget {
        // Registering the command makes this object a target for it, so each staff formatting that
        // gets this far adds one to the count.
        Formatting() { Register(cmd::kFormatStaff, &Formatting::Run); }
        void Run() { ++count; }
        int count = 0;
    } formatting;
    // The chain is built anew on each request from the frame's own targets, with the counter last,
    // so the counter sees the command only if no target before it takes it.
    app.Router().SetChain([&] {
        std::vector<CCmdTarget*> chain = app.MainFrame()->RoutingChain();
        chain.push_back(&formatting);
        return chain;
    });
    // A reference, not a copy, so that later reads see the counter change.
    const int& formatted = formatting.count;
    EXPECT_TRUE(app.MainFrame()->SendFrameMessage(CMainFrame::kMsgRelayout));
    EXPECT_TRUE(app.MainFrame()->SendFrameMessage(CMainFrame::kMsgRefreshLists));
    // False means that the frame does not know this notice; it must not cause any formatting
    // either, as the count of 1 below confirms.
    EXPECT_FALSE(app.MainFrame()->SendFrameMessage(1176));
    // Posted: the staff is formatted on a later turn of the event loop.
    EXPECT_EQ(formatted, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(formatted, 1);
    app.MainFrame()->PostFrameMessage(CMainFrame::kMsgRelayout);
    // Two steps are involved: the posted notice is delivered first, and handling it posts the
    // formatting in turn. Two turns of the event loop leave room for both.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(formatted, 2);
}

TEST(ChildFrame, FitToPictureGivesTheRowThePicturesHeightAsFarAsTheFrameAllows)
{
    Profile::Settings().clear();
    QTemporaryDir dir;
    const QString path = QString::fromStdString(window::SaveDocument(dir, "fit.plk", {2}));
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance({"corvintab", "--no-splash", path}));
    // Windows that are not tabs, so that the window's width can follow, and
    // the panes closed to give them the room.
    for (QDockWidget* pane : app.MainFrame()->findChildren<QDockWidget*>()) pane->close();
    app.MainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
    CChildFrame* child = app.MainFrame()->ChildFrames().at(0);
    // The child must be in its normal state for the geometry set next to apply; a maximised window
    // follows the size of its area instead.
    child->showNormal();
    child->setGeometry(0, 0, 560, 500);
    app.MainFrame()->MdiArea()->setActiveSubWindow(child);
    QCoreApplication::processEvents();
    CPLView* view = child->FacsimileView();
    // The widget's height and width include its frame on both sides, so the view must be this much
    // larger than the picture to show all of it.
    const int frame = 2 * view->frameWidth();
    struct Case {
        int width, height;
        bool fullHeight; // taller than the frame: the row takes all it may
    };
    // A height of 250 fits into the 500-pixel window beside the score, while 3000 cannot. The
    // height is also part of the file name, so each case has its own file.
    for (const Case c : {Case{300, 250, false}, Case{500, 3000, true}}) {
        ASSERT_TRUE(OpenFacsimile(*child->Document(),
                                  ToCString(WritePicture(dir, QString("p%1.png").arg(c.height), c.width, c.height))));
        QCoreApplication::processEvents();
        view->setFocus();
        ASSERT_TRUE(view->DispatchCommand(cmd::kFitFrame));
        QCoreApplication::processEvents();
        const QSplitter* rows = qobject_cast<QSplitter*>(child->widget());
        ASSERT_TRUE(rows);
        if (c.fullHeight) {
            // The facsimile's row takes everything the score can give up, so the score is left at
            // 10 pixels or at its minimum size hint, whichever is larger.
            EXPECT_EQ(child->View()->height(), std::max(10, child->View()->minimumSizeHint().height()));
        } else {
            EXPECT_EQ(view->height(), c.height + frame) << c.height;
            // The window itself is as wide as the picture needs.
            EXPECT_EQ(view->width(), c.width + frame) << c.height;
        }
    }
    // Without a picture there is nothing to fit.
    view->DispatchCommand(33024);
    EXPECT_FALSE(child->FacsimileShown());
    // The row is already collapsed, and the command must not bring it back.
    view->DispatchCommand(cmd::kFitFrame);
    EXPECT_FALSE(child->FacsimileShown());
}
