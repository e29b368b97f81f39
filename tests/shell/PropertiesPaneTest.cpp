// The properties pane: the current section's and the document's settings as
// rows, edited in place with the keyboard and the mouse, written back into
// the document as undoable edits.
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/QtStrings.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/panes/ListPanes.h"
#include "shell/panes/PropertiesWnd.h"
#include "view/ui/PellarkView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using window::OpenApp;

// Handling one event can queue others, such as a refresh after an edit, so the queue is run
// several times. Deferred deletions are not covered by this.
void Settle()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The pane hands out items of its source model, while the tree shows a sorting proxy over it. The
// view accepts only proxy indexes, so each item is mapped first. Take the index anew after rows
// may have moved.
QModelIndex ViewIndex(CPropertiesWnd* pane, QStandardItem* item)
{
    auto* proxy = static_cast<QSortFilterProxyModel*>(pane->Tree()->model());
    return proxy->mapFromSource(item->index());
}

// Opens the row's editor as a user does (the cell chosen, F2), types text
// over its value and presses Enter.
void TypeInto(CPropertiesWnd* pane, int row, const QString& text)
{
    QTreeView* tree = pane->Tree();
    const QModelIndex index = ViewIndex(pane, pane->ValueItem(row));
    tree->setFocus();
    // Scrolling to a row also unfolds its group if that is closed, so the editor has a visible
    // cell to open in.
    tree->scrollTo(index);
    tree->setCurrentIndex(index);
    QTest::keyClick(tree, Qt::Key_F2);
    // The open editor is found by its focus. If F2 opened nothing, the tree still has the focus,
    // and the first check below catches that.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, tree) << row;
    ASSERT_NE(editor, nullptr) << row;
    // These three steps depend on their order. A combo box is swapped for its line edit, which
    // then falls through to the last step and has its text selected. A spin box selects its own
    // text. Either way the typed keys replace the old value.
    if (auto* box = qobject_cast<QComboBox*>(editor)) editor = box->lineEdit();
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->selectAll();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
}

// Toggles a check row with the space bar on its name.
void ToggleCheck(CPropertiesWnd* pane, int row)
{
    QTreeView* tree = pane->Tree();
    // The check mark belongs to the name cell, not to the value cell that TypeInto edits.
    const QModelIndex index = ViewIndex(pane, pane->NameItem(row));
    tree->setFocus();
    tree->scrollTo(index);
    tree->setCurrentIndex(index);
    QTest::keyClick(tree, Qt::Key_Space);
    Settle();
}

// Opens a document with the pane in front, ready for keys and clicks. When opening fails, pane and
// section stay null, so a test must check ok before using them. The section pointer is the one
// current at the start; after an undo the tests ask the document for its section again.
struct PaneApp : OpenApp {
    PaneApp() : OpenApp("props.plk", {2, 2}, 2)
    {
        if (!ok) return;
        pane = app.MainFrame()->PropertiesPane();
        section = doc->GetCurrentSection();
        pane->show();
        pane->raise();
        Settle();
    }
    CPropertiesWnd* pane = nullptr;
    CSystemArray* section = nullptr;
};

} // namespace

