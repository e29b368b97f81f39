// The editing dialogs as the user meets them: their controls' ranges and
// starting values, what OK hands back and what Cancel keeps, and values out
// of range refused.
#include "shell/dialogs/EditingDialogs.h"
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "document/settings/PageSettings.h"
#include "document/ui/RichTextDlg.h"
#include "framework/ui/TempoDlg.h"
#include "framework/ui/UiPrompts.h"
#include "model/instruments/TabInstrument.h"
#include "model/score/Score.h"
#include "shell/dialogs/EventDialogs.h"
#include "shell/dialogs/LyricsDlg.h"
#include "shell/dialogs/SegOffsetDlg.h"
#include "support/ModalDialogs.h"
#include <QTextEdit>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace input;
using window::ScriptedPrompts;

// Runs dialog, answering with act; the dialog is closed afterwards if act
// left it open.
int RunDialog(QDialog& dialog, const std::function<void(QDialog&)>& act)
{
    // Matches whichever QDialog is shown next, so a test that opens a second dialog from act
    // registers a handler for it inside act. The function object is copied into the handler.
    modal::WhenShown<QDialog>([act](QDialog& d) {
        act(d);
        // exec() returns only when the dialog closes, so one left open by act would hang the test.
        // The visibility check keeps an Accepted result from being overwritten by a rejection.
        if (d.isVisible()) d.reject();
    });
    return dialog.exec();
}

struct Range {
    // The name passed to modal::Control, which finds the widget by it.
    const char* control;
    bool slider; // else a spin box
    // Both ends are inclusive, and start is the value shown before anything is typed or moved.
    int minimum, maximum, start;
};

struct DialogRanges {
    const char* title;
    // A factory rather than a finished dialog: each one is built when its turn comes, and the
    // caller takes ownership of the pointer.
    std::function<QDialog*()> make;
    std::vector<Range> ranges;
};

