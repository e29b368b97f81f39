#pragma once
// The containment tree of a document's music: sections own systems, systems
// own one part per instrument definition, parts own their staves and two
// voices. Every list raises CInvalidArgException for an index outside it.
#include "framework/core/Arrays.h"
#include "model/blocks/TrackText.h"
#include "model/chords/ChordArray.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/key/Key.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class XMLWriter;

class CBar : public CObject {
public:
    static void* operator new(size_t n) { return CBlockPool::New<CBar>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<CBar>(p, n); }
    CPoint m_first, m_second;
    int m_value = 0;
    int m_more = 0;
};

class CBarArray : public CObjectArray<CBar> {
public:
    // Deletes every bar and zeroes the counters.
    void Clear()
    {
        RemoveAll();
        m_nextNumber = m_firstNumber = m_values[0] = m_values[1] = 0;
    }
    int m_nextNumber = 0;
    int m_firstNumber = 0;
    int m_values[2] = {0, 0};
};

// One part: one instrument in one system.
class CInstrument : public CObjectArray<CClef> {
    DECLARE_SERIAL(CInstrument)
public:
    CInstrument();
    static void* operator new(size_t n) { return CBlockPool::New<CInstrument>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<CInstrument>(p, n); }
    // A part for a definition: a copy of each staff descriptor, empty voices.
    explicit CInstrument(CInstrumentDlg* definition);
    ~CInstrument() override;
    void Serialize(CArchive& ar) override;

    virtual CClef* GetCurrentStave() const { return GetAt(m_currentStaff); }

    nChordArray& GetActiveVoice() { return m_activeVoice ? m_voice2 : m_voice1; }
    nChord* GetChordAtCursor(bool create);
    // The cursor pair (chord index, line) after pointing the cursor at chord.
    std::pair<int, int> SetCursorToChord(const nChord* chord);
    nChord* GetChordBeforeCursor();
    nChord* GetChordTwoBeforeCursor();
    // Points the part and its staves at a definition after loading.
    void AttachDefinition(CInstrumentDlg* definition);
    // Move the first or last bar of the voices into t1/t2; the count of
    // elements taken. With activeOnly just the active voice moves.
    int TakeFirstBar(nChordArray& t1, nChordArray& t2, bool activeOnly);
    int TakeLastBar(nChordArray& t1, nChordArray& t2, bool activeOnly);
    // A time-signature chord at the front of the active voice.
    void MakeTimeSignatureChord(int numerator, int denominator);

    int m_activeVoice = 0;
    CVoicesArray m_voices; // refers to the two voices below
    int m_currentStaff = 0;
    nChordArray m_voice1;
    nChordArray m_voice2;
    CInstrumentDlg* m_definition = nullptr; // not owned
};

// The blocks a system may carry besides its music: a picture, a text and a
// rich text. Most systems carry none, so a system holds them apart and makes
// its own only when one changes.
struct CSystemBlocks {
    DIBornament picture;
    CTrackText text;
    CRTFTrackText richText;
    // Every member alike, those that are not stored too.
    bool IsSameAs(const CSystemBlocks& other) const;
};

// One system: a line of music.
class CStaveArray : public CObjectArray<CInstrument> {
    DECLARE_SERIAL(CStaveArray)
public:
    CStaveArray() = default;
    static void* operator new(size_t n) { return CBlockPool::New<CStaveArray>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<CStaveArray>(p, n); }
    void Serialize(CArchive& ar) override;
    // Deletes the chords of every part, voice 2 first.
    void DeleteAllChords();
    // Shortest and longest chord of the last timing pass; 65535, 0 with no part.
    std::pair<int, int> GetVoiceRange() const;
    // A label, text, rich text or picture of its own.
    bool HasBlockContent() const;
    // Longest part in ticks.
    int GetMaxPartDuration() const;

