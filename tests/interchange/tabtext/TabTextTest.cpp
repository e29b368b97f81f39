/*
 * Checks the tab text format in both directions and the run of the external typesetter. Writer
 * tests compare exact text, partly with stored files, for chords, flags, page breaks, sections and
 * failed exports. Reader tests write a section, read the text back onto a template section and
 * compare both through Music, which lists notes and rhythms, and Block, which writes the section
 * again. Questions and messages go to an Answering object, which must exist before the code under
 * test runs. The tool tests at the end repeat import and export through the command line.
 */
#include "interchange/tabtext/TabText.h"
#include "interchange/tabtext/TabImport.h"
#include "interchange/tabtext/TabProgram.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"
#include "support/TabSections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

namespace {

namespace fs = std::filesystem;
using tabfix::Bar;
using tabfix::Chord;

// Reads the stored file as raw bytes, so a difference in line ends or encoding fails a comparison
// just as a wrong letter does.
std::string Expected(const char* name)
{
    const std::vector<BYTE> bytes = ReadWholeFile(std::string(CORVIN_TEST_DATA_DIR) + "/expected/" + name);
    return std::string(bytes.begin(), bytes.end());
}

// A French lute piece over two systems: rhythm signs and their "x", a rest,
// plain, bare, repeat and final bar lines, ornaments and finger digits on
// the lines, and bass courses below them.
void BuildFrenchPiece(CPellarkDoc& doc)
{
    doc.m_sections.RemoveAll();
    auto* s = new CSystemArray;
    doc.m_sections.Add(s);
    // The writer takes the current section unless all sections are asked for, and
    // GetCurrentSection in the later tests relies on this choice too.
    doc.m_sections.m_current = 0;
    doc.m_settings.m_titleBlock.m_text = "Lute book";
    doc.m_settings.m_authorBlock.m_text = "Anon";
    s->m_titleBlock.m_text = "Pavan";
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG());
    const CTabInstrument& t = lute->m_tab;
    // Each inner list is one system. A chord is given as its rhythm value, with 8 added for a dot,
    // and its notes as course, fret and an optional ornament code; courses from index 6 on lie
    // below the six lines. The chord with courses 8 and 9 has two basses where a text line can
    // hold one, which Music has to allow for.
    tabfix::Build(
        *s, lute,
        {{Chord(t, 3, {{0, 2}, {2, 0}}), Chord(t, 3, {{0, 9}}), Chord(t, 3 | 8, {}), Bar(17),
          Chord(t, 4, {{0, 0, 0x18}}), Chord(t, 4, {{1, 3, 0x01}, {7, 0}}), Chord(t, 4, {{2, 4, 0x26}}), Bar(145),
          Chord(t, 3 | 8, {{8, 0}, {9, 0}}), Chord(t, 3 | 8, {{4, 10}}), Chord(t, 3, {{5, 1, 0x09}}), Bar(1)},
         {Chord(t, 3, {{3, 5, 0x34}}), Chord(t, 2, {{1, 0, 0x52}, {11, 0}}), Bar(129), Chord(t, 1, {}), Bar(177)}});
}

TEST(TabText, FrenchLuteFileIsByteExact)
{
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    EXPECT_EQ(WriteTabDocument(doc, CTabProperties()).ToUtf8(), Expected("french.tab"));
}

// The chords go through the rhythm values 0 to 7, once each. Frets 10, 11 and 12 stand together in
// one chord, where numbers of two digits would widen the columns.
TEST(TabText, ItalianTablatureWithEveryRhythmSign)
{
    CPellarkDoc doc;
    doc.m_sections.RemoveAll();
    auto* s = new CSystemArray;
    doc.m_sections.Add(s);
    doc.m_settings.m_titleBlock.m_text = "Intavolatura";
    doc.m_settings.m_authorBlock.m_text = "Milano";
    s->m_titleBlock.m_text = "Ricercar";
    CInstrumentDlg* lute = tabfix::Instrument(2, 6, {67, 62, 57, 53, 48, 43, 38});
    const CTabInstrument& t = lute->m_tab;
    tabfix::Build(*s, lute,
                  {{Chord(t, 0, {}), Chord(t, 1, {{0, 3}}), Chord(t, 2, {{0, 10}, {1, 11}, {2, 12}, {3, 3}, {6, 0}}),
                    Bar(17), Chord(t, 3, {{5, 0, 0x51}}), Chord(t, 4, {{0, 1, 0x62}}), Chord(t, 5, {{1, 2}}), Bar(49),
                    Chord(t, 6, {}), Chord(t, 7, {{4, 7}})}});
    CTabProperties options;
    options.italian = true;
    EXPECT_EQ(WriteTabDocument(doc, options).ToUtf8(), Expected("italian.tab"));
}

