// The mouse in the editing view, as a user drives it: clicks on chords of
// each kind of staff, a band that selects chords for Copy, the context
// menus, page blocks dragged and double-clicked.
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "document/ui/DocumentDialogs.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/Archive.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"
#include "model/instruments/InstrumentPresets.h"
#include "shell/dialogs/SegOffsetDlg.h"
#include "shell/dialogs/TrackTextDlg.h"
#include "view/ui/PellarkView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

enum Part { kFrench = 0, kItalian = 1, kNotation = 2 };

// Presets: a thirteen-course lute in French tablature (bass courses below
// its six lines), the same in Italian tablature, a violin in notation.
constexpr int kPresets[] = {0, 1, 10};

CInstrumentDlg* Definition(int preset)
{
    auto* d = new CInstrumentDlg;
    if (d->GetStaffCount() == 0) d->AddStaff();
    d->ApplyInstrumentPreset(GetInstrumentPreset(preset));
    // Room below each staff for bass courses and ledger lines.
    d->GetStaves()[0]->m_spacingBelow = 3;
    return d;
}

// A section of `systems` systems of two bars in the three parts, its title,
// end text and the second system's text placed at offsets the tests drag
// from.
std::string SaveScore(const QTemporaryDir& dir, int systems)
{
    CPellarkDoc doc;
    auto* s = new CSystemArray;
    s->m_definitions.RemoveAll();
    for (int preset : kPresets) s->m_definitions.Add(Definition(preset));
    std::vector<std::string> texts(static_cast<size_t>(systems), scorebuild::Bars(2));
    scorebuild::Build(*s, texts);
    for (CStaveArray* system : *s)
        for (int p = 1; p < system->GetSize(); ++p)
            scorebuild::Fill(*s, system->GetAt(p)->m_voice1, scorebuild::Bars(2));
    // A word under the French part's third chord of the first system.
    s->GetAt(0)->GetAt(kFrench)->m_voice1.GetAt(2)->events.Add(new CMetaEvent(MetaType::Lyric, CString("la"), 0, 0, 0));
    s->m_titleBlock.m_text = "Pavana";
    s->m_titleBlock.m_offset = CPoint(254, -127);
    s->m_endTextBlock.m_text = "Finis";
    s->m_endTextBlock.m_offset = CPoint(127, 127);
    if (systems > 1) {
        s->GetAt(1)->Text().m_text = "Verse";
        s->GetAt(1)->Text().m_offset = CPoint(127, 0);
    }
    s->m_stavesPerPage = 4;
    doc.m_sections.Add(s);
    doc.m_sections.m_current = 0;
    doc.m_settings.m_pageSettings.m_systemsPerPage = 4;
    const std::string path = (dir.path() + "/mouse.plk").toStdString();
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return path;
}

// The score opened in a shown view, drawn once; the view's menus filled from
// the program's table with the view as the only target.
struct Score {
    explicit Score(int systems = 3, int zoom = 100)
    {
        EXPECT_TRUE(doc.OnOpenDocument(SaveScore(dir, systems)));
        view = std::make_unique<CPellarkView>(&doc);
        view->resize(1100, 900);
        view->show();
        view->OnInitialUpdate();
        view->SetZoom(zoom);
        router.SetChain([this] { return std::vector<CCmdTarget*>{view.get()}; });
        router.CreateActions(view.get());
        CPellarkView::SetContextMenuFiller(
            [this](QMenu& menu, const std::string& name) { router.FillContextMenu(menu, name); });
        CPellarkView::SetChordBuffer(&copied);
        view->setFocus();
        Redraw();
    }
    ~Score()
    {
        CPellarkView::SetContextMenuFiller({});
        CPellarkView::SetChordBuffer(nullptr);
    }
    void Redraw()
    {
        QCoreApplication::processEvents();
        view->viewport()->repaint();
    }
    const PageLayout& Page() const { return view->CurrentPageLayout(); }
    const StaffLayout& Staff(int system, int part) const
    {
        const StaffLayout* s = Page().systems.at(static_cast<size_t>(system)).Staff(part, 0);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // A point of the page (logical) on the view's client area.
    QPoint At(CPoint logical) const
    {
        const CPoint d = view->LogicalToDevice(logical);
        return QPoint(d.x, d.y);
    }
    // Where a chord's letter or note head lies: a third into its column, on its row.
    CPoint Cell(int system, int part, int cell, int row) const
    {
        const StaffLayout& s = Staff(system, part);
        const int step = s.tablature ? s.lineSpacing : s.lineSpacing / 2;
        return CPoint(s.CellX(cell, 0) + s.columnWidth / 3, s.rect.top + row * step);
    }
    void Click(CPoint logical) { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(logical)); }
    // The right button, and the context-menu request the window system
    // makes of it.
    void RightClick(CPoint logical)
    {
        QWidget* w = view->viewport();
        QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, At(logical));
        QContextMenuEvent e(QContextMenuEvent::Mouse, At(logical), w->mapToGlobal(At(logical)));
        QApplication::sendEvent(w, &e);
    }
    void Drag(CPoint from, CPoint to)
    {
        QWidget* w = view->viewport();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, At(from));
        const CPoint mid((from.x + to.x) / 2, (from.y + to.y) / 2);
        QTest::mouseMove(w, At(mid));
        QTest::mouseMove(w, At(to));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, At(to));
    }
    // Where the view's layout has an event of the current staff drawn; empty when nowhere.
    CRect DrawnAt(const CMetaEvent* event) const
    {
        const StaffLayout* staff = view->CurrentStaffLayout();
        const CRect* r = staff ? staff->EventRect(event) : nullptr;
        return r ? *r : CRect();
    }
    CSystemArray& Section() { return *doc.GetCurrentSection(); }

    QTemporaryDir dir;
    CPellarkDoc doc;
    std::unique_ptr<CPellarkView> view;
    CommandRouter router;
    nChordArray copied;
};

