#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"

#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

class AnswerPrompt : public IPrompt {
public:
    explicit AnswerPrompt(int answer) : m_answer(answer) { SetPrompt(this); }
    ~AnswerPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        asked.push_back(text.ToUtf8());
        return m_answer;
    }
    std::vector<std::string> asked;

private:
    int m_answer;
};

// The state of a section as its archive holds it, after one reading: loading
// settles a section (caption modes, the bar lines of the timing pass), and
// a snapshot is such a reading.
Bytes State(CSystemArray& s)
{
    std::unique_ptr<CSystemArray> read = LoadSectionFromMemory(SaveObjectToMemory(s));
    return read ? Store(*read) : Bytes();
}

// One edit as a command makes it: snapshot first, then the change.
void Edit(CPellarkDoc& doc, int n)
{
    doc.PushUndo();
    CInstrument& part = *doc.GetCurrentInstrument();
    part.GetCurrentStave()->m_cursor.x = part.m_voice1.GetSize();
    nChord* c = part.GetChordAtCursor(true);
    c->rhythm = static_cast<WORD>(n & 7);
    c->text = CString::FromNumber(n);
}

struct Doc {
    CPellarkDoc doc;
    explicit Doc(int depth = 24) : doc(depth)
    {
        for (int i = 0; i < 2; ++i) doc.m_sections.Add(new CSystemArray);
        for (CSystemArray* s : doc.m_sections) s->GetDefinition(0)->SetName(CString("Lute"));
    }
};

TEST(Undo, SequencesRestoreEveryState)
{
    Doc d;
    CPellarkDoc& doc = d.doc;
    std::vector<Bytes> states{State(*doc.GetCurrentSection())};
    for (int i = 1; i <= 4; ++i) {
        Edit(doc, i);
        states.push_back(State(*doc.GetCurrentSection()));
    }
    EXPECT_FALSE(doc.CanRedo());
    for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(doc.CanUndo());
        doc.OnEditUndo();
        EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), states[static_cast<size_t>(i)]), "") << i;
    }
    EXPECT_FALSE(doc.CanUndo());
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(doc.CanRedo());
        doc.OnEditRedo();
        EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), states[static_cast<size_t>(i)]), "") << i;
    }
    EXPECT_FALSE(doc.CanRedo());
    // Undo twice, redo twice: back where it was.
    doc.OnEditUndo();
    doc.OnEditUndo();
    doc.OnEditRedo();
    doc.OnEditRedo();
    EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), states[4]), "");
    EXPECT_TRUE(doc.IsModified());
}

TEST(Undo, ANewEditOrASectionSwitchEndsRedo)
{
    Doc d;
    CPellarkDoc& doc = d.doc;
    Edit(doc, 1);
    Edit(doc, 2);
    doc.OnEditUndo();
    ASSERT_TRUE(doc.CanRedo());
    Edit(doc, 5); // another edit: the redo state belongs to the old one
    EXPECT_FALSE(doc.CanRedo());
    doc.OnEditUndo();
    ASSERT_TRUE(doc.CanRedo());
    ASSERT_EQ(doc.SetCurrentSection(1), 1);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
}

// A snapshot whose bytes do not read back is dropped by the undo that
// meets it, and nothing else changes: the section, the other steps.
TEST(Undo, ASnapshotThatDoesNotReadChangesNothing)
{
    Doc d;
    CPellarkDoc& doc = d.doc;
    const Bytes start = State(*doc.GetCurrentSection());
    Edit(doc, 1);
    const Bytes one = State(*doc.GetCurrentSection());
    Edit(doc, 2);
    const Bytes two = State(*doc.GetCurrentSection());
    doc.OnEditUndo();
    ASSERT_EQ(doc.m_redo.GetSize(), 1);
    const auto unreadable = [] { return std::make_unique<CSectionSnapshot>(std::vector<BYTE>{1, 2, 3}); };

    doc.m_undo.Push(unreadable());
    doc.OnEditUndo();
    EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), one), "");
    EXPECT_EQ(doc.m_undo.GetSize(), 1);
    EXPECT_EQ(doc.m_redo.GetSize(), 1);

    // From the redo stack: the step below it stays a redo step.
    doc.m_redo.Push(unreadable());
    doc.OnEditRedo();
    EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), one), "");
    EXPECT_EQ(doc.m_undo.GetSize(), 1);
    ASSERT_EQ(doc.m_redo.GetSize(), 1);
    doc.OnEditRedo();
    EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), two), "");
    doc.OnEditUndo();
    doc.OnEditUndo();
    EXPECT_EQ(FirstDifference(State(*doc.GetCurrentSection()), start), "");
    EXPECT_FALSE(doc.CanUndo());
}

TEST(Undo, DepthAndTheRedoHalf)
{
    Doc d(5);
    CPellarkDoc& doc = d.doc;
    for (int i = 0; i < 9; ++i) Edit(doc, i);
    EXPECT_EQ(doc.m_undo.GetSize(), 5);
    for (int i = 0; i < 5; ++i) doc.OnEditUndo();
    EXPECT_EQ(doc.m_redo.GetSize(), 2);
    EXPECT_FALSE(doc.CanUndo());
}

TEST(Undo, CursorComesBackWhereItFits)
{
    Doc d;
    CPellarkDoc& doc = d.doc;
    Edit(doc, 1);
    CSystemArray& s = *doc.GetCurrentSection();
    s.m_currentSystem = 3;
    doc.GetCurrentStave()->m_cursor = CPoint(0, 4);
    doc.OnEditUndo();
    EXPECT_EQ(doc.GetCurrentSection()->m_currentSystem, 3);
    EXPECT_EQ(doc.GetCurrentStave()->m_cursor, CPoint(0, 4));
}