// Each flag starts on a line of its own and is followed by a space, and -P comes first even with
// default options. The tests compare the whole text, so the order of the flags is fixed as well.
TEST(TabText, FlagsTextFollowsTheDialogOrder)
{
    struct Case {
        CTabProperties options;
        const char* flags;
    };
    CTabProperties all;
    // Six switches and four list choices are set, which gives ten flags after -P. The blank line
    // after -K belongs to the expected text.
    all.baroque = all.landscape = all.forcePageBreaks = all.barNumbers = all.printOnLines = all.italian = true;
    all.flags = 5;
    all.staveLines = 3;
    all.styles = 3;
    all.fontSize = 4;
    CTabProperties lists;
    lists.flags = 1;
    lists.staveLines = 1;
    lists.styles = 1;
    lists.fontSize = 1;
    // Some choices write nothing: this list item has no flag of its own, and allSections decides
    // what is exported without showing in the flags text.
    CTabProperties emptyItems;
    emptyItems.flags = 6;
    emptyItems.allSections = true;
    const Case cases[] = {
        {CTabProperties(), "\n-P "},
        {all, "\n-P \n-b \n-e \n-K\n\n-C \n-i \n-O \n-0 \n-n \n-R \n-H "},
        {lists, "\n-P \n-B \n-4 \n-D \n-R95 "},
        {emptyItems, "\n-P "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.options.GetFlagsText().ToUtf8(), c.flags);
}

// Systems whose voices hold one quarter each, with page breaks forced.
std::string PageBreakLines(int systems, int perPage)
{
    CSystemArray s;
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG());
    std::vector<std::vector<nChord*>> content;
    for (int i = 0; i < systems; ++i) content.push_back({Chord(lute->m_tab, 3, {{0, 0}})});
    tabfix::Build(s, lute, content);
    s.m_stavesPerPage = perPage;
    CString out;
    // The last argument forces the page breaks; Block passes false for the same writer.
    WriteTabText(s, out, true);
    // One letter a system: "p" where a page break stands, "s" for a system.
    std::string shape;
    const std::string text = out.ToUtf8();
    // Looks at every position rather than jumping past a match, because the line break that ends
    // one marker can also begin the next.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\np\n") == 0) shape += 'p';
        if (text.compare(i, 9, "\n%Line no") == 0) shape += 's';
    }
    return shape;
}

TEST(TabText, ForcedPageBreaksStandBeforeEachNewPage)
{
    // With four systems to a page, breaks stand before the fifth and the ninth system. None
    // follows the last one, so a full final page does not end in an empty one.
    EXPECT_EQ(PageBreakLines(9, 4), "sssspssssps");
    // A page of no systems cannot be: it counts as one.
    EXPECT_EQ(PageBreakLines(3, 0), "spsps");
}

TEST(TabText, ThirteenCoursesWithEightStoppedOnTheLinesWriteWhole)
{
    // Two-digit frets with two ornament signs each on all eight lines: a
    // line far longer than any fixed field would have held.
    CInstrumentDlg* lute = tabfix::Instrument(2, 8, {65, 60, 55, 50, 45, 40, 38, 36, 35, 33, 31, 29, 28}, "Theorbo");
    const CTabInstrument& t = lute->m_tab;
    // No section takes this instrument over, so the test has to delete it.
    std::unique_ptr<CInstrumentDlg> owner(lute);
    std::unique_ptr<nChord> chord(Chord(t, 4,
                                        {{0, 20, 0x16},
                                         {1, 21, 0x16},
                                         {2, 22, 0x16},
                                         {3, 23, 0x16},
                                         {4, 24, 0x16},
                                         {5, 25, 0x16},
                                         {6, 26, 0x16},
                                         {7, 27, 0x16},
                                         {12, 0}}));
    CString line;
    ASSERT_EQ(WriteChordTabText(chord.get(), t, line, true), 1);
    // The first 2 is the rhythm sign for value 4, and fret 20 follows at once. A backquote ends
    // each line's field, since frets and signs vary in width. The open bass on course index 12 is
    // written at the end as its number counted from 1, so 13.
    EXPECT_EQ(line.ToUtf8(), "220&^&`21&^&`22&^&`23&^&`24&^&`25&^&`26&^&`27&^&`13\n");
    // Without a chord the function reports 0 lines written, where the call above reported 1.
    EXPECT_EQ(WriteChordTabText(nullptr, t, line, true), 0);
}