// Driven by a table: a new dialog or control needs a row, not new code. Each dialog is opened
// once, its title and controls are compared with the row, and spin boxes are also pushed past both
// ends.
TEST(EditingDialogs, ControlsOfferTheirRangesAndStartValues)
{
    // The tuning dialog is given a pointer to this instrument, so it has to live until the loop
    // below is done.
    const CTabInstrument lute;
    const std::vector<DialogRanges> dialogs = {
        {"Insert new tempo",
         [] { return new CTempoDlg; },
         {{"Position", true, 20, 300, 20}, {"Value", false, 20, 300, 20}}},
        {"Legato control",
         [] { return new LegatoDlg; },
         {{"Begin line", true, -7, 7, 0},
          {"Ending line", true, -7, 7, 0},
          {"Number of horizontal steps", true, 0, 64, 0},
          {"Curve depth", true, -36, 36, 0}}},
        {"Time signature",
         [] { return new CTimeSignatureDlg; },
         {{"Beats per bar", false, 1, 32, 4}, {"Beat value", false, 1, 32, 4}, {"Relative size", true, 50, 120, 80}}},
        {"Figured bass", [] { return new CContinuoDlg; }, {{"Added vertical space", false, 0, 15, 0}}},
        {"Clef change dialog",
         [] { return new CClefChange; },
         {{"Raise clef by", false, -12, 12, 0}, {"Number of alterations", false, 0, 7, 0}}},
        {"Extended action dialog",
         [] { return new CEndingDlg; },
         {{"Top position", false, 0, 12, 6}, {"Horizontal bar length", false, 0, 96, 4}}},
        {"Crescendo",
         [] { return new CCrescendo; },
         {{"Horizontal intervals", true, 0, 32, 0},
          {"MIDI volume", true, 0, 60, 30},
          {"Vertical intervals", true, -30, 30, 0}}},
        {"Hyperlink metaevent",
         [] {
             auto* d = new CMetaHyperlink;
             // Set before the dialog is shown, because it decides the slider's upper end: 7
             // sections give the range 1 to 7 in the row below.
             d->m_sectionCount = 7;
             return d;
         },
         {{"Section number", true, 1, 7, 1}, {"Bar number", true, 1, 250, 1}}},
        {"Bracket properties",
         [] { return new CMeta_LBracketDlg; },
         {{"Bracket height", true, 1, 64, 1}, {"Thickness", true, 1, 10, 1}}},
        {"Dynamic control",
         [] { return new CDynamicCtrl; },
         {{"MIDI volume", true, 0, 127, 70}, {"Extent in chords", true, 0, 64, 0}}},
        {"Transpose", [] { return new CTransposeDlg; }, {{"Half steps", false, -12, 12, 0}}},
        {"Transpose notes by one octave", [] { return new COctaveDlg; }, {{"MIDI value", false, 8, 127, 60}}},
        {"Modify string tuning",
         [&] { return new CBourdonTuningDlg(&lute); },
         {{"MIDI value", false, 8, 127, lute.GetOpenPitch(0) + 23}}},
        {"Parse voices ",
         [] { return new CAnalyzeVoicesDlg; },
         {{"Default split point", false, 0, 127, 60}, {"High voice maximum range", false, 0, 12, 6}}},
        {"Slur control",
         [] { return new CSlurControlDlg; },
         {{"Horizontal intervals", true, 1, 8, 1}, {"Vertical intervals", true, 0, 14, 7}}},
        {"System options",
         [] { return new CSegOffsetDlg; },
         {{"Percentage of original size", false, 10, 100, 100},
          {"Left indentation", false, 0, 20, 0},
          {"Right indentation", false, 0, 20, 0}}},
        {"Page formatting",
         [] { return new CReformatPageDlg; },
         {{"Average spacing", true, 15, 300, 100}, {"Staves per page", true, 1, 12, 5}}},
    };
    for (const DialogRanges& entry : dialogs) {
        SCOPED_TRACE(entry.title);
        // exec() does not delete the dialog, so the pointer frees it at the end of each pass.
        std::unique_ptr<QDialog> dialog(entry.make());
        RunDialog(*dialog, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), entry.title);
            for (const Range& r : entry.ranges) {
                SCOPED_TRACE(r.control);
                if (r.slider) {
                    auto* s = modal::Control<QSlider>(d, r.control);
                    // Skips a control that was not found, so that the remaining ranges of the
                    // dialog are still checked.
                    if (!s) continue;
                    EXPECT_EQ(s->minimum(), r.minimum);
                    EXPECT_EQ(s->maximum(), r.maximum);
                    EXPECT_EQ(s->value(), r.start);
                } else {
                    auto* s = modal::Control<QSpinBox>(d, r.control);
                    if (!s) continue;
                    EXPECT_EQ(s->minimum(), r.minimum);
                    EXPECT_EQ(s->maximum(), r.maximum);
                    EXPECT_EQ(s->value(), r.start);
                    // Typing past either end is refused by the control.
                    Type(d, r.control, QString::number(r.maximum + 1));
                    // A spin box may hold typed text that it has not yet turned into a value. This
                    // makes it do so, so that value() reflects the typing.
                    s->interpretText();
                    // Only the bound is checked, not an exact value: the box may refuse the last
                    // digit, leaving 3 from "33", or correct the number in another way.
                    EXPECT_LE(s->value(), r.maximum);
                    Type(d, r.control, QString::number(r.minimum - 1));
                    s->interpretText();
                    EXPECT_GE(s->value(), r.minimum);
                }
            }
        });
    }
}

