// Opening a chord's meta-event runs the dialog of its type; the values typed
// into it land in the event's fields after OK, and Cancel leaves the event
// as it was.
#include "AppFixture.h"
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/ui/TempoDlg.h"
#include "midi/ui/PatchDialog.h"
#include "model/chords/Chord.h"
#include "model/chords/ChordArray.h"
#include "model/chords/MetaEvent.h"
#include "shell/dialogs/EventDialogs.h"
#include "shell/dialogs/LyricsDlg.h"
#include "shell/dialogs/MetaEventEditor.h"
#include "shell/dialogs/OrnamentDialogs.h"
#include "support/ModalDialogs.h"
#include "support/ScoreBuilder.h"
#include "view/ui/ChordCharts.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace input;

// The fields of a CMetaEvent that the cases set up and compare, in the order of its constructor
// arguments. The text is a bare pointer, so it has to outlive the case; the tables use string
// literals, which do.
struct Fields {
    int type;
    const char16_t* text;
    int v1, v2, v3;
};

// One row of a table for RunCases: an event built from start is opened, fill drives its dialog,
// and the event must then equal stored. The rows are written as aggregates, so the order of these
// members is the order of the values in the tables.
struct EditCase {
    const char* what;
    Fields start;
    // Handed on to Edit. In the legato, bracket and MIDI controller cases 0 picks the first
    // staff's share of the packed values and 1 the second staff's.
    int which;
    // Checks what the dialog shows, then types into it.
    std::function<void(QWidget&)> fill;
    // The whole event after OK, including the bits and fields the dialog must leave alone, so a
    // dialog that overwrites a neighbouring byte fails the case.
    Fields stored;
    // Set when the dialog is told to undo the event's offset: after OK the location must be back
    // at the origin instead of the (5, 5) that RunCases gives it.
    bool locationCleared = false;
    // Where even a cancelled edit moves values (else: the start).
    std::optional<Fields> afterCancel = std::nullopt;
};

// The two overloads must write the same format: RunCases compares their strings, so one check
// covers type, text and all three values, and a failure prints both events in full.
std::string Describe(const CMetaEvent& e)
{
    return "type " + std::to_string(e.type) + " text \"" + e.text.ToUtf8() + "\" values " + std::to_string(e.value1) +
           ", " + std::to_string(e.value2) + ", " + std::to_string(e.value3);
}

std::string Describe(const Fields& f)
{
    return "type " + std::to_string(f.type) + " text \"" + CString(f.text).ToUtf8() + "\" values " +
           std::to_string(f.v1) + ", " + std::to_string(f.v2) + ", " + std::to_string(f.v3);
}

// Runs the real editor without the main window. Tests change context to say what document
// surrounds the event, and Open stands in for both the view and the user.
class MetaEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.sectionCount = 4;
        // The callback builds its result when it is called, so a test can still set the page, the
        // voice or the cursor in context after SetUp and the dialog will see it.
        InstallMetaEventEditor([this] { return context; });
    }
    // The installed callback holds this fixture's address, so it has to go before the fixture
    // does; a later Edit would otherwise call into a destroyed object.
    void TearDown() override { InstallMetaEventEditor({}); }

    // Opens the event as the view does, answering the dialog with fill and
    // then OK or Cancel.
    int Open(CMetaEvent& e, int which, const std::function<void(QWidget&)>& fill, bool ok)
    {
        bool shown = false;
        // Has to be registered before Edit, which does not return until the modal dialog is
        // closed. The callback works on this function's locals by reference, which holds because
        // it runs inside the Edit call below.
        modal::WhenShown<QDialog>([&](QDialog& d) {
            shown = true;
            // Kept in the fixture because the dialog is gone by the time Open returns and a test
            // wants to check its title.
            title = d.windowTitle();
            fill(d);
            Press(d, ok ? "OK" : "Cancel");
            // If the button did not close the dialog, for instance because the input was refused,
            // it is rejected here. Edit then returns and the test fails on its result instead of
            // hanging.
            if (d.isVisible()) d.reject();
        });
        const int result = e.Edit(which);
        // Catches an Edit that returned without opening a dialog; the checks inside fill would
        // then never have run.
        EXPECT_TRUE(shown);
        return result;
    }

    // Each case opened and answered with OK, then with Cancel.
    void RunCases(const std::vector<EditCase>& cases)
    {
        // Runs both answers on a new event per pass, so what OK stored cannot leak into the Cancel
        // pass. The trace adds the case's description to failures, including those raised inside
        // fill.
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.what);
            for (bool ok : {true, false}) {
                CMetaEvent e(c.start.type, CString(c.start.text), c.start.v1, c.start.v2, c.start.v3);
                // A location away from the origin makes a cleared offset distinguishable from one
                // that was never touched.
                e.location.offset1 = e.location.offset2 = CPoint(5, 5);
                // The Cancel pass gets an empty fill, so the expectations in a case's fill run
                // once, and the pass shows what merely opening and closing the dialog does to the
                // event.
                const int result = Open(
                    e, c.which, ok ? c.fill : [](QWidget&) {}, ok);
                // Without an afterCancel the event must equal its start. The exceptions are types
                // whose values are rearranged or given defaults before the dialog opens, which
                // Cancel does not take back.
                const Fields& want = ok ? c.stored : c.afterCancel.value_or(c.start);
                EXPECT_EQ(result, ok ? 1 : 0);
                EXPECT_EQ(Describe(e), Describe(want)) << (ok ? "OK" : "Cancel");
                const bool cleared = ok && c.locationCleared;
                EXPECT_EQ(e.location.offset1, cleared ? CPoint() : CPoint(5, 5));
            }
        }
    }

    MetaEditContext context;
    QString title;
};

