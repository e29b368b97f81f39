// What the MusicXML writers make of notes, chords, bar lines and voices.
#include "interchange/musicxml/MusicXmlNotes.h"
#include "interchange/notations/NoteNotations.h"

#include "MusicXmlFixtures.h"
#include "support/DefaultInstrument.h"
#include "support/XmlMarkup.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Builds small voices or single notes in memory, runs the export's writers on them and compares
// the markup with expected text. Notations drives the notations writer for one bare note. Part
// owns a one-instrument section, puts chords into its voices and drives MusicXmlPartWriter over
// them, leaving the measure lengths in a field beside the returned markup. Outline then cuts that
// markup down to a few named elements, so that a test fails only on what it is about. The last
// test goes through ScoreText instead, for what belongs to the whole document: credits, parts,
// clefs and tempo.
CORVIN_INSTALL_DEFAULT_INSTRUMENT();

using mxl::Bar;
using mxl::Chord;
using mxl::N;
using mxl::Rest;

// The notations element of one note, in a format.
std::string Notations(const char* format, BYTE ornament, BYTE fingering, WORD links,
                      std::vector<SlurStopMark> stops = {}, int slur = 1)
{
    // The format name picks the dialect: the same note can give different elements and attributes
    // under MusicXML and CorvinTabXML.
    XMLWriter w{CString(format)};
    w.OpenInMemory();
    nNotes n;
    n.ornament = ornament;
    n.fingering = fingering;
    n.links = links;
    // HasNotations decides whether the element is opened at all, so a note with nothing to say
    // gives an empty string. The slur number is passed only when the low byte of links holds a
    // slur start; otherwise both calls get 0 and the default of 1 has no effect.
    if (HasNotations(n, stops, links & 0xFF ? slur : 0)) WriteNotationsXml(w, n, 0, stops, links & 0xFF ? slur : 0);
    return fixtures::Markup(w.GetText());
}