// A menu's items in order by command id, a submenu as "title[...]", a
// separator as "-"; every item has an accessible name.
std::string MenuIds(QMenu& menu, const CommandRouter& router)
{
    std::map<const QAction*, int> ids;
    for (const CommandInfo& row : router.Table().Entries())
        if (row.id != 0) ids[router.Action(row.id)] = row.id;
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&menu);
    std::string out;
    for (int i = 0; i < menu.actions().size(); ++i) {
        QAction* a = menu.actions()[i];
        if (!out.empty()) out += "|";
        if (a->isSeparator()) {
            out += "-";
        } else if (a->menu()) {
            out += a->text().trimmed().toStdString() + "[" + MenuIds(*a->menu(), router) + "]";
        } else {
            const int id = ids.count(a) ? ids[a] : 0;
            out += std::to_string(id);
            // Menu items are named by their captions.
            QAccessibleInterface* item = shown ? shown->child(i) : nullptr;
            EXPECT_NE(item, nullptr) << id;
            if (item) EXPECT_FALSE(item->text(QAccessible::Name).trimmed().isEmpty()) << id;
        }
    }
    return out;
}

TEST(MouseEditing, AClickPutsTheCaretOnTheChordAndCourseOfEachKindOfStaff)
{
    Score score;
    struct Case {
        const char* what;
        int part;
        int cell;
        int row;
    } cases[] = {
        {"French tablature, third course", kFrench, 2, 2},
        {"French tablature, a bass course below the lines", kFrench, 5, 8},
        {"Italian tablature, first line", kItalian, 6, 0},
        {"notation, a step above the bottom line", kNotation, 1, 7},
        {"notation, on a ledger line below", kNotation, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        score.Click(score.Cell(1, c.part, c.cell, c.row));
        CSystemArray& s = score.Section();
        EXPECT_EQ(s.m_currentSystem, 1);
        EXPECT_EQ(s.GetAt(1)->m_currentPart, c.part);
        const CClef* staff = score.doc.GetCurrentStave();
        EXPECT_EQ(staff->m_cursor, CPoint(c.cell, c.row));
        // The caret stands where the layout puts that cursor.
        ASSERT_TRUE(score.view->CaretPoint());
        EXPECT_EQ(*score.view->CaretPoint(), score.Staff(1, c.part).CaretPoint(CPoint(c.cell, c.row), 0));
    }
}

TEST(MouseEditing, AClickBetweenSystemsOrWhilePlayingChangesNothing)
{
    Score score;
    score.Click(score.Cell(0, kItalian, 3, 2));
    const SystemLayout& first = score.Page().systems.at(0);
    const SystemLayout& second = score.Page().systems.at(1);
    const int gapTop = first.rect.bottom, gapBottom = second.parts.front().staves.front().HitRect().top;
    ASSERT_LT(gapTop, gapBottom);
    const CPoint between(score.Staff(0, kFrench).CellX(4, 0), (gapTop + gapBottom) / 2);
    LayoutHit hit;
    ASSERT_EQ(score.Page().HitTest(between, hit), nullptr);

    score.Click(between);
    CSystemArray& s = score.Section();
    EXPECT_EQ(s.m_currentSystem, 0);
    EXPECT_EQ(s.GetAt(0)->m_currentPart, kItalian);
    EXPECT_EQ(score.doc.GetCurrentStave()->m_cursor, CPoint(3, 2));
    EXPECT_FALSE(score.doc.IsModified());
}

TEST(MouseEditing, ADragSelectsTheChordsItCoversAndCopyCopiesThem)
{
    Score score;
    const StaffLayout& staff = score.Staff(0, kFrench);
    const int cw = staff.columnWidth;
    const int below = staff.rect.top + (staff.lines - 1) * staff.lineSpacing + 4;
    struct Case {
        const char* what;
        int fromCell, toCell;
        int first, count;
    } cases[] = {
        {"chords 1 to 3", 1, 3, 1, 3},
        {"the first chord alone", 0, 0, 0, 1},
        {"across the bar line", 3, 6, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From a quarter column before the first to a half column into the last.
        score.Drag(CPoint(staff.CellX(c.fromCell, 0) - cw / 4, staff.rect.top - 4),
                   CPoint(staff.CellX(c.toCell, 0) + cw / 2, below));
        EXPECT_FALSE(score.view->GetTrackerRect().IsRectEmpty());
        EXPECT_EQ(score.view->SelectedChords(), std::make_pair(c.first, c.count));
        score.view->DispatchCommand(cmd::kCopy);
        const nChordArray& voice = score.Section().GetAt(0)->GetAt(kFrench)->m_voice1;
        ASSERT_EQ(score.copied.GetSize(), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_NE(score.copied.GetAt(i), voice.GetAt(c.first + i)); // copies, not the chords
            EXPECT_EQ(score.copied.GetAt(i)->text, voice.GetAt(c.first + i)->text);
            EXPECT_EQ(score.copied.GetAt(i)->flags, voice.GetAt(c.first + i)->flags);
        }
    }

    // A band drawn wholly above the current staff leaves no selection.
    score.Drag(CPoint(staff.CellX(1, 0), staff.rect.top - 40), CPoint(staff.CellX(4, 0), staff.rect.top - 20));
    EXPECT_TRUE(score.view->GetTrackerRect().IsRectEmpty());

    // After a double click the next press only ends it: no band is drawn.
    const CPoint from(staff.CellX(1, 0) - cw / 4, staff.rect.top - 4), to(staff.CellX(3, 0) + cw / 2, below);
    QTest::mouseDClick(score.view->viewport(), Qt::LeftButton, Qt::NoModifier, score.At(from));
    score.Drag(from, to);
    EXPECT_TRUE(score.view->GetTrackerRect().IsRectEmpty());
    score.Drag(from, to);
    EXPECT_FALSE(score.view->GetTrackerRect().IsRectEmpty());
}

// Chords dragged over in one part and copied paste at the caret of another
// part, clicked into: the same notes, the part's own music after them.
TEST(MouseEditing, ChordsCopiedInOnePartPasteIntoAnotherPartAtTheCaret)
{
    Score score;
    // Frets of their own on the two chords copied.
    for (int i : {1, 2}) score.Section().GetAt(0)->GetAt(kFrench)->m_voice1.GetAt(i)->notes[0]->pitch += i + 1;
    score.Redraw();
    const StaffLayout& staff = score.Staff(0, kFrench);
    const int cw = staff.columnWidth;
    score.Drag(CPoint(staff.CellX(1, 0) - cw / 4, staff.rect.top - 4),
               CPoint(staff.CellX(2, 0) + cw / 2, staff.rect.top + (staff.lines - 1) * staff.lineSpacing + 4));
    ASSERT_EQ(score.view->SelectedChords(), std::make_pair(1, 2));
    score.view->DispatchCommand(cmd::kCopy);
    ASSERT_EQ(score.copied.GetSize(), 2);
    const auto notesOf = [](const nChord* c) {
        std::vector<std::pair<int, int>> n;
        for (const nNotes* note : c->notes) n.emplace_back(note->course, note->pitch);
        return n;
    };
    const nChordArray& french = score.Section().GetAt(0)->GetAt(kFrench)->m_voice1;
    const auto first = notesOf(french.GetAt(1)), second = notesOf(french.GetAt(2));
    ASSERT_FALSE(first.empty());

    nChordArray& italian = score.Section().GetAt(0)->GetAt(kItalian)->m_voice1;
    const auto chords = [](const nChordArray& voice) {
        int n = 0;
        for (const nChord* c : voice) n += c->IsBarLine() ? 0 : 1;
        return n;
    };
    const int before = chords(italian);
    const auto own = notesOf(italian.GetAt(0));
    ASSERT_TRUE(first != own || second != own) << "the copy must differ from the part's own music";
    score.Click(score.Cell(0, kItalian, 0, 2));
    ASSERT_EQ(score.Section().GetAt(0)->m_currentPart, kItalian);
    score.view->DispatchCommand(cmd::kPaste);
    // The bar they overfill is barred again, so only the chords are counted.
    ASSERT_EQ(chords(italian), before + 2);
    EXPECT_EQ(notesOf(italian.GetAt(0)), first);
    EXPECT_EQ(notesOf(italian.GetAt(1)), second);
    EXPECT_EQ(notesOf(italian.GetAt(2)), own);
    EXPECT_EQ(chords(french), chords(score.Section().GetAt(0)->GetAt(kNotation)->m_voice1))
        << "the other parts keep their chords";
    EXPECT_TRUE(score.doc.IsModified());
}

TEST(MouseEditing, RightClickOpensTheSelectionsOrTheSystemsMenuOrNone)
{
    Score score;
    const StaffLayout& staff = score.Staff(0, kFrench);
    score.Drag(CPoint(staff.CellX(1, 0), staff.rect.top - 4), CPoint(staff.CellX(3, 0) + 5, staff.rect.top + 30));
    const CRect selection = score.view->GetTrackerRect();
    ASSERT_FALSE(selection.IsRectEmpty());

    score.RightClick(selection.CenterPoint());
    QMenu* menu = score.view->ShownContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(*menu, score.router),
              "57634|57635|57632|-|Flags[32798|33990|33991]|-|"
              "Tab transform[33216|33217]|Note transforms[33218|33259|33250|33253|33251]");
    menu->close();
    score.router.UpdateActions();
    EXPECT_TRUE(score.router.Action(cmd::kCopy)->isEnabled()); // copy is always there

    // In the current system outside the selection: the system's menu.
    score.RightClick(CPoint(staff.CellX(6, 0), staff.rect.top + 10));
    menu = score.view->ShownContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(*menu, score.router),
              "Properties[33297|33181|33029|34159]|-|"
              "Insert event[33111|32787|33240|33201|33345|33324|33341|33351|33347|33344|34175]|-|"
              "Add[32946|33000|33288|33290|33300]|-|Delete[32968|33289|33292|33359]|-|"
              "Copy element[57634|33032|33030|33298|33033]|Paste element[57637|33037|33035|33036|33302]|-|33424|-|"
              "Format notes[33142|33122|33124|33125|33126|33127|33129|33170|33210]|"
              "Move bars[33005|33006|32771|33004|33003]|-|Alfabeto[33303|33322|33306|33342|33360|33179]");
    menu->close();

    // Outside both: no menu.
    const SystemLayout& last = score.Page().systems.back();
    score.RightClick(CPoint(last.rect.left + 10, last.rect.bottom + 200));
    EXPECT_EQ(score.view->ShownContextMenu(), nullptr);
}

