// Whole files through the import: the section's instruments and headings,
// partwise against timewise scores, what a failed import leaves, and the
// plktool command.
#include "ImportFacts.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxml/MusicXmlDocument.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "model/instruments/InstrumentPresets.h"

#include "support/OwnTempFolder.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using namespace importfacts;

namespace {

// Fills exactly one 4/4 measure at one division per quarter: a half C4, a quarter E flat 4 and a
// quarter rest, so 2 + 1 + 1 = 4. A voice read back from it gives "60", "63", "r" with 384, 192
// and 192 ticks. It declares no divisions itself and relies on kAttributes standing earlier in the
// same part.
const char* kNotes =
    "<note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration><type>half</type></note>"
    "<note><pitch><step>E</step><alter>-1</alter><octave>4</octave></pitch><duration>1</duration>"
    "<type>quarter</type></note>"
    "<note><rest/><duration>1</duration><type>quarter</type></note>";

// The head texts go in front of the part list, inside the root element. Arguments are spliced in
// as raw XML with no escaping, so a caller can pass markup, and must itself keep the result well
// formed when that matters.
std::string Partwise(const std::string& partList, const std::string& parts, const std::string& head = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\">" + head + "<part-list>" +
           partList + "</part-list>" + parts + "</score-partwise>\n";
}

// An empty program leaves the whole midi-instrument element out, which is how a test gets a part
// that names no program. The number is written as the file counts it, so "25" here is read back as
// 24.
std::string ScorePart(const std::string& id, const std::string& name, const std::string& program = "")
{
    return "<score-part id=\"" + id + "\"><part-name>" + name + "</part-name>" +
           (program.empty() ? ""
                            : "<midi-instrument id=\"" + id + "-I1\"><midi-program>" + program +
                                  "</midi-program></midi-instrument>") +
           "</score-part>";
}

// The divisions, key, metre and clef for the first measure of a part. One division per quarter is
// what makes the durations in kNotes add up to the four beats.
const char* kAttributes =
    "<attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
    "<time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
    "</attributes>";

// The attributes go into measure 1 alone, and later measures depend on the importer carrying the
// divisions and metre on. Notes passed in place of the default must therefore also count in
// quarters and fill four of them.
std::string Part(const std::string& id, int measures, std::string notes = kNotes)
{
    std::string s = "<part id=\"" + id + "\">";
    for (int m = 1; m <= measures; ++m)
        s += "<measure number=\"" + std::to_string(m) + "\">" + (m == 1 ? kAttributes : "") + notes + "</measure>";
    return s + "</part>";
}

// The outcome of one import. It owns the document, so a section reference taken from Section() is
// good just as long as the Imported object is kept in a variable.
struct Imported {
    int status = 0;
    std::unique_ptr<CPellarkDoc> doc;
    std::vector<std::string> messages;
    // Picks the last section, which is the imported one after a success. After a failure it would
    // be the empty section that was there before, so tests check the status first.
    CSystemArray& Section() { return *doc->m_sections.GetAt(doc->m_sections.GetSize() - 1); }
};

// The import into a document that already holds one section, as New makes it.
Imported Import(const std::string& text)
{
    // Must exist before the import runs, since its constructor installs it as the prompt that
    // receives messages. Its destructor sets the prompt to null instead of restoring an earlier
    // one, so Import should not be called while another Messages object is still in use.
    Messages prompt;
    Imported r;
    r.doc = std::make_unique<CPellarkDoc>();
    r.doc->DeleteContents();
    // With this one section in place beforehand, a success shows as two sections and a failure as
    // one.
    r.doc->m_sections.Add(new CSystemArray);
    MusicXMLImport import;
    import.m_target = r.doc.get();
    // The status is 1 when a section was imported and 0 when the text was refused. The size is
    // passed along with the pointer, so the length does not hang on a terminating zero.
    r.status = import.ImportBuffer(text.data(), text.size());
    // Copied out here because the prompt and its list go away when this function returns.
    r.messages = prompt.shown;
    return r;
}

// Binary mode keeps the bytes as given, with no line end translation. The stream is a temporary
// that is destroyed at the end of its statement, so the file is flushed and closed before the path
// is returned. A second call with the same name overwrites the first file.
std::string WriteFixture(const std::string& name, const std::string& text)
{
    fs::path p = testsupport::OwnTempFolder() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

} // namespace

// The part list names P2, P1, P3 while the part elements stand as P1, P2, and P3 has none.
// Instruments must follow the list, and music must find its instrument by id: the low G, pitch 43,
// belongs to definition 0 although its part comes second.
TEST(MusicXmlImportFile, OneInstrumentPerPartInPartListOrderWithItsProgram)
{
    Imported r = Import(
        Partwise(ScorePart("P2", "Lute \xC3\xA0 6", "25") + ScorePart("P1", "Voice", "200") + ScorePart("P3", "Bass"),
                 Part("P1", 2) + Part("P2", 2,
                                      "<note><pitch><step>G</step><octave>2</octave></pitch><duration>4</duration>"
                                      "<type>whole</type></note>")));
    ASSERT_EQ(r.status, 1);
    CSystemArray& s = r.Section();
    ASSERT_EQ(s.m_definitions.GetSize(), 3);
    EXPECT_EQ(s.m_definitions.GetAt(0)->GetName().ToUtf8(), "Lute \xC3\xA0 6");
    EXPECT_EQ(s.m_definitions.GetAt(0)->m_midi.m_program, 24) << "the file counts programs from 1";
    EXPECT_EQ(s.m_definitions.GetAt(1)->m_midi.m_program, 0) << "201 is no program";
    // The patch name has to agree with the program actually stored, here the fallback 0, and not
    // with the number in the file.
    EXPECT_EQ(s.m_definitions.GetAt(1)->m_midi.m_patchName, CString(GeneralMidiProgramName(0)));
    EXPECT_EQ(s.m_definitions.GetAt(2)->m_midi.m_program, 0) << "none named";
    // One staff is the default, and it holds for P3 too, which has no attributes to read a staff
    // count from.
    for (CInstrumentDlg* d : s.m_definitions) EXPECT_EQ(d->GetStaffCount(), 1);
    // The parts go to their instruments, not to the order they stand in.
    EXPECT_EQ(Chords(Voice(s, 0)), (std::vector<std::string>{"43", "43"}));
    EXPECT_EQ(Measures(Voice(s, 0)), 2);
    EXPECT_EQ(Measures(Voice(s, 1)), 2);
    EXPECT_EQ(Chords(Voice(s, 1)), (std::vector<std::string>{"60", "63", "r", "60", "63", "r"}));
    // A quarter is 192 ticks, so the half gives 384, and the quarter note and quarter rest 192
    // apiece, once for either measure.
    EXPECT_EQ(Ticks(Voice(s, 1)), (std::vector<int>{384, 192, 192, 384, 192, 192}));
    // P3 is listed but has no part element: its instrument exists, yet there is no chord or rest
    // to count in its voice.
    EXPECT_TRUE(Voice(s, 2).empty() || Measures(Voice(s, 2)) == 0);
}

TEST(MusicXmlImportFile, EveryPartOpensWithTheTimeSignature)
{
    // Not the first part alone, and with no bar line before it.
    Imported r = Import(Partwise(ScorePart("P1", "Treble") + ScorePart("P2", "Bass") + ScorePart("P3", "Lute"),
                                 Part("P1", 3) + Part("P2", 3) + Part("P3", 3)));
    ASSERT_EQ(r.status, 1);
    CSystemArray& s = r.Section();
    ASSERT_GT(s.GetSize(), 0);
    ASSERT_EQ(s.GetAt(0)->GetSize(), 3);
    for (int p = 0; p < 3; ++p) {
        // Read straight from the first system, because the test is about the position of the
        // event: it has to sit on entry 0 of the voice.
        const nChordArray& v = s.GetAt(0)->GetAt(p)->m_voice1;
        ASSERT_GT(v.GetSize(), 0) << p;
        const CMetaEvent* metre = v.GetAt(0)->events.FindType(MetaType::TimeSignature);
        ASSERT_NE(metre, nullptr) << "part " << p;
        EXPECT_EQ(metre->value2, 4);
        EXPECT_EQ(metre->value3, 4);
        // Counting over the whole voice of the system shows that the metre is not repeated at the
        // later measures, which carry no attributes.
        int metres = 0;
        for (const nChord* c : v) metres += c->events.FindType(MetaType::TimeSignature) ? 1 : 0;
        EXPECT_EQ(metres, 1) << "part " << p;
    }
}

TEST(MusicXmlImportFile, HeaderTextsBecomeTheSectionsHeadings)
{
    // The lyricist stands before the composer, so taking the first creator would give the wrong
    // author. The last letter of the movement title is written as \x65 because a plain e directly
    // after \xA9 would be read as one more hex digit of that escape.
    const std::string head =
        "<work><work-number>BWV 996</work-number><work-title>Suite \xC3\xA9</work-title></work>"
        "<movement-title>Bour\xC3\xA9\x65</movement-title><identification>"
        "<creator type=\"lyricist\">Nobody</creator><creator type=\"composer\">J. S. Bach</creator>"
        "</identification>";
    Imported r = Import(Partwise(ScorePart("P1", "Lute"), Part("P1", 1), head));
    ASSERT_EQ(r.status, 1);
    // The movement title wins the title block when both titles are present. The work title and
    // number then go to the comments, joined by " -- ", with the title first although the file
    // gives the number first.
    EXPECT_EQ(r.Section().m_titleBlock.m_text.ToUtf8(), "Bour\xC3\xA9\x65");
    EXPECT_EQ(r.Section().m_authorBlock.m_text.ToUtf8(), "J. S. Bach");
    EXPECT_EQ(r.Section().m_commentsBlock.m_text.ToUtf8(), "Suite \xC3\xA9 -- BWV 996");
}

TEST(MusicXmlImportFile, ATimewiseScoreGivesWhatThePartwiseOneGives)
{
    // Both scores are built from the same part list, attributes and notes, so the nesting of
    // measures and parts is the one thing that differs.
    const std::string partList = ScorePart("P1", "Upper") + ScorePart("P2", "Lower");
    Imported partwise = Import(Partwise(partList, Part("P1", 2) + Part("P2", 2)));
    std::string timewise = "<score-timewise version=\"3.0\"><part-list>" + partList + "</part-list>";
    // Here the measure is the outer element and holds both parts. The attributes are again written
    // in measure 1 for P1 and P2 alike, as Part does for the partwise form.
    for (int m = 1; m <= 2; ++m) {
        timewise += "<measure number=\"" + std::to_string(m) + "\">";
        for (const char* id : {"P1", "P2"})
            timewise += std::string("<part id=\"") + id + "\">" + (m == 1 ? kAttributes : "") + kNotes + "</part>";
        timewise += "</measure>";
    }
    timewise += "</score-timewise>";
    Imported regrouped = Import(timewise);
    ASSERT_EQ(partwise.status, 1);
    ASSERT_EQ(regrouped.status, 1);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Chords(Voice(regrouped.Section(), d)), Chords(Voice(partwise.Section(), d)));
        EXPECT_EQ(Ticks(Voice(regrouped.Section(), d)), Ticks(Voice(partwise.Section(), d)));
        // A fixed count beside the comparisons: two imports that both came out empty would compare
        // equal, but would not have two measures.
        EXPECT_EQ(Measures(Voice(regrouped.Section(), d)), 2);
    }
}