    // The system's blocks; the changing forms give the system blocks of its own.
    const DIBornament& Picture() const { return Blocks().picture; }
    DIBornament& Picture() { return OwnBlocks().picture; }
    const CTrackText& Text() const { return Blocks().text; }
    CTrackText& Text() { return OwnBlocks().text; }
    const CRTFTrackText& RichText() const { return Blocks().richText; }
    CRTFTrackText& RichText() { return OwnBlocks().richText; }
    bool HasBlocksOfItsOwn() const { return m_blocks != nullptr; }
    // The rectangle the file has for the system; where it is drawn is the
    // view's (its layout), never this.
    const CRect& StoredRect() const { return m_storedRect; }

    int m_systemOption = 0;
    int m_restart = 0;
    CString m_label;
    int m_skip = 0; // holds no music of its own
    int m_layoutC1 = 0, m_layoutC2 = 0, m_layoutC3 = 0;
    DWORD m_positionWord = 0;
    int m_layoutPair[2] = {4, 4};
    CBarArray m_bars;
    int m_value = 0;
    int m_currentPart = 0;
    CKey m_key;
    CTrackText* m_endText = nullptr; // not owned

private:
    const CSystemBlocks& Blocks() const;
    CSystemBlocks& OwnBlocks();

    // Stored again as the file had it: where the system is drawn depends on
    // the device, and drawing is no edit.
    CRect m_storedRect;

    std::unique_ptr<CSystemBlocks> m_blocks;
    // Without blocks of its own, a system that was read has those that
    // reading the default blocks gives, a new one the default blocks.
    bool m_readBlocks = false;
};

// One section: systems and the section-wide data.
struct nMidiImportRecord;

class CSystemArray : public CObjectArray<CStaveArray> {
    DECLARE_SERIAL(CSystemArray)
public:
    CSystemArray();
    explicit CSystemArray(ForLoading);
    ~CSystemArray() override;
    void Serialize(CArchive& ar) override;

    // mode 0 appends, 1 inserts at the current system, 2 after it.
    CStaveArray* AddSystem(int mode);
    void AddInstrument(CInstrumentDlg* definition);
    // Carries the running state of system i-1 into system i.
    void LinkSystem(int i, bool wholeSystem);
    // Re-attaches the definitions after loading; false when the update
    // failed ("Error setting instruments", metre 2/2).
    bool FixUpAfterLoad();
    // While one lives, a section read on its thread leaves FixUpAfterLoad to
    // whoever read it: a reader a section at a time runs it once the file is
    // free for the next section.
    class FixUpLater {
    public:
        FixUpLater();
        ~FixUpLater();
        FixUpLater(const FixUpLater&) = delete;
        FixUpLater& operator=(const FixUpLater&) = delete;

    private:
        bool m_outer;
    };
    // Takes out the pedal events that name no pedal of their part's
    // definition; how many went. Loading says "Invalid meta event" for them.
    int RemoveInvalidPedalEvents();
    // Relinks, renumbers, gives every chord its position and sets the
    // systems' keys; the linear lists are left empty. Returns 1.
    int Update(bool linkFlag);

    // Linear voice lists and reflow. The lists share the chords of the
    // system voices; emptying them never deletes a chord.
    CInstrumentDlg* RebuildVoiceList(int startSystem, int definition, int voice, unsigned startPosition);
    void RebuildAllVoiceLists(int startSystem, unsigned startPosition);
    // The current part's definition with both voice lists rebuilt; null when
    // the section has no definition at the current part (a damaged file).
    CInstrumentDlg* GetCurrentInstrumentDef();
    void ClearVoiceLists();
    // mode 0 takes the chords out, any other mode deletes them.
    void ClearVoice(int definition, int mode);
    void DistributeVoice(nChordArray& list, int definition, int voice);
    void DistributeBars(int definition, int barsPerSystem);
    void DeleteBlankSystems();
    // pass 1 gathers everything into the first system, pass 0 pours it
    // back with a break about every `elements` slots.
    int Reflow(int pass, int elements);
    // Slots a system takes when an imported section is first laid out.
    static constexpr int kImportLineLength = 18;
    // What the last step of an import does besides laying out.
    enum ImportStep : unsigned {
        kTakeSectionKey = 1,      // the definitions take the section's key and respell their notes
        kClearForcedBarLines = 2, // bar lines where the metre puts them become plain ones
    };
    // The last step of every import: the definitions own the chords they
    // were given (or the systems already hold them); the chords go into the
    // systems and the section is laid out in lines of lineLength slots. The
    // notes' courses are kept.
    void LayOutImported(unsigned steps, int lineLength = kImportLineLength);
    void NumberBars(int definition);
    int PropagateKeys();
    void ResetBarsPerSystem(int barsPerSystem);
    // Break chords counted by the last rebuild, per definition and voice.
    static int BreakCount(const CInstrumentDlg& d, int voice);