TEST(MouseEditing, DraggedBlocksKeepTheOffsetsOfTheirNewPlaceAtEachZoom)
{
    struct Case {
        const char* what;
        int zoom;
        PageBlock::Kind kind;
        CSize drag;
        CPoint offset; // tenths of a millimetre
    } cases[] = {
        // 96 pixels are an inch at the screen's 96 dots: 254 tenths at 100%, half as many at 200%.
        {"title at 100%", 100, PageBlock::kHeading, CSize(96, 48), CPoint(254 + 254, -127 + 127)},
        {"title at 200%", 200, PageBlock::kHeading, CSize(96, -192), CPoint(254 + 127, -127 - 254)},
        {"system text at 100%", 100, PageBlock::kSystemText, CSize(-48, 96), CPoint(127 - 127, 254)},
        {"system text at 200%", 200, PageBlock::kSystemText, CSize(192, 0), CPoint(127 + 254, 0)},
        {"end text at 100%", 100, PageBlock::kEndText, CSize(0, 48), CPoint(127, 127 + 127)},
        {"end text at 200%", 200, PageBlock::kEndText, CSize(-96, 96), CPoint(127 - 127, 127 + 127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Score score(2, c.zoom);
        const PageBlock* block = nullptr;
        for (const PageBlock& b : score.Page().blocks)
            if (b.kind == c.kind) block = &b;
        ASSERT_NE(block, nullptr);
        if (block->dpi != CSize(96, 96)) GTEST_SKIP() << "the screen is not 96 dots per inch";
        CTrackText* text = block->block;
        const CRect before = block->rect;
        const CPoint from = before.CenterPoint();
        score.Drag(from, CPoint(from.x + c.drag.cx, from.y + c.drag.cy));
        EXPECT_EQ(text->m_offset, c.offset);
        EXPECT_TRUE(score.doc.IsModified());

        // Drawn again, the block stands where it was dropped.
        score.Redraw();
        const PageBlock* moved = nullptr;
        for (const PageBlock& b : score.Page().blocks)
            if (b.block == text) moved = &b;
        ASSERT_NE(moved, nullptr);
        EXPECT_NEAR(moved->rect.left, before.left + c.drag.cx, 1);
        EXPECT_NEAR(moved->rect.top, before.top + c.drag.cy, 1);

        // Saved and read back, the offset stays.
        const std::string path = (score.dir.path() + "/moved.plk").toStdString();
        ASSERT_TRUE(score.doc.OnSaveDocument(path));
        CPellarkDoc reread;
        ASSERT_TRUE(reread.OnOpenDocument(path));
        CSystemArray& s = *reread.GetCurrentSection();
        const CTrackText& stored = c.kind == PageBlock::kHeading   ? s.m_titleBlock
                                   : c.kind == PageBlock::kEndText ? s.m_endTextBlock
                                                                   : s.GetAt(1)->Text();
        EXPECT_EQ(stored.m_offset, c.offset);
    }
}

// A heading never placed is drawn at a place of its own, which drawing does
// not store; dragged, it moves from where it was drawn and keeps that place.
TEST(MouseEditing, AHeadingNeverPlacedIsDraggedFromWhereItIsDrawn)
{
    Score score(2);
    CTrackText& title = score.Section().m_titleBlock;
    title.m_offset = CPoint(0, 0);
    score.doc.UpdateAllViews(nullptr, 0);
    score.Redraw();
    const PageBlock* block = nullptr;
    for (const PageBlock& b : score.Page().blocks)
        if (b.block == &title) block = &b;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(title.m_offset, CPoint(0, 0)) << "drawing places nothing";
    const CRect before = block->rect;
    const CPoint from = before.CenterPoint();
    score.Drag(from, CPoint(from.x + 60, from.y + 30));
    EXPECT_NE(title.m_offset, CPoint(0, 0));
    EXPECT_TRUE(score.doc.IsModified());
    score.Redraw();
    const PageBlock* moved = nullptr;
    for (const PageBlock& b : score.Page().blocks)
        if (b.block == &title) moved = &b;
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->rect.left, before.left + 60, 2);
    EXPECT_NEAR(moved->rect.top, before.top + 30, 2);
}

TEST(MouseEditing, ADraggedEventKeepsItsNewPlace)
{
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        Score score(3, zoom);
        // The word is the French staff's: the caret goes there first.
        score.Click(score.Cell(0, kFrench, 0, 0));
        CMetaEvent* word = score.Section().GetAt(0)->GetAt(kFrench)->m_voice1.GetAt(2)->events.GetAt(0);
        const auto drawn = [&] { return score.DrawnAt(word); };
        const CRect before = drawn();
        ASSERT_FALSE(before.IsRectEmpty());
        const CPoint from = before.CenterPoint();
        score.Drag(from, CPoint(from.x + 40, from.y + 24));
        EXPECT_NE(word->location.Offset(1), CPoint(0, 0));
        EXPECT_TRUE(score.doc.IsModified());
        score.Redraw();
        EXPECT_NEAR(drawn().left, before.left + 40, 1);
        EXPECT_NEAR(drawn().top, before.top + 24, 1);
    }
}

