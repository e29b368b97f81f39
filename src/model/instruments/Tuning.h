#pragma once
// The courses of a plucked instrument and their open pitches. Pitches are
// kept in the instrument's own scale: MIDI note = pitch + 23 (37 is middle C).
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

#include <array>
#include <functional>

class nChordArray;

class nTuning : public CObject {
    DECLARE_SERIAL(nTuning)
public:
    static constexpr int kMaxCourses = 16;
    // The parser looks at no more than this many characters of a tuning text.
    static constexpr int kMaxTextChars = 21;

    // Bits of a parsed course code.
    static constexpr WORD kCodeLetterMask = 0x07;
    static constexpr WORD kCodeSharp = 0x08;
    static constexpr WORD kCodeFlat = 0x10;
    static constexpr WORD kCodeOctaveMask = 0x60;
    static constexpr WORD kCodeOctaveDown = 0x80;

    struct Course {
        BYTE letter = 0;     // 'A'..'H', 0 = unset
        BYTE octave = 0;     // octave number, middle C in octave 5
        BYTE accidental = 0; // 'n', '#' or 'b'
        BYTE pitch = 0;      // open pitch, MIDI - 23
    };

    nTuning() = default;
    nTuning(const nTuning&) = default;
    nTuning& operator=(const nTuning&) = default;

    // Reads a tuning from its text, first (highest) course first. Returns false
    // when a course came out of range; "Error processing tuning" has then been
    // shown and the pitch is kept as computed.
    bool Parse(const CString& text);
    // "C 5" for MIDI 60: two-character name (naturals padded) and octave.
    static CString PitchName(int midiPitch);

    // The letters with their accidentals, without octave marks.
    CString Format() const;
    // "G5(67)" style text of one course; empty beyond the course count.
    CString GetCourseText(int course) const;

    // Sets one course from a MIDI pitch; the index equal to the count appends.
    // Indexes outside the fixed table are ignored.
    void SetCourse(int course, int midiPitch);
    // The list runs from the last course to the first; courses beyond the
    // fixed table are dropped.
    void SetFromPitches(int count, const int* midiPitches);
    // Plays each course once, the first first (the last first when
    // reversed), a half note each, through the shared preview player; with
    // the lower flag each a semitone lower. Returns what the player returns,
    // 0 when no player is installed.
    int PlayTuning(bool lower, int tempo, int program, bool reverse) const;
    // What plays the voice list of a preview: chords, tempo in quarters a
    // minute, program. Installed by the MIDI layer.
    using PreviewPlayer = std::function<int(const nChordArray& chords, int tempo, int program)>;
    static void SetPreviewPlayer(PreviewPlayer player);
    // What stops the preview and lets its player go (the tuning dialog's
    // "Stop"); installed with the player.
    static void SetPreviewStop(std::function<void()> stop);
    // Nothing without an installed stop.
    static void StopPreview();
    void Assign(const nTuning& source);
    int CountCourses() const;
    void ClearCourses() { m_courses.fill(Course{}); }

    int GetCourseCount() const { return m_courseCount; }
    void SetCourseCount(int n);
    int GetLineCourses() const { return m_lineCourses; }
    void SetLineCourses(int n);
    // A copy of an unset entry for indexes outside the table.
    Course GetCourse(int course) const;
    Course& CourseAt(int course); // raises CInvalidArgException outside the table
    int GetOpenPitch(int course) const { return GetCourse(course).pitch; }
    int GetOpenMidi(int course) const { return GetCourse(course).pitch + 23; }
    // The parsed codes, zero-terminated.
    const std::array<WORD, kMaxCourses + 1>& GetCodes() const { return m_codes; }

    void Serialize(CArchive& ar) override;

private:
    std::array<Course, kMaxCourses> m_courses{};
    int m_lineCourses = 6;
    int m_courseCount = 0;
    std::array<WORD, kMaxCourses + 1> m_codes{};
};

// The fret a tablature sign stands for: 'a' to 'z' with 'j' the same fret as
// 'i' (so 'k' is 9 and 'z' 24), '0' to '9' their value; -1 for anything else.
int TabLetterFret(char16_t c);
// The MIDI note of a sign on a course of the tuning (open pitch + fret + 23);
// -1 for a sign that is no fret.
int TabLetterToPitch(char16_t c, int course, const nTuning& tuning);