TEST(MusicXmlImportFile, StrayTextAndAnInternalSubsetAreReadPast)
{
    std::string text = Partwise(ScorePart("P1", "Lute"), Part("P1", 1));
    // The document type declaration has to stand between the XML declaration and the root element,
    // hence the insertion right in front of the root tag.
    text.insert(text.find("<score-partwise"), "<!DOCTYPE score-partwise [<!ENTITY lute \"Laute\">]>\n");
    // The closing tag is 7 characters long, so the stray x lands just behind the first note,
    // directly inside the measure where no text belongs.
    text.insert(text.find("</note>") + 7, "x");
    // The searched text, with its angle brackets, is 6 characters long and matches the part name.
    // The brackets keep the search off the entity declaration that was inserted above.
    text.replace(text.find(">Lute<"), 6, ">&lute;<");
    Imported r = Import(text);
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(Chords(Voice(r.Section(), 0)), (std::vector<std::string>{"60", "63", "r"}));
    EXPECT_EQ(r.Section().m_definitions.GetAt(0)->GetName().ToUtf8(), "&lute;") << "no entity of the subset expanded";
}

TEST(MusicXmlImportFile, TwoStavesOfAPartGoToItsTwoVoices)
{
    // The backup of 4 returns to the start of the measure, so the notes of staff 2 sound together
    // with the whole note of staff 1. Without it they would follow that note. E5 is pitch 76 in
    // voice 0; C3 and G2 are 48 and 43 in voice 1.
    const std::string part =
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><staves>2</staves>"
        "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef>"
        "</attributes>"
        "<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type>"
        "<staff>1</staff></note><backup><duration>4</duration></backup>"
        "<note><pitch><step>C</step><octave>3</octave></pitch><duration>2</duration><voice>2</voice><type>half</type>"
        "<staff>2</staff></note>"
        "<note><pitch><step>G</step><octave>2</octave></pitch><duration>2</duration><voice>2</voice><type>half</type>"
        "<staff>2</staff></note></measure></part>";
    Imported r = Import(Partwise(ScorePart("P1", "Piano"), part));
    ASSERT_EQ(r.status, 1);
    CInstrumentDlg* d = r.Section().m_definitions.GetAt(0);
    ASSERT_EQ(d->GetStaffCount(), 2);
    EXPECT_EQ(d->GetStaff(0)->m_clef, CClef::clefG);
    EXPECT_EQ(d->GetStaff(1)->m_clef, CClef::clefF);
    EXPECT_EQ(Chords(Voice(r.Section(), 0, 0)), (std::vector<std::string>{"76"}));
    EXPECT_EQ(Chords(Voice(r.Section(), 0, 1)), (std::vector<std::string>{"48", "43"}));
}