TEST(MouseEditing, AnEventIsFoundWhereTheLastDrawingPutItAfterAZoom)
{
    Score score(3, 100);
    score.Click(score.Cell(0, kFrench, 0, 0));
    CMetaEvent* word = score.Section().GetAt(0)->GetAt(kFrench)->m_voice1.GetAt(2)->events.GetAt(0);
    const auto drawn = [&] { return score.DrawnAt(word); };
    const CRect at100 = drawn();
    ASSERT_FALSE(at100.IsRectEmpty());
    score.view->SetZoom(200);
    score.Redraw();
    const CRect at200 = drawn();
    ASSERT_FALSE(at200.IsRectEmpty());
    CRect both;
    ASSERT_FALSE(both.IntersectRect(at100, at200)) << "the word moved with the zoom";
    // Where it stood at 100 % there is nothing to drag now: a band is drawn.
    const CPoint stale = at100.CenterPoint();
    score.Drag(stale, CPoint(stale.x + 30, stale.y + 20));
    EXPECT_EQ(word->location.Offset(1), CPoint(0, 0));
    // Where it stands now it is dragged, by device units at 200 %.
    const CPoint from = at200.CenterPoint();
    score.Drag(from, CPoint(from.x + 40, from.y + 20));
    const CPoint moved = word->location.Offset(1);
    EXPECT_NE(moved, CPoint(0, 0));
    EXPECT_NEAR(moved.x, MulDiv(MulDiv(40, 100, 200), 2540, score.view->logicalDpiX()), 2);
    score.Redraw();
    EXPECT_NEAR(drawn().left, at200.left + 40, 1);
    // The drawings changed no rectangle the file holds.
    EXPECT_TRUE(word->location.StoredRect(0).IsRectNull());
    EXPECT_TRUE(word->location.StoredRect(1).IsRectNull());
}