// Compares the complete text for one field value at a time, so attribute order counts as well: the
// two pluck cases have placement and default-x in opposite orders.
TEST(MusicXmlNotations, SignsOrnamentsAndTechniquesByFormat)
{
    struct Case {
        const char* format;
        // The two halves of fingering are independent. 0x1A gives the right-hand sign from its low
        // half (A, index) and the left-hand finger from its high half (1); 0x07 gives a pluck
        // alone and 0x50 a fingering alone.
        BYTE ornament, fingering;
        // In these cases the low byte describes a slur start, the next four bits a technique such
        // as a slide or bend, and the top four an articulation. The two lowest bits plus one are
        // the slur's length in chords: 0x80 gives horizontal_steps 1, 0x5B gives 4.
        WORD links;
        // An empty string means that no notations element is written. That differs from an element
        // with nothing in it, which is what MusicXML gets for a sign it has no name for, such as
        // ornament 1.
        const char* expected;
    };
    const Case cases[] = {
        // Nothing to write: no element at all.
        {"MusicXML", 0, 0, 0, ""},
        {"MusicXML", 0, 0, 0x8000, ""},
        {"MusicXML", 0, 0, 0x0B00, ""},
        // Right hand, then left hand, in one technical element.
        {"MusicXML", 0, 0x1A, 0,
         "<notations><technical><pluck default-x=\"10\" placement=\"below\">index</pluck>"
         "<fingering>1</fingering></technical></notations>"},
        {"MusicXML", 0, 0x07, 0,
         "<notations><technical><pluck placement=\"below\" default-x=\"-10\">medius</pluck></technical></notations>"},
        {"MusicXML", 0, 0x50, 0, "<notations><technical><fingering>0</fingering></technical></notations>"},
        {"MusicXML", 0, 0x06, 0, "<notations><technical></technical></notations>"},
        {"MusicXML", 0, 0x68, 0, "<notations><technical><up-bow/><open-string/></technical></notations>"},
        // MusicXML has no appoggiatura or coulé element; the own format has.
        {"MusicXML", 1, 0, 0, "<notations></notations>"},
        {"CorvinTabXML", 1, 0, 0,
         "<notations><ornaments><appogiatura placement=\"below\" steal-time-previous=\"20%\"/></ornaments>"
         "</notations>"},
        {"MusicXML", 66, 0, 0, "<notations><ornaments><inverted-mordent placement=\"above\"/></ornaments></notations>"},
        // A tremolo carries its number of marks in MusicXML.
        {"MusicXML", 18, 0, 0, "<notations><ornaments><tremolo>3</tremolo></ornaments></notations>"},
        {"CorvinTabXML", 18, 0, 0, "<notations><ornaments><tremolo/></ornaments></notations>"},
        {"MusicXML", 3, 0, 0, "<notations><ornaments><other-ornament/></ornaments></notations>"},
        {"MusicXML", 17, 0, 0,
         "<notations><ornaments><other-ornament/></ornaments><articulations><accent/></articulations></notations>"},
        {"CorvinTabXML", 17, 0, 0,
         "<notations><ornaments><other-ornament type=\"accent\"/></ornaments><articulations><accent/>"
         "</articulations></notations>"},
        // Techniques of plain notes are written too.
        {"MusicXML", 0, 0, 0x0400, "<notations><slide type=\"start\" line-type=\"solid\"/></notations>"},
        {"CorvinTabXML", 0, 0, 0x0400, "<notations><slide type=\"start\" line-type=\"straight\"/></notations>"},
        {"MusicXML", 0, 0, 0x0300, "<notations><slide type=\"start\" line-type=\"wavy\"/></notations>"},
        {"MusicXML", 0, 0, 0x0100, "<notations><technical><pull-off type=\"stop\"/></technical></notations>"},
        {"MusicXML", 0, 0, 0x0600,
         "<notations><technical><bend><bend-alter>-1</bend-alter></bend></technical></notations>"},
        {"MusicXML", 0, 0, 0x3000,
         "<notations><articulations><detached-legato placement=\"above\" default-x=\"10\"/></articulations>"
         "</notations>"},
        {"MusicXML", 0, 0, 0x7000, "<notations></notations>"},
        {"CorvinTabXML", 0, 0, 0x7000,
         "<notations><articulations><liaison type=\"verticalbar\"/></articulations></notations>"},
        // Slur starts: MusicXML keeps type, number and placement only.
        {"MusicXML", 0, 0, 0x5B, "<notations><slur type=\"start\" number=\"1\"/></notations>"},
        {"CorvinTabXML", 0, 0, 0x5B,
         "<notations><slur type=\"start\" number=\"1\" direction=\"descending\" horizontal_steps=\"4\" "
         "vertical_steps=\"3\"/></notations>"},
        {"CorvinTabXML", 0, 0, 0x80,
         "<notations><slur type=\"start\" number=\"1\" placement=\"above\" horizontal_steps=\"1\" "
         "vertical_steps=\"0\"/></notations>"},
    };
    // The fields are BYTEs, which a stream would print as characters; the int casts make a failure
    // show their numbers.
    for (const Case& c : cases)
        EXPECT_EQ(Notations(c.format, c.ornament, c.fingering, c.links), c.expected)
            << c.format << " ornament " << int(c.ornament) << " marking " << int(c.fingering) << " links " << c.links;
}

// The note has no ornament, fingering or links, so the stops alone must make HasNotations true.
// They keep the order of the list, and the flag in each mark chooses placement above or below.
TEST(MusicXmlNotations, EveryStopOfTheNoteComesFirst)
{
    EXPECT_EQ(Notations("MusicXML", 0, 0, 0, {{0, 1, true}, {0, 2, false}}),
              "<notations><slur placement=\"above\" number=\"1\" type=\"stop\"/>"
              "<slur placement=\"below\" number=\"2\" type=\"stop\"/></notations>");
}