TEST(MusicXmlImportFile, AFailedImportSaysWhyAndLeavesTheDocumentAsItWas)
{
    // The three texts fail at different depths: the first never closes its elements, the second is
    // well formed but has another root, and the third is a score with a part that its empty part
    // list does not name.
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"not XML", "<score-partwise><part-list>", MusicXMLImport::kUnreadable},
        {"not a score", "<opus><title>x</title></opus>", MusicXMLImport::kUnreadable},
        {"no parts in the part list", Partwise("", Part("P1", 1)), MusicXMLImport::kNoParts},
    };
    for (const Case& c : cases) {
        Imported r = Import(c.text);
        EXPECT_EQ(r.status, 0) << c.name;
        // Comparing the whole list demands exactly one message, so a second one after the reason
        // would fail as well.
        EXPECT_EQ(r.messages, (std::vector<std::string>{c.message})) << c.name;
        // The count of 1 is the section that Import put there itself; nothing half built may be
        // left behind it.
        ASSERT_EQ(r.doc->m_sections.GetSize(), 1) << c.name;
        EXPECT_EQ(r.doc->m_sections.m_current, 0) << c.name;
        EXPECT_FALSE(r.doc->IsModified()) << c.name;
    }
}

TEST(MusicXmlImportFile, TheNewSectionIsTheLastAndCurrentOne)
{
    Imported r = Import(Partwise(ScorePart("P1", "Lute"), Part("P1", 1)));
    ASSERT_EQ(r.status, 1);
    // Section index 0 is the one made beforehand, so the new one has index 1. Its m_position must
    // match that index.
    EXPECT_EQ(r.doc->m_sections.GetSize(), 2);
    EXPECT_EQ(r.doc->m_sections.m_current, 1);
    EXPECT_EQ(r.doc->GetCurrentSection()->m_position, 1);
}