// An event as a file holds it: with the rectangles where some earlier
// screen drew it.
CMetaEvent* EventAsStored(int type, const CRect& stored)
{
    CMetaEvent made(type, CString(), 0, 0, 0);
    std::vector<BYTE> bytes;
    CArchive out(CArchive::store, bytes);
    made.Serialize(out);
    // The location ends the event: two rectangles, then two offsets.
    BYTE* at = bytes.data() + bytes.size() - 48;
    for (int which = 0; which < 2; ++which)
        for (const LONG v : {stored.left, stored.top, stored.right, stored.bottom}) {
            std::memcpy(at, &v, sizeof v);
            at += sizeof v;
        }
    const ArchiveVersionScope version(CString(u"9.16"));
    CArchive in(bytes.data(), bytes.size());
    auto* e = new CMetaEvent;
    e->Serialize(in);
    return e;
}

TEST(MouseEditing, AnEventThePageDoesNotDrawIsNotFoundWhereItsFileSaysItStood)
{
    Score score(3, 100);
    score.Click(score.Cell(0, kFrench, 0, 0));
    // Between the French staff's chords, where nothing of the music stands.
    const CPoint spot = score.Cell(0, kFrench, 1, 3);
    // An event of a kind nothing draws, on the chord there, stored as drawn
    // at that spot.
    CMetaEvent* hidden = EventAsStored(20, CRect(spot.x - 20, spot.y - 20, spot.x + 20, spot.y + 20));
    ASSERT_TRUE(hidden->location.StoredRect(1).PtInRect(spot));
    score.Section().GetAt(0)->GetAt(kFrench)->m_voice1.GetAt(1)->events.Add(hidden);
    score.view->InvalidateLayout();
    score.Redraw();
    score.doc.SetModifiedFlag(false);
    score.Drag(spot, CPoint(spot.x + 40, spot.y + 20));
    EXPECT_EQ(hidden->location.Offset(1), CPoint(0, 0)) << "nothing took the drag";
    EXPECT_FALSE(score.doc.IsModified());
}

