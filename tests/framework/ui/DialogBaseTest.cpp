// The dialog bases: their backgrounds under the program's switch, the
// accessible names they give, and the property sheet as tabs and as a wizard.
#include "framework/ui/DialogBase.h"
#include "framework/ui/TitlePrompt.h"
#include "framework/ui/UiPrompts.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using modal::EnsureApp;

// The dialogs are given the address of the fixture's own int, so a test switches the pattern by
// assigning to it. TearDown must take the address back, because the fixture is destroyed after
// each test and the pointer would dangle.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetDialogBackgroundSwitch(&patterned);
    }
    void TearDown() override { SetDialogBackgroundSwitch(nullptr); }
    // Each test gets a new fixture, so each starts with the pattern off.
    int patterned = 0;
};

// A dialog written as the header says.
class TempoDialog : public CDialogBg {
public:
    TempoDialog() : CDialogBg(732, nullptr, kBitmapSmallPattern, RGB(240, 240, 240))
    {
        setWindowTitle("Tempo");
        auto* layout = new QVBoxLayout(this);
        auto* group = new QGroupBox("Speed", this);
        auto* form = new QFormLayout(group);
        tempo = new QSpinBox(group);
        tempo->setRange(10, 300);
        // The form layout makes its label the spin box's buddy, and the tests later find the box
        // as "Tempo", without the ampersand and the colon.
        form->addRow("&Tempo:", tempo);
        layout->addWidget(group);
        auto* row = new QHBoxLayout;
        auto* label = new QLabel("Name:", this);
        name = new QLineEdit(this);
        // Outside a form layout nothing ties the label to the edit, so the buddy is set by hand to
        // give it the name "Name".
        label->setBuddy(name);
        row->addWidget(label);
        row->addWidget(name);
        layout->addLayout(row);
        list = new QListWidget(this);
        list->addItems({"one", "two"});
        // No label belongs to the list, so it names itself.
        list->setAccessibleName("Choices");
        layout->addWidget(list);
        layout->addWidget(new QCheckBox("Metronome", this));
        AddOkCancel(layout);
    }
    // Copies the value into the control and counts the calls, so a test can check that showing the
    // dialog runs this once.
    void OnInitDialog() override
    {
        ++inits;
        tempo->setValue(value);
    }
    // Returning false keeps the dialog open. The value is stored only once it is accepted, so
    // neither a refused 13 nor a Cancel changes it.
    bool OnOK() override
    {
        if (tempo->value() == 13) return false;
        value = tempo->value();
        return true;
    }
    int value = 120, inits = 0;
    QSpinBox* tempo;
    QLineEdit* name;
    QListWidget* list;
};

// A page that records what the sheet told it.
class Page : public CPropPageBg {
public:
    // The pages of a sheet share one log, which records the order of calls across them. It is held
    // by reference and still written to in OnDestroy, so tests declare it before the sheet and it
    // outlives the pages.
    Page(const QString& title, std::vector<std::string>& log, unsigned bitmap = kBitmapPattern)
        : CPropPageBg(368, bitmap), m_log(log)
    {
        setWindowTitle(title);
        auto* form = new QFormLayout(this);
        edit = new QLineEdit(this);
        // The label is the page's title with a colon, so the edit of page "One" can be found under
        // the name "One".
        form->addRow(title + ":", edit);
    }
    void OnInitDialog() override
    {
        CPropPageBg::OnInitDialog();
        Log("init");
    }
    void OnSetActive() override { Log("active"); }
    // Typing "stay" makes the page refuse to be left. The call is logged before the answer, so a
    // refused step leaves a "kill" in the log too.
    bool OnKillActive() override
    {
        Log("kill");
        return edit->text() != "stay";
    }
    bool OnWizardFinish() override
    {
        Log("finish");
        return true;
    }
    void OnDestroy() override { Log("destroy"); }
    void Log(const char* what) { m_log.push_back(windowTitle().toStdString() + " " + what); }
    QLineEdit* edit;
    std::vector<std::string>& m_log;
};

// Renders the widget with its children into an image, so the result does not depend on what is
// visible on the screen.
QColor PixelAt(QWidget& w, QPoint at)
{
    return w.grab().toImage().pixelColor(at);
}

TEST(DialogBitmaps, TheTwoBitmapsHaveTheirSizesAndDepthsAndOtherIdsNone)
{
    EnsureApp();
    const QImage small = LoadBitmapResource(kBitmapSmallPattern);
    EXPECT_EQ(small.size(), QSize(130, 111));
    EXPECT_EQ(small.depth(), 8);
    const QImage large = LoadBitmapResource(kBitmapPattern);
    EXPECT_EQ(large.size(), QSize(128, 128));
    EXPECT_EQ(large.depth(), 24);
    // An id without a bitmap gives a null image, which is how a page with bitmap 0 ends up without
    // a texture.
    EXPECT_TRUE(LoadBitmapResource(0).isNull());
    EXPECT_TRUE(LoadBitmapResource(714).isNull());
}