    // Moving bars and systems.
    int MoveBarBetweenSystems(int system, int part, int direction, bool activeOnly);
    int ShiftBarsWholeSystem(int direction);
    void MergeSystemWithPrevious(int system);

    // Section operations.
    static int TempoUnitTicks(int unit);
    void SetTempoFromWord(const CString& word);
    int SwapInstrumentWithNext();
    void CopyKeyToDefinitions();
    CString GetInstrumentListText() const;
    // Per system from 1 the bar-number step; the section's last bar number.
    int GetSystemBarCounts(CDWordArray& list);
    void ClearAll();
    void CenterRests();
    void ScaleAllRhythms(bool shorter);
    int GetCurrentPartIndex() const;
    // Deep copy through a store and a load; 1 made, 0 the copy did not read back.
    int PushUndo(class CUndoSectionArray& list);

    // A new section shaped like a template: its instruments, systems and
    // layout, with empty music and fresh headings.
    explicit CSystemArray(const CSystemArray* templ);

    // Staff settings of the current part, kept alike in every system.
    CInstrumentDlg* GetCurrentPartDefinition() const;
    void CopyStaffToAllSystems(int part, int staff, const CClef& settings);
    void ToggleNotationMode();
    void SetClefOfCurrentStave(int clef);
    void SetStaffOptionInAllSystems(int voices);
    void ChangeSpacingBelowStaff(bool up);
    void ReapplyStaffClefs();

    // Voice-wide transformations of the current part.
    int ApplyStaffOperation(StaffOperation op);
    // The definition's key as heard after its transposition.
    static CKey TransposedKey(const CKey& key);
    int FormatAlterations();
    void RecalculateFingerings();
    int TransposeInstrument(int interval);
    int TransposeNoteRange(bool up, int limit);
    void ChangeCourseTuning(int course, int amount);
    void ResetTablatureFonts(const dfLogFont& font);
    int InsertEventInAllParts(int system, int position, bool kindFlag);
    int InsertStaticSpaceAcrossSystem();
    // The split pitch the voice analysis starts from, by the current staff's
    // clef: G8 60, G 70, F 49, C (30 - its raise) * 2, others 60.
    int GetVoiceSplitPreset() const;
    // Splits the current part's active voice into an upper and a lower voice
    // at a pitch: ask is the voice-analysis dialog, given the preset split
    // pitch and an upper range of 0 to change; false (Cancel) gives 0.
    int SplitVoicesAtPitch(const std::function<bool(int& splitPitch, int& upperRange)>& ask);
    // After loading: every definition whose tablature font is not installed
    // takes the program's own tablature face "CV_Orlevant" at scale 100.
    void IsTablatureFontInstalled(const std::function<bool(const CString&)>& isInstalled);
    int InsertInitialTimeSignature();
    // Runs the steps over chords and puts the result in place of as many slots
    // of the current part's active voice at index; the chords go to the voice.
    // 0 when a step fails, the voice unchanged.
    int InsertChordsAtCaret(nChordArray& chords, const std::vector<nTransformStep>& steps, int index);
    // Inserts copies of the definition's linear voices at the cursor.
    int PasteInstrumentData(const CInstrumentDlg& definition);
    int GetCursorPlayPosition();
    int RebuildSecondVoice();
    CString GetCurrentInstrumentLabel() const;
    // Takes the definition and the chords of its linear voices into the
    // section as a new instrument; callers hand over a copy of a buffer.
    void AddInstrumentWithVoices(std::unique_ptr<CInstrumentDlg> definition);
    // An instrument for each track of the record, the record's metre, key and
    // tempo; a section without music takes them as its own and is laid out
    // once at the width, otherwise they are added to it. False with the
    // reason, and the section as it was, when a track cannot be played.
    bool BuildFromMidiImport(const nMidiImportRecord& record, CString& error, unsigned reflowWidth);
    void ClearMarkedRange();
    int DuplicateMarkedRange();
    // 0 when the current part has no second voice to move.
    int MoveSecondVoiceToNewPart();
    // After a voice analysis: the current part's second (lower) voice goes
    // to a new instrument, a copy of the part's with one notation staff, in
    // every system just below the part. Variant 0 the guitar version (G8
    // clef, the staves joined without a gap), 1 the grand staff (F clef).
    int SplitVoiceToStaff(int variant);
    // The current part's active voice is deleted in every system (its staff
    // too when the part has another).
    int DeleteVoice();
    // The same voice goes to a new instrument of one staff-notation staff.
    int TransferVoiceToNewInstrument();
    // 0 when nothing was at the cursor.
    int DeleteChordAtCursor();