// The order matters because the dialogs hand back the index of the choice: "Hammer" is item 2 of
// the slur types and comes back as m_type 2 in a later test. Inserting an item in the middle would
// shift the numbers behind it.
TEST(EditingDialogs, ListsOfferTheirItemsInOrder)
{
    struct Lists {
        std::function<QDialog*()> make;
        const char* control;
        QStringList items;
    };
    const std::vector<Lists> lists = {
        {[] { return new CClefChange; }, "Clef", {"G8 clef", "G clef", "F clef", "C clef"}},
        {[] { return new CClefChange; }, "Key", {"C", "D", "E", "F", "G", "A", "B"}},
        {[] { return new CEndingDlg; },
         "Type",
         {"Ending", "Free text", "String number", "Trill", "Barré [C]", "Half barré [1/2C]", "Arm", "H.", "Ped.",
          "Wavy line", "Curved line"}},
        {[] { return new CMetaHyperlink; },
         "Hyperlink type",
         {"Internal to document", "PDF copy", "WEB link", "Audio file"}},
        {[] { return new CMeta_LBracketDlg; },
         "Type",
         {"Straight plain bracket", "Curly bracket", "Parenthesis", "Curved ends", "Ornate square bracket",
          "Vertical wavy line", "L bracket", " Inverted L-bracket"}},
        {[] { return new CDynamicCtrl; },
         "Type",
         {"ppp.", "pp.", "p.", "mp.", "mf.", "f.", "ff.", "fff.", "fz", "sf", "pedal"}},
        {[] { return new CSlurControlDlg; },
         "Type",
         {"Simple curve", "Pull", "Hammer", "Slide", "Tenuto", "Bend up", "Bend down", "Straight line", "Tied note",
          "Curly brakcet", "Square bracket", "Transparent note", "Dotted line"}},
        {[] { return new CReformatPageDlg; }, "Title", {"Left", "Right", "Center"}},
    };
    for (const Lists& l : lists) {
        SCOPED_TRACE(l.control);
        std::unique_ptr<QDialog> dialog(l.make());
        RunDialog(*dialog, [&](QDialog& d) {
            auto* combo = modal::Control<QComboBox>(d, l.control);
            // Leaves just this callback. RunDialog then rejects the dialog, and the loop goes on
            // with the next list.
            if (!combo) return;
            QStringList items;
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            // Texts are compared character for character, leading spaces included, so a changed
            // label in a dialog has to be changed in the table too.
            EXPECT_EQ(items, l.items);
        });
    }
}

