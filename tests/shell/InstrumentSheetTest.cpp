// The instrument of a part as a user changes it from the Instrument menu:
// the "Instrument properties" sheet driven page by page with keys and
// clicks, the staves added and deleted, the MIDI switches; OK stores into
// the definition and every system, Cancel and Undo give back the saved bytes.
#include "model/ui/InstrumentSheet.h"
#include "WindowFixtures.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "library/ui/InstrumentTemplatesDlg.h"
#include "model/ui/InstrumentTuningDlg.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "support/InstrumentDatabase.h"
#include "view/pages/DocumentPages.h"
#include "view/staff/PageDrawOptions.h"
#include "view/ui/ChordChartDlg.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test builds a LuteApp, which clears the stored settings, saves a small lute document and
// starts the application on it. A test first registers with modal::WhenShown what is to happen in
// the next dialog of a given type, and only then runs the menu item or clicks the button that
// opens it. That call returns once the dialog is closed, so the lines after it can check the
// stored result. Dialogs opened from the sheet are answered by handlers registered inside the
// sheet's own handler. Bytes taken before a change and after Undo or Cancel are compared to show
// that nothing was left behind.
const CString kLute("Seven-course lute");

// A document of one seven-course lute in French tablature, two systems of music.
std::string SaveLuteDocument(const QTemporaryDir& dir)
{
    // The file is written by a document object of its own, so the application under test has to
    // read the lute back from disk like any saved document.
    CPellarkDoc doc;
    auto* s = new CSystemArray;
    CInstrumentDlg* d = s->m_definitions.GetAt(0);
    // A new section already has a definition at index 0. Its staves are dropped first so that the
    // lute ends with exactly one staff, the tablature one added next; the tests count on that
    // number.
    d->DeleteStaves();
    d->AddStaff()->m_tablature = 1;
    d->SetName(kLute);
    d->m_tab.m_name = kLute;
    // The tuning text has one letter for each course: the seven letters of GDAFCGF make seven
    // courses, and the ten of GDAFCGFEDC, typed in a test below, make ten.
    d->m_tab.SetTuningText(CString("GDAFCGF"));
    d->m_tab.m_style = CTabInstrument::styleFrench;
    // The definition is finished, with its staff added and tuned, before Build writes music for
    // it. Each string given to Build is one system, and the bars in it are parted by the upright
    // strokes.
    d->LinkStaves();
    scorebuild::Build(*s, {"a b c d | e f g h |", "a b | c d |"});
    doc.m_sections.Add(s);
    doc.m_sections.m_current = 0;
    const std::string path = (dir.path() + "/lute.plk").toStdString();
    // This is EXPECT and not ASSERT because the function returns a string; the ASSERT macros leave
    // with a bare return and compile only in functions returning void.
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return path;
}

// Shows the sheet's page by its tab, as a click on the tab does.
void ShowPage(QDialog& sheet, const QString& title)
{
    // A failed ASSERT in this helper leaves only the helper, and the calling test or handler goes
    // on with its next line. The check of currentIndex after the click reports a page that did not
    // come to the front at the point where it went wrong.
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == title) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(tabs->currentIndex(), i) << title.toStdString();
            return;
        }
    ADD_FAILURE() << "no page " << title.toStdString();
}

// Does for a tab bar inside a page, such as those of the staves and the pedals, what ShowPage does
// for the sheet's own tabs. The bar usually comes straight from modal::Control, so a null pointer
// is reported as a failure here instead of being used.
void ClickTab(QTabBar* bar, const QString& text)
{
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == text) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(bar->currentIndex(), i) << text.toStdString();
            return;
        }
    ADD_FAILURE() << "no tab " << text.toStdString();
}

// Picks an entry of a drop list with the arrow keys.
void Choose(QComboBox* list, const QString& entry)
{
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    // Home puts the list on its first entry, so Down can reach every later one. The count bounds
    // the loop: an entry that is not in the list ends in the failed comparison below and not in an
    // endless loop.
    for (int i = 0; i < list->count() && list->currentText() != entry; ++i) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentText(), entry);
}