TEST(TabText, NotesWithoutASignLeaveTheirLineBlank)
{
    // Fret 30 on a French line would be a letter past "z", which the
    // typesetter reads as punctuation; a note below its open course has none.
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG());
    std::unique_ptr<CInstrumentDlg> owner(lute);
    std::unique_ptr<nChord> chord(Chord(lute->m_tab, 3, {{0, 30}, {1, 1}}));
    // Fret 0 is stored as the open pitch plus 23, so plus 22 lies one step below the open string.
    chord->notes.GetAt(1)->pitch = static_cast<BYTE>(lute->m_tab.GetOpenPitch(1) + 22); // fret -1
    CString line;
    WriteChordTabText(chord.get(), lute->m_tab, line, true);
    // The rhythm sign 1 and six blanks remain, one for each line. Keeping the blanks matters
    // because a letter's place in the line tells which course it belongs to.
    EXPECT_EQ(line.ToUtf8(), "1      \n");
}

// By default the current section is written alone and without a page mark at its end. With all
// sections, each one, the last included, is closed by a page mark.
TEST(TabText, AllSectionsEachEndWithAPage)
{
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    auto* second = new CSystemArray;
    second->m_titleBlock.m_text = "Galliard";
    // One system with no chords at all. It still gets its line comment, the opening bar line and
    // the closing marks, as the expected text spells out.
    tabfix::Build(*second, tabfix::Instrument(0, 6, tabfix::LuteInG()), {{}});
    doc.m_sections.Add(second);
    CTabProperties options;
    const std::string one = WriteTabDocument(doc, options).ToUtf8();
    EXPECT_EQ(one.find("\np\n"), std::string::npos);
    EXPECT_EQ(one.find("{Galliard}"), std::string::npos);
    options.allSections = true;
    const std::string all = WriteTabDocument(doc, options).ToUtf8();
    const std::string galliard =
        "\n{Galliard}\n%Instrument = Lute\n%Courses = 12, 6 on the lines, kind 0\n%Open = 33 "
        "35 36 38 39 41 43 48 53 57 62 67\n%Metre = 4/4\n\n%Line no.1 ===============\nb\nQ\n{/}\n%"
        "End of section\n\np\n";
    EXPECT_NE(all.find(galliard), std::string::npos) << all;
    EXPECT_NE(all.find("%End of section\n\np\n\n{Galliard}"), std::string::npos);
}

