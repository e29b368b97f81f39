/*
 * Holds the courses of a tuning and converts between tuning text, MIDI pitches, archive data and
 * fret symbols. Course 0 comes first in the text, and each course stores its pitch as a byte 23
 * below MIDI. Parse turns letters into codes and then codes into pitches through CoursePitch;
 * SetFromPitches goes through SetCourse instead and uses no codes. PlayTuning builds a voice from
 * the stored pitches and hands it to a player that must have been registered beforehand.
 */
#include "model/instruments/Tuning.h"

#include "model/chords/ChordArray.h"

#include "framework/core/Exceptions.h"
#include "model/instruments/InstrumentMessages.h"

#include <algorithm>

IMPLEMENT_SERIAL(nTuning, CObject, 0)

namespace {
// Each course is read against the pitch of a reference letter; a course letter
// is placed within the octave at or above its reference. These are the true
// pitches of the reference letters (c' g e b f c A G F E E D D C C C).
constexpr char kReferenceLetters[] = "cgebfcagfeeddccc";
constexpr int kReferencePitches[nTuning::kMaxCourses] = {37, 32, 29, 24, 18, 13, 10, 8, 6, 5, 5, 3, 3, 1, 1, 1};
// Semitones of the letters a..h counted from a.
constexpr int kLetterSemitones[8] = {0, 2, 3, 5, 7, 8, 10, 12};

constexpr const char* kPitchNames[12] = {"C ", "C#", "D ", "Eb", "E ", "F ", "F#", "G ", "Ab", "A ", "Bb", "B "};

// Places a letter in the octave starting at its course's reference, then applies accidental and
// octave marks. On course 0 (reference c, 37) an e gives 37 + 7 - 3 = 41, MIDI 64; an a lies
// before c in the table, so it gets 12 more: 37 - 3 + 12 = 46, MIDI 69.
BYTE CoursePitch(int course, WORD code)
{
    const int letter = code & nTuning::kCodeLetterMask;
    const int refLetter = kReferenceLetters[course] - 'a';
    const int diff = kLetterSemitones[letter] - kLetterSemitones[refLetter];
    BYTE p = static_cast<BYTE>(kReferencePitches[course] + (letter >= refLetter ? diff : diff + 12));
    if (code & nTuning::kCodeSharp) p = static_cast<BYTE>(p + 1);
    if (code & nTuning::kCodeFlat) p = static_cast<BYTE>(p - 1);
    const int octaves = (code & nTuning::kCodeOctaveMask) >> 5;
    p = static_cast<BYTE>(p + ((code & nTuning::kCodeOctaveDown) ? -12 : 12) * octaves);
    return p;
}
} // namespace

// Each name is two characters wide, with a blank after naturals; SetCourse relies on this when it
// reads the accidental from the second one. Negative pitches are named as 0.
CString nTuning::PitchName(int midiPitch)
{
    const int m = std::max(midiPitch, 0);
    return CString::Formatted("%s%d", kPitchNames[m % 12], m / 12);
}

// Reads one course per letter, up to a line break or the length limit. "EBGDAE" gives MIDI 64, 59,
// 55, 50, 45 and 40. A sign with a digit after a letter shifts that course by octaves, and a later
// mark on the same course replaces the count. False means a pitch fell out of range, yet the
// parsed courses stay in place.
bool nTuning::Parse(const CString& text)
{
    ClearCourses();
    m_codes.fill(0);
    int count = 0;
    int current = -1; // the course the octave marks apply to; -1 past the table
    int n = std::min(text.GetLength(), kMaxTextChars);
    for (int i = 0; i < n; ++i) {
        if (text[i] == u'\n') {
            n = i;
            break;
        }
    }
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    for (int i = 0; i < n; ++i) {
        const char16_t ch = lower(text[i]);
        if (ch >= u'a' && ch <= u'h') {
            WORD code = static_cast<WORD>(ch - u'a');
            BYTE accidental = 'n';
            if (i + 1 < n && text[i + 1] == u'#') {
                code |= kCodeSharp;
                accidental = '#';
                ++i;
            }
            // Only a lower-case b is a flat: "Bb" is one course, while the
            // "CB" of the preset tunings is two.
            if (i + 1 < n && text[i + 1] == u'b') {
                code |= kCodeFlat;
                accidental = 'b';
                ++i;
            }
            // Letters beyond the fixed table are read and dropped.
            if (count < kMaxCourses) {
                current = count++;
                m_codes[current] = code;
                m_courses[current].letter = static_cast<BYTE>(ch - u'a' + 'A');
                m_courses[current].accidental = accidental;
            } else {
                current = -1;
            }
            continue;
        }
        if ((ch == u'+' || ch == u'-') && i + 1 < n && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
            if (current >= 0) {
                // Two bits hold the octave count.
                const int d = std::min(text[i + 1] - u'0', 3);
                m_codes[current] = static_cast<WORD>((m_codes[current] & ~kCodeOctaveMask) | (d << 5));
                if (ch == u'-') m_codes[current] |= kCodeOctaveDown;
            }
            ++i;
            continue;
        }
        // Anything else (blanks, commas, stray digits) is skipped.
    }
    m_courseCount = count;
    // The zero ends the code list. count can equal kMaxCourses, so m_codes needs one slot more
    // than there are courses.
    m_codes[count] = 0;
    if (m_lineCourses > m_courseCount) m_lineCourses = m_courseCount;

    bool ok = true;
    for (int c = 0; c < count; ++c) {
        Course& course = m_courses[c];
        course.pitch = CoursePitch(c, m_codes[c]);
        // The byte wraps when a pitch drops below zero: a C on the last course with "-1" gives 1 -
        // 12 = -11, stored as 245, which this test catches.
        if (course.pitch > 128) {
            ShowInstrumentMessage("Error processing tuning");
            m_codes[c] &= static_cast<WORD>(~kCodeOctaveDown);
            ok = false;
        }
        // Octave numbers count from C, as the pitch names do.
        course.octave = static_cast<BYTE>((course.pitch + 23) / 12);
    }
    return ok;
}

