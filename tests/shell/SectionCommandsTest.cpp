// The commands over sections, voices and layout as a user gives them from
// the menus: moving a section, staves per page, fonts and instrument
// settings for every section, the voice buffer, the octave transposition,
// the marked area, templates, the section buffer and the section tree.
#include "AppFixture.h"
#include "DialogInput.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/DialogBase.h"
#include "framework/ui/Profile.h"
#include "shell/InstrumentList.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/SectionTreeDlg.h"
#include "shell/dialogs/SegOffsetDlg.h"
#include "view/pages/DocumentPages.h"
#include "view/ui/SectionListBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using window::OpenApp;

namespace {

// Runs a command through its menu item, as a click on it does.
void RunCommand(OpenApp& a, int id)
{
    // A failed ASSERT returns from this helper alone, so the caller's later checks still run after
    // it. The id goes into the message because many rows share these lines.
    QAction* action = a.app.Router().Action(id);
    ASSERT_NE(action, nullptr) << id;
    // The enabled state is refreshed from the present document before it is read; without this the
    // check below could see the state left from before the last command.
    a.app.Router().UpdateActions();
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

// Refreshes the actions first, as RunCommand does, so the answer fits the document as it is now.
// The id must belong to a routed action, since the pointer is used directly.
bool Enabled(OpenApp& a, int id)
{
    a.app.Router().UpdateActions();
    return a.app.Router().Action(id)->isEnabled();
}

// The titles of the document's sections, in order.
std::vector<std::string> Titles(const CPellarkDoc& doc)
{
    // Titles are turned into UTF-8 so that they compare directly with the literals in the tests.
    std::vector<std::string> out;
    for (const CSystemArray* s : doc.m_sections) out.push_back(s->m_titleBlock.m_text.ToUtf8());
    return out;
}

// Writes the titles straight into the sections, not through a command. It stops at the shorter of
// the two lists: extra titles are dropped and extra sections keep their old ones.
void NameSections(CPellarkDoc& doc, const std::vector<std::string>& titles)
{
    for (size_t i = 0; i < titles.size() && static_cast<int>(i) < doc.m_sections.GetSize(); ++i)
        doc.m_sections.GetAt(static_cast<int>(i))->m_titleBlock.m_text = CString(titles[i]);
}

// The first voice of the first part in the first system of the current section. It is a reference
// into the live document, so the checks fetch it again after a command instead of holding on to
// it.
nChordArray& FirstVoice(CPellarkDoc& doc)
{
    return doc.GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1;
}

// The cursor on chord x of the current part's first system.
void PutCursor(CPellarkDoc& doc, int x)
{
    // System and part are set before the cursor, because the last line writes to whichever stave
    // is current at that moment. The part is forced to 0, and x counts from 0.
    CSystemArray* s = doc.GetCurrentSection();
    s->m_currentSystem = 0;
    s->GetAt(0)->m_currentPart = 0;
    doc.GetCurrentStave()->m_cursor.x = x;
}

// Looks at the first note of the chord only; -1 stands for a null chord or one without notes.
int Pitch(const nChord* c)
{
    return c && !c->notes.IsEmpty() ? c->notes.GetAt(0)->pitch : -1;
}

// Skips null entries and chords that are not ordinary. An ordinary chord without notes still adds
// an entry, -1, so the size of the result counts chords rather than sounding notes.
std::vector<int> Pitches(const nChordArray& v)
{
    std::vector<int> out;
    for (const nChord* c : v)
        if (c && c->IsOrdinary()) out.push_back(Pitch(c));
    return out;
}

// Counts the chords that carry a range marker, not the markers themselves: two on one chord would
// count once.
int Marks(const nChordArray& v)
{
    int n = 0;
    for (const nChord* c : v)
        if (c && c->events.FindType(MetaType::RangeMarker)) ++n;
    return n;
}

} // namespace

// Every command: the document before, the command, what it changed; the
// commands that keep a snapshot are taken back by Undo to the same bytes.
TEST(SectionCommands, EachCommandChangesTheSectionsSystemsVoicesAndSettings)
{
    // One row of the table. The loop at the end runs before, then ids in order, then after. A null
    // before is skipped, but after is called without a test and ids[0] is read for undoable rows,
    // so those two must be filled in.
    struct Row {
        const char* name;
        std::vector<int> ids;
        std::function<void(OpenApp&)> before;
        std::function<void(OpenApp&)> after;
        // True asks the loop to check that the undo stack grew and to undo back to its former
        // depth. Rows that leave the document alone, empty the stack or run further commands in
        // after say false.
        bool undoable;
    };
    const Row rows[] = {
        {"Move section to the second place",
         {cmd::kMoveSection},
         [](OpenApp& a) {
             // The two names make the order of the sections visible to Titles afterwards.
             NameSections(*a.doc, {"Pavan", "Galliard"});
             // Puts a step on the stack, so that the later check of CanUndo shows that the command
             // emptied it and not that it was empty all along.
             a.doc->PushUndo();
             // The answer waiting for the command's number prompt. Places count from 1 there, so 2
             // means index 1 in m_sections.
             a.prompts.numbers = {2};
         },
         [](OpenApp& a) {
             EXPECT_EQ(a.prompts.captions.back(), "Move section:");
             EXPECT_EQ(a.prompts.ranges.back(), std::make_pair(1, 2));
             EXPECT_EQ(Titles(*a.doc), (std::vector<std::string>{"Galliard", "Pavan"}));
             EXPECT_EQ(a.doc->m_sections.m_current, 1) << "the moved section stays current";
             EXPECT_FALSE(a.doc->CanUndo());
             EXPECT_TRUE(a.doc->IsModified());
         },
         false},
        {"Move section to its own place still empties the undo stack",
         {cmd::kMoveSection},
         [](OpenApp& a) {
             // As above, a step must be there first for the emptied stack to mean something; here
             // the section keeps its place and the stack is emptied all the same.
             a.doc->PushUndo();
             a.prompts.numbers = {1};
         },
         [](OpenApp& a) {
             EXPECT_EQ(a.doc->m_sections.m_current, 0);
             EXPECT_FALSE(a.doc->CanUndo());
         },
         false},
        {"Space out staves twice",
         {cmd::kFewerStavesPerPage, cmd::kFewerStavesPerPage},
         nullptr,
         [](OpenApp& a) {
             // The section starts at 8 staves per page, and two steps down give 6. The page
             // settings hold a count of their own, which stays at 8.
             EXPECT_EQ(a.doc->GetCurrentSection()->m_stavesPerPage, 6);
             EXPECT_EQ(a.doc->m_settings.m_pageSettings.m_systemsPerPage, 8) << "the page settings keep theirs";
             EXPECT_TRUE(a.doc->IsModified());
         },
         false},
        {"Space out staves stops at 1",
         {cmd::kFewerStavesPerPage},
         [](OpenApp& a) { a.doc->GetCurrentSection()->m_stavesPerPage = 1; },
         [](OpenApp& a) { EXPECT_EQ(a.doc->GetCurrentSection()->m_stavesPerPage, 1); },
         false},
        {"More staves per page",
         {cmd::kMoreStavesPerPage},
         nullptr,
         [](OpenApp& a) { EXPECT_EQ(a.doc->GetCurrentSection()->m_stavesPerPage, 9); },
         false},
        {"More staves per page stops at 15",
         {cmd::kMoreStavesPerPage},
         [](OpenApp& a) { a.doc->GetCurrentSection()->m_stavesPerPage = 15; },
         [](OpenApp& a) { EXPECT_EQ(a.doc->GetCurrentSection()->m_stavesPerPage, 15); },
         false},
        {"Tablature font for every section",
         {cmd::kResetTablatureFonts},
         [](OpenApp&) {
             // The handler is set up before the command runs, because the dialog opens while the
             // action is being triggered and has to be answered from inside that call.
             modal::WhenShown<QFontDialog>([](QFontDialog& f) {
                 f.setCurrentFont(QFont("DejaVu Serif", 14));
                 f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
             });
         },
         [](OpenApp& a) {
             // Looks at all instruments of all sections, not just the current one, since that is
             // the reach of this command. The face name alone is compared, not the size of 14.
             for (const CSystemArray* s : a.doc->m_sections)
                 for (const CInstrumentDlg* d : s->m_definitions)
                     EXPECT_EQ(d->m_tab.m_tabFont.GetFaceName(), CString("DejaVu Serif"));
         },
         true},
        {"Tablature font cancelled",
         {cmd::kResetTablatureFonts},
         [](OpenApp&) {
             modal::WhenShown<QFontDialog>(
                 [](QFontDialog& f) { f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); });
         },
         [](OpenApp& a) {
             // This can tell something because the loop clears the modified flag after the setup
             // and before the command.
             EXPECT_FALSE(a.doc->IsModified());
             EXPECT_FALSE(a.doc->CanUndo());
         },
         false},
        {"Instrument settings to all sections",
         {cmd::kApplyInstrumentToAllSections},
         [](OpenApp& a) {
             // The two sections start with different programs, 5 and 24, so finding 24 in the
             // second one afterwards can only come from the copy.
             a.doc->m_sections.GetAt(1)->GetDefinition(0)->m_midi.m_program = 5;
             a.doc->GetCurrentSection()->GetDefinition(0)->m_midi.m_program = 24;
         },
         [](OpenApp& a) { EXPECT_EQ(a.doc->m_sections.GetAt(1)->GetDefinition(0)->m_midi.m_program, 24); },
         true},
        {"Clear chord chart",
         {cmd::kClearChordChart},
         [](OpenApp& a) {
             // The cursor comes first, as the chart is attached to the current chord. Chord 1 then
             // carries one, and finding none there afterwards shows that the command took it away.
             PutCursor(*a.doc, 1);
             a.doc->GetCurrentChord()->events.SetEvent(MetaType::AlfabetoChart, CString("A"), 0, 0, 0);
         },
         [](OpenApp& a) { EXPECT_EQ(FirstVoice(*a.doc).GetAt(1)->events.FindType(MetaType::AlfabetoChart), nullptr); },
         true},
        {"Transpose the notes above C4 down by one octave",
         {cmd::kTransposeOctave},
         [](OpenApp&) {
             // The typed 50 is the limit. The fixture's notes in this voice are at 60, which is
             // above it, so they go down by 12 to 48.
             modal::WhenShown<COctaveDlg>([](COctaveDlg& d) {
                 input::Type(d, "MIDI value", "50");
                 input::Press(d, "OK");
             });
         },
         [](OpenApp& a) {
             for (int p : Pitches(FirstVoice(*a.doc))) EXPECT_EQ(p, 48);
         },
         true},
        {"Copy voice, paste voice",
         {cmd::kCopyVoice, cmd::kPasteVoice},
         [](OpenApp& a) { PutCursor(*a.doc, 0); },
         [](OpenApp& a) {
             // Six systems of 16 notes each, pasted before the first.
             size_t all = 0;
             // The whole section is summed, because the paste adds to the section and does not
             // replace what the first system held.
             for (const CStaveArray* system : *a.doc->GetCurrentSection())
                 all += Pitches(system->GetAt(0)->m_voice1).size();
             // Six systems of 16 notes make 96, and the pasted copy doubles that to 192. The u
             // suffixes keep the comparison with size_t unsigned.
             EXPECT_EQ(all, 2u * 96u);
             // The copy is used up by one paste, so pasting again needs a new copy first.
             EXPECT_FALSE(Enabled(a, cmd::kPasteVoice)) << "the copy went into the section";
         },
         true},
        {"Align data vertically",
         {cmd::kAlignDataVertically},
         nullptr,
         [](OpenApp& a) { EXPECT_TRUE(a.doc->IsModified()); },
         true},
        {"Recalculate notation for all instruments",
         {cmd::kRecalculateNotationAll},
         nullptr,
         [](OpenApp& a) { EXPECT_TRUE(a.doc->IsModified()); },
         false},
        {"Format alterations with nothing to change",
         {cmd::kFormatAlterations},
         nullptr,
         [](OpenApp& a) { EXPECT_FALSE(a.doc->IsModified()); },
         false},
        {"Begin and end markers",
         {cmd::kBeginMarker},
         [](OpenApp& a) { PutCursor(*a.doc, 1); },
         [](OpenApp& a) {
             // The begin marker was set by the loop with the cursor on chord 1. The end marker
             // needs the cursor elsewhere, so the second command is run from here and not listed
             // in ids.
             PutCursor(*a.doc, 3);
             RunCommand(a, cmd::kEndMarker);
             const CInstrumentDlg* d = a.doc->GetCurrentSection()->GetDefinition(0);
             // The definition keeps the marked range as chord positions, the same numbers that
             // were given to PutCursor.
             EXPECT_EQ(d->m_markStart, 1);
             EXPECT_EQ(d->m_markEnd, 3);
             // One marker on chord 1 and one on chord 3; the chord between them carries none.
             EXPECT_EQ(Marks(FirstVoice(*a.doc)), 2);
             EXPECT_TRUE(a.doc->IsModified());
         },
         false},
        {"A begin marker set twice on one chord goes again",
         {cmd::kBeginMarker, cmd::kBeginMarker},
         [](OpenApp& a) { PutCursor(*a.doc, 2); },
         [](OpenApp& a) {
             // The second run on the same chord takes the marker away, and the range in the
             // definition goes with it: a negative m_markStart means that nothing is marked.
             EXPECT_EQ(Marks(FirstVoice(*a.doc)), 0);
             EXPECT_LT(a.doc->GetCurrentSection()->GetDefinition(0)->m_markStart, 0);
             // With no range there is nothing to copy, so the command is greyed.
             EXPECT_FALSE(Enabled(a, cmd::kCopyMarkedArea));
         },
         false},
        {"Delete marked area",
         {cmd::kBeginMarker},
         [](OpenApp& a) { PutCursor(*a.doc, 1); },
         [](OpenApp& a) {
             // The area runs from chord 1 to chord 2 and is completed here, because the cursor has
             // to move between the two marker commands.
             PutCursor(*a.doc, 2);
             RunCommand(a, cmd::kEndMarker);
             RunCommand(a, cmd::kDeleteMarkedArea);
             EXPECT_EQ(Marks(FirstVoice(*a.doc)), 0);
             // Deleting the area must also reset the range in the definition, which would
             // otherwise point at chords that are gone.
             EXPECT_LT(a.doc->GetCurrentSection()->GetDefinition(0)->m_markStart, 0);
         },
         false},
        {"Remove the marked zone keeps the chords",
         {cmd::kBeginMarker},
         [](OpenApp& a) { PutCursor(*a.doc, 1); },
         [](OpenApp& a) {
             // Counted while the marker is still there, to compare with the count after its
             // removal. Only a begin marker is set, so this also covers an area without an end.
             const size_t notes = Pitches(FirstVoice(*a.doc)).size();
             RunCommand(a, cmd::kRemoveMarkedZone);
             EXPECT_EQ(Marks(FirstVoice(*a.doc)), 0);
             EXPECT_EQ(Pitches(FirstVoice(*a.doc)).size(), notes);
             EXPECT_FALSE(Enabled(a, cmd::kRemoveMarkedZone));
         },
         false},
        {"Add new page: a page of empty systems at the end",
         {cmd::kAddNewPage},
         nullptr,
         [](OpenApp& a) {
             const CSystemArray& s = *a.doc->GetCurrentSection();
             // The fixture's six systems and a page of eight give 14. This is an ASSERT because
             // index 13 is read next.
             ASSERT_EQ(s.GetSize(), 6 + 8);
             // Index 13 is the last of the added systems and index 5 the last of the old ones, so
             // the empty systems went to the end.
             EXPECT_TRUE(s.GetAt(13)->GetAt(0)->m_voice1.IsEmpty());
             EXPECT_FALSE(s.GetAt(5)->GetAt(0)->m_voice1.IsEmpty());
         },
         true},
        {"Three bars per system",
         {cmd::kBarsPerSystem},
         [](OpenApp& a) { a.prompts.numbers = {3}; },
         [](OpenApp& a) {
             // The prompt is checked as well as its effect: the caption and range are those of the
             // last prompt shown, and the 3 queued in the setup lies within 1 to 24.
             EXPECT_EQ(a.prompts.captions.back(), "Reset bars per staff");
             EXPECT_EQ(a.prompts.ranges.back(), std::make_pair(1, 24));
             int bars = 0;
             // Bars are counted by their bar lines in the first system alone, so three bars there
             // mean three bar lines.
             for (const nChord* c : FirstVoice(*a.doc))
                 if (c && c->IsBarLine()) ++bars;
             EXPECT_EQ(bars, 3);
         },
         true},
        {"Bars per system cancelled",
         {cmd::kBarsPerSystem},
         nullptr,
         [](OpenApp& a) {
             EXPECT_FALSE(a.doc->IsModified());
             EXPECT_FALSE(a.doc->CanUndo());
         },
         false},
        {"Transpose the instrument up a whole tone",
         {cmd::kTransposeInstrument},
         [](OpenApp&) {
             // Two half steps make the whole tone: a note at 60 goes to 62.
             modal::WhenShown<CTransposeDlg>([](CTransposeDlg& d) {
                 input::Type(d, "Half steps", "2");
                 input::Press(d, "OK");
             });
         },
         [](OpenApp& a) {
             for (int p : Pitches(FirstVoice(*a.doc))) EXPECT_EQ(p, 62);
             // The other part keeps its notes.
             for (int p : Pitches(a.doc->GetCurrentSection()->GetAt(0)->GetAt(1)->m_voice1)) EXPECT_NE(p, 62);
         },
         true},
        {"Add an instrument through its property sheet",
         {cmd::kAddInstrument},
         [](OpenApp&) { modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) { input::Press(sheet, "OK"); }); },
         [](OpenApp& a) {
             // A section keeps one part in each system for each instrument definition. The fixture
             // has two, so the third must appear both in the definitions and in every system.
             const CSystemArray& s = *a.doc->GetCurrentSection();
             EXPECT_EQ(s.m_definitions.GetSize(), 3);
             for (const CStaveArray* system : s) EXPECT_EQ(system->GetSize(), 3);
         },
         true},
        {"Add an instrument cancelled",
         {cmd::kAddInstrument},
         [](OpenApp&) { modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) { input::Press(sheet, "Cancel"); }); },
         [](OpenApp& a) {
             // Cancel must leave no trace: the count of two stands, and there is neither a
             // modified flag nor an undo step.
             EXPECT_EQ(a.doc->GetCurrentSection()->m_definitions.GetSize(), 2);
             EXPECT_FALSE(a.doc->IsModified());
             EXPECT_FALSE(a.doc->CanUndo());
         },
         false},
        {"Import the default instrument",
         {cmd::kImportDefaultInstrument},
         nullptr,
         [](OpenApp& a) {
             // This takes the same path to three definitions and three parts per system, but
             // without a property sheet to answer.
             const CSystemArray& s = *a.doc->GetCurrentSection();
             EXPECT_EQ(s.m_definitions.GetSize(), 3);
             for (const CStaveArray* system : s) EXPECT_EQ(system->GetSize(), 3);
         },
         true},
        {"Delete the current instrument",
         {cmd::kDeleteInstrument},
         [](OpenApp& a) { a.prompts.answers = {kAnswerOk}; },
         [](OpenApp& a) {
             // The last message is the question itself, which the setup answered with OK.
             EXPECT_EQ(a.prompts.messages.back(), "Delete this instrument and all attached data?");
             const CSystemArray& s = *a.doc->GetCurrentSection();
             EXPECT_EQ(s.m_definitions.GetSize(), 1);
             // The part has to leave every system along with its definition, or parts and
             // definitions would no longer match by index.
             for (const CStaveArray* system : s) EXPECT_EQ(system->GetSize(), 1);
             EXPECT_EQ(s.m_currentSystem, 0) << "the caret goes to the beginning";
         },
         true},
        {"Delete instrument cancelled",
         {cmd::kDeleteInstrument},
         [](OpenApp& a) { a.prompts.answers = {kAnswerCancel}; },
         [](OpenApp& a) {
             EXPECT_EQ(a.doc->GetCurrentSection()->m_definitions.GetSize(), 2);
             EXPECT_FALSE(a.doc->IsModified());
             EXPECT_FALSE(a.doc->CanUndo());
         },
         false},
        {"Delete section, its undo steps with it",
         {cmd::kDeleteSection},
         [](OpenApp& a) {
             // With the first section current, its deletion leaves Galliard as the one remaining
             // title.
             NameSections(*a.doc, {"Pavan", "Galliard"});
             // The step is there so that the check of CanUndo can show that the deletion removed
             // it.
             a.doc->PushUndo();
             a.prompts.answers = {kAnswerYes};
         },
         [](OpenApp& a) {
             EXPECT_EQ(a.prompts.messages.back(), "OK to delete this entire section?");
             EXPECT_EQ(Titles(*a.doc), (std::vector<std::string>{"Galliard"}));
             EXPECT_FALSE(a.doc->CanUndo()) << "a snapshot of the deleted section would overwrite the other";
             EXPECT_TRUE(a.doc->IsModified());
             EXPECT_FALSE(Enabled(a, cmd::kDeleteSection)) << "the last section stays";
         },
         false},
        {"Delete section answered No",
         {cmd::kDeleteSection},
         [](OpenApp& a) { a.prompts.answers = {kAnswerNo}; },
         [](OpenApp& a) {
             EXPECT_EQ(a.doc->m_sections.GetSize(), 2);
             EXPECT_FALSE(a.doc->IsModified());
         },
         false},
        {"System options hide the current system",
         {cmd::kSystemOptions},
         [](OpenApp&) {
             // The dialog is answered while the command is running; the hidden state then shows in
             // m_skip of the first system, which is the current one.
             modal::WhenShown<CSegOffsetDlg>([](CSegOffsetDlg& d) {
                 input::Toggle(d, "Hide system");
                 input::Press(d, "OK");
             });
         },
         [](OpenApp& a) { EXPECT_TRUE(a.doc->GetCurrentSection()->GetAt(0)->m_skip); },
         true},
        {"Staff font of a notation staff",
         {cmd::kChooseStaffFont},
         [](OpenApp&) {
             modal::WhenShown<QFontDialog>([](QFontDialog& f) {
                 f.setCurrentFont(QFont("DejaVu Serif", 14));
                 f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
             });
         },
         [](OpenApp& a) {
             EXPECT_EQ(a.doc->GetCurrentSection()->GetDefinition(0)->m_notationFont.m_face, CString("DejaVu Serif"));
         },
         true},
    };
    // Each row opens its own app and document, so the order of the rows does not matter and no
    // setting leaks into the next one.
    for (const Row& r : rows) {
        // Names the row in each failure below, since all rows fail on the same lines.
        SCOPED_TRACE(r.name);
        OpenApp a;
        ASSERT_TRUE(a.ok);
        if (r.before) r.before(a);
        // The setup may have marked the document as modified. Clearing the flag here makes a later
        // IsModified speak for the command alone.
        a.doc->SetModifiedFlag(false);
        // Taken after the setup, so undo is expected to return to the prepared document and not to
        // the one first opened.
        const std::string saved = window::DocumentBytes(*a.doc);
        // The depth is remembered instead of assumed to be 0, so steps pushed by the setup are not
        // undone in the loop below.
        const int undo = a.doc->m_undo.GetSize();
        for (int id : r.ids) RunCommand(a, id);
        // Runs before any undo, while the changes are still in place.
        r.after(a);
        if (!r.undoable) continue;
        // Must come before the undo loop: if the stack had not grown, that loop would do nothing.
        // The loop repeats because a row may push more than one step.
        ASSERT_GT(a.doc->m_undo.GetSize(), undo) << "the change is undoable";
        while (a.doc->m_undo.GetSize() > undo) RunCommand(a, cmd::kEditUndo);
        // The other sections' changes stay: only the current one was kept.
        if (r.ids[0] == cmd::kResetTablatureFonts || r.ids[0] == cmd::kApplyInstrumentToAllSections) continue;
        // Compares the document as bytes, so a change left behind in any field that is saved shows
        // up, even one that no row looks at.
        EXPECT_TRUE(window::SameBytes(window::DocumentBytes(*a.doc), saved)) << "undo gives the bytes back";
    }
}