// The fields are set directly, behind the pane's back. Choosing the second section and showing the
// panes must then bring all the new values into the rows.
TEST(PropertiesPane, ShowsTheCurrentSectionAndDocumentAndFollowsTheSectionChosen)
{
    PaneApp a;
    ASSERT_TRUE(a.ok);
    ASSERT_NE(a.pane, nullptr);
    CSystemArray* second = a.doc->m_sections.GetAt(1);
    second->m_titleBlock.m_text = "Sarabande";
    second->m_tempoWord = 72;
    // Key names count from C as 0, so 5 is A.
    second->m_key.m_keyNameIndex = 5;
    // Bit 0 of the flags is the page break after the section, checked below through its row.
    second->m_flags = 1;
    a.doc->m_settings.m_pageSettings.m_orientation = 1;
    a.doc->m_settings.m_titleBlock.m_text = "Lute book";
    a.doc->SetCurrentSection(1);
    ASSERT_TRUE(a.app.Router().Execute(cmd::kViewAllPanes));
    Settle();
    using namespace prop;
    EXPECT_EQ(a.pane->ValueItem(kSectionTitle)->text(), "Sarabande");
    EXPECT_EQ(a.pane->ValueItem(kDocumentTitle)->text(), "Lute book");
    // Read as an edit value, so the check does not depend on how the row words the tempo.
    EXPECT_EQ(a.pane->ValueItem(kTempo)->data(Qt::EditRole).toInt(), 72);
    EXPECT_EQ(a.pane->ValueItem(kKeyName)->text(), "A");
    EXPECT_EQ(a.pane->ValueItem(kPageOrientation)->text(), "Landscape");
    EXPECT_EQ(a.pane->NameItem(kPageBreakAfter)->checkState(), Qt::Checked);
    EXPECT_EQ(a.pane->NameItem(kGlobalAuthor)->checkState(), Qt::Checked);
    EXPECT_EQ(a.pane->NameItem(kResetOffset)->checkState(), Qt::Unchecked);
    // One instrument row per part: family and name.
    ASSERT_EQ(a.pane->InstrumentsGroup()->rowCount(), second->m_definitions.GetSize());
    EXPECT_EQ(a.pane->InstrumentsGroup()->child(0, 1)->text(), ToQString(second->GetDefinition(0)->GetName()));
}

// Five edits become undo steps: tempo, title, key A, key C, page break. The unknown key "xyz" and
// the left margin add none. Undoing therefore clears the page break first, then returns the key to
// A; two more steps take back key A and the title, and the fifth restores the tempo and leaves
// nothing to undo.
TEST(PropertiesPane, TypedValuesChangeTheSectionUndoablyAndRedrawTheView)
{
    PaneApp a;
    ASSERT_TRUE(a.ok);
    using namespace prop;
    const CString oldTitle = a.section->m_titleBlock.m_text;
    const int oldTempo = a.section->TempoBpm();
    // If the tempo were already 90, typing 90 would prove nothing.
    ASSERT_NE(oldTempo, 90);
    TypeInto(a.pane, kTempo, "90");
    EXPECT_EQ(a.section->TempoBpm(), 90);
    EXPECT_TRUE(a.doc->IsModified());
    TypeInto(a.pane, kSectionTitle, "Gigue");
    EXPECT_EQ(a.section->m_titleBlock.m_text, CString("Gigue"));
    // The sections pane shows the new title at once.
    QListWidget* sections = a.app.MainFrame()->SectionsPane()->Sections()->List();
    EXPECT_FALSE(sections->findItems("Gigue", Qt::MatchContains).isEmpty());

    // The key name from its list; a word that names no key is left alone
    // and is no undo step.
    TypeInto(a.pane, kKeyName, "A / la");
    EXPECT_EQ(a.section->m_key.m_keyNameIndex, 5);
    TypeInto(a.pane, kKeyName, "C / do");
    EXPECT_EQ(a.section->m_key.m_keyNameIndex, 0);
    TypeInto(a.pane, kKeyName, "xyz");
    EXPECT_EQ(a.section->m_key.m_keyNameIndex, 0);
    // The row falls back to the stored key and shows its short name, although the list entry typed
    // was "C / do".
    EXPECT_EQ(a.pane->ValueItem(kKeyName)->text(), "C");

    // A check row by the space bar.
    ASSERT_EQ(a.section->m_flags & 1, 0u);
    ToggleCheck(a.pane, kPageBreakAfter);
    EXPECT_EQ(a.section->m_flags & 1, 1u);

    // A document row marks the document; its settings are no section step.
    const int steps = a.doc->m_undo.GetSize();
    TypeInto(a.pane, kLeftMargin, "120");
    EXPECT_EQ(a.doc->m_settings.m_pageSettings.m_leftMargin, 120);
    // The margin did change, as the line above shows, so an equal count means that the document
    // edit bypassed the section's undo list.
    EXPECT_EQ(a.doc->m_undo.GetSize(), steps);

    // Each section edit is one undo step, newest first, and the pane
    // follows.
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditUndo));
    Settle();
    // Fetched again after the undo instead of relying on a.section, which was taken before the
    // edits.
    CSystemArray* s = a.doc->GetCurrentSection();
    EXPECT_EQ(s->m_flags & 1, 0u);
    EXPECT_EQ(a.pane->NameItem(kPageBreakAfter)->checkState(), Qt::Unchecked);
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditUndo));
    Settle();
    EXPECT_EQ(a.doc->GetCurrentSection()->m_key.m_keyNameIndex, 5);
    EXPECT_EQ(a.pane->ValueItem(kKeyName)->text(), "A");
    // These two take back the first key change and the title. The tempo edit is older, so it still
    // reads 90 afterwards.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(a.app.Router().Execute(cmd::kEditUndo));
    Settle();
    s = a.doc->GetCurrentSection();
    EXPECT_EQ(s->TempoBpm(), 90);
    EXPECT_EQ(s->m_titleBlock.m_text, oldTitle);
    EXPECT_EQ(a.pane->ValueItem(kSectionTitle)->text(), ToQString(oldTitle));
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditUndo));
    EXPECT_EQ(a.doc->GetCurrentSection()->TempoBpm(), oldTempo);
    // Nothing is left after five undos, which would fail if "xyz" had been recorded as a step.
    EXPECT_FALSE(a.doc->CanUndo());
}

