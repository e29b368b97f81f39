// The tuning dialog: its courses and text, the standard tunings, PLAY and
// Stop through the shared preview player, and Enter that closes nothing.
#include "model/ui/InstrumentTuningDlg.h"
#include "framework/midiout/MidiStream.h"
#include "midi/player/PreviewPlayer.h"
#include "midi/ui/MidiControlsDlg.h"
#include "midi/ui/PatchDialog.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/instruments/TabInstrument.h"
#include "model/instruments/Tuning.h"
#include "model/ui/InstrumentSheet.h"
#include "support/ModalDialogs.h"
#include "support/Patience.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt needs a QApplication before the first widget is constructed, so SetUp calls this ahead of
// everything else. The first call makes it and later calls return at once, so the tests share one
// application whichever of them runs first.
void EnsureApp()
{
    if (QApplication::instance()) return;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static; plain locals would dangle once this function returned.
    static int argc = 1;
    static char name[] = "model_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Searches the dialog's descendants at any depth and returns the first button whose caption is
// exactly the given one, or nullptr. A caption with an & shortcut mark in it would have to be
// given with the mark.
QPushButton* FindButton(QWidget& dialog, const QString& caption)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

class TuningDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // Each device the preview asks for is a new stream, but they all write into the one sink,
        // so messages from several PLAYs collect in one log. The lambda captures the fixture, so
        // it must not stay installed after the test; TearDown replaces it with nullptr.
        SetPreviewDevices([this](int, CString&) {
            auto s = std::make_unique<midiout::MidiStream>(sink, std::make_shared<midiout::ManualClock>());
            return s;
        });
        InstallTuningPreview();
        // The sheet's MIDI page, as the program installs it.
        InstallInstrumentSheetMidiPage();
        // Courses are counted from the first letter: index 0 is the high E, index 1 the B (MIDI
        // 59) and index 5 the low E (MIDI 40). The tests below depend on this order.
        ASSERT_TRUE(tuning.Parse(CString("EBGDAE")));
    }
    void TearDown() override
    {
        // The installed services, the player and its hooks belong to the process and not to the
        // fixture. Whatever is left here would be seen by the next test.
        InstalledInstrumentSheetServices().midiPage = {};
        DestroySharedPreviewPlayer();
        nTuning::SetPreviewPlayer(nullptr);
        nTuning::SetPreviewStop(nullptr);
        SetPreviewDevices(nullptr);
    }
    // The keys of the note-ons sent so far.
    std::vector<int> KeysOn() const
    {
        // A message holds the status in its low byte, the key in the next and the velocity in the
        // third: 0x642890 is note-on, key 0x28 = 40, velocity 100. Masking with 0xF0 ignores the
        // channel. A note-on of velocity 0 means note-off in MIDI, so it is not counted.
        std::vector<int> keys;
        for (const auto& e : sink->Entries())
            if (e.message != 0xFFFFFFFFu && (e.message & 0xF0) == 0x90 && ((e.message >> 16) & 0x7F) != 0)
                keys.push_back(int(e.message >> 8) & 0x7F);
        return keys;
    }
    // The programs of the program changes sent so far.
    std::vector<int> Programs() const
    {
        // The program sits where a note has its key: 0x28C0 selects program 40. Repeats are kept,
        // so comparing the result with {40} also proves that just one program change was sent.
        std::vector<int> programs;
        for (const auto& e : sink->Entries())
            if (e.message != 0xFFFFFFFFu && (e.message & 0xF0) == 0xC0) programs.push_back(int(e.message >> 8) & 0x7F);
        return programs;
    }
    // Shared with every stream the factory makes, so the log can still be read after Stop has
    // destroyed the player and its streams.
    std::shared_ptr<midiout::RecordingSink> sink = std::make_shared<midiout::RecordingSink>();
    // The dialog edits this object itself, so the tests look here for the result of a click as
    // well as in the dialog's fields.
    nTuning tuning;
};