void TypeInto(QWidget* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Ctrl+A selects the old content so that the first typed key replaces it. Without it, typing 2
    // into a spin box that shows -5 would add to the old text.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Flips the box from whatever state it is in, so a caller that expects a certain result depends on
// the state the sheet showed before.
void Toggle(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Presses a button by its name. When the button opens another dialog, the call comes back only
// after that dialog is closed, so its handler must be registered before this call and its effect
// can be read right after it.
void Click(QDialog& dialog, const QString& name)
{
    QPushButton* b = modal::Control<QPushButton>(dialog, name);
    if (!b) {
        // A failed test must not leave the dialog waiting.
        dialog.reject();
        return;
    }
    // Qt drops mouse clicks on a disabled widget, so without this check a greyed button would make
    // the test fail much later, or not at all.
    ASSERT_TRUE(b->isEnabled()) << name.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// The application with the lute document open.
struct LuteApp {
    LuteApp()
    {
        // The settings outlive a single application object. They are emptied before InitInstance
        // so that a default instrument stored by one test is not there when the next one starts.
        Profile::Settings().clear();
        Profile::Flush();
        path = SaveLuteDocument(dir);
        ok = app.InitInstance({"corvintab", "--no-splash", QString::fromStdString(path)});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        QTest::qWait(50);
    }
    // Undo as the Edit menu gives it: the section back, the views told.
    void Undo()
    {
        doc->OnEditUndo();
        doc->UpdateAllViews(nullptr, 0);
    }
    // What a save writes once the window has shown the section (drawing
    // counts a staff's lines and columns into it).
    std::string Bytes()
    {
        // The short wait lets pending events run before the forced repaint. The bytes compared in
        // a test all come through this function, so both sides have been painted and differ only
        // by what the test changed.
        QTest::qWait(20);
        if (CPellarkView* view = app.MainFrame()->ActiveView()) view->repaint();
        return window::DocumentBytes(*doc);
    }
    // Section and Lute look the object up on every call. After Undo, call them again and do not go
    // on using a reference taken earlier, since the document may then hold another section object.
    CSystemArray& Section() const { return *doc->GetCurrentSection(); }
    CInstrumentDlg& Lute() const { return *Section().m_definitions.GetAt(0); }
    QAction* Item(const QString& name)
    {
        // Menu titles carry an ampersand that marks the shortcut letter, so it is removed before
        // the comparison. Without an Instrument menu the result is null, which Run reports as a
        // failure.
        for (QAction* top : app.MainFrame()->menuBar()->actions())
            if (QString(top->text()).remove('&') == "Instrument") return window::FindMenuItem(top->menu(), name);
        return nullptr;
    }
    // Runs the Instrument menu's item; the dialog it opens is answered by act.
    void Run(const QString& name)
    {
        QAction* item = Item(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // The enabled state is brought up to date first, because it depends on the document as it
        // is now, for example on the number of staves. The check then shows that a user could have
        // picked the item.
        app.Router().UpdateActions();
        ASSERT_TRUE(item->isEnabled()) << name.toStdString();
        item->trigger();
    }

    // The order of these members matters. They are destroyed from last to first, so the
    // application goes before the scripted prompts it may still ask and before the temporary
    // directory that holds its open file.
    QTemporaryDir dir;
    std::string path;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
};

} // namespace

// Follows one edit from the nested tuning dialog through the sheet into the definition and the
// systems. The order inside the handler counts: the tuning is changed first, since the string rows
// on the Pedals page are made from it.
TEST(InstrumentSheet, ALuteRetunedToTenCoursesInItalianTablatureReachesEverySystemAndUndoGivesBackItsBytes)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    ASSERT_NE(a.doc, nullptr);
    const std::string before = a.Bytes();

    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "Instrument properties");
        ShowPage(sheet, "Tablature");
        modal::WhenShown<InstrumentTuningDlg>([](InstrumentTuningDlg& tuning) {
            TypeInto(tuning.TuningText(), "GDAFCGFEDC");
            Click(tuning, "Modify");
            // Enter in the text closes nothing.
            QTest::keyClick(tuning.TuningText(), Qt::Key_Return);
            EXPECT_TRUE(tuning.isVisible());
            Click(tuning, "OK");
        });
        Click(sheet, "Change tuning");
        // The tuning dialog is closed by now, and its text must already stand in the sheet, though
        // nothing has been stored in the document yet.
        EXPECT_EQ(modal::Control<QLineEdit>(sheet, "Tuning")->text(), "GDAFCGFEDC");
        Choose(modal::Control<QComboBox>(sheet, "Tablature style"), "Italian");
        Choose(modal::Control<QComboBox>(sheet, "Tablature flags"), "Pradine");
        Choose(modal::Control<QComboBox>(sheet, "Flag groups"), "Baroque groups");
        TypeInto(modal::Control<QSpinBox>(sheet, "Letters"), "2");

        ShowPage(sheet, "Pedals");
        ClickTab(modal::Control<QTabBar>(sheet, "Pedals"), "LKL");
        auto* strings = modal::Control<QTreeWidget>(sheet, "Strings");
        ASSERT_NE(strings, nullptr);
        // The rows are the ten courses of the new tuning.
        ASSERT_EQ(strings->topLevelItemCount(), 10);
        EXPECT_EQ(strings->topLevelItem(9)->text(0), "String 10");
        strings->setFocus();
        strings->setCurrentItem(strings->topLevelItem(1));
        // Space acts on the current row, so the row is made current first. Row 1 is String 2,
        // which becomes bit 1 of the pedal's mask: 1 << 1 gives the 2 expected below.
        QTest::keyClick(strings, Qt::Key_Space);
        TypeInto(modal::Control<QSpinBox>(sheet, "String action"), "2");
        Toggle(modal::Control<QCheckBox>(sheet, "Persistent"));
        Click(sheet, "OK");
    });
    a.Run("Instrument properties");

    const CInstrumentDlg& lute = a.Lute();
    EXPECT_EQ(lute.m_tab.GetCourseCount(), 10);
    EXPECT_EQ(lute.m_tab.m_tuningText, CString("GDAFCGFEDC"));
    EXPECT_EQ(lute.m_tab.m_style, CTabInstrument::styleItalian);
    EXPECT_EQ(lute.m_tab.m_flagStyle, 6);
    EXPECT_EQ(lute.m_tab.m_flagGrouping, 32);
    // The letter offset is kept in four bits with 5 added, so that the range -5 to 5 fits as 0 to
    // 10. The 2 typed on the sheet is therefore read back as 7.
    EXPECT_EQ((lute.m_tab.m_staffOffsets >> 8) & 0xF, 7); // letters +2
    // Pedals are stored in the order of the tabs on the page, counted from zero; the LKL tab is
    // the one at index 6.
    const CPedal& lkl = *lute.m_pedals.GetAt(6);
    EXPECT_EQ(lkl.m_halfSteps, 2);
    EXPECT_EQ(lkl.m_stringMask, 2u);
    EXPECT_EQ(lkl.m_persistent, 1);
    EXPECT_EQ(lute.GetName(), kLute);
    // The music was there: the question about the fingerings came, and No kept them.
    ASSERT_FALSE(a.prompts.messages.empty());
    EXPECT_NE(a.prompts.messages.back().find("You have modified the instrument tuning"), std::string::npos);
    for (CStaveArray* system : a.Section()) {
        const CInstrument& part = *system->GetAt(0);
        ASSERT_EQ(part.GetSize(), 1);
        // The addresses are compared, not the contents. A staff in a system points to the m_tab of
        // the definition itself, which is why a new tuning reaches every system without being
        // copied into each.
        EXPECT_EQ(part.GetAt(0)->GetTabInstrument(), &lute.m_tab);
        EXPECT_TRUE(part.GetAt(0)->IsTablature());
    }
    EXPECT_TRUE(a.doc->IsModified());
    EXPECT_TRUE(a.doc->CanUndo());

    a.Undo();
    EXPECT_TRUE(window::SameBytes(a.Bytes(), before));
    EXPECT_EQ(a.Lute().m_tab.GetCourseCount(), 7);
}