// Built once, on the first call, and shared afterwards. The numbers in the rows are the packed
// values written out, so a change to an event's bit layout shows up here.
const std::vector<EditCase>& Cases()
{
    static const std::vector<EditCase> cases = {
        {"a new time signature shows 4/4 and stores its options and size",
         {1, u"", 0, 0, 0},
         0,
         [](QWidget& d) {
             // Zero beats and a zero beat value show as 4/4. The size is stored less 50 in the
             // upper half of value1: 80 on the slider becomes 30 << 16, and Visible is the lowest
             // bit.
             EXPECT_EQ(SpinValue(d, "Beats per bar"), 4);
             EXPECT_EQ(SpinValue(d, "Beat value"), 4);
             Type(d, "Beats per bar", "3");
             Type(d, "Beat value", "2");
             Toggle(d, "Visible");
             Slide(d, "Relative size", 80);
         },
         {1, u"", (30 << 16) | 1, 3, 2}},
        {"the common-time character always keeps the symbol form",
         {1, u"\u7565", (10 << 16) | 1, 4, 4},
         0,
         [](QWidget& d) {
             // Nothing is changed here, yet OK adds bit 8 to value1: this text forces the symbol
             // form. The stored size 10 reads as 60, the same shift by 50 as above.
             EXPECT_TRUE(Checked(d, "Format 4/4 & 2/2"));
             EXPECT_EQ(Shown(d, "Relative size value"), "60");
         },
         {1, u"\u7565", (10 << 16) | 1 | 8, 4, 4}},
        {"a time signature asked to go is marked for removal",
         {1, u"", 1, 3, 4},
         0,
         [](QWidget& d) { Toggle(d, "Delete me"); },
         {255, u"", 1, 3, 4}},
        {"a legato shows its lines from -7 and stores them back from 0",
         {6, u"", 0x00779B05, -8, 12},
         0,
         [](QWidget& d) {
             // The first staff's lines are the nibbles of the second lowest byte, each 7 too high.
             // 0x9B gives 11 - 7 = 4 for the beginning and 9 - 7 = 2 for the end; -3 and 7 go back
             // as 4 and 14, so the byte becomes 0xE4. The lowest byte is the step count, value3
             // the depth, and the top nibble becomes F for a wavy line.
             EXPECT_EQ(Shown(d, "Begin line value"), "4");
             EXPECT_EQ(Shown(d, "Ending line value"), "2");
             EXPECT_EQ(Shown(d, "Curve depth value"), "12");
             EXPECT_EQ(Shown(d, "Number of horizontal steps value"), "5");
             Slide(d, "Begin line", -3);
             Slide(d, "Ending line", 7);
             Slide(d, "Curve depth", 20);
             Toggle(d, "Wavy");
         },
         {6, u"", int(0xF077E405u), -8, 20}},
        {"a legato on the second staff uses its own byte, depth and wavy bits",
         {6, u"", int(0x0F779B05u), -8, 12},
         1,
         [](QWidget& d) {
             EXPECT_EQ(Shown(d, "Begin line value"), "0");
             EXPECT_EQ(Shown(d, "Curve depth value"), "-8");
             EXPECT_TRUE(Checked(d, "Wavy"));
             Toggle(d, "Wavy");
             Toggle(d, "Undo offset");
         },
         {6, u"", 0x00779B05, -8, 12},
         true},
        {"a legato asked to go is marked for removal",
         {6, u"", 0x0705, 0, 0},
         0,
         [](QWidget& d) { Toggle(d, "Delete me!"); },
         {255, u"", 0x0705, 0, 0}},
        {"figured bass keeps its lines, its side and its space",
         {8, u"6\r4", 0x200, 0, 0},
         0,
         [](QWidget& d) {
             // The event separates lines with a carriage return, the edit control with a line
             // feed. The space sits above the lowest byte of value1, so 5 is stored as 0x500, and
             // the side goes into value3.
             EXPECT_EQ(Shown(d, "Figures"), "6\n4");
             EXPECT_EQ(SpinValue(d, "Added vertical space"), 2);
             Type(d, "Figures", "7#");
             Toggle(d, "Above staff");
             Type(d, "Added vertical space", "5");
         },
         {8, u"7#", 0x500, 0, 1}},
        {"a new clef change starts empty and stores clef and key",
         {9, u"", 0, 0, 0},
         0,
         [](QWidget& d) {
             // Flags say which half of the change applies: 65536 in value1 for the clef and 256 in
             // value3 for the key. The F clef is 2 with its shift of -2 in value2; three sharps
             // are 3 plus 16 for the sharp sign.
             EXPECT_EQ(Shown(d, "Clef"), "");
             Choose(d, "Clef", "F clef");
             Type(d, "Raise clef by", "-2");
             Toggle(d, "Insert clef");
             Toggle(d, "Sharp");
             Type(d, "Number of alterations", "3");
             Toggle(d, "Insert key");
         },
         {9, u"", 2 | 65536, -2, 3 | 256 | 16}},
        {"a clef change shows its clef and key; without the clef only the key stays",
         {9, u"", 1 | 65536, 3, 256 | 2},
         0,
         [](QWidget& d) {
             // A key without the 16 bit counts flats, so 256 | 2 shows two. Switching the clef off
             // zeroes both value1 and value2, dropping the clef number and its shift along with
             // the flag.
             EXPECT_EQ(Shown(d, "Clef"), "G clef");
             EXPECT_EQ(SpinValue(d, "Raise clef by"), 3);
             EXPECT_TRUE(Checked(d, "Bemol"));
             EXPECT_EQ(SpinValue(d, "Number of alterations"), 2);
             EXPECT_TRUE(Checked(d, "Insert clef"));
             EXPECT_TRUE(Checked(d, "Insert key"));
             Toggle(d, "Insert clef");
         },
         {9, u"", 0, 0, 256 | 2}},
        {"an ending shows the action's text, place and type",
         {12, u"2", 0x40200, 1, 4},
         0,
         [](QWidget& d) {
             // The place is the second lowest byte of value1: 0x40200 shows 2, and the bits above
             // it come back unchanged. The bar length is value2 and the type is value3, where 4 is
             // the barré and 0 the ending.
             EXPECT_EQ(Shown(d, "Text"), "2");
             EXPECT_EQ(SpinValue(d, "Top position"), 2);
             EXPECT_EQ(SpinValue(d, "Horizontal bar length"), 1);
             EXPECT_EQ(Shown(d, "Type"), "Barré [C]");
             Type(d, "Text", "II");
             Type(d, "Horizontal bar length", "8");
             Choose(d, "Type", "Ending");
         },
         {12, u"II", 0x40200, 8, 0}},
        {"a tempo shows its low bits and moves its bytes before the dialog",
         {14, u"", 0x03020078, 0, 0},
         0,
         [](QWidget& d) {
             // The tempo is the lower half of value1: 0x78 is 120. Before the dialog opens, the
             // upper bytes 2 and 3 are copied to value2 and value3, so those two have changed even
             // after Cancel. OK then writes the plain 96, which drops the upper bytes.
             EXPECT_EQ(SpinValue(d, "Value"), 120);
             Type(d, "Value", "96");
         },
         {14, u"", 96, 2, 3},
         false,
         Fields{14, u"", 0x03020078, 2, 3}},
        {"a crescendo stores length, volume change and step",
         {15, u"", 0x300, 6, 10},
         0,
         [](QWidget& d) {
             // The step is kept as sign and size, not as two's complement: -10 is 0x80 | 10 =
             // 0x8A, shifted up to 0x8A00. The volume slider starts at 0 while its change starts
             // at -30, so position 0 stores -30.
             EXPECT_EQ(Shown(d, "Horizontal intervals value"), "6");
             EXPECT_EQ(Shown(d, "MIDI volume value"), "10");
             EXPECT_EQ(Shown(d, "Vertical intervals value"), "3");
             Slide(d, "Horizontal intervals", 12);
             Slide(d, "MIDI volume", 0); // shown as -30
             Slide(d, "Vertical intervals", -10);
         },
         {15, u"", 0x8A00, 12, -30}},
        {"a rasgueado shows no volume and keeps it",
         {21, u"", 0, 4, 7},
         0,
         [](QWidget& d) {
             // The same controls serve this type with the volume slider hidden. Its value is
             // written back as it came, so value3 stays 7.
             EXPECT_EQ(d.windowTitle(), "Rasgueado");
             EXPECT_FALSE(modal::Control<QSlider>(d, "MIDI volume")->isVisible());
             Slide(d, "Horizontal intervals", 9);
         },
         {21, u"", 0, 9, 7}},
        {"a chord name is asked for with its text",
         {16, u"Am", 0, 0, 0},
         0,
         [](QWidget& d) {
             EXPECT_EQ(Shown(d, "Enter a new chord name:"), "Am");
             Type(d, "Enter a new chord name:", "A7");
         },
         {16, u"A7", 0, 0, 0}},
        {"a web link becomes an internal link to a section and bar",
         {32, u"https://example.org|Home", 2, (3 << 8) | 2, 2},
         0,
         [](QWidget& d) {
             // The text holds address and caption with a bar between them; value2 holds the bar
             // number above the section in the lowest byte, so (3 << 8) | 2 is bar 3 of section 2.
             // The controls that do not fit the link type are disabled, but the address is still
             // kept in the text.
             EXPECT_EQ(Shown(d, "Hyperlink type"), "WEB link");
             EXPECT_EQ(Shown(d, "Caption text"), "Home");
             EXPECT_EQ(Shown(d, "URL"), "https://example.org");
             EXPECT_EQ(Shown(d, "Section number value"), "2");
             EXPECT_EQ(Shown(d, "Bar number value"), "3");
             EXPECT_FALSE(modal::Control<QSlider>(d, "Section number")->isEnabled());
             Choose(d, "Hyperlink type", "Internal to document");
             EXPECT_TRUE(modal::Control<QSlider>(d, "Section number")->isEnabled());
             EXPECT_FALSE(modal::Control<QLineEdit>(d, "URL")->isEnabled());
             EXPECT_EQ(modal::Control<QSlider>(d, "Section number")->maximum(), 4); // the document's sections
             Slide(d, "Section number", 4);
             Slide(d, "Bar number", 10);
             Toggle(d, "Print full URL (PDF active links)");
         },
         {32, u"https://example.org|Home", 0, (10 << 8) | 4 | 4096, 0}},
        {"a bracket stores its height in the first staff's half",
         {33, u"", 0, ((3 * 128 | 2) * 2) | 1, (20 << 16) | 7},
         0,
         [](QWidget& d) {
             // The first staff's height is the upper half of value3, so 7 in the lower half must
             // survive. In value2 bit 0 is the direction, the type follows from bit 1 and the
             // thickness from bit 8: 3, 2 and left make 3 * 256 + 2 * 2 + 1 = 773.
             EXPECT_EQ(Shown(d, "Bracket height value"), "20");
             EXPECT_EQ(Shown(d, "Thickness value"), "3");
             EXPECT_EQ(Shown(d, "Type"), "Parenthesis");
             EXPECT_TRUE(Checked(d, "Faces left"));
             Slide(d, "Bracket height", 30);
             Choose(d, "Type", "Curly bracket");
             Toggle(d, "Faces left");
             Slide(d, "Thickness", 5);
         },
         {33, u"", 0, (5 * 128 | 1) * 2, (30 << 16) | 7}},
        {"a bracket on the second staff keeps the first half",
         {33, u"", 0, 1, (20 << 16) | 7},
         1,
         [](QWidget& d) {
             // Now the lower half changes from 7 to 9 and 20 stays. The thickness starts at 0 and
             // is not touched, yet OK stores 1.
             EXPECT_EQ(Shown(d, "Bracket height value"), "7");
             Slide(d, "Bracket height", 9);
         },
         {33, u"", 0, (1 * 128 | 0) * 2 | 1, (20 << 16) | 9}},
        {"choosing a dynamic sets its volume",
         {34, u"", 0, 8, (4 << 16) | 90},
         0,
         [](QWidget& d) {
             // The upper half of value3 is the dynamic and the lower half its volume. Choosing
             // another one fills in that dynamic's volume at once: fff. is 7 with 120, replacing 4
             // with 90. The extent is value2.
             EXPECT_EQ(Shown(d, "Type"), "mf.");
             EXPECT_EQ(Shown(d, "MIDI volume value"), "90");
             EXPECT_EQ(Shown(d, "Extent in chords value"), "8");
             Choose(d, "Type", "fff.");
             EXPECT_EQ(Shown(d, "MIDI volume value"), "120");
             Slide(d, "Extent in chords", 16);
         },
         {34, u"", 0, 16, (7 << 16) | 120}},
        {"the pedal's volume lies past the slider's end and is kept",
         {34, u"", 0, 0, 70},
         0,
         [](QWidget& d) {
             // The slider stops at 127 while the label shows 150, and 150 is what gets stored.
             // Reading the volume back from the slider position would lose it.
             Choose(d, "Type", "pedal");
             EXPECT_EQ(SliderValue(d, "MIDI volume"), 127);
             EXPECT_EQ(Shown(d, "MIDI volume value"), "150");
         },
         {34, u"", 0, 0, (10 << 16) | 150}},
        {"a repeat asks for its number of bars",
         {36, u"", 0, 0, 0},
         0,
         [](QWidget& d) {
             // A count of 0 is shown as 1. The typed number goes to value2.
             EXPECT_EQ(d.windowTitle(), "Number of bars:");
             EXPECT_EQ(SpinValue(d, "Value"), 1);
             EXPECT_EQ(modal::Control<QSlider>(d, "Position")->maximum(), 24);
             Type(d, "Value", "12");
         },
         {36, u"", 0, 12, 0}},
        {"a caption stores its text, step and frame",
         {5, u"Lento\rassai", 0x300, 4, 0},
         0,
         [](QWidget& d) {
             // A line break in the event's text appears as a plus sign. In value2 Shaded is 4 and
             // Border 2, so both make 6; the spacing uses the sign-and-size byte of the
             // crescendo's step, -2 becoming 0x82.
             EXPECT_EQ(Shown(d, "Text"), "Lento+assai");
             EXPECT_EQ(SpinValue(d, "Spacing"), 3);
             EXPECT_TRUE(Checked(d, "Shaded"));
             EXPECT_FALSE(Checked(d, "Border"));
             Type(d, "Text", "Grave");
             Type(d, "Spacing", "-2");
             Toggle(d, "Border");
         },
         {5, u"Grave", 0x8200, 6, 0}},
        {"a footnote stores its text",
         {23, u"", 0, 0, 0},
         0,
         [](QWidget& d) {
             // The reverse of the caption's line break: a plus typed into the field is stored as a
             // carriage return.
             EXPECT_EQ(d.windowTitle(), "Footnote editor");
             Type(d, "Text", "see p.+3");
         },
         {23, u"see p.\r3", 0, 0, 0}},
    };
    return cases;
}