TEST_F(Dialogs, ControlColoursFollowTheSwitchForEachKind)
{
    std::vector<std::string> log;
    TempoDialog dialog;
    CPropSheetBg sheet;
    auto* page = new Page("Instrument", log);
    sheet.AddPage(page);
    sheet.show();
    // Showing the sheet is what initialises its first page; SetActivePage is not needed for that.
    ASSERT_TRUE(page->Initialised());
    struct Case {
        CtlColor kind;
        bool dialogBrush; // a dialog gives its pattern only to itself and static texts
    };
    const Case cases[] = {
        {CtlColor::kMsgBox, false}, {CtlColor::kEdit, false}, {CtlColor::kListBox, false},
        {CtlColor::kButton, false}, {CtlColor::kDlg, true},   {CtlColor::kScrollBar, false},
        {CtlColor::kStatic, true},
    };
    // With the switch at 1, an edit gets no brush from the dialog but gets the page's pattern from
    // the page. With 0 every answer is null.
    for (int on : {0, 1}) {
        patterned = on; // read at every call: nothing is rebuilt
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "switch " << on << " kind " << int(c.kind));
            const CtlColorAnswer d = dialog.OnCtlColor(c.kind);
            // Addresses are compared, so the answer must point to the very brush that
            // PatternBrush() refers to and not to an equal copy.
            EXPECT_EQ(d.brush, on && c.dialogBrush ? &dialog.PatternBrush() : nullptr);
            EXPECT_EQ(d.transparent, on && c.dialogBrush);
            // Pages and sheets give their pattern to every kind, the
            // background mode left alone.
            EXPECT_EQ(page->OnCtlColor(c.kind).brush, on ? &page->PatternBrush() : nullptr);
            EXPECT_FALSE(page->OnCtlColor(c.kind).transparent);
            EXPECT_EQ(sheet.OnCtlColor(c.kind).brush, on ? &sheet.PatternBrush() : nullptr);
        }
    }
    // The dialog's colour is the one TempoDialog passes to its base. Page and the sheet pass none,
    // so theirs are the defaults of their base classes.
    EXPECT_EQ(dialog.SolidBrush().color(), QColor(240, 240, 240));
    EXPECT_EQ(page->SolidBrush().color(), QColor(240, 250, 240));
    EXPECT_EQ(sheet.SolidBrush().color(), QColor(230, 230, 235));
    // The sizes tell which bitmap was loaded: 130x111 is the small pattern chosen by TempoDialog,
    // 128x128 the other one.
    EXPECT_EQ(dialog.PatternBrush().textureImage().size(), QSize(130, 111));
    EXPECT_EQ(page->PatternBrush().textureImage().size(), QSize(128, 128));
    EXPECT_EQ(sheet.PatternBrush().textureImage().size(), QSize(128, 128));
}

TEST_F(Dialogs, ThePatternShowsBehindTheDialogAndItsTextsButNotInItsEdits)
{
    TempoDialog dialog;
    dialog.resize(300, 300);
    dialog.show();
    const QPoint corner(2, 2);
    // A point near the right end of the empty edit, inside its frame, turned into the dialog's
    // coordinates because the whole dialog is grabbed.
    const QPoint inEdit = dialog.name->mapTo(&dialog, QPoint(dialog.name->width() - 4, dialog.name->height() / 2));
    // Both plain colours must be read before the switch is turned on, as they are what the
    // patterned picture is compared with.
    const QColor plain = PixelAt(dialog, corner);
    EXPECT_EQ(plain, dialog.palette().color(QPalette::Window));
    const QColor plainEdit = PixelAt(dialog, inEdit);

    patterned = 1; // the next paint shows it
    const QImage patternedImage = dialog.grab().toImage();
    const QImage texture = dialog.PatternBrush().textureImage();
    // The same coordinates serve for dialog and texture, because the tiling starts at the dialog's
    // top left corner.
    EXPECT_EQ(patternedImage.pixelColor(corner), texture.pixelColor(corner));
    // The edit must keep its earlier colour even though the dialog around it is now patterned.
    EXPECT_EQ(patternedImage.pixelColor(inEdit), plainEdit);
}