// Two limits are at work: the spin box takes 8 to 127, but OK insists on 12 to 127. Typing 10 is
// therefore accepted and named, and is refused only when OK is pressed.
TEST(EditingDialogs, TheOctaveRangeShowsLowPitchesButRefusesThemOnOK)
{
    // Has to exist before OK is pressed, since it collects the range message that the test then
    // reads.
    ScriptedPrompts prompts;
    COctaveDlg dialog;
    const int result = RunDialog(dialog, [&](QDialog& d) {
        EXPECT_TRUE(Checked(d, "above"));
        EXPECT_EQ(Shown(d, "Note name"), "C5");
        Type(d, "MIDI value", "10");
        // The octave in the name is the MIDI value divided by 12 without remainder: 60 gives C5,
        // 72 gives C6, and 10 lies below the first full octave, so it is Bb0.
        EXPECT_EQ(Shown(d, "Note name"), "Bb0");
        Press(d, "OK");
        // Still open, with the range message.
        EXPECT_TRUE(d.isVisible());
        // Asserted, not just expected, because the next line reads the first message and would go
        // out of bounds on an empty list.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0], "Please enter an integer between 12 and 127.");
        Type(d, "MIDI value", "72");
        Toggle(d, "below");
        Press(d, "OK");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_midi, 72);
    // "above" is checked at the start, so 1 shows that the switch to "below" was stored.
    EXPECT_EQ(dialog.m_direction, 1);
    EXPECT_EQ(dialog.m_noteName, "C6");

    COctaveDlg cancelled;
    RunDialog(cancelled, [](QDialog& d) {
        Type(d, "MIDI value", "40");
        Press(d, "Cancel");
    });
    // The 40 typed before Cancel is dropped, and the member keeps its starting value of 60.
    EXPECT_EQ(cancelled.m_midi, 60);
}

TEST(EditingDialogs, TheBourdonDialogListsTheCoursesAndFollowsTheChoice)
{
    const CTabInstrument lute;
    // The test picks the second course, so an instrument with a single one could not be used.
    ASSERT_GE(lute.GetCourseCount(), 2);
    CBourdonTuningDlg dialog(&lute);
    const int result = RunDialog(dialog, [&](QDialog& d) {
        auto* courses = modal::Control<QComboBox>(d, "Course");
        // A failed assertion leaves only the callback. RunDialog then closes the dialog, and the
        // checks after it still run.
        ASSERT_NE(courses, nullptr);
        ASSERT_EQ(courses->count(), lute.GetCourseCount());
        // Courses are numbered from 1 in the list but from 0 in the code, so item 0 begins with
        // "1: " and the second item gives m_course 1.
        EXPECT_EQ(courses->itemText(0).toStdString(), "1: " + lute.GetTuning().GetCourseText(0).ToUtf8());
        Choose(d, "Course", courses->itemText(1));
        // Choosing a course must refresh both the number and the note name. The model's open pitch
        // is 23 below the MIDI value shown, so the offset is added when comparing.
        EXPECT_EQ(SpinValue(d, "MIDI value"), lute.GetOpenPitch(1) + 23);
        EXPECT_EQ(Shown(d, "Note name"), MidiNoteName(lute.GetOpenPitch(1) + 23));
        // Typed after the course is chosen, because the choice replaces the number with that
        // course's own pitch.
        Type(d, "MIDI value", "45");
        Toggle(d, "Apply change to all sections in document");
        Press(d, "OK");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_course, 1);
    EXPECT_EQ(dialog.m_midi, 45);
    EXPECT_EQ(dialog.m_allSections, 1);
}

// Runs several dialogs one after another, each for its own way of passing values through public
// members: set before exec(), written back on OK and left alone on Cancel.
TEST(EditingDialogs, OKHandsBackWhatWasEnteredAndCancelKeepsTheMembers)
{
    CTransposeDlg transpose;
    transpose.m_halfSteps = 5; // the dialog always starts from 0
    RunDialog(transpose, [](QDialog& d) {
        EXPECT_EQ(SpinValue(d, "Half steps"), 0);
        Type(d, "Half steps", "-3");
        Toggle(d, "Adjust tablature fingerings");
        Press(d, "OK");
    });
    // Neither the 5 set beforehand nor the 0 shown at the start survives; the typed -3 is handed
    // back.
    EXPECT_EQ(transpose.m_halfSteps, -3);
    EXPECT_EQ(transpose.m_adjustTablature, 1);

    CAnalyzeVoicesDlg voices;
    RunDialog(voices, [](QDialog& d) {
        EXPECT_EQ(modal::Control<QLabel>(d, "Split pitch name")->text(), "C5");
        Type(d, "Default split point", "67");
        // The label follows the typing without OK: 67 is 5 times 12 plus 7, the G of octave 5.
        EXPECT_EQ(modal::Control<QLabel>(d, "Split pitch name")->text(), "G5");
        Type(d, "High voice maximum range", "9");
        Press(d, "OK");
    });
    EXPECT_EQ(voices.m_splitPoint, 67);
    EXPECT_EQ(voices.m_highRange, 9);

    CSlurControlDlg slur;
    RunDialog(slur, [](QDialog& d) {
        // The slider runs from 0 to 14 and starts in the middle at 7, while the label shows the
        // distance from there: 7 reads 0, and 10 reads 3. The member receives the raw slider
        // value, 10.
        EXPECT_EQ(Shown(d, "Vertical intervals value"), "0");
        Slide(d, "Vertical intervals", 10);
        EXPECT_EQ(Shown(d, "Vertical intervals value"), "3");
        Slide(d, "Horizontal intervals", 4);
        Choose(d, "Type", "Hammer");
        Toggle(d, "Slur above notes");
        Press(d, "OK");
    });
    EXPECT_EQ(slur.m_vertical, 10);
    EXPECT_EQ(slur.m_horizontal, 4);
    // The position of "Hammer" in the type list, counted from 0.
    EXPECT_EQ(slur.m_type, 2);
    EXPECT_EQ(slur.m_above, 1);

    CSlurControlDlg cancelled;
    RunDialog(cancelled, [](QDialog& d) {
        Slide(d, "Horizontal intervals", 6);
        Press(d, "Cancel");
    });
    EXPECT_EQ(cancelled.m_horizontal, 1);

    // The same dialog serves for other numbers than a tempo. Caption, limits and value have to be
    // set before it is shown, since it takes its title and range from them.
    CTempoDlg bars;
    bars.m_caption = "Reset bars per staff";
    bars.m_minimum = 1;
    bars.m_maximum = 24;
    bars.m_value = 5;
    RunDialog(bars, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Reset bars per staff");
        EXPECT_EQ(SliderValue(d, "Position"), 5);
        Slide(d, "Position", 9);
        // Slider and spin box show one value, so moving the slider to 9 must change the box as
        // well.
        EXPECT_EQ(SpinValue(d, "Value"), 9);
        Press(d, "OK");
    });
    EXPECT_EQ(bars.m_value, 9);
}

// Covers three things in one run: the sliders are disabled until "Reformat staves" is on, the
// alignments come back as list positions, and the page chosen in Qt's own set-up dialog reaches
// the CPageDlg behind m_page.
TEST(EditingDialogs, PageFormattingEnablesItsSlidersWithReformatAndReadsThePrinter)
{
    CPageDlg page;
    page.m_orientation = 0;
    page.m_paperSize = 1;
    CReformatPageDlg dialog;
    // The dialog works on this object through the pointer, so page is declared first and outlives
    // it.
    dialog.m_page = &page;
    RunDialog(dialog, [&](QDialog& d) {
        EXPECT_FALSE(modal::Control<QSlider>(d, "Average spacing")->isEnabled());
        EXPECT_EQ(Shown(d, "Title"), "Center");
        EXPECT_EQ(Shown(d, "Author"), "Right");
        EXPECT_EQ(Shown(d, "Comments"), "Left");
        Toggle(d, "Reformat staves");
        EXPECT_TRUE(modal::Control<QSlider>(d, "Average spacing")->isEnabled());
        Slide(d, "Staves per page", 7);
        Choose(d, "Author", "Left");
        // "Page format" is print set-up: A4 landscape chosen there.
        modal::WhenShown<QPageSetupDialog>([](QPageSetupDialog& setup) {
            // These are the object names of widgets inside Qt's page set-up dialog, not names
            // given by this program. The assertions stop the callback if a Qt build does not have
            // them.
            QComboBox* size = setup.findChild<QComboBox*>("pageSizeCombo");
            ASSERT_NE(size, nullptr);
            // Matched by its beginning, because the entry may have the measurements after the
            // name.
            size->setCurrentIndex(size->findText("A4", Qt::MatchStartsWith));
            QRadioButton* landscape = setup.findChild<QRadioButton*>("landscape");
            ASSERT_NE(landscape, nullptr);
            // A radio button reacts only on its circle and label, and the widget can be wider than
            // both. Clicking 5 pixels from the left edge hits the circle, where a click in the
            // middle could miss.
            QTest::mouseClick(landscape, Qt::LeftButton, {}, QPoint(5, landscape->height() / 2));
            setup.accept();
        });
        // Opens the set-up dialog and waits for it, so the handler above must already be in place.
        Press(d, "Page format");
        Press(d, "OK");
    });
    EXPECT_EQ(dialog.m_reformatStaves, 1);
    EXPECT_EQ(dialog.m_stavesPerPage, 7);
    // Alignments are positions in the list Left, Right, Center. "Author" started as Right, which
    // is 1, and now holds Left, which is 0.
    EXPECT_EQ(dialog.m_authorAlignment, 0);
    // The printer's orientation, not the Braille page's.
    EXPECT_EQ(page.m_orientation, 0);
    EXPECT_EQ(page.m_printerLandscape, 1);
    // Choosing A4 stores 9 in place of the 1 set at the start.
    EXPECT_EQ(page.m_paperSize, 9);
}

// GetNumber must open a CTempoDlg with the caption and limits it was given. Its result tells OK
// from Cancel, and the number itself travels through the last argument.
TEST(EditingDialogs, TheWindowsNumberPromptIsTheSliderDialog)
{
    int bar = 3;
    for (bool ok : {true, false}) {
        modal::WhenShown<CTempoDlg>([ok](CTempoDlg& d) {
            EXPECT_EQ(d.windowTitle(), "Find bar number:");
            EXPECT_EQ(modal::Control<QSlider>(d, "Position")->maximum(), 40);
            // bar is both the starting value and the result. The first pass starts from 3 and
            // stores 17 with OK, so the second pass opens with 17.
            EXPECT_EQ(SpinValue(d, "Value"), ok ? 3 : 17);
            Type(d, "Value", "17");
            Press(d, ok ? "OK" : "Cancel");
        });
        EXPECT_EQ(UiPrompts().GetNumber(nullptr, "Find bar number:", 1, 40, bar), ok);
        EXPECT_EQ(bar, 17);
    }
}

// Gives each test its own system with recognisable values for the members the options dialog
// shows, so that a value lost or changed on the way can be told from a default.
class SystemOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        system.m_label = u"Verse";
        // Holds two switches as bits: 2 stands for printing the tuning and 1 for the instrument
        // names. The dialog therefore opens with the first checked and the second not.
        system.m_layoutC1 = 2;
        system.m_layoutC2 = 5;
        system.m_layoutC3 = 3;
        system.Picture().m_fileName = u"plate.png";
        system.Picture().m_pictureScale = 50;
        // Numbers the caption buttons: 1 is "Bottom left", and choosing "Centered" later gives 2.
        system.Picture().m_captionPosition = 1;
        system.Picture().m_pictureRect = CRect(10, 10, 90, 60);
    }
    CStaveArray system;
    // Receives the system's name on OK, alongside the label of the system itself.
    CTrackText nameBlock;
};

