/*
 * Builds, copies, edits and archives an instrument definition. A new definition starts as a copy
 * of the one the default provider returns; one made for loading takes the same start, less what
 * the archive will replace, and Serialize then reads over it. The staff presets rebuild the staff
 * list through SetStaff, which also moves the page fields along, while LoadStaffSettings and
 * StoreStaffSettings exchange those fields with the staff at m_currentStaff. Staves point back at
 * their definition and its m_tab, so code that brings in staves from elsewhere has to link them to
 * this one.
 */
#include "model/instruments/InstrumentDlg.h"

#include <algorithm>

#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"
#include "model/chords/KeyAdapter.h"
#include "model/instruments/InstrumentPresets.h"

#include <utility>

IMPLEMENT_SERIAL(CInstrumentDlg, CObject, 0)

namespace {
std::function<const CInstrumentDlg*()>& DefaultProvider()
{
    static std::function<const CInstrumentDlg*()> provider;
    return provider;
}

// m_family is an index into this list and is archived as a number, so reordering the entries would
// rename the family in saved definitions.
constexpr const char16_t* kFamilies[CInstrumentDlg::kFamilyCount] = {
    u"Renaissance lute", u"Renaissance lute (accords nouveaux)",
    u"Baroque lute",     u"Theorbe",
    u"Guitar",           u"Viols",
    u"Plucked ",         u"Bowed",
    u"Keyboards",        u"Winds",
    u"Percussions"};
} // namespace

// A staff made for a definition takes the page's notation mode and voices and
// the definition's close-systems spacing.
CClef::CClef(CInstrumentDlg* owner)
{
    ResetLayout();
    m_owner = owner;
    if (owner) {
        m_spacingBelow = owner->m_closeSystems;
        m_tablature = owner->m_pageNotationMode;
        m_voicesShown = owner->m_pageVoices;
        m_tabInstrument = &owner->m_tab;
    }
}

void CInstrumentGlyphPage::CopyFrom(const CInstrumentGlyphPage& other)
{
    if (&other == this) return;
    m_table.CopyFrom(other.m_table);
    m_glyphCodes = other.m_glyphCodes;
}

void CInstrumentGlyphPage::FillGlyphCodes()
{
    m_glyphCodes.RemoveAll();
    for (int i = 0; i < kOrnamentTypes && i < m_table.GetSize(); ++i) {
        const COrnamentProps* p = m_table.GetAt(i);
        m_glyphCodes.Add(p ? static_cast<DWORD>(p->GetGlyph()) : 0u);
    }
}

void CInstrumentGlyphPage::Serialize(CArchive& ar)
{
    // The codes are derived from the table, so they are refreshed just before a store; a load
    // takes them as archived.
    if (ar.IsStoring()) FillGlyphCodes();
    m_table.Serialize(ar);
    m_glyphCodes.Serialize(ar);
}

void CInstrumentDlg::SetDefaultProvider(std::function<const CInstrumentDlg*()> provider)
{
    DefaultProvider() = std::move(provider);
}

std::function<const CInstrumentDlg*()> CInstrumentDlg::GetDefaultProvider()
{
    return DefaultProvider();
}

CInstrumentDlg::CInstrumentDlg()
{
    LinkVoices();
    const CInstrumentDlg* def = DefaultProvider() ? DefaultProvider()() : nullptr;
    if (def && def != this) {
        CopyFrom(*def);
        LinkStaves();
        // Only a default that has no staves leads here; without a default the definition starts
        // with an empty staff list.
        if (m_staves.IsEmpty()) {
            // A plain staff, not one made from this definition's page fields.
            auto* staff = new CClef;
            staff->SetOwner(this, &m_tab);
            m_staves.Add(staff);
        }
    }
}

// What an older file lacks keeps the default definition's values, as for a
// new one; what the read replaces whatever the version is not made: the
// staves, the ornament records and glyph codes (from 6.595) and the pedals
// (from 8.00).
CInstrumentDlg::CInstrumentDlg(ForLoading t)
    : m_pedals(VersionAtLeast(u"8.00") ? 0 : CPedalArray::kPedals), m_glyphPage(t)
{
    // From 6.595 on the archive brings the ornament records, so only the table's settings are
    // taken from the default; below that the built-in table is the fallback and the default's full
    // records replace it.
    const bool glyphsRead = VersionAtLeast(u"6.595");
    if (!glyphsRead) m_glyphPage.m_table.SetDefaults();
    LinkVoices();
    const CInstrumentDlg* def = DefaultProvider() ? DefaultProvider()() : nullptr;
    if (def) CopyFrom(*def, false, !glyphsRead);
}

