/*
 * Checks a chart of chords that are each found by a letter: searching, proposing and assigning
 * letters, copying, archiving and writing XML. The helpers build chords and tag them with an event
 * of type 2 whose value1 is the letter; the searches go by that event, not by the chord's text.
 * Assigning a letter works on a copy and may first ask through prompts, which are shared by the
 * whole program and so are installed only for the length of a test. Store turns a chart into
 * bytes, which the archive tests compare, load again, cut short or damage.
 */
#include "model/alfabeto/Alfabeto.h"

#include "framework/core/Version.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "model/chords/MetaEvent.h"
#include "support/XmlLint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A chord of notes (pitch code, course), with the given name.
nChord* MakeChord(const CString& name, std::initializer_list<std::pair<int, int>> notes)
{
    // The chord is handed out as a raw pointer. Callers either add it to a chart's m_chords or
    // hold it in a unique_ptr.
    auto* c = new nChord;
    c->text = name;
    for (auto [pitch, course] : notes) {
        auto* n = new nNotes;
        n->pitch = static_cast<BYTE>(pitch);
        n->course = static_cast<BYTE>(course);
        c->notes.Add(n);
    }
    return c;
}

// The name goes into both the chord's text and the event's text, so tests that need to tell the
// two apart have to build the chord by hand. One note is supplied when none is given.
nChord* Tagged(WORD letter, const CString& name, std::initializer_list<std::pair<int, int>> notes = {{80, 0}})
{
    nChord* c = MakeChord(name, notes);
    c->events.Add(new CMetaEvent(CAlfabeto::kLetterType, name, letter, 0, 0));
    return c;
}

// Installs prompts for one test and removes them afterwards.
struct PromptScope {
    explicit PromptScope(AlfabetoPrompts p) { SetAlfabetoPrompts(std::move(p)); }
    // Empty prompts go back in even when an ASSERT leaves the test early. The installed lambdas
    // refer to local variables of the test and must not outlive them.
    ~PromptScope() { SetAlfabetoPrompts({}); }
};

