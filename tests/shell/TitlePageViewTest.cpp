// The title page in its own window, as a user drives it: opened from its
// command, its texts centred, a block dragged and double-clicked, a picture
// added, the frame chosen; the window goes with the document.
#include "view/ui/TitlePageView.h"
#include "AppFixture.h"
#include "DialogInput.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/ui/CommandIds.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/TitlePageFrame.h"
#include "shell/dialogs/TrackTextDlg.h"
#include "support/ModalDialogs.h"
#include "view/pages/PrintLoop.h"

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace input;

// An open document with two texts at known places, which the tests below measure against. The
// title page window itself is not opened here; each test does that with kEditTitlePage.
struct TitleApp : window::OpenApp {
    TitleApp() : OpenApp("title.plk", {2}, 1)
    {
        // A constructor cannot stop the test, so it leaves early and each test asserts ok before
        // it touches the document.
        if (!ok) return;
        CTitlePage& title = doc->m_settings.m_titlePage;
        title.m_titlePageFlags = CTitlePage::kPrintTitlePage;
        title.m_mainTitle.m_text = u"Lachrimae";
        title.m_mainTitle.m_offset = CPoint(300, 400);
        title.m_author.m_text = u"John Dowland";
        title.m_author.m_offset = CPoint(300, 900);
        // Deliberately not 100, so that the first test can see the zoom change when the title page
        // opens.
        doc->m_settings.m_pageSettings.m_zoom = 150;
        // The window needs a real size and must be shown, or the view would have no area to paint
        // and click in.
        app.MainFrame()->resize(1200, 900);
        app.MainFrame()->show();
    }
    // Null until the edit command has been run. It looks the view up anew each time, so no stale
    // pointer is kept when the window closes.
    CTitlePageView* View() const
    {
        const auto frames = app.MainFrame()->TitlePageFrames(doc);
        return frames.empty() ? nullptr : frames.front()->View();
    }
    // Pending events such as resizes are handled first, then the view is painted at once. Places()
    // holds what the last paint found, so call this before reading a block's rectangle. The title
    // page must already be open, as View() is used without a check.
    void Redraw() const
    {
        QCoreApplication::processEvents();
        View()->viewport()->repaint();
    }
    CTitlePage& Title() const { return doc->m_settings.m_titlePage; }
    // A picture file of that size in the test's folder.
    QString Picture(const char* name, int width, int height) const
    {
        const QString path = dir.path() + "/" + name;
        QImage(width, height, QImage::Format_RGB32).save(path);
        return path;
    }
};

// In the viewport's pixels, the same units the mouse events take. The division drops a half: edges
// at 10 and 31 give 20.
QPoint Centre(const CRect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(TitlePageView, OpensOnceAtZoomHundredAndItsCommandsAreInTheFileMenu)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    // The second run must bring back the window already open, not add another.
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    EXPECT_EQ(s.app.MainFrame()->TitlePageFrames(s.doc).size(), 1u);
    EXPECT_EQ(s.doc->m_settings.m_pageSettings.m_zoom, 100);
    ASSERT_NE(s.View(), nullptr);
    EXPECT_EQ(s.View()->accessibleName(), "Title page");
    s.Redraw();
    EXPECT_FALSE(s.View()->PageRect().IsRectEmpty());
    EXPECT_FALSE(s.View()->Places().Tracker(s.Title().m_mainTitle).IsRectEmpty());

    QMenu* file = nullptr;
    for (QAction* a : s.app.MainFrame()->menuBar()->actions())
        if (a->text() == "&File") file = a->menu();
    ASSERT_NE(file, nullptr);
    QMenu* sub = nullptr;
    for (QAction* a : file->actions())
        if (a->menu() && a->text() == "Title page") sub = a->menu();
    ASSERT_NE(sub, nullptr);
    QStringList items;
    for (QAction* a : sub->actions()) items << a->text();
    // Compares the whole list in order, mnemonics included, so an item that is added, moved or
    // renamed must be changed here too.
    EXPECT_EQ(items,
              QStringList({"&Edit title page", "Center all &text", "Add title page &image...", "Title Page &Frame"}));
    // The view's own commands are offered only while the title page is shown.
    s.app.Router().UpdateActions();
    EXPECT_TRUE(s.app.Router().Action(cmd::kCenterTitlePage)->isEnabled());
    // Puts the score's window in front while the title page stays open, so it is the active window
    // that decides and not whether a title page exists.
    s.app.MainFrame()->MdiArea()->setActiveSubWindow(s.app.MainFrame()->ActiveChild());
    s.app.Router().UpdateActions();
    EXPECT_FALSE(s.app.Router().Action(cmd::kCenterTitlePage)->isEnabled());
}