// Covers characters of two and three bytes in UTF-8: the accented letter and the Greek one take
// two each, the dash takes three. The file must also have plain line feeds, without carriage
// returns.
TEST(TabText, ExportWritesUtf8AndLeavesTheOldFileOnFailure)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabtext";
    fs::create_directories(dir);
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    doc.GetCurrentSection()->m_titleBlock.m_text = CString(u"Pavane \u00e0 4 \u2013 \u039b");
    const std::string path = (dir / "utf8.tab").string();
    std::string error;
    ASSERT_TRUE(ExportTabFormat(doc, CTabProperties(), path, &error)) << error;
    const std::vector<BYTE> bytes = ReadWholeFile(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("{Pavane \xC3\xA0 4 \xE2\x80\x93 \xCE\x9B}"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // A current part that the systems lack ends the export and keeps the file.
    doc.GetCurrentSection()->GetAt(0)->m_currentPart = 3;
    EXPECT_FALSE(ExportTabFormat(doc, CTabProperties(), path, &error));
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

// Answers every question with a fixed button and remembers the texts.
class Answering : public IPrompt {
public:
    // Registers itself as the prompt and clears the registration when destroyed. Two of these must
    // not overlap: the end of the inner one would leave the outer one unregistered, which is why
    // the failure test gives each case its own block.
    explicit Answering(int answer) : m_answer(answer) { SetPrompt(this); }
    ~Answering() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString& caption, int) override
    {
        // Caption and text are joined with a colon, so an expected message can begin with the
        // caption.
        messages.push_back((caption.IsEmpty() ? text : caption + ": " + text).ToUtf8());
        return m_answer;
    }
    std::vector<std::string> messages;

private:
    int m_answer;
};

// Shows that the program gets its arguments as a list, with the input path as one item, and that
// the call returns after the page has been written.
TEST(TabProgram, RunsWithAnArgumentListAndWaitsForItsPage)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabprogram";
    // Files of an earlier run could pass for results of this one, above all the argument list and
    // the page.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A stand-in typesetter: records its arguments one a line, takes its
    // time, then writes the page into its working folder.
    const fs::path program = dir / "typesetter";
    {
        // The inner block closes the script before it is started. An open stream might still hold
        // part of the text back, and Linux refuses to run a file that is open for writing.
        std::ofstream script(program);
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\nsleep 0.3\necho page > out.ps\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    // A name that a shell would split and run.
    const fs::path input = dir / "my piece; touch hacked.tab";
    std::ofstream(input) << "b\n";
    // An old page is put in place on purpose. If the call returned while the script was still
    // asleep, or took any existing page for the result, the content check at the end would find
    // this text instead.
    std::ofstream(dir / "out.ps") << "stale";

    Answering prompt(kAnswerNo);
    const std::string page = RunTabProgram(program.string(), input.string());
    ASSERT_EQ(page, (dir / "out.ps").string()) << (prompt.messages.empty() ? "" : prompt.messages[0]);
    std::ifstream args(dir / "args.txt");
    std::string first, second;
    std::getline(args, first);
    std::getline(args, second);
    EXPECT_EQ(first, "-P");
    EXPECT_EQ(second, input.string());
    // This file would exist had the part of the name after the semicolon been run as a command.
    EXPECT_FALSE(fs::exists(dir / "hacked.tab"));
    std::ifstream made(dir / "out.ps");
    std::string content;
    std::getline(made, content);
    EXPECT_EQ(content, "page");
}

// Four ways to get no page: the program reports an error, cannot be found, was not set, or takes
// too long. Each must return an empty path and show exactly one message.
TEST(TabProgram, FailuresEndInAMessageAndNoPage)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabprogram-fail";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path input = dir / "piece.tab";
    std::ofstream(input) << "b\n";
    const fs::path failing = dir / "failing";
    // Leaves a page behind and then fails, so the exit status has to count for more than the
    // existence of the file.
    std::ofstream(failing) << "#!/bin/sh\necho half > out.ps\nexit 3\n";
    fs::permissions(failing, fs::perms::owner_all);
    {
        Answering prompt(kAnswerNo);
        EXPECT_EQ(RunTabProgram(failing.string(), input.string()), "");
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_NE(prompt.messages[0].find("exit status 3"), std::string::npos);
    }
    {
        Answering prompt(kAnswerNo);
        EXPECT_EQ(RunTabProgram((dir / "missing").string(), input.string()), "");
        EXPECT_EQ(prompt.messages.size(), 1u);
    }
    {
        // Never set: the user is asked, and "No" starts nothing.
        Answering prompt(kAnswerNo);
        bool chose = false;
        // A bare "./" counts as a path that was not set. The function passed in stands for the
        // file dialog and would return a usable program, so the flag shows that a "No" keeps it
        // from being called.
        EXPECT_EQ(RunTabProgram("./", input.string(),
                                [&] {
                                    chose = true;
                                    return failing.string();
                                }),
                  "");
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0],
                  "Program not found: Tab program path not found: \nDo you want to search for it now?");
        EXPECT_FALSE(chose);
    }
    {
        const fs::path slow = dir / "slow";
        std::ofstream(slow) << "#!/bin/sh\nsleep 5\necho late > out.ps\n";
        fs::permissions(slow, fs::perms::owner_all);
        Answering prompt(kAnswerNo);
        // The last argument limits the wait. The script sleeps for five seconds, well past a limit
        // of 200, so the call has to give up and say so.
        EXPECT_EQ(RunTabProgram(slow.string(), input.string(), nullptr, 200), "");
        EXPECT_EQ(prompt.messages.size(), 1u);
    }
}

// The section block of every system, as the writer writes it.
std::string Block(const CSystemArray& s)
{
    CString out;
    WriteTabText(s, out, false);
    return out.ToUtf8();
}