TEST(MusicXmlImportFile, TheImportCommandMarksTheDocumentOnlyWhenASectionCame)
{
    // Kept for the whole test, since the refused file makes the import show a message, and the
    // prompt must be there to take it.
    Messages prompt;
    CPellarkDoc doc;
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    const std::string good = WriteFixture("command-good.xml", Partwise(ScorePart("P1", "Lute"), Part("P1", 1)));
    // The callback stands in for the file dialog: it fills in the path and returns true, or
    // returns false for a cancel. The cancelled and refused attempts come before the good one
    // because nothing here clears the modified mark again, so the checks for false would mean
    // nothing afterwards.
    EXPECT_EQ(ImportMusicXmlFile(doc, [](const char*, const char*, std::string&) { return false; }), 0);
    EXPECT_FALSE(doc.IsModified()) << "cancelled";
    const std::string bad = WriteFixture("command-bad.xml", "<score-partwise>");
    EXPECT_EQ(ImportMusicXmlFile(doc,
                                 [&](const char*, const char* title, std::string& path) {
                                     EXPECT_STREQ(title, "Open a MusicXML file...");
                                     path = bad;
                                     return true;
                                 }),
              0);
    EXPECT_FALSE(doc.IsModified()) << "refused";
    EXPECT_EQ(ImportMusicXmlFile(doc,
                                 [&](const char*, const char*, std::string& path) {
                                     path = good;
                                     return true;
                                 }),
              1);
    EXPECT_TRUE(doc.IsModified());
    // One section from the start plus one imported; the two attempts that returned 0 added none.
    EXPECT_EQ(doc.m_sections.GetSize(), 2);
}

TEST(MusicXmlImportFile, PlktoolImportsAndSavesOrFailsWithOneLine)
{
    const std::string tool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";
    // The tool is a separate build target, so a tree without it skips this test instead of failing
    // it.
    if (!fs::exists(tool)) GTEST_SKIP() << "plktool not built at " << tool;
    // Hands back the exit status and puts the captured output into out, overwriting what the
    // previous run left there.
    auto run = [&](const std::string& args, std::string& out) {
        const fixtures::ToolRun r = fixtures::RunPlktool(tool.c_str(), args);
        out = r.out;
        return r.status;
    };
    const std::string in = WriteFixture("import-tool-in.xml", Partwise(ScorePart("P1", "Lute"), Part("P1", 3)));
    const std::string plk = (testsupport::OwnTempFolder() / "import-tool-out.plk").string();
    // Clears any file from an earlier run, so that reopening it below can succeed only if the tool
    // has just written it. Removing a file that does not exist is no error.
    fs::remove(plk);
    std::string out;
    EXPECT_EQ(run("import-musicxml '" + in + "' '" + plk + "'", out), 0) << out;
    EXPECT_NE(out.find("instrument 1: Lute"), std::string::npos) << out;
    CPellarkDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(plk));
    // The imported section only: no empty section before it.
    ASSERT_EQ(reopened.m_sections.GetSize(), 1);
    EXPECT_EQ(Measures(Voice(*reopened.m_sections.GetAt(0), 0)), 3);

    const std::string bad =
        WriteFixture("import-tool-bad.xml", "<score-partwise><part-list></part-list></score-partwise>");
    EXPECT_EQ(run("import-musicxml '" + bad + "' '" + plk + "'", out), 1);
    // An exact match, so the failure prints the tool name, the path, the import's message and a
    // line end, and nothing more.
    EXPECT_EQ(out, "plktool: " + bad + ": " + MusicXMLImport::kNoParts + "\n");
}