TEST(PropertiesPane, AFontRowRunsTheFontDialogAndOkStoresTheChosenFontUndoably)
{
    PaneApp a;
    ASSERT_TRUE(a.ok);
    using namespace prop;
    const CString oldTitleFont = a.section->m_titleBlock.m_font.GetDescription();
    const CString oldSubTitleFont = a.section->m_commentsBlock.m_font.GetDescription();
    ASSERT_NE(a.section->m_titleBlock.m_font.GetFaceName(), CString("DejaVu Serif"));
    const int steps = a.doc->m_undo.GetSize();
    QTreeView* tree = a.pane->Tree();

    // A double click on the title font's value opens the font dialog; OK
    // takes the face and size chosen there.
    const QModelIndex title = ViewIndex(a.pane, a.pane->ValueItem(kTitleFont));
    tree->scrollTo(title);
    // The handler sets this flag. Without it, a dialog that never opened would go unnoticed.
    bool shown = false;
    modal::WhenShown<QFontDialog>([&shown](QFontDialog& f) {
        shown = true;
        f.setCurrentFont(QFont("DejaVu Serif", 18));
        // The button is found through the button box inside Qt's own widget dialog, so the test
        // depends on that dialog being used instead of a native one.
        QTest::mouseClick(f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Taken after scrolling, because the rectangle is in viewport coordinates and moves with the
    // view. The clicks go to the viewport for the same reason.
    const QPoint at = tree->visualRect(title).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    Settle();
    ASSERT_TRUE(shown);
    CSystemArray* s = a.doc->GetCurrentSection();
    EXPECT_EQ(s->m_titleBlock.m_font.GetFaceName(), CString("DejaVu Serif"));
    EXPECT_EQ(s->m_titleBlock.m_font.GetDescription(), CString("DejaVu Serif - Size 18"));
    EXPECT_EQ(a.pane->ValueItem(kTitleFont)->text(), "DejaVu Serif - Size 18");
    // Face and size were both chosen, yet the whole choice is a single undo step.
    EXPECT_EQ(a.doc->m_undo.GetSize(), steps + 1);
    EXPECT_TRUE(a.doc->IsModified());

    // Enter on the sub-title font, then Cancel: nothing changes.
    const QModelIndex subTitle = ViewIndex(a.pane, a.pane->ValueItem(kSubTitleFont));
    tree->setFocus();
    tree->scrollTo(subTitle);
    tree->setCurrentIndex(subTitle);
    shown = false;
    modal::WhenShown<QFontDialog>([&shown](QFontDialog& f) {
        shown = true;
        // A font is picked before Cancel so that a pane storing it regardless would be caught by
        // the description below.
        f.setCurrentFont(QFont("DejaVu Serif", 30));
        QTest::mouseClick(f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::keyClick(tree, Qt::Key_Return);
    Settle();
    // The checks that nothing changed would also pass if Enter had opened no dialog, so this one
    // must come before them.
    ASSERT_TRUE(shown);
    EXPECT_EQ(a.doc->GetCurrentSection()->m_commentsBlock.m_font.GetDescription(), oldSubTitleFont);
    EXPECT_EQ(a.doc->m_undo.GetSize(), steps + 1);

    // Undo gives the title its old font back, and the row shows it.
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditUndo));
    Settle();
    EXPECT_EQ(a.doc->GetCurrentSection()->m_titleBlock.m_font.GetDescription(), oldTitleFont);
    EXPECT_EQ(a.pane->ValueItem(kTitleFont)->text(), ToQString(oldTitleFont));
}

TEST(PropertiesPane, TheToolbarsButtonsRunTheSettingsDialogsAndTheReformat)
{
    PaneApp a;
    ASSERT_TRUE(a.ok);
    QToolBar* bar = a.pane->ToolBar();
    QStringList buttons;
    // Separators are listed as "-", and the texts keep the ampersand that marks a shortcut letter.
    // The comparison therefore fixes order, grouping and shortcuts at once.
    for (QAction* action : bar->actions()) buttons << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(buttons,
              QStringList({"Document properties", "Section properties...", "Page la&yout...",
                           "Reformat all sections...", "Section facsimile &list...", "-", "Sort", "Expand all"}));

    // "Reformat all sections" from its button: the page formatting dialog;
    // Cancel reflows no system.
    const int systems = a.section->GetSize();
    QAction* reformat = a.app.Router().Action(cmd::kReformatAllSections);
    // The toolbar makes one widget per action. An action that is not on this bar gives null, which
    // the next check catches.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(reformat));
    ASSERT_NE(button, nullptr);
    // Brings the enabled state up to date first, since a disabled button would ignore the click.
    a.app.Router().UpdateActions();
    ASSERT_TRUE(button->isEnabled());
    bool shown = false;
    modal::WhenShown<CReformatPageDlg>([&shown](CReformatPageDlg& d) {
        shown = true;
        QTest::mouseClick(modal::Control<QPushButton>(d, "Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(a.doc->GetCurrentSection()->GetSize(), systems);
}

// Calls WriteValue and ReadValue directly on a bare section and settings, with no application or
// pane. The cases share these two objects, so each starts from what the earlier ones left.
TEST(PropertiesPane, WriteBackMasksNumbersAndMapsChoicesAsTheFieldsHoldThem)
{
    CSystemArray s;
    CDocumentSettings d;
    using namespace prop;
    struct Case {
        int row;
        QVariant value;
        // A function, because the field must be read after the write and not while the table is
        // built.
        std::function<int()> stored;
        int expected;
    };
    // Numbers that are too large are cut to the low bits, not limited. Tempo and staves keep ten
    // bits: 5000 is 0x1388, which leaves 0x388 or 904. Beats keep eight: 300 is 0x12C, which
    // leaves 0x2C or 44. The margin keeps sixteen with a sign, so 0x1FFFF becomes -1. Choices must
    // match in letter case too: "Landscape" sets 1, and "landscape" right after it puts the field
    // back to 0, so these two rows must stay in this order.
    const Case cases[] = {
        {kTempo, 5000, [&] { return s.TempoBpm(); }, 904},
        {kBeats, 300, [&] { return s.m_metreNumerator; }, 44},
        {kStavesPerPage, 5000, [&] { return s.m_stavesPerPage; }, 904},
        {kLeftMargin, 0x1FFFF, [&] { return d.m_pageSettings.m_leftMargin; }, -1},
        {kKeyName, "G / sol", [&] { return s.m_key.m_keyNameIndex; }, 4},
        {kKeyName, "B / si", [&] { return s.m_key.m_keyNameIndex; }, 6},
        {kAlterationsType, "Sharp", [&] { return s.m_key.m_flats; }, 0},
        {kAlterationsType, "Flat", [&] { return s.m_key.m_flats; }, 1},
        {kPageOrientation, "Landscape", [&] { return d.m_pageSettings.m_orientation; }, 1},
        {kPageOrientation, "landscape", [&] { return d.m_pageSettings.m_orientation; }, 0},
        {kMovement, "Largo", [&] { return s.m_movementWord; }, 5},
        {kExcludeFromContents, true, [&] { return static_cast<int>(s.m_flags & 0x10); }, 0x10},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WriteValue(c.row, c.value, s, d)) << c.row;
        EXPECT_EQ(c.stored(), c.expected) << c.row << " " << c.value.toString().toStdString();
    }
    // Rows that stand for nothing in the document write nothing.
    for (int row : {kGlobalAuthor, kKeyDescription, kResetOffset}) EXPECT_FALSE(WriteValue(row, 1, s, d)) << row;

    // Proportional spacing: cleared, and shown checked again while the
    // saved choice is on.
    d.m_pageSettings.m_proportionalSpacing = 1;
    d.m_pageSettings.m_proportionalShown = 1;
    WriteValue(kProportionalSpacing, false, s, d);
    // This row does not read back what was written: the shown field is 0 now, yet the read below
    // gives true because the saved choice is still 1.
    EXPECT_EQ(d.m_pageSettings.m_proportionalShown, 0);
    EXPECT_TRUE(ReadValue(kProportionalSpacing, s, d).toBool());
}

// The document is gone early on, so neither a.doc nor a.section may be used after the close. What
// remains are the pane's own commands, which must work without a document.
TEST(PropertiesPane, WithoutADocumentEditsGoNowhereAndTheToolbarFoldsAndSorts)
{
    PaneApp a;
    ASSERT_TRUE(a.ok);
    a.app.CloseDocument(a.doc);
    Settle();
    // Objects released with deleteLater are not deleted by processEvents, so Settle alone would
    // leave them alive. They are deleted here, and the second Settle handles whatever that sets
    // off.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
    EXPECT_EQ(a.pane->Document(), nullptr);
    // Typing into a row changes no document and says nothing.
    TypeInto(a.pane, prop::kTempo, "120");
    // Closing may already have left a message, so an empty list is not demanded. Only the last
    // message is looked at, and it must not mention the tempo.
    EXPECT_TRUE(a.prompts.messages.empty() || a.prompts.messages.back().find("Tempo") == std::string::npos);

    // "Expand all" folds every group, and again unfolds them.
    QTreeView* tree = a.pane->Tree();
    const QModelIndex group = tree->model()->index(0, 0);
    // The command is a toggle, so the starting state matters: from unfolded groups the first run
    // folds and the second unfolds.
    ASSERT_TRUE(tree->isExpanded(group));
    ASSERT_TRUE(a.app.Router().Execute(cmd::kPropertiesExpandAll));
    EXPECT_FALSE(tree->isExpanded(group));
    ASSERT_TRUE(a.app.Router().Execute(cmd::kPropertiesExpandAll));
    EXPECT_TRUE(tree->isExpanded(group));
    // "Sort": alphabetical, checked, and back.
    ASSERT_TRUE(a.app.Router().Execute(cmd::kPropertiesSort));
    // The check mark on the action is refreshed only by this call, not assumed to follow the
    // command by itself.
    a.app.Router().UpdateActions();
    EXPECT_TRUE(a.app.Router().Action(cmd::kPropertiesSort)->isChecked());
    // The rows are looked up anew on each line because sorting moves them. In second place stands
    // "Formatting" when sorted and "Page Layout" in the pane's own order, which tells the two
    // apart.
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), "Document Titles");
    EXPECT_EQ(tree->model()->index(1, 0).data().toString(), "Formatting");
    ASSERT_TRUE(a.app.Router().Execute(cmd::kPropertiesSort));
    EXPECT_EQ(tree->model()->index(1, 0).data().toString(), "Page Layout");

    // The view menu shows and hides the pane.
    ASSERT_TRUE(a.app.Router().Execute(cmd::kViewProperties));
    // isHidden asks about the pane itself, so the answer does not depend on whether its parent
    // windows are on screen.
    EXPECT_TRUE(a.pane->isHidden());
    ASSERT_TRUE(a.app.Router().Execute(cmd::kViewProperties));
    EXPECT_FALSE(a.pane->isHidden());
}
