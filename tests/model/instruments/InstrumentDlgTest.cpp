/*
 * Tests the instrument definition and the list that holds definitions, from presets, copying and
 * staff settings to their archive form. The archive tests write the bytes as a given release laid
 * them out, load them under that archive version, and check both the values and that nothing is
 * left unread. Two settings are shared by the whole program and shape the results: the archive
 * version and the provider of the application default, so tests mostly change them through scope
 * objects. Chords in a definition's linear voices may belong to someone else, which is why several
 * tests detach them before the end.
 */
#include "model/instruments/InstrumentDlg.h"
#include "framework/core/Version.h"
#include "model/instruments/InstrumentPresets.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Restores the application default after a test that sets one.
struct DefaultScope {
    // Keeps just the pointer, so the definition must outlive the scope, and later changes to it
    // are seen by definitions made afterwards. The destructor removes the provider and does not
    // bring back an earlier one, so these scopes cannot be nested.
    explicit DefaultScope(const CInstrumentDlg* def)
    {
        CInstrumentDlg::SetDefaultProvider([def] { return def; });
    }
    ~DefaultScope() { CInstrumentDlg::SetDefaultProvider(nullptr); }
};

// Holds while no default provider is set; with one, a new definition has at least one staff, as
// the next test shows.
TEST(InstrumentDlg, NewDefinitionWithoutApplicationDefaultHasNoStaff)
{
    CInstrumentDlg d;
    EXPECT_EQ(d.GetStaffCount(), 0);
    EXPECT_EQ(d.m_voices.GetSize(), 2);
    EXPECT_EQ(d.m_notationFont.m_face, CString(u"CorvinNotation"));
    EXPECT_EQ(d.m_nameBlock.m_font.GetFaceName(), CString(u"Arial"));
    EXPECT_EQ(d.NotationName(), CString(u"Notation"));
}

TEST(InstrumentDlg, NewDefinitionCopiesTheApplicationDefault)
{
    CInstrumentDlg def;
    def.ApplyInstrumentPreset(GetInstrumentPreset(7));
    def.m_closeSystems = 2;
    {
        DefaultScope scope(&def);
        CInstrumentDlg d;
        ASSERT_EQ(d.GetStaffCount(), 1);
        EXPECT_EQ(d.GetStaff(0)->GetOwner(), &d);
        // Staves point back at their definition and its tablature instrument. A copied staff must
        // point at the new definition's own members and not at those of the default.
        EXPECT_EQ(d.GetStaff(0)->GetTabInstrument(), &d.m_tab);
        EXPECT_EQ(d.m_tab.GetCourseCount(), 4);
        EXPECT_EQ(d.GetName(), CString(u"Renaissance guitar"));
        EXPECT_EQ(d.m_closeSystems, 2);
        // The provider still returns def, so the next new definition is copied from a default that
        // has no staves left.
        def.DeleteStaves();
        CInstrumentDlg bare; // a default without staves still gives one
        ASSERT_EQ(bare.GetStaffCount(), 1);
        // A default descriptor: tablature, spacing 1, whatever close systems says.
        EXPECT_EQ(bare.GetStaff(0)->m_spacingBelow, 1);
        EXPECT_EQ(bare.GetStaff(0)->m_tablature, 1);
        EXPECT_EQ(bare.GetStaff(0)->GetOwner(), &bare);
        EXPECT_EQ(bare.GetStaff(0)->GetTabInstrument(), &bare.m_tab);
        // Staves added later are made for the definition and take its spacing.
        EXPECT_EQ(bare.AddStaff()->m_spacingBelow, 2);
    }
}

TEST(InstrumentDlg, CopyFromLeavesVoicesAndMarks)
{
    CInstrumentDlg a, b;
    a.ApplyInstrumentPreset(GetInstrumentPreset(11));
    a.ApplyStaffPreset(6);
    a.m_markStart = 3;
    a.m_pedals[2]->m_halfSteps = 1;
    a.m_key.Set(2, false);
    // The key itself is copied, but m_unarchived must stay 0 in the copy, as must the mark and the
    // voices.
    a.m_key.m_unarchived[1] = 5;
    a.m_voice1.Add(new nChord);
    b.CopyFrom(a);
    EXPECT_EQ(b.GetName(), CString(u"Viola da gamba"));
    EXPECT_EQ(b.m_tab.GetCourseCount(), 7);
    ASSERT_EQ(b.GetStaffCount(), 3);
    // The staves must be new objects. With shared ones, both definitions would hold the same
    // pointers and one owner would be wrong.
    EXPECT_NE(b.GetStaff(0), a.GetStaff(0));
    EXPECT_EQ(b.GetStaff(2)->GetOwner(), &b);
    EXPECT_EQ(b.m_pedals[2]->m_halfSteps, 1);
    EXPECT_EQ(b.m_key.GetCount(), 2);
    EXPECT_EQ(b.m_key.m_unarchived[1], 0);
    EXPECT_EQ(b.m_markStart, -1);
    EXPECT_TRUE(b.m_voice1.IsEmpty());
    // The chord was made with new in this test, so it is taken out of the voice and deleted here,
    // before the voice itself goes.
    delete a.m_voice1.Detach(0);

    // The settings copy keeps the destination's tuning and pedals.
    CInstrumentDlg c;
    // One letter for each course gives six, against the seven of the source, so the count below
    // tells whether the tuning was overwritten.
    c.m_tab.SetTuningText(u"EBGDAE");
    // The destination comes first. The instrument's name and the staves are taken over, while
    // tuning and pedals stay.
    CInstrumentDlg::CopySettings(c, a);
    EXPECT_EQ(c.m_tab.GetCourseCount(), 6);
    EXPECT_EQ(c.m_tab.m_name, CString(u"Viola da gamba"));
    EXPECT_EQ(c.m_pedals[2]->m_halfSteps, 0);
    EXPECT_EQ(c.GetStaffCount(), 3);
}