// Only the first event of type 2 counts. The chord "two tags" has an 'A' in a type 5 event and
// another in its second type 2 event, yet it is found under 'C' alone, so the search for 'A' goes
// on to index 2.
TEST(AlfabetoChart, FindsTheFirstChordByItsFirstLetterEvent)
{
    CAlfabeto chart;
    chart.m_chords.Add(MakeChord(u"untagged", {{80, 0}}));
    nChord* twoTags = MakeChord(u"two tags", {{80, 0}});
    twoTags->events.Add(new CMetaEvent(5, u"caption", 'A', 0, 0));
    twoTags->events.Add(new CMetaEvent(2, u"", 'C', 0, 0));
    twoTags->events.Add(new CMetaEvent(2, u"", 'A', 0, 0)); // not the first: passed by
    chart.m_chords.Add(twoTags);
    chart.m_chords.Add(Tagged('A', u"first A"));
    chart.m_chords.Add(Tagged('A', u"second A"));

    int index = -1;
    EXPECT_EQ(chart.FindChordByLetter('A', index), chart.GetChord(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(chart.FindChordByLetter('C', index), twoTags);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(chart.FindChordByLetter('Z', index), nullptr);
    // After a failed search the index equals the number of chords, here 4, so it must not be used
    // to fetch a chord.
    EXPECT_EQ(index, 4);
}

TEST(AlfabetoChart, ProposedLettersAndTypedLetters)
{
    CAlfabeto chart;
    EXPECT_EQ(chart.ProposeLetter(), 'A');
    // The letters go in out of order to show that the proposal does not depend on the position of
    // the chords: with A, C and B taken, D comes next.
    for (WORD l : {'A', 'C', 'B'}) chart.m_chords.Add(Tagged(l, u""));
    EXPECT_EQ(chart.ProposeLetter(), 'D');
    // Fills the rest of the alphabet. With all 26 letters used, the proposal moves on to the plus
    // sign.
    for (WORD l = 'D'; l <= 'Z'; ++l) chart.m_chords.Add(Tagged(l, u""));
    EXPECT_EQ(chart.ProposeLetter(), CAlfabeto::kPlusLetter);

    // The plus sign is kept as 91, the code of '[' and the one right after 'Z', so both characters
    // give the same letter. Small letters become capitals. Digits, accented letters and the
    // backslash, whose code is 92, give 0 for no letter.
    const std::pair<char16_t, WORD> typed[] = {{u'+', 91}, {u'[', 91},     {u'e', 'E'}, {u'Q', 'Q'},
                                               {u'1', 0},  {u'\u00e9', 0}, {u'\\', 0}};
    for (auto [ch, letter] : typed) EXPECT_EQ(CAlfabeto::LetterFromTyped(ch), letter) << int(ch);
    EXPECT_EQ(CAlfabeto::GetLetterText(91), CString("+"));
    EXPECT_EQ(CAlfabeto::GetLetterText('G', true), CString("G*"));
}

// RunForChord fills m_letter and m_chordName, calls the third prompt and assigns the letter only
// if that returns true. The prompt sees the chart by reference, so what it writes to m_letter
// replaces the proposal.
TEST(AlfabetoChart, RunForChordProposesAndAssigns)
{
    CAlfabeto chart;
    for (WORD l : {'A', 'B', 'C'}) chart.m_chords.Add(Tagged(l, u""));
    std::unique_ptr<nChord> chord(MakeChord(u"E minor", {{82, 0}, {85, 1}}));

    CString shownLetter, shownName;
    bool accept = false;
    char16_t typed = 0;
    // The lambda reads accept and typed anew at each call, so the test steers later runs by
    // changing these variables without installing new prompts.
    PromptScope scope({nullptr, nullptr, [&](CAlfabeto& c) {
                           shownLetter = c.m_letter;
                           shownName = c.m_chordName;
                           if (typed) c.m_letter = CString(typed);
                           return accept;
                       }});

    // The prompt refuses, so the result is 0 and the chart keeps its three chords, although the
    // proposal D was shown.
    EXPECT_EQ(chart.RunForChord(*chord), 0);
    EXPECT_EQ(shownLetter, CString("D"));
    EXPECT_EQ(shownName, CString("E minor"));
    EXPECT_EQ(chart.GetCount(), 3);

    accept = true;
    EXPECT_EQ(chart.RunForChord(*chord), 1);
    nChord* d = chart.FindChordByLetter('D');
    ASSERT_NE(d, nullptr);
    // The chart holds a copy. The caller still owns its own chord, which gets no letter event from
    // the assignment.
    EXPECT_NE(d, chord.get());
    EXPECT_EQ(d->notes.GetSize(), 2);
    // The new letter event carries the name of the dialog's field.
    EXPECT_EQ(d->events.FindType(2)->text, CString("E minor"));
    EXPECT_TRUE(chord->events.IsEmpty());

    // D is taken by now, and the typed plus sign overrides whatever is proposed. It has to arrive
    // in the event as 91 and be shown as "+" again.
    typed = u'+';
    EXPECT_EQ(chart.RunForChord(*chord), 1);
    ASSERT_NE(chart.FindChordByLetter(91), nullptr);
    EXPECT_EQ(CAlfabeto::GetLetterText(static_cast<WORD>(chart.FindChordByLetter(91)->events.FindType(2)->value1)),
              CString("+"));
}

// Goes through the three outcomes for a used letter in turn: no prompt installed, the answer no,
// and the answer yes. The replacement comes with a letter of its own, 'Q', which must not survive
// in the chart's copy.
TEST(AlfabetoChart, AssigningAUsedLetterAsksFirst)
{
    CAlfabeto chart;
    chart.m_chords.Add(Tagged('A', u"old A"));
    chart.m_chords.Add(Tagged('B', u"B"));
    nChord* oldA = chart.GetChord(0);
    std::unique_ptr<nChord> replacement(Tagged('Q', u"new A"));

    // No question can be asked: the chord already there stays.
    EXPECT_EQ(chart.AssignLetter('A', *replacement), 0);

    bool answer = false;
    CString askedText, askedCaption;
    PromptScope scope({[&](const CString& text, const CString& caption) {
                           askedText = text;
                           askedCaption = caption;
                           return answer;
                       },
                       nullptr, nullptr});
    // A refusal leaves the very same chord object in place, which the pointer kept in oldA proves.
    EXPECT_EQ(chart.AssignLetter('A', *replacement), 0);
    EXPECT_EQ(askedText, CString("Do you want to replace the existing chord chart?"));
    EXPECT_EQ(askedCaption, CString("Letter is already assigned"));
    EXPECT_EQ(chart.GetCount(), 2);
    EXPECT_EQ(chart.FindChordByLetter('A'), oldA);

    answer = true;
    // The count stays at 2 because the new chord takes the place of the old one instead of being
    // added next to it.
    EXPECT_EQ(chart.AssignLetter('A', *replacement), 1);
    EXPECT_EQ(chart.GetCount(), 2);
    nChord* a = chart.FindChordByLetter('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, CString("new A"));
    // The copy's own letter event is retagged, not doubled.
    EXPECT_EQ(a->events.GetSize(), 1);
    // Retagging is done on the copy, so the caller's chord still carries 'Q'.
    EXPECT_EQ(replacement->events.FindType(2)->value1, 'Q');
}

// The target starts with a chord 'Z' to show that copying replaces its content and does not add to
// it. The switch, the scale and the font go along with the chords.
TEST(AlfabetoChart, CopyToMakesIndependentChords)
{
    CAlfabeto source;
    source.m_chords.Add(Tagged('A', u"A"));
    source.m_chords.Add(Tagged('[', u"plus"));
    source.m_switch = 0;
    source.m_scale = 80.0;
    // The size is given in tenths of a point: 140 is described as "Size 14".
    source.m_font.SetFaceAndSize(u"Georgia", 140);
    CAlfabeto target;
    target.m_chords.Add(Tagged('Z', u"gone"));
    EXPECT_EQ(source.CopyTo(target), 1);
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_NE(target.GetChord(0), source.GetChord(0));
    EXPECT_EQ(target.GetChord(1)->text, CString("plus"));
    EXPECT_EQ(target.FindChordByLetter('Z'), nullptr);
    EXPECT_EQ(target.m_switch, 0);
    EXPECT_EQ(target.m_scale, 80.0);
    EXPECT_EQ(target.m_font.GetDescription(), CString("Georgia - Size 14"));
    // Copying a chart onto itself must succeed and keep both chords; emptying the target first
    // would lose them.
    EXPECT_EQ(source.CopyTo(source), 1);
    EXPECT_EQ(source.GetCount(), 2);
}

// The chart is taken by non-const reference because the same Serialize both stores and loads.
std::vector<BYTE> Store(CAlfabeto& chart)
{
    std::vector<BYTE> out;
    CArchive ar(CArchive::store, out);
    chart.Serialize(ar);
    return out;
}

TEST(AlfabetoArchive, FontThenChordsThenSwitch)
{
    CAlfabeto empty;
    empty.m_switch = 7;
    std::vector<BYTE> fontBytes;
    {
        CArchive ar(CArchive::store, fontBytes);
        empty.m_font.Serialize(ar);
    }
    std::vector<BYTE> expected = fontBytes;
    // What follows the font in an empty chart: two bytes for the chord count 0, then m_switch as a
    // four-byte number with the low byte first, so 7 is 07 00 00 00.
    expected.insert(expected.end(), {0x00, 0x00, 0x07, 0x00, 0x00, 0x00});
    EXPECT_EQ(Store(empty), expected);

    CAlfabeto chart;
    chart.m_chords.Add(Tagged('A', u"A major", {{80, 0}, {84, 1}, {87, 2}}));
    chart.m_chords.Add(Tagged('[', u"kept under plus"));
    chart.m_switch = 0;
    chart.m_font.SetFaceAndSize(u"Georgia", 160);
    const std::vector<BYTE> stored = Store(chart);

    CAlfabeto back;
    {
        CArchive in(stored.data(), stored.size());
        back.Serialize(in);
        // Loading must use up exactly what storing wrote. A leftover byte would shift everything
        // that comes after the chart in a larger archive.
        EXPECT_EQ(in.BytesRemaining(), 0u);
    }
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.m_switch, 0);
    EXPECT_EQ(back.m_font.GetFaceName(), CString("Georgia"));
    ASSERT_NE(back.FindChordByLetter('A'), nullptr);
    EXPECT_EQ(back.FindChordByLetter('A')->notes.GetSize(), 3);
    EXPECT_EQ(back.FindChordByLetter(91)->text, CString("kept under plus"));
}

TEST(AlfabetoArchive, DamagedChartsAreRefusedOrCleaned)
{
    CAlfabeto empty;
    std::vector<BYTE> bytes = Store(empty);
    // Two null chord references in place of the empty list.
    bytes.erase(bytes.end() - 6, bytes.end());
    bytes.insert(bytes.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
    CAlfabeto back;
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    // Null references are dropped while loading, so the later search meets no null chord.
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ(back.FindChordByLetter('A'), nullptr);

    // Half of the four-byte switch is now missing, and running out of data must raise the
    // exception.
    bytes.erase(bytes.end() - 2, bytes.end());
    CAlfabeto cut;
    CArchive in2(bytes.data(), bytes.size());
    EXPECT_THROW(cut.Serialize(in2), CArchiveException);
}

// Every cut and every damaged byte of a stored chart loads or ends in the
// archive exception, and a chart that loads can be searched.
TEST(AlfabetoArchive, CutAndDamagedCopiesFailCleanly)
{
    CAlfabeto chart;
    chart.m_chords.Add(Tagged('A', u"A", {{80, 0}, {84, 1}}));
    chart.m_chords.Add(Tagged('B', u"B", {{82, 2}}));
    const std::vector<BYTE> full = Store(chart);
    ArchiveVersionScope scope{CString("9.7.5.4")};
    // Tries every shorter length from 0 up, but not the full one, which would load. Each cut must
    // throw, so no byte at the end of the archive is optional.
    for (size_t n = 0; n < full.size(); ++n) {
        CAlfabeto back;
        CArchive in(full.data(), n);
        EXPECT_THROW(back.Serialize(in), CArchiveException) << n;
    }
    for (size_t i = 0; i < full.size(); ++i) {
        // Loading may succeed here, for instance when the byte already had the value written over
        // it. Both outcomes are accepted, but an exception of another type is not caught and fails
        // the test.
        for (BYTE b : {BYTE(0x00), BYTE(0xFF), BYTE(0x7F)}) {
            std::vector<BYTE> damaged = full;
            damaged[i] = b;
            CAlfabeto back;
            CArchive in(damaged.data(), damaged.size());
            try {
                back.Serialize(in);
                // The search goes through the loaded chords and their events, so a null or broken
                // entry left by the damaged data would show up here.
                back.FindChordByLetter('Z');
            } catch (const CArchiveException&) {
            }
        }
    }
}

TEST(AlfabetoXml, EmptyChartWritesNothing)
{
    XMLWriter w;
    w.OpenInMemory();
    const std::string before = w.GetText();
    CAlfabeto chart;
    // No fret function is passed, since without chords there is no note to ask it about.
    chart.WriteXml(w, nullptr);
    EXPECT_EQ(w.GetText(), before);
}

// Opened in binary mode so that line ends are compared as they stand in the file on every
// platform.
std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The chords go in as B, plus and A, but must come out as A, then B. The plus chord is not written
// at all, and the size of 3 is still the count of the whole chart.
TEST(AlfabetoXml, ChordsInLetterOrderWithEscapedNames)
{
    CAlfabeto chart;
    chart.m_font.SetFaceAndSize(u"Times & <Roman>", 120);
    chart.m_chords.Add(Tagged('B', u"B \"flat\" & <sharp>", {{84, 1}}));
    chart.m_chords.Add(Tagged('[', u"plus chord"));
    chart.m_chords.Add(Tagged('A', u"\u0391 \u03bc\u03b5\u03af\u03b6\u03c9\u03bd", {{80, 0}, {83, 2}}));
    // A simple rule to make the expected frets easy to follow: pitch 83 on course 2 gives 83 - 80
    // - 2 = 1, and pitch 84 on course 1 gives 3.
    auto fretOf = [](int pitch, int course) { return pitch - 80 - course; };

    const auto path = std::filesystem::path(CORVIN_BUILD_DIR) / "alfabeto-test" / "chart.xml";
    std::filesystem::create_directories(path.parent_path());
    {
        XMLWriter w(u"CorvinTabXML");
        ASSERT_TRUE(w.Open(path.string()));
        w.OpenElement(u"instrument");
        chart.WriteXml(w, fretOf);
        w.CloseElement(u"instrument");
        // The writer is closed before the file is read back, so that its whole text is on disk.
        ASSERT_TRUE(w.Close());
    }
    const std::string text = ReadFile(path);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "\t<instrument>\n"
        "\t\t<alfabeto size=\"3\" class=\"Italian Baroque\" >"
        "\t\t<alfabeto-font face=\"Times &amp; &lt;Roman&gt;\" size=\"12\" weight=\"light\" style=\"normal\" "
        "charset=\"ANSI\" family=\"Roman\" color=\"#006400\"  />\n"
        "\n\t\t\t<alfabeto-chord identifier=\"A\" description=\"\xce\x91 "
        "\xce\xbc\xce\xb5\xce\xaf\xce\xb6\xcf\x89\xce\xbd\" >"
        "\t\t\t<string index=\"0\" pitch=\"80\" fret=\"0\"  />\n"
        "\t\t\t<string index=\"2\" pitch=\"83\" fret=\"1\"  />\n"
        "</alfabeto-chord>\n"
        "\t\t\t<alfabeto-chord identifier=\"B\" description=\"B &quot;flat&quot; &amp; &lt;sharp&gt;\" >"
        "\t\t\t<string index=\"1\" pitch=\"84\" fret=\"3\"  />\n"
        "</alfabeto-chord>\n"
        "\t\t</alfabeto>\n"
        "\t</instrument>\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find("plus chord"), std::string::npos);
    // The skip comes after the exact comparison, so a wrong text is reported even where xmllint is
    // not installed.
    if (!XmlLintAvailable()) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(XmlLintAccepts(path.string())) << XmlLintMessage();
}

} // namespace