TEST(MouseEditing, DoubleClickOnTheTitleOpensItsSettingsOkChangesThemCancelNot)
{
    Score score;
    InstalledDocumentDialogs().editTextBlock = [](QWidget* parent, CTrackText& b) { return EditTrackText(b, parent); };
    const PageBlock* title = nullptr;
    for (const PageBlock& b : score.Page().blocks)
        if (b.kind == PageBlock::kHeading) title = &b;
    ASSERT_NE(title, nullptr);
    const CPoint at = title->rect.CenterPoint();
    CTrackText& block = *title->block;

    struct Case {
        bool ok;
        const char* typed;
        const char* after;
    } cases[] = {
        {false, "Galliarda", "Pavana"},
        {true, "Galliarda", "Galliarda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok ? "OK" : "Cancel");
        QString shown;
        modal::WhenShown<CTrackTextDlg>([&](CTrackTextDlg& d) {
            EXPECT_EQ(d.windowTitle(), "Track text settings");
            auto* text = modal::Control<QPlainTextEdit>(d, "Text");
            shown = text->toPlainText();
            text->setPlainText(c.typed);
            auto* border = modal::Control<QCheckBox>(d, "Border");
            border->setChecked(true);
            modal::Control<QPushButton>(d, c.ok ? "OK" : "Cancel")->click();
        });
        QTest::mouseDClick(score.view->viewport(), Qt::LeftButton, Qt::NoModifier, score.At(at));
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(block.m_text.ToUtf8(), c.after);
        EXPECT_EQ((block.m_flags & CTrackText::kBorder) != 0, c.ok);
        EXPECT_EQ(score.doc.IsModified(), c.ok);
    }
    InstalledDocumentDialogs().editTextBlock = {};
}

// A system's rich-text block, drawn below its music, dragged at two zooms:
// its offset from the system's corner in hundredths of a millimetre at
// zoom 100, kept through a save.
TEST(MouseEditing, ASystemsRichTextBlockDraggedKeepsItsOffsetAtEachZoom)
{
    for (const int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        Score score(3, zoom);
        CRTFTrackText& rich = score.Section().GetAt(0)->RichText();
        rich.m_text = CString("{\\rtf1\\ansi Plate I: the lute}");
        rich.m_flags = CTrackText::kVisible;
        score.doc.UpdateAllViews(nullptr, 0);
        score.Redraw();
        const PageBlock* shown = nullptr;
        for (const PageBlock& b : score.Page().blocks)
            if (b.kind == PageBlock::kSystemRichText) shown = &b;
        ASSERT_NE(shown, nullptr);
        const CRect before = shown->rect;
        EXPECT_GE(before.top, score.Page().systems.at(0).rect.bottom) << "below the music";
        const CSize moved(40, 25);
        score.Drag(before.CenterPoint(), CPoint(before.CenterPoint().x + moved.cx, before.CenterPoint().y + moved.cy));
        const int dpi = score.view->logicalDpiX();
        const CPoint expected(MulDiv(MulDiv(moved.cx, 100, zoom), 2540, dpi),
                              MulDiv(MulDiv(moved.cy, 100, zoom), 2540, dpi));
        EXPECT_EQ(rich.m_offset, expected);
        EXPECT_TRUE(score.doc.IsModified());
        score.Redraw();
        for (const PageBlock& b : score.Page().blocks)
            if (b.kind == PageBlock::kSystemRichText) {
                EXPECT_NEAR(b.rect.left, before.left + moved.cx, 2);
                EXPECT_NEAR(b.rect.top, before.top + moved.cy, 2);
            }
        const QString path = score.dir.path() + "/rich.plk";
        ASSERT_TRUE(score.doc.OnSaveDocument(path.toStdString()));
        CPellarkDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(path.toStdString()));
        EXPECT_EQ(std::as_const(*reopened.GetCurrentSection()->GetAt(0)).RichText().m_offset, expected);
    }
}