// A marked area copied, then pasted: its chords once more at its start.
TEST(SectionCommands, AMarkedAreaIsCopiedAndPastedAtItsStart)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    // Nothing has been copied yet, so paste is off; after the copy the same check must turn
    // around.
    EXPECT_FALSE(Enabled(a, cmd::kPasteMarkedArea));
    PutCursor(*a.doc, 1);
    RunCommand(a, cmd::kBeginMarker);
    PutCursor(*a.doc, 2);
    RunCommand(a, cmd::kEndMarker);
    // Counts the first system only and serves as extra output if the total below is wrong.
    const size_t notes = Pitches(FirstVoice(*a.doc)).size();
    RunCommand(a, cmd::kCopyMarkedArea);
    ASSERT_TRUE(Enabled(a, cmd::kPasteMarkedArea));
    // Taken after the markers are set, so undoing the paste must bring the document back with its
    // markers.
    const std::string saved = window::DocumentBytes(*a.doc);
    RunCommand(a, cmd::kPasteMarkedArea);
    int all = 0;
    for (const CStaveArray* system : *a.doc->GetCurrentSection())
        all += static_cast<int>(Pitches(system->GetAt(0)->m_voice1).size());
    // Six systems of 16 notes are 96, and the marked chords 1 and 2 come once more, which makes
    // 98.
    EXPECT_EQ(all, 6 * 16 + 2) << notes;
    RunCommand(a, cmd::kEditUndo);
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(*a.doc), saved));
}