// Each ordinary chord's rhythm and notes (course, pitch, ornament), and the
// bar lines, system by system. A line holds one bass note: the first.
std::string Music(const CSystemArray& s)
{
    // The count of courses on the lines is taken from the first instrument; any course from that
    // index on is a bass.
    const int lines = s.GetDefinition(0)->m_tab.GetLineCourses();
    std::string out;
    for (const CStaveArray* system : s) {
        out += "|";
        for (const nChord* c : system->GetAt(system->m_currentPart)->m_voice1) {
            if (!c) continue;
            if (c->IsBarLine()) {
                out += " bar";
                continue;
            }
            // Keeps the length and the dot and drops the higher bits, which hold the tuplet mark.
            out += " " + std::to_string(c->rhythm & 15) + ":";
            bool bass = false;
            for (const nNotes* n : c->notes) {
                // The exchange runs for bass notes alone, because the course test before it fails
                // for the others. For the first bass it yields false and sets the flag, so that
                // note is kept; each later bass of the chord finds the flag set and is skipped. A
                // chord on courses 8 and 9 therefore shows course 8.
                if (n->course >= lines && std::exchange(bass, true)) continue;
                out += std::to_string(n->course) + "/" + std::to_string(n->pitch) + "/" + std::to_string(n->ornament) +
                       ",";
            }
        }
    }
    return out;
}

// Reads text that must hold exactly one section, with templ supplying the instrument to start
// from. Failures are noted with EXPECT, as the ASSERT macros cannot be used in a function that
// returns a value, so callers have to check for a null result themselves.
std::unique_ptr<CSystemArray> ReadBack(const std::string& text, const CSystemArray& templ)
{
    std::vector<std::unique_ptr<CSystemArray>> sections;
    std::string error;
    EXPECT_TRUE(TabImport::ReadTabText(text, templ, sections, &error)) << error;
    if (sections.empty()) return nullptr;
    EXPECT_EQ(sections.size(), 1u);
    return std::move(sections[0]);
}

// Music shows that the notes survived and Block that the text written from the copy is the same
// again. Music alone would not notice a changed kind of bar line, since it writes "bar" for each.
TEST(TabImport, FrenchSectionReadsBackWithItsChordsRhythmsAndBars)
{
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    const CSystemArray& original = *doc.GetCurrentSection();
    std::unique_ptr<CSystemArray> read = ReadBack(WriteTabDocument(doc, CTabProperties()).ToUtf8(), original);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_titleBlock.m_text.ToUtf8(), "Pavan");
    EXPECT_EQ(Music(*read), Music(original));
    EXPECT_EQ(Block(*read), Block(original));
}

// Numbers are harder to read back than letters, because a fret can take one or two digits and a
// bass number stands at the end of the same line. The cases mix these widths, with and without
// ornament signs, in styles 1 and 2.
TEST(TabImport, NumberedTablatureReadsBackEveryWayItWasWritten)
{
    struct Case {
        int style;
        int lines;
        std::vector<int> tuning;
        std::vector<tabfix::N> notes;
    };
    const Case cases[] = {
        // Frets 10 to 12 as letters, two-digit frets beside one-digit ones, a bass.
        {2, 6, {67, 62, 57, 53, 48, 43, 38}, {{0, 10}, {1, 11}, {2, 12}, {3, 3}, {6, 0}}},
        {2, 6, {67, 62, 57, 53, 48, 43, 38}, {{0, 1, 0x51}, {1, 13}, {2, 2, 0x09}, {5, 0, 0x62}}},
        {1, 6, {64, 59, 55, 50, 45, 40}, {{0, 1}, {1, 12}, {4, 10, 0x0A}}},
        // Thirteen courses with eight stopped, each with two ornament signs.
        {2,
         8,
         {65, 60, 55, 50, 45, 40, 38, 36, 35, 33, 31, 29, 28},
         {{0, 20, 0x16},
          {1, 21, 0x16},
          {2, 22, 0x16},
          {3, 23, 0x16},
          {4, 24, 0x16},
          {5, 19, 0x16},
          {6, 18, 0x16},
          {7, 17, 0x16},
          {12, 0}}},
    };
    for (const Case& c : cases) {
        CSystemArray s;
        CInstrumentDlg* d = tabfix::Instrument(c.style, c.lines, c.tuning);
        nChord* chord = Chord(d->m_tab, 4, {});
        for (const tabfix::N& n : c.notes) {
            std::unique_ptr<nChord> one(Chord(d->m_tab, 4, {n}));
            // The helper makes a chord of one note, which is deleted at the end of the round. The
            // note is therefore copied, and the copy joins the chord that goes into the section.
            chord->notes.Add(new nNotes(*one->notes.GetAt(0)));
        }
        tabfix::Build(s, d, {{chord, Bar(17), Chord(d->m_tab, 3, {{0, 0}})}});
        const std::string block = Block(s);
        std::unique_ptr<CSystemArray> read = ReadBack(block, s);
        ASSERT_TRUE(read) << block;
        EXPECT_EQ(Music(*read), Music(s)) << block;
        // Writing the section that was read must give the very text it came from, so that repeated
        // export and import do not drift.
        EXPECT_EQ(Block(*read), block);
    }
}