    // Marks where the current staff's voice of part p moves across the
    // staff's top line, in every system, so that its stems turn there.
    void FormatFlagBeams(int part);

    // Analysis.
    void AnalyzeKeySignature();
    WORD GetScaledTempo() const;
    // pixelsPerInchY is the device's vertical resolution.
    int ComputeSystemsPerPage(int pixelsPerInchY, int top, int bottom, int systemHeight) const;
    void UpdateMarkedRange();
    int MarkOffbeatNotesInVoice();

    CInstrumentDlg* GetDefinition(int i) const { return m_definitions.GetAt(i); }
    CStaveArray* GetSystem(int i) const { return GetAt(i); }
    int TempoBpm() const { return static_cast<int>(m_tempoWord & 0xFFF); }
    int TempoUnit() const { return static_cast<int>(m_tempoWord >> 24); }

    CFacsimileListDlg m_facsimiles;
    CObjectArray<CInstrumentDlg> m_definitions;
    CTrackText m_titleBlock, m_commentsBlock, m_authorBlock, m_endTextBlock;
    int m_metreDenominator = 4;
    int m_metreNumerator = 4;
    DWORD m_tempoWord = 100;
    int m_movementWord = 3;
    int m_valueA = 50;
    int m_valueB = 0;
    CRTFPreface m_preface;
    nSharedChord m_systemBreak;
    int m_position = 0;
    // Whether the staves' counts were ever settled here (StaffCounts.h): the
    // views' next update settles a section built or read since.
    bool m_countsSettled = false;
    int m_barNumberOffset = 1;
    DWORD m_flags = 0;
    DWORD m_tocExclusion = 0;
    int m_stavesPerPage = 8;
    // Systems per printed page as pages are counted and drawn: a stored
    // value outside 1 to 24 sizes nothing.
    static constexpr int kMaxStavesPerPage = 24;
    int PageStaves() const { return std::clamp(m_stavesPerPage, 1, kMaxStavesPerPage); }
    int m_leftOffset = 0;
    CString m_midiFile;
    int m_midiRepeats = 1;
    CRTFPreface m_secondPreface;
    int m_layoutPair[2] = {4, 4};
    int m_currentSystem = 0;
    CKey m_key;
    DIBornament m_picture;
    CString m_lastError; // the message of a failed update after loading

private:
    // A copy of definition p with the one staff given, inserted after it; in
    // every system a part of it after part p takes part p's second voice.
    CInstrumentDlg* SplitOffSecondVoice(int p, const CClef& staff);
};