TEST_F(MetaEditing, EveryEventTypeStoresWhatItsDialogWasGivenAndCancelKeepsTheEvent)
{
    RunCases(Cases());
}

TEST_F(MetaEditing, ATextEventKeepsThePagesFontUnlessAnotherIsChosen)
{
    CPageDlg page;
    // A face other than the usual one, so that a dialog writing its default font back to the page
    // on OK would be noticed.
    page.m_fonts[CPageDlg::kCaptions].SetFaceAndSize(CString(u"Garamond"), 140);
    context.page = &page;
    CMetaEvent caption(MetaType::Caption, CString(u"Adagio"), 0, 0, 0);
    EXPECT_EQ(Open(
                  caption, 0, [](QWidget& d) { Type(d, "Text", "Grave"); }, true),
              1);
    EXPECT_EQ(caption.text, CString(u"Grave"));
    EXPECT_EQ(page.m_fonts[CPageDlg::kCaptions].GetFaceName(), CString(u"Garamond"));
}

TEST_F(MetaEditing, ANewEventJoinsTheChordOnlyAfterOK)
{
    nChord chord;
    CMetaEvent* added = nullptr;
    title.clear();
    modal::WhenShown<QDialog>([&](QDialog& d) {
        title = d.windowTitle();
        Press(d, "Cancel");
    });
    // The event is made for the dialog first, but after Cancel the call returns false and the
    // chord's list must still be empty.
    EXPECT_FALSE(chord.events.SetLinkEvent(MetaType::Hyperlink, 0, 1, &added));
    EXPECT_EQ(title, "Hyperlink metaevent");
    EXPECT_TRUE(chord.events.IsEmpty());

    modal::WhenShown<QDialog>([&](QDialog& d) {
        Type(d, "Caption text", "Next");
        Press(d, "OK");
    });
    EXPECT_TRUE(chord.events.SetLinkEvent(MetaType::Hyperlink, 0, 1, &added));
    ASSERT_EQ(chord.events.GetSize(), 1);
    // The pointer handed back is the very event the chord now holds, not a copy, so the caller can
    // go on working with it.
    EXPECT_EQ(chord.events[0], added);
    // The address was left empty, and the bar is still written in front of the caption; the dialog
    // needs it to tell the two parts apart.
    EXPECT_EQ(added->text, CString(u"|Next"));
    EXPECT_EQ(added->value1, 1);
}