// First checks that each seeded value reaches its control, then changes some of them and leaves
// others alone, so that both storing and keeping are covered by one OK.
TEST_F(SystemOptions, ShowsTheSystemAndOKStoresItBack)
{
    int result = -1;
    modal::WhenShown<CSegOffsetDlg>([](CSegOffsetDlg& d) {
        EXPECT_EQ(Shown(d, "Name"), "Verse");
        EXPECT_EQ(SpinValue(d, "Left indentation"), 5);
        EXPECT_EQ(SpinValue(d, "Right indentation"), 3);
        EXPECT_TRUE(Checked(d, "Print instrument tuning"));
        EXPECT_FALSE(Checked(d, "Print instruments names"));
        EXPECT_EQ(Shown(d, "File path"), "plate.png");
        EXPECT_EQ(SpinValue(d, "Percentage of original size"), 50);
        EXPECT_TRUE(Checked(d, "Bottom left"));
        Toggle(d, "Hide system");
        Toggle(d, "Print instruments names");
        Toggle(d, "Restart bar numbering sequence");
        Type(d, "Left indentation", "12");
        Type(d, "Name", "Refrain");
        Type(d, "Caption", "Plate I");
        Toggle(d, "Centered");
        Press(d, "OK");
    });
    result = EditSystemOptions(nullptr, system, nameBlock);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(system.m_skip, 1);
    // Names switched on in addition to the tuning: 2 plus 1 gives 3.
    EXPECT_EQ(system.m_layoutC1, 3);
    EXPECT_EQ(system.m_layoutC2, 12);
    EXPECT_EQ(system.m_restart, 1);
    EXPECT_EQ(system.m_label, CString(u"Refrain"));
    // The name goes to two places, the system's label and the separate name block, and both have
    // to agree.
    EXPECT_EQ(nameBlock.m_text, CString(u"Refrain"));
    EXPECT_EQ(system.Picture().m_text, CString(u"Plate I"));
    EXPECT_EQ(system.Picture().m_captionPosition, 2);
    // The percentage was not touched in the dialog, so it must come back as it went in.
    EXPECT_EQ(system.Picture().m_pictureScale, 50);
}

