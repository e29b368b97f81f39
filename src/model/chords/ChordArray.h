#pragma once
// One voice: the ordered slots of a part in a system, or a section's linear
// voice. Slots may be empty (null) between an edit and the next compaction.
#include "framework/core/Arrays.h"
#include "model/chords/Chord.h"
#include "model/chords/PitchProviders.h"

#include <memory>
#include <utility>
#include <vector>

// One bar found by bar numbering of a voice.
struct nBarRecord {
    int gapCount = 0; // empty slots seen before the bar line
    int number = 0;   // the bar line's barIndex
    int position = 0;
    DWORD word = 0; // rhythm word * 256 + flags
    int slotIndex = 0;
    // What rebuilding the bar line needs: a copy of it (full flags, rhythm
    // and events), or the shared chord itself for a continuation bar.
    std::shared_ptr<const nChord> barLine;
    nChord* shared = nullptr;
};

// A transformation step: an operation code and its argument.
struct nTransformStep {
    int code = 0;
    int argument = 0;
};

class nChordArray : public CObjectArray<nChord> {
    DECLARE_SERIAL(nChordArray)
public:
    nChordArray() = default;
    ~nChordArray() override;

    void Serialize(CArchive& ar) override;

    // A voice that only refers to chords owned elsewhere (a linear voice)
    // never deletes them.
    void SetOwning(bool owning) { m_owning = owning; }
    bool IsOwning() const { return m_owning; }

    CMetaEvent* metreEvent = nullptr; // not owned
    int minTicks = 65535;
    int maxTicks = 0;
    int totalTicks = 0;
    int cursor = 0;

    // Access and walks.
    nChord* Slot(int i) const { return GetAt(i); }
    nChord* GetChordAt(int index);
    nChord* NextChord(bool ordinaryOnly);
    nChord* FindChordAtTick(int tick);
    nChord* NextPlayableChord(int& position) const;
    nChord* PreviousChordFrom(int& position) const;
    nChord* AdvanceOrdinaryChords(int& position, int n) const;
    int IsFirstBar(int& position) const;
    int IsLastBar(int& position) const;
    int FindNthBarChord(int n) const;
    int FindBarByNumber(int number) const;
    int FirstBarEnd() const;
    int LastBarStart() const;
    int FindBarLineAtOrAfter(int tick) const;
    CMetaEvent* FindPreviousBarMark(int index) const;
    int HasEarlierNoteNear(int& position, int pitch) const;
    std::pair<int, int> FindRangeMarkers();
    int CountRepeatBars() const;
    int CountEventColumns() const;
    int CountBarLines() const;

    // Changing the list.
    void RemoveAll();
    int CopyRange(const nChordArray& source, int start, int count);
    int DeleteChords(int start, int count, bool deleteObjects);
    int CompactSlots();
    void StripBarLines();
    int MoveUntilContinuation(nChordArray& destination);
    int MoveBars(int count, nChordArray& destination);
    void RetimeAndResetBarLines(int numerator, int denominator);
    int CopyTickRange(nChordArray& destination, int fromTick, int toTick) const;
    int DeleteTickRange(int fromTick, int toTick);
    void RemoveStaticSpaces();
    // Ties every note of a chord to the next: the link word 0x800 on each.
    static void SetAllFlagsWord(nNoteArray& notes);
    void SetAllLinks(WORD links);
    void AppendImportedNote(int ticks, int pitch, int course, const CString& text, const nKeySpelling& key);
    int MergeIntoVoice(nChordArray& destination, int numerator, int denominator);
    void AppendBarLine(int style);
    void AppendRests(int count, int divisor);
    void MarkPlainBarLines();
    void ToggleNoteOption(int start, int count);
    int ApplyOffbeatFingering(int numerator, int denominator);
    int SplitIntoVoices(nChordArray& first, nChordArray& second, int numerator, int denominator);
    // The split's last step on one voice: runs of rests merged into the chord
    // before them, bar by bar.
    void MergeRestsInVoice(int barLength, int numerator);
    int InsertBreaks(int n, nChord* breakObject);
    void ScanKeyChanges(nKeyChangeTarget& key) const;
    // Marks (flags bit 7) the chords at which the voice moves across the
    // course limit (a pitch limit with byPitch), then carries the side into
    // bit 7 of the tied notes' links; start is the side at the beginning
    // (non-zero: at or beyond the limit).
    void MarkVoiceSplit(int limit, int start, bool byPitch = false);
    int EnterLyricWords(int start, const CString& text);
    void ApplyStaffOperation(StaffOperation op);
    void AddTimeSignatureChord(int beats, int beatValue);