// Shows that choosing from the database refreshes pages that already hold values. A page that kept
// its old controls would write the former lute over the chosen one on OK, and because the database
// entry is given other values on each of these pages, the checks at the end would catch it.
TEST(InstrumentSheet, AnInstrumentChosenFromTheDatabaseAfterEveryPageWasShownIsWhatOkStores)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    // The database's lute differs from the document's on every page.
    support::WriteInstrumentDatabase(a.app.m_instrumentDatabase.toStdString(), [](CInstrumentDlg& d) {
        d.m_tab.m_style = CTabInstrument::styleItalian;
        d.m_tab.m_flagStyle = 6;
        d.m_key.m_transposition = 2;
        d.GetStaff(0)->m_spacingBelow = 9;
        d.m_midi.m_program = 40;
        d.m_midi.m_transposition = -5;
        CPedal& pedal = *d.m_pedals.GetAt(3);
        pedal.m_halfSteps = -1;
        pedal.m_stringMask = 4;
    });
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        // Name comes last in this list because the View Database button is pressed next, and that
        // needs its page in front.
        for (const char* page : {"Staves", "Tablature", "MIDI", "Pedals", "Name"}) ShowPage(sheet, page);
        modal::WhenShown<CInstrumentTemplatesDlg>([](CInstrumentTemplatesDlg& list) {
            auto* names = modal::Control<QTreeWidget>(list, "Instruments");
            ASSERT_NE(names, nullptr);
            // A double click on the user's lute chooses it.
            modal::ClickRow(modal::RowNamed(names, support::kBaroqueLute), true);
        });
        Click(sheet, "View Database");
        // The pages shown before show the chosen lute.
        ShowPage(sheet, "Tablature");
        EXPECT_EQ(modal::Control<QLineEdit>(sheet, "Tuning")->text(), support::kBaroqueTuning);
        EXPECT_EQ(modal::Control<QComboBox>(sheet, "Tablature style")->currentText(), "Italian");
        ShowPage(sheet, "Pedals");
        EXPECT_EQ(modal::Control<QTreeWidget>(sheet, "Strings")->topLevelItemCount(), 13);
        Click(sheet, "OK");
    });
    a.Run("Instrument properties");

    const CInstrumentDlg& lute = a.Lute();
    EXPECT_EQ(lute.GetName(), CString(support::kBaroqueLute));
    EXPECT_EQ(lute.m_tab.m_tuningText, CString(support::kBaroqueTuning));
    EXPECT_EQ(lute.m_tab.GetCourseCount(), 13);
    EXPECT_EQ(lute.m_tab.m_style, CTabInstrument::styleItalian);
    EXPECT_EQ(lute.m_tab.m_flagStyle, 6);
    EXPECT_EQ(lute.m_key.m_transposition, 2);
    ASSERT_GE(lute.GetStaffCount(), 1);
    EXPECT_EQ(lute.GetStaff(0)->m_spacingBelow, 9);
    EXPECT_EQ(lute.m_midi.m_program, 40);
    EXPECT_EQ(lute.m_midi.m_transposition, -5);
    EXPECT_EQ(lute.m_pedals.GetAt(3)->m_halfSteps, -1);
    // The mask 4 is bit 2, the third string. It was set in the database and not on the sheet, so
    // it shows that pedals travel with the chosen instrument.
    EXPECT_EQ(lute.m_pedals.GetAt(3)->m_stringMask, 4u);
}