// "Clear all" acts on the controls, not on the system. Followed by Cancel it changes nothing;
// followed by OK it empties the picture and the indentations. The cancelled run comes first, so
// the second still has something to clear.
TEST_F(SystemOptions, CancelKeepsTheSystemAndClearAllEmptiesThePicture)
{
    modal::WhenShown<CSegOffsetDlg>([](CSegOffsetDlg& d) {
        Toggle(d, "Hide system");
        Press(d, "Clear all");
        Press(d, "Cancel");
    });
    EXPECT_EQ(EditSystemOptions(nullptr, system, nameBlock), 0);
    EXPECT_EQ(system.m_skip, 0);
    EXPECT_EQ(system.m_layoutC2, 5);
    EXPECT_EQ(system.Picture().m_fileName, CString(u"plate.png"));
    // The rectangle is not among the controls checked here, so its survival is tested on the
    // system directly.
    EXPECT_EQ(system.Picture().m_pictureRect, CRect(10, 10, 90, 60));

    modal::WhenShown<CSegOffsetDlg>([](CSegOffsetDlg& d) {
        Press(d, "Clear all");
        EXPECT_EQ(Shown(d, "File path"), "");
        EXPECT_EQ(SpinValue(d, "Percentage of original size"), 100);
        EXPECT_TRUE(Checked(d, "Top left"));
        // Despite the picture fields around it, the button also resets the indentation, from 5 to
        // 0.
        EXPECT_EQ(SpinValue(d, "Left indentation"), 0);
        Press(d, "OK");
    });
    EXPECT_EQ(EditSystemOptions(nullptr, system, nameBlock), 1);
    EXPECT_TRUE(system.Picture().m_fileName.IsEmpty());
    EXPECT_EQ(system.Picture().m_pictureScale, 100);
    // Clearing must reset the rectangle along with the file name, or the old picture's area would
    // stay behind.
    EXPECT_EQ(system.Picture().m_pictureRect, CRect());
    EXPECT_EQ(system.m_layoutC2, 0);
    EXPECT_EQ(system.m_layoutC3, 0);
}