TEST_F(Dialogs, APageWithoutABitmapLooksPlainAndReactivatingKeepsItsBrushes)
{
    patterned = 1;
    std::vector<std::string> log;
    CPropSheetBg sheet;
    auto* textured = new Page("First", log);
    auto* bare = new Page("Second", log, 0);
    sheet.AddPage(textured);
    sheet.AddPage(bare);
    sheet.resize(400, 300);
    sheet.show();
    // Qt's cache key changes when an image is replaced or altered. An equal key after coming back
    // to the page therefore shows that its bitmap was not loaded again.
    const qint64 key = textured->PatternBrush().textureImage().cacheKey();
    ASSERT_TRUE(sheet.SetActivePage(1));
    // A page built with bitmap 0 has an empty pattern brush even while the switch is on.
    EXPECT_EQ(bare->PatternBrush().style(), Qt::NoBrush);
    // With no texture the page and its edit keep the system's colours.
    EXPECT_EQ(PixelAt(*bare, QPoint(1, 1)), sheet.palette().color(QPalette::Window));
    EXPECT_EQ(bare->edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(textured->PatternBrush().textureImage().cacheKey(), key);
    // A page's edits take its pattern too.
    EXPECT_EQ(textured->palette().brush(QPalette::Base).style(), Qt::TexturePattern);
    EXPECT_EQ(textured->edit->palette().brush(QPalette::Base).style(), Qt::TexturePattern);
    // The edit shares the page's texture, not a second copy loaded for it.
    EXPECT_EQ(textured->edit->palette().brush(QPalette::Base).textureImage().cacheKey(), key);
    // The first page was activated twice but may be initialised only once, or a return to it would
    // reset its controls.
    EXPECT_EQ(std::count(log.begin(), log.end(), "First init"), 1);
}

TEST_F(Dialogs, EveryControlIsNamedFromItsCaptionAndFoundByIt)
{
    TempoDialog dialog;
    dialog.show();
    // Covers the whole dialog, including the OK and Cancel buttons that AddOkCancel made.
    EXPECT_TRUE(UnnamedControls(&dialog).empty());
    EXPECT_EQ(FindControl<QSpinBox>(&dialog, "Tempo"), dialog.tempo);
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, "Name"), dialog.name);
    EXPECT_EQ(FindControl<QListWidget>(&dialog, "Choices"), dialog.list); // its own name stays
    EXPECT_NE(FindControl<QGroupBox>(&dialog, "Speed"), nullptr);
    EXPECT_NE(FindControl<QCheckBox>(&dialog, "Metronome"), nullptr);
    EXPECT_NE(FindControl<QPushButton>(&dialog, "OK"), nullptr);
    EXPECT_NE(FindControl<QPushButton>(&dialog, "Cancel"), nullptr);
    EXPECT_EQ(FindControl<QCheckBox>(&dialog, "Tempo"), nullptr); // by type as well
    EXPECT_EQ(dialog.inits, 1);
}