void CInstrumentDlg::LinkVoices()
{
    m_voice1.SetOwning(false);
    m_voice2.SetOwning(false);
    m_voices.Add(&m_voice1);
    m_voices.Add(&m_voice2);
    m_notationFont.SetFace(u"CorvinNotation");
}

CInstrumentDlg::~CInstrumentDlg()
{
    // The linear voices only refer to the systems' chords.
    m_voice1.RemoveAll();
    m_voice2.RemoveAll();
    DeleteStaves();
}

void CInstrumentDlg::LinkStaves()
{
    for (CClef* staff : m_staves)
        if (staff) staff->SetOwner(this, &m_tab);
}

void CInstrumentDlg::CopyFrom(const CInstrumentDlg& s)
{
    CopyFrom(s, true, true);
}

void CInstrumentDlg::CopyFrom(const CInstrumentDlg& s, bool staves, bool glyphRecords)
{
    // The linear voices and the marked range are not copied, so the target keeps its own.
    if (&s == this) return;
    // Assign writes into its argument, the reverse direction of the CopyFrom calls below.
    s.m_tab.Assign(m_tab);
    m_currentStaff = 0;
    m_showBarLines = s.m_showBarLines;
    m_nameBlock.CopyFrom(s.m_nameBlock);
    m_notesStyle = s.m_notesStyle;
    m_voiceListFlags[0] = 0;
    m_midi.CopyFrom(s.m_midi);
    m_family = s.m_family;
    m_raiseClef = s.m_raiseClef;
    if (glyphRecords)
        m_glyphPage.CopyFrom(s.m_glyphPage);
    else
        m_glyphPage.m_table.CopySettingsFrom(s.m_glyphPage.m_table);
    m_hideOrnaments = s.m_hideOrnaments;
    m_closeSystems = s.m_closeSystems;
    m_notationFont = s.m_notationFont;
    m_pedals.CopyFrom(s.m_pedals);
    if (staves) CopyStaves(s);
    m_key = s.m_key;
    m_key.m_unarchived[1] = 0;
    m_workingFlag = s.m_workingFlag;
    m_shortTimeSignatures = s.m_shortTimeSignatures;
    m_slantedBeams = s.m_slantedBeams;
    m_pageSpacing = s.m_pageSpacing;
    m_longStems = s.m_longStems;
    m_fingeringsAbove = s.m_fingeringsAbove;
}

DWORD CInstrumentDlg::GetGlyphSetting(int index) const
{
    const COrnamentTable& table = m_glyphPage.m_table;
    // Two arrays follow each other here: 1 to 3 read colours 0 to 2, 4 to 7 read values 0 to 3, so
    // index 5 gives m_displayValues[1].
    if (index >= 1 && index <= 3) return table.m_displayColors[index - 1];
    if (index >= 4 && index <= 7) return static_cast<DWORD>(table.m_displayValues[index - 4]);
    switch (index) {
    case 24: return m_tab.m_tabFont.m_color;
    case 25: return static_cast<DWORD>(m_tab.m_flagFont.m_first);
    case 26: return m_tab.m_alfabeto.m_font.m_color;
    case 27: return static_cast<DWORD>(m_notationFont.m_first);
    default: return 0;
    }
}