    // The next note on a course after position; position ends on its chord.
    nNotes* FindNextNoteOnCourse(int& position, int course) const;

    // Bar lines. Records that only number bars (copies false) hold no copy
    // of their bar line and cannot rebuild it.
    void NumberBars(int firstNumber, std::vector<nBarRecord>& out, bool copies = true);
    // Continuation bars are taken out, not deleted; they go to *detached when given.
    void RemovePlainBarLines(std::vector<nChord*>* detached = nullptr);
    int CountRepeatBarLines() const;
    void ExpandBarCountChord(int index);
    int NextChordAtTick(int& index, int tick) const;
    int InsertBarLinesFromBars(const std::vector<nBarRecord>& barList);
    void MergeEventIntoBarLine();

    // Timing.
    void FitTicks(int defaultNumerator, int defaultDenominator);
    void RebuildTiming(int defaultNumerator, int defaultDenominator);
    void ShiftRhythm(int start, int count, bool shorter);
    void ApplyDottedPairs(int start, int count);
    void SetTupletInRange(int start, int count, int valueBits, int tupletCode);
    void MergeFollowingRests(int start, int rhythmWord);
    int PlaceTicks(int ticks, int index);
    void SplitRests();

    // Pitch.
    void TransposeRange(int start, int count, const nKeySpelling& key, int interval, bool diatonic,
                        const nCourseTuning* instrument);
    static void RespellNotes(nChord& chord, const nCourseTuning& instrument);
    // With changes, the voice's key changes are handed to it as they come,
    // so a key that follows them spells each note in the key in force.
    void UpdateStaffPitches(const nKeySpelling& key, nKeyChangeTarget* changes = nullptr);
    void AssignVoicesByPitch(int splitPoint, int upperRange, int denominator);
    int SumFollowingGroupLengths();
    int ShiftOctaveBeyond(int limit, bool up);
    void ShiftCoursePitch(int course, int semitones);
    int ShiftNotesOneCourse(int start, int count, int direction, const nCourseTuning& instrument);
    // Marks (marking 8) each lone note of slots start..start+count-1 that starts
    // off the beat of its own value; the number marked.
    int MarkOffbeatNotes(int start, int count);

    // Accidentals: returns the notes that need a sign.
    int FormatAccidentals(const nKeySpelling& key);

    // Transformation steps over a copied sequence.
    static int ApplyPattern(nChordArray& sequence, const std::vector<nTransformStep>& steps, const nKeySpelling& key);

    // The metre in force: the metre event's values, else the defaults, made
    // sane (numerator >= 1, denominator a power of two up to 64; 4/4 else).
    void MetreInForce(int defaultNumerator, int defaultDenominator, int& numerator, int& denominator) const;
    static int BarLength(int numerator, int denominator);

private:
    class TimingWalk;
    class RestMerge;
    // Hands the key change of a key-change slot or bar line to key.
    static void HandKeyChange(const nChord& c, nKeyChangeTarget& key);
    // Deletes a chord this voice owns, forgetting the metre event it carried.
    void DeleteChord(nChord* c);
    static void MetreInForceFor(int n, int e, int defNum, int defDen, int& num, int& den);
    bool m_owning = true;
};

// Deletes every element of an owning array and empties it.
template <class T, class Items> void DeleteObArrayContents(CObjectArray<T, Items>& array)
{
    array.RemoveAll();
}

// Moves a note between courses; 0 when refused (the caller beeps).
int MoveNoteOneCourse(nNotes& note, int direction, const nCourseTuning& instrument);

// The voices of one part (not owned).
class CVoicesArray : public CObject {
public:
    CInlineVector<nChordArray*> voices; // a part's two voices in place
    int maxBarCount = 0;
    int counterA = 0;
    int counterB = 0;

    int GetSize() const { return static_cast<int>(voices.size()); }
    nChordArray* GetAt(int i) const;
    void Add(nChordArray* v) { voices.push_back(v); }

    void CompactAll();
    void RemoveEmptySlots();
    void UpdateMaxBarCount();
    int GetMaxEventColumns() const;
    std::pair<int, int> GetDurationRange() const;
    int GetMaxSlotCount() const;
    void RetimeAll(CMetaEvent* metreEvent, int numerator, int denominator);
    void InsertVoicesAt(int index, CVoicesArray& source);
    int MoveNoteToOtherVoice(int voiceIndex, nChord& chord, nNotes& note);
    void AlignVoices();
    void ApplyStaffOperation(StaffOperation op);
};