// Dragged far down, a system's rich-text block stops at the page's bottom
// limit instead of leaving the printable page.
TEST(MouseEditing, ASystemsRichTextBlockIsHeldAboveThePagesBottomLimit)
{
    Score score(1);
    CRTFTrackText& rich = score.Section().GetAt(0)->RichText();
    rich.m_text = CString("{\\rtf1\\ansi Plate II}");
    rich.m_flags = CTrackText::kVisible;
    score.doc.UpdateAllViews(nullptr, 0);
    score.Redraw();
    const auto richBlock = [&score]() -> const PageBlock* {
        for (const PageBlock& b : score.Page().blocks)
            if (b.kind == PageBlock::kSystemRichText) return &b;
        return nullptr;
    };
    ASSERT_NE(richBlock(), nullptr);
    const CRect before = richBlock()->rect;
    const int limit = score.view->Sheet().textArea.bottom;
    ASSERT_LT(before.bottom, limit);
    score.Drag(before.CenterPoint(), CPoint(before.CenterPoint().x + 30, before.CenterPoint().y + 4 * limit));
    EXPECT_TRUE(score.doc.IsModified());
    score.Redraw();
    ASSERT_NE(richBlock(), nullptr);
    const CRect after = richBlock()->rect;
    EXPECT_NEAR(after.left, before.left + 30, 2);
    EXPECT_LE(after.bottom, limit + 2);
    EXPECT_GE(after.bottom, limit - 2) << "it goes as far down as the limit";
}

// A double click on a system's rich-text block opens it in the rich-text
// editor: Cancel keeps the text, OK takes what was typed, undoably.
TEST(MouseEditing, DoubleClickOnASystemsRichTextOpensItsEditor)
{
    Score score;
    CRTFTrackText& rich = score.Section().GetAt(0)->RichText();
    rich.m_text = CString("{\\rtf1\\ansi Plate I}");
    rich.m_flags = CTrackText::kVisible;
    score.doc.UpdateAllViews(nullptr, 0);
    score.Redraw();
    CPoint at;
    for (const PageBlock& b : score.Page().blocks)
        if (b.kind == PageBlock::kSystemRichText) at = b.rect.CenterPoint();
    ASSERT_NE(at, CPoint());
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool shown = false;
        modal::WhenShown<CRichTextDlg>([&](CRichTextDlg& d) {
            shown = true;
            QTextEdit* edit = modal::Control<QTextEdit>(d, "Rich text");
            ASSERT_NE(edit, nullptr);
            edit->moveCursor(QTextCursor::End);
            QTest::keyClicks(edit, " and II");
            input::Press(d, ok ? "OK" : "Cancel");
        });
        QTest::mouseDClick(score.view->viewport(), Qt::LeftButton, Qt::NoModifier, score.At(at));
        EXPECT_TRUE(shown);
        EXPECT_EQ(rich.m_text.ToUtf8().find("Plate I and II") != std::string::npos, ok);
        EXPECT_EQ(score.doc.IsModified(), ok);
        EXPECT_EQ(score.doc.CanUndo(), ok);
        score.Redraw();
    }
}

// A double click on a system's text block makes the system current and opens
// its options: OK stores what was changed, Cancel nothing.
TEST(MouseEditing, DoubleClickOnASystemsTextOpensItsOptions)
{
    Score score;
    InstalledDocumentDialogs().systemOptions = [](QWidget* parent, CStaveArray& system, CTrackText& name) {
        return EditSystemOptions(parent, system, name) == 1;
    };
    const PageBlock* text = nullptr;
    for (const PageBlock& b : score.Page().blocks)
        if (b.kind == PageBlock::kSystemText) text = &b;
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->system, score.Section().GetAt(1));
    const CPoint at = text->rect.CenterPoint();
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool shown = false;
        modal::WhenShown<CSegOffsetDlg>([&](CSegOffsetDlg& d) {
            shown = true;
            input::Type(d, "Left indentation", "7");
            input::Press(d, ok ? "OK" : "Cancel");
        });
        QTest::mouseDClick(score.view->viewport(), Qt::LeftButton, Qt::NoModifier, score.At(at));
        EXPECT_TRUE(shown);
        EXPECT_EQ(score.Section().m_currentSystem, 1);
        EXPECT_EQ(score.Section().GetAt(1)->m_layoutC2, ok ? 7 : 0);
        EXPECT_EQ(score.doc.IsModified(), ok);
        EXPECT_EQ(score.doc.CanUndo(), ok);
        score.Redraw();
    }
    InstalledDocumentDialogs().systemOptions = {};
}

// A click on an instrument's name makes its part of that system current.
TEST(MouseEditing, AClickOnAnInstrumentsNameGoesToItsPart)
{
    Score score;
    CSystemArray& s = score.Section();
    s.GetDefinition(kNotation)->m_nameBlock.m_text = "Violin";
    s.GetDefinition(kNotation)->m_nameBlock.m_flags = CTrackText::kVisible;
    s.GetAt(1)->m_layoutC1 |= 1; // the system prints its instruments' names
    score.doc.UpdateAllViews(nullptr, 0);
    score.Redraw();
    const PageBlock* name = nullptr;
    for (const PageBlock& b : score.Page().blocks)
        if (b.kind == PageBlock::kName && b.system == s.GetAt(1) && b.block == &s.GetDefinition(kNotation)->m_nameBlock)
            name = &b;
    ASSERT_NE(name, nullptr);
    // Kept apart: the layout is made anew as the view draws.
    const CTrackText* block = name->block;
    const CPoint offset = block->m_offset, centre = name->rect.CenterPoint();
    ASSERT_EQ(s.m_currentSystem, 0);
    score.Click(centre);
    EXPECT_EQ(s.m_currentSystem, 1);
    EXPECT_EQ(s.GetAt(1)->m_currentPart, kNotation);
    EXPECT_EQ(block->m_offset, offset) << "a click moves nothing";
    EXPECT_FALSE(score.doc.IsModified());
}

