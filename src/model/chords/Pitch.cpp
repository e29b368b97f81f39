// Transposition, respelling on a tuning, voice assignment by pitch and the
// other pitch operations on notes and chords.
#include "model/chords/ChordArray.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pitches are clamped with lo = 1, since MoveNoteOneCourse treats pitch 0 as no note; staff steps
// may be 0.
BYTE ClampByte(int v, int lo)
{
    return static_cast<BYTE>(std::clamp(v, lo, 255));
}

// Gives 2 for 6 and 0 for 1; zero also gives 0.
int FloorLog2(int v)
{
    int k = 0;
    while ((v >> (k + 1)) > 0) ++k;
    return k;
}

bool HasSecondVoiceNote(const nChord& c)
{
    for (const nNotes* n : c.notes.items())
        if (n && (n->options & nNotes::kSecondVoice)) return true;
    return false;
}

} // namespace

// --- note lists ------------------------------------------------------------------

void nNoteArray::Transpose(int interval, const nKeySpelling& key, bool diatonic)
{
    for (nNotes* n : items()) {
        if (!n) continue;
        if (diatonic) {
            const int step = std::clamp(n->staffPitch + interval, 0, 255);
            // The clamp above keeps step from going negative, so the quotient and remainder are
            // valid. Step 32 is octave 4, degree 4: 48 plus the table entry and the key's
            // alteration for that degree.
            const int octave = step / 7, degree = step % 7;
            n->staffPitch = static_cast<BYTE>(step);
            n->pitch = ClampByte(key.AlterationForDegree(degree) + kDiatonicSteps[degree] + 12 * octave, 1);
        } else {
            n->pitch = ClampByte(n->pitch + interval, 1);
            n->staffPitch = ClampByte(key.PitchToStep(n->pitch), 0);
        }
    }
}

void nNoteArray::UpdateStaffPitches(const nKeySpelling& key)
{
    for (nNotes* n : items())
        if (n) n->staffPitch = ClampByte(key.PitchToStep(n->pitch), 0);
}

// Detaches the whole list, deletes the notes at or beyond limit and adds the others back in their
// old order. Null entries disappear too.
void nNoteArray::RemoveCoursesFrom(int limit)
{
    auto all = DetachAll();
    for (nNotes* n : all) {
        if (n && n->course >= limit)
            delete n;
        else if (n)
            Add(n);
    }
}

// Takes the first match in list order, which is the nearest course only if the list is sorted by
// course. A result of 0 means none, and foundCourse is then untouched.
int nNoteArray::FindNextNoteAfter(int course, int* foundCourse) const
{
    for (const nNotes* n : items())
        if (n && n->course > course) {
            if (foundCourse) *foundCourse = n->course;
            return n->pitch;
        }
    return 0;
}

nNotes* nNoteArray::FindPitchNear(int pitch) const
{
    for (nNotes* n : items())
        if (n && std::abs(n->pitch - pitch) <= 1) return n;
    return nullptr;
}

nNotes* nNoteArray::HasNoteTwoStepsAway(int step) const
{
    for (nNotes* n : items())
        if (n && std::abs(n->staffPitch - step) == 2) return n;
    return nullptr;
}

// Gives the first and last index of the notes whose high fingering nibble is 8. With none, the
// count is 0, first is -1 and last is 0.
int nNoteArray::FindMarking8Range(int* first, int* last) const
{
    int count = 0, f = -1, l = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const nNotes* n = GetAt(i);
        if (!n || (n->fingering >> 4) != 8) continue;
        if (count++ == 0) f = i;
        l = i;
    }
    if (first) *first = f;
    if (last) *last = l;
    return count;
}

std::pair<int, int> nNoteArray::GetCourseRange()
{
    // Sorting reorders the list itself, so indices taken before this call may no longer fit.
    SortByCourse();
    if (IsEmpty() || !GetAt(0)) return {0, 0};
    const nNotes* lastNote = GetAt(GetSize() - 1);
    return {GetAt(0)->course, lastNote ? lastNote->course : GetAt(0)->course};
}