TEST(Undo, PositionThatDoesNotFitKeepsTheSnapshotsOwn)
{
    // More systems now than in the snapshot: its own system stays, and only
    // the cursor pair comes back.
    Doc d;
    CPellarkDoc& doc = d.doc;
    Edit(doc, 1);
    CSystemArray& s = *doc.GetCurrentSection();
    const int systems = s.GetSize();
    s.AddSystem(0);
    s.AddSystem(0);
    s.m_currentSystem = systems + 1;
    doc.GetCurrentStave()->m_cursor = CPoint(0, 4);
    doc.OnEditUndo();
    EXPECT_EQ(doc.GetCurrentSection()->GetSize(), systems);
    EXPECT_EQ(doc.GetCurrentSection()->m_currentSystem, 0);
    EXPECT_EQ(doc.GetCurrentStave()->m_cursor, CPoint(0, 4));

    // A section without systems has no position to note: the snapshot's own
    // cursor stays, and nothing throws.
    Edit(doc, 2);
    CSystemArray& snapshot = *doc.m_undo.GetAt(0);
    const CPoint before = snapshot.GetAt(snapshot.m_currentSystem)->GetAt(0)->GetCurrentStave()->m_cursor;
    doc.GetCurrentSection()->RemoveAll();
    EXPECT_NO_THROW(doc.OnEditUndo());
    ASSERT_GT(doc.GetCurrentSection()->GetSize(), 0);
    EXPECT_EQ(doc.GetCurrentStave()->m_cursor, before);
}

TEST(SectionBuffer, LeavingALinearSectionLaysItOutAgain)
{
    // A switch and a paste both leave the current section: in linear mode it
    // goes back to its page layout, and the mode ends.
    for (const char* way : {"switch", "paste"}) {
        SCOPED_TRACE(way);
        Doc d;
        CPellarkDoc& doc = d.doc;
        CInstrument& part = *doc.GetCurrentInstrument();
        for (int i = 0; i < 45; ++i) {
            part.GetCurrentStave()->m_cursor.x = part.m_voice1.GetSize();
            part.GetChordAtCursor(true)->rhythm = 3;
        }
        CSystemArray* linear = doc.GetCurrentSection();
        auto firstSystemChords = [&] { return linear->GetAt(0)->GetAt(0)->m_voice1.GetSize(); };
        ASSERT_GE(firstSystemChords(), 45);
        doc.m_settings.m_linearMode = 1;
        if (std::string(way) == "switch") {
            ASSERT_EQ(doc.SetCurrentSection(1), 1);
        } else {
            CUndoSectionArray buffer(12);
            doc.m_sections.GetAt(1)->PushUndo(buffer);
            AnswerPrompt no(kAnswerNo);
            doc.OnPasteSection(buffer);
            EXPECT_EQ(doc.m_sections.m_current, 1);
        }
        EXPECT_EQ(doc.m_settings.m_linearMode, 0);
        EXPECT_LT(firstSystemChords(), 45);
    }
}

TEST(SectionBuffer, PasteNewestFirstAndReformat)
{
    Doc d;
    CPellarkDoc& doc = d.doc;
    CUndoSectionArray buffer(12);
    for (const char* title : {"A", "B", "C"}) {
        doc.GetCurrentSection()->m_titleBlock.m_text = title;
        doc.OnCopySection(buffer);
    }
    ASSERT_EQ(buffer.GetSize(), 3);
    {
        AnswerPrompt no(kAnswerNo);
        doc.OnPasteSection(buffer);
        EXPECT_EQ(no.asked, (std::vector<std::string>{"Reformat data to match this document?"}));
    }
    EXPECT_TRUE(buffer.IsEmpty());
    ASSERT_EQ(doc.m_sections.GetSize(), 5);
    std::vector<std::string> titles;
    for (CSystemArray* s : doc.m_sections) titles.push_back(s->m_titleBlock.m_text.ToUtf8());
    EXPECT_EQ(titles, (std::vector<std::string>{"C", "C", "B", "A", "New section"}));
    EXPECT_EQ(doc.m_sections.m_current, 3);
    EXPECT_EQ(doc.m_sections.GetAt(3)->m_position, 3);
    {
        AnswerPrompt yes(kAnswerYes);
        doc.OnPasteSection(buffer); // nothing left to paste
        EXPECT_TRUE(yes.asked.empty());
    }

    // With Yes, the pasted section's first definition takes the current one's settings.
    CSystemArray& current = *doc.GetCurrentSection();
    current.m_stavesPerPage = 3;
    current.GetDefinition(0)->SetName(CString("Theorbo"));
    auto* two = new CSystemArray;
    two->AddInstrument(new CInstrumentDlg);
    two->GetDefinition(1)->SetName(CString("Viol"));
    two->PushUndo(buffer);
    delete two;
    AnswerPrompt yes(kAnswerYes);
    doc.OnPasteSection(buffer);
    CSystemArray& pasted = *doc.GetCurrentSection();
    EXPECT_EQ(pasted.m_stavesPerPage, 3);
    EXPECT_EQ(pasted.GetDefinition(0)->GetName(), "Theorbo");
    EXPECT_EQ(pasted.GetDefinition(1)->GetName(), "Viol");
}

} // namespace