// A part of one definition writing the voice, without a section head.
struct Part {
    // Declared before definition because members are initialised in declaration order and
    // definition is fetched from the section.
    std::unique_ptr<CSystemArray> section;
    // A borrowed pointer to the section's only definition. Changing the instrument through it
    // before Write changes what is written, since the part writer is given the address of this
    // same m_tab.
    CInstrumentDlg* definition;
    const CTabInstrument& tab() const { return definition->m_tab; }
    // The number of systems is fixed here and must be at least the number of chord lists later
    // passed to WriteSystems, which looks up one system for each list.
    explicit Part(bool guitar = false, int systems = 1)
        : section(mxl::Section({guitar ? mxl::Guitar() : mxl::Lute()}, systems)),
          definition(section->m_definitions.GetAt(0))
    {
    }
    // Chords of the first system, or of each system in turn.
    std::string Write(const std::vector<nChord*>& chords, bool tablature = true)
    {
        // Wraps the chords as the list for system 0; the remaining work and the checks are in
        // WriteSystems.
        return WriteSystems({chords}, tablature);
    }
    // Hands the chords over to the first voice of part 0, system by system, then writes that voice
    // as one run. Chords are added to what the voice already holds, so use a fresh Part for each
    // piece of music; a second call would write the earlier chords again.
    std::string WriteSystems(const std::vector<std::vector<nChord*>>& systems, bool tablature = true)
    {
        for (size_t k = 0; k < systems.size(); ++k)
            for (nChord* c : systems[k]) mxl::Voice(*section, static_cast<int>(k)).Add(c);
        XMLWriter w{CString(u"MusicXML")};
        w.OpenInMemory();
        // The calls have a fixed order: BeginSection sets the instrument and chooses tablature or
        // staff notation, the voice is written, and Finish ends the output. Only then are the
        // measure lengths, the text and the depth read.
        MusicXmlPartWriter part(w);
        part.BeginSection(&definition->m_tab, tablature, nullptr);
        part.WriteVoiceMusicXml(FirstVoiceOf(*section, 0));
        part.Finish();
        // Copied out because the part writer is local to this call, while the tests look at the
        // lengths after it returns.
        measures = part.SectionMeasures();
        // This and the depth check run for every test that writes through Part, so unbalanced
        // elements show up even where the outline would hide them. They are EXPECTs because ASSERT
        // can only be used in a function returning void.
        EXPECT_EQ(w.GetText().find("<!--"), std::string::npos) << w.GetText();
        EXPECT_EQ(w.GetDepth(), 0);
        return fixtures::Markup(w.GetText());
    }
    // Lengths of the measures from the last write, in divisions of 96 to the quarter: four
    // quarters give 384, a dotted half 288.
    std::vector<int> measures;
};

// Only the elements named, in order, as "name" or "name=text".
std::string Outline(const std::string& markup, const std::string& names)
{
    // Closing tags are not listed, so an outline shows the order of elements but not their
    // nesting: a note after a barline may be in the same measure or not, depending on whether a
    // measure was listed between them.
    std::string out;
    // The names are pasted in as alternatives and must bring no capture groups of their own, or \1
    // and the group numbers below would shift. Three endings are accepted: self-closed, text up to
    // the matching close tag, or a bare opening of an element with children. A name must be
    // followed by a space or the end of the tag, so "part" does not pick up "part-list".
    const std::regex element("<(" + names + ")( [^>/]*)?(/>|>([^<]*)</\\1>|>)");
    for (auto it = std::sregex_iterator(markup.begin(), markup.end(), element); it != std::sregex_iterator(); ++it) {
        if (!out.empty()) out += ' ';
        out += (*it)[1].str();
        // The attribute group keeps its leading space, so no separator is added.
        if ((*it)[2].matched) out += (*it)[2].str();
        // An element with empty text matches this group at length zero and is listed without "=".
        // Thus <beats>3</beats> becomes beats=3, while an empty credit-words shows only its
        // attributes.
        if ((*it)[4].matched && (*it)[4].length()) out += "=" + (*it)[4].str();
    }
    return out;
}