TEST_F(Dialogs, OkAcceptsWhatTheDialogTakesAndCancelLeavesTheValue)
{
    struct Case {
        const char* typed;
        const char* button;
        int result, value;
    };
    // The same 150 is typed in both cases. OK stores it, while Cancel leaves the 120 the dialog
    // started with.
    const Case cases[] = {
        {"150", "OK", QDialog::Accepted, 150},
        {"150", "Cancel", QDialog::Rejected, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TempoDialog dialog;
        // The script has to be set up before DoModal, which does not return until the dialog
        // closes. It runs while the dialog is open, and the locals it captures are still alive
        // then.
        modal::WhenShown<TempoDialog>([&](TempoDialog& d) {
            QSpinBox* tempo = modal::Control<QSpinBox>(d, "Tempo");
            EXPECT_EQ(tempo->value(), 120);
            // Typing must replace the old 120, otherwise the digits would be added to it.
            tempo->selectAll();
            QTest::keyClicks(tempo, c.typed);
            QTest::mouseClick(modal::Control<QPushButton>(d, c.button), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.value, c.value);
    }
    // A value the dialog refuses keeps it open.
    TempoDialog dialog;
    // The first click on OK is refused because of the 13, so the dialog must still be visible. The
    // second, with 14, closes it and lets DoModal return.
    modal::WhenShown<TempoDialog>([](TempoDialog& d) {
        d.tempo->setValue(13);
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        d.tempo->setValue(14);
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.value, 14);
}

TEST_F(Dialogs, TheWizardStepsThroughItsPagesAndTellsThemOfEachStep)
{
    struct Case {
        bool finish;
        std::vector<std::string> log;
    };
    // Next gives "One kill", "Two init", "Two active", and Back gives "Two kill", "One active".
    // The refused Next adds a lone "One kill", and the repeated one adds "One kill", "Two active"
    // without a second init. Finish asks the last page with "Two kill" before "Two finish". Cancel
    // asks nobody, so that log goes straight to the destroy calls.
    const Case cases[] = {
        {true,
         {"One init", "One active", "One kill", "Two init", "Two active", "Two kill", "One active", "One kill",
          "One kill", "Two active", "Two kill", "Two finish", "One destroy", "Two destroy"}},
        {false, {"One init", "One active", "One kill", "Two init", "Two active", "One destroy", "Two destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finish ? "finish" : "cancel");
        std::vector<std::string> log;
        // The 0 makes the sheet a wizard; a sheet built without an argument shows tabs instead.
        CPropSheetBg wizard(0);
        EXPECT_EQ(wizard.windowTitle(), "Corvin Document Wizard");
        EXPECT_TRUE(wizard.IsWizard());
        wizard.AddPage(new Page("One", log));
        wizard.AddPage(new Page("Two", log));
        modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& w) {
            auto* back = modal::Control<QPushButton>(w, "Back");
            auto* next = modal::Control<QPushButton>(w, "Next");
            auto* finish = modal::Control<QPushButton>(w, "Finish");
            // On the first page there is nothing to go back to, and Finish has to wait for the
            // last page.
            EXPECT_FALSE(back->isEnabled());
            EXPECT_FALSE(finish->isEnabled());
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(w.GetActiveIndex(), 1);
            EXPECT_TRUE(back->isEnabled());
            EXPECT_FALSE(next->isEnabled());
            if (!c.finish) {
                QTest::mouseClick(modal::Control<QPushButton>(w, "Cancel"), Qt::LeftButton);
                // Cancel has closed the wizard, so the steps below must not run on it.
                return;
            }
            QTest::mouseClick(back, Qt::LeftButton);
            EXPECT_EQ(w.GetActiveIndex(), 0);
            // A page that refuses its values keeps the user on it.
            QTest::keyClicks(modal::Control<QLineEdit>(w, "One"), "stay");
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(w.GetActiveIndex(), 0);
            // With "stay" gone the page lets go, and the same click on Next now succeeds.
            modal::Control<QLineEdit>(w, "One")->clear();
            QTest::mouseClick(next, Qt::LeftButton);
            QTest::mouseClick(finish, Qt::LeftButton);
        });
        EXPECT_EQ(wizard.DoModal(), c.finish ? QDialog::Accepted : QDialog::Rejected);
        // The wizard object still exists here, so the destroy entries come from closing it and not
        // from its destructor.
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(Dialogs, ThePropertySheetShowsTabsAndAsksThePageBeforeLeavingIt)
{
    std::vector<std::string> log;
    CPropSheetBg sheet;
    EXPECT_EQ(sheet.windowTitle(), "Instrument");
    EXPECT_FALSE(sheet.IsWizard());
    auto* one = new Page("One", log);
    auto* two = new Page("Two", log);
    sheet.AddPage(one);
    sheet.AddPage(two);
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& s) {
        auto* tabs = s.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(1), "Two");
        QTest::keyClicks(one->edit, "stay");
        // The tab widget has moved by itself when the page refuses, so the sheet must set it back.
        // Hence both the sheet's index and the tab's are checked.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(tabs->currentIndex(), 0);
        one->edit->clear();
        tabs->setCurrentIndex(1);
        EXPECT_EQ(s.GetActivePage(), two);
        EXPECT_TRUE(UnnamedControls(&s).empty());
        QTest::mouseClick(modal::Control<QPushButton>(s, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
    // Destroyed only after the sheet closed; never-shown pages are told nothing.
    EXPECT_EQ(log.back(), "Two destroy");
}

TEST_F(Dialogs, TheTitlePromptShowsItsQuestionAndStartingTextAndKeepsItOnCancel)
{
    struct Case {
        const char* prompt; // null: the default question
        const char* button;
        bool ok;
        const char* answer;
    };
    // The first case leaves m_prompt untouched to get the default question and takes the typed
    // title. The second types the same title, but Cancel drops it and "Fantasia" stays.
    const Case cases[] = {
        {nullptr, "OK", true, "Galliard"},
        {"Enter a new chord name:", "Cancel", false, "Fantasia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TitlePrompt p;
        if (c.prompt) p.m_prompt = c.prompt;
        p.m_answer = "Fantasia";
        modal::WhenShown<TitlePrompt>([&](TitlePrompt& d) {
            const QString question = c.prompt ? c.prompt : "Please enter a descriptive title:";
            // The question serves both as the window's title and as the name under which the edit
            // is found.
            EXPECT_EQ(d.windowTitle(), question);
            EXPECT_EQ(d.TemplateId(), 351);
            auto* edit = modal::Control<QLineEdit>(d, question);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), "Fantasia");
            QTest::keyClicks(edit, "Galliard"); // the starting text is selected
            EXPECT_TRUE(UnnamedControls(&d).empty());
            QTest::mouseClick(modal::Control<QPushButton>(d, c.button), Qt::LeftButton);
        });
        // No test prompts installed: the program's own dialog asks.
        EXPECT_EQ(p.DoModal(), c.ok);
        EXPECT_EQ(p.m_answer, c.answer);
    }
}

} // namespace