// "Right hand index" over a selection marks the notes that start off the
// beat of their value, and no others; one Undo takes it back.
TEST(MouseEditing, RightHandIndexOverASelectionMarksTheOffbeatNotes)
{
    Score score;
    const StaffLayout& staff = score.Staff(0, kFrench);
    nChordArray& voice = score.Section().GetAt(0)->GetAt(kFrench)->m_voice1;
    std::vector<BYTE> before;
    for (const nChord* c : voice) before.push_back(c && !c->notes.IsEmpty() ? c->notes.GetAt(0)->fingering : 0);
    // The first bar's four quarters and the bar line.
    score.Drag(CPoint(staff.CellX(0, 0) - staff.columnWidth / 4, staff.rect.top - 4),
               CPoint(staff.CellX(4, 0) + staff.columnWidth / 2, staff.rect.top + 30));
    ASSERT_EQ(score.view->SelectedChords(), std::make_pair(0, 5));
    score.router.UpdateActions();
    ASSERT_TRUE(score.router.Action(cmd::kRightHandIndex)->isEnabled());
    score.router.Action(cmd::kRightHandIndex)->trigger();
    for (int i = 0; i < voice.GetSize(); ++i) {
        const nChord* c = voice.GetAt(i);
        if (!c || c->notes.IsEmpty()) continue;
        const bool marked = c->notes.GetAt(0)->fingering != before[static_cast<size_t>(i)];
        EXPECT_EQ(marked, i == 1 || i == 3) << "chord " << i;
    }
    EXPECT_TRUE(score.doc.IsModified());
    ASSERT_TRUE(score.doc.CanUndo());
    score.doc.OnEditUndo();
    const nChordArray& back = score.Section().GetAt(0)->GetAt(kFrench)->m_voice1;
    for (int i = 0; i < back.GetSize(); ++i)
        if (const nChord* c = back.GetAt(i); c && !c->notes.IsEmpty())
            EXPECT_EQ(c->notes.GetAt(0)->fingering, before[static_cast<size_t>(i)]) << "chord " << i;
}

// "Dynamic legato": a band from the caret to a click sets the chord's legato
// line: its columns, and the two heights in steps of half a line, in the
// byte of the staff's kind; a band leftwards only beeps.
TEST(MouseEditing, DynamicLegatoIsTheBandFromTheCaretToTheClick)
{
    struct Case {
        const char* what;
        int part;
        int columns; // to the right of the caret
        int steps;   // half lines down
        int shift;
    } cases[] = {
        {"tablature, three columns, two steps down", kFrench, 3, 4, 16},
        {"notation, two columns on one line", kNotation, 2, 0, 8},
        {"leftwards", kFrench, -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Score score;
        window::ScriptedPrompts prompts;
        score.Click(score.Cell(0, c.part, 3, 2));
        ASSERT_TRUE(score.view->CaretPoint());
        const CPoint caret = *score.view->CaretPoint();
        // A copy: the layout is made anew as the view draws.
        const StaffLayout staff = score.Staff(0, c.part);
        const int step = staff.lineSpacing / 2;
        const CPoint to(caret.x + c.columns * staff.columnWidth + staff.columnWidth / 3, caret.y + c.steps * step + 1);
        score.router.UpdateActions();
        ASSERT_TRUE(score.router.Action(cmd::kDynamicLegato)->isEnabled());
        score.router.Action(cmd::kDynamicLegato)->trigger();
        QTest::mouseMove(score.view->viewport(), score.At(to));
        QTest::mouseClick(score.view->viewport(), Qt::LeftButton, Qt::NoModifier, score.At(to));
        const nChord* chord = score.Section().GetAt(0)->GetAt(c.part)->m_voice1.GetAt(3);
        const CMetaEvent* legato = chord->events.FindType(MetaType::Legato);
        if (c.columns < 0) {
            EXPECT_EQ(legato, nullptr);
            EXPECT_EQ(prompts.beeps.size(), 1u);
            continue;
        }
        ASSERT_NE(legato, nullptr);
        const int first = (caret.y - staff.rect.top) / step;
        const int last = first + (c.steps * step + 1 <= staff.lineSpacing ? 0 : (c.steps * step + 1) / step);
        EXPECT_EQ(legato->value1, ((((last & 15) << 4) | (first & 15)) << c.shift) | c.columns);
        // A line on one height is curved.
        EXPECT_EQ(c.part == kNotation ? legato->value3 : legato->value2, first == last ? 1 : 0);
        EXPECT_TRUE(score.doc.CanUndo());
        // The next press is an ordinary one again.
        score.Click(score.Cell(0, c.part, 1, 2));
        EXPECT_EQ(score.doc.GetCurrentStave()->m_cursor.x, 1);
    }
}

} // namespace