// Notes are included as position marks: they show on which side of a bar line the measure breaks.
const char* const kBars = "measure|print|barline|bar-style|repeat|note";

// The same two quarters are written around each kind of bar line. Plain, double, dotted and
// forward-repeat bars go to the left edge of the new measure; a backward repeat goes to the right
// edge of the old one; 161 is both and is written twice.
TEST(MusicXmlBarlines, EachStyleBreaksTheMeasureAndMarksIt)
{
    struct Case {
        // The kind of bar stands above the low four bits: 49 is 3 * 16 + 1, the double bar, and
        // 145 is 9 * 16 + 1, the start repeat. The final bar, 177, is the one case here that opens
        // no measure 2, so the second note follows in the first.
        int flags;
        const char* expected;
    };
    const Case cases[] = {
        {1, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" bar-style=regular note"},
        {17, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" "
             "bar-style color=\"#FF0000\"=regular note"},
        {33, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" bar-style=regular note"},
        {49, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" bar-style=light-light note"},
        {129, "measure number=\"1\" note barline location=\"right\" bar-style=light-heavy repeat "
              "direction=\"backward\" measure number=\"2\" note"},
        {145, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" bar-style=heavy-light "
              "repeat direction=\"forward\" note"},
        {161, "measure number=\"1\" note barline location=\"right\" bar-style=light-heavy repeat "
              "direction=\"backward\" measure number=\"2\" barline location=\"left\" bar-style=heavy-light "
              "repeat direction=\"forward\" note"},
        {177, "measure number=\"1\" note barline location=\"right\" bar-style=light-heavy note"},
        {193, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" bar-style=dotted note"},
        {209, "measure number=\"1\" note measure number=\"2\" barline location=\"left\" bar-style=regular note"},
    };
    for (const Case& c : cases) {
        // A new Part for each case, since chords stay in the section once written.
        Part p;
        const std::string out = p.Write({Chord(p.tab(), 3, {{0, 0}}), Bar(c.flags), Chord(p.tab(), 3, {{0, 1}})});
        EXPECT_EQ(Outline(out, kBars), c.expected) << "flags " << c.flags;
    }
}

TEST(MusicXmlBarlines, ABarLineThatStartsNoBarStaysInTheMeasure)
{
    Part p;
    nChord* bar = Bar(17);
    // The rhythm value on a bar line marks it as not starting a bar. Without it, the same Bar(17)
    // would open measure 2, as in the table above.
    bar->rhythm = 128;
    EXPECT_EQ(Outline(p.Write({Chord(p.tab(), 3, {{0, 0}}), bar, Chord(p.tab(), 3, {{0, 1}})}), kBars),
              "measure number=\"1\" note barline location=\"middle\" bar-style color=\"#FF0000\"=regular note");
}

TEST(MusicXmlMeasures, NoEmptyMeasureAtTheEndOrAtASystemBreak)
{
    {
        // The opening bar line becomes the left edge of measure 1 instead of closing an empty
        // measure before it. The plain bar at the end leaves no trace: no barline, no second
        // measure and a single length of 96.
        Part p;
        const std::string out = p.Write({Bar(17), Chord(p.tab(), 3, {{0, 0}}), Bar(17)});
        EXPECT_EQ(Outline(out, kBars), "measure number=\"1\" barline location=\"left\" "
                                       "bar-style color=\"#FF0000\"=regular note");
        EXPECT_EQ(p.measures, std::vector<int>{96});
    }
    {
        // The double bar at the very end closes the last measure.
        Part p;
        EXPECT_EQ(Outline(p.Write({Chord(p.tab(), 3, {{0, 0}}), Bar(49)}), kBars),
                  "measure number=\"1\" note barline location=\"right\" bar-style=light-light");
    }
    {
        // The bar line ending the first system is held over to the left edge of measure 2, behind
        // the new-system print element. The one ending the second system has no measure to follow
        // and is dropped.
        Part p(false, 2);
        const std::string out =
            p.WriteSystems({{Chord(p.tab(), 3, {{0, 0}}), Bar(17)}, {Chord(p.tab(), 3, {{0, 1}}), Bar(17)}});
        EXPECT_EQ(Outline(out, kBars), "measure number=\"1\" note measure number=\"2\" print new-system=\"yes\" "
                                       "barline location=\"left\" bar-style color=\"#FF0000\"=regular note");
        EXPECT_EQ(p.measures, (std::vector<int>{96, 96}));
    }
}