// Writes letters and accidentals but no octave marks, so a course entered as "c+1" comes out as
// "C". Letters are upper case and flats lower case, which lets Parse read "Bb" as one course.
CString nTuning::Format() const
{
    CString text;
    for (int c = 0; c < std::min(m_courseCount, kMaxCourses); ++c) {
        const Course& course = m_courses[c];
        if (course.letter) text += CString(static_cast<char16_t>(course.letter));
        if (course.accidental && course.accidental != 'n' && course.accidental != ' ')
            text += CString(static_cast<char16_t>(course.accidental));
    }
    return text;
}

// A course at MIDI 64 reads "E5(64)", since the blanks are taken out at the end. An index outside
// the current courses gives an empty string.
CString nTuning::GetCourseText(int course) const
{
    if (course < 0 || course >= std::min(m_courseCount, kMaxCourses)) return CString();
    const Course& c = m_courses[course];
    const char accidental = (c.accidental == 'n' || c.accidental == 0) ? ' ' : static_cast<char>(c.accidental);
    CString text = CString::Formatted("%c%d%c (%d)", c.letter ? c.letter : ' ', c.octave, accidental, c.pitch + 23);
    text.Remove(u' ');
    return text;
}

// Spells the course from its MIDI pitch. Pitches below 23 wrap in the byte, so MIDI 0 is stored as
// 233.
void nTuning::SetCourse(int course, int midiPitch)
{
    if (course < 0 || course >= kMaxCourses) return;
    const CString name = PitchName(midiPitch);
    Course& c = m_courses[course];
    c.letter = static_cast<BYTE>(name[0]);
    c.accidental = name[1] == u' ' ? 'n' : static_cast<BYTE>(name[1]);
    c.octave = static_cast<BYTE>(std::max(midiPitch, 0) / 12);
    c.pitch = static_cast<BYTE>(midiPitch - 23);
    // Only writing directly behind the last course lengthens the tuning; writing further on fills
    // the slot but leaves the count alone.
    if (course == m_courseCount) ++m_courseCount;
}

// The list runs opposite to the courses: its last pitch becomes course 0. With more than
// kMaxCourses pitches the first entries are dropped, so 18 pitches lose entries 0 and 1. A null
// list or negative count gives an empty tuning.
void nTuning::SetFromPitches(int count, const int* midiPitches)
{
    if (count < 0 || (count > 0 && !midiPitches)) count = 0;
    const int kept = std::min(count, kMaxCourses);
    ClearCourses();
    m_courseCount = kept;
    m_lineCourses = kept;
    for (int i = 0; i < count; ++i) {
        const int course = count - 1 - i;
        if (course < kMaxCourses) SetCourse(course, midiPitches[i] & 0xFF);
    }
}

// Copies counts and courses but not the codes left by Parse.
void nTuning::Assign(const nTuning& source)
{
    m_lineCourses = source.m_lineCourses;
    m_courseCount = source.m_courseCount;
    ClearCourses();
    for (int c = 0; c < std::min(m_courseCount, kMaxCourses); ++c) m_courses[c] = source.m_courses[c];
}

// Counts up to the first course without a letter, whatever m_courseCount says.
int nTuning::CountCourses() const
{
    int n = 0;
    while (n < kMaxCourses && m_courses[n].letter) ++n;
    return n;
}