TEST_F(MetaEditing, TheActionEditorOfANoteRunsTheEndingDialog)
{
    nChord chord;
    modal::WhenShown<QDialog>([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Extended action dialog");
        EXPECT_EQ(Shown(d, "Text"), "5");
        Press(d, "Cancel");
    });
    // The number passed in appears as the dialog's text. Cancel must return 0 and leave no action
    // event behind on the chord.
    EXPECT_EQ(chord.EditActionEvent(5, 0), 0);
    EXPECT_EQ(chord.events.FindType(MetaType::ExtendedAction), nullptr);
}

// Adds a voice around the event, because the lyrics dialog works on the chords of a voice and not
// just on the one event it was opened for.
class LyricEditing : public MetaEditing {
protected:
    void SetUp() override
    {
        // The base has to run first: it installs the editor whose context is completed below.
        MetaEditing::SetUp();
        scorebuild::Fill(section, voice, "a b c | d");
        voice.GetAt(0)->events.Add(new CMetaEvent(MetaType::Lyric, CString(u"Flow"), 0, 0, 0));
        // An event of another type on another chord, so that Clear all can be seen to reach beyond
        // the lyric and beyond the chord under the cursor.
        voice.GetAt(1)->events.Add(new CMetaEvent(MetaType::Caption, CString(u"Lento"), 0, 0, 0));
        // The context points at the fixture's own voice, so edits made by the dialog show up
        // directly in the test's chords.
        context.voice = &voice;
        context.cursor = 0;
    }
    CSystemArray section;
    nChordArray voice;
};