// Changes something on five pages, among them a preset and the MIDI defaults that reset several
// fields at once, so that a page writing into the document before OK would be noticed. The first
// two changes need no ShowPage because they are on the page the sheet opens with.
TEST(InstrumentSheet, CancelAfterChangesOnEveryPageChangesNothing)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    const std::string before = a.Bytes();
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        Toggle(modal::Control<QCheckBox>(sheet, "Long note stems"));
        Choose(modal::Control<QComboBox>(sheet, "Family"), "Guitar");
        ShowPage(sheet, "Staves");
        Choose(modal::Control<QComboBox>(sheet, "Select preset definition"), "Grand staff");
        ShowPage(sheet, "Tablature");
        TypeInto(modal::Control<QLineEdit>(sheet, "Tuning"), "EBGDAE");
        ShowPage(sheet, "MIDI");
        TypeInto(modal::Control<QSpinBox>(sheet, "Volume value"), "7");
        Click(sheet, "Defaults");
        ShowPage(sheet, "Pedals");
        TypeInto(modal::Control<QSpinBox>(sheet, "String action"), "-3");
        Click(sheet, "Cancel");
    });
    a.Run("Instrument properties");
    EXPECT_TRUE(window::SameBytes(a.Bytes(), before));
    EXPECT_FALSE(a.doc->IsModified());
    // Equal bytes alone would not be enough. A cancelled sheet must also leave no undo step, or
    // the user's next Undo would seem to do nothing.
    EXPECT_FALSE(a.doc->CanUndo());
}