TEST(TitlePageView, CentringPutsEachTextInTheMiddleOfThePage)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    s.Redraw();
    // Cleared so that the flag seen after the command can only come from the centring.
    s.doc->SetModifiedFlag(false);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kCenterTitlePage));
    EXPECT_TRUE(s.doc->IsModified());
    // The command changes the stored offsets; the rectangles read below follow only with the next
    // paint.
    s.Redraw();
    const CRect page = s.View()->PageRect();
    for (const CTrackText* b : {&s.Title().m_mainTitle, &s.Title().m_author}) {
        const CRect r = s.View()->Places().Tracker(*b);
        // Two pixels are allowed, since the offsets are turned into whole pixels and both middles
        // are halved in whole numbers.
        EXPECT_NEAR((r.left + r.right) / 2, (page.left + page.right) / 2, 2) << b->m_text.ToUtf8();
    }
    // The vertical places stay.
    EXPECT_EQ(s.Title().m_mainTitle.m_offset.y, 400);
    EXPECT_EQ(s.Title().m_author.m_offset.y, 900);
}

TEST(TitlePageView, ADraggedBlockKeepsItsNewPlaceAfterSavingAndReopening)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    s.Redraw();
    const CRect before = s.View()->Places().Tracker(s.Title().m_mainTitle);
    const QPoint from = Centre(before), to = from + QPoint(60, 40);
    QWidget* w = s.View()->viewport();
    s.doc->SetModifiedFlag(false);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    // A halfway step makes this a drag as a hand would do it. The block must end 60 by 40 from its
    // start, not the sum of both moves.
    QTest::mouseMove(w, from + QPoint(30, 20));
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(s.doc->IsModified());
    s.Redraw();
    const CRect after = s.View()->Places().Tracker(s.Title().m_mainTitle);
    EXPECT_NEAR(after.left - before.left, 60, 1);
    EXPECT_NEAR(after.top - before.top, 40, 1);
    // A press beside every block moves nothing.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Released 48 pixels away from the press, so a block picked up by mistake would be seen to
    // move.
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(s.View()->Places().Tracker(s.Title().m_mainTitle), after);

    const CPoint offset = s.Title().m_mainTitle.m_offset;
    const int dpi = s.View()->logicalDpiX();
    // The offset is kept in tenths of a millimetre, 254 to the inch. At 96 dots per inch, 60
    // pixels are about 159 units, so x goes from 300 to about 459. No zoom factor is needed,
    // because opening the title page set it to 100.
    EXPECT_NEAR(offset.x, 300 + MulDiv(60, 254, dpi), 1);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kFileSave));
    CPellarkDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(s.path));
    // Exact equality this time: saving and loading must not round the offset.
    EXPECT_EQ(reopened.m_settings.m_titlePage.m_mainTitle.m_offset, offset);
}

TEST(TitlePageView, DoubleClickOpensTheBlocksSettingsOkChangesCancelNot)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    s.Redraw();
    QWidget* w = s.View()->viewport();
    // Cancel has to come first. Both rounds expect the box to open with "John Dowland", which
    // would no longer hold once OK had stored the new name.
    for (const bool ok : {false, true}) {
        modal::WhenShown<CTrackTextDlg>([ok](CTrackTextDlg& d) {
            EXPECT_EQ(modal::Control<QPlainTextEdit>(d, "Text")->toPlainText(), "John Dowland");
            modal::Control<QPlainTextEdit>(d, "Text")->setPlainText("J. Dowland");
            Press(d, ok ? "OK" : "Cancel");
        });
        s.doc->SetModifiedFlag(false);
        // Blocks until the dialog closes, so the script above has to be in place before the
        // double-click.
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, Centre(s.View()->Places().Tracker(s.Title().m_author)));
        EXPECT_EQ(s.doc->IsModified(), ok);
        if (!ok) EXPECT_EQ(s.Title().m_author.m_text, CString(u"John Dowland"));
    }
    EXPECT_EQ(s.Title().m_author.m_text, CString(u"J. Dowland"));
}

