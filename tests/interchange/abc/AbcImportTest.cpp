// ABC tunes into sections: what each small tune gives, and what bad input
// does to the document (nothing).
#include "interchange/abc/AbcImport.h"
#include "interchange/ft2/Ft2Import.h"
#include "interchange/tabrite/TabriteImport.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "model/score/Score.h"
#include "support/ArchiveFixtures.h"
#include "support/RecordingPrompt.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using fixtures::RecordingPrompt;
using fixtures::Store;

// A new document whose one instrument is a six-course guitar in standard tuning.
void NewDocument(CPellarkDoc& doc)
{
    // The added section takes index 0 and becomes the current one, so sections made by an import
    // begin at index 1. The tests that read GetAt(1) or loop from 1 rely on this.
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    static const int tuning[6] = {40, 45, 50, 55, 59, 64};
    // The pitches run from the lowest course up, while the course numbers in the expected texts
    // run from the highest down: 72/0 is the course tuned to 64 at fret 8, 60/1 the one tuned to
    // 59 at fret 1, 48/4 the one tuned to 45 at fret 3.
    doc.GetCurrentSection()->GetDefinition(0)->m_tab.GetTuning().SetFromPitches(6, tuning);
    Store(doc); // a new document's first store fills tables that later stores keep
}

// A key change the slot carries: "K+2" two sharps, "K-1" one flat, "K0" none.
std::string KeyChange(const nChord& c)
{
    // Three facts share value3: 256 marks a key change, 16 chooses sharps over flats, and the low
    // four bits hold the count. So 256+16+2 gives K+2 and 256+5 gives K-5. An event without the
    // 256 bit yields an empty string, which Describe takes as no key change.
    const CMetaEvent* e = c.events.FindType(MetaType::ClefChange);
    if (!e || !(e->value3 & 256)) return std::string();
    const int count = e->value3 & 15;
    return "K" + (count == 0 ? std::string("0") : (e->value3 & 16 ? "+" : "-") + std::to_string(count));
}

// One part's music over all systems: "|" a bar line, written or placed by the
// timing at the end of a full bar ("|:" begin and ":|" end of a repeat, ":|:" both, "||"
// a double bar), "K+2" a key change ("|K+2" on a bar line), "T3/4" a time
// signature, "z192" a rest of
// 192 ticks, "67/2:192" a note of pitch 67 on course 2 lasting 192 ticks
// ("~" before it when it continues a tie), notes of a chord joined by "+".
std::string Describe(const CSystemArray& s, int part)
{
    // One stream collects the words of the whole section, so a tune reads as one line of text
    // wherever the layout breaks it into systems.
    std::ostringstream o;
    for (const CStaveArray* system : s) {
        for (const nChord* c : system->GetAt(part)->m_voice1) {
            // Empty slots and the continuation bars of system breaks print nothing; otherwise the
            // expected texts would change with the place where a system ends.
            if (!c || c->IsContinuationBar()) continue;
            std::string word;
            if (c->IsBarLine()) {
                // The whole flags value is compared, not single bits, so a bar line with any other
                // combination falls through to the plain "|".
                word = c->flags == 145   ? "|:"
                       : c->flags == 129 ? ":|"
                       : c->flags == 161 ? ":|:"
                       : c->flags == 49  ? "||"
                                         : "|";
                word += KeyChange(*c);
            } else if (c->flags == 18) {
                const CMetaEvent* e = c->events.FindType(MetaType::TimeSignature);
                word = "T" + std::to_string(e->value2) + "/" + std::to_string(e->value3);
            } else if (c->IsSpecial()) {
                word = KeyChange(*c);
                // A special slot without a key change shows as S and its flags. No row of the
                // table expects such a word, so an unforeseen symbol fails the comparison instead
                // of vanishing from the text.
                if (word.empty()) word = "S" + std::to_string(c->flags);
            } else if (c->IsRest()) {
                word = "z" + std::to_string(c->DurationTicks());
            } else {
                for (const nNotes* n : c->notes) {
                    if (!word.empty()) word += "+";
                    // The tie mark is set per note and not per chord, so one note of a chord can
                    // continue a tie while its neighbour starts anew.
                    word += (n->links == 0x800 ? "~" : "") + std::to_string(n->pitch) + "/" + std::to_string(n->course);
                }
                // The notes of a chord share one length, written once after the last of them:
                // [CEG]2 with L:1/4 gives 67/0+64/1+60/2:384.
                word += ":" + std::to_string(c->DurationTicks());
            }
            // An empty stream reports position 0, so the blank goes between words, also across
            // systems, and not before the first.
            if (o.tellp() > 0) o << ' ';
            o << word;
        }
    }
    return o.str();
}