// Three changes are stored here one after another: a staff added, a staff deleted and a preset of
// two staves. The Add staff that is cancelled in between must not count as a step, or the undo
// calls at the end would land on the wrong state.
TEST(InstrumentSheet, StavesAddedThroughTheSheetAndDeletedAreInEverySystemAndUndoRestoresThem)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    const std::string before = a.Bytes();

    // Add staff: the sheet shows the new staff's tab; it becomes an F clef staff.
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        ShowPage(sheet, "Staves");
        auto* staves = modal::Control<QTabBar>(sheet, "Staves");
        ASSERT_NE(staves, nullptr);
        // The lute has one staff in the document, yet the sheet opens with two tabs: Add staff
        // puts the new staff into the sheet's copy at once, and only OK brings it into the
        // document.
        ASSERT_EQ(staves->count(), 2);
        ClickTab(staves, "Staff 2");
        Choose(modal::Control<QComboBox>(sheet, "Notation"), "Staff notation");
        Choose(modal::Control<QComboBox>(sheet, "Clef"), "F clef");
        TypeInto(modal::Control<QSpinBox>(sheet, "Spacing below staff"), "6");
        // The first staff kept its fields.
        ClickTab(staves, "Staff 1");
        EXPECT_EQ(modal::Control<QComboBox>(sheet, "Notation")->currentText(), "Tablature");
        Click(sheet, "OK");
    });
    a.Run("Add staff");
    ASSERT_EQ(a.Lute().GetStaffCount(), 2);
    EXPECT_EQ(a.Lute().GetStaff(1)->m_clef, CClef::clefF);
    for (CStaveArray* system : a.Section()) {
        const CInstrument& part = *system->GetAt(0);
        ASSERT_EQ(part.GetSize(), 2);
        EXPECT_TRUE(part.GetAt(0)->IsTablature());
        EXPECT_FALSE(part.GetAt(1)->IsTablature());
        EXPECT_EQ(part.GetAt(1)->m_clef, CClef::clefF);
        EXPECT_EQ(part.GetAt(1)->m_spacingBelow, 6);
    }
    const std::string twoStaves = a.Bytes();

    // Add staff cancelled leaves the two staves.
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) { Click(sheet, "Cancel"); });
    a.Run("Add staff");
    EXPECT_TRUE(window::SameBytes(a.Bytes(), twoStaves));

    // Delete staff takes the part's current staff, the F clef one.
    CStaveArray& first = *a.Section().GetAt(a.Section().m_currentSystem);
    // The current staff is counted from zero, so 1 is the staff shown as Staff 2. It is set on the
    // current system because Delete staff takes its choice from there and opens no dialog.
    first.GetAt(0)->m_currentStaff = 1;
    a.Run("Delete staff");
    ASSERT_EQ(a.Lute().GetStaffCount(), 1);
    for (CStaveArray* system : a.Section()) ASSERT_EQ(system->GetAt(0)->GetSize(), 1);
    a.app.Router().UpdateActions();
    // With one staff left the item is disabled, so the menu cannot leave an instrument without
    // staves. UpdateActions has to run first, as the item would otherwise still show its state
    // from before the deletion.
    EXPECT_FALSE(a.Item("Delete staff")->isEnabled());

    // A preset of two staves through the sheet.
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        ShowPage(sheet, "Staves");
        Choose(modal::Control<QComboBox>(sheet, "Select preset definition"), "Grand staff");
        EXPECT_EQ(modal::Control<QTabBar>(sheet, "Staves")->count(), 2);
        Click(sheet, "OK");
    });
    a.Run("Instrument properties");
    for (CStaveArray* system : a.Section()) {
        const CInstrument& part = *system->GetAt(0);
        ASSERT_EQ(part.GetSize(), 2);
        EXPECT_EQ(part.GetAt(0)->m_clef, CClef::clefG);
        EXPECT_EQ(part.GetAt(1)->m_clef, CClef::clefF);
        // The preset replaces the staves instead of adding to them: the tablature staff that was
        // left is gone, and a G clef staff stands in its place.
        EXPECT_FALSE(part.GetAt(0)->IsTablature());
    }

    // The first Undo takes back the preset and the second the deletion, which gives the two staves
    // again. The third takes back the added staff and gives the bytes from the start.
    a.Undo();
    a.Undo();
    EXPECT_TRUE(window::SameBytes(a.Bytes(), twoStaves));
    a.Undo();
    EXPECT_TRUE(window::SameBytes(a.Bytes(), before));
}

// The button stores the default at once, from the values the sheet shows and not from those in the
// document. That is why the style Mixed, never confirmed with OK, must be in the default
// instrument while the document keeps French.
TEST(InstrumentSheet, SetAsDefaultInstrumentGivesTheNextNewDocumentThisInstrument)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    const std::string before = a.Bytes();
    // The button asks a question through the prompts, so the answer has to be ready before the
    // sheet opens.
    a.prompts.answers = {kAnswerYes};
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        ShowPage(sheet, "Tablature");
        Choose(modal::Control<QComboBox>(sheet, "Tablature style"), "Mixed");
        ShowPage(sheet, "Name");
        Click(sheet, "Set as default instrument");
        Click(sheet, "Cancel");
    });
    a.Run("Instrument properties");
    ASSERT_FALSE(a.prompts.messages.empty());
    EXPECT_EQ(a.prompts.messages.back(), "Set this instrument as the application's default instrument?");
    // The document is as it was; the default instrument is the lute as the sheet showed it.
    EXPECT_TRUE(window::SameBytes(a.Bytes(), before));
    EXPECT_EQ(a.app.m_options.DefaultInstrument().GetName(), kLute);
    EXPECT_EQ(a.app.m_options.DefaultInstrument().m_tab.m_style, CTabInstrument::styleMixed);

    // A new document starts with a wizard, so its answer is registered before the command that
    // opens it.
    window::FinishNextWizard();
    a.app.Router().Execute(cmd::kFileNew);
    ASSERT_EQ(a.app.Documents().size(), 2u);
    const CSystemArray& made = *a.app.Documents()[1]->m_sections.GetAt(0);
    ASSERT_GE(made.m_definitions.GetSize(), 1);
    EXPECT_EQ(made.GetDefinition(0)->GetName(), kLute);
    EXPECT_EQ(made.GetDefinition(0)->m_tab.GetCourseCount(), 7);
    EXPECT_EQ(made.GetDefinition(0)->m_tab.m_style, CTabInstrument::styleMixed);
}