// The two changes arrive differently. Metre is no bar line and needs the Bar before it, whereas
// KeyBar is itself the bar line that opens measure 3. In both cases the attributes must precede
// the notes of the measure they apply to.
TEST(MusicXmlMeasures, MetreAndKeyChangesOpenTheirMeasure)
{
    Part p;
    std::vector<nChord*> v;
    for (int k = 0; k < 4; ++k) v.push_back(Chord(p.tab(), 3, {{0, k}}));
    v.push_back(Bar(17));
    v.push_back(mxl::Metre(3, 4));
    for (int k = 0; k < 3; ++k) v.push_back(Chord(p.tab(), 3, {{0, k}}));
    v.push_back(mxl::KeyBar(-3));
    v.push_back(Chord(p.tab(), 2 | 8, {{0, 0}}));
    v.push_back(Bar(177));
    EXPECT_EQ(Outline(p.Write(v), "measure|attributes|fifths|beats|beat-type|note"),
              "measure number=\"1\" note note note note measure number=\"2\" attributes beats=3 beat-type=4 "
              "note note note measure number=\"3\" attributes fifths=-3 note");
    // Four quarters are 4 * 96 = 384, three are 288, and the dotted half is 192 + 96 = 288.
    EXPECT_EQ(p.measures, (std::vector<int>{384, 288, 288}));
}

// Guards the conversion from ticks, 192 to the quarter, to divisions, 96 to the quarter. Six notes
// of 27 ticks and one of 30 make 192; halved one by one with the remainder cut off they give 6 *
// 13 + 15 = 93, not 96. The measure must still come to 96 + 288 = 384.
TEST(MusicXmlNotes, TupletDurationsAddUpToTheMeasure)
{
    // Seven thirty-seconds in the time of eight take 27 or 30 ticks each;
    // halving each one alone would lose three divisions.
    Part p(true);
    std::vector<nChord*> v;
    // Value 6 is a thirty-second and tuplet code 3 is seven in the time of eight. Only the first
    // chord carries 0x1000, and the flag-group number runs on through all seven.
    for (int k = 0; k < 7; ++k) v.push_back(Chord(p.tab(), 6 | (3 << 4) | (k == 0 ? 0x1000 : 0), {{0, k}}, k));
    v.push_back(Chord(p.tab(), 2 | 8, {{1, 0}}));
    v.push_back(Bar(17));
    const std::string out = p.Write(v, false);
    EXPECT_EQ(p.measures, std::vector<int>{384});
    EXPECT_NE(out.find("<time-modification><actual-notes>7</actual-notes><normal-notes>8</normal-notes>"),
              std::string::npos);
}

TEST(MusicXmlNotes, RestsChordsAndSpelling)
{
    Part p(true);
    nChord* chord = new nChord;
    chord->rhythm = 3;
    for (int pitch : {70, 61, 60}) {
        // Built by hand because NoteOn would ask the tuning for the open pitch of a course the
        // guitar does not have.
        auto* n = new nNotes;
        n->pitch = static_cast<BYTE>(pitch);
        n->course = 9; // not on the instrument: no string and fret
        chord->notes.Add(n);
    }
    const std::string out = p.Write({Rest(3 | 8), chord}, false);
    // Notes keep the order in which they were added, and those after the first carry the chord
    // element so that they sound together with it. Pitch 60 is C in octave 4, 61 is spelled as C
    // sharp and 70 as B flat. The dotted quarter rest lasts 96 + 48 = 144.
    EXPECT_EQ(Outline(out, "note|rest|chord|step|alter|octave|duration|dot"),
              "note rest duration=144 dot note step=B alter=-1 octave=4 duration=96 "
              "note chord step=C alter=1 octave=4 duration=96 note chord step=C octave=4 duration=96");
    EXPECT_EQ(out.find("<string>"), std::string::npos);
}