void CInstrumentDlg::CopySettings(CInstrumentDlg& d, const CInstrumentDlg& s)
{
    // Narrower than CopyFrom: family, pedals, the bar-line and ornament switches and the slanted
    // beams stay as the target has them, and m_currentStaff is not reset.
    if (&d == &s) return;
    d.m_shortTimeSignatures = s.m_shortTimeSignatures;
    d.m_longStems = s.m_longStems;
    d.m_closeSystems = s.m_closeSystems;
    d.m_familyCopy = s.m_familyCopy;
    d.m_settingsText = s.m_settingsText;
    d.m_notationFont = s.m_notationFont;
    d.m_nameBlock.CopyFrom(s.m_nameBlock);
    d.m_notesStyle = s.m_notesStyle;
    s.m_tab.CopyLayout(d.m_tab);
    d.m_midi.CopyFrom(s.m_midi);
    d.m_key.m_transposition = s.m_key.m_transposition;
    d.CopyStaves(s);
    d.m_glyphPage.CopyFrom(s.m_glyphPage);
}

void CInstrumentDlg::CopyStaves(const CInstrumentDlg& source)
{
    // Without this check the staves would be removed before they could be copied.
    if (&source == this) return;
    DeleteStaves();
    for (const CClef* staff : source.m_staves) {
        // Null entries are dropped, so later staves move up: a list of A, null, B becomes A, B.
        if (!staff) continue;
        CClef* copy = new CClef(*staff);
        copy->SetOwner(this, &m_tab);
        m_staves.Add(copy);
    }
}

CClef* CInstrumentDlg::AddStaff()
{
    CClef* staff = new CClef(this);
    m_staves.Add(staff);
    return staff;
}

CString CInstrumentDlg::FamilyName(int family)
{
    // Out-of-range values, such as -1 or 11, give the first name instead of reading past the list.
    if (family < 0 || family >= kFamilyCount) family = 0;
    return kFamilies[family];
}

CString CInstrumentDlg::FamilyName() const
{
    return FamilyName(m_family);
}

CString CInstrumentDlg::NotationName() const
{
    CString name = u"Notation";
    if (m_staves.IsEmpty() || !m_staves[0]) return name;
    const CClef& staff = *m_staves[0];
    if (staff.IsTablature()) {
        switch (m_tab.m_style) {
        case CTabInstrument::styleFrench: return u"French tablature";
        case CTabInstrument::styleModern: return u"Spanish/Modern tablature";
        case CTabInstrument::styleItalian: return u"Italian tablature";
        case CTabInstrument::styleMixed: return u"Mixed French tablature";
        default: return u"Unknown";
        }
    }
    switch (staff.m_clef) {
    case CClef::clefG8: return u"G8 clef";
    case CClef::clefG: return u"G clef";
    case CClef::clefF: return u"F clef";
    case CClef::clefC: return u"C clef";
    default: return name;
    }
}

CString CInstrumentDlg::FlagStyleName() const
{
    if (m_staves.IsEmpty() || !m_staves[0]) return u"Unknown";
    const CClef& staff = *m_staves[0];
    // Staff notation takes its flags from the staff, tablature from the instrument: there style 3
    // gives Baroque, and 8 or -1 Unknown.
    if (!staff.IsTablature()) return staff.m_clefStyle != 0 ? u"Square flags" : u"Round flags";
    static constexpr const char16_t* kNames[8] = {u"English", u"Italian", u"Modern",  u"Baroque",
                                                  u"Sorvane", u"Hollin",  u"Pradine", u"Thick English"};
    const int style = m_tab.m_flagStyle;
    return style >= 0 && style < 8 ? kNames[style] : u"Unknown";
}

// A negative argument leaves that setting alone. Missing staves are added up to index, each from
// the page fields as the previous call left them, so after a tablature staff the next one starts
// as tablature unless told otherwise. Spacing is not carried to the page fields.
CClef& CInstrumentDlg::SetStaff(int index, int tablature, int clef, int voices, int spacing)
{
    while (m_staves.GetSize() <= index) AddStaff();
    CClef& staff = *m_staves[index];
    if (tablature >= 0) staff.m_tablature = tablature;
    if (clef >= 0) staff.m_clef = clef;
    if (voices >= 0) staff.m_voicesShown = voices;
    if (spacing >= 0) staff.m_spacingBelow = spacing;
    // The page fields follow the last staff set.
    m_pageNotationMode = staff.m_tablature;
    m_pageClef = staff.m_clef;
    m_pageVoices = staff.m_voicesShown;
    return staff;
}