TEST(InstrumentDlg, CopyMarkedRangeTakesCopiesOfTheMarkedChordsOfBothVoices)
{
    // A linear voice refers to chords owned by the systems; the buffer's
    // copies are its own.
    std::vector<std::unique_ptr<nChord>> owned;
    CInstrumentDlg source;
    // Makes a chord with one note, keeps it in owned, and gives the voice a plain pointer to it.
    auto chordAt = [&](nChordArray& v, int tick, int pitch) {
        owned.push_back(std::make_unique<nChord>());
        nChord* c = owned.back().get();
        c->startTick = tick;
        c->rhythm = 3;
        c->notes.SetNote(pitch, 0, 0, true);
        v.Add(c);
    };
    // Voice 1 gets pitches 60 to 65 at ticks 0 to 960, voice 2 pitches 49 to 52 at ticks 192 to
    // 768. The marked range 192 to 576 includes both ends, so it takes three chords from each: 61
    // to 63 and 49 to 51.
    for (int i = 0; i < 6; ++i) chordAt(source.m_voice1, i * 192, 60 + i);
    for (int i = 1; i <= 4; ++i) chordAt(source.m_voice2, i * 192, 48 + i);
    source.m_markStart = 192;
    source.m_markEnd = 576;

    CInstrumentDlg buffer;
    buffer.CopyFrom(source);
    ASSERT_EQ(buffer.CopyMarkedRangeFrom(source), 1);
    EXPECT_EQ(buffer.m_markStart, 192);
    EXPECT_EQ(buffer.m_markEnd, 576);
    ASSERT_EQ(buffer.m_voice1.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buffer.m_voice1[i]->notes[0]->pitch, 61 + i);
        EXPECT_NE(buffer.m_voice1[i], source.m_voice1[i + 1]);
    }
    ASSERT_EQ(buffer.m_voice2.GetSize(), 3); // 768 lies outside
    EXPECT_EQ(buffer.m_voice2[0]->notes[0]->pitch, 49);
    // The buffer's chords are copies with no other owner, so its voice has to delete them.
    EXPECT_TRUE(buffer.m_voice1.IsOwning());

    // A definition without a mark has nothing to copy, and the result is 0.
    CInstrumentDlg unmarked;
    EXPECT_EQ(buffer.CopyMarkedRangeFrom(unmarked), 0);
    // Takes the pointers out of the source's voices, so that owned alone deletes the chords.
    source.m_voice1.DetachAll();
    source.m_voice2.DetachAll();
}