void nTuning::SetCourseCount(int n)
{
    m_courseCount = std::clamp(n, 0, kMaxCourses);
}
void nTuning::SetLineCourses(int n)
{
    m_lineCourses = std::clamp(n, 0, kMaxCourses);
}

// Returns a copy, blank for an index outside the table, so changes to it don't reach the tuning;
// CourseAt gives the reference for that.
nTuning::Course nTuning::GetCourse(int course) const
{
    if (course < 0 || course >= kMaxCourses) return Course{};
    return m_courses[course];
}

nTuning::Course& nTuning::CourseAt(int course)
{
    CheckIndex(course, kMaxCourses, "tuning course");
    return m_courses[course];
}

// The layout is two 32-bit counts followed by four bytes per course, and both branches must keep
// the same order. Codes are not stored. On loading, the counts go into locals and are checked
// first, so a bad count throws before this tuning is touched.
void nTuning::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int count = std::clamp(m_courseCount, 0, kMaxCourses);
        ar << static_cast<std::int32_t>(count) << static_cast<std::int32_t>(m_lineCourses);
        for (int c = 0; c < count; ++c) {
            const Course& course = m_courses[c];
            ar << course.letter << course.octave << course.accidental << course.pitch;
        }
        return;
    }
    std::int32_t count = 0, lineCourses = 0;
    ar >> count >> lineCourses;
    // The fixed table bounds what a file may hold.
    if (count < 0 || count > kMaxCourses)
        throw CArchiveException(CArchiveException::malformed,
                                "tuning: course count " + std::to_string(count) + " outside 0..16");
    if (lineCourses < 0 || lineCourses > kMaxCourses)
        throw CArchiveException(CArchiveException::malformed,
                                "tuning: line-course count " + std::to_string(lineCourses) + " outside 0..16");
    ClearCourses();
    m_courseCount = count;
    m_lineCourses = lineCourses;
    for (int c = 0; c < count; ++c) {
        Course& course = m_courses[c];
        ar >> course.letter >> course.octave >> course.accidental >> course.pitch;
        if (course.accidental == ' ') course.accidental = 'n';
    }
}

namespace {
// A local static is built on first use, so a player can be registered even during static
// initialisation. The whole program shares this one, as it does the stop function below.
nTuning::PreviewPlayer& Preview()
{
    static nTuning::PreviewPlayer player;
    return player;
}
std::function<void()>& PreviewStop()
{
    static std::function<void()> stop;
    return stop;
}
} // namespace

void nTuning::SetPreviewPlayer(PreviewPlayer player)
{
    Preview() = std::move(player);
}

void nTuning::SetPreviewStop(std::function<void()> stop)
{
    PreviewStop() = std::move(stop);
}

void nTuning::StopPreview()
{
    if (PreviewStop()) PreviewStop()();
}

// Sounds the courses one after another and returns the player's result, or 0 when none is
// registered. lower takes a semitone off: open pitch 41 plays as MIDI 64, or 63 when lowered.
// Silent courses still add a chord, so the others keep their place in time.
int nTuning::PlayTuning(bool lower, int tempo, int program, bool reverse) const
{
    nChordArray chords;
    const int count = std::clamp(m_courseCount, 0, kMaxCourses);
    for (int i = 0; i < count; ++i) {
        const int course = reverse ? count - 1 - i : i;
        auto* chord = new nChord;
        chord->rhythm = 2;
        const int p = GetOpenPitch(course) - (lower ? 1 : 0);
        // A course without a pitch leaves its chord silent.
        if (GetOpenPitch(course) != 0 && p + 23 <= 127) {
            auto* note = new nNotes;
            note->course = static_cast<BYTE>(course);
            note->pitch = static_cast<BYTE>(std::max(p, 0) + 23);
            chord->notes.Add(note);
        }
        chords.Add(chord);
    }
    chords.FitTicks(4, 4);
    return Preview() ? Preview()(chords, tempo, program) : 0;
}

// i and j share fret 8, so letters from j on count one less: k is 9 and z is 24. Digits stand for
// themselves, and anything else, capitals included, gives -1.
int TabLetterFret(char16_t c)
{
    if (c >= u'a' && c <= u'z') return c - (c >= u'j' ? u'b' : u'a');
    if (c >= u'0' && c <= u'9') return c - u'0';
    return -1;
}

// Returns a MIDI pitch: d (fret 3) on open pitch 41 gives 41 + 3 + 23 = 67. The -1 is passed on
// before the sum, where it would otherwise look like a real pitch.
int TabLetterToPitch(char16_t c, int course, const nTuning& tuning)
{
    const int fret = TabLetterFret(c);
    return fret < 0 ? -1 : tuning.GetOpenPitch(course) + fret + 23;
}