void CInstrumentDlg::ApplyStaffPreset(int index)
{
    DeleteStaves();
    m_currentStaff = 0;
    // Staff 0 is made here from the current page fields, and keep in the cases below preserves
    // them. An unknown index ends with this one staff.
    SetStaff(0, -1, -1, -1, 1);
    enum { tab = 1, notation = 0, keep = -1 };
    switch (index) {
    case 0: SetStaff(0, tab, keep, 0, keep); break;
    case 1: SetStaff(0, notation, keep, 2, keep).m_flagDirection = 1; break;
    case 2: SetStaff(0, notation, CClef::clefG, 0, keep); break;
    case 3: SetStaff(0, notation, CClef::clefF, 1, keep); break;
    case 4: SetStaff(0, notation, CClef::clefC, 0, keep); break;
    case 5:
        SetStaff(0, notation, CClef::clefG, 0, 3);
        SetStaff(1, notation, CClef::clefF, 1, 1).m_hideMetaEvents = 1;
        break;
    // Staves 1 and 2 are added as their calls come; afterwards the page fields hold the last
    // staff's values, here notation, clefC and 1 for the voices.
    case 6:
        SetStaff(0, tab, keep, 2, keep);
        SetStaff(1, notation, CClef::clefG, 0, 3);
        SetStaff(2, notation, CClef::clefC, 1, 1);
        break;
    case 7:
        SetStaff(0, tab, keep, 2, keep);
        SetStaff(1, notation, keep, 3, 1);
        break;
    case 8:
        SetStaff(0, keep, keep, keep, 3);
        SetStaff(1, notation, CClef::clefF, 1, 2);
        break;
    case 9:
        SetStaff(0, notation, CClef::clefG, 0, keep);
        m_pageTransposition = 2;
        break;
    case 10: SetStaff(0, notation, CClef::clefF, keep, keep); break;
    default: break;
    }
}

void CInstrumentDlg::ApplyInstrumentPreset(const stInstrumentPreset& preset)
{
    // A preset needs a first staff to carry its tablature flag.
    if (m_staves.IsEmpty()) AddStaff();
    m_staves[0]->m_tablature = preset.firstStaff;
    m_tab.InitFromPreset(preset);
    m_midi.m_program = preset.program;
    m_midi.m_bourdonChannel = static_cast<BYTE>(preset.extra);
    m_midi.m_patchName = GeneralMidiProgramName(preset.program);
    m_nameBlock.SetText(preset.name);
    m_family = preset.family;
}

void CInstrumentDlg::SetupStavesForProgram(int program)
{
    // n is the one-based General MIDI number, so program 24 is tested as 25, the first guitar.
    const int n = program + 1;
    m_midi.m_monophonic = 1;
    // An imported track starts with a short sustain and a little reverb.
    m_midi.m_sustain = 12;
    m_midi.m_reverb = 16;
    m_shortTimeSignatures = 0;
    DeleteStaves();
    m_currentStaff = 0;
    CClef& s1 = SetStaff(0, -1, -1, -1, 1);
    s1.m_tablature = 0;
    // Basses read the F clef and may sound several notes, so the monophonic switch set above is
    // undone.
    if (n >= 33 && n <= 40) {
        s1.m_clef = CClef::clefF;
        m_midi.m_monophonic = 0;
    } else if (n == 43 || n == 44 || n == 59 || n == 71) {
        s1.m_clef = CClef::clefF;
    } else if ((n >= 25 && n <= 32) || n == 47) {
        // Guitars and the harp get two voices, polyphony and a longer sustain, 50 in place of 12;
        // their clef stays as the new staff has it.
        s1.m_voicesShown = 2;
        s1.m_flagDirection = 1;
        m_midi.m_monophonic = 0;
        m_midi.m_sustain = 50;
    } else if (n == 72) {
        s1.m_clef = CClef::clefG;
        s1.m_voicesShown = 0;
        m_pageTransposition = 2;
        m_closeSystems = 4;
        s1.m_spacingBelow = 4;
        return;
    } else {
        s1.m_clef = CClef::clefG;
        s1.m_voicesShown = 0;
    }
    // Number 46, program 45, has come through the last branch with a G clef and sustain 12; only
    // the sustain changes.
    if (n == 46) m_midi.m_sustain = 4;
    m_closeSystems = 4;
    s1.m_spacingBelow = 4;
}