TEST(InstrumentDlg, StaffPresets)
{
    struct Staff {
        int tablature, clef, voices, spacing;
    };
    struct Case {
        int index;
        std::vector<Staff> staves;
    };
    // The fields are tablature, clef, voices shown and spacing below, in that order, one group for
    // each staff the preset must produce.
    const Case cases[] = {
        {0, {{1, 0, 0, 1}}},
        {1, {{0, 0, 2, 1}}},
        {2, {{0, 1, 0, 1}}},
        {3, {{0, 2, 1, 1}}},
        {4, {{0, 3, 0, 1}}},
        {5, {{0, 1, 0, 3}, {0, 2, 1, 1}}},
        {6, {{1, 0, 2, 1}, {0, 1, 0, 3}, {0, 3, 1, 1}}},
        {7, {{1, 0, 2, 1}, {0, 0, 3, 1}}},
        {8, {{1, 0, 0, 3}, {0, 2, 1, 2}}}, // staff 0 keeps the new staff's tablature
        {9, {{0, 1, 0, 1}}},
        {10, {{0, 2, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CInstrumentDlg d;
        // Starting with two staves shows that a preset sets the number itself: preset 0 must
        // remove one, and preset 6 must add a third.
        d.AddStaff();
        d.AddStaff();
        d.ApplyStaffPreset(c.index);
        ASSERT_EQ(d.GetStaffCount(), static_cast<int>(c.staves.size()));
        for (size_t i = 0; i < c.staves.size(); ++i) {
            const CClef& s = *d.GetStaff(static_cast<int>(i));
            EXPECT_EQ(s.m_tablature, c.staves[i].tablature) << i;
            EXPECT_EQ(s.m_clef, c.staves[i].clef) << i;
            EXPECT_EQ(s.m_voicesShown, c.staves[i].voices) << i;
            EXPECT_EQ(s.m_spacingBelow, c.staves[i].spacing) << i;
        }
        // The page follows the last staff set.
        const CClef& last = *d.GetStaff(d.GetStaffCount() - 1);
        EXPECT_EQ(d.m_pageClef, last.m_clef);
        EXPECT_EQ(d.m_pageNotationMode, last.m_tablature);
        // The page fields hold the last staff's values although the current staff is the first.
        // Code that edits the current staff has to load its settings first.
        EXPECT_EQ(d.m_currentStaff, 0);
    }
    // Settings that the table has no column for: hidden meta events, flag direction and page
    // transposition.
    CInstrumentDlg five;
    five.ApplyStaffPreset(5);
    EXPECT_EQ(five.GetStaff(1)->m_hideMetaEvents, 1);
    CInstrumentDlg one;
    one.ApplyStaffPreset(1);
    EXPECT_EQ(one.GetStaff(0)->m_flagDirection, 1);
    CInstrumentDlg nine;
    nine.ApplyStaffPreset(9);
    EXPECT_EQ(nine.m_pageTransposition, 2);
}

TEST(InstrumentDlg, StavesForImportedPrograms)
{
    struct Case {
        int gm; // 1-based General MIDI number
        int clef, voices, mono, sustain, spacing;
    };
    // In the General MIDI list 33 and 40 are basses, 43 is the cello, 71 the bassoon, 25 a guitar,
    // 47 the harp, 46 pizzicato strings, 1 a piano and 72 the clarinet, the one case here that
    // expects a transposed page.
    const Case cases[] = {
        {33, 2, 0, 0, 12, 4}, {40, 2, 0, 0, 12, 4}, {43, 2, 0, 1, 12, 4}, {71, 2, 0, 1, 12, 4}, {25, 0, 2, 0, 50, 4},
        {47, 0, 2, 0, 50, 4}, {46, 1, 0, 1, 4, 4},  {1, 1, 0, 1, 12, 4},  {72, 1, 0, 1, 12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gm);
        CInstrumentDlg d;
        d.AddStaff();
        d.AddStaff();
        // The function counts programs from 0, the table from 1. The two staves added before must
        // be reduced to one.
        d.SetupStavesForProgram(c.gm - 1);
        ASSERT_EQ(d.GetStaffCount(), 1);
        const CClef& s = *d.GetStaff(0);
        EXPECT_EQ(s.m_tablature, 0);
        EXPECT_EQ(s.m_clef, c.clef);
        EXPECT_EQ(s.m_voicesShown, c.voices);
        EXPECT_EQ(s.m_flagDirection, c.voices == 2 ? 1 : 0);
        EXPECT_EQ(d.m_midi.m_monophonic, c.mono);
        EXPECT_EQ(d.m_midi.m_sustain, c.sustain);
        EXPECT_EQ(s.m_spacingBelow, c.spacing);
        EXPECT_EQ(d.m_closeSystems, 4);
        EXPECT_EQ(d.m_pageTransposition, c.gm == 72 ? 2 : 0);
    }
}

TEST(InstrumentDlg, Names)
{
    CInstrumentDlg d;
    // With no staff and no preset applied there is no flag style to name.
    EXPECT_EQ(d.FlagStyleName(), CString(u"Unknown"));
    d.ApplyInstrumentPreset(GetInstrumentPreset(1)); // Italian, flag style 1
    EXPECT_EQ(d.NotationName(), CString(u"Italian tablature"));
    EXPECT_EQ(d.FlagStyleName(), CString(u"Italian"));
    // The tablature's style and flag style are separate: style 3 changes the notation name, and a
    // flag style outside the known ones gives "Unknown".
    d.m_tab.m_style = 3;
    EXPECT_EQ(d.NotationName(), CString(u"Mixed French tablature"));
    d.m_tab.m_flagStyle = 9;
    EXPECT_EQ(d.FlagStyleName(), CString(u"Unknown"));
    // Once the first staff is not tablature, both names come from the staff: the clef gives the
    // notation name and the clef style the flags. A clef without a name of its own, here 4, gives
    // the plain "Notation".
    d.GetStaff(0)->m_tablature = 0;
    d.GetStaff(0)->m_clef = CClef::clefC;
    EXPECT_EQ(d.NotationName(), CString(u"C clef"));
    d.GetStaff(0)->m_clef = 4;
    EXPECT_EQ(d.NotationName(), CString(u"Notation"));
    EXPECT_EQ(d.FlagStyleName(), CString(u"Square flags"));
    d.GetStaff(0)->m_clefStyle = 0;
    EXPECT_EQ(d.FlagStyleName(), CString(u"Round flags"));
    EXPECT_EQ(CInstrumentDlg::FamilyName(3), CString(u"Theorbe"));
    // The space at the end belongs to the expected text.
    EXPECT_EQ(CInstrumentDlg::FamilyName(6), CString(u"Plucked "));
    EXPECT_EQ(CInstrumentDlg::FamilyName(11), CString(u"Renaissance lute"));
}

TEST(InstrumentDlg, MidiSwitches)
{
    CInstrumentDlg d;
    // The return value is the state after the switch, so a first toggle gives 1 for a switch that
    // is off and 0 for one that is on.
    EXPECT_EQ(d.ToggleMidiSwitch(MidiSwitch::Mute), 1);
    EXPECT_EQ(d.m_midi.m_mute, 1);
    EXPECT_EQ(d.ToggleMidiSwitch(MidiSwitch::Mute), 0);
    EXPECT_EQ(d.ToggleMidiSwitch(MidiSwitch::PlayOrnaments), 0); // on by default
    EXPECT_EQ(d.ToggleMidiSwitch(MidiSwitch::VoicesToChannel), 1);
    EXPECT_EQ(d.m_midi.m_mergeVoices, 1);

    // Resonate is the hold pedal, the echo and the diapasons' octaves have switches of their own.
    struct Case {
        MidiSwitch which;
        // A pointer to member lets one loop look at a different switch in each case.
        BOOL MIDIControllers::*member;
    } cases[] = {{MidiSwitch::Resonate, &MIDIControllers::m_holdPedal},
                 {MidiSwitch::Echo, &MIDIControllers::m_echoEnabled},
                 {MidiSwitch::DiapasonOctaves, &MIDIControllers::m_bourdonOctave}};
    for (const Case& c : cases) {
        CInstrumentDlg e;
        const int n = static_cast<int>(c.which);
        EXPECT_EQ(e.ToggleMidiSwitch(c.which), 1) << n;
        EXPECT_EQ(e.m_midi.*c.member, 1) << n;
        // Neither the soft pedal nor the portamento may change along with the switch under test.
        EXPECT_EQ(e.m_midi.m_softPedal + e.m_midi.m_portamento, 0) << n;
        // SwitchFlag must refer to the member itself and not to a copy, so the addresses are
        // compared.
        EXPECT_EQ(&e.SwitchFlag(c.which), &(e.m_midi.*c.member));
    }
}

TEST(InstrumentDlg, StaffSettingsAndNewStaves)
{
    CInstrumentDlg d;
    // A new staff takes its spacing from close systems and its tablature and voices from the page
    // fields, so these are set before AddStaff.
    d.m_closeSystems = 4;
    d.m_pageNotationMode = 1;
    d.m_pageVoices = 2;
    CClef* s = d.AddStaff();
    EXPECT_EQ(s->m_spacingBelow, 4);
    EXPECT_EQ(s->m_tablature, 1);
    EXPECT_EQ(s->m_voicesShown, 2);
    d.m_currentStaff = 0;
    // Loading copies the current staff into the page fields and storing writes them back. The
    // edits must come between the two, since loading later would overwrite them.
    d.LoadStaffSettings();
    d.m_pageClef = 3;
    d.m_raiseClef = -2;
    d.StoreStaffSettings();
    EXPECT_EQ(s->m_clef, 3);
    EXPECT_EQ(s->m_raiseClef, -2);
    // There is one staff, so index 1 is just past the end and must be refused.
    d.m_currentStaff = 1;
    EXPECT_THROW(d.LoadStaffSettings(), CInvalidArgException);
}

// The scalar block: family byte, an empty string, eight integers.
Bytes Scalars(int family, const std::u16string& text, int count)
{
    Bytes b;
    b.u8(family).str(text);
    const int values[8] = {0, 2, 1, 1, -3, 4, 1, 1}; // bar lines .. long stems
    // Later releases appended to this block, so an older one is a prefix of it: 5 integers end
    // with the raised clef, 6 add close systems, 7 slanted beams and 8 long stems.
    for (int i = 0; i < count; ++i) b.i32(values[i]);
    return b;
}

TEST(InstrumentDlgArchive, ScalarBlockAsWritten)
{
    CInstrumentDlg d;
    d.m_family = 7;
    d.m_showBarLines = 0;
    d.m_notesStyle = 2;
    d.m_hideOrnaments = 1;
    d.m_fingeringsAbove = 1;
    d.m_raiseClef = -3;
    d.m_closeSystems = 4;
    d.m_slantedBeams = 1;
    d.m_longStems = 1;
    std::vector<BYTE> out;
    CArchive ar(CArchive::store, out);
    d.SerializeScalars(ar);
    EXPECT_EQ(out, Scalars(7, u"", 8).b);
}

TEST(InstrumentDlgArchive, ScalarBlockGates)
{
    struct Case {
        const char16_t* version;
        int stored; // integers present
        int family, raise, close, slanted, longStems;
        bool midiFromFamily;
    };
    // The pairs stand around the gates. Up to 6.51 the raised clef is in the file, but its -3 is
    // read and dropped; 6.53 keeps it. Up to 7.98 family 7 becomes 5, and from 7.99 it is kept. In
    // 6.5 the family byte and the text also supply the MIDI program and patch name, which 6.51 no
    // longer does.
    const Case cases[] = {
        {u"6.5", 5, 5, 0, 0, 0, 0, true},   {u"6.51", 5, 5, 0, 0, 0, 0, false},  {u"6.53", 5, 5, -3, 0, 0, 0, false},
        {u"7.4", 6, 5, -3, 4, 0, 0, false}, {u"7.98", 6, 5, -3, 4, 0, 0, false}, {u"7.99", 6, 7, -3, 4, 0, 0, false},
        {u"8.4", 7, 7, -3, 4, 1, 0, false}, {u"9.5", 8, 7, -3, 4, 1, 1, false},  {u"9.7.5.4", 8, 7, -3, 4, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8());
        ArchiveVersionScope scope(c.version);
        const auto bytes = Scalars(7, u"13. Marimba", c.stored).b;
        CInstrumentDlg d;
        CArchive ar(bytes.data(), bytes.size());
        d.SerializeScalars(ar);
        // Shows that values which are ignored are still read; otherwise whatever follows this
        // block in a file would start at the wrong place.
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        EXPECT_EQ(d.m_family, c.family);
        EXPECT_EQ(d.m_notesStyle, 2);
        EXPECT_EQ(d.m_raiseClef, c.raise);
        EXPECT_EQ(d.m_closeSystems, c.close);
        EXPECT_EQ(d.m_slantedBeams, c.slanted);
        EXPECT_EQ(d.m_longStems, c.longStems);
        EXPECT_EQ(d.m_midi.m_program, c.midiFromFamily ? 7 : 0);
        EXPECT_EQ(d.m_midi.m_patchName, CString(c.midiFromFamily ? u"13. Marimba" : u""));
    }
    // A family within the table is kept by old files.
    ArchiveVersionScope scope(u"7.0");
    const auto bytes = Scalars(5, u"", 5).b;
    CInstrumentDlg d;
    CArchive ar(bytes.data(), bytes.size());
    d.SerializeScalars(ar);
    EXPECT_EQ(d.m_family, 5);
}

// The notation font, glyph page and pedals as a file of the release holds them.
Bytes OptionalBlocks(const char16_t* version, const CInstrumentDlg& source, bool font, bool glyphs, int pedals)
{
    // Makes the stored objects take the layout of the requested release. The scope ends with this
    // function, so callers open their own for loading.
    ArchiveVersionScope scope(version);
    Bytes b;
    if (font) {
        // Serialize may change the font it stores, and the source is const, so a copy is written.
        CNotationFont f = source.m_notationFont;
        b.b = StoreObject(f);
        if (CompareVersion(version, u"9.53.1") < 0) b.b.resize(b.b.size() - 4); // its first value came later
    }
    // One archive numbers the classes and objects of both blocks.
    std::vector<BYTE> rest;
    CArchive ar(CArchive::store, rest);
    int pedalClass = 1;
    // Kept alive until the pedals are stored: the archive knows objects by
    // address, and a freed definition's address may come back as a pedal.
    CInstrumentGlyphPage page;
    if (glyphs) {
        page.CopyFrom(source.m_glyphPage);
        page.Serialize(ar);
        // Classes and objects share one count. The definitions' class is number 1 and its 64
        // objects are 2 to 65, so the pedal class becomes 66. Without a glyph page it is the first
        // class and stays 1.
        pedalClass = 2 + page.m_table.GetSize(); // after the definitions' class and objects
    }
    if (pedals == 2) {
        CPedalArray copy;
        copy.CopyFrom(source.m_pedals);
        copy.Serialize(ar);
    }
    b.b.insert(b.b.end(), rest.begin(), rest.end());
    if (pedals == 1) { // without captions
        // Ten pedals, then the mark for a class not met before, its schema 0, and the six
        // characters of its name.
        b.u16(10).u16(0xFFFF).u16(0).u16(6);
        for (char ch : std::string("CPedal")) b.u8(ch);
        for (int i = 0; i < 10; ++i) {
            // The first pedal follows the class description directly. The later ones refer back to
            // it by number with the top bit set, for example 0x8042 for class 66.
            if (i) b.u16(0x8000 | pedalClass);
            const CPedal& p = *source.m_pedals[i];
            b.i32(p.m_persistent).i32(p.m_halfSteps).i32(p.m_stringMask).i32(p.m_color);
        }
    }
    return b;
}

TEST(InstrumentDlgArchive, OptionalBlockGates)
{
    CInstrumentDlg source;
    source.m_notationFont.SetFace(u"OtherNotation");
    source.m_notationFont.m_size = 222;
    source.m_pedals[3]->m_halfSteps = -1;
    source.m_pedals[3]->m_caption = u"LKR";
    struct Case {
        const char16_t* version;
        bool font, glyphs;
        int pedals; // 0 none, 1 without captions, 2 with
    };
    // Trailing zeros count in a version: 8.00 is later than 8.0 and brings the pedals, while 8.0
    // has none. Captions come by 8.05, and the notation font is in 8.471 but not yet in 8.47.
    const Case cases[] = {
        {u"6.59", false, false, 0}, {u"6.595", false, true, 0}, {u"8.0", false, true, 0},
        {u"8.00", false, true, 1},  {u"8.05", false, true, 2},  {u"8.47", false, true, 2},
        {u"8.471", true, true, 2},  {u"9.0", true, true, 2},    {u"9.7.5.4", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8());
        const Bytes bytes = OptionalBlocks(c.version, source, c.font, c.glyphs, c.pedals);
        ArchiveVersionScope scope(c.version);
        CInstrumentDlg d;
        d.m_glyphPage.m_glyphCodes.Add(12345); // replaced either way
        // Puts odd values into both halves of the table. Whether or not the file has a glyph page,
        // none of them may be left after loading.
        d.m_glyphPage.m_table.GetAt(3)->m_glyph = 999;
        d.m_glyphPage.m_table.GetAt(35)->m_glyph = 998;
        d.m_glyphPage.m_table.GetAt(35)->m_glyphKind = 77;
        CArchive ar(bytes.b.data(), bytes.b.size());
        d.SerializeOptionalBlocks(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        // Without the block the font keeps the size of a new definition, 160.
        EXPECT_EQ(d.m_notationFont.m_size, c.font ? 222 : 160);
        EXPECT_EQ(d.m_pedals.GetSize(), 10);
        EXPECT_EQ(d.m_pedals[3]->m_halfSteps, c.pedals ? -1 : 0);
        EXPECT_EQ(d.m_pedals[3]->m_caption, CString(c.pedals == 2 ? u"LKR" : u""));
        EXPECT_EQ(d.m_glyphPage.m_glyphCodes.GetSize(), 32);
        EXPECT_NE(d.m_glyphPage.m_glyphCodes[0], 12345u);
        // Files without a glyph page get both built-in glyph sets.
        EXPECT_EQ(d.m_glyphPage.m_table.GetAt(3)->GetGlyph(), GetOrnamentType(3).tabGlyph);
        // Entry 35 is 32 + 3, the notation counterpart of entry 3, so both are checked against
        // ornament type 3.
        EXPECT_EQ(d.m_glyphPage.m_table.GetAt(35)->GetGlyph(), GetOrnamentType(3).notationGlyph);
        EXPECT_EQ(d.m_glyphPage.m_table.GetAt(35)->m_glyphKind, GetOrnamentType(3).notationKind);
        EXPECT_EQ(d.m_glyphPage.m_glyphCodes[3], static_cast<DWORD>(GetOrnamentType(3).tabGlyph));
    }
}

// The archive makes the definitions it reads without the parts that the read
// replaces; what it does not replace must come out as for a new definition
// read from the same bytes, with or without an application default.
TEST(InstrumentDlgArchive, DefinitionMadeForReadingEndsAsANewOne)
{
    CInstrumentDlg source;
    source.m_pedals[3]->m_halfSteps = -1;
    source.m_pedals[3]->m_caption = u"LKR";
    CInstrumentDlg def;
    // The default differs from a plain new definition in a pedal, a glyph entry, the display
    // values and close systems, so a value taken from the wrong one shows in the comparison.
    def.AddStaff();
    def.m_pedals[5]->m_halfSteps = 2;
    def.m_pedals[5]->m_color = 0x123456;
    def.m_glyphPage.m_table.GetAt(7)->m_typeName = u"from the default";
    def.m_glyphPage.m_table.GetAt(7)->m_color = 0x654321;
    def.m_glyphPage.m_table.m_displayColors[1] = 0x0A0B0C;
    def.m_glyphPage.m_table.m_displayValues[2] = 17;
    def.m_closeSystems = 9;
    // The pedals and glyph entries are held by pointer, so their contents are gathered into tuples
    // that compare by value.
    auto pedals = [](const CInstrumentDlg& d) {
        std::vector<std::tuple<LONG, DWORD, LONG, COLORREF, CString>> v;
        for (const CPedal* p : d.m_pedals)
            v.emplace_back(p->m_persistent, p->m_stringMask, p->m_halfSteps, p->m_color, p->m_caption);
        return v;
    };
    auto glyphs = [](const CInstrumentDlg& d) {
        const COrnamentTable& t = d.m_glyphPage.m_table;
        std::vector<std::tuple<int, int, int, int, CString, CString, BYTE, COLORREF>> v;
        for (const COrnamentProps* p : t)
            v.emplace_back(p->m_glyph, p->m_row, p->m_glyphKind, p->m_playbackKind, p->m_label, p->m_typeName,
                           p->m_code, p->m_color);
        return std::tuple(v, std::vector<DWORD>(d.m_glyphPage.m_glyphCodes.begin(), d.m_glyphPage.m_glyphCodes.end()),
                          std::vector<COLORREF>(std::begin(t.m_displayColors), std::end(t.m_displayColors)),
                          std::vector<int>(std::begin(t.m_displayValues), std::end(t.m_displayValues)), t.m_rows,
                          t.m_entriesPerRow);
    };
    for (const bool withDefault : {false, true}) {
        // Held by pointer so that the default is set for the second pass alone. It stays in force
        // until the end of that pass, while both definitions are made and read.
        std::unique_ptr<DefaultScope> scope;
        if (withDefault) scope = std::make_unique<DefaultScope>(&def);
        for (const char16_t* version : {u"6.59", u"6.595", u"7.99", u"8.00", u"9.7.5.4"}) {
            SCOPED_TRACE(CString(version).ToUtf8() + (withDefault ? " with a default" : ""));
            const bool glyphsStored = CompareVersion(version, u"6.595") >= 0;
            // Gives 2 from 8.05 on; otherwise the comparison itself becomes 1 from 8.00 on and 0
            // before that, the three codes OptionalBlocks expects.
            const int pedalsStored = CompareVersion(version, u"8.05") >= 0 ? 2 : CompareVersion(version, u"8.00") >= 0;
            const Bytes bytes =
                OptionalBlocks(version, source, CompareVersion(version, u"8.47") > 0, glyphsStored, pedalsStored);
            ArchiveVersionScope versionScope(version);
            CInstrumentDlg made;
            // Goes through the runtime class, the way the archive creates objects, while made uses
            // the ordinary constructor. Both read the same bytes.
            std::unique_ptr<CObject> object(RUNTIME_CLASS(CInstrumentDlg)->CreateObject());
            auto& forReading = dynamic_cast<CInstrumentDlg&>(*object);
            for (CInstrumentDlg* d : {&made, &forReading}) {
                CArchive ar(bytes.b.data(), bytes.b.size());
                d->SerializeOptionalBlocks(ar);
                EXPECT_EQ(ar.BytesRemaining(), 0u);
            }
            EXPECT_EQ(pedals(forReading), pedals(made));
            EXPECT_EQ(glyphs(forReading), glyphs(made));
            EXPECT_EQ(forReading.m_closeSystems, made.m_closeSystems);
            EXPECT_EQ(forReading.m_voices.GetSize(), 2);
        }
    }
}

TEST(InstrumentDlgArchive, RoundTripAtTheProgramsRelease)
{
    ArchiveVersionScope scope(kProgramVersion);
    CInstrumentDlg d;
    d.ApplyInstrumentPreset(GetInstrumentPreset(4));
    d.ApplyStaffPreset(7);
    d.GetStaff(1)->m_clefStyle = 2;
    d.m_family = 6;
    d.m_raiseClef = 2;
    d.m_longStems = 1;
    d.m_midi.m_reverb = 99;
    d.m_pedals[9]->m_caption = u"RKR";
    d.m_key.Set(1, true);
    d.SetName(u"");
    const auto stored = StoreObject(d);

    CInstrumentDlg back;
    back.AddStaff(); // whatever was there goes
    EXPECT_EQ(LoadObject(back, stored), 0u);
    // An empty name block takes the tablature instrument's name.
    EXPECT_EQ(back.GetName(), CString(u"Sorvane in G - numbered bourdons"));
    EXPECT_EQ(back.m_tab.m_style, CTabInstrument::styleMixed);
    EXPECT_EQ(back.m_tab.GetCourseCount(), 13);
    ASSERT_EQ(back.GetStaffCount(), 2);
    EXPECT_EQ(back.GetStaff(0)->GetOwner(), &back);
    EXPECT_EQ(back.GetStaff(1)->GetTabInstrument(), &back.m_tab);
    EXPECT_EQ(back.GetStaff(1)->m_voicesShown, 3);
    EXPECT_EQ(back.GetStaff(1)->m_clefStyle, 2);
    EXPECT_EQ(back.m_family, 6);
    EXPECT_EQ(back.m_raiseClef, 2);
    EXPECT_EQ(back.m_longStems, 1);
    EXPECT_EQ(back.m_midi.m_reverb, 99);
    EXPECT_EQ(back.m_pedals[9]->m_caption, CString(u"RKR"));
    EXPECT_EQ(back.m_key.GetCount(), 1);
    // Storing gave d the instrument's name in place of its empty one, and loading did the same for
    // back, so the two are equally long now.
    EXPECT_EQ(StoreObject(back).size(), StoreObject(d).size());

    // A cut anywhere ends in the archive exception.
    for (size_t cut : {size_t{3}, stored.size() / 3, stored.size() / 2, stored.size() - 1}) {
        std::vector<BYTE> part(stored.begin(), stored.begin() + static_cast<long>(cut));
        CInstrumentDlg broken;
        EXPECT_THROW(LoadObject(broken, part), CArchiveException) << cut;
    }
}

// Loading forgets the ornament rows; storing the loaded definition again
// must still give the bytes it was read from.
TEST(InstrumentDlgArchive, LoadedDefinitionStoresBackItsBytes)
{
    ArchiveVersionScope scope(kProgramVersion);
    CInstrumentDlg d;
    d.ApplyInstrumentPreset(GetInstrumentPreset(4));
    d.ApplyStaffPreset(6);
    d.m_glyphPage.m_table.GetAt(3)->m_playbackKind = 5;
    d.m_glyphPage.m_table.GetDefinitionInRow(36, 1, true);
    const auto stored = StoreObject(d);

    CInstrumentDlg back;
    EXPECT_EQ(LoadObject(back, stored), 0u);
    EXPECT_EQ(StoreObject(back), stored);

    // An empty name block takes the tablature instrument's name after it is
    // written, so only the second store carries the name.
    d.SetName(u"");
    const auto first = StoreObject(d);
    // The first store wrote the empty name and then named d. Loading those bytes names the new
    // definition too, so the second stores agree.
    CInstrumentDlg named;
    LoadObject(named, first);
    EXPECT_EQ(named.GetName(), d.m_tab.m_name);
    EXPECT_EQ(StoreObject(named), StoreObject(d));
}

// The glyph page as a file holds it: the ornament table (64 records, then the
// seven display values), then a plain array of the glyph codes of entries 0-31.
TEST(InstrumentDlgArchive, GlyphPageFromHandWrittenBytesStoresBackTheSame)
{
    ArchiveVersionScope scope(kProgramVersion);
    Bytes b;
    b.u16(64);
    for (int k = 0; k < 64; ++k) {
        // The first record describes its class in full, which makes it number 1; the others refer
        // to it as 0x8001.
        if (k == 0) {
            b.u16(0xFFFF).u16(0).u16(14);
            for (char ch : std::string("COrnamentProps")) b.u8(ch);
        } else {
            b.u16(0x8001);
        }
        const int kind = k % 7, playback = (k * 3) % 16;
        // The last word repeats two earlier fields: playback kind from bit 8 and kind in the low
        // bits, with 0x1000 set. For k = 40 the kind is 40 % 7 = 5 and the playback kind 120 % 16
        // = 8, so the word is 0x1805.
        b.i32(150 + k).i32(k % 32).u8(0).i32(kind).i32(playback).i32(0x1000 | (playback << 8) | kind);
    }
    for (int v : {0x507D00, 0x50007D, 0x1E0A00, 200, 50, 0, 0}) b.i32(v);
    b.u16(32);
    for (int k = 0; k < 32; ++k) b.i32(150 + k);

    CInstrumentGlyphPage page;
    EXPECT_EQ(LoadObject(page, b.b), 0u);
    EXPECT_EQ(page.m_table.GetAt(40)->m_playbackKind, 8);
    EXPECT_EQ(page.m_table.GetAt(40)->m_code, GetOrnamentType(8).code);
    ASSERT_EQ(page.m_glyphCodes.GetSize(), 32);
    EXPECT_EQ(StoreObject(page), b.b);

    // The codes follow the table when it changed.
    page.m_table.GetAt(5)->SetGlyph(222);
    const auto changed = StoreObject(page);
    // The codes are the last 32 values of four bytes. Entry 5 has 27 entries from itself to the
    // end, so it starts 108 bytes before it. The new glyph 222 fits the low byte, which is the one
    // compared.
    const size_t codeOfEntry5 = b.b.size() - 4 * (32 - 5);
    EXPECT_EQ(changed[codeOfEntry5], 222);
}

TEST(InstrumentList, ArchiveKeyAndRelease)
{
    CInstrumentArray list;
    list.InitDefaults();
    // Sets the version without a scope, so it stays in force after this test.
    SetArchiveVersion(kProgramVersion);
    const auto stored = StoreObject(list);
    // A list starts with two strings, the key and the release its definitions were written for. A
    // reader needs them before the first definition.
    const auto head = Bytes().str(u"CorvinVersion").str(u"9.7.5.4").b;
    ASSERT_GT(stored.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), stored.begin()));

    {
        // The list's own release governs its definitions; the caller's comes back.
        ArchiveVersionScope scope(u"8.5");
        CInstrumentArray back;
        EXPECT_EQ(LoadObject(back, stored), 0u);
        EXPECT_EQ(GetArchiveVersion(), CString(u"8.5"));
        ASSERT_EQ(back.GetSize(), 12);
        EXPECT_EQ(back[11]->GetName(), CString(u"Viola da gamba"));
        EXPECT_EQ(back[11]->GetStaff(0)->GetOwner(), back[11]);

        std::vector<BYTE> cut(stored.begin(), stored.begin() + static_cast<long>(stored.size() / 2));
        CInstrumentArray broken;
        // The exception leaves in the middle of the list, while its own release is in force, and
        // the caller's 8.5 must still come back.
        EXPECT_THROW(LoadObject(broken, cut), CArchiveException);
        EXPECT_EQ(GetArchiveVersion(), CString(u"8.5"));
    }
    {
        // Lists older than the key hold neither string.
        ArchiveVersionScope scope(u"6.5");
        CInstrumentArray old;
        // The two bytes are an empty list's count. With the strings expected, this read would run
        // past the end.
        EXPECT_EQ(LoadObject(old, Bytes().u16(0).b), 0u);
        EXPECT_EQ(old.GetSize(), 0);
    }
}

// The list names the program's release, so its definitions must be laid out
// for that release even when the caller's archive version is an older one.
TEST(InstrumentList, StoredUnderAnOldCallerVersionReadsBack)
{
    ArchiveVersionScope scope(u"9.0");
    CInstrumentArray list;
    list.InitDefaults();
    list[2]->m_glyphPage.m_table.m_displayValues[0] = 321;
    // A notation font holds this value from 9.53.1 on, so a definition laid out for the caller's
    // 9.0 would lack it and the reader would go wrong.
    list[2]->m_notationFont.m_first = 5;
    const auto stored = StoreObject(list);
    EXPECT_EQ(GetArchiveVersion(), CString(u"9.0"));

    CInstrumentArray back;
    EXPECT_EQ(LoadObject(back, stored), 0u);
    ASSERT_EQ(back.GetSize(), 12);
    EXPECT_EQ(back[2]->m_glyphPage.m_table.m_displayValues[0], 321);
    EXPECT_EQ(back[2]->m_notationFont.m_first, 5);
    back.RemoveAll();
    list.RemoveAll();
}

TEST(InstrumentList, DefinitionWithoutStaffGetsOne)
{
    SetArchiveVersion(kProgramVersion);
    CInstrumentArray list;
    // Made without an application default, so it has no staff when it is stored; loading the list
    // has to add one that belongs to the loaded definition.
    auto* d = new CInstrumentDlg;
    d->SetName(u"bare");
    list.Add(d);
    const auto stored = StoreObject(list);
    CInstrumentArray back;
    EXPECT_EQ(LoadObject(back, stored), 0u);
    ASSERT_EQ(back.GetSize(), 1);
    ASSERT_EQ(back[0]->GetStaffCount(), 1);
    EXPECT_EQ(back[0]->GetStaff(0)->GetOwner(), back[0]);
}

TEST(InstrumentList, RemoveObject)
{
    CInstrumentArray list;
    list.InitDefaults();
    CInstrumentDlg stranger;
    // A definition that is not in the list gives 0 and leaves the list as it was.
    EXPECT_EQ(list.RemoveObject(&stranger), 0);
    EXPECT_EQ(list.GetSize(), 12);
    CInstrumentDlg* second = list[1];
    EXPECT_EQ(list.RemoveObject(second), 1);
    EXPECT_EQ(list.GetSize(), 11);
    // The entries behind the removed one move up, so the former third is now at index 1.
    EXPECT_EQ(list[1]->GetName(), CString(u"Spanish Renaissance lute in G"));
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0);
}

} // namespace

