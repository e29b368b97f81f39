/*
 * Builds chords on the instrument's courses, fills the alfabeto chart with them and lays out the
 * voice that previews the tuning. GenerateAlfabetoChart asks BuildNamedChord for one chord per
 * letter, and that passes the instrument to nChord::BuildFromBass through the CTabCourses adapter.
 * The adapter keeps only a reference, so the instrument must outlive it. Roots count semitones
 * from A, while open pitches lie 23 below MIDI.
 */
#include "model/chords/Chord.h"
#include "model/chords/ChordArray.h"
#include "model/instruments/TabInstrument.h"

#include <algorithm>

int CTabCourses::CourseCount() const
{
    return m_instrument.GetLineCourses();
}
int CTabCourses::TotalCourseCount() const
{
    return m_instrument.GetCourseCount();
}
int CTabCourses::OpenPitch(int course) const
{
    return m_instrument.GetOpenPitch(course);
}
int CTabCourses::GetCourseForPitch(int pitch, int bound) const
{
    return m_instrument.GetCourseForPitch(pitch, bound);
}

int CTabCourses::FindBassCourse(int root) const
{
    int best = -1;
    for (int c = 0; c < m_instrument.GetCourseCount(); ++c) {
        const int pitchClass = ((m_instrument.GetOpenPitch(c) - 10) % 12 + 12) % 12;
        // Root 3 (C) on open pitch 10 (class 0, A) gives fret 3; on open pitch 20 (class 10, G) it
        // gives fret 5, beyond the reach of 4. Adding 12 before the second modulo keeps negative
        // differences within 0 to 11.
        const int fret = ((root - pitchClass) % 12 + 12) % 12;
        const int reach = c < m_instrument.GetLineCourses() ? 4 : 0;
        if (fret > reach) continue;
        if (best < 0 || m_instrument.GetOpenPitch(c) + fret < m_instrument.GetOpenPitch(best)) best = c;
    }
    return best;
}

namespace {
constexpr const char16_t* kRootNames[12] = {u"A",  u"Bb", u"B", u"C",  u"C#", u"D",
                                            u"Eb", u"E",  u"F", u"F#", u"G",  u"Ab"};
constexpr const char16_t* kKindSuffixes[11] = {u"",   u"4",   u"6",  u"7m",  u"9", u"7M",
                                               u"9-", u"4+6", u"5+", u"sus", u"4s"};
} // namespace

std::unique_ptr<nChord> CTabInstrument::BuildNamedChord(int root, int kind, bool minor, bool /*voicing*/) const
{
    // kind indexes kKindSuffixes, so values outside its eleven entries must be refused here. Root
    // 16 folds to class 4; with minor set and kind 1 the name becomes "C#m4".
    if (kind < 0 || kind > 10) return nullptr;
    const int pitchClass = ((root % 12) + 12) % 12;
    auto chord = std::make_unique<nChord>();
    if (!chord->BuildFromBass(Courses(), pitchClass, minor, kind)) return nullptr;
    chord->text = CString(kRootNames[pitchClass]) + CString(minor ? u"m" : u"") + CString(kKindSuffixes[kind]);
    return chord;
}

void CTabInstrument::GenerateAlfabetoChart()
{
    m_alfabeto.m_chords.RemoveAll();
    const int lowest = GetLowestOpenPitch();
    const int firstRoot = ((lowest + 2) / 12 + 1) * 12;      // the lowest A above the lowest course
    // The last step takes G (10) down to Bb (1).
    static constexpr int kSteps[7] = {2, 1, 2, 2, 1, 2, -9}; // A B C D E F G Bb
    for (int minor = 0; minor < 2; ++minor) {
        int root = firstRoot;
        for (int i = 0; i < 8; ++i) {
            const WORD letter = static_cast<WORD>(u'A' + 8 * minor + i);
            // A root without a chord leaves its letter unassigned; later letters keep their own
            // roots.
            if (auto chord = BuildNamedChord(root, 0, minor != 0, true)) {
                m_alfabeto.m_chordName = chord->text;
                m_alfabeto.AssignLetter(letter, *chord);
            }
            if (i < 7) root += kSteps[i];
        }
    }
}

void CTabInstrument::BuildTuningPreview(nChordArray& voice, bool lower, bool reverse) const
{
    voice.RemoveAll();
    const int count = GetCourseCount();
    for (int i = 0; i < count; ++i) {
        const int course = reverse ? count - 1 - i : i;
        auto* chord = new nChord;
        chord->rhythm = 2;
        // The player takes the stored course value as it stands.
        const int value = GetOpenPitch(course) - (lower ? 1 : 0);
        if (value > 0) chord->notes.SetNote(value, course, 0, true);
        voice.Add(chord);
    }
}