// A section saved as a template gives another document its format, and a
// new document holds the template's section alone; a damaged template
// changes nothing and says so.
TEST(Templates, SavedAppliedAndMadeIntoANewDocument)
{
    // One section of three systems with two instruments. The second instrument is the one given a
    // program of its own below.
    OpenApp a("source.plk", {3}, 2);
    ASSERT_TRUE(a.ok);
    // Both settings point to the test's own folder, so the list opened later offers just the one
    // template saved here.
    a.app.m_templatesFolder = a.dir.path();
    Profile::WriteString(Profile::kSection, "TemplatesPath", a.dir.path());
    CSystemArray* source = a.doc->GetCurrentSection();
    // These values differ from what a document starts with, so finding them elsewhere shows that
    // they came through the template. Staves per page belong to the section, systems per page to
    // the document.
    source->m_stavesPerPage = 5;
    source->GetDefinition(1)->m_midi.m_program = 41;
    a.doc->m_settings.m_pageSettings.m_systemsPerPage = 5;
    const QString path = a.dir.path() + "/duet";
    // The name is given without an extension; the command adds .pkt, as the check after it shows.
    a.prompts.files = {path};
    RunCommand(a, cmd::kSaveAsTemplate);
    ASSERT_TRUE(QFile::exists(path + ".pkt"));
    // Writing a template is not a change to the document, nor does it count as saving over it.
    EXPECT_FALSE(a.doc->IsModified());

    // Applied to a document of two sections of one part each.
    const std::string otherPath = window::SaveDocument(a.dir, "other.plk", {2, 2}, 2);
    CPellarkDoc* other = a.app.OpenDocumentFile(QString::fromStdString(otherPath));
    ASSERT_NE(other, nullptr);
    a.doc = other;
    // The handler checks the list before it presses the button, as the list is gone once the
    // command returns.
    modal::WhenShown<CTemplateList>([](CTemplateList& list) {
        EXPECT_EQ(list.List()->count(), 1);
        input::Press(list, "Apply selected template");
    });
    RunCommand(a, cmd::kApplyDocumentTemplate);
    // Applying a template passes on format and settings but keeps the target's own sections, and
    // both of them take the format.
    EXPECT_EQ(other->m_sections.GetSize(), 2);
    for (const CSystemArray* s : other->m_sections) {
        EXPECT_EQ(s->m_stavesPerPage, 5);
        EXPECT_EQ(s->GetDefinition(1)->m_midi.m_program, 41);
    }
    EXPECT_EQ(other->m_settings.m_pageSettings.m_systemsPerPage, 5);
    EXPECT_TRUE(other->IsModified());

    // A new document from it: one section, the template's.
    CPellarkDoc* made = a.app.OpenFromTemplate(path + ".pkt");
    // The checks below read through this pointer and through section 0, so both are asserted
    // before use.
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->m_sections.GetSize(), 1);
    const CSystemArray* s = made->m_sections.GetAt(0);
    EXPECT_EQ(s->m_titleBlock.m_text, CString("Section title"));
    EXPECT_EQ(s->m_definitions.GetSize(), 2);
    EXPECT_EQ(s->GetDefinition(1)->m_midi.m_program, 41);
    EXPECT_EQ(s->m_stavesPerPage, 5);
    // The count is neither the source's 3 systems nor its 5 staves per page.
    EXPECT_EQ(s->GetSize(), 8) << "as many empty systems as a new section's page holds";
    EXPECT_EQ(made->m_settings.m_pageSettings.m_systemsPerPage, 5);
    // A fresh document from a template counts as unmodified, although its settings were filled in.
    EXPECT_FALSE(made->IsModified());

    // Damaged: cut short.
    QFile file(path + ".pkt");
    // Opened for reading and writing so that the file can be cut in place; it must be closed again
    // before the app reads it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    // The number of open documents is taken first, to show that a failed load leaves no half-made
    // document behind.
    const size_t documents = a.app.Documents().size();
    // Older messages are dropped so that the first entry belongs to this attempt.
    a.prompts.messages.clear();
    EXPECT_EQ(a.app.OpenFromTemplate(path + ".pkt"), nullptr);
    EXPECT_EQ(a.app.Documents().size(), documents);
    ASSERT_FALSE(a.prompts.messages.empty());
    EXPECT_EQ(a.prompts.messages[0], "Unable to load template");
    // The earlier, successful apply left this flag set. It must be cleared for the check after the
    // failed one to mean anything.
    other->SetModifiedFlag(false);
    const std::string before = window::DocumentBytes(*other);
    a.prompts.messages.clear();
    // The list opens a second time, so its handler is set up again. The damaged file is still
    // offered there, and it is reading it that fails.
    modal::WhenShown<CTemplateList>([](CTemplateList& list) { input::Press(list, "Apply selected template"); });
    RunCommand(a, cmd::kApplyDocumentTemplate);
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(*other), before));
    EXPECT_FALSE(other->IsModified());
    ASSERT_FALSE(a.prompts.messages.empty());
    EXPECT_EQ(a.prompts.messages[0], "Unable to load template");
}