int nNoteArray::RemovePitchNear(int pitch)
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && std::abs(GetAt(i)->pitch - pitch) <= 1) {
            DeleteAt(i);
            return 1;
        }
    return 0;
}

// Writes the cue into the two low option bits of second-voice notes, so a value of 4 is stored as
// 0. A flag of 0 leaves bit 2 as it is.
void nNoteArray::SetVoicingCue(int value, int flag)
{
    for (nNotes* n : items()) {
        if (!n || !(n->options & nNotes::kSecondVoice)) continue;
        n->options = static_cast<BYTE>((n->options & ~3) | (value & 3));
        if (flag) n->options = static_cast<BYTE>(n->options | 0x04);
    }
}

// Notes above limit, and any note on course 0, go to the upper voice; the rest go to the second
// voice. The two pointers are running extremes: they change only when a note goes beyond the value
// passed in, so the caller must set them first. With limit 50, upperLow 60 and a pitch of 48 on
// course 0, upperLow becomes 48.
std::pair<int, int> nNoteArray::SplitByPitch(int limit, int* upperLow, int* lowerHigh)
{
    int upper = 0, lower = 0;
    for (nNotes* n : items()) {
        if (!n) continue;
        if (n->pitch > limit || n->course == 0) {
            n->options = static_cast<BYTE>(n->options & ~0xC0);
            ++upper;
            if (upperLow && n->pitch < *upperLow) *upperLow = n->pitch;
        } else {
            n->options = static_cast<BYTE>(n->options | nNotes::kSecondVoice);
            ++lower;
            if (lowerHigh && n->pitch > *lowerHigh) *lowerHigh = n->pitch;
        }
    }
    return {upper, lower};
}

void nNoteArray::ReverseCourses(const nCourseTuning& instrument)
{
    const int count = instrument.CourseCount();
    for (nNotes* n : items()) {
        if (!n || n->course >= count) continue; // basses and invalid entries stay
        const int from = n->course, to = count - from - 1;
        n->course = static_cast<BYTE>(to);
        // Adding the difference of the open pitches keeps the fret. With 6 courses, a note on
        // course 1 goes to course 4.
        n->pitch = static_cast<BYTE>(n->pitch + instrument.OpenPitch(to) - instrument.OpenPitch(from));
    }
}

// Orders the notes from high to low and returns the course of the one just below the given
// course's note. For the lowest note, or a course without a note, it gives the second lowest
// note's course; with fewer than two notes the result is 0.
int nNoteArray::GetAdjacentCourse(int course) const
{
    std::vector<const nNotes*> sorted;
    for (const nNotes* n : items())
        if (n) sorted.push_back(n);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const nNotes* a, const nNotes* b) { return a->pitch > b->pitch; });
    size_t i = 0;
    while (i < sorted.size() && sorted[i]->course != course) ++i;
    if (i + 1 < sorted.size()) return sorted[i + 1]->course;
    if (sorted.size() >= 2) return sorted[sorted.size() - 2]->course;
    return 0;
}

// --- chords -------------------------------------------------------------------------