TEST_F(LyricEditing, ALyricIsEditedOnItsChordOfTheVoice)
{
    CMetaEvent& lyric = *voice.GetAt(0)->events[0];
    const int result = Open(
        lyric, 0,
        [](QWidget& d) {
            EXPECT_EQ(Shown(d, "Text"), "Flow");
            Type(d, "Text", "Weep");
            Toggle(d, "Border");
        },
        true);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(title, "Lyrics editor");
    EXPECT_EQ(lyric.text, CString(u"Weep"));
    // Border is 2 here too, as in the caption's value2.
    EXPECT_EQ(lyric.value2, 2);
    // The edit must change the event in place; a dialog that added its text as a new lyric would
    // leave two on the chord.
    EXPECT_EQ(voice.GetAt(0)->events.GetSize(), 1);
}

TEST_F(LyricEditing, ClearAllKeepsTheEditedEventAliveMarkedForRemoval)
{
    // The reference is used again after the dialog has cleared the voice, so the test itself
    // relies on the event staying allocated.
    CMetaEvent& lyric = *voice.GetAt(0)->events[0];
    const int result = Open(
        lyric, 0, [](QWidget& d) { Press(d, "Clear all"); }, true);
    // The event is still there for its caller, asking to be removed.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(voice.GetAt(0)->events.GetSize(), 1);
    EXPECT_EQ(voice.GetAt(0)->events[0], &lyric);
    // The edited event is only marked, since Edit is still running on it, while the event on the
    // other chord is gone at once. PurgeDeleted then removes the marked one.
    EXPECT_EQ(lyric.type, MetaType::Deleted);
    EXPECT_TRUE(voice.GetAt(1)->events.IsEmpty());
    voice.GetAt(0)->events.PurgeDeleted();
    EXPECT_TRUE(voice.GetAt(0)->events.IsEmpty());
}