// All sections of one document copied and pasted into another; the buffer
// cleared leaves nothing to paste.
TEST(SectionBuffer, AllSectionsCopiedPasteIntoAnotherDocumentAndTheBufferClears)
{
    // The sections differ in length, 2, 3 and 4 systems, so a pasted one can be recognised by its
    // size as well as its title.
    OpenApp a("three.plk", {2, 3, 4}, 1);
    ASSERT_TRUE(a.ok);
    NameSections(*a.doc, {"One", "Two", "Three"});
    EXPECT_FALSE(Enabled(a, cmd::kClearSectionBuffer));
    RunCommand(a, cmd::kCopyAllSections);
    EXPECT_EQ(a.app.SectionBuffer().GetSize(), 3);
    EXPECT_TRUE(Enabled(a, cmd::kPasteAllSections));
    // Copying fills the application's buffer and leaves the document as it was.
    EXPECT_FALSE(a.doc->IsModified());

    const std::string otherPath = window::SaveDocument(a.dir, "other.plk", {1}, 1);
    CPellarkDoc* other = a.app.OpenDocumentFile(QString::fromStdString(otherPath));
    ASSERT_NE(other, nullptr);
    NameSections(*other, {"Own"});
    a.doc = other;
    // The paste asks a question, and the answer must be queued before the command runs.
    a.prompts.answers = {kAnswerNo}; // no reformatting
    RunCommand(a, cmd::kPasteAllSections);
    // The buffer holds them newest first, and they paste in its order.
    EXPECT_EQ(Titles(*other), (std::vector<std::string>{"Own", "Three", "Two", "One"}));
    // Index 1 is Three, the last of the source's sections, which came with its 4 systems.
    EXPECT_EQ(other->m_sections.GetAt(1)->GetSize(), 4);

    // Filled again first, so the clearing is tried on a buffer that holds something whatever the
    // paste left in it.
    RunCommand(a, cmd::kCopyAllSections);
    RunCommand(a, cmd::kClearSectionBuffer);
    EXPECT_TRUE(a.app.SectionBuffer().IsEmpty());
    // With the buffer empty, pasting one section, pasting all and clearing itself are all greyed.
    EXPECT_FALSE(Enabled(a, cmd::kPasteSection));
    EXPECT_FALSE(Enabled(a, cmd::kPasteAllSections));
    EXPECT_FALSE(Enabled(a, cmd::kClearSectionBuffer));
}