TEST_F(TuningDialog, ShowsTheCoursesAndTakesStandardAndTypedTunings)
{
    InstrumentTuningDlg dialog(tuning, 24);
    EXPECT_EQ(dialog.windowTitle(), "Instrument tuning");
    EXPECT_EQ(dialog.TuningText()->text(), "EBGDAE");
    EXPECT_EQ(dialog.CourseText(0)->text().toStdString(), tuning.GetCourseText(0).ToUtf8());
    EXPECT_FALSE(dialog.CourseText(0)->text().isEmpty());
    // Index 6 is the first field after the six courses; fields without a course stay blank.
    EXPECT_TRUE(dialog.CourseText(6)->text().isEmpty());
    EXPECT_EQ(dialog.Lines()->minimum(), 3);
    EXPECT_EQ(dialog.Lines()->maximum(), 12);
    EXPECT_EQ(dialog.Tempo()->minimum(), 10);
    EXPECT_EQ(dialog.Tempo()->maximum(), 300);

    struct Case {
        const char* button;
        int courses, lines;
    } cases[] = {{"Lute in G", 14, 6}, {"Mandolin", 4, 4}, {"Theorbo", 16, 6}, {"Guitar", 6, 6}};
    // One dialog takes all the tunings in turn, so the course count falls as well as rises: 14, 4,
    // 16, 6. Going from 14 to 4 shows that the texts of courses no longer there are cleared.
    for (const Case& c : cases) {
        QPushButton* b = FindButton(dialog, c.button);
        ASSERT_TRUE(b) << c.button;
        b->click();
        EXPECT_EQ(tuning.GetCourseCount(), c.courses) << c.button;
        EXPECT_EQ(dialog.Lines()->value(), c.lines) << c.button;
        EXPECT_FALSE(dialog.CourseText(c.courses - 1)->text().isEmpty()) << c.button;
        // A tuning that fills every field has no blank one after it, and asking for its text would
        // go past the last index.
        if (c.courses < InstrumentTuningDlg::kCourses)
            EXPECT_TRUE(dialog.CourseText(c.courses)->text().isEmpty()) << c.button;
    }
    // Typed text takes effect with the Modify button, which parses it into the tuning and
    // refreshes the course fields.
    dialog.TuningText()->setText("GDAFCG");
    FindButton(dialog, "Modify")->click();
    EXPECT_EQ(tuning.Format(), "GDAFCG");
    EXPECT_EQ(dialog.CourseText(5)->text().toStdString(), tuning.GetCourseText(5).ToUtf8());
}

TEST_F(TuningDialog, PlayAndStopGoThroughTheSharedPreview)
{
    // Held by pointer so that the test can destroy the dialog while a preview is still playing.
    auto dialog = std::make_unique<InstrumentTuningDlg>(tuning, 24);
    dialog->Reverse()->setChecked(true);
    dialog->LowerTuning()->setChecked(true);
    FindButton(*dialog, "PLAY")->click();
    ASSERT_TRUE(HasSharedPreviewPlayer());
    // Reversed and a semitone down: the sixth course (E, MIDI 40) first, as 39.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !KeysOn().empty(); }, kPatienceMs));
    // Only the first key is compared, since more notes of the tuning may have been sent by the
    // time the wait ends.
    EXPECT_EQ(KeysOn().front(), tuning.GetOpenMidi(5) - 1);
    FindButton(*dialog, "Stop")->click();
    // Stop destroys the shared player instead of just silencing it, so its absence is what shows
    // that the preview has ended.
    EXPECT_FALSE(HasSharedPreviewPlayer());

    // Playing again and closing the dialog stops the preview too.
    FindButton(*dialog, "PLAY")->click();
    EXPECT_TRUE(HasSharedPreviewPlayer());
    dialog.reset();
    EXPECT_FALSE(HasSharedPreviewPlayer());
}