namespace {

// One part of measures given whole, the first with divisions and the metre.
std::string OnePart(const std::vector<std::string>& measures, int divisions = 1, const std::string& time = "4/4")
{
    // The metre is split at its slash: "3/1" gives 3 beats of type 1. The slash is required,
    // because without it both halves would come out as the whole text.
    const size_t slash = time.find('/');
    std::string s = "<part id=\"P1\">";
    for (size_t m = 0; m < measures.size(); ++m) {
        s += "<measure number=\"" + std::to_string(m + 1) + "\">";
        // These attributes come ahead of the caller's own text for measure 1, which may add
        // another attributes element, for example with a number of staves.
        if (m == 0)
            s += "<attributes><divisions>" + std::to_string(divisions) + "</divisions><time><beats>" +
                 time.substr(0, slash) + "</beats><beat-type>" + time.substr(slash + 1) +
                 "</beat-type></time></attributes>";
        s += measures[m] + "</measure>";
    }
    return Partwise(ScorePart("P1", "Lute"), s + "</part>");
}

// The duration counts in the divisions of the part, and nothing checks it against the type and
// dots, so the caller must keep them in step. At 8 divisions a double-dotted half is 16 + 8 + 4 =
// 28. The extra text goes before the pitch, which is where a chord element has to stand.
std::string NoteXml(const std::string& step, int octave, int duration, const std::string& type, int dots = 0,
                    const std::string& extra = "")
{
    std::string s = "<note>" + extra + "<pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
                    "</octave></pitch><duration>" + std::to_string(duration) + "</duration><type>" + type + "</type>";
    for (int d = 0; d < dots; ++d) s += "<dot/>";
    return s + "</note>";
}

// The bar lines of a voice by their flags, a plain one as 17; the section's
// closing plain bar line, which layout takes away, and system breaks left out.
std::vector<int> BarFlagsOf(const std::vector<Slot>& voice)
{
    std::vector<int> out;
    for (const Slot& s : voice)
        if (s.IsBar() && (s.flags & 0xFFF3) != 65) out.push_back(s.flags == nChord::kBareBar ? 17 : s.flags);
    return out;
}

} // namespace

// The bar styles and repeats at either end of two measures: the bar line
// between them and the one closing the second.
TEST(MusicXmlImportFile, BarStylesAndRepeatsBecomeTheModelsBarLines)
{
    // An empty style or repeat leaves its element out, so a repeat can be written with or without
    // a bar style.
    auto barline = [](const std::string& location, const std::string& style, const std::string& repeat = "") {
        return "<barline location=\"" + location + "\">" +
               (style.empty() ? "" : "<bar-style>" + style + "</bar-style>") +
               (repeat.empty() ? "" : "<repeat direction=\"" + repeat + "\"/>") + "</barline>";
    };
    const std::string whole = NoteXml("C", 4, 4, "whole");
    struct Case {
        std::string end1, start2, end2;
        std::vector<int> bars;
    } cases[] = {
        {barline("right", "light-light"), "", "", {49}},
        {"", "", barline("right", "light-heavy"), {17, 177}},
        {barline("right", "heavy"), "", barline("right", "none"), {225, 33}},
        {barline("right", "dashed"), "", barline("right", "dotted"), {193, 193}},
        {"", barline("left", "heavy-light"), "", {225}},
        {barline("right", "light-heavy", "backward"), barline("left", "heavy-light", "forward"), "", {161}},
        {barline("right", "light-heavy", "backward"), "", "", {129}},
        {"", barline("left", "heavy-light", "forward"), barline("right", "light-heavy", "backward"), {145, 129}},
        {barline("middle", "light-light"), "", barline("right", "tick"), {17}},
    };
    for (const Case& c : cases) {
        // Shows the three texts of the case when a check fails, since the cases have no names.
        SCOPED_TRACE(c.end1 + " | " + c.start2 + " | " + c.end2);
        Imported r = Import(OnePart({whole + c.end1, c.start2 + whole + c.end2}));
        ASSERT_EQ(r.status, 1);
        EXPECT_EQ(BarFlagsOf(Voice(r.Section(), 0)), c.bars);
    }
}