// The instrument a section's music was read onto: name, kind, courses on
// and below the lines, each course's open pitch; and the metre.
std::string InstrumentOf(const CSystemArray& s)
{
    // Uses the current part's definition, since that is the part whose music the text holds. The
    // sum of open pitch and 23 gives the same pitch numbers as the tunings in the tests.
    const CInstrumentDlg* d = s.GetDefinition(s.GetCurrentPartIndex());
    std::string out = d->GetName().ToUtf8() + " kind " + std::to_string(d->m_tab.m_style & 7) + " " +
                      std::to_string(d->m_tab.GetLineCourses()) + "/" + std::to_string(d->m_tab.GetCourseCount()) + ":";
    for (int c = 0; c < d->m_tab.GetCourseCount(); ++c) out += " " + std::to_string(d->m_tab.GetOpenPitch(c) + 23);
    return out + " in " + std::to_string(s.m_metreNumerator) + "/" + std::to_string(s.m_metreDenominator);
}

// Into a new document's lute, whatever instrument the file was written for:
// its courses, frets, rhythm, tuning and metre come back; what the format
// cannot hold (a second instrument, the other voice, tuplets) the export
// says once.
TEST(TabImport, ADocumentComesBackFromItsTextOnTheInstrumentItWasWrittenFor)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabroundtrip";
    fs::create_directories(dir);
    struct Case {
        const char* what;
        int style;
        int lines;
        std::vector<int> open; // course 0 first
        int numerator, denominator;
        std::vector<tabfix::N> notes;
    };
    const Case cases[] = {
        {"a six-course lute in G in 3/2", 0, 6, {67, 62, 57, 53, 48, 43}, 3, 2, {{0, 2}, {2, 0}, {5, 3}}},
        {"an eleven-course baroque lute in D minor, basses below the lines",
         0,
         6,
         {65, 62, 57, 53, 50, 45, 43, 41, 40, 38, 36},
         6,
         4,
         {{0, 1}, {3, 2}, {6, 0}, {8, 0}, {10, 0}}},
        {"a guitar in numbers in 2/2", 2, 6, {64, 59, 55, 50, 45, 40}, 2, 2, {{0, 12}, {1, 10}, {5, 3}}},
        {"a lute in Italian tablature in 8/8", 1, 6, {67, 62, 57, 53, 48, 43}, 8, 8, {{0, 5}, {4, 11}}},
    };
    // Every case writes to the same file name, so each export replaces the file of the case
    // before, and a trace line names the case in a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPellarkDoc doc;
        doc.m_sections.RemoveAll();
        auto* s = new CSystemArray;
        doc.m_sections.Add(s);
        doc.m_sections.m_current = 0;
        s->m_titleBlock.m_text = "Piece";
        std::vector<int> midi(c.open.rbegin(), c.open.rend());
        CInstrumentDlg* d = tabfix::Instrument(c.style, c.lines, midi, c.what);
        const CTabInstrument& t = d->m_tab;
        nChord* chord = Chord(t, 2, {});
        for (const tabfix::N& n : c.notes) {
            std::unique_ptr<nChord> one(Chord(t, 2, {n}));
            chord->notes.Add(new nNotes(*one->notes.GetAt(0)));
        }
        // Two systems with dotted, plain and empty chords on the case's own instrument, whose name
        // is the case's description with its spaces and commas.
        tabfix::Build(*s, d,
                      {{chord, Chord(t, 3 | 8, {{1, 1}}), Chord(t, 4, {{2, 3}}), Bar(17), Chord(t, 1, {{0, 0}})},
                       {Chord(t, 2, {{1, 2}}), Chord(t, 2, {}), Bar(17)}});
        s->m_metreNumerator = c.numerator;
        s->m_metreDenominator = c.denominator;
        const std::string path = (dir / "piece.tab").string();
        std::string error, leftOut;
        ASSERT_TRUE(ExportTabFormat(doc, CTabProperties(), path, &error, &leftOut)) << error;
        // One part, one voice and no tuplets: the format can hold all of it, so the export has
        // nothing to report.
        EXPECT_EQ(leftOut, "");

        // The template differs from the instruments written in the cases, for example in name.
        // What InstrumentOf finds afterwards must come from the comments in the file, not from the
        // template.
        const CSystemArray fresh; // a new document's section: its one lute in G
        const std::vector<BYTE> bytes = ReadWholeFile(path);
        std::unique_ptr<CSystemArray> read = ReadBack(std::string(bytes.begin(), bytes.end()), fresh);
        ASSERT_TRUE(read);
        EXPECT_EQ(InstrumentOf(*read), InstrumentOf(*s));
        EXPECT_EQ(Music(*read), Music(*s));
    }
}

