/*
 * Checks the Braille form of tablature from the smallest piece to the finished file. Single
 * numbers and chords are compared first, then a voice written straight to a text writer with line
 * and page limits, and last a whole section exported to a file or dumped by plktool. The voice
 * writer counts lines and pages in global counters, so tests that call it directly set both to 1
 * beforehand. BuildDocument, MusicOf and IsBrailleAscii serve the export tests: one makes the
 * piece, one cuts the music out of the text, one tests the characters.
 */
#include "interchange/braille/BrailleTab.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"
#include "support/TabSections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

namespace {

namespace fs = std::filesystem;
using tabfix::Bar;
using tabfix::Chord;
using tabfix::N;

TEST(Braille, DigitsAreLetters)
{
    EXPECT_EQ(BrailleDigits(1).ToUtf8(), "a");
    EXPECT_EQ(BrailleDigits(10).ToUtf8(), "aj");
    // The digits 1 to 9 become a to i and 0 becomes j, so 2059 reads b, j, e, i.
    EXPECT_EQ(BrailleDigits(2059).ToUtf8(), "bjei");
}

TEST(Braille, NotesOfAChord)
{
    struct Case {
        int style;
        std::vector<N> notes;
        const char* text;
    };
    // In style 0 the fret is a letter, in styles 1 to 3 a number after #; the course follows the
    // dot, counted from 1. So {0, 2} in style 0 is ";c.a" and {1, 10} in style 2 is "#aj.b".
    // Letter frets start with a for the open course, while an open course of a numbered style is
    // digit 0, hence "#j".
    const Case cases[] = {
        {0, {{0, 2}, {2, 0}}, ";c.a;a.c"},
        {2, {{1, 10}}, "#aj.b"},
        {1, {{1, 10}}, "#aj.b"},
        // Frets written with letters in one numbered style still give their number.
        {2, {{1, 11}, {2, 12}}, "#aa.b#ab.c"},
        // Ornament prefix and sign, the slash and the dash of the markings.
        {0, {{0, 0, 0x18}}, ">=';a.a.a"},
        {0, {{1, 1, 0xCB, 8}}, "@/;b.b.1"},
        {3, {{1, 1, 0x23, 2}}, ">+';b.bl-"},
        {2, {{0, 3, 0xB2, 6}}, ">59'#c.a2-"},
        // A bass course of a numbered style is played open.
        {2, {{6, 0}, {7, 0}}, "#j.g#j.h"},
        {0, {{8, 0}}, ";a.i"},
        {0, {}, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CInstrumentDlg> d(tabfix::Instrument(c.style, 6, tabfix::LuteInG()));
        auto* chord = new nChord;
        std::unique_ptr<nChord> owner(chord);
        for (const N& n : c.notes) {
            std::unique_ptr<nChord> one(Chord(d->m_tab, 3, {n}));
            // The note is copied because the chord it came from is destroyed at the end of each
            // pass.
            chord->notes.Add(new nNotes(*one->notes.GetAt(0)));
        }
        EXPECT_EQ(GetBrailleNotesText(chord->notes, d->m_tab).ToUtf8(), c.text) << c.text;
    }
}

TEST(Braille, ANoteWithoutAFretSignMakesTheChordAMark)
{
    std::unique_ptr<CInstrumentDlg> d(tabfix::Instrument(0, 6, tabfix::LuteInG()));
    std::unique_ptr<nChord> chord(Chord(d->m_tab, 3, {{0, 2}, {1, 0}}));
    chord->notes.GetAt(1)->pitch = static_cast<BYTE>(d->m_tab.GetOpenPitch(1) + 22); // below the open course
    // The sound note on course 0 is lost as well: the result is a single mark for the whole chord,
    // not ";c.a" with a mark beside it.
    EXPECT_EQ(GetBrailleNotesText(chord->notes, d->m_tab).ToUtf8(), "!");
}

TEST(Braille, VoiceWithBarsRepeatsAndASystemBreak)
{
    CSystemArray s;
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG());
    tabfix::Build(s, lute, {{}});
    const CTabInstrument& t = lute->m_tab;
    std::vector<std::unique_ptr<nChord>> owned;
    nChordArray voice;
    // The voice must not delete its entries: the chords belong to owned, and one entry is the
    // address of a member of the section, which was not allocated by itself.
    voice.SetOwning(false);
    auto add = [&](nChord* c) {
        owned.emplace_back(c);
        voice.Add(c);
    };
    add(Chord(t, 3, {{0, 2}}));
    // The timing pass's flag-group mark is not a new rhythm.
    add(Chord(t, 3 | nChord::kGroupStart, {{2, 0}}));
    add(Bar(17));
    add(Chord(t, 3 | 8, {}));
    s.m_systemBreak.flags = nChord::kContinuationBar;
    // Added directly and not through add, since owned would try to delete a member of s.
    voice.Add(&s.m_systemBreak);
    add(Bar(129));
    add(Chord(t, 4 | 0x10, {{0, 1}}));
    for (int flags : {145, 161, 177, 33, 49, 2}) add(Bar(flags));
    // An empty slot between the signs must be passed over without output.
    voice.Add(nullptr);
    add(Chord(t, 4 | 0x10, {{1, 0}}));

    // Both counters outlive a single call, so earlier output would shift the numbers in the
    // expected text if they were not set here.
    TextExportLineCounter() = 1;
    TextExportPageCounter() = 1;
    CTextDumpWriter out;
    WriteBrailleTab(out, voice, t, 25, 40);
    // A rhythm is written when it changes: ",q" stands before the first chord and not before the
    // second, and the last chord repeats no "2,e" although bar lines lie between. The system break
    // ends the line and puts in a line of its own with the numbers 2, 2 and 1.
    EXPECT_EQ(out.GetText().ToUtf8(), ",q;c.a ;a.c l ,q' \n\t,l#b ,b#b ,p#a\n<2 2,e;b.a <7 <l <k' l l ;a.b ");
    // Two line ends were written, one before and one after the line of the system break, so the
    // count goes from 1 to 3.
    EXPECT_EQ(TextExportLineCounter(), 3);
}

// A voice of n quarter chords on the first course.
std::vector<nChord*> Quarters(const CTabInstrument& t, int n)
{
    std::vector<nChord*> chords;
    for (int i = 0; i < n; ++i) chords.push_back(Chord(t, 3, {{0, i % 10}}));
    return chords;
}

TEST(Braille, LinesWrapAtTheWidthAndPagesEndWithAFormFeed)
{
    CSystemArray s;
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG());
    // A chord such as ";c.a " takes five characters, so about three fit on a line below 20. The
    // 300 chords then fill some 100 lines, enough for more than three pages of 25.
    tabfix::Build(s, lute, {Quarters(lute->m_tab, 300)});
    TextExportLineCounter() = 1;
    TextExportPageCounter() = 1;
    CTextDumpWriter out;
    WriteBrailleTab(out, s.GetAt(0)->GetAt(0)->m_voice1, lute->m_tab, 25, 20);
    const std::string text = out.GetText().ToUtf8();
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1)
        pages.push_back(text.substr(from, ff - from));
    pages.push_back(text.substr(from));
    ASSERT_GE(pages.size(), 3u);
    // The first page began with a line already written; the next count from 0.
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), '\n'), 24);
    EXPECT_EQ(std::count(pages[1].begin(), pages[1].end(), '\n'), 25);
    // The counter began at 1 and the pieces number one more than the form feeds, so both give the
    // page on which the output ended.
    EXPECT_EQ(TextExportPageCounter(), static_cast<int>(pages.size()));
    size_t start = 0;
    // A form feed ends a line just as a line feed does, so the last line of a page is measured by
    // itself and not together with the first of the next.
    for (size_t nl; (nl = text.find_first_of("\n\f", start)) != std::string::npos; start = nl + 1)
        EXPECT_LT(nl - start, 20u) << text.substr(start, nl - start);
}