TEST(MusicXmlNotes, BeamsBeginContinueAndEndWithinFlagGroups)
{
    // The last argument of Chord is the place within a flag group, and 0 starts a new group. In
    // the mixed group the eighth opens beam 1 and the first sixteenth adds beam 2. In the last
    // group a rest separates the two sixteenths, so neither gets a beam.
    Part p(true);
    const CTabInstrument& t = p.tab();
    const std::string out =
        p.Write({Chord(t, 4, {{0, 0}}, 0), Chord(t, 4, {{0, 1}}, 1), Chord(t, 4, {{0, 2}}, 2),
                 Chord(t, 4, {{0, 3}}, 0), // alone: a new group, then a quarter
                 Chord(t, 3, {{0, 4}}), Chord(t, 4, {{0, 5}}, 0), Chord(t, 5, {{0, 6}}, 1), Chord(t, 5, {{0, 7}}, 2),
                 Chord(t, 5, {{0, 8}}, 0), Rest(5), Chord(t, 5, {{0, 9}}, 1)},
                false);
    EXPECT_EQ(Outline(out, "note|beam"), "note beam number=\"1\"=begin note beam number=\"1\"=continue "
                                         "note beam number=\"1\"=end note note "
                                         "note beam number=\"1\"=begin "
                                         "note beam number=\"1\"=continue beam number=\"2\"=begin "
                                         "note beam number=\"1\"=end beam number=\"2\"=end "
                                         "note note note");
}

TEST(MusicXmlNotes, TablatureGivesStringAndFretAndBassCoursesAsSigns)
{
    // A string number is the course plus one. The bass course is written as a letter in a
    // direction before the notes instead, a for fret 0 and c for fret 2.
    Part p; // French lute: courses 0-5 on the lines, course 6 a bass
    const CTabInstrument& t = p.tab();
    const std::string out = p.Write({Chord(t, 3, {{6, 0}, {0, 2}, {2, 3}}), Chord(t, 3, {{6, 2}}), Bar(17),
                                     Chord(t, 4, {{1, 0}}, 0), Chord(t, 4, {{1, 1}}, 1)});
    // A bass course alone leaves no note to carry the time, so a hidden rest of 96 stands in for
    // it; without that the measure would come out a quarter short. The two eighths at the end form
    // a flag group, yet no beam is expected in tablature.
    EXPECT_EQ(Outline(out, "direction|words|note|chord|rest|string|fret|beam|duration"),
              "direction placement=\"below\" words relative-x=\"-40\" relative-y=\"-20\"=a "
              "note duration=96 string=1 fret=2 note chord duration=96 string=3 fret=3 "
              "direction placement=\"below\" words relative-x=\"-40\" relative-y=\"-20\"=c "
              "note print-object=\"no\" rest duration=96 "
              "note duration=48 string=2 fret=0 note duration=48 string=2 fret=1");
}

// The mark 0x800 is on the later note only, yet the earlier one must receive the start, even
// across a bar line. The second note of the first chord has no equal pitch to follow and stays
// untied. The last chord is marked too, but its pitch differs from the one before, so nothing is
// written.
TEST(MusicXmlNotes, TiesJoinEqualPitchesOfNeighbouringChords)
{
    Part p;
    const CTabInstrument& t = p.tab();
    const std::string out = p.Write({Chord(t, 3, {{1, 0}, {3, 2}}), Bar(17), Chord(t, 3, {{1, 0, 0, 0, 0x800}}),
                                     Chord(t, 3, {{2, 0, 0, 0, 0x800}})}); // nothing to tie to
    EXPECT_EQ(Outline(out, "note|tie|tied"), "note tie type=\"start\" tied type=\"start\" note "
                                             "note tie type=\"stop\" tied type=\"stop\" note");
}