int nChord::BuildFromBass(const nCourseTuning& instrument, int root, bool minor, int variant, CString* message)
{
    int bass = instrument.FindBassCourse(root);
    if (bass < 0) {
        if (message) *message = CString("Cannot find bass...");
        return 0;
    }
    if (bass >= instrument.TotalCourseCount()) {
        if (message) *message = CString("Bass string out of instrument's range");
        return 0;
    }
    const int t0 = instrument.OpenPitch(bass);
    // The repeated modulo keeps negative differences in 0..11. Open pitch 5 has class 7, so root 4
    // needs fret 9: pitch 14, whose class is 4.
    const int fret = ((root - (((t0 - 10) % 12 + 12) % 12) + 12) % 12 + 12) % 12;
    notes.SetNote(t0 + fret, bass, 0, true);

    static constexpr int kMajor[7] = {4, 7, 12, 16, 19, 24, 28};
    static constexpr int kMinor[7] = {3, 7, 12, 15, 19, 24, 27};
    static constexpr int kDiminished[7] = {3, 6, 9, 15, 18, 21, 24};
    static constexpr int kTenth[7] = {3, 8, 16, 20, 24, 28, 32};
    int iv[7];
    std::copy(std::begin(minor ? kMinor : kMajor), std::end(minor ? kMinor : kMajor), iv);
    // Moves a chord tone together with its octave: entries 0 and 3, 1 and 4, and 2 and 5 lie 12
    // apart in both starting tables.
    auto add = [&iv](int a, int b, int by) {
        iv[a] += by;
        iv[b] += by;
    };
    switch (variant) {
    case 1: add(0, 3, minor ? 2 : 1); break;
    case 2: add(1, 4, 2); break;
    case 3: add(2, 5, -2); break;
    case 4: add(2, 5, 2); break;
    case 5: add(2, 5, -1); break;
    case 6: add(2, 5, 1); break;
    case 7:
        add(0, 3, 2);
        add(1, 4, 2);
        break;
    case 8:
        add(1, 4, 1);
        add(2, 5, -1);
        break;
    case 9: std::copy(std::begin(kDiminished), std::end(kDiminished), iv); break;
    case 10: std::copy(std::begin(kTenth), std::end(kTenth), iv); break;
    default: break;
    }
    int R = t0 + fret;
    int top = bass;
    // For a bass beyond the ordinary courses, the upper tones are built an octave higher, and the
    // root is doubled on a course that can take it. The loop below then starts from that course.
    if (bass > instrument.CourseCount()) {
        R += 12;
        const int c = instrument.GetCourseForPitch(R, -1);
        if (c >= 0) {
            notes.SetNote(R, c, 0, true);
            top = c;
        }
    }
    int k = 0;
    for (int course = top - 1; course >= 0; --course) {
        const int t = instrument.OpenPitch(course);
        // Goes on to the next tone when the open course already lies above the current one. With R
        // = 10 in major, an open pitch of 15 passes 14, so the tone is 17 at fret 2. The limit on
        // k keeps it inside the seven entries.
        if (t > R + iv[k] && k < 6) ++k;
        int p = R + iv[k];
        if (p - t >= 12) p -= 12;
        if ((p & 0xFF) == 0)
            notes.RemoveNote(course, true);
        else
            notes.SetNote(p, course, 0, true);
    }
    for (nNotes* n : notes.items())
        if (n) n->pitch = static_cast<BYTE>(n->pitch + 23);
    return 1;
}

// --- voices ---------------------------------------------------------------------------

void nChordArray::RespellNotes(nChord& chord, const nCourseTuning& instrument)
{
    nNoteArray& notes = chord.notes;
    if (notes.IsEmpty()) return;
    notes.SortByPitch(false);
    int prev = -1;
    for (int i = 0; i < notes.GetSize(); ++i) {
        nNotes* n = notes.GetAt(i);
        if (!n) continue;
        int c = instrument.GetCourseForPitch(n->pitch - 23, -1);
        if (i > 0 && prev >= 0 && (c < 0 ? 255 : c) <= prev) {
            // Two notes on one course: the lower goes to a later course.
            const int again = instrument.GetCourseForPitch(n->pitch - 23, prev);
            // If no later course fits, the note keeps its first answer, so two notes may still
            // share a course.
            if (again != -1) c = again;
        }
        n->course = c < 0 ? nNotes::kInvalidCourse : static_cast<BYTE>(c);
        prev = n->course;
    }
    notes.SortByCourse();
}

void nChordArray::TransposeRange(int start, int count, const nKeySpelling& key, int interval, bool diatonic,
                                 const nCourseTuning* instrument)
{
    if (start < 0) return;
    const int end = std::min(GetSize(), start + count);
    for (int i = start; i < end; ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        c->notes.Transpose(interval, key, diatonic);
        // Without an instrument the notes keep their old courses.
        if (instrument) RespellNotes(*c, *instrument);
    }
}

void nChordArray::UpdateStaffPitches(const nKeySpelling& key, nKeyChangeTarget* changes)
{
    for (nChord* c : items()) {
        if (!c) continue;
        // This must come before the respelling: key and changes may be the same object, as with
        // nKeyAdapter, and the chord's notes are then spelled in the new key.
        if (changes) HandKeyChange(*c, *changes);
        c->notes.UpdateStaffPitches(key);
        for (nNotes* n : c->notes.items())
            if (n) n->extra = static_cast<BYTE>(n->extra & ~0x20);
    }
}