// A French piece of two systems, as the document's current section.
void BuildDocument(CPellarkDoc& doc)
{
    doc.m_sections.RemoveAll();
    auto* s = new CSystemArray;
    doc.m_sections.Add(s);
    doc.m_sections.m_current = 0;
    s->m_titleBlock.m_text = "Pavan";
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG(), "Lute in G");
    const CTabInstrument& t = lute->m_tab;
    std::vector<nChord*> first = Quarters(t, 40);
    first.push_back(Bar(17));
    // Course 9 is the tenth, so its open note reads ";a.aj". The eighth after the quarters makes
    // the writer put its rhythm sign first, which gives the ",e" that the export test looks for.
    first.push_back(Chord(t, 4, {{0, 0, 0x18}, {3, 2, 0, 8}, {9, 0}}));
    std::vector<nChord*> second = Quarters(t, 30);
    second.push_back(Bar(177));
    tabfix::Build(*s, lute, {first, second});
}

bool IsBrailleAscii(char c)
{
    // Bytes above 0x7F fail these ranges whether char is signed or not, so a letter left in UTF-8
    // is caught. The backquote and the signs after z fail too.
    return (c >= 0x20 && c <= 0x5F) || (c >= 'a' && c <= 'z') || c == '\n' || c == '\f' || c == '\t';
}

std::string MusicOf(const std::string& text)
{
    const size_t begin = text.find("[begin tab]\n");
    const size_t end = text.find("\n[end tab]\n");
    // 12 is the length of "[begin tab]" with its line end. If either mark is missing the result is
    // empty, so callers must check for that before they compare.
    if (begin == std::string::npos || end == std::string::npos) return {};
    return text.substr(begin + 12, end - begin - 12);
}

