/*
 * Checks the XML export of the program's own format, from the measures of one voice up to whole
 * documents and the command-line tool. The measure tests fill a voice by hand, write it into
 * memory and compare the markup as text, which fixes element order, attribute order and what is
 * left out. The document tests build a document of two sections and compare files, or count
 * elements against totals taken from the model. An export must leave the model as it was, so tests
 * also write twice or save the document before and after.
 */
#include "interchange/ownxml/OwnXmlDocument.h"
#include "interchange/ownxml/OwnXmlMeasures.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"
#include "support/TabSections.h"
#include "support/XmlLint.h"
#include "support/XmlMarkup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

namespace {

namespace fs = std::filesystem;
using tabfix::Bar;
using tabfix::Chord;

// The measures of a voice as markup, through a writer of the own format.
std::string Measures(const nChordArray& voice, const CTabInstrument& tab)
{
    // The raw text has a space before the closing bracket of an opening tag, as the whole-document
    // tests show. Markup evens that out, so the expected strings in the measure tests can be
    // written without it.
    XMLWriter w(kOwnXmlFormat);
    w.OpenInMemory();
    WriteMeasureXml(w, voice, &tab);
    return fixtures::Markup(w.GetText());
}

// Holds the instrument itself because no section takes it over here, unlike the instruments handed
// to tabfix::Build. The reference from tab() points into it and is good for as long as the Voice
// lives.
struct Voice {
    std::unique_ptr<CInstrumentDlg> lute{tabfix::Instrument(0, 6, tabfix::LuteInG())};
    nChordArray chords;
    const CTabInstrument& tab() const { return lute->m_tab; }
    // Returns the chord it was given, so a test can go on to set flags, events or a group index on
    // it after it has joined the voice.
    nChord* Add(nChord* c)
    {
        chords.Add(c);
        return c;
    }
};

// The search goes on one character after each hit, so overlapping matches count too. The tests
// pass the start of a tag with the space or attribute that follows, which keeps longer element
// names with the same beginning out of the count.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(OwnXmlMeasures, AnEmptyVoiceIsOneEmptyMeasure)
{
    Voice v;
    EXPECT_EQ(Measures(v.chords, v.tab()), "<measure></measure>");
}

// One voice that meets each branch of the measure writer: a played chord, a rest with a lyric, a
// bar line that opens a numbered measure, a hidden note, a bar line that is skipped and a closing
// one. The whole text is compared, so anything written in addition fails as well.
TEST(OwnXmlMeasures, ChordsNotesRestsAndBarLines)
{
    Voice v;
    // A note's written pitch is the open pitch of its course plus 23 plus the fret. With g
    // standing for the open course 0, fret 2 must come out as g + 2; below, fret 1 on course 1 is
    // the open pitch plus 24.
    const int g = v.tab().GetOpenPitch(0) + 23;
    v.Add(Chord(v.tab(), 3, {{0, 2}, {2, 0}}));
    nChord* rest = v.Add(Chord(v.tab(), 4, {}));
    // A group index other than the default takes the flag-group attribute off this chord; the
    // chords left alone are written as open groups.
    rest->groupIndex = 1;
    rest->events.Add(new CMetaEvent(MetaType::Lyric, "la", 0, 0, 0));
    // This bar line ends the first measure, but its style is written at the left of the measure it
    // opens, and its index becomes that measure's number. The first measure follows no bar line
    // and so has no number.
    v.Add(Bar(17))->barIndex = 2;
    nChord* hidden = v.Add(Chord(v.tab(), 3, {{1, 1}}));
    hidden->notes.GetAt(0)->links = 0x8B00; // melody, hidden note
    // Nothing is written for a bar line of this kind: no style, no new measure, and its lyric goes
    // with it. The chord before it and the closing bar line stay in the same measure.
    auto* special = v.Add(Bar(2));
    special->events.Add(new CMetaEvent(MetaType::Lyric, "gone", 0, 0, 0));
    // With no chord after it, the last bar line is written at the right of the measure it closes,
    // and no empty measure follows.
    v.Add(Bar(177));
    const std::string expected =
        "<measure>"
        "<chord flag-group=\"open\" duration=\"16\">"
        "<note pitch=\"" +
        std::to_string(g + 2) +
        "\"><tab string=\"0\" fret=\"2\">c</tab></note>"
        "<note pitch=\"" +
        std::to_string(v.tab().GetOpenPitch(2) + 23) +
        "\"><tab string=\"2\" fret=\"0\">a</tab></note>"
        "</chord>"
        "<chord duration=\"8\"><note><rest/></note>"
        "<lyric default-y=\"-80\" number=\"1\"><syllabic>single</syllabic><text>la</text></lyric></chord>"
        "</measure><measure number=\"2\">"
        "<barline location=\"left\"><bar-style color=\"red\">regular</bar-style></barline>"
        "<chord flag-group=\"open\" duration=\"16\">"
        "<note pitch=\"" +
        std::to_string(v.tab().GetOpenPitch(1) + 24) +
        "\" type=\"melody\" visible=\"false\">"
        "<tab string=\"1\" fret=\"1\">b</tab></note></chord>"
        "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline>"
        "</measure>";
    EXPECT_EQ(Measures(v.chords, v.tab()), expected);
}

// Each case sets the packed words of one rest chord and expects the full attribute list. Lengths
// halve with each step of the rhythm value: 1 gives 64, 3 gives 16 and 4 gives 8. Adding 8 dots
// the chord, so 3 | 8 gives 16 + 8 = 24.
TEST(OwnXmlMeasures, ChordAttributesFromFlagsRhythmAndStrum)
{
    struct Case {
        int flags;
        int rhythm;
        int strum;
        const char* attributes;
    };
    // The flags word is read in parts. The three bits from bit 4 choose grouping or size (2 ends a
    // group, 3 ties it, 5 is smaller, 6 bigger), 0x80 turns the flags round, and the four bits
    // from bit 8 hold one further choice, such as 1 for invisible or 15 for a tremolo. Strum 1 is
    // down, while both 2 and 15 come out as up.
    const Case cases[] = {
        {2 << 4, 3, 0, "end-group=\"true\" flag-group=\"open\" duration=\"16\""},
        {(3 << 4) | 0x80, 1, 1,
         "tie-group=\"true\" flag-direction=\"reverse\" flag-group=\"open\" duration=\"64\" strum=\"down\""},
        {(5 << 4) | (11 << 8), 3 | 8, 2,
         "font-size=\"smaller\" bracketted=\"both\" flag-group=\"open\" duration=\"24\" strum=\"up\""},
        {(6 << 4) | (1 << 8), 3, 15,
         "font-size=\"bigger\" visible=\"false\" flag-group=\"open\" duration=\"16\" strum=\"up\""},
        // 64 ticks (an eighth triplet) write 5: the unit is 12 ticks.
        {15 << 8, 4 | (1 << 4), 0, "tremolo=\"4\" flag-group=\"open\" duration=\"5\""},
        {7 << 8, 3, 0, "default-x=\"-10\" flag-group=\"open\" duration=\"16\""},
    };
    for (const Case& c : cases) {
        Voice v;
        nChord* chord = v.Add(Chord(v.tab(), c.rhythm, {}));
        chord->flags = static_cast<WORD>(c.flags);
        chord->extraFlags = static_cast<WORD>(c.strum);
        const std::string m = Measures(v.chords, v.tab());
        EXPECT_EQ(m, "<measure><chord " + std::string(c.attributes) + "><note><rest/></note></chord></measure>") << m;
    }
}

// Puts one ornament, finger marking or link word at a time on a note and looks for the notations
// element that must follow its tab element. The closing tag is part of the search text, so an
// extra notation on that note would not match.
TEST(OwnXmlMeasures, NotationsInTheOwnVocabulary)
{
    struct Case {
        int ornament, marking, links;
        const char* notations;
    };
    // For a slur the two lowest bits of the link word plus one give the horizontal steps: 0x5B
    // ends in binary 11 and gives 4, 0x0480 ends in 00 and gives 1. Two cases fix outcomes that
    // are easy to lose: ornament 3 is written without a type, and marking 0x06 leaves an empty
    // technical element.
    const Case cases[] = {
        {1, 0, 0, "<ornaments><appogiatura placement=\"below\" steal-time-previous=\"20%\"/></ornaments>"},
        {69, 0, 0, "<ornaments><accaciatura direction=\"descending\" steal-time-previous=\"10%\"/></ornaments>"},
        {17, 0, 0, "<ornaments><other-ornament type=\"accent\"/></ornaments><articulations><accent/></articulations>"},
        {3, 0, 0, "<ornaments><other-ornament/></ornaments>"},
        {0, 0xA7, 0, "<technical><pluck placement=\"below\" default-x=\"-10\">medius</pluck></technical>"},
        {0, 0x5A, 0,
         "<technical><pluck default-x=\"10\" placement=\"below\">index</pluck><fingering>0</fingering></technical>"},
        {0, 0x06, 0, "<technical></technical>"},
        {0, 0, 0x5B,
         "<slur type=\"start\" number=\"1\" direction=\"descending\" horizontal_steps=\"4\" vertical_steps=\"3\"/>"},
        {0, 0, 0x0480,
         "<slur type=\"start\" number=\"1\" placement=\"above\" horizontal_steps=\"1\" vertical_steps=\"0\"/>"
         "<slide type=\"start\" line-type=\"straight\"/>"},
        {0, 0, 0x7600,
         "<technical><bend><bend-alter>-1</bend-alter></bend></technical>"
         "<articulations><liaison type=\"verticalbar\"/></articulations>"},
    };
    for (const Case& c : cases) {
        Voice v;
        nChord* chord = v.Add(Chord(v.tab(), 3, {{0, 0, c.ornament, c.marking, c.links}}));
        chord->groupIndex = 1;
        // The far end of a slur, so that its stop has a chord to go to.
        v.Add(Chord(v.tab(), 3, {{0, 0}}))->groupIndex = 1;
        const std::string m = Measures(v.chords, v.tab());
        const std::string note =
            "<tab string=\"0\" fret=\"0\">a</tab><notations>" + std::string(c.notations) + "</notations>";
        EXPECT_NE(m.find(note), std::string::npos) << m;
    }
}

// The model stores a slur at its starting note alone, so the writer has to find the chord where it
// ends. The stop carries the number of the starting note, counted from 1, and goes to the note at
// the same place in the end chord, or to the last note if that chord has fewer.
TEST(OwnXmlMeasures, SlurStopsAreWorkedOutForEachExportAndLeaveTheModelAlone)
{
    Voice v;
    // The slur starts on note 2 and spans three ordinary chords; bar lines
    // and events between are not counted.
    v.Add(Chord(v.tab(), 3, {{0, 0}, {1, 0}, {2, 0, 0, 0, 0x82}}));
    // Counting begins after the chord with the slur. Link word 0x82 means three steps: this chord
    // is the first, the one after the two bar lines the second, and the one with frets 3 the
    // third, where stop number 3 is expected.
    v.Add(Chord(v.tab(), 3, {{0, 1}}));
    v.Add(Bar(17));
    v.Add(Bar(2));
    v.Add(Chord(v.tab(), 3, {{0, 2}, {1, 2}, {2, 2}}));
    // A second slur from the chord before ends on the same chord: both stops
    // are written, the one whose note the chord lacks on its last note.
    v.Add(Chord(v.tab(), 3, {{0, 3}, {1, 3, 0, 0, 0x40}, {2, 3}, {3, 3, 0, 0, 0x00C0}}));
    // This chord receives two stops. Number 2 finds its note on string 1. Number 4 started on a
    // fourth note, which this chord of three lacks, so it lands on string 2.
    v.Add(Chord(v.tab(), 3, {{0, 4}, {1, 4}, {2, 4}}));
    const std::string first = Measures(v.chords, v.tab());
    EXPECT_NE(first.find("<tab string=\"2\" fret=\"3\">d</tab><notations>"
                         "<slur placement=\"above\" number=\"3\" type=\"stop\"/>"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<tab string=\"1\" fret=\"4\">e</tab><notations>"
                         "<slur placement=\"below\" number=\"2\" type=\"stop\"/></notations>"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<tab string=\"2\" fret=\"4\">e</tab><notations>"
                         "<slur placement=\"above\" number=\"4\" type=\"stop\"/></notations>"),
              std::string::npos)
        << first;
    EXPECT_EQ(Count(first, "type=\"stop\""), 3u);
    // Type 35 is the event kind that holds a slur stop in stored files. Had the first export left
    // such events in the chords, the model would have changed and a second export could write the
    // stops twice, so both are checked.
    for (const nChord* c : v.chords) EXPECT_EQ(c->events.FindType(35), nullptr);
    EXPECT_EQ(Measures(v.chords, v.tab()), first);
}

TEST(OwnXmlMeasures, ASlurEndingInTheNextSystemKeepsItsStart)
{
    // Each system's voice is written alone: the stop is out of reach.
    Voice v;
    // Link word 0x81 asks for two steps, but one chord follows. The start must still be written
    // with its full length of 2, and no stop may be put on the last chord as a substitute.
    v.Add(Chord(v.tab(), 3, {{0, 0}, {1, 0, 0, 0, 0x81}}));
    v.Add(Chord(v.tab(), 3, {{0, 1}}));
    const std::string m = Measures(v.chords, v.tab());
    EXPECT_NE(
        m.find("<slur type=\"start\" number=\"2\" placement=\"above\" horizontal_steps=\"2\" vertical_steps=\"0\"/>"),
        std::string::npos)
        << m;
    EXPECT_EQ(Count(m, "type=\"stop\""), 0u);
}

// Stops are worked out afresh for each export. A stored one has no matching start here, so passing
// it on would put a stray slur into the measure.
TEST(OwnXmlMeasures, StopEventsFromStoredFilesAreNotWritten)
{
    Voice v;
    v.Add(Chord(v.tab(), 3, {{0, 0}}))->events.Add(new CMetaEvent(35, "<slur type=\"stop\"/>", 0, 0, 0));
    EXPECT_EQ(Count(Measures(v.chords, v.tab()), "slur"), 0u);
}

// A document of two sections: a lute part with bass courses, ornaments,
// slurs and events, and a two-staff part; names that need escaping.
void BuildDocument(CPellarkDoc& doc)
{
    // Both sections get the same music and differ in position and title, so each element count
    // should be twice that of one section.
    doc.m_sections.RemoveAll();
    doc.m_settings.m_titleBlock.m_text = CString(u"Lute & <voice> \"books\" \u00e9t\u00e9");
    for (int k = 0; k < 2; ++k) {
        auto* s = new CSystemArray;
        s->m_position = k;
        s->m_titleBlock.m_text = k ? CString("Galliard") : CString(u"Pavan \u2013 \"first\"");
        CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG(), "Lute <in G>");
        const CTabInstrument& t = lute->m_tab;
        std::vector<nChord*> one = {Chord(t, 3, {{0, 2, 0x18}, {2, 0, 0, 0, 0x81}, {8, 0}}),
                                    Chord(t, 3, {}),
                                    Bar(17),
                                    Chord(t, 4, {{1, 3}}),
                                    Chord(t, 4, {{3, 5, 0, 0x21}}),
                                    Bar(145)};
        one[0]->events.Add(new CMetaEvent(MetaType::Lyric, "Al-", 0, 0, 0));
        one[1]->events.Add(new CMetaEvent(MetaType::Caption, "dolce & piano", 0, 0, 0));
        one[3]->events.Add(new CMetaEvent(MetaType::Fermata, "", 0, 0, 0));
        one[4]->events.Add(new CMetaEvent(MetaType::Legato, "", 0x01020000, 3, 0));
        one[4]->events.Add(new CMetaEvent(MetaType::Legato, "", 0x01010000, 2, 0));
        std::vector<nChord*> two = {Chord(t, 2, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {11, 0}}), Bar(177)};
        // Each inner list becomes one system. The definition has to be in the section before the
        // guitar is added, which then takes part index 1 in the systems.
        tabfix::Build(*s, lute, {one, two});
        auto* guitar = tabfix::Instrument(2, 6, {64, 59, 55, 50, 45, 40}, "Guitar");
        // The second staff is added before the instrument joins the section, so that the parts
        // made from it have two staves. Its voice can be filled after AddInstrument, when the
        // system has a part at index 1.
        guitar->AddStaff();
        s->AddInstrument(guitar);
        s->GetAt(0)->GetAt(1)->m_voice1.Add(Chord(guitar->m_tab, 1, {{0, 12}, {5, 3}}));
        // Comes last, once the bar lines are in place for it to number.
        s->NumberBars(0);
        doc.m_sections.Add(s);
    }
}