// Moves a note by one octave at most, 12 semitones with 7 staff steps. With limit 60 and up, pitch
// 30 becomes 42 and stays below the limit. Courses are not changed.
int nChordArray::ShiftOctaveBeyond(int limit, bool up)
{
    int moved = 0;
    for (nChord* c : items()) {
        if (!c) continue;
        for (nNotes* n : c->notes.items()) {
            if (!n) continue;
            if (up && n->pitch < limit) {
                n->pitch = ClampByte(n->pitch + 12, 1);
                n->staffPitch = ClampByte(n->staffPitch + 7, 0);
                ++moved;
            } else if (!up && n->pitch > limit) {
                n->pitch = ClampByte(n->pitch - 12, 1);
                n->staffPitch = ClampByte(n->staffPitch - 7, 0);
                ++moved;
            }
        }
    }
    return moved;
}

void nChordArray::ShiftCoursePitch(int course, int semitones)
{
    for (nChord* c : items())
        if (c)
            if (nNotes* n = c->notes.FindByCourse(course).first) n->pitch = static_cast<BYTE>(n->pitch + semitones);
}

// Changes the course and keeps the pitch: -1 goes to the next higher course number, 1 to the next
// lower. A note of pitch 70 is 47 in the tuning's scale, so the target's open pitch may be at most
// 47. Other directions return 1 without a move, which is why ShiftNotesOneCourse tests the
// direction itself.
int MoveNoteOneCourse(nNotes& note, int direction, const nCourseTuning& instrument)
{
    if (note.pitch == 0) return 0;
    const int course = note.course;
    if (direction == -1) {
        // The next course must exist and reach the note at fret 0 or above.
        if (course + 1 >= instrument.CourseCount() || note.pitch < instrument.OpenPitch(course + 1) + 23) return 0;
        note.course = static_cast<BYTE>(course + 1);
        return 1;
    }
    if (direction == 1) {
        if (course <= 0 || course > instrument.TotalCourseCount() || note.pitch < instrument.OpenPitch(course - 1) + 23)
            return 0;
        note.course = static_cast<BYTE>(course - 1);
        return 1;
    }
    return 1;
}

int nChordArray::ShiftNotesOneCourse(int start, int count, int direction, const nCourseTuning& instrument)
{
    if (start < 0) return 0;
    int moved = 0;
    const int end = std::min(GetSize(), start + count);
    for (int i = start; i < end; ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        for (nNotes* n : c->notes.items())
            if (n && (direction == 1 || direction == -1) && MoveNoteOneCourse(*n, direction, instrument)) ++moved;
    }
    return moved;
}

// Adds up the plain lengths of the grouped chords after cursor. It stops at a group start, a slot
// that is not ordinary or a chord with a second-voice note, and leaves cursor there;
// AssignVoicesByPitch depends on that position.
int nChordArray::SumFollowingGroupLengths()
{
    int t = 0;
    for (++cursor; cursor < GetSize(); ++cursor) {
        const nChord* c = GetAt(cursor);
        if (!c) continue;
        if (!c->IsOrdinary() || c->groupIndex == 0 || HasSecondVoiceNote(*c)) break;
        t += nChord::PlainLength(c->rhythm);
    }
    return t;
}