// First and second endings: the bar line before each one's first measure
// carries an ending with its text, over the chords and bar lines of its
// measures.
TEST(MusicXmlImportFile, EndingsStandOnTheBarLineBeforeThem)
{
    // The first ending holds two halves and the others whole notes, so the expected spans differ:
    // two chords and a bar line make 3, one chord and a bar line make 2.
    const std::string whole = NoteXml("C", 4, 4, "whole"), half = NoteXml("D", 4, 2, "half");
    const std::string first = "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + half +
                              half +
                              "<barline location=\"right\"><bar-style>light-heavy</bar-style>"
                              "<ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/></barline>";
    // The ending's own text is preferred to its numbers, so "2, 3" does not appear in the result.
    // An ending without text shows its number and a full stop, as in "1.". Stop and discontinue
    // both come out as kind 0.
    const std::string second = "<barline location=\"left\"><ending number=\"2, 3\" type=\"start\">2nd time"
                               "</ending></barline>" +
                               whole +
                               "<barline location=\"right\"><ending number=\"2, 3\" type=\"discontinue\"/></barline>";
    const std::string third = "<barline location=\"left\"><ending number=\"4\" type=\"start\"/></barline>" + whole;
    Imported r = Import(OnePart({whole, first, second, whole, third, whole}));
    ASSERT_EQ(r.status, 1);
    std::vector<std::string> endings;
    for (const CStaveArray* system : r.Section())
        for (const nChord* c : system->GetAt(0)->m_voice1)
            if (c && c->IsBarLine())
                if (const CMetaEvent* e = c->events.FindType(MetaType::ExtendedAction))
                    endings.push_back(e->text.ToUtf8() + " over " + std::to_string(e->value2) + " kind " +
                                      std::to_string(e->value3));
    // The last ending has no stop: it runs to the end of the part.
    EXPECT_EQ(endings, (std::vector<std::string>{"1. over 3 kind 0", "2nd time over 2 kind 0", "4. over 4 kind 0"}));
}

// A whole bar's rest, written with or without a type, stays one rest.
TEST(MusicXmlImportFile, AWholeBarRestStaysOneRest)
{
    // Without a type, the length must come from the duration: 4 divisions of 192 ticks are 768.
    // Splitting the rest would show as more entries with smaller numbers.
    const std::string noType = "<note><rest/><duration>4</duration></note>";
    const std::string measure = "<note><rest measure=\"yes\"/><duration>4</duration><type>whole</type></note>";
    Imported r = Import(OnePart({noType, measure, NoteXml("C", 4, 4, "whole")}));
    ASSERT_EQ(r.status, 1);
    std::vector<int> ticks;
    for (const Slot& s : Voice(r.Section(), 0))
        if ((s.flags & 3) == 0 && (s.flags & 0xFFF3) != 65) ticks.push_back(s.ticks);
    EXPECT_EQ(ticks, (std::vector<int>{768, 768, 768}));
    // On the lower staff of two too, beside a voice above that moves.
    const std::string twoStaves = "<attributes><staves>2</staves></attributes>" + NoteXml("C", 5, 2, "half", 0, "") +
                                  NoteXml("D", 5, 2, "half") +
                                  "<backup><duration>4</duration></backup>"
                                  "<note><rest measure=\"yes\"/><duration>4</duration><voice>5</voice><staff>2</staff>"
                                  "</note>";
    // The same measure is used twice, so the staff count is stated again in measure 2, which must
    // not disturb the rest there. The rest is in voice 5 of the file but is looked for in voice 1
    // of the instrument, the one for the lower staff.
    Imported piano = Import(OnePart({twoStaves, twoStaves}));
    ASSERT_EQ(piano.status, 1);
    ticks.clear();
    for (const Slot& s : Voice(piano.Section(), 0, 1))
        if ((s.flags & 3) == 0 && (s.flags & 0xFFF3) != 65) ticks.push_back(s.ticks);
    EXPECT_EQ(ticks, (std::vector<int>{768, 768}));
}