namespace {

// The point is in the viewport's coordinates, which the mouse events below expect. The tree must
// be laid out for it to be right, so the test shows the dialog and processes events before its
// first use.
QPoint ItemCentre(CMyTreeCtrl* tree, QTreeWidgetItem* item)
{
    return tree->visualItemRect(item).center();
}

// A drag of one item onto another with the mouse.
void Drag(CMyTreeCtrl* tree, QTreeWidgetItem* from, QTreeWidgetItem* onto)
{
    // The events go to the viewport, because that is the widget of an item view that receives the
    // mouse.
    QWidget* port = tree->viewport();
    // Both points are worked out before the press, while the tree is still at rest.
    const QPoint start = ItemCentre(tree, from), end = ItemCentre(tree, onto);
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    // A first move of 12 pixels, a little more than Qt's usual drag distance of 10, turns the
    // press into a drag. A move has no button of its own, hence NoButton, while LeftButton tells
    // that it is held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 12)), port->mapToGlobal(QPointF(start)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    // The second move brings the pointer over the target before the button is let go there.
    QMouseEvent over(QEvent::MouseMove, QPointF(end), port->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(port, &over);
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
}

// Reads the direct children of the root, which stand for the sections; the root itself is left
// out.
std::vector<std::string> TreeLabels(CSectionTreeDlg& d)
{
    std::vector<std::string> out;
    for (int i = 0; i < d.Root()->childCount(); ++i) out.push_back(d.Root()->child(i)->text(0).toStdString());
    return out;
}

// The document's own section list, whose lines begin with a number, as in "1. Fantasia".
std::vector<std::string> ListLines(const CPellarkDoc& doc)
{
    std::vector<std::string> out;
    for (int i = 0; i < doc.m_sectionList.GetSize(); ++i) out.push_back(doc.m_sectionList.GetAt(i).ToUtf8());
    return out;
}

} // namespace

// The section tree: dragged items move their sections, a click makes one
// current, an edited label renames it; the section list and the pages follow.
TEST(SectionTree, MovesRenamesAndSelectsSectionsAndTheListAndPagesFollow)
{
    // Pages of eight systems: sections of 17, 2, 9 and 1 systems.
    OpenApp a("tree.plk", {17, 2, 9, 1}, 1);
    ASSERT_TRUE(a.ok);
    NameSections(*a.doc, {"Fantasia", "Ballo", "Canzona", "Dance"});
    a.doc->m_settings.m_titlePage.m_sectionIndexPositions = 1;
    // Gives the first drag a step to remove, so that CanUndo being false afterwards says
    // something.
    a.doc->PushUndo();
    // All the checks on the tree sit inside the handler. If the dialog did not open they would be
    // skipped silently, and this flag is what would show it.
    bool shown = false;
    modal::WhenShown<CSectionTreeDlg>([&](CSectionTreeDlg& d) {
        shown = true;
        modal::ExpectEveryControlNamed(d);
        // Shown and laid out now, since the item positions for the mouse are needed at once.
        d.show();
        QApplication::processEvents();
        CMyTreeCtrl* tree = d.Tree();
        QTreeWidgetItem* root = d.Root();
        EXPECT_EQ(TreeLabels(d), (std::vector<std::string>{"Fantasia", "Ballo", "Canzona", "Dance"}));
        // The root stands for the document: a click on it changes nothing.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ItemCentre(tree, root));
        EXPECT_EQ(a.doc->m_sections.m_current, 0);

        // The third onto the first: it follows the first.
        Drag(tree, root->child(2), root->child(0));
        EXPECT_EQ(TreeLabels(d), (std::vector<std::string>{"Fantasia", "Canzona", "Ballo", "Dance"}));
        // Tree and document must agree after each move, because a row's index in the tree is
        // checked against the section's index.
        EXPECT_EQ(Titles(*a.doc), TreeLabels(d));
        EXPECT_FALSE(a.doc->CanUndo());
        EXPECT_EQ(a.doc->m_sections.m_current, 0) << "a drag does not choose";
        EXPECT_EQ(ListLines(*a.doc), (std::vector<std::string>{"1. Fantasia", "2. Canzona", "3. Ballo", "4. Dance"}));

        // The first onto the third: second, third, first, fourth.
        Drag(tree, root->child(0), root->child(2));
        EXPECT_EQ(Titles(*a.doc), (std::vector<std::string>{"Canzona", "Ballo", "Fantasia", "Dance"}));
        EXPECT_EQ(TreeLabels(d), Titles(*a.doc));

        // Dropped on itself or on the root: nothing moves.
        Drag(tree, root->child(1), root->child(1));
        Drag(tree, root->child(1), root);
        EXPECT_EQ(Titles(*a.doc), (std::vector<std::string>{"Canzona", "Ballo", "Fantasia", "Dance"}));

        // A click on an item makes its section current.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ItemCentre(tree, root->child(2)));
        EXPECT_EQ(a.doc->m_sections.m_current, 2);
        EXPECT_EQ(a.doc->GetCurrentSection()->m_titleBlock.m_text, CString("Fantasia"));

        // Renamed in place.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, ItemCentre(tree, root->child(1)));
        QApplication::processEvents();
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Selects the old label, so the typed text replaces it and is not added to it; Return then
        // commits the edit.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Balletto");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(Titles(*a.doc), (std::vector<std::string>{"Canzona", "Balletto", "Fantasia", "Dance"}));
        // The list line takes the new title and keeps its number, as the section did not move.
        EXPECT_EQ(ListLines(*a.doc)[1], "2. Balletto");

        // Sorted by title and applied.
        input::Toggle(d, "sorted");
        EXPECT_EQ(TreeLabels(d), (std::vector<std::string>{"Balletto", "Canzona", "Dance", "Fantasia"}));
        input::Press(d, "Apply sorted order");
        EXPECT_EQ(Titles(*a.doc), (std::vector<std::string>{"Balletto", "Canzona", "Dance", "Fantasia"}));
        // Off again: the tree in the document's new order.
        input::Toggle(d, "sorted");
        // Without sorting the tree shows the document's order, which by now is the sorted one, so
        // the labels stay as they were.
        EXPECT_EQ(TreeLabels(d), Titles(*a.doc));
        // Closes the dialog, which lets the command that opened it return.
        input::Press(d, "OK");
    });
    // The handler above runs inside this call, so the variables it holds by reference are still
    // alive.
    RunCommand(a, cmd::kViewSectionsTree);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(a.doc->IsModified());
    // The pages follow the order: sections of 1, 2, 1 and 3 pages.
    CPageDlg& page = a.doc->m_settings.m_pageSettings;
    // All sections are to be paged, each from a new page, so that every section has a start of its
    // own in m_pageStarts.
    page.m_printAllSections = 1;
    page.m_newPageOnNewSection = 1;
    Paginate(*a.doc, true);
    std::vector<int> starts;
    for (int i = 0; i < a.doc->m_pageStarts.GetSize(); ++i) starts.push_back(static_cast<int>(a.doc->m_pageStarts[i]));
    // At eight systems a page, 2, 9, 1 and 17 systems take 1, 2, 1 and 3 pages. Adding these up
    // gives the starts 0, 1, 3 and 4, counted from 0.
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 3, 4}));
    std::vector<int> systems;
    for (const CSystemArray* s : a.doc->m_sections) systems.push_back(s->GetSize());
    // The lengths moved with the titles: Fantasia, first at the outset, is now last with its 17
    // systems.
    EXPECT_EQ(systems, (std::vector<int>{2, 9, 1, 17}));
}