BOOL& CInstrumentDlg::SwitchFlag(MidiSwitch which)
{
    switch (which) {
    case MidiSwitch::Mute: return m_midi.m_mute;
    case MidiSwitch::Monophonic: return m_midi.m_monophonic;
    case MidiSwitch::PlayOrnaments: return m_midi.m_playOrnaments;
    case MidiSwitch::Resonate: return m_midi.m_holdPedal;
    case MidiSwitch::Echo: return m_midi.m_echoEnabled;
    case MidiSwitch::DiapasonOctaves: return m_midi.m_bourdonOctave;
    case MidiSwitch::VoicesToChannel: break;
    }
    return m_midi.m_mergeVoices;
}

int CInstrumentDlg::ToggleMidiSwitch(MidiSwitch which)
{
    BOOL& flag = SwitchFlag(which);
    flag = flag ? 0 : 1;
    return flag;
}

void CInstrumentDlg::LoadStaffSettings()
{
    // With no staves even index 0 is out of range, so the check has to come before the list is
    // indexed.
    CheckIndex(m_currentStaff, m_staves.GetSize(), "current staff");
    const CClef& s = *m_staves[m_currentStaff];
    m_pageClef = s.m_clef;
    m_pageSpacing = s.m_spacingBelow;
    m_pageNotationMode = s.m_tablature;
    m_pageClefStyle = s.m_clefStyle;
    // This, the raised clef and the hide-meta switch are fields of the definition itself, and the
    // first two are archived by SerializeScalars, so loading a staff also changes what a store
    // writes there.
    m_notesStyle = s.m_notesStyle;
    m_raiseClef = s.m_raiseClef;
    m_pageVoices = s.m_voicesShown;
    m_pageFlagDirection = s.m_flagDirection;
    m_hideMetaEvents = s.m_hideMetaEvents;
}

void CInstrumentDlg::StoreStaffSettings()
{
    // Exact mirror of LoadStaffSettings: a setting added to one belongs in the other. To change
    // staff, store first, then move m_currentStaff, then load.
    CheckIndex(m_currentStaff, m_staves.GetSize(), "current staff");
    CClef& s = *m_staves[m_currentStaff];
    s.m_clef = m_pageClef;
    s.m_spacingBelow = m_pageSpacing;
    s.m_tablature = m_pageNotationMode;
    s.m_clefStyle = m_pageClefStyle;
    s.m_notesStyle = m_notesStyle;
    s.m_raiseClef = m_raiseClef;
    s.m_voicesShown = m_pageVoices;
    s.m_flagDirection = m_pageFlagDirection;
    s.m_hideMetaEvents = m_hideMetaEvents;
}

void CInstrumentDlg::ReleaseVoiceLists()
{
    m_voice1.RemoveAll();
    m_voice2.RemoveAll();
    m_voiceListFlags[0] = 0;
    m_voice1.cursor = 0;
    m_voice2.cursor = 0;
}

void CInstrumentDlg::TransposeVoices(int interval)
{
    nKeyAdapter key(m_key);
    const CTabCourses courses = m_tab.Courses();
    m_voice2.TransposeRange(0, m_voice2.GetSize(), key, interval, false, &courses);
    m_voice1.TransposeRange(0, m_voice1.GetSize(), key, interval, false, &courses);
}

void CInstrumentDlg::ApplyKeyToVoices()
{
    const CTabCourses courses = m_tab.Courses();
    for (nChordArray* voice : m_voices.voices)
        if (voice)
            for (nChord* chord : *voice)
                if (chord && chord->IsOrdinary()) nChordArray::RespellNotes(*chord, courses);
    // Staff pitches come last, so they are worked out from the respelled notes.
    UpdateVoiceStaffPitches();
}

void CInstrumentDlg::UpdateVoiceStaffPitches()
{
    for (nChordArray* voice : m_voices.voices) {
        if (!voice) continue;
        // A working copy: the definition's own key stays as it is.
        CKey key = m_key;
        nKeyAdapter spelling(key);
        voice->UpdateStaffPitches(spelling, &spelling);
    }
}

