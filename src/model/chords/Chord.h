#pragma once
// One time slot of a voice (a chord, a bar line or a special event) with its
// notes and attached events.
#include "framework/core/Arrays.h"
#include "framework/core/BlockPool.h"
#include "framework/core/CString.h"
#include "framework/core/CompactString.h"
#include "framework/core/InlineVector.h"
#include "framework/core/Object.h"
#include "model/chords/MetaEvent.h"
#include "model/chords/StaffOperation.h"

#include <functional>
#include <utility>
#include <vector>

class CClef;
class CTabInstrument;
class nCourseTuning;
class nKeySpelling;

class nNotes : public CObject {
    DECLARE_SERIAL(nNotes)
public:
    nNotes() = default;
    nNotes(const nNotes& o)
        : CObject(), pitch(o.pitch), course(o.course), staffPitch(o.staffPitch), ornament(o.ornament),
          fingering(o.fingering), links(o.links), extra(o.extra), options(o.options)
    {
    }
    nNotes& operator=(const nNotes&) = default;
    static void* operator new(size_t n) { return CBlockPool::New<nNotes>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<nNotes>(p, n); }

    BYTE pitch = 0;      // open pitch of the course + fret + 23; 0 = no note
    BYTE course = 0;     // from 0; 255 = invalid entry, swept by removal
    BYTE staffPitch = 0; // octave * 7 + degree
    BYTE ornament = 0;
    BYTE fingering = 0; // two 4-bit fields
    WORD links = 0;
    BYTE extra = 0;
    BYTE options = 0; // bit 7: second voice; bits 0-1, 3: voicing cue

    // A note belongs to its chord's list alone.
    static constexpr bool kOwnedOnlyByItsList = true;
    static constexpr BYTE kInvalidCourse = 255;
    static constexpr BYTE kSecondVoice = 0x80;

    // Marking commands 0..58; other values do nothing.
    void ToggleMarking(int command);
    void Serialize(CArchive& ar) override;
    CObject* CopyForSecondOwner() const override { return new nNotes(*this); }

    // Steps of loading a note from an old file, run in Serialize.
    void UpgradeMarkings();
    void UpgradeFields();
};

// The notes of a chord; the first two are kept inside the chord.
class nNoteArray : public CObjectList<nNotes, CInlineVector<nNotes*>> {
public:
    nNotes* SetNote(int pitch, int course, int staffPitch, bool byCourse);
    bool RemoveNote(int key, bool byCourse);
    std::pair<nNotes*, int> FindByCourse(int course) const;
    int PitchOnCourse(int course) const;
    std::pair<nNotes*, int> FindByStaffPitch(int staffPitch) const;
    nNotes* FindNote(int key, bool byCourse) const;
    nNotes* HighestNote() const;
    // Stable sort by pitch code only.
    void SortByPitch(bool ascending);
    // Ascending course, ties by ascending pitch.
    void SortByCourse();
    void CopyFrom(const nNoteArray& source);
    void ApplyStaffOperation(StaffOperation op);

    // Pitch helpers.
    void Transpose(int interval, const nKeySpelling& key, bool diatonic);
    void UpdateStaffPitches(const nKeySpelling& key);
    void RemoveCoursesFrom(int limit);
    int FindNextNoteAfter(int course, int* foundCourse) const;
    nNotes* FindPitchNear(int pitch) const;
    nNotes* HasNoteTwoStepsAway(int step) const;
    int FindMarking8Range(int* first, int* last) const;
    std::pair<int, int> GetCourseRange();
    int RemovePitchNear(int pitch);
    void SetVoicingCue(int value, int flag);
    // Marks notes above the limit (or on course 0) as first voice, the others
    // as second voice; returns the two counts and widens the two extremes.
    std::pair<int, int> SplitByPitch(int limit, int* upperLow, int* lowerHigh);
    void ReverseCourses(const nCourseTuning& instrument);
    int GetAdjacentCourse(int course) const;
};

