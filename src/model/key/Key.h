#pragma once
// Key signature of a section, a system or a staff: the accidentals, the mode
// and the mapping between diatonic steps (staff positions, 7 per octave from
// MIDI pitch 0) and MIDI pitches under the signature.
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"

class CKey : public CObject {
    DECLARE_SERIAL(CKey)

public:
    enum TonicAccidental { tonicNone = 0, tonicFlat = 1, tonicSharp = 2 };
    static constexpr int kMaxAccidentals = 7;

    CKey() = default;
    CKey(const CKey&) = default;
    CKey& operator=(const CKey&) = default;
    // count accidentals, flats or sharps; C major when count is 0.
    CKey(int count, bool flats, int modeWord = 0)
    {
        m_modeWord = modeWord;
        Set(count, flats);
    }

    bool operator==(const CKey& o) const;

    // Alteration (-1, 0, +1) of step 0-6 (C..B) in this key; other steps are taken modulo 7.
    int GetKeyAccidental(int step) const;
    // octave * 12 + natural pitch + the key's alteration of the step.
    int StepToPitch(int step) const;
    // The diatonic step on which this key spells the pitch.
    int PitchToStep(int pitch) const;
    // 'z', 'b', 'n', '#', 'x' for a note of writtenPitch on step, or 0 when none is needed.
    char GetAccidentalSign(int step, BYTE writtenPitch) const;
    // Letter of the pitch class from "CCDEEFFGGABB" and its alteration (-1, 0, +1).
    static char GetNoteLetter(int pitch, int& alteration);
    // Key name such as "F#/D#m" by count and side.
    CString GetKeyName() const;
    // Major or minor part of the name, with "[n#]"/"[nb]" when there are accidentals;
    // also sets the tonic accidental from the name.
    CString GetDescription();
    // Whether a written sign ('&'/'b' flat, '#'/'s' sharp) contradicts the key's
    // spelling of the pitch.
    bool NeedsAccidental(char writtenSign, int step, int pitch) const;
    // Spelling correction (-1, 0, +1) of the pitch relative to the major tonic.
    int GetSpellingCorrection(int pitch) const;
    // Pitch class of the major tonic of this signature.
    int GetMajorTonic() const;
    // The major key whose tonic lies transposition semitones above this key's
    // tonic, on the side of the circle of fifths with the fewer accidentals.
    CKey GetTransposedKey(int transposition) const;

    bool IsMinor() const { return m_modeWord != 0; }
    bool IsFlats() const { return m_flats != 0; }
    int GetCount() const { return m_count; }
    void Set(int count, bool flats)
    {
        m_count = count;
        m_flats = flats ? 1 : 0;
    }

    void Serialize(CArchive& ar) override;
    // Takes every stored member of other; of the working values the first
    // stays and the second is cleared.
    void TakeStoredFields(const CKey& other);

    // Members in stored order of declaration; all 32-bit.
    int m_tonicAccidental = tonicNone; // archived after release "6.2"
    int m_keyValue2 = 0;
    int m_transposition = 0; // semitones; note entry subtracts its low byte
    int m_modeWord = 0;      // bit 0 minor, bits 8-11 mode index
    int m_keyNameIndex = 0;  // entry of the section properties' key-name list
    int m_unarchived[2] = {0, 0};
    int m_flats = 1; // 1 flats, 0 sharps
    int m_count = 0; // 0-7 accidentals

private:
    // Count usable as a table row; a damaged file may hold anything.
    int Row() const;
};