TEST(MusicXmlNotes, SlurNumbersStayWithinSixAndEverySlurEnds)
{
    // Seven slurs start on one chord: six levels exist, the seventh is left
    // out; the next slurs take the levels the first ones gave back.
    Part p(true);
    const CTabInstrument& t = p.tab();
    nChord* many = Chord(t, 3, {});
    for (int k = 0; k < 7; ++k) {
        auto* n = new nNotes;
        n->pitch = static_cast<BYTE>(60 + k);
        n->course = 9;
        // The low bits 01 mean two chords ahead, so the six slurs that got a level end on the
        // third chord, which has a single note. Their levels are free again before the fourth
        // chord starts its slur.
        n->links = 0x01; // ends two chords later
        many->notes.Add(n);
    }
    const std::string out = p.Write({many, Chord(t, 3, {{0, 0}}), Chord(t, 3, {{0, 1, 0, 0, 0x00}}),
                                     Chord(t, 3, {{0, 2, 0, 0, 0x80}}), Chord(t, 3, {{0, 3}})},
                                    false);
    const std::regex slur("<slur ([^>]*)/>");
    int starts = 0, stops = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), slur); it != std::sregex_iterator(); ++it) {
        const std::string a = (*it)[1];
        std::smatch number;
        ASSERT_TRUE(std::regex_search(a, number, std::regex("number=\"(\\d+)\"")));
        EXPECT_GE(std::stoi(number[1]), 1);
        EXPECT_LE(std::stoi(number[1]), 6);
        (a.find("start") != std::string::npos ? starts : stops)++;
    }
    // Six of the seven slurs on the first chord, plus the one on the fourth. Equal counts show
    // that the slur left out has no stray stop either.
    EXPECT_EQ(starts, 7);
    EXPECT_EQ(stops, 7);
    // The last slur ends on the last chord's only note, under level 1 again.
    EXPECT_NE(out.find("<slur type=\"start\" number=\"1\" placement=\"above\"/>"), std::string::npos);
}

// The caption becomes a direction before the chord. The fermata and the lyric go to its first note
// only, and the fermata comes first although it was added last.
TEST(MusicXmlNotes, EventsOfAChordGoWhereMusicXmlHoldsThem)
{
    Part p;
    const CTabInstrument& t = p.tab();
    nChord* c = Chord(t, 3, {{0, 0}, {1, 0}});
    mxl::WithEvent(c, MetaType::Lyric, "la"); // lyrics come after notations whatever the order here
    mxl::WithEvent(c, MetaType::Caption, "dolce");
    mxl::WithEvent(c, MetaType::Fermata, "");
    const std::string out = p.Write({c});
    EXPECT_EQ(Outline(out, "direction|words|note|chord|fermata|lyric|text"),
              "direction placement=\"above\" words default-y=\"26\" font-size=\"9\"=dolce "
              "note fermata type=\"upright\" lyric default-y=\"-80\" number=\"1\" text=la note chord");
}

} // namespace

namespace {

// In the middle chord the stop belongs to the second note, which is on the course the slide came
// from, not to the first. The last chord has no note on that course, and its only note takes the
// stop.
TEST(MusicXmlNotes, ASlideEndsOnTheNextChord)
{
    Part p(true);
    const CTabInstrument& t = p.tab();
    // The second slide starts where the first one ends: its stop comes first.
    const std::string out = p.Write({Chord(t, 3, {{1, 1, 0, 0, 0x0300}}), Bar(17),
                                     Chord(t, 3, {{0, 0}, {1, 3, 0, 0, 0x0400}}), Chord(t, 3, {{2, 0}})});
    EXPECT_EQ(Outline(out, "note|chord|slide"),
              "note slide type=\"start\" line-type=\"wavy\" note note chord slide type=\"stop\" "
              "slide type=\"start\" line-type=\"solid\" note slide type=\"stop\"");
}

} // namespace