// The sections of a document.
class CSectionArray : public CObjectArray<CSystemArray> {
    DECLARE_SERIAL(CSectionArray)
public:
    void Serialize(CArchive& ar) override;
    void ReflowAll(int elements);
    CString GetSectionLabel(int i) const;
    // Refused (0) when fewer than two sections are left.
    int DeleteSection(int i);
    void MoveSection(int from, int to);
    void Reset();
    void DeleteAll() { RemoveAll(); }
    void ResetEndTextFont(const dfLogFont& font);
    // Reads only what the file database lists: every section's instrument
    // names into m_strings. false with the message in error on a bad archive.
    bool LoadTitlesOnly(CArchive& ar, CString& error);
    CStringArray m_strings; // kept beside the sections, not archived
    int m_current = 0;
};

// What an undo step of the whole document keeps beside its current
// section; the document's own kind of it.
class CSnapshotRest {
public:
    virtual ~CSnapshotRest() = default;
};

// One section kept as the bytes it stores, read back only when asked for:
// an edit's snapshot costs one store, and only undo and redo pay the load.
class CSectionSnapshot {
public:
    explicit CSectionSnapshot(std::vector<BYTE> bytes);
    ~CSectionSnapshot();
    CSectionSnapshot(const CSectionSnapshot&) = delete;
    CSectionSnapshot& operator=(const CSectionSnapshot&) = delete;
    // The section read back, kept here for later calls; null when the bytes
    // do not read.
    CSystemArray* Section() const;
    // Hands the section over; null when the bytes do not read.
    std::unique_ptr<CSystemArray> Take();
    bool IsReadBack() const { return m_section != nullptr; }
    size_t StoredSize() const { return m_bytes.size(); }
    // A step of the whole document carries the rest of it; null for a
    // step of this section alone.
    void SetRest(std::unique_ptr<CSnapshotRest> rest) { m_rest = std::move(rest); }
    CSnapshotRest* Rest() const { return m_rest.get(); }

private:
    mutable std::vector<BYTE> m_bytes; // let go once read back
    mutable std::unique_ptr<CSystemArray> m_section;
    mutable bool m_unreadable = false;
    std::unique_ptr<CSnapshotRest> m_rest;
};

// Snapshots of sections, newest first, at most m_capacity kept.
class CUndoSectionArray {
public:
    explicit CUndoSectionArray(int capacity = 0) : m_capacity(capacity) {}
    ~CUndoSectionArray();
    CUndoSectionArray(const CUndoSectionArray&) = delete;
    CUndoSectionArray& operator=(const CUndoSectionArray&) = delete;
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Snapshot i, read back and kept in the list; null when it does not read.
    CSystemArray* GetAt(int i) const { return SnapshotAt(i)->Section(); }
    const CSectionSnapshot* SnapshotAt(int i) const;
    // Takes snapshot i out, read back; null when it does not read.
    std::unique_ptr<CSystemArray> Detach(int i) { return Take(i)->Take(); }
    // Takes snapshot i out as it is kept.
    std::unique_ptr<CSectionSnapshot> Take(int i);
    // The newest snapshot, the oldest dropped past the capacity; a list of
    // no capacity keeps nothing.
    void Push(std::unique_ptr<CSectionSnapshot> snapshot);
    void DeleteAt(int i) { Take(i); }
    void RemoveAll() { m_items.clear(); }
    // Drops the snapshots past the capacity, newest kept.
    void Trim();
    // The stored bytes of every snapshot not yet read back.
    size_t StoredSize() const;
    int m_capacity;

private:
    std::vector<std::unique_ptr<CSectionSnapshot>> m_items;
};

// The bytes a stored object makes, under the program's own version.
std::vector<BYTE> SaveObjectToMemory(CObject& object);
// A section read back from those bytes; null when they do not read.
std::unique_ptr<CSystemArray> LoadSectionFromMemory(const std::vector<BYTE>& bytes);