// One row of the table. Each entry of sections is the text of one tune, its parts joined by " / ";
// titles left empty means that titles are not compared. The what text tells a reader the point of
// the row, since the test is named by the row's index.
struct TuneCase {
    const char* what;
    const char* abc;
    std::vector<std::string> sections; // per section, per part
    std::vector<std::string> titles = {};
};

class AbcTunes : public ::testing::TestWithParam<TuneCase> {};

TEST_P(AbcTunes, GiveTheseSections)
{
    // The prompt is not handed to the import, yet its list receives the import's messages, so it
    // has to be alive before ImportText runs.
    RecordingPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    CAbcImport import(&doc);
    const TuneCase& c = GetParam();
    int parts = 0;
    for (const auto& s : c.sections) parts += s.empty() ? 0 : 1;
    // ImportText gives 0 on failure. The assertion stops there and shows the last recorded
    // message, because comparing sections that were not made would hide the cause.
    ASSERT_GT(import.ImportText(c.abc, "tune.abc"), 0) << (prompt.messages.empty() ? "" : prompt.messages.back());
    std::vector<std::string> got;
    for (int i = 1; i < doc.m_sections.GetSize(); ++i) {
        const CSystemArray& s = *doc.m_sections.GetAt(i);
        std::string all;
        // Definitions and the staves of each system share the index p, so Describe can follow one
        // instrument through the whole section.
        for (int p = 0; p < s.m_definitions.GetSize(); ++p) all += (p ? " / " : "") + Describe(s, p);
        got.push_back(all);
    }
    EXPECT_EQ(got, c.sections);
    if (!c.titles.empty()) {
        std::vector<std::string> titles;
        for (int i = 1; i < doc.m_sections.GetSize(); ++i)
            titles.push_back(doc.m_sections.GetAt(i)->m_titleBlock.m_text.ToUtf8());
        EXPECT_EQ(titles, c.titles);
    }
    // The import leaves its last section current: two tunes after the starting section make the
    // size 3 and the current index 2.
    EXPECT_EQ(doc.m_sections.m_current, doc.m_sections.GetSize() - 1);
}