// Every command of these menus is in the command table and its menu, found
// by its caption as a screen reader finds it.
TEST(SectionCommands, EveryCommandIsInItsMenuByItsCaption)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    // Ids whose captions must be reachable from the menu bar; a new command of these menus needs a
    // line here to be covered.
    const int ids[] = {cmd::kLinearMode,
                       cmd::kMoveSection,
                       cmd::kResetTablatureFonts,
                       cmd::kAlignDataVertically,
                       cmd::kClearChordChart,
                       cmd::kTransposeOctave,
                       cmd::kCopyVoice,
                       cmd::kPasteVoice,
                       cmd::kApplyInstrumentToAllSections,
                       cmd::kFewerStavesPerPage,
                       cmd::kMoreStavesPerPage,
                       cmd::kEditInstrumentTuning,
                       cmd::kRecalculateNotationAll,
                       cmd::kFormatAlterations,
                       cmd::kSaveAsTemplate,
                       cmd::kApplyDocumentTemplate,
                       cmd::kCopyAllSections,
                       cmd::kClearSectionBuffer,
                       cmd::kPasteSection,
                       cmd::kPasteAllSections,
                       cmd::kBeginMarker,
                       cmd::kEndMarker,
                       cmd::kCopyMarkedArea,
                       cmd::kPasteMarkedArea,
                       cmd::kDeleteMarkedArea,
                       cmd::kRemoveMarkedZone,
                       cmd::kViewSectionsTree,
                       cmd::kAddNewPage,
                       cmd::kBarsPerSystem,
                       cmd::kTransposeInstrument,
                       cmd::kAddInstrument,
                       cmd::kImportDefaultInstrument,
                       cmd::kDeleteInstrument,
                       cmd::kDeleteSection,
                       cmd::kChooseStaffFont,
                       cmd::kCreatePolyphonicInstrument,
                       cmd::kSwitchNoteVoice,
                       cmd::kNotesUpAString,
                       cmd::kNotesDownAString,
                       cmd::kSystemOptions,
                       cmd::kDynamicLegato,
                       cmd::kRightHandIndex};
    // Captions are gathered once from the whole menu bar and then looked up for each id.
    std::set<QString> captions;
    // A std::function, because the lambda calls itself by name for submenus. It holds itself by
    // reference, so it must live as long as the walk.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            // An entry that opens a submenu is walked into and its own title is not kept; the set
            // holds the captions of the entries that end a path.
            if (item->menu())
                walk(item->menu());
            else
                captions.insert(item->text().remove('&'));
        }
    };
    // Actions on the bar without a menu are passed over.
    for (QAction* top : a.app.MainFrame()->menuBar()->actions())
        if (top->menu()) walk(top->menu());
    for (int id : ids) {
        const CommandInfo* row = CommandTable::Builtin().Find(id);
        // Asserted because the checks that follow read through the pointer.
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->status.empty()) << id;
        EXPECT_FALSE(row->AccessibleName().empty()) << id;
        // The & that marks a shortcut letter is removed on both sides, so a caption matches
        // wherever its mark stands.
        EXPECT_TRUE(captions.count(QString::fromStdString(row->text).remove('&'))) << id << " " << row->text;
    }
}