namespace {

TEST(InstrumentDlg, TransposeVoicesMovesBothVoicesAndKeepsTheChords)
{
    CInstrumentDlg d; // the default lute in G
    // These chords are declared after d and so are destroyed before it. That is why the voices
    // have to let go of them before the test ends.
    nChord upper, lower;
    // The open first course sounds 44 + 23 = 67, and fret 2 makes it 69. Raised by 3 it becomes
    // 72, fret 5 on the same course, so the course must not change.
    upper.notes.SetNote(44 + 23 + 2, 0, 0, true); // first course, fret 2
    lower.notes.SetNote(18 + 23 + 0, 6, 0, true); // seventh course, open
    d.m_voice1.Add(&upper);
    d.m_voice2.Add(&lower);
    d.TransposeVoices(3);
    ASSERT_EQ(upper.notes.GetSize(), 1);
    EXPECT_EQ(upper.notes[0]->pitch, 44 + 23 + 5);
    EXPECT_EQ(upper.notes[0]->course, 0);
    ASSERT_EQ(lower.notes.GetSize(), 1);
    EXPECT_EQ(lower.notes[0]->pitch, 18 + 23 + 3);
    d.ApplyKeyToVoices();
    // The linear voices only refer to the chords: releasing them deletes nothing.
    d.ReleaseVoiceLists();
    EXPECT_TRUE(d.m_voice1.IsEmpty());
    EXPECT_EQ(upper.notes.GetSize(), 1);
}

} // namespace