TEST(TabText, WhatTheFormatCannotHoldIsToldOnce)
{
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    CSystemArray& s = *doc.GetCurrentSection();
    CInstrumentDlg* lute = s.GetDefinition(0);
    // A second voice, a tuplet, and a second instrument whose part is left.
    s.GetAt(0)->GetAt(0)->m_voice2.Add(Chord(lute->m_tab, 3, {{0, 1}}));
    // Sets a tuplet bit on top of the existing length, so the note keeps its plain value in the
    // text while the mark is reported as lost.
    s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->rhythm |= 0x10;
    s.AddInstrument(tabfix::Instrument(0, 6, tabfix::LuteInG(), "Bass viol"));
    // The second instrument is missing from the text of both systems but is named once. The order
    // of the message is the other parts, the other voice and then the tuplets.
    EXPECT_EQ(TabTextLeftOut(doc, CTabProperties()),
              "The tab format holds one voice of one part; not written: the part of Bass viol, the other voice, "
              "tuplet marks (their notes keep plain lengths).");
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tableftout";
    fs::create_directories(dir);
    std::string error, leftOut;
    ASSERT_TRUE(ExportTabFormat(doc, CTabProperties(), (dir / "p.tab").string(), &error, &leftOut)) << error;
    // The export hands back the same sentence that can be asked for beforehand, so both ways of
    // telling the user agree.
    EXPECT_EQ(leftOut, TabTextLeftOut(doc, CTabProperties()));
}

// Page marks stand between the sections, and forced breaks are switched on as well. The reader has
// to pass over them without ending a section early or adding systems, so the second section must
// still have two.
TEST(TabImport, EverySectionOfAFileIsRead)
{
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    auto* second = new CSystemArray;
    second->m_titleBlock.m_text = "Galliard";
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG());
    tabfix::Build(*second, lute, {{Chord(lute->m_tab, 2, {{0, 1}})}, {Chord(lute->m_tab, 2, {{1, 2}})}});
    doc.m_sections.Add(second);
    CTabProperties options;
    options.allSections = true;
    options.forcePageBreaks = true;
    std::vector<std::unique_ptr<CSystemArray>> sections;
    std::string error;
    ASSERT_TRUE(
        TabImport::ReadTabText(WriteTabDocument(doc, options).ToUtf8(), *doc.GetCurrentSection(), sections, &error))
        << error;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(Block(*sections[0]), Block(*doc.m_sections.GetAt(0)));
    EXPECT_EQ(Block(*sections[1]), Block(*second));
    EXPECT_EQ(sections[1]->GetSize(), 2);
}

// The section starts with a single bar line as its music, so equal text afterwards shows that the
// file's music replaced it and was not added to it. No message may appear, and the section that is
// not current keeps its title.
TEST(TabImport, ImportReplacesTheCurrentSectionsMusic)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabimport";
    fs::create_directories(dir);
    CPellarkDoc source;
    BuildFrenchPiece(source);
    const std::string path = (dir / "pavan.tab").string();
    std::string error;
    ASSERT_TRUE(ExportTabFormat(source, CTabProperties(), path, &error)) << error;

    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    auto* other = new CSystemArray;
    other->m_titleBlock.m_text = "Other";
    doc.m_sections.Add(other);
    // The current section keeps its instrument; its music is the file's.
    tabfix::Build(*doc.GetCurrentSection(), tabfix::Instrument(0, 6, tabfix::LuteInG()), {{Bar(17)}});
    Answering prompt(kAnswerOk);
    TabImport import(doc);
    ASSERT_TRUE(import.Import(path)) << import.GetError();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(doc.m_sections.GetSize(), 2);
    EXPECT_EQ(Block(*doc.GetCurrentSection()), Block(*source.GetCurrentSection()));
    EXPECT_EQ(doc.m_sections.GetAt(1)->m_titleBlock.m_text.ToUtf8(), "Other");
    EXPECT_TRUE(doc.IsModified());
}