class nChord : public CObject {
    DECLARE_SERIAL(nChord)
public:
    nChord() = default;
    nChord(const nChord& other);
    explicit nChord(const nChord* other);
    // A copy whose notes are only those for which keep(note) holds.
    template <class Keep> static nChord* CopyKeepingNotes(const nChord& source, Keep keep)
    {
        auto* c = new nChord(source, false);
        for (const nNotes* n : source.notes.items())
            if (n && keep(*n)) c->notes.Add(new nNotes(*n));
        c->RelinkCopiedEvents(source);
        return c;
    }
    nChord& operator=(const nChord&) = delete;
    ~nChord() override = default;
    static void* operator new(size_t n) { return CBlockPool::New<nChord>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<nChord>(p, n); }

    // Ordered by size, so that the slots of long voices take less memory.
    int tickOffset = 0; // runtime
    int startTick = 0;  // runtime
    int barIndex = 0;   // runtime
    int position = 0;   // runtime
    WORD flags = 0;
    WORD rhythm = 0;
    WORD extraFlags = 0;
    BYTE groupIndex = 0; // runtime
    BYTE markByte = 0;
    CCompactString text;
    CMetaEventArray events;
    nNoteArray notes;

    enum SlotKind { Ordinary = 0, BarLine = 1, Special = 2 };
    // Flag words of the bar lines and special slots the program makes.
    static constexpr WORD kBareBar = 1;
    // Sub-kinds of a bar line (bits 2-3): it carries a text, a clef or key
    // change, a repeat event.
    static constexpr WORD kTextSub = 0x04;
    static constexpr WORD kClefOrKeySub = 0x08;
    static constexpr WORD kRepeatSub = 0x0C;
    static constexpr int kRepeatCountType = 36; // the type field of a bar line that counts repeats
    static constexpr WORD kContinuationBar = 65;
    // The eleven bar styles, named as their commands in the bar-line menu.
    static constexpr WORD kPlainBar = 17;              // "Forced barline"
    static constexpr WORD kEndRepeatBar = 129;         // "Section left repeat"
    static constexpr WORD kBeginRepeatBar = 145;       // "Section begin repeat"
    static constexpr WORD kEndAndBeginRepeatBar = 161; // "Section repeat"
    static constexpr WORD kDoubleBar = 49;             // "Section separator"
    static constexpr WORD kDottedBar = 193;            // "Dotted barline"
    static constexpr WORD kPradineRepeatBar = 209;     // "Pradine repeat"
    static constexpr WORD kHiddenBar = 33;             // "Hidden barline"
    static constexpr WORD kThickBar = 225;             // "Thick barline"
    static constexpr WORD kNoRepeatBar = 241;          // "No repeat"
    static constexpr WORD kFinalBar = 177;             // "Section ending"
    // Bar styles 0 to 10 in the order of their commands.
    static constexpr WORD kBarStyles[11] = {kPlainBar,  kEndRepeatBar, kBeginRepeatBar,   kEndAndBeginRepeatBar,
                                            kDoubleBar, kDottedBar,    kPradineRepeatBar, kHiddenBar,
                                            kThickBar,  kNoRepeatBar,  kFinalBar};
    static constexpr WORD kBarWithKey = kPlainBar | kClefOrKeySub; // a bar line that also sets the key
    static constexpr WORD kEndingBar = kDottedBar | kRepeatSub;    // the bar line that carries an ending
    static constexpr WORD kInsertedRest = 4;                       // a rest the user inserts
    static constexpr WORD kTimeSignatureChord = 18;                // the special slot of a metre
    static constexpr WORD kKeyChangeChord = 146;                   // the special slot of a key change
    static constexpr WORD kStaticSpaceChord = 178;                 // a static space (special class 11)
    static constexpr WORD kBarSpaceChord = 386; // special class 24, kept alive when a voice is cleared
    static constexpr WORD kGroupStart = 0x1000;
    static constexpr WORD kDot = 0x08;