// The passes depend on each other: the first stores a text, and the second opens the editor on
// that text and deletes it. In the opposite order the clearing would have nothing to clear.
TEST_F(SystemOptions, TheFormattedTextBoxIsEditedAndAnEmptyOneCleared)
{
    for (const char* typed : {"Second part", ""}) {
        modal::WhenShown<CSegOffsetDlg>([typed](CSegOffsetDlg& d) {
            // Registered from inside the outer dialog's callback, because the editor opens only
            // when the button below is pressed.
            modal::WhenShown<CRichTextDlg>([typed](CRichTextDlg& editor) {
                auto* edit = modal::Control<QTextEdit>(editor, "Rich text");
                // The editor may already hold the text from the first pass, so it is emptied
                // before typing. With an empty string keyClicks sends nothing, and the box stays
                // empty.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, typed);
                Press(editor, "OK");
            });
            Press(d, "Formatted text box");
            // The editor's own OK is not the end of it: the options dialog must be accepted as
            // well before EditSystemOptions returns 1.
            Press(d, "OK");
        });
        EXPECT_EQ(EditSystemOptions(nullptr, system, nameBlock), 1);
        // One line serves both passes: the words must be found exactly when something was typed.
        // It searches for a part of the text, so formatting stored around the words does no harm.
        EXPECT_EQ(system.RichText().m_text.ToUtf8().find("Second part") != std::string::npos, *typed != 0) << typed;
        // Stricter than not finding the words: an emptied box must leave no text at all, not even
        // formatting around nothing.
        if (!*typed) EXPECT_TRUE(system.RichText().m_text.IsEmpty());
    }
}

// The dialogs are not run with exec() here; each is handed to the shared check instead. A new
// editing dialog has to be added to this list to be covered.
TEST(EditingDialogs, EveryControlHasAName)
{
    // Declared before the list of dialogs, so it is destroyed after them. The tuning dialog is
    // given a pointer to it.
    const CTabInstrument lute;
    nChordArray voice;
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.emplace_back(new CTempoDlg);
    dialogs.emplace_back(new LegatoDlg);
    dialogs.emplace_back(new CTimeSignatureDlg);
    dialogs.emplace_back(new CContinuoDlg);
    dialogs.emplace_back(new CClefChange);
    dialogs.emplace_back(new CEndingDlg);
    dialogs.emplace_back(new CCrescendo);
    auto* rasgueado = new CCrescendo;
    // The mode is set before the check, so that CCrescendo is looked at in mode 21 as well as in
    // its default one.
    rasgueado->m_mode = 21;
    // The vector takes over the raw pointer here, so the dialog is freed with the others.
    dialogs.emplace_back(rasgueado);
    dialogs.emplace_back(new CMetaHyperlink);
    dialogs.emplace_back(new CMeta_LBracketDlg);
    dialogs.emplace_back(new CDynamicCtrl);
    dialogs.emplace_back(new CTransposeDlg);
    dialogs.emplace_back(new COctaveDlg);
    dialogs.emplace_back(new CBourdonTuningDlg(&lute));
    dialogs.emplace_back(new CAnalyzeVoicesDlg);
    dialogs.emplace_back(new CSlurControlDlg);
    dialogs.emplace_back(new CReformatPageDlg);
    dialogs.emplace_back(new CSegOffsetDlg);
    for (auto& d : dialogs) modal::ExpectEveryControlNamed(*d);
}

} // namespace