TEST(InstrumentSheet, TheMidiSwitchesOfTheInstrumentMenuToggleTheirSettingsAndShowThem)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    // Ties each menu text to the field it must change. Some fields have quite different names from
    // their items, such as m_holdPedal for Resonate and m_mergeVoices for Voices to channel, so a
    // switch wired to its neighbour's field fails here.
    struct Case {
        const char* item;
        BOOL MIDIControllers::*member;
    } cases[] = {
        {"Mute instrument", &MIDIControllers::m_mute},         {"Monophonic", &MIDIControllers::m_monophonic},
        {"Play ornaments", &MIDIControllers::m_playOrnaments}, {"Resonate", &MIDIControllers::m_holdPedal},
        {"Enable echo", &MIDIControllers::m_echoEnabled},      {"Enable octaves", &MIDIControllers::m_bourdonOctave},
        {"Voices to channel", &MIDIControllers::m_mergeVoices}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = a.Item(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isCheckable());
        const BOOL was = a.Lute().m_midi.*c.member;
        a.Run(c.item);
        // The field is an integer, so the exact values 0 and 1 are checked and not just true or
        // false.
        EXPECT_EQ(a.Lute().m_midi.*c.member, was ? 0 : 1);
        // Qt flips the mark of a checkable action by itself when it is triggered. After
        // UpdateActions the mark has to agree with the stored setting, which is what the next line
        // compares.
        a.app.Router().UpdateActions();
        EXPECT_EQ(item->isChecked(), !was);
    }
    // A switch is a change of the document to be saved.
    EXPECT_TRUE(a.doc->IsModified());
    // The MIDI commands beside them ("Vibrato...", "MIDI Echo...") are no switches.
    EXPECT_FALSE(CDocumentController::MidiSwitchOf(33978));
    EXPECT_FALSE(CDocumentController::MidiSwitchOf(33986));
}

// Pins the ranges, entry counts and first values that the other tests build on. The sheet is
// cancelled at the end, since only its controls are of interest.
TEST(InstrumentSheet, EveryPageShowsItsControlsWithNamesRangesAndTheDefinitionsValues)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
        const QString pages[] = {"Name",   "Staves",          "Tablature",       "MIDI",
                                 "Pedals", "Ornament glyphs", "Fonts and Colors"};
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 7);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(tabs->tabText(i), pages[i]);
        // All pages are brought up once before the controls are looked at, so that a page which
        // fills its controls only when shown has done so.
        for (const QString& page : pages) ShowPage(sheet, page);
        EXPECT_TRUE(UnnamedControls(&sheet).empty());
        // Each row gives a control's name, its lowest and highest value and the value shown for
        // the lute. Letters and Numbers stand at -5, the bottom of their range, which a stored
        // offset of 0 gives.
        struct Spin {
            const char* name;
            int low, high, value;
        } spins[] = {{"Spacing below staff", 0, 15, 1},
                     {"Raise clef by", -8, 8, 0},
                     {"Transpose by", -12, 12, 0},
                     {"Flags distance from staff", 0, 12, 0},
                     {"Diapasons distance from staff", 0, 12, 0},
                     {"Letters", -5, 5, -5},
                     {"Numbers", -5, 5, -5},
                     {"String action", -12, 12, 0},
                     {"Volume value", 0, 127, 100},
                     {"Bass/Treble value", -64, 64, 0},
                     {"Dynamic amplitude value", 0, 100, 10}};
        for (const Spin& s : spins) {
            auto* spin = modal::Control<QSpinBox>(sheet, s.name);
            ASSERT_NE(spin, nullptr) << s.name;
            EXPECT_EQ(spin->minimum(), s.low) << s.name;
            EXPECT_EQ(spin->maximum(), s.high) << s.name;
            EXPECT_EQ(spin->value(), s.value) << s.name;
        }
        struct List {
            const char* name;
            int count;
            const char* shown;
        } lists[] = {{"Family", 11, "Renaissance lute"},     {"Clef", 4, "G8 clef"},
                     {"Tablature style", 5, "French"},       {"Tablature flags", 11, "English"},
                     {"Flag groups", 6, "Individual flags"}, {"Diapason styles", 7, "Straight"},
                     {"Frets scale type", 2, "Chromatic"}};
        for (const List& l : lists) {
            auto* list = modal::Control<QComboBox>(sheet, l.name);
            ASSERT_NE(list, nullptr) << l.name;
            EXPECT_EQ(list->count(), l.count) << l.name;
            EXPECT_EQ(list->currentText(), l.shown) << l.name;
        }
        EXPECT_EQ(modal::Control<QLineEdit>(sheet, "Name")->text().toStdString(), kLute.ToUtf8());
        EXPECT_EQ(modal::Control<QLineEdit>(sheet, "MIDI Patch")->text(), "1.  Acoustic Grand Piano");
        EXPECT_EQ(modal::Control<QTabBar>(sheet, "Pedals")->tabText(9), "RKR");
        EXPECT_EQ(modal::Control<QTreeWidget>(sheet, "Strings")->topLevelItem(0)->text(1), "67");
        struct Slider {
            const char* name;
            int range;
        } sliders[] = {{"Tablature size adjustment", 30},
                       {"Flags and Ornaments size adjustment", 30},
                       {"Notation size adjustment", 36},
                       {"Alfabeto size adjustment", 30}};
        for (const Slider& l : sliders) {
            auto* slider = modal::Control<QSlider>(sheet, l.name);
            ASSERT_NE(slider, nullptr) << l.name;
            EXPECT_EQ(slider->minimum(), -l.range) << l.name;
            EXPECT_EQ(slider->maximum(), l.range) << l.name;
            EXPECT_EQ(slider->value(), 0) << l.name;
        }
        Click(sheet, "Cancel");
    });
    a.Run("Instrument properties");
}