TEST(TitlePageView, APictureWiderThanTheFrameShrinksAndTheGalleryChoosesTheFrame)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    s.Redraw();
    const QString wide = s.Picture("wide.png", 4000, 300), narrow = s.Picture("narrow.png", 40, 30);
    // The widest a picture may be, nine tenths of the frame. A frame 800 wide gives 720, and the
    // 4000 wide picture is then scaled to 720 * 100 / 4000 = 18 percent.
    const int limit = MulDiv(s.View()->Places().frame.Width(), 90, 100);
    // Makes sure that the narrow picture, 40 wide, really fits; otherwise it would be shrunk as
    // well and the next check would mean nothing.
    ASSERT_GT(limit, 40);

    // An unusual scale set beforehand, to show that a picture that fits leaves the scale alone
    // instead of putting it back to 100.
    s.Title().m_picture.m_pictureScale = 70;
    s.prompts.files = {narrow};
    ASSERT_TRUE(s.app.Router().Execute(cmd::kAddTitlePageImage));
    EXPECT_EQ(s.Title().m_picture.m_fileName, CString(narrow.toStdU16String()));
    EXPECT_EQ(s.Title().m_picture.m_pictureScale, 70);

    s.prompts.files = {wide};
    ASSERT_TRUE(s.app.Router().Execute(cmd::kAddTitlePageImage));
    EXPECT_EQ(s.Title().m_picture.m_pictureScale, MulDiv(limit, 100, 4000));
    // A cancelled choice keeps the picture.
    s.doc->SetModifiedFlag(false);
    // prompts.files is not filled again, and the one name in it was used up by the call before, so
    // the file question is answered as cancelled.
    s.app.Router().Execute(cmd::kAddTitlePageImage);
    EXPECT_FALSE(s.doc->IsModified());
    EXPECT_EQ(s.Title().m_picture.m_fileName, CString(wide.toStdU16String()));

    // The menu item applies the frame last chosen in the gallery.
    for (int kind : {2, 0, 3}) {
        s.app.Router().SetControlValue(cmd::kTitlePageFrame, kind);
        s.app.Router().UpdateActions();
        s.app.Router().Action(cmd::kTitlePageFrame)->trigger();
        EXPECT_EQ(s.Title().m_frameKind, kind);
    }
}

// Where the screen drew the blocks is the view's: printing the pages in
// between leaves them there, and a title page drawn twice at two zooms
// changes none of the blocks.
TEST(TitlePageView, APrintBetweenPaintAndClickLeavesTheBlocksWhereTheScreenDrewThem)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    const QString first = s.Picture("first.png", 120, 80), second = s.Picture("second.png", 60, 40);
    s.Redraw();
    s.prompts.files = {first};
    ASSERT_TRUE(s.app.Router().Execute(cmd::kAddTitlePageImage));
    // The picture has no place on screen until it is painted once, so this comes before its
    // rectangle is read.
    s.Redraw();
    const CRect picture = s.View()->Places().Tracker(s.Title().m_picture);
    ASSERT_FALSE(picture.IsRectEmpty());

    // A copy, not a reference, so that it keeps the state from before the printing and zooming.
    const CTitlePage before = s.Title();
    // A printer at 600 dots per inch, far from the screen's resolution: places written by the
    // print would differ clearly from those on screen.
    CRecordingDC printer(600, 600, true, CSize(4800, 6600));
    EXPECT_GT(PrintDocument(*s.doc, printer, {}, nullptr), 0);
    s.doc->m_settings.m_pageSettings.m_zoom = 200;
    s.Redraw();
    // Back to 100 before the last paint, since the rectangle compared below was taken at that
    // zoom.
    s.doc->m_settings.m_pageSettings.m_zoom = 100;
    s.Redraw();
    for (const CTrackText* b : {&s.Title().m_mainTitle, &s.Title().m_author})
        EXPECT_TRUE(b->IsSameAs(b == &s.Title().m_mainTitle ? before.m_mainTitle : before.m_author))
            << b->m_text.ToUtf8();
    EXPECT_TRUE(s.Title().m_picture.m_pictureRect == before.m_picture.m_pictureRect);
    EXPECT_EQ(s.View()->Places().Tracker(s.Title().m_picture), picture);

    // Printed again and not painted since: the picture is still found where
    // the screen shows it.
    EXPECT_GT(PrintDocument(*s.doc, printer, {}, nullptr), 0);
    s.prompts.files = {second};
    // Uses the rectangle from before the prints, with no paint since. The double-click has to find
    // the picture there and ask for a file, which is answered with the second picture.
    QTest::mouseDClick(s.View()->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(picture));
    EXPECT_EQ(s.Title().m_picture.m_fileName, CString(second.toStdU16String()));
}

TEST(TitlePageView, ClosingTheDocumentsWindowClosesItsTitlePage)
{
    TitleApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditTitlePage));
    ASSERT_NE(s.View(), nullptr);
    // Still gives the document's window, although the title page was opened last and lies in
    // front.
    CChildFrame* child = s.app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    // With no changes marked, the close has nothing to ask about saving.
    s.doc->SetModifiedFlag(false);
    s.app.MainFrame()->MdiArea()->setActiveSubWindow(child);
    ASSERT_TRUE(s.app.Router().Execute(cmd::kFileClose));
    // Widgets released with deleteLater() go only when the event loop handles it. No loop runs
    // here, so those deletions are carried out by hand before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.app.Documents().empty());
    // An empty list means that the title page window went too, though only the document's window
    // was told to close.
    EXPECT_TRUE(s.app.MainFrame()->MdiArea()->subWindowList().isEmpty());
}

} // namespace