// A quarter is 192 ticks. In the first row G major would make F 66, but =F gives 65 and the plain
// F after it stays 65 until the bar ends. In the second, c>c turns two eighths of 96 into 144 and
// 48, and the triplet's eighths last 96*2/3 = 64. A plain bar line that closes a full last bar is
// absent from the expected text, while one after a short bar shows: c4 without L: and M: is four
// eighths, 384 ticks, in a 4/4 bar of 768.
INSTANTIATE_TEST_SUITE_P(
    Table, AbcTunes,
    ::testing::Values(TuneCase{"octaves, accidentals and the key; lengths from L:",
                               "X:1\nT:Scale\nM:4/4\nL:1/4\nK:G\nC c c' C, | ^F _B =F F |\n",
                               {"T4/4 60/1:192 72/0:192 84/0:192 48/4:192 | 66/0:192 70/0:192 65/0:192 65/0:192"},
                               {"Scale"}},
                      TuneCase{
                          "lengths, rests, broken rhythm and a triplet",
                          "X:1\nM:3/4\nL:1/8\nK:C\nc2 z c/c/ c>c | (3ccc c4 |\n",
                          {"T3/4 72/0:192 z96 72/0:48 72/0:48 72/0:144 72/0:48 | 72/0:64 72/0:64 72/0:64 72/0:384"}},
                      TuneCase{"chords in brackets, ties, repeats and double bars",
                               "X:1\nM:2/4\nL:1/4\nK:C\n|: [CEG]2 :| c- c || [ce]2 |]\n",
                               {"|: T2/4 67/0+64/1+60/2:384 :| 72/0:192 ~72/0:192 || 76/0+72/1:384 ||"}},
                      TuneCase{"several tunes make several sections, several voices several parts",
                               "X:1\nT:One\nK:C\nc4|\n\nX:2\nT:Two\nK:C\nV:1\nc4|\nV:2\nC4|\n",
                               {"T4/4 72/0:384 |", "T4/4 72/0:384 | / T4/4 60/1:384 |"},
                               {"One", "Two"}},
                      TuneCase{"key changes on a line of their own and inside a line keep their slots",
                               "X:1\nM:2/4\nL:1/4\nK:C\nf2 |\nK:D\nf2 | [K:F] B2 | B [K:Db] G |\n",
                               {"T2/4 77/0:384 |K+2 78/0:384 |K-1 70/0:384 | 70/0:192 K-5 66/0:192"}},
                      TuneCase{"a key field holds for its own voice: the other voice reads on in its key (the "
                               "bar lines, key changes included, are those of the first part)",
                               "X:1\nM:2/4\nL:1/4\nK:C\nV:1\nB2 | [K:F] B2 | B2 |\nV:2\nB,2 | B,2 | [K:D] F2 |\n",
                               {"T2/4 71/0:384 |K-1 70/0:384 | 70/0:384 / T2/4 59/1:384 |K-1 59/1:384 |K+2 66/0:384"}},
                      TuneCase{"a voice's bar accidental, tie and broken rhythm go on in its next line, and into no "
                               "other voice",
                               "X:1\nM:4/4\nL:1/4\nK:C\nV:1\n^F F-\nV:2\nF F>\nV:1\nF F |\nV:2\nF F |\n",
                               {"T4/4 66/0:192 66/0:192 ~66/0:192 66/0:192 / T4/4 65/0:192 65/0:288 65/0:96 65/0:192"}},
                      TuneCase{"a triplet begun in one voice ends in that voice's next line; the other voice keeps "
                               "its lengths",
                               "X:1\nM:3/4\nL:1/4\nK:C\nV:1\n(3cc\nV:2\nC3 |\nV:1\nc c |\n",
                               {"T3/4 72/0:128 72/0:128 72/0:128 72/0:192 / T3/4 60/1:576"}},
                      TuneCase{"a metre or unit length given in a voice holds for that voice: multi-bar rests "
                               "take its bar, notes its unit",
                               "X:1\nM:4/4\nL:1/4\nK:C\nV:1\n[M:2/4] Z2 |\nV:2\n[M:2/4] [L:1/8] C4 | C4 |\nV:1\nc2 |\n",
                               {"T4/4 T2/4 z384 | z384 | 72/0:384 / T4/4 T2/4 60/1:384 | 60/1:384 |"}},
                      TuneCase{"a metre or unit length after the key and before any voice holds for every voice",
                               "X:1\nK:C\nM:2/4\nL:1/4\nV:1\nZ |\nV:2\nC2 |\n",
                               {"T2/4 z384 / T2/4 60/1:384"}},
                      TuneCase{"inline fields, a chord and an ending right after a bar line; a final bar and an end "
                               "and a begin repeat apart",
                               "X:1\nM:2/4\nL:1/4\nK:C\nc2 |[K:D] f2 |[L:1/8] c4 |[ce]4 :| |: c4 |[1 c4 |]\n",
                               {"T2/4 72/0:384 |K+2 78/0:384 | 73/0:384 | 76/0+73/1:384 :|: 73/0:384 | 73/0:384 ||"}},
                      TuneCase{"each voice the header names is a part, and music before the body's first voice field "
                               "goes to the first",
                               "X:1\nL:1/4\nV:1\nV:2\nK:C\nc2|\nV:2\nC2|\n",
                               {"T4/4 72/0:384 | / T4/4 60/1:384 |"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AbcImport, ABassClefInTheKeyOrVoiceFieldGoesToThePartsStaff)
{
    struct Case {
        const char* abc;
        std::vector<bool> bass; // of each part's first staff
    };
    // The clef may come from the K: field of the header, from a V: field, or from an inline K:
    // that gives the bare word bass. The third tune is the counterexample: there bass is the
    // voice's own name and must not change its clef.
    for (const Case& c : {Case{"X:1\nK:C clef=bass\nC,4|\n", {true}},
                          Case{"X:1\nK:C\nV:1\nV:2 clef=bass\nc4|\nV:2\nC,4|\n", {false, true}},
                          Case{"X:1\nK:C\nV:bass\nc4|\n", {false}},
                          Case{"X:1\nK:C\nV:1\nc4|\nV:2\n[K:C bass] C,4|\n", {false, true}}}) {
        RecordingPrompt prompt;
        CPellarkDoc doc;
        NewDocument(doc);
        CAbcImport import(&doc);
        ASSERT_EQ(import.ImportText(c.abc, "clef.abc"), 1) << c.abc;
        // The streamed part is evaluated when the expectation fails, that is when a warning
        // exists, so front() is not called on an empty list.
        EXPECT_TRUE(import.Warnings().empty()) << c.abc << import.Warnings().front();
        // The import has made the tune's section current, so this is not the guitar section of
        // NewDocument.
        const CSystemArray& s = *doc.GetCurrentSection();
        std::vector<bool> bass;
        for (int p = 0; p < s.m_definitions.GetSize(); ++p) {
            // The document's instrument shows tablature; the tune's parts are on staves.
            EXPECT_FALSE(s.GetDefinition(p)->GetStaff(0)->IsTablature()) << c.abc;
            bass.push_back(s.GetDefinition(p)->GetStaff(0)->m_clef == CClef::clefF);
        }
        EXPECT_EQ(bass, c.bass) << c.abc;
    }
}

TEST(AbcImport, NotesAfterAKeyChangeAreSpelledInTheNewKey)
{
    // The same black key is F sharp in C and G flat in D flat: the staff
    // shows the step the key in force gives.
    RecordingPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    CAbcImport import(&doc);
    // Each key change stands in a different place: on a line of its own, at the start of a bar and
    // in the middle of one. The spelling has to follow from that very slot on.
    ASSERT_EQ(import.ImportText("X:1\nM:2/4\nL:1/4\nK:C\n^F2 |\nK:Db\nG2 | [K:D] f2 | c [K:B] A |\n", "keys.abc"), 1)
        << prompt.All();
    const CSystemArray& s = *doc.m_sections.GetAt(1);
    std::vector<std::pair<int, int>> got; // pitch, degree (0 = C)
    for (const CStaveArray* system : s)
        for (const nChord* c : system->GetAt(0)->m_voice1)
            if (c && c->IsOrdinary() && !c->notes.IsEmpty())
                got.emplace_back(c->notes[0]->pitch, c->notes[0]->staffPitch % 7);
    // F is degree 3 and G degree 4, so pitch 66 appears twice with different steps. Under K:D the
    // c is C sharp, 73 on degree 0; under K:B the A is A sharp, 70 on degree 5.
    const std::vector<std::pair<int, int>> expected = {{66, 3}, {66, 4}, {78, 3}, {73, 0}, {70, 5}};
    EXPECT_EQ(got, expected);
}

TEST(AbcImport, WhatLiesOutsideTheSetIsSkippedWithAWarning)
{
    RecordingPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    CAbcImport import(&doc);
    ASSERT_EQ(import.ImportText("I:abc-charset utf-8\nX:1\nR:reel\nK:C\n\"Am\"!trill!c {d}c w\nw: la la\n\n"
                                "Free text after the tune.\n",
                                "t.abc"),
              1);
    // The whole list is compared, so both the number of warnings and their order, which is that of
    // the input, are fixed. The lone w inside the music is an unknown sign, while w: at the start
    // of a line is a lyrics field.
    const std::vector<std::string> expected = {"skipped the field I: outside a tune",
                                               "skipped the field R:",
                                               "skipped chord symbols and annotations",
                                               "skipped decorations",
                                               "skipped grace notes",
                                               "skipped 'w'",
                                               "skipped lyrics",
                                               "skipped text between tunes"};
    EXPECT_EQ(import.Warnings(), expected);
    // What was skipped takes no time: the grace note {d} leaves the two notes at 96 ticks each,
    // the default unit of an eighth.
    EXPECT_EQ(Describe(*doc.m_sections.GetAt(1), 0), "T4/4 72/0:96 72/0:96");
}

TEST(AbcImport, NumbersBeyondReasonAreClampedOrSkipped)
{
    RecordingPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    CAbcImport import(&doc);
    // A tuplet of 2 in the time of 5555555555 notes, and a length of 99999999999/2.
    ASSERT_EQ(import.ImportText("X:1\nL:1/4\nK:C\n(2:5555555555 c c | c99999999999/2 |\n", "big.abc"), 0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("longer than 64 whole notes"), std::string::npos) << prompt.messages[0];
    // The warning shows 100000 where the tune says 5555555555, a value too large for a 32-bit int,
    // so the number was cut before it was used. Warnings gathered before the failure can still be
    // read after it.
    EXPECT_EQ(import.Warnings(), std::vector<std::string>{"skipped a tuplet of 2:100000"});
}

TEST(AbcImport, BadInputEndsInAMessageAndLeavesTheDocumentUnchanged)
{
    // Each input is paired with a part of the message it must cause. In the last one the first
    // tune is sound and the second lacks its key: nothing of the first may stay, so an import is
    // all or nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"", "no tune in this file"},
        {"X:1\nT:No key\nabc|\n", "a tune without K:"},
        {"X:1\nK:C\nA0 B|\n", "a note length of 0"},
        {"X:1\nL:0/4\nK:C\nA|\n", "a unit length of 0"},
        {"X:1\nK:C\n[CDEFGABcdefgabcdefg]|\n", "a chord of more than 16 notes"},
        {"X:1\nK:C\nc|\n\nX:2\nT:No key\nc|\n", "a tune without K:"},
    };
    for (const auto& [abc, why] : cases) {
        RecordingPrompt prompt;
        CPellarkDoc doc;
        NewDocument(doc);
        // NewDocument has already stored the document once, so the tables filled by a first store
        // are in place and a difference between the two stores can come only from the import.
        const auto before = Store(doc);
        CAbcImport import(&doc);
        EXPECT_EQ(import.ImportText(abc, "bad.abc"), 0) << abc;
        EXPECT_EQ(Store(doc), before) << abc;
        ASSERT_EQ(prompt.messages.size(), 1u) << abc;
        EXPECT_NE(prompt.messages[0].find(why), std::string::npos) << prompt.messages[0];
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        EXPECT_EQ(prompt.messages[0].rfind("|bad.abc", 0), 0u) << "the message names the file";
    }
}

TEST(UnpublishedFormats, AreRefusedAndChangeNothing)
{
    RecordingPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    const auto before = Store(doc);
    CFt2Import ft2;
    ft2.Reset();
    ft2.SetDocument(&doc);
    // The two importers report refusal differently, -1 here and 0 for Tabrite, so a caller cannot
    // test both in the same way. The test creates neither file; the refusal does not wait for
    // readable content.
    EXPECT_EQ(ft2.Import("piece.ft2"), -1);
    TabriteImport tabrite(&doc);
    EXPECT_EQ(tabrite.Import("piece.bjo"), 0);
    EXPECT_EQ(Store(doc), before);
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_NE(prompt.messages[0].find(".ft2 format is not supported"), std::string::npos);
    EXPECT_NE(prompt.messages[1].find("Tabrite (.bjo) format is not supported"), std::string::npos);
}

} // namespace