    int Kind() const { return flags & 3; }
    // The alfabeto letter and name of the chord edited in the "Alfabeto
    // function" dialog (defined with the alfabeto chart); a chord without a
    // letter gets one on OK. 1 after OK.
    int EditAlfabetoEvent();
    int SubKind() const { return (flags >> 2) & 3; }
    int TypeField() const { return (flags >> 4) & 0xFF; }
    bool IsOrdinary() const { return Kind() == Ordinary; }
    bool IsBarLine() const { return Kind() == BarLine; }
    bool IsSpecial() const { return Kind() == Special; }
    bool IsContinuationBar() const { return (flags & 0xFFF3) == kContinuationBar; }
    bool IsPlainBar() const { return (flags & 0xFFF3) == kPlainBar; }
    bool IsBareBar() const { return flags == kBareBar; }
    bool IsRepeatBar() const { return IsBarLine() && (flags & 0x0C) == kRepeatSub && TypeField() == kRepeatCountType; }
    // A key-change slot, or a bar line that carries a key change.
    bool IsKeyChange() const { return (IsBarLine() && SubKind() == 2) || (IsSpecial() && (flags & 0xFF0) == 0x90); }
    bool IsRest() const { return IsOrdinary() && notes.IsEmpty(); }
    int ValueCode() const { return rhythm & 7; }
    // Tuplet code of the rhythm word; codes outside the table count as none.
    int TupletCode() const;

    // Rhythm.
    int DurationTicks(int rhythmWord) const;
    int DurationTicks() const { return DurationTicks(rhythm); }
    int TupletInfo() const;
    int SetTicks(int ticks);
    // Value and dot only, no tuplet.
    static int PlainLength(int rhythmWord);

    // Notes.
    int HighestPitch() const;
    int LowestPitch() const;
    nNotes* FindNoteOnCourse(int course) const { return notes.FindByCourse(course).first; }
    CMetaEvent* FindActionEvent(int kind) const;
    void ApplyStaffOperation(StaffOperation op);
    void SetTextEvent(const CString& text);

    // Flag-field helpers.
    void SetVoice(int v) { flags = static_cast<WORD>((flags & ~0x0F00) | ((v & 15) << 8)); }
    void SetStemField(int v) { flags = static_cast<WORD>((flags & ~0x7000) | ((v & 7) << 12)); }
    int StepSignedField(int direction);
    void SetBarType(int code);
    void ApplyBarEventType();
    int ApplyMarkingToNote(int course, int command);
    int GetAdjacentCourse(int course) const { return notes.GetAdjacentCourse(course); }

    // Opens the chord's ending/repeat event, making one when needed; a
    // cancelled edit removes every such event. 1 when confirmed.
    int EditActionEvent(int number, int which);
    // The glyph shown beside note (its type 25 event, made when it has none)
    // chosen by choose from the current one (0: cancelled, the chord as it
    // was); tablature picks the glyph of the alternate placement. 1 when chosen.
    int EditOrnamentGlyph(nNotes& note, bool tablature, const std::function<int(int current)>& choose);

    // Builds a chord on a bass note; 0 with *message set when it cannot.
    int BuildFromBass(const nCourseTuning& instrument, int root, bool minor, int variant, CString* message = nullptr);

    void Serialize(CArchive& ar) override;
    // Asks for the memory of the note and event lists before a store reaches them.
    void PrefetchParts() const
    {
        __builtin_prefetch(notes.items().data());
        __builtin_prefetch(events.items().data());
    }
    CObject* CopyForSecondOwner() const override { return new nChord(*this); }
    // A chord that voice lists only refer to (the section's break chord):
    // no list deletes it, whatever it holds. Copies of it are ordinary chords.
    virtual bool IsSharedChord() const { return false; }

    // The fret of each line course (-1 without a note) and the lowest fret
    // above 0 (100 when none) and the highest.
    std::pair<int, int> GetFretRange(const CTabInstrument& instrument, std::vector<int>& frets) const;
    // Links the events that refer to this chord (types 19 and 48).
    void RelinkEvents();

private:
    nChord(const nChord& other, bool withNotes);
    void RelinkCopiedEvents(const nChord& source);
    void UpgradeOldChord();
};

// The break chord a section owns and its voice lists refer to.
class nSharedChord final : public nChord {
public:
    bool IsSharedChord() const override { return true; }
};

// Bar styles 0..10 to the flags word of a new bar line; 0 for other styles.
WORD BarStyleFlags(int style);