TEST_F(TuningDialog, EnterClosesNothingAndOkKeepsTheLines)
{
    InstrumentTuningDlg dialog(tuning, 24);
    dialog.show();
    dialog.TuningText()->setFocus();
    // In a QDialog, Return in a line edit normally presses the default button, which could close
    // the dialog while the user is still typing a tuning.
    QTest::keyClick(dialog.TuningText(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // The number of lines is independent of the number of courses: 8 is kept although the tuning
    // has six courses.
    dialog.Lines()->setValue(8);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(tuning.GetLineCourses(), 8);
}

TEST_F(TuningDialog, CourseButtonsSetAStringByItsNoteAndClearTheLast)
{
    InstrumentTuningDlg dialog(tuning, 24);
    dialog.show();
    // Each control without a name is a failure of its own, so one run lists them all.
    for (QWidget* w : UnnamedControls(&dialog)) ADD_FAILURE() << "unnamed " << w->metaObject()->className();
    // Courses are set in order: "7" adds one to the six, "8" waits for it.
    EXPECT_TRUE(FindButton(dialog, "7")->isEnabled());
    EXPECT_FALSE(FindButton(dialog, "8")->isEnabled());

    // The cases run in order on one tuning and build on each other: the second adds the seventh
    // course, which the third still counts. The MIDI value is 12 times the octave plus the
    // semitone within it: E4 flat is 48 + 4 - 1 = 51, D4 is 48 + 2 = 50 and A4 sharp is 48 + 9 + 1
    // = 58.
    struct Case {
        const char* button;
        const char* letter;
        int octave;
        const char* accidental;
        int midi;         // shown by the editor
        int courses;      // after OK
        const char* text; // the course's text after OK
    } cases[] = {
        {"3", "E", 4, "Flat", 51, 6, "E4b(51)"},
        {"7", "D", 4, "Natural", 50, 7, "D4(50)"},
        {"1", "A", 4, "Sharp", 58, 7, "B4b(58)"}, // spelt as the pitch names spell it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Buttons are numbered from 1, courses from 0.
        const int course = std::atoi(c.button) - 1;
        // The handler has to be registered before the click that opens the editor, because that
        // click returns only when the modal editor has closed. For the same reason the handler can
        // refer to c, which outlives the click.
        modal::WhenShown<CStringTuningDlg>([&c](CStringTuningDlg& editor) {
            EXPECT_EQ(editor.windowTitle(), QString("String tuning editor: string %1").arg(c.button));
            EXPECT_TRUE(UnnamedControls(&editor).empty());
            auto* note = modal::Control<QComboBox>(editor, "Note");
            auto* octave = modal::Control<QSpinBox>(editor, "Octave");
            ASSERT_TRUE(note && octave);
            note->setFocus();
            // Typing a letter in the focused combo box picks the entry that begins with it, as a
            // user at the keyboard would.
            QTest::keyClicks(note, c.letter);
            octave->setFocus();
            // Ctrl+A selects the old octave so that the typed digit replaces it; otherwise the
            // digit would be added to the number already there.
            QTest::keyClick(octave, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(octave, QString::number(c.octave));
            QTest::mouseClick(modal::Control<QRadioButton>(editor, c.accidental), Qt::LeftButton);
            // The MIDI value must follow the note, octave and accidental while the editor is open,
            // before OK passes it to the tuning.
            EXPECT_EQ(modal::Control<QSpinBox>(editor, "MIDI value")->value(), c.midi);
            QTest::mouseClick(modal::Control<QPushButton>(editor, "OK"), Qt::LeftButton);
        });
        QTest::mouseClick(FindButton(dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(tuning.GetCourseCount(), c.courses);
        EXPECT_EQ(tuning.GetOpenMidi(course), c.midi);
        EXPECT_EQ(dialog.CourseText(course)->text(), c.text);
    }
    // Seven courses in nine characters: Bb, B, Eb, D, A, E, D. A small b is a flat and a capital B
    // is the note, so case matters when reading this text.
    EXPECT_EQ(dialog.TuningText()->text(), "BbBEbDAED");

    // Clear on the last course takes it away; Cancel changes nothing.
    modal::WhenShown<CStringTuningDlg>([](CStringTuningDlg& editor) {
        QTest::mouseClick(modal::Control<QPushButton>(editor, "Clear"), Qt::LeftButton);
    });
    QTest::mouseClick(FindButton(dialog, "7"), Qt::LeftButton);
    EXPECT_EQ(tuning.GetCourseCount(), 6);
    EXPECT_TRUE(dialog.CourseText(6)->text().isEmpty());
    modal::WhenShown<CStringTuningDlg>([](CStringTuningDlg& editor) {
        QTest::mouseClick(modal::Control<QPushButton>(editor, "Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(FindButton(dialog, "2"), Qt::LeftButton);
    // The second course is still the B of the original tuning, 48 + 11 = 59, as neither the edits
    // of its neighbours nor the cancelled editor touched it.
    EXPECT_EQ(tuning.GetOpenMidi(1), 59);
}

TEST_F(TuningDialog, TheStringEditorPlaysItsNoteThroughThePreview)
{
    // The octave number counts from C0 = 0, so C2 is 24; the trailing blank is ignored. Empty text
    // gives -1, which no MIDI note has, to say that there is no note.
    EXPECT_EQ(CStringTuningDlg::MidiValueOf(CString("C2 ")), 24);
    EXPECT_EQ(CStringTuningDlg::MidiValueOf(CString("E4b")), 51);
    EXPECT_EQ(CStringTuningDlg::MidiValueOf(CString("")), -1);
    CStringTuningDlg editor(CString("E4b"), 3);
    editor.show();
    EXPECT_EQ(editor.MidiValue(), 51);
    // No tuning dialog is open here: the editor reaches the preview by itself through the hooks
    // that SetUp installed.
    QTest::mouseClick(modal::Control<QPushButton>(editor, "Play"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !KeysOn().empty(); }, kPatienceMs));
    EXPECT_EQ(KeysOn().front(), 51);
}

TEST_F(TuningDialog, TheTablaturePageSoundsTheTuningInThePartsProgramAsItIsNow)
{
    // The part's program changes after the page was made, as "View
    // Database" changes it: PLAY sounds the new one.
    CTabInstrument instrument;
    ASSERT_TRUE(instrument.GetTuning().Parse(CString("EBGDAE")));
    int program = 24;
    // The page is given a function, not a number, so it can ask for the program when it is needed.
    // A value copied here would still be 24 when PLAY is pressed.
    TabInstrumentDlg page(instrument, [&program] { return program; });
    page.show();
    program = 40;
    // The handler must close the dialog itself, here with reject, or the click on "Change tuning"
    // would never return.
    modal::WhenShown<InstrumentTuningDlg>([](InstrumentTuningDlg& d) {
        QTest::mouseClick(FindButton(d, "PLAY"), Qt::LeftButton);
        QTest::mouseClick(FindButton(d, "Stop"), Qt::LeftButton);
        d.reject();
    });
    QTest::mouseClick(FindButton(page, "Change tuning"), Qt::LeftButton);
    EXPECT_EQ(Programs(), std::vector<int>{40});
}

TEST_F(TuningDialog, TheSheetPlaysTheTuningInThePatchChosenOnItsMidiPage)
{
    CInstrumentDlg lute;
    lute.ApplyInstrumentPreset(GetInstrumentPreset(0));
    // Set after the preset, so that the starting program is known and differs from the 40 chosen
    // below.
    lute.m_midi.m_program = 24;
    // Turns to a page by clicking the middle of the tab with that title, since the controls of a
    // page can take mouse clicks only while it is shown.
    const auto showPage = [](QDialog& sheet, const QString& title) {
        QTabBar* bar = sheet.findChild<QTabWidget*>()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == title) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    };
    // Handlers are nested as the dialogs are: the sheet's handler registers the one for each inner
    // dialog just before the click that opens it, and goes on when that dialog has closed.
    modal::WhenShown<QDialog>([&](QDialog& sheet) {
        showPage(sheet, "MIDI");
        modal::WhenShown<CGM_PatchDlg>([](CGM_PatchDlg& patch) {
            // Row 40 of the list stands for program 40, as the recorded program change confirms.
            patch.List()->setCurrentRow(40);
            QTest::mouseClick(modal::Control<QPushButton>(patch, "OK"), Qt::LeftButton);
        });
        QTest::mouseClick(modal::Control<QPushButton>(sheet, "Choose the MIDI patch"), Qt::LeftButton);
        showPage(sheet, "Tablature");
        modal::WhenShown<InstrumentTuningDlg>([](InstrumentTuningDlg& d) {
            QTest::mouseClick(FindButton(d, "PLAY"), Qt::LeftButton);
            QTest::mouseClick(FindButton(d, "Stop"), Qt::LeftButton);
            d.reject();
        });
        QTest::mouseClick(FindButton(sheet, "Change tuning"), Qt::LeftButton);
        QTest::mouseClick(modal::Control<QPushButton>(sheet, "Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(EditInstrumentSheet(nullptr, lute), 0);
    // 40 was sounded while the instrument still held 24, so the tuning dialog takes its program
    // from the sheet's unsaved MIDI page and not from the instrument.
    EXPECT_EQ(Programs(), std::vector<int>{40});
    EXPECT_EQ(lute.m_midi.m_program, 24); // Cancel keeps the part's own
}

} // namespace