TEST_F(MetaEditing, TypesWithoutADialogHereOpenNothing)
{
    // Edit must return 0 straight away: no dialog answer is registered in this loop, so a dialog
    // that did open would block the test.
    for (int type : {2, 4, 7, 10, 38, 41}) {
        CMetaEvent e(type, CString(), 1, 2, 3);
        EXPECT_EQ(e.Edit(0), 0) << type;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << type;
    }
    // A dialog registered for its type is run.
    SetMetaEventDialog(MetaType::GraceNotes, [](CMetaEvent& e, int, const MetaEditContext&) {
        e.value2 = 9;
        return 1;
    });
    CMetaEvent grace(MetaType::GraceNotes, CString(), 0, 0, 0);
    EXPECT_EQ(grace.Edit(0), 1);
    EXPECT_EQ(grace.value2, 9);
    // The registration outlives this test's event, so it is withdrawn; the type must then open
    // nothing again, as it did before.
    SetMetaEventDialog(MetaType::GraceNotes, nullptr);
    EXPECT_EQ(grace.Edit(0), 0);
}

// Gives an empty string for a missing label, so the comparison fails with a readable message
// instead of the test crashing on a null pointer.
QString LabelText(QWidget& dialog, const QString& name)
{
    auto* label = modal::Control<QLabel>(dialog, name);
    return label ? label->text() : QString();
}