TEST(Braille, ExportOfTheCurrentSection)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "braille";
    fs::create_directories(dir);
    CPellarkDoc doc;
    BuildDocument(doc);
    const std::string path = (dir / "pavan.txt").string();
    std::string error;
    // DumpPage takes the width first and then the lines, the reverse of the last two arguments of
    // WriteBrailleTab.
    ASSERT_TRUE(ExportBraille(doc, path, DumpPage{40, 25}, &error)) << error;
    const std::vector<BYTE> bytes = ReadWholeFile(path);
    const std::string text(bytes.begin(), bytes.end());
    // The document was not saved, so it goes by the untitled name. A comma stands before a capital
    // letter, which is why Pavan reads ",pavan".
    EXPECT_EQ(text.rfind("Corvin file: ,untitled.plk [V:9.7.5.4]\n[begin section]\nTitle: ,pavan\n", 0), 0u) << text;
    EXPECT_NE(text.find("Section: ,lute in ,g\nInstrument: ,lute in ,g\nTuning: ABCDEbFGCFADG\n[begin tab]\n"),
              std::string::npos);
    const std::string music = MusicOf(text);
    ASSERT_FALSE(music.empty()) << text;
    EXPECT_TRUE(std::all_of(music.begin(), music.end(), IsBrailleAscii)) << music;
    EXPECT_NE(music.find("\t,l#b ,b#b ,p#a\n"), std::string::npos) << music;
    EXPECT_NE(music.find(",e>=';a.a.a/;c.d;a.aj "), std::string::npos) << music;
    // The export leaves the linear voices as it found them: empty.
    EXPECT_TRUE(doc.GetCurrentSection()->GetDefinition(0)->m_voice1.IsEmpty());
}

// Titles, names and texts in any language come out as Braille cells, never
// as the bytes of their letters.
TEST(Braille, TheWordsOfTheTextAreBrailleCells)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "braille";
    fs::create_directories(dir);
    CPellarkDoc doc;
    BuildDocument(doc);
    CSystemArray* s = doc.GetCurrentSection();
    s->m_titleBlock.m_text = CString::FromUtf8("Prélude");
    s->m_commentsBlock.m_text = CString::FromUtf8("Für Laute");
    s->m_endTextBlock.m_text = CString::FromUtf8("Fin\nÇa 2");
    s->GetDefinition(0)->SetName(CString::FromUtf8("Théorbe"));
    const std::string path = (dir / "prelude.txt").string();
    std::string error;
    ASSERT_TRUE(ExportBraille(doc, path, DumpPage{40, 25}, &error)) << error;
    const std::vector<BYTE> bytes = ReadWholeFile(path);
    const std::string text(bytes.begin(), bytes.end());
    // Here the whole file is tested, headings included, and not just the music between the tab
    // marks.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), IsBrailleAscii)) << text;
    // An accent becomes signs before its base letter, and the capital comma comes before both: é
    // gives "^/e", ü gives "^3u" and Ç gives ",^&c". The number 2 gives "#b", and the line end
    // inside the end text is kept.
    for (const char* words : {"Title: ,pr^/elude\n", "Comments: ,f^3ur ,laute\n", "Instrument: ,th^/eorbe\n",
                              "[endtext]:\n,fin\n,^&ca #b\n", "[end section: ,pr^/elude]\n"})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

TEST(Braille, AnInstrumentWithoutMusicSaysSo)
{
    CSystemArray s;
    tabfix::Build(s, tabfix::Instrument(0, 6, tabfix::LuteInG(), ""), {{}});
    // DumpSection is given no writer, so the Braille one has to be installed before the call.
    InstallBrailleTextWriter();
    const std::string text = DumpSection(s).ToUtf8();
    EXPECT_NE(text.find("Instrument: \nTuning: ABCDEbFGCFADG\n[begin tab]\nNo tablature data available\n"),
              std::string::npos)
        << text;
    // Without a name the Section line is left out, while the Instrument line stays with nothing
    // after it.
    EXPECT_EQ(text.find("Section: "), std::string::npos);
}

#ifdef PLKTOOL_PATH
std::string Tool(const std::string& args, int* status)
{
    const fixtures::ToolRun r = fixtures::RunPlktool(PLKTOOL_PATH, args);
    *status = r.status;
    return r.out;
}

TEST(Braille, ToolDumpPrintsTheSameMusicAsTheExport)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "braille-tool";
    fs::create_directories(dir);
    const std::string plk = (dir / "pavan.plk").string();
    {
        // The inner block ends the document's life before the tool opens the saved file.
        CPellarkDoc doc;
        BuildDocument(doc);
        ASSERT_TRUE(doc.OnSaveDocument(plk));
    }
    int status = -1;
    const std::string dumped = Tool("dump " + plk, &status);
    EXPECT_EQ(status, 0) << dumped;
    const std::string out = (dir / "pavan.txt").string();
    const std::string told = Tool("braille " + plk + " " + out, &status);
    EXPECT_EQ(status, 0) << told;
    const std::vector<BYTE> bytes = ReadWholeFile(out);
    const std::string exported(bytes.begin(), bytes.end());
    // MusicOf gives an empty string when the marks are missing, so two broken outputs would
    // otherwise compare as equal.
    ASSERT_FALSE(MusicOf(exported).empty()) << exported;
    EXPECT_EQ(MusicOf(dumped), MusicOf(exported));

    const std::string missing = Tool("braille " + (dir / "none.plk").string() + " " + out, &status);
    EXPECT_EQ(status, 1);
    // A missing input file must give status 1 and a single line of output.
    EXPECT_EQ(std::count(missing.begin(), missing.end(), '\n'), 1) << missing;
}
#endif

} // namespace