// Values the model holds in no one chord arrive as tied chords of the same
// length: two dots or more, and anything beyond a dotted breve.
TEST(MusicXmlImportFile, LongerValuesThanOneChordHoldsBecomeTiedChords)
{
    using Ints = std::vector<int>;
    // Ticks are the duration over the divisions times 192. The double-dotted half is 28 / 8 * 192
    // = 672, split into 576 + 96, a dotted half and an eighth. The triple-dotted quarter is 15 / 8
    // * 192 = 360, split into 288 + 72. The long is 3072, two breves of 1536, while the dotted
    // breve of 2304 stays whole. The tied mark is expected on the later chord of a pair, not on
    // the one it starts from.
    struct Case {
        const char* what;
        std::string measure;
        int divisions;
        const char* time;
        std::vector<std::string> chords;
        Ints ticks;
        std::vector<bool> tied;
    } cases[] = {
        {"a double-dotted half",
         NoteXml("C", 4, 28, "half", 2) + NoteXml("D", 4, 4, "eighth"),
         8,
         "4/4",
         {"60", "60", "62"},
         Ints{576, 96, 96},
         {false, true, false}},
        {"a triple-dotted quarter",
         NoteXml("C", 4, 15, "quarter", 3) + NoteXml("D", 4, 1, "32nd") + NoteXml("E", 4, 16, "half"),
         8,
         "4/4",
         {"60", "60", "62", "64"},
         Ints{288, 72, 24, 384},
         {false, true, false, false}},
        {"a double-dotted chord",
         NoteXml("C", 4, 28, "half", 2) + NoteXml("E", 4, 28, "half", 2, "<chord/>") + NoteXml("D", 4, 4, "eighth"),
         8,
         "4/4",
         {"64 60", "64 60", "62"},
         Ints{576, 96, 96},
         {false, true, false}},
        {"a long", NoteXml("C", 4, 16, "long"), 1, "4/1", {"60", "60"}, Ints{1536, 1536}, {false, true}},
        {"a dotted breve stays one chord", NoteXml("C", 4, 12, "breve", 1), 1, "3/1", {"60"}, Ints{2304}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Imported r = Import(OnePart({c.measure}, c.divisions, c.time));
        ASSERT_EQ(r.status, 1);
        const std::vector<Slot> v = Voice(r.Section(), 0);
        EXPECT_EQ(Chords(v), c.chords);
        EXPECT_EQ(Ticks(v), c.ticks);
        std::vector<bool> tied;
        // Looks at the first note of a chord alone, and counts a chord without notes as not tied,
        // which also keeps front() off an empty list.
        for (const Slot& s : Ordinary(v)) tied.push_back(!s.notes.empty() && s.notes.front().tied);
        EXPECT_EQ(tied, c.tied);
    }
}

// Each part's first key is its instrument's; a later key or tempo stands
// where the file changes it.
TEST(MusicXmlImportFile, KeysAndTemposChangeWhereTheFileChangesThem)
{
    const std::string key = "<attributes><key><fifths>1</fifths></key></attributes>";
    const std::string tempo = "<direction><direction-type><metronome><beat-unit>quarter</beat-unit>"
                              "<per-minute>90</per-minute></metronome></direction-type></direction>";
    // The first part opens with two flats and a tempo of 60, then changes to one sharp and 90 at
    // measure 2. The second part states its own key of 0 and no tempo at all.
    const std::string first = "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><key>"
                              "<fifths>-2</fifths></key><time><beats>2</beats><beat-type>4</beat-type></time>"
                              "</attributes><sound tempo=\"60\"/>" +
                              NoteXml("B", 4, 2, "half", 0, "") + "</measure><measure number=\"2\">" + key + tempo +
                              NoteXml("F", 5, 1, "quarter") +
                              "<note><pitch><step>F</step><alter>1</alter><octave>5"
                              "</octave></pitch><duration>1</duration><type>quarter</type></note></measure></part>";
    const std::string second = "<part id=\"P2\"><measure number=\"1\"><attributes><divisions>1</divisions><key>"
                               "<fifths>0</fifths></key></attributes>" +
                               NoteXml("C", 4, 2, "half") + "</measure><measure number=\"2\">" +
                               NoteXml("C", 4, 2, "half") + "</measure></part>";
    Imported r = Import(Partwise(ScorePart("P1", "Flute") + ScorePart("P2", "Lute"), first + second));
    ASSERT_EQ(r.status, 1);
    CSystemArray& s = r.Section();
    // The section takes the key and tempo that open the first part, not those of the later change.
    // The mask keeps the low 12 bits of the tempo word, where the 60 is expected.
    EXPECT_EQ(std::make_pair(s.m_key.GetCount(), s.m_key.IsFlats()), std::make_pair(2, true));
    EXPECT_EQ(s.m_tempoWord & 0xFFF, 60u);
    const CKey& flute = s.m_definitions.GetAt(0)->m_key;
    const CKey& lute = s.m_definitions.GetAt(1)->m_key;
    EXPECT_EQ(std::make_pair(flute.GetCount(), flute.IsFlats()), std::make_pair(2, true));
    EXPECT_EQ(lute.GetCount(), 0);

    const std::vector<Slot> v = Voice(s, 0);
    // Collects the key words in the order of the voice. The opening key belongs to the instrument
    // and must not turn up as an event, so a single entry, that of measure 2, is left.
    std::vector<int> keyWords;
    for (const Slot& x : v)
        for (const Event& e : x.events)
            if (e.type == MetaType::ClefChange) keyWords.push_back(e.value3);
    EXPECT_EQ(keyWords, std::vector<int>{256 + 1 + 16}) << "one sharp, once";
    const std::vector<Slot> chords = Ordinary(v);
    // Has to stop the test on a wrong count, because the entries 0 to 2 are indexed directly
    // below.
    ASSERT_EQ(chords.size(), 3u);
    // The step depends on the key in force at the note, so the first chord is checked against the
    // opening key and the third against the changed one.
    EXPECT_EQ(chords[0].notes.at(0).step, CKey(2, true).PitchToStep(70)) << "B flat in B flat major";
    EXPECT_EQ(chords[2].notes.at(0).step, CKey(1, false).PitchToStep(78)) << "F sharp in G major";
    EXPECT_TRUE(chords[1].Has(MetaType::Tempo));
    for (const Slot& x : Ordinary(Voice(s, 1))) EXPECT_FALSE(x.Has(MetaType::Tempo)) << "the tempo is the first part's";
}

// A score found by fuzzing: relinking its systems freed chords that a voice
// list still named, and the list was read again afterwards.
TEST(MusicXmlImportFile, VoiceListsNameOnlyChordsTheSystemsHold)
{
    std::ifstream in(std::string(CORVIN_SOURCE_DIR) + "/fuzz/musicxmlimport/seeds/freed-chord-in-voice-list.xml",
                     std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // A seed file that cannot be opened reads as empty text, and this tells that apart from a
    // failed import.
    ASSERT_FALSE(text.empty());
    Imported r = Import(text);
    ASSERT_EQ(r.status, 1);
    CSystemArray& s = r.Section();
    for (int d = 0; d < s.m_definitions.GetSize(); ++d) {
        // Gathers the chords that all systems hold for this definition, by address, over all
        // voices of the staves.
        std::set<const nChord*> held;
        for (CStaveArray* system : s)
            for (nChordArray* v : system->GetAt(d)->m_voices.voices)
                for (const nChord* c : *v) held.insert(c);
        for (int voice : {0, 1})
            for (const nChord* c : s.m_definitions.GetAt(d)->GetVoice(voice))
                if (c && !c->IsContinuationBar())
                    EXPECT_TRUE(held.count(c)) << "definition " << d << " voice " << voice;
    }
}

TEST(MusicXmlImportFile, LyricsKeepTheHyphensOfTheirWordsAndTheWordsOfOneNoteAndTheExportKeepsBoth)
{
    auto sung = [](const std::string& lyrics) {
        return "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type>" +
               lyrics + "</note>";
    };
    // The text is spliced in raw, so a caller can close and reopen the text element inside it to
    // place an elision, or a second syllabic, within the same lyric. The number is the verse, the
    // first one unless given.
    auto lyric = [](const std::string& syllabic, const std::string& text, int number = 1) {
        return "<lyric number=\"" + std::to_string(number) + "\">" +
               (syllabic.empty() ? "" : "<syllabic>" + syllabic + "</syllabic>") + "<text>" + text + "</text></lyric>";
    };
    // A hyphen the text already has is not doubled; no syllabic is a word of
    // its own; the first verse's syllabic holds, not a later verse's.
    const std::string text =
        OnePart({sung(lyric("begin", "Glo")) + sung(lyric("middle", "ri")) + sung(lyric("end", "a")) +
                     sung(lyric("single", "Hey")),
                 sung(lyric("begin", "A-")) + sung(lyric("end", "men")) + sung(lyric("", "la")) +
                     sung(lyric("single", "so") + lyric("begin", "Ky", 2)),
                 sung(lyric("single", "d</text><elision>\xE2\x80\xBF</elision><text>e")) +
                     sung(lyric("single", "f</text><elision/><text>g")) +
                     sung(lyric("", "h</text><elision/><syllabic>begin</syllabic><text>i")) + sung(lyric("end", "j"))});
    // Two words sung on one note keep the elision's sign between them, or a blank.
    const std::vector<std::string> expected = {"Glo-",
                                               "ri-",
                                               "a",
                                               "Hey",
                                               "A-",
                                               "men",
                                               "la",
                                               "so",
                                               "d\xE2\x80\xBF"
                                               "e",
                                               "f g",
                                               "h i-",
                                               "j"};
    // Lists the lyric texts in the order they are sung. The second verse's "Ky" is not among the
    // expected texts; its note gives "so" alone.
    auto syllables = [](CSystemArray& s) {
        std::vector<std::string> out;
        for (const Slot& c : Voice(s, 0))
            for (const Event& e : c.events)
                if (e.type == MetaType::Lyric) out.push_back(e.text);
        return out;
    };
    Imported r = Import(text);
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(syllables(r.Section()), expected);

    const std::string exported = (testsupport::OwnTempFolder() / "hyphens.xml").string();
    {
        // Takes any message of the export. The braces end it before the next Import installs a
        // prompt of its own.
        Messages quiet;
        // The last index is the imported section; index 0 is the empty one made beforehand.
        ASSERT_TRUE(ExportDocumentMusicXml(*r.doc, exported, r.doc->m_sections.GetSize() - 1));
    }
    std::ifstream in(exported, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Imported again = Import(written);
    ASSERT_EQ(again.status, 1);
    // The same list after a trip through the export shows that hyphens are neither lost nor
    // doubled on the way, and that both words on one note stay together.
    EXPECT_EQ(syllables(again.Section()), expected);
}