TEST_F(MetaEditing, OrnamentGlyphAndGraceNoteEventsRunTheDialogsTheProgramPlugsIn)
{
    // The types in this table have no dialog with the fixture's bare editor; the opened program
    // registers them, so it has to be up before the cases run and stay up until they end.
    window::OpenApp a;
    ASSERT_TRUE(a.ok);
    const std::vector<EditCase> cases = {
        {"a new ornament glyph takes the ornament font at size 100 and the glyph clicked",
         {7, u"", 0, 0, 0},
         0,
         [](QWidget& d) {
             EXPECT_EQ(d.windowTitle(), "Ornament glyphs");
             CStaticGlyphChart* chart = nullptr;
             for (QFrame* f : d.findChildren<QFrame*>())
                 if (!chart) chart = dynamic_cast<CStaticGlyphChart*>(f);
             // A failed ASSERT leaves this lambda only. Open still presses OK and closes the
             // dialog, so the run goes on.
             ASSERT_NE(chart, nullptr);
             EXPECT_EQ(chart->Face(), CString("CVOrnament"));
             // Without a list: the codes 32 to 159 of the face.
             ASSERT_EQ(chart->Glyphs().size(), 128u);
             EXPECT_EQ(chart->Glyphs().front(), 32u);
             EXPECT_EQ(chart->Glyphs().back(), 159u);
             EXPECT_EQ(SpinValue(d, "Size"), 100);
             // The glyph code goes to value1, the kind to value2 (Bold is 1) and the size to
             // value3. Font and size 100 are filled in before the dialog opens, so they remain
             // after Cancel while the glyph is still 0.
             ClickGlyph(d, 66);
             EXPECT_EQ(LabelText(d, "Glyph"), "66 [B]");
             Type(d, "Size", "150");
             Choose(d, "Kind", "Bold");
         },
         {7, u"CVOrnament", 66, 1, 150},
         false,
         Fields{7, u"CVOrnament", 0, 0, 100}},
        {"an existing glyph shows its glyph, kind and size; the note's other bytes stay",
         {7, u"CVOrnament", 0x1200 | 70, 2, 120},
         0,
         [](QWidget& d) {
             // Only the lowest byte of value1 is the glyph: 0x1200 | 70 shows 70, and 0x1200 must
             // come back unchanged.
             EXPECT_EQ(LabelText(d, "Glyph"), "70 [F]");
             EXPECT_EQ(Shown(d, "Kind"), "Italic");
             EXPECT_EQ(SpinValue(d, "Size"), 120);
             // Out of range sizes are refused by the control.
             Type(d, "Size", "250");
             EXPECT_LE(SpinValue(d, "Size"), 200);
             Type(d, "Size", "90");
         },
         {7, u"CVOrnament", 0x1200 | 70, 2, 90}},
        {"a grace-note group: type, direction, key and options",
         {38, u"", 5 << 16, 70, 0},
         0,
         [](QWidget& d) {
             EXPECT_EQ(d.windowTitle(), "Grace notes group");
             // Descending adds 64 to the type in value2, so 70 is type 6 descending. The key is a
             // nibble of sign and size: -3 is 8 | 3 = 0xB, the top digit of the stored value3.
             EXPECT_EQ(Shown(d, "Ornament type"), "Double appogiatura");
             EXPECT_TRUE(Checked(d, "Descending"));
             EXPECT_EQ(LabelText(d, "Key"), "0 flats");
             Choose(d, "Ornament type", "Trill");
             Type(d, "Key rotations", "-3");
             EXPECT_EQ(LabelText(d, "Key"), "3 flats");
             Toggle(d, "Draw ligature");
             Choose(d, "Flag value", "16th note");
         },
         // Trill (4) descending is 68; ligature bit 0, the note value in bits
         // 16-19, the key's three flats in the top nibble.
         {38, u"", 5 << 16, 68, static_cast<int>(0xB0030001u)}},
        {"a grace-note group whose Delete me is checked asks for its removal",
         {38, u"", 5 << 16, 2, 0x30001},
         0,
         [](QWidget& d) {
             // Reads the packing the other way: 2 has no 64 in it and so ascends, and 0x30001 is
             // note value 3 with the ligature bit.
             EXPECT_EQ(Shown(d, "Ornament type"), "Mordent");
             EXPECT_FALSE(Checked(d, "Descending"));
             EXPECT_TRUE(Checked(d, "Draw ligature"));
             EXPECT_EQ(Shown(d, "Flag value"), "16th note");
             Toggle(d, "Delete me");
         },
         {255, u"", 5 << 16, 2, 0x30001}},
    };
    RunCases(cases);
}

