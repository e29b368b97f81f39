#pragma once
// The instrument definition of a section: what the instrument is (name,
// family, tablature instrument and tuning, pedals, staves, key, fonts,
// ornament glyphs, MIDI settings) and the two linear voices the section keeps
// for it. The property sheet that edits it lives with the user interface.
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"
#include "model/chords/ChordArray.h"
#include "model/fonts/FontRecords.h"
#include "model/instruments/Clef.h"
#include "model/instruments/MIDIControllers.h"
#include "model/instruments/NameBlock.h"
#include "model/instruments/Pedal.h"
#include "model/instruments/TabInstrument.h"
#include "model/key/Key.h"
#include "model/ornaments/OrnamentTable.h"

#include <functional>

struct stInstrumentPreset;
struct nMidiImportTrack;
struct nMidiImportRecord;

// The ornament glyph page's archived data: the table, then the glyph codes
// of its first 32 entries.
class CInstrumentGlyphPage {
public:
    CInstrumentGlyphPage() = default;
    explicit CInstrumentGlyphPage(CObject::ForLoading t) : m_table(t) {}
    void CopyFrom(const CInstrumentGlyphPage& other);
    void FillGlyphCodes();
    void Serialize(CArchive& ar);

    COrnamentTable m_table;
    CDWordArray m_glyphCodes;
};

// The MIDI switches of a definition: resonate is the hold pedal, the
// octaves are those of the diapasons.
enum class MidiSwitch { Mute, Monophonic, PlayOrnaments, Resonate, Echo, DiapasonOctaves, VoicesToChannel };

class CInstrumentDlg : public CObject {
    DECLARE_SERIAL(CInstrumentDlg)
public:
    static constexpr int kFamilyCount = 11;
    static constexpr int kFamilyGuitar = 4;
    static constexpr int kFamilyPercussion = 10; // played on the drum channel
    // The setting a MIDI switch turns on and off.
    BOOL& SwitchFlag(MidiSwitch which);

    CInstrumentDlg();
    explicit CInstrumentDlg(ForLoading);
    ~CInstrumentDlg() override;
    CInstrumentDlg(const CInstrumentDlg&) = delete;
    CInstrumentDlg& operator=(const CInstrumentDlg&) = delete;

    // The application's default definition that new definitions copy; null for none.
    static void SetDefaultProvider(std::function<const CInstrumentDlg*()> provider);
    static std::function<const CInstrumentDlg*()> GetDefaultProvider();

    void CopyFrom(const CInstrumentDlg& source);
    // Copies of the chords in the source's marked range (its linear voices,
    // voice 2 when it holds chords) become this definition's voices, which
    // then own them; the range itself is taken over. 0 without a range.
    int CopyMarkedRangeFrom(const CInstrumentDlg& source);
    static void CopySettings(CInstrumentDlg& destination, const CInstrumentDlg& source);
    // The drawing's colour settings by index: 1-7 the ornament table's seven
    // display values (1 the fingering colour, 2 the ornament colour), 24 the
    // tablature font's colour, 25 the flag font's first word (the flag
    // colour), 26 the alfabeto chart font's colour, 27 the notation font's
    // first word (the beam colour of staff-notation groups); others 0.
    DWORD GetGlyphSetting(int index) const;
    void CopyStaves(const CInstrumentDlg& source);
    void DeleteStaves() { m_staves.RemoveAll(); }
    CClef* AddStaff();
    int GetStaffCount() const { return m_staves.GetSize(); }
    CClef* GetStaff(int i) const { return m_staves.GetAt(i); }
    CClefArray& GetStaves() { return m_staves; }
    // Points every staff at this definition and its tablature instrument.
    void LinkStaves();