namespace {

TEST(MusicXmlNotes, ItalianTablatureCountsStringsFromTheHighestCourseToo)
{
    // Italian tablature draws the first course at the bottom; MusicXML's
    // string 1 is still the highest, so that the fret on its tuning sounds.
    Part p;
    // Set before Write, which reads the style through the same instrument. Course 0 must still
    // give string 1 and course 5 string 6, as in the French style.
    p.definition->m_tab.m_style = CTabInstrument::styleItalian;
    EXPECT_EQ(Outline(p.Write({Chord(p.tab(), 3, {{0, 1}, {5, 2}})}), "string|fret"),
              "string=1 fret=1 string=6 fret=2");
}

TEST(MusicXmlSections, CreditsPartsPerStaffAndTheTempo)
{
    auto guitar = mxl::GuitarSection(); // two staves, 120 eighths a minute, "Andante"
    const std::string out = fixtures::Markup(mxl::ScoreText({guitar.get()}));
    // The empty author still gets its credit-words, as does the third one, because the title is
    // present. The guitar's two staves give the parts P1-0 and P1-1, listed first as score-part
    // and then as part.
    EXPECT_EQ(Outline(out, "credit|credit-words|score-part|part"),
              "credit page=\"1\" credit-words default-x=\"624\" default-y=\"1500\" font-size=\"14\" "
              "font-weight=\"bold\" halign=\"center\" justify=\"center\" valign=\"top\"=Study "
              "credit-words default-x=\"124\" default-y=\"1450\" font-size=\"12\" font-weight=\"bold\" "
              "halign=\"left\" justify=\"left\" valign=\"top\" "
              "credit-words default-x=\"1124\" default-y=\"1450\" font-size=\"12\" font-weight=\"bold\" "
              "halign=\"right\" justify=\"center\" valign=\"top\" "
              "score-part id=\"P1-0\" score-part id=\"P1-1\" part id=\"P1-0\" part id=\"P1-1\"");
    // Each staff is a part of one staff: no staff count, the staff's own clef.
    EXPECT_EQ(out.find("<staves>"), std::string::npos);
    EXPECT_EQ(Outline(out, "part|sign|line|clef-octave-change|staff-details|fifths"),
              "part id=\"P1-0\" fifths=2 sign=TAB line=5 staff-details show-frets=\"numbers\" number=\"1\" "
              "part id=\"P1-1\" fifths=2 sign=G line=2 clef-octave-change=-1");
    // The tempo in quarters: 120 eighths are 60 quarters.
    EXPECT_NE(out.find("<words font-weight=\"bold\" relative-x=\"-40\">Andante</words></direction-type>"
                       "<sound tempo=\"60\" dynamics=\"71\"/>"),
              std::string::npos);

    // A minor key keeps its mode; a course tuned to MIDI 0 (a drum's) is
    // written in MusicXML's octaves.
    guitar->m_key = CKey(1, true, 1);
    guitar->m_definitions.GetAt(0)->m_tab.GetTuning().SetCourse(5, 0);
    const std::string minor = fixtures::Markup(mxl::ScoreText({guitar.get()}));
    EXPECT_EQ(Outline(minor, "fifths|mode"), "fifths=-1 mode=minor fifths=-1 mode=minor") << minor;
    EXPECT_NE(minor.find("<staff-tuning line=\"1\"><tuning-step>C</tuning-step><tuning-octave>0</tuning-octave>"),
              std::string::npos)
        << minor;

    // The title decides whether there is a credit at all: with it empty, an author alone writes
    // none.
    guitar->m_titleBlock.m_text.Empty();
    guitar->m_authorBlock.m_text = "Anon.";
    EXPECT_EQ(fixtures::Markup(mxl::ScoreText({guitar.get()})).find("<credit"), std::string::npos);
}

} // namespace