void CInstrumentDlg::Serialize(CArchive& ar)
{
    // The order of the three parts is the file format; the signature switch must wait until m_tab
    // has been read.
    SerializeParts(ar);
    SerializeOptionalBlocks(ar);
    SerializeScalars(ar);
    // The short-signatures switch is saved with the tablature instrument only.
    if (ar.IsLoading()) m_shortTimeSignatures = m_tab.m_shortTimeSignatures;
}

void CInstrumentDlg::SerializeParts(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // A definition without a name shows its instrument's: a store writes what
    // the read gives back, not an empty name only the first time.
    auto nameFromInstrument = [this] {
        if (m_nameBlock.GetText().IsEmpty() && !m_tab.m_name.IsEmpty()) m_nameBlock.SetText(m_tab.m_name);
    };
    if (storing) nameFromInstrument();
    m_nameBlock.Serialize(ar);
    m_tab.Serialize(ar);
    if (!storing) nameFromInstrument();
    m_staves.Serialize(ar);
    // Staves just read are tied to this definition's address in memory, which no archive can
    // supply.
    if (!storing) LinkStaves();
    m_midi.Serialize(ar);
    m_key.Serialize(ar);
}

void CInstrumentDlg::SerializeOptionalBlocks(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // A store writes every block; a load reads a block only if the file's version has it. Version
    // 8.47 itself has no font, unlike the limits below, which include their version.
    if (storing || VersionAbove(u"8.47")) m_notationFont.Serialize(ar);
    if (storing || VersionAtLeast(u"6.595")) {
        m_glyphPage.Serialize(ar);
    } else {
        SetGlyphSet(0);
        SetGlyphSet(1);
        m_glyphPage.FillGlyphCodes();
    }
    if (storing || VersionAtLeast(u"8.00")) m_pedals.Serialize(ar);
}

void CInstrumentDlg::SerializeScalars(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The empty string holds the place of the old name, which the load still reads; without it
        // every later value would shift.
        ar << m_family << CString() << m_showBarLines << m_notesStyle << m_hideOrnaments << m_fingeringsAbove;
        ar << m_raiseClef << m_closeSystems << m_slantedBeams << m_longStems;
        return;
    }
    CString oldName;
    ar >> m_family >> oldName >> m_showBarLines >> m_notesStyle >> m_hideOrnaments >> m_fingeringsAbove >> m_raiseClef;
    if (VersionBelow(u"6.51")) {
        // Before the MIDI settings had their own program and name.
        m_midi.m_program = m_family;
        m_midi.m_patchName = oldName;
    }
    if (VersionAtLeast(u"7.4")) ar >> m_closeSystems;
    if (VersionAtLeast(u"8.4")) ar >> m_slantedBeams;
    if (VersionAtLeast(u"9.5")) ar >> m_longStems;
    // The value is still extracted above to keep the stream in step, then dropped for these
    // versions.
    if (VersionBelow(u"6.53")) m_raiseClef = 0;
    // Family numbers above 5 stood two higher before 7.99: 8 becomes 6, while 5 stays 5.
    if (VersionBelow(u"7.99") && m_family > 5) m_family = static_cast<BYTE>(m_family - 2);
}

int CInstrumentDlg::CopyMarkedRangeFrom(const CInstrumentDlg& source)
{
    if (&source == this || source.m_markStart < 0) return 0;
    m_markStart = source.m_markStart;
    m_markEnd = source.m_markEnd;
    // The copies have no other owner.
    for (nChordArray* v : {&m_voice1, &m_voice2}) {
        // Emptied before ownership is switched on, so chords the list only referred to are not
        // deleted with it.
        v->RemoveAll();
        v->SetOwning(true);
    }
    int copied = source.m_voice1.CopyTickRange(m_voice1, m_markStart, m_markEnd);
    // The whole second voice is searched, not just the marked range, so the copy may still find
    // nothing to take.
    const bool secondVoice = std::any_of(source.m_voice2.begin(), source.m_voice2.end(),
                                         [](const nChord* c) { return c && c->IsOrdinary(); });
    // The results are joined bit by bit, so the return value tells whether something was copied,
    // not how much.
    if (secondVoice) copied |= source.m_voice2.CopyTickRange(m_voice2, m_markStart, m_markEnd);
    return copied;
}