    CString FamilyName() const;
    static CString FamilyName(int family);
    CString NotationName() const;
    CString FlagStyleName() const;
    void ApplyStaffPreset(int index);
    void ApplyInstrumentPreset(const stInstrumentPreset& preset);
    void SetupStavesForProgram(int program);
    // The track's notes as the chords of the first linear voice, cut and tied
    // at the bar lines, with the record's metre, key, tempo and marker changes
    // (tempo and markers only in the first part); the trace goes to the
    // record's trace file. 0 when the track has no note.
    int ImportChordArrayDump(const nMidiImportTrack& track, const nMidiImportRecord& record, bool firstPart);
    // Name, program, staves and chords from the track, and a tablature
    // instrument that plays every note: its own, a built-in one or courses
    // made for the track. False with the reason when none can (error empty
    // when the track has no note).
    bool FillFromMidiImport(const nMidiImportTrack& track, const nMidiImportRecord& record, bool firstPart,
                            CString& error);
    // The switch turned over; its new state.
    int ToggleMidiSwitch(MidiSwitch which);
    // The staff page's working copies of the current staff.
    void LoadStaffSettings();
    void StoreStaffSettings();
    void ReleaseVoiceLists();
    // Transposes both linear voices, the lower first, on this instrument and key.
    void TransposeVoices(int interval);
    // Respells every linear voice on the tablature instrument and sets its
    // staff pitches from the definition's key.
    void ApplyKeyToVoices();
    // Sets the staff pitches of every linear voice: each voice starts in the
    // definition's key and follows its own key changes.
    void UpdateVoiceStaffPitches();
    // Voice i of each staff i turns its stems at the staff's top line, from
    // the side its flag-direction option gives.
    void SetStemDirectionsFromStaves();

    // Restores the built-in glyphs and kinds of one ornament row (0 tablature, else notation).
    void SetGlyphSet(int row) { m_glyphPage.m_table.SetGlyphSet(row); }

    CString GetName() const { return m_nameBlock.GetText(); }
    void SetName(const CString& name) { m_nameBlock.SetText(name); }
    nChordArray& GetVoice(int i) { return i == 0 ? m_voice1 : m_voice2; }

    void Serialize(CArchive& ar) override;
    // The three stretches of the archive: name block to key; notation font,
    // glyph page and pedals; the scalar block.
    void SerializeParts(CArchive& ar);
    void SerializeOptionalBlocks(CArchive& ar);
    void SerializeScalars(CArchive& ar);

    LONG m_markStart = -1;
    LONG m_markEnd = 0;
    LONG m_spare = 0;
    CPedalArray m_pedals;
    LONG m_workingInt = 1;
    LONG m_workingFlag = 0;
    BYTE m_family = 0;
    CVoicesArray m_voices;
    LONG m_voiceListFields[3] = {0, 0, 0};
    LONG m_voiceListFlags[2] = {0, 0};
    nChordArray m_voice1;
    nChordArray m_voice2;
    MIDIControllers m_midi;
    LONG m_currentStaff = 0;
    CTabInstrument m_tab;
    CNameBlock m_nameBlock;
    CClefArray m_staves;
    CString m_settingsText;
    LONG m_showBarLines = 1;
    LONG m_hideOrnaments = 0;
    LONG m_familyCopy = 0;
    LONG m_closeSystems = 0;
    LONG m_shortTimeSignatures = 0;
    LONG m_slantedBeams = 0;
    LONG m_longStems = 0;
    LONG m_hideMetaEvents = 0;
    CString m_pageText;
    // Staff page fields.
    LONG m_pageClef = 0;
    LONG m_pageSpacing = 4;
    LONG m_pageNotationMode = 1; // 0 staff notation, 1 tablature (new staves)
    LONG m_notesStyle = 0;
    LONG m_pageClefStyle = 0;
    LONG m_raiseClef = 0;
    LONG m_pageTransposition = 0;
    LONG m_fingeringsAbove = 0;
    LONG m_pageVoices = 0;
    LONG m_pagePreset = 0;
    LONG m_pageFlagDirection = 0;
    CKey m_key;
    CNotationFont m_notationFont;
    CInstrumentGlyphPage m_glyphPage;

private:
    void LinkVoices();
    // CopyFrom, leaving out the staves or the ornament records and glyph codes.
    void CopyFrom(const CInstrumentDlg& source, bool staves, bool glyphRecords);
    CClef& SetStaff(int index, int tablature, int clef, int voices, int spacing);
};

// The document's list of definitions, owned; filled with the built-in presets
// by InitDefaults and archived with a version key of its own.
class CInstrumentArray : public CObjectArray<CInstrumentDlg> {
    DECLARE_SERIAL(CInstrumentArray)
public:
    void InitDefaults();
    int RemoveObject(CInstrumentDlg* definition);
    void Serialize(CArchive& ar) override;
};