TEST_F(MetaEditing, AMidiControllerEventRunsTheDialogTheProgramPlugsIn)
{
    // The program's own editor, with the dialog it plugs in for the type.
    window::OpenApp a;
    ASSERT_TRUE(a.ok);
    const std::vector<EditCase> cases = {
        {"a new event takes the type's name, its value and its step",
         {4, u"", 0, 0, 0},
         0,
         [](QWidget& d) {
             EXPECT_EQ(d.windowTitle(), "Midi controller  event");
             EXPECT_EQ(Shown(d, "Controller type"), "None");
             // The type's number goes to value2 (Expression is 3, Volume 1) and its name becomes
             // the text. The MIDI value is value3, and the step 3 goes above the lowest byte of
             // value1 as 0x300.
             Choose(d, "Controller type", "Expression");
             Slide(d, "MIDI value", 100);
             EXPECT_EQ(Shown(d, "MIDI value shown"), "100");
             Slide(d, "Vertical position", 3);
         },
         {4, u"Expression", 0x300, 3, 100}},
        {"on the second staff the step goes to its own byte",
         {4, u"Volume", 0x0200, 1, 90},
         1,
         [](QWidget& d) {
             EXPECT_EQ(Shown(d, "Controller type"), "Volume");
             EXPECT_EQ(SliderValue(d, "MIDI value"), 90);
             // The first staff's step of 2 is not shown for the second staff, whose byte is the
             // next one up: 5 there turns 0x0200 into 0x050200.
             EXPECT_EQ(SliderValue(d, "Vertical position"), 0);
             Slide(d, "Vertical position", 5);
         },
         {4, u"Volume", 0x050200, 1, 90}},
        {"Reset MIDI patch makes it a patch event of the chosen program",
         {4, u"Volume", 0, 1, 90},
         0,
         [](QWidget& d) {
             // The patch dialog opens while the button press below is still being handled, so its
             // answer must be waiting before the press.
             modal::WhenShown<CGM_PatchDlg>([](CGM_PatchDlg& patch) {
                 patch.List()->setCurrentRow(24);
                 Press(patch, "OK");
             });
             Press(d, "Reset MIDI patch");
             // The event turns into type 12 without a choice in the list. The row counts from 0
             // and is stored as 24, while the name in the text counts from 1 and begins with 25.
             EXPECT_EQ(Shown(d, "Controller type"), "MIDI patch");
             EXPECT_EQ(SliderValue(d, "MIDI value"), 24);
         },
         {4, u"25. Acoustic Guitar (nylon)", 0, 12, 24}},
    };
    RunCases(cases);

    // "Reset Midi controls font" gives the document's MIDI events font its default.
    CPageDlg& page = a.doc->m_settings.m_pageSettings;
    page.m_fonts[CPageDlg::kMidiEvents].SetFaceAndSize(CString(u"Garamond"), 140);
    // Cancel has to come first: both passes share the page, and once OK has set Arial the Garamond
    // expected after Cancel would be gone.
    for (bool ok : {false, true}) {
        CMetaEvent e(MetaType::MidiController, CString(u"Pan"), 0, 8, 64);
        Open(
            e, 0, [](QWidget& d) { Press(d, "Reset Midi controls font"); }, ok);
        EXPECT_EQ(page.m_fonts[CPageDlg::kMidiEvents].GetFaceName(), CString(ok ? u"Arial" : u"Garamond")) << ok;
    }
}

} // namespace