namespace {

// The colour chooser's next answer: colour and OK, or Cancel.
void AnswerColour(const QColor& colour, bool ok)
{
    // The values are captured by copy because the handler runs after this function has returned;
    // references to the parameters would be dead by then. The colour is set even when the answer
    // is Cancel, so a page that took the chooser's colour without looking at the result would be
    // caught.
    modal::WhenShown<QColorDialog>([=](QColorDialog& c) {
        c.setCurrentColor(colour);
        if (ok)
            c.accept();
        else
            c.reject();
    });
}

// Moves a slider with the keyboard by steps (negative to the left).
void Nudge(QSlider* slider, int steps)
{
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    // Moves from the slider's present place, one step for each key press. The value ends up equal
    // to steps only because the sliders start at 0; zero steps press no key.
    for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(slider, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
}

} // namespace

// Takes the page's values through the sheet, the drawing and the file. Each colour button gets its
// answer just before it is clicked, and a confirmed choice alternates with a cancelled one, so an
// answer that went to the wrong button would show up in the checks.
TEST(InstrumentSheet, TheFontsAndColorsPageStoresSizesAndColoursThatTheTablatureIsDrawnIn)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    const COLORREF letters = a.Lute().GetGlyphSetting(kLetterColour);
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& sheet) {
        ShowPage(sheet, "Fonts and Colors");
        Nudge(modal::Control<QSlider>(sheet, "Tablature size adjustment"), 6);
        Nudge(modal::Control<QSlider>(sheet, "Notation size adjustment"), -4);
        EXPECT_EQ(modal::Control<QLabel>(sheet, "Tablature size adjustment value")->text(), "6");
        AnswerColour(QColor(0, 0, 230), true);
        Click(sheet, "Flags and Ornaments color");
        // Cancelled: the letters keep their colour.
        AnswerColour(QColor(0, 230, 0), false);
        Click(sheet, "Tablature color");
        AnswerColour(QColor(10, 20, 30), true);
        Click(sheet, "Slurs");
        AnswerColour(QColor(10, 20, 30), false);
        Click(sheet, "Melody");
        Click(sheet, "OK");
    });
    a.Run("Instrument properties");
    CInstrumentDlg& lute = a.Lute();
    // The one tablature slider sets two fields, the size of the letters and that of the tablature
    // font, and both must follow it.
    EXPECT_EQ(lute.m_tab.m_letterSizeAdjust, 6);
    EXPECT_EQ(lute.m_tab.m_tabFont.m_sizeAdjust, 6);
    EXPECT_EQ(lute.m_notationFont.m_afterSize, -4);
    EXPECT_EQ(lute.GetGlyphSetting(kFlagColour), RGB(0, 0, 230));
    EXPECT_EQ(lute.GetGlyphSetting(kLetterColour), letters);
    // The table keeps colours as plain integers with red in the lowest byte, so RGB(10, 20, 30) is
    // 0x1E140A. Entry 0 below keeps its 200 because the Melody chooser was cancelled.
    EXPECT_EQ(lute.m_glyphPage.m_table.m_displayValues[1], static_cast<int>(RGB(10, 20, 30)));
    EXPECT_EQ(lute.m_glyphPage.m_table.m_displayValues[0], 200);
    // The flags are drawn in the colour chosen.
    CImageDC page(1600, 2200, 96);
    DrawDocumentPage(*a.doc, page, 0);
    int blue = 0;
    for (int y = 0; y < page.Image().height(); ++y)
        for (int x = 0; x < page.Image().width(); ++x)
            if (const QColor c = page.Image().pixelColor(x, y); c.blue() > 150 && c.red() < 80 && c.green() < 80)
                ++blue;
    EXPECT_GT(blue, 10);
    // Kept by the document.
    const std::string saved = a.dir.filePath("coloured.plk").toStdString();
    ASSERT_TRUE(a.doc->OnSaveDocument(saved));
    // A second document object reads the file, so the values checked next can come only from what
    // was saved and not from the document still open in the window.
    CPellarkDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    const CInstrumentDlg& read = *again.GetCurrentSection()->m_definitions.GetAt(0);
    EXPECT_EQ(read.m_tab.m_letterSizeAdjust, 6);
    EXPECT_EQ(read.GetGlyphSetting(kFlagColour), RGB(0, 0, 230));
    EXPECT_EQ(read.m_glyphPage.m_table.m_displayValues[1], static_cast<int>(RGB(10, 20, 30)));

    // "Default colors" gives the seven elements their colours again; Cancel keeps the page's changes out.
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& sheet) {
        ShowPage(sheet, "Fonts and Colors");
        Click(sheet, "Default colors");
        Click(sheet, "OK");
    });
    a.Run("Instrument properties");
    EXPECT_EQ(a.Lute().m_glyphPage.m_table.m_displayValues[1], 0x32);
    EXPECT_EQ(a.Lute().m_glyphPage.m_table.m_displayColors[2], 0x1e0a00u);
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& sheet) {
        ShowPage(sheet, "Fonts and Colors");
        Nudge(modal::Control<QSlider>(sheet, "Alfabeto size adjustment"), 3);
        Click(sheet, "Cancel");
    });
    a.Run("Instrument properties");
    EXPECT_EQ(a.Lute().m_tab.m_alfabeto.m_font.m_sizeAdjust, 0);
}