// Splits each chord into two voices around P, then writes duration cues on the second-voice notes
// that start a group. The split pass must finish first, since the cue pass reads the voice bits it
// sets.
void nChordArray::AssignVoicesByPitch(int P, int R, int denominator)
{
    const int B = 1 + FloorLog2(std::max(denominator, 1));
    ApplyStaffOperation(StaffOperation::kRemoveVoicingCues);
    // U tracks the lowest upper-voice pitch and W the highest second-voice pitch, passed on from
    // chord to chord through SplitByPitch. A slot that is not ordinary resets both.
    int U = P - 5, W = P - 8, cPrev = 0, uPrev = 0, wPrev = 0, kPrev = -1;
    for (nChord* c : items()) {
        if (!c) continue;
        if (!c->IsOrdinary()) {
            U = P;
            W = P - 8;
            continue;
        }
        const int n = c->notes.GetSize();
        if (n == 0) {
            cPrev = 0;
            continue;
        }
        const int s = n > 2 ? 4 : 2;
        int h = c->HighestPitch(), l = c->LowestPitch();
        if (h == l) {
            h = U;
            l = W;
        }
        int limit;
        if (n > 1) {
            // With P = 60, R = 0 and three notes topped by 67, the limit is 67 - 4 = 63. The clamp
            // holds it within 5 semitones of P.
            limit = std::clamp(h - s - R, P - 5, P + 5);
            kPrev = -1;
        } else {
            const nNotes* note = c->notes.GetAt(0);
            limit = W + 3;
            if (cPrev == 1) limit = uPrev != 0 ? U - 3 : W + 3;
            if (note && note->pitch == h) limit -= 1;
            if (cPrev == 1) {
                // A single note follows the voice of the single note before it on its course.
                if (note && note->course == kPrev) limit = wPrev != 0 ? U + 2 : W - 2;
                kPrev = note ? note->course : -1;
            } else {
                limit = std::clamp(limit, P - 5, P + 5);
                kPrev = -1;
            }
        }
        cPrev = n;
        auto [up, down] = c->notes.SplitByPitch(limit, &U, &W);
        uPrev = up;
        wPrev = down;
    }
    int i = 0;
    while (i < GetSize()) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary() || c->groupIndex != 0 || c->ValueCode() < B || !HasSecondVoiceNote(*c)) {
            ++i;
            continue;
        }
        cursor = i;
        // The call moves the shared cursor, so stop is read right after it.
        int t = SumFollowingGroupLengths();
        const int stop = cursor;
        if (t == 0) {
            i = stop + 1;
            continue;
        }
        i = std::max(stop, i + 1);
        const int b = nChord::PlainLength(c->rhythm);
        int dotted = 0;
        if (t == 2 * b) {
            t = b;
            dotted = 1;
        }
        int cue = 0;
        // Counts the halvings that bring t below b. For b = 96, a sum of 96 gives cue 1, 192 gives
        // cue 1 with the dot flag, and 384 gives cue 3.
        while (b > 0 && t >= b) {
            t /= 2;
            ++cue;
        }
        c->notes.SetVoicingCue(cue, dotted);
    }
}

// Goes bar by bar, collecting notes that need a sign and then flagging repeats with 0x20. The
// total counts each note needing a sign, even one later taken off the list or flagged as a repeat.
int nChordArray::FormatAccidentals(const nKeySpelling& key)
{
    int total = 0;
    int from = 0;
    while (from < GetSize()) {
        int to = from;
        while (to < GetSize() && !(GetAt(to) && GetAt(to)->IsBarLine())) ++to;
        std::vector<nNotes*> work;
        for (int i = from; i < to; ++i) {
            nChord* c = GetAt(i);
            if (!c || !c->IsOrdinary()) continue;
            for (nNotes* n : c->notes.items()) {
                if (!n) continue;
                n->extra = static_cast<BYTE>(n->extra & ~0x20);
                if (key.NeedsAccidental(n->pitch)) {
                    work.push_back(n);
                    ++total;
                } else {
                    const auto before = work.size();
                    // Dropping the cancelled notes makes a later sign count as new: for 61, 60, 61
                    // on one step, with 60 in the key, the last 61 does not get 0x20.
                    std::erase_if(
                        work, [n](const nNotes* w) { return w->staffPitch == n->staffPitch && w->pitch != n->pitch; });
                    // A note on a step that carried another sign in this bar needs a natural.
                    if (work.size() != before) n->extra = static_cast<BYTE>(n->extra | 0x04);
                }
            }
        }
        bool seen[12] = {};
        for (nNotes* n : work) {
            // Repeats are judged by pitch class, so the same note in another octave counts as one.
            const int pc = n->pitch % 12;
            if (seen[pc]) n->extra = static_cast<BYTE>(n->extra | 0x20);
            seen[pc] = true;
        }
        from = to + 1;
    }
    return total;
}