std::string Read(const std::string& path)
{
    const std::vector<BYTE> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// An existing folder is kept with its files, so a test that uses it must overwrite what it reads
// back.
fs::path OutputDir(const char* name)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / name;
    fs::create_directories(dir);
    return dir;
}

// Saves the document before and after two exports. Equal XML files show that no state carries over
// from one export to the next, and equal saved files show that nothing stored in the document was
// changed.
TEST(OwnXmlDocument, WellFormedTheSameEachTimeAndTheDocumentUntouched)
{
    const fs::path dir = OutputDir("ownxml");
    CPellarkDoc doc;
    BuildDocument(doc);
    const std::string before = (dir / "before.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(before));
    const std::string a = (dir / "a.xml").string(), b = (dir / "b.xml").string();
    std::string error;
    ASSERT_TRUE(ExportOwnXml(doc, a, &error)) << error;
    ASSERT_TRUE(ExportOwnXml(doc, b, &error)) << error;
    EXPECT_EQ(Read(a), Read(b));
    const std::string after = (dir / "after.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(after));
    EXPECT_EQ(ReadWholeFile(before), ReadWholeFile(after));

    const std::string xml = Read(a);
    EXPECT_EQ(xml.find("Mismatched"), std::string::npos);
    EXPECT_EQ(xml.find("stack empty"), std::string::npos);
    // The skip stands at the end so that the comparisons above have already run on a machine
    // without xmllint.
    if (!XmlLintAvailable()) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(XmlLintAccepts(a)) << XmlLintMessage();
}

// Works out the expected totals by walking the model, so changes to BuildDocument need no new
// numbers here, apart from the fixed counts of sections and instruments.
TEST(OwnXmlDocument, HoldsEveryChordNoteAndEventOfEachSection)
{
    CPellarkDoc doc;
    BuildDocument(doc);
    XMLWriter w(kOwnXmlFormat);
    w.OpenInMemory();
    WriteOwnXmlDocument(w, doc);
    const std::string xml = w.GetText();

    size_t chords = 0, notes = 0, rests = 0, lyrics = 0, words = 0, fermatas = 0, legatos = 0, systems = 0;
    for (const CSystemArray* s : doc.m_sections)
        for (const CStaveArray* system : *s) {
            ++systems;
            for (const CInstrument* part : *system) {
                // Every staff of a part holds the part's first voice.
                const size_t staves = part->GetSize();
                for (const nChord* c : part->m_voice1) {
                    // Bar lines are passed over together with their events, since the writer makes
                    // no chord element for them.
                    if (!c->IsOrdinary()) continue;
                    chords += staves;
                    notes += staves * c->notes.GetSize();
                    // A chord without notes is written as a single rest, so it counts once for
                    // each staff. The search for notes asks for a pitch attribute, which rests
                    // lack, and so the two totals stay apart.
                    rests += staves * (c->notes.IsEmpty() ? 1 : 0);
                    for (const CMetaEvent* e : c->events) {
                        lyrics += staves * (e->type == MetaType::Lyric);
                        words += staves * (e->type == MetaType::Caption);
                        fermatas += staves * (e->type == MetaType::Fermata);
                        legatos += staves * (e->type == MetaType::Legato);
                    }
                }
            }
        }
    EXPECT_EQ(Count(xml, "<chord "), chords);
    EXPECT_EQ(Count(xml, "<note pitch="), notes);
    EXPECT_EQ(Count(xml, "<rest"), rests);
    EXPECT_EQ(Count(xml, "<lyric "), lyrics);
    EXPECT_EQ(Count(xml, "<words "), words);
    EXPECT_EQ(Count(xml, "<fermata "), fermatas);
    EXPECT_EQ(Count(xml, "<legato "), legatos);
    EXPECT_EQ(Count(xml, "<system index="), systems);
    EXPECT_EQ(Count(xml, "<section index="), 2u);
    EXPECT_NE(xml.find("<section index=\"2\" >"), std::string::npos);
    // Two sections with two instruments each. The guitar's second staff is what makes a staff with
    // index 2 appear.
    EXPECT_EQ(Count(xml, "<instrument index="), 4u);
    EXPECT_NE(xml.find("<stave InstrumentID=\"2\" >"), std::string::npos);
    EXPECT_NE(xml.find("<staff index=\"2\" >"), std::string::npos);
}

TEST(OwnXmlDocument, SectionFrame)
{
    CSystemArray s;
    // A new section comes with a lute of its own. Definitions and systems are both cleared so that
    // their lists are written as empty elements and the test sees the frame alone.
    s.m_definitions.RemoveAll();
    s.RemoveAll();
    s.m_titleBlock.m_text = "";
    s.m_commentsBlock.m_text = "two\nlines";
    s.m_authorBlock.m_text = "  Anon";
    s.m_metreNumerator = 3;
    // The tempo word is written whole, not split into its parts: 2 * 16777216 + 100 = 33554532.
    // Around it, a line break in a comment becomes a space and the leading blanks of the author
    // go.
    s.m_tempoWord = (2u << 24) | 100u;
    s.m_movementWord = 5;
    s.m_key.Set(2, false);
    XMLWriter w(kOwnXmlFormat);
    w.OpenInMemory();
    WriteSectionXml(w, s);
    EXPECT_EQ(fixtures::Markup(w.GetText()), "<section index=\"1\"><section-header>"
                                             "<section-text type=\"title\"></section-text>"
                                             "<section-text type=\"comment\">two lines</section-text>"
                                             "<section-text type=\"author\">Anon</section-text></section-header>"
                                             "<instrumentlist></instrumentlist>"
                                             "<section-defaults><time><beats>3</beats><beat-type>4</beat-type></time>"
                                             "<sound tempo=\"33554532\"/><movement>Largo</movement>"
                                             "<key alterations=\"2\" type=\"sharp\"/></section-defaults>"
                                             "<systems></systems></section>");
}

// The excluded section is left out of the list, yet the size attribute still says 3. Page indexes
// are written counted from 1, so 4 becomes page 5, and -1 leaves the page element out.
TEST(OwnXmlDocument, HeaderFormOfTheSections)
{
    CSectionArray sections;
    for (const char* title : {"Pavan", "Hidden", "Galliard"}) {
        auto* s = new CSystemArray;
        s->m_titleBlock.m_text = title;
        sections.Add(s);
    }
    sections.GetAt(0)->m_key.Set(0, false);
    sections.GetAt(1)->m_tocExclusion = 1;
    sections.GetAt(2)->m_key.Set(3, true);
    sections.GetAt(2)->m_midiFile = "C:\\music\\galliard.mid";
    // A notation staff names its clef (a tablature staff its tuning).
    sections.GetAt(2)->GetDefinition(0)->GetStaff(0)->m_tablature = 0;
    sections.GetAt(2)->m_facsimiles.AddLink(u"C:\\scans\\f12r.jpg");
    sections.GetAt(2)->m_facsimiles.AddLink(u"http://example.org/lute/f12v.png");
    XMLWriter w(kOwnXmlFormat);
    w.OpenInMemory();
    w.m_singleDocument = 1;
    ExportSectionXml(w, sections, {4, -1, -1}, 1);
    EXPECT_EQ(fixtures::Markup(w.GetText()),
              "<Sections size=\"3\"><Section><movement-title>Pavan</movement-title><comment></comment>"
              "<creator type=\"composer\"></creator><key fifths=\"+0\" alterations=\"0 sharp\">C/Am</key>"
              "<Page>5</Page></Section>"
              "<Section><movement-title>Galliard</movement-title><comment></comment>"
              "<creator type=\"composer\"></creator><key fifths=\"-3\" alterations=\"3 flat\">Eb/Cm</key>"
              "</Section></Sections>");
    XMLWriter detailed(kOwnXmlFormat);
    detailed.OpenInMemory();
    detailed.m_singleDocument = 1;
    // The higher detail value adds the facsimile links, the MIDI file and the instruments. Paths
    // are cut after the last separator into folder and file name; the MIDI folder gets forward
    // slashes, while the image folders keep the ones they were given.
    ExportXml(detailed, *sections.GetAt(2), 3);
    const std::string m = fixtures::Markup(detailed.GetText());
    // The section's facsimile links come first, captions left out.
    EXPECT_NE(m.find("<creator type=\"composer\"></creator><Facsimile size=\"2\"><Image path=\"C:\\scans\\\">"
                     "f12r.jpg</Image><Image path=\"http://example.org/lute/\">f12v.png</Image></Facsimile>"
                     "<MidiFile"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("<MidiFile path=\"C:/music/\">galliard.mid</MidiFile><InstrumentList><staves>1</staves>"
                     "<Instrument clef=\"G\">"),
              std::string::npos)
        << m;
}

#ifdef PLKTOOL_PATH
TEST(OwnXmlDocument, ToolWritesWhatTheExportWrites)
{
    const fs::path dir = OutputDir("ownxml-tool");
    CPellarkDoc doc;
    BuildDocument(doc);
    const std::string plk = (dir / "book.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(plk));
    const std::string out = (dir / "book.xml").string();
    const fixtures::ToolRun run = fixtures::RunPlktool(PLKTOOL_PATH, "ownxml " + plk + " " + out);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string xml = Read(out);
    // The program's part writer writes the measures, not only a test's.
    EXPECT_GT(Count(xml, "<chord "), 10u);
    // A first staff with nothing inside would mean that the tool had written the frame of the
    // document without its measures.
    EXPECT_EQ(Count(xml, "<staff index=\"1\" ></staff>"), 0u);
    if (XmlLintAvailable()) EXPECT_TRUE(XmlLintAccepts(out)) << XmlLintMessage();

    // A missing input must give exit status 1 and one line of output, and must leave the XML of
    // the earlier run in place under the same output name.
    const fixtures::ToolRun missing =
        fixtures::RunPlktool(PLKTOOL_PATH, "ownxml " + (dir / "none.plk").string() + " " + out);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1) << missing.out;
    EXPECT_EQ(Read(out), xml);
}
#endif

} // namespace