// The button only notes the request; the instrument is added once the sheet has closed, and Cancel
// does not take the request back. Cancelling also means that the sheet stores no step of its own,
// so a single Undo must bring back the first bytes.
TEST(InstrumentSheet, AddToCurrentSectionGivesTheSectionTheInstrumentAfterTheSheetAsAnUndoStepOfItsOwn)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    const std::string before = a.Bytes();
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& sheet) {
        ShowPage(sheet, "Name");
        Click(sheet, "Add to current section");
        // Nothing is added while the sheet is open.
        EXPECT_EQ(a.Section().m_definitions.GetSize(), 1);
        Click(sheet, "Cancel");
    });
    a.Run("Instrument properties");
    ASSERT_EQ(a.Section().m_definitions.GetSize(), 2);
    EXPECT_EQ(a.Section().m_definitions.GetAt(1)->GetName(), kLute);
    // Definitions and parts go together: the second definition needs a second part in every
    // system, not just in the current one.
    for (CStaveArray* system : a.Section()) EXPECT_EQ(system->GetSize(), 2);
    EXPECT_EQ(a.app.DefaultInstrument().GetName(), kLute);
    EXPECT_TRUE(a.doc->IsModified());
    a.Undo();
    EXPECT_EQ(a.Section().m_definitions.GetSize(), 1);
    EXPECT_TRUE(window::SameBytes(a.Bytes(), before));
}

TEST(InstrumentSheet, EditAlfabetoAndSignatureFontOpenTheirDialogsOnTheTablatureInstrument)
{
    LuteApp a;
    ASSERT_TRUE(a.ok);
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& sheet) {
        ShowPage(sheet, "Tablature");
        // Set by the inner handler. Without it the test would also pass if the button opened
        // nothing and the handler never ran.
        bool chart = false;
        modal::WhenShown<CChordChartDlg>([&](CChordChartDlg& d) {
            chart = true;
            d.reject();
        });
        Click(sheet, "Edit alfabeto");
        EXPECT_TRUE(chart);
        modal::WhenShown<QFontDialog>([](QFontDialog& f) {
            f.setCurrentFont(QFont("DejaVu Serif", 14));
            f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Click(sheet, "Signature font");
        Click(sheet, "OK");
    });
    a.Run("Instrument properties");
    EXPECT_EQ(a.Lute().m_tab.m_textFont.GetFaceName().ToUtf8(), "DejaVu Serif");
    // The font size is stored in tenths of a point, so the 14 points chosen become 140.
    EXPECT_EQ(a.Lute().m_tab.m_textFont.m_size, 140);
}