// Every bad text must be turned away before the document is touched. The user sees one fixed
// message, while GetError names the file for those who need the details.
TEST(TabImport, BadInputEndsInAMessageAndChangesNothing)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabimport-bad";
    fs::create_directories(dir);
    // A correct beginning up to the opening bar line, so that in the cases that use it the chord
    // line alone is at fault: ten letters for a lute of six lines, or an x with no rhythm sign
    // before it to repeat.
    const std::string head = "%comment\n-P \n\n{Piece}\n\n%Line no.1 ===============\nb\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"comments only", "%Ardel Tolvane' tab format file\n\n-P \n"},
        {"garbage", "Dear friend,\nplease find the lute book attached.\n"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"too many courses", head + "1abcdefghik\n"},
        {"x first", head + "xa     \n"},
        {"music before a system", "{Piece}\n1a     \n"},
        {"open title", "{Piece\n%Line no.1 ===============\nb\n1a     \n"},
    };
    CPellarkDoc doc;
    BuildFrenchPiece(doc);
    const std::string before = (dir / "before.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(before));
    // Clears the flag so that a modified document after a failed import can be blamed on the
    // import.
    doc.SetModifiedFlag(false);
    for (const Case& c : cases) {
        const std::string path = (dir / "bad.tab").string();
        WriteFileAtomically(path, c.text.data(), c.text.size());
        Answering prompt(kAnswerOk);
        TabImport import(doc);
        EXPECT_FALSE(import.Import(path)) << c.name;
        ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
        EXPECT_EQ(prompt.messages[0], "Error encountered while processing file");
        EXPECT_NE(import.GetError().find("bad.tab"), std::string::npos) << import.GetError();
        EXPECT_FALSE(doc.IsModified()) << c.name;
    }
    Answering prompt(kAnswerOk);
    TabImport missing(doc);
    // A file that does not exist fails in the same way. The document saved after all attempts must
    // equal, byte for byte, the one saved before the first.
    EXPECT_FALSE(missing.Import((dir / "none.tab").string()));
    const std::string after = (dir / "after.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(after));
    EXPECT_EQ(ReadWholeFile(before), ReadWholeFile(after));
}

#ifdef PLKTOOL_PATH
// Runs text to document and back to text through the tool, then gives it a file it cannot read.
TEST(TabImport, ToolMakesANewDocumentFromAFile)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tabimport-tool";
    fs::create_directories(dir);
    // Six courses on the lines and no bass: what any lute of a new document plays.
    const std::string tab = (dir / "air.tab").string();
    const std::string music = "\n{Air}\n\n%Line no.1 ===============\nb\n1c a   \nxk     \nb\n%Bar 2\n2\\1a&`     \n"
                              "Q\n{/}\n%End of section\n";
    const std::string text =
        "%head\n\n-P \n\n{Book - Anon}\n%Tuning = x\n\n-t\n-n\n\n" + music + "\ne\n%End of document";
    WriteFileAtomically(tab, text.data(), text.size());
    const std::string plk = (dir / "air.plk").string();
    // Removes the result of an earlier run, so the document opened below was made by this one.
    fs::remove(plk);
    fixtures::ToolRun run = fixtures::RunPlktool(PLKTOOL_PATH, "import-tab " + tab + " " + plk);
    ASSERT_EQ(run.status, 0) << run.out;
    {
        CPellarkDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(plk));
        // The imported piece takes the place of the section that a new document starts with and is
        // not added after it.
        EXPECT_EQ(saved.m_sections.GetSize(), 1);
    }
    const std::string again = (dir / "again.tab").string();
    run = fixtures::RunPlktool(PLKTOOL_PATH, "tab " + plk + " " + again + " 1");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<BYTE> bytes = ReadWholeFile(again);
    const std::string written(bytes.begin(), bytes.end());
    // The music as read, after the comments that name the new document's lute.
    EXPECT_NE(written.find("\n{Air}\n%Instrument = "), std::string::npos) << written;
    // The comparison starts at the first line comment, because the writer puts the instrument
    // comments between the title and that point. From there to the end of the section the text
    // must be unchanged.
    EXPECT_NE(written.find(music.substr(music.find("\n%Line"))), std::string::npos) << written;

    const std::string bad = (dir / "bad.tab").string();
    WriteFileAtomically(bad, "nonsense\n", 9);
    const std::string none = (dir / "none.plk").string();
    fs::remove(none);
    run = fixtures::RunPlktool(PLKTOOL_PATH, "import-tab " + bad + " " + none);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("bad.tab"), std::string::npos) << run.out;
    // A failed import must not leave a document behind; the output path was cleared before the run
    // so that this can be seen.
    EXPECT_FALSE(fs::exists(none));
}
#endif

} // namespace