TEST(InstrumentDlg, GlyphSettingsReadTheColourWordsOfTheDefinition)
{
    CInstrumentDlg d;
    d.m_glyphPage.m_table.m_displayValues[3] = 7;
    d.m_tab.m_tabFont.m_color = 0x112233;
    d.m_tab.m_flagFont.m_first = 0x445566;
    d.m_tab.m_alfabeto.m_font.m_color = 0x778899;
    d.m_notationFont.m_first = 0x0000FF;
    d.m_notationFont.m_value2 = 0x123; // not a setting
    // Settings 1 to 3 are the display colours and 4 to 7 the display values, so m_displayValues[3]
    // answers to 7. Settings 24 to 27 are the colour words of the tablature, flag, alfabeto and
    // notation fonts. Numbers outside these two groups, negative ones included, give 0.
    const std::vector<std::pair<int, DWORD>> cases = {
        {1, 0x507D00},  {2, 0x50007D},  {3, 0x1E0A00}, {4, 200}, {5, 50}, {6, 0},  {7, 7},  {24, 0x112233},
        {25, 0x445566}, {26, 0x778899}, {27, 0xFF},    {0, 0},   {8, 0},  {23, 0}, {28, 0}, {-1, 0},
    };
    for (const auto& [index, value] : cases) EXPECT_EQ(d.GetGlyphSetting(index), value) << index;
}
