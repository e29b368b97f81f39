/*
 * Keeps one voice as an ordered list of chord slots, with walks, searches, counts and edits over
 * it, and applies such work to all the voices of a part. Bar lines, key changes and time
 * signatures sit in the same list as the notes, and a slot may be null, so loops test for null and
 * then for the slot's kind. Each voice either owns its chords or only refers to them, and
 * DeleteChord is where that is decided for a single chord. It also clears metreEvent, which points
 * into a chord's event list. Slot indexes, cursor included, hold only until an edit shifts the
 * list.
 */
#include "model/chords/ChordArray.h"

#include "framework/core/Archive.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_SERIAL(nChordArray, CObject, 0)

nChordArray::~nChordArray()
{
    // RemoveAll spares shared chords. A voice that does not own its chords has to let go of the
    // pointers here, before the base class is destroyed.
    if (m_owning)
        RemoveAll();
    else
        DetachAll();
}

void nChordArray::Serialize(CArchive& ar)
{
    // Loading replaces every chord: the metre event in force went with them.
    if (ar.IsLoading()) metreEvent = nullptr;
    CObjectArray<nChord>::Serialize(ar);
}

void nChordArray::DeleteChord(nChord* c)
{
    // Null is accepted so that callers can pass empty slots straight through.
    if (!c) return;
    // The events must be searched while the chord still exists. A voice that does not own the
    // chord forgets the metre event too, although the chord lives on.
    if (metreEvent && c->events.Find(metreEvent) >= 0) metreEvent = nullptr;
    if (m_owning) delete c;
}

nChord* nChordArray::GetChordAt(int index)
{
    // Only a negative index is an error; one past the end grows the voice with empty slots, and
    // the requested slot alone gets a new chord.
    if (index < 0) CheckIndex(index, GetSize(), "voice");
    while (GetSize() <= index) Add(nullptr);
    nChord*& slot = ElementAt(index);
    if (!slot) slot = new nChord;
    return slot;
}

nChord* nChordArray::NextChord(bool ordinaryOnly)
{
    // The cursor stays on the chord returned, so the caller must advance it before the next call
    // or it gets the same chord again.
    if (cursor < 0) cursor = 0;
    for (; cursor < GetSize(); ++cursor) {
        nChord* c = GetAt(cursor);
        if (!c || c->IsSpecial()) continue;
        if (ordinaryOnly && !c->IsOrdinary()) continue;
        return c;
    }
    return nullptr;
}

nChord* nChordArray::FindChordAtTick(int tick)
{
    // The member cursor is the loop variable: it ends on the chord found, where NextChord can
    // continue, or at GetSize() when there is none.
    for (cursor = 0; cursor < GetSize(); ++cursor) {
        nChord* c = GetAt(cursor);
        if (c && c->IsOrdinary() && c->startTick >= tick) return c;
    }
    return nullptr;
}

nChord* nChordArray::NextPlayableChord(int& pos) const
{
    // As with NextChord, pos is left on the chord found and the caller steps past it.
    if (pos < 0) pos = 0;
    for (; pos < GetSize(); ++pos)
        if (GetAt(pos) && GetAt(pos)->IsOrdinary()) return GetAt(pos);
    return nullptr;
}

nChord* nChordArray::PreviousChordFrom(int& pos) const
{
    // The search begins one slot before pos, and a pos beyond the end starts at the last slot. On
    // failure pos becomes 0, which is also a valid hit, so only the returned pointer tells the two
    // apart.
    pos = std::min(pos, GetSize());
    while (--pos >= 0)
        if (GetAt(pos) && GetAt(pos)->IsOrdinary()) return GetAt(pos);
    pos = 0;
    return nullptr;
}

nChord* nChordArray::AdvanceOrdinaryChords(int& pos, int n) const
{
    // Returns the nth ordinary chord from pos and leaves pos one past it. With slots note, bar
    // line, note and n = 2 from 0, the chord is slot 2 and pos becomes 3. An n below 1 acts like
    // 1.
    if (pos < 0) pos = 0;
    for (; pos < GetSize(); ++pos) {
        nChord* c = GetAt(pos);
        if (c && c->IsOrdinary() && --n <= 0) {
            ++pos;
            return c;
        }
    }
    return nullptr;
}

int nChordArray::IsFirstBar(int& pos) const
{
    // A result of 0 means a bar line precedes pos, and pos is moved onto it. A pos outside
    // 1..GetSize()-1 is answered with 1 and left as it was.
    if (pos < 1 || pos > GetSize() - 1) return 1;
    while (--pos >= 0)
        if (GetAt(pos) && GetAt(pos)->IsBarLine()) return 0;
    pos = 0;
    return 1;
}

int nChordArray::IsLastBar(int& pos) const
{
    // The forward counterpart: 0 means a bar line was found at or after pos, and pos is set to the
    // slot behind it, where the next bar starts.
    if (pos < 0) pos = 0;
    for (; pos < GetSize(); ++pos) {
        if (GetAt(pos) && GetAt(pos)->IsBarLine()) {
            ++pos;
            return 0;
        }
    }
    return 1;
}

int nChordArray::FindNthBarChord(int n) const
{
    // Counts from 1. With fewer than n bar lines the result is GetSize(), which is not a valid
    // index.
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->IsBarLine() && --n <= 0) return i;
    return GetSize();
}

int nChordArray::FindBarByNumber(int number) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const nChord* c = GetAt(i);
        if (!c || !c->IsBarLine()) continue;
        if (c->barIndex == number) return i;
        // Bar numbers are expected to rise along the voice, so passing the wanted one ends the
        // search. That miss gives 0, while running out of bar lines gives GetSize().
        if (c->barIndex > number) return 0;
    }
    return GetSize();
}

int nChordArray::FirstBarEnd() const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->IsBarLine()) return i + 1;
    return GetSize();
}

int nChordArray::LastBarStart() const
{
    if (GetSize() < 2) return -1;
    // The final slot is left out, so a bar line closing the voice does not count as the start of
    // an empty last bar. A bare bar line is returned itself; after another kind the bar starts one
    // slot later.
    for (int i = GetSize() - 2; i >= 0; --i) {
        const nChord* c = GetAt(i);
        if (c && c->IsBarLine()) return c->IsBareBar() ? i : i + 1;
    }
    return -1;
}

int nChordArray::FindBarLineAtOrAfter(int tick) const
{
    // Without a match the last slot stands in, whatever it holds; an empty voice gives -1.
    int last = GetSize() - 1;
    for (int i = 0; i < GetSize(); ++i) {
        const nChord* c = GetAt(i);
        if (c && c->IsBarLine() && c->position >= tick) return i;
    }
    return last;
}

CMetaEvent* nChordArray::FindPreviousBarMark(int index) const
{
    if (index >= GetSize()) return nullptr;
    for (int i = index; i >= 0; --i) {
        const nChord* c = GetAt(i);
        if (!c) continue;
        // The nearest key-change slot at or before index settles the result, even if it has no
        // such event and the answer is null.
        if (c->IsKeyChange()) return c->events.FindType(MetaType::ClefChange);
    }
    return nullptr;
}

int nChordArray::HasEarlierNoteNear(int& pos, int pitch) const
{
    // The slot at pos itself is not examined, and pos changes only on a hit, so repeated calls
    // walk backwards from match to match.
    for (int i = std::min(pos, GetSize()) - 1; i >= 0; --i) {
        const nChord* c = GetAt(i);
        if (c && c->IsOrdinary() && c->notes.FindPitchNear(pitch)) {
            pos = i;
            return 1;
        }
    }
    return 0;
}

std::pair<int, int> nChordArray::FindRangeMarkers()
{
    // A marker with value2 of zero opens the range and any other value closes it. Openings at
    // ticks 0 and 768 followed by a closing at 1536 give {768, 1536}, because a later opening
    // replaces an earlier one.
    if (IsEmpty()) return {-1, 0};
    int start = -1, end = 0;
    for (nChord* c : items()) {
        if (!c || !c->IsOrdinary()) continue;
        CMetaEvent* e = c->events.FindType(MetaType::RangeMarker);
        if (!e) continue;
        // A lasting side effect: each marker passed learns its chord. Markers after a completed
        // range are not reached.
        e->linkedChord = c;
        if (e->value2 != 0) {
            end = c->startTick;
            if (start >= 0) return {start, end};
        } else {
            start = c->startTick;
        }
    }
    // A closing marker without an opening gives -1 as start. An opening that was never closed runs
    // to the start tick of the last filled slot, replacing any end seen earlier.
    if (start < 0) return {-1, end};
    for (int i = GetSize() - 1; i >= 0; --i)
        if (GetAt(i)) {
            end = GetAt(i)->startTick;
            break;
        }
    return {start, end};
}

int nChordArray::CountRepeatBars() const
{
    int n = 0;
    // The last slot is not counted, here and in CountEventColumns.
    for (int i = 0; i + 1 < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->IsRepeatBar()) ++n;
    return n;
}

int nChordArray::CountEventColumns() const
{
    int n = 0;
    for (int i = 0; i + 1 < GetSize(); ++i) {
        const nChord* c = GetAt(i);
        if (!c || c->IsOrdinary()) continue;
        // A repeat bar takes two columns: a key change, a repeat bar and a note before the last
        // slot make 1 + 2 + 0 = 3.
        n += c->IsRepeatBar() ? 2 : 1;
    }
    return n;
}

int nChordArray::CountBarLines() const
{
    int n = 0;
    for (const nChord* c : items())
        if (c && c->IsBarLine()) ++n;
    return n;
}

// --- changing the list -------------------------------------------------------

void nChordArray::RemoveAll()
{
    // The list is emptied before anything is deleted, so it never holds a dangling pointer. With
    // metreEvent already null, DeleteChord also skips its event search for each chord.
    auto all = DetachAll();
    metreEvent = nullptr;
    if (!m_owning) return;
    for (size_t i = 0; i < all.size(); ++i) {
        nChord* c = all[i];
        if (i + 1 < all.size()) Prefetch(all[i + 1]);
        if (!c) continue;
        // The section's break chord lives on elsewhere. A class-24 slot is
        // a chord of this voice's own (each voice gets one, and a file's
        // second reference loads as a copy), so it goes with the rest.
        if (c->IsSharedChord()) continue;
        DeleteChord(c);
    }
}

int nChordArray::CopyRange(const nChordArray& source, int start, int count)
{
    // A bad start returns 0 and leaves this voice untouched, while a count of 0 with a valid start
    // empties it and returns 1.
    if (start < 0 || start >= source.GetSize()) return 0;
    count = std::clamp(count, 0, source.GetSize() - start);
    // RemoveAll would destroy the chords about to be copied, so a voice copying from itself builds
    // the copies in a temporary first. DetachAll then hands them over before the temporary's
    // destructor could delete them.
    if (&source == this) {
        nChordArray tmp;
        tmp.CopyRange(source, start, count);
        RemoveAll();
        for (nChord* c : tmp.DetachAll()) Add(c);
        return 1;
    }
    RemoveAll();
    for (int i = start; i < start + count; ++i) {
        const nChord* c = source.GetAt(i);
        Add(c ? new nChord(*c) : nullptr);
    }
    return 1;
}

int nChordArray::DeleteChords(int start, int count, bool deleteObjects)
{
    if (start < 0 || start >= GetSize()) return 0;
    count = std::clamp(count, 0, GetSize() - start);
    for (int i = 0; i < count; ++i) {
        // Each removal moves the next chord into start, so the index does not advance. Without
        // deleteObjects the chords are only taken out, and the caller needs its own pointers to
        // them.
        nChord* c = Detach(start);
        if (deleteObjects) DeleteChord(c);
    }
    return 1;
}

int nChordArray::CompactSlots()
{
    // Closes the gaps left by empty slots while keeping the order; indexes held from before are
    // stale afterwards.
    auto all = DetachAll();
    for (nChord* c : all)
        if (c) Add(c);
    return GetSize();
}

void nChordArray::StripBarLines()
{
    auto all = DetachAll();
    for (nChord* c : all) {
        // Continuation bars stay along with the ordinary chords; everything else goes, key changes
        // and empty slots included.
        if (c && (c->IsOrdinary() || c->IsContinuationBar()))
            Add(c);
        else
            DeleteChord(c);
    }
}

// Appends to destination without clearing it, so the result is its total size, not the number
// moved. Empty slots move too, and without a continuation bar the whole voice is moved.
int nChordArray::MoveUntilContinuation(nChordArray& destination)
{
    // One pass and one erase: taking the slots off the front one at a time
    // would move the rest of a long voice for every slot.
    size_t k = 0;
    while (k < m_items.size() && !(m_items[k] && m_items[k]->IsContinuationBar())) destination.Add(m_items[k++]);
    if (k < m_items.size()) ++k; // the continuation bar is only taken out
    m_items.erase(m_items.begin(), m_items.begin() + static_cast<long>(k));
    return destination.GetSize();
}

int nChordArray::MoveBars(int count, nChordArray& destination)
{
    // Unlike MoveUntilContinuation, this starts with an empty destination.
    destination.RemoveAll();
    size_t moved = 0;
    int bars = 0;
    while (moved < m_items.size() && bars < count) {
        nChord* c = m_items[moved++];
        // A continuation bar completes a bar but is not passed on, so the result can exceed
        // destination's size. With count 2 and slots note, bar line, note, continuation bar, note,
        // four slots are taken and three arrive.
        if (c && c->IsContinuationBar()) {
            ++bars;
            continue;
        }
        if (c && c->IsBarLine()) ++bars;
        destination.Add(c);
    }
    m_items.erase(m_items.begin(), m_items.begin() + static_cast<long>(moved));
    return static_cast<int>(moved);
}

void nChordArray::RetimeAndResetBarLines(int numerator, int denominator)
{
    // Timing is rebuilt while the bar lines still have their old flags. The assignment below
    // replaces the whole flag word, so it is limited to plain bar lines with no events and no tick
    // offset.
    RebuildTiming(numerator, denominator);
    for (nChord* c : items())
        if (c && c->IsPlainBar() && c->events.IsEmpty() && c->tickOffset == 0) c->flags = nChord::kBareBar;
}

namespace {
// Indexes of the first ordinary chords starting at the two ticks; -1 when missing.
std::pair<int, int> TickRange(const nChordArray& v, int fromTick, int toTick)
{
    int a = -1, b = -1;
    for (int i = 0; i < v.GetSize(); ++i) {
        const nChord* c = v.GetAt(i);
        // Both ticks must match a chord's start exactly; a tick that falls inside a chord counts
        // as missing.
        if (!c || !c->IsOrdinary()) continue;
        if (a < 0 && c->startTick == fromTick) a = i;
        if (b < 0 && c->startTick == toTick) b = i;
    }
    return {a, b};
}
} // namespace

int nChordArray::CopyTickRange(nChordArray& destination, int fromTick, int toTick) const
{
    auto [a, b] = TickRange(*this, fromTick, toTick);
    if (a < 0 || b < 0 || b < a) return 0;
    // The chord starting at toTick is part of the range, and so are bar lines and empty slots in
    // between. An earlier destination content is replaced.
    destination.CopyRange(*this, a, b - a + 1);
    return 1;
}

int nChordArray::DeleteTickRange(int fromTick, int toTick)
{
    auto [a, b] = TickRange(*this, fromTick, toTick);
    if (a < 0 || b < 0 || b < a) return 0;
    for (int i = a; i <= b; ++i) {
        nChord* c = Detach(a);
        // Shared chords are taken out of the list but left alive for their other users.
        if (c && !c->IsSharedChord()) DeleteChord(c);
    }
    return 1;
}

void nChordArray::SetAllFlagsWord(nNoteArray& notes)
{
    for (nNotes* n : notes.items())
        if (n) n->links = 0x800;
}

void nChordArray::RemoveStaticSpaces()
{
    for (int i = 0; i < GetSize(); ++i) {
        nChord*& slot = ElementAt(i);
        if (!slot || !slot->IsSpecial()) continue;
        // The class sits in bits 4 to 11 of the flags: 0x0B0 gives 11 and 0x180 gives 24.
        const int cls = (slot->flags >> 4) & 255;
        if (cls == 11 || cls == 24) {
            DeleteChord(slot);
            // The slot is emptied rather than removed, so the other indexes stay valid during and
            // after the loop; CompactSlots closes the gaps.
            slot = nullptr;
        }
    }
}

void nChordArray::SetAllLinks(WORD value)
{
    for (nChord* c : items())
        if (c)
            for (nNotes* n : c->notes.items())
                if (n) n->links = value;
}

void nChordArray::AppendImportedNote(int ticks, int pitch, int course, const CString& s, const nKeySpelling& key)
{
    // An oversized gap drops the whole call, note and text included.
    if (ticks > 3072) return;
    // A non-zero tick count is placed on the last slot before a new chord is opened for the note.
    // With zero ticks the note joins the last chord, which is how several notes come to sound
    // together.
    if (ticks != 0) {
        if (IsEmpty()) Add(new nChord);
        PlaceTicks(ticks, GetSize() - 1);
        Add(new nChord);
    }
    if (IsEmpty()) Add(new nChord);
    nChord* last = GetAt(GetSize() - 1);
    if (!last) last = GetChordAt(GetSize() - 1);
    if (pitch != 0) {
        // Low pitches are raised by 24, so 20 becomes 44, before the staff step is worked out.
        // Pitch 0 means there is no note, only perhaps text.
        if (pitch < 23) pitch += 24;
        const int step = key.PitchToStep(pitch);
        if (last->notes.IsEmpty()) last->extraFlags = 0;
        last->notes.SetNote(pitch, course, step, false);
    }
    if (!s.IsEmpty()) last->SetTextEvent(s);
}

void nChordArray::AppendBarLine(int style)
{
    auto* c = new nChord;
    c->flags = BarStyleFlags(style);
    Add(c);
}

void nChordArray::AppendRests(int count, int divisor)
{
    int log2 = 0;
    while (divisor > 1) {
        divisor >>= 1;
        ++log2;
    }
    // Divisor 1 gives code 1, 4 gives 3 and 64 gives 7, the upper limit. The new chords are rests
    // because they get no notes.
    const int code = std::min(1 + log2, 7);
    for (int i = 0; i < count; ++i) {
        auto* c = new nChord;
        c->rhythm = static_cast<WORD>(code);
        Add(c);
    }
}

void nChordArray::MarkPlainBarLines()
{
    for (nChord* c : items())
        if (c && c->IsPlainBar()) c->rhythm = static_cast<WORD>(c->rhythm | 0x80);
}

void nChordArray::ToggleNoteOption(int start, int count)
{
    if (start < 0) return;
    const int end = std::min(GetSize(), start + count);
    for (int i = start; i < end; ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        // The bit is flipped per note, so a second call restores the old state and notes with
        // mixed settings swap rather than become equal.
        for (nNotes* n : c->notes.items())
            if (n) n->options = static_cast<BYTE>(n->options ^ 0x40);
    }
}

int nChordArray::ApplyOffbeatFingering(int q, int d)
{
    int n = q, e = d;
    // A time signature in force overrides both n and e; q stays the number of parts the bar is
    // divided into.
    if (metreEvent && metreEvent->type == MetaType::TimeSignature) {
        n = metreEvent->value2;
        e = metreEvent->value3;
    }
    if (q < 1 || n < 1 || e < 1 || e > 64) return 1; // no sane unit
    int k = 0;
    while ((e >> (k + 1)) > 0) ++k;
    // A whole note is 768 ticks and k is the base-2 logarithm of e, rounded down. In 6/8 with q =
    // 2, k is 3 and u = 96 * 6 / 2 = 288; in 4/4 with q = 4, u = 192. A u of zero would break the
    // modulo below.
    const int u = (768 >> k) * n / q;
    if (u <= 0) return 1;
    int t = 0;
    for (nChord* c : items()) {
        if (!c) continue;
        if (c->IsBarLine()) {
            t = 0;
            continue;
        }
        if (!c->IsOrdinary() || c->notes.GetSize() > 1) continue;
        if (t % u != 0)
            if (nNotes* top = c->notes.HighestNote()) top->ToggleMarking(8);
        t += c->DurationTicks();
    }
    return 1;
}

int nChordArray::InsertBreaks(int n, nChord* breakObject)
{
    if (GetSize() <= 11) return 1;
    // The result starts at 1 because a voice without breaks is one system, and each break adds
    // another.
    int running = 0, result = 1;
    // One pass into a new list: inserting in place moved the whole tail for
    // every break. The last ten chords never start a system.
    const auto old = DetachAll();
    const int size = static_cast<int>(old.size());
    for (int i = 0; i < size; ++i) {
        nChord* c = old[static_cast<size_t>(i)];
        if (i >= 1 && i < size - 10) {
            ++running;
            // A break goes in front of a bar line once more than n slots have passed. In a 30-slot
            // voice with n = 4 and bar lines at 3, 6 and 9, only slot 6 gets one, as the count
            // restarts there. The same breakObject is added every time, so it must be a chord that
            // RemoveAll spares.
            if (c && c->IsBarLine() && running > n) {
                Add(breakObject);
                ++result;
                running = 0;
            }
        }
        Add(c);
    }
    return result;
}

void nChordArray::HandKeyChange(const nChord& c, nKeyChangeTarget& key)
{
    if (!c.IsKeyChange()) return;
    const CMetaEvent* e = c.events.FindType(MetaType::ClefChange);
    if (!e) return; // a change slot that lost its event changes nothing
    // value3 packs two things: the low three bits, and bit 0x10, which is passed on inverted. A
    // value3 of 0x13 hands over 3 and false.
    key.ApplyKeyChange(e->value3 & 7, (e->value3 & 0x10) == 0, e->value2);
}

void nChordArray::ScanKeyChanges(nKeyChangeTarget& key) const
{
    for (const nChord* c : items())
        if (c) HandKeyChange(*c, key);
}

int nChordArray::EnterLyricWords(int start, const CString& s)
{
    const int len = s.GetLength();
    int at = 0;
    while (at < len && s[at] == u' ') ++at;
    if (at >= len) return start; // nothing to place
    int index = std::max(start, 0);
    auto isDelim = [](char16_t ch) { return ch == u' ' || ch == 13 || ch == 10; };
    while (at < len) {
        // The word keeps the delimiter that ended the previous one.
        int endAt = at + 1;
        while (endAt < len && !isDelim(s[endAt])) ++endAt;
        // For "la le" the words are "la" and " le", each followed by a carriage return.
        CString word = s.Mid(at, endAt - at);
        word += CString(u"\r");
        at = endAt;

        auto nextOrdinary = [this](int from) {
            for (int i = from; i < GetSize(); ++i)
                if (GetAt(i) && GetAt(i)->IsOrdinary()) return i;
            return -1;
        };
        int target = nextOrdinary(index);
        // At most two rests in a row are passed over; the ordinary chord after them takes the word
        // even if it is another rest.
        if (target >= 0 && GetAt(target)->IsRest()) {
            const int second = nextOrdinary(target + 1);
            if (second >= 0 && GetAt(second)->IsRest())
                target = nextOrdinary(second + 1);
            else
                target = second;
        }
        // Words already placed stay in their chords when the voice runs out.
        if (target < 0) return -1;
        nChord* c = GetAt(target);
        if (CMetaEvent* e = c->events.FindType(MetaType::Lyric))
            e->text += word;
        else
            c->events.SetEvent(MetaType::Lyric, word, 0, 0, 0);
        // The next word looks from the following slot, and the final value lets a later call
        // continue where this one stopped.
        index = target + 1;
    }
    return index;
}

void nChordArray::ApplyStaffOperation(StaffOperation op)
{
    for (nChord* c : items()) {
        if (!c || !c->IsOrdinary()) continue;
        c->ApplyStaffOperation(op);
        // The cues themselves live in the notes.
        if (op == StaffOperation::kRemoveVoicingCues || op == StaffOperation::kRemoveNoteBeamFormatting)
            c->notes.ApplyStaffOperation(op);
    }
}

void nChordArray::AddTimeSignatureChord(int beats, int beatValue)
{
    auto* c = new nChord;
    c->flags = nChord::kTimeSignatureChord;
    c->events.Add(new CMetaEvent(MetaType::TimeSignature, CString("true"), 1, beats, beatValue));
    Add(c);
}

// --- voices of a part --------------------------------------------------------

nChordArray* CVoicesArray::GetAt(int i) const
{
    CheckIndex(i, GetSize(), "voices");
    return voices[static_cast<size_t>(i)];
}

void CVoicesArray::CompactAll()
{
    // Empties every voice of its chords but keeps the voice objects; closing gaps is the job of
    // RemoveEmptySlots.
    for (nChordArray* v : voices)
        if (v) v->RemoveAll();
}

void CVoicesArray::RemoveEmptySlots()
{
    for (nChordArray* v : voices)
        if (v) {
            v->CompactSlots();
            // Compaction shifts the slots, so an old cursor could point at a different chord.
            v->cursor = 0;
        }
}

void CVoicesArray::UpdateMaxBarCount()
{
    maxBarCount = 0;
    // The stretch after the last bar line counts as a bar: three bar lines make four bars, and an
    // empty voice still counts as one.
    for (const nChordArray* v : voices)
        if (v) maxBarCount = std::max(maxBarCount, v->CountBarLines() + 1);
}

int CVoicesArray::GetMaxEventColumns() const
{
    int best = 0;
    for (const nChordArray* v : voices)
        if (v) best = std::max(best, v->CountEventColumns());
    return best;
}

std::pair<int, int> CVoicesArray::GetDurationRange() const
{
    // Combines the limits stored in the voices without looking at chords. With no voices the
    // result is {65535, 0}, its low end above its high end.
    int lo = 65535, hi = 0;
    for (const nChordArray* v : voices)
        if (v) {
            lo = std::min(lo, v->minTicks);
            hi = std::max(hi, v->maxTicks);
        }
    return {lo, hi};
}

int CVoicesArray::GetMaxSlotCount() const
{
    int best = 0;
    for (const nChordArray* v : voices) {
        if (!v) continue;
        int n = v->GetSize();
        if (n > 0) {
            const nChord* last = v->GetAt(n - 1);
            // One closing slot that is empty or not ordinary is left out, so note, note, bar line
            // counts as 2.
            if (!last || !last->IsOrdinary()) --n;
        }
        best = std::max(best, n);
    }
    return best;
}

void CVoicesArray::RetimeAll(CMetaEvent* metre, int numerator, int denominator)
{
    for (nChordArray* v : voices)
        if (v) {
            // The metre event takes precedence over the default numbers, so it is set before the
            // rebuild. All voices share the one event and none owns it.
            v->metreEvent = metre;
            v->RebuildTiming(numerator, denominator);
        }
}

void CVoicesArray::InsertVoicesAt(int index, CVoicesArray& source)
{
    for (int i = 0; i < GetSize() && i < source.GetSize(); ++i) {
        nChordArray* to = voices[static_cast<size_t>(i)];
        nChordArray* from = source.voices[static_cast<size_t>(i)];
        if (!to || !from) continue;
        // The position is clamped per voice, as voices may differ in length; a large index
        // appends.
        const int at = std::clamp(index, 0, to->GetSize());
        // The source voices are not emptied here, so the caller must settle which side goes on to
        // delete these chords.
        for (int k = 0; k < from->GetSize(); ++k) to->InsertAt(at + k, from->GetAt(k));
    }
}

int CVoicesArray::MoveNoteToOtherVoice(int voiceIndex, nChord& chord, nNotes& note)
{
    // Only voices 0 and 1 take part, and the other voice's entry must not be null, since it is
    // used unchecked.
    const int other = voiceIndex == 0 ? 1 : 0;
    CheckIndex(voiceIndex, GetSize(), "voices");
    CheckIndex(other, GetSize(), "voices");
    nChordArray* v = voices[static_cast<size_t>(other)];
    nChord* target = nullptr;
    for (nChord* c : v->items())
        if (c && c->IsOrdinary() && c->position >= chord.position) {
            target = c;
            break;
        }
    // The search stops at the first chord at or beyond the position, which relies on positions
    // rising along the voice. Without an exact match nothing is changed and 0 is returned.
    if (!target || target->position != chord.position) return 0;
    if (target->notes.IsEmpty()) target->extraFlags = 0;
    // The values are read out before either note list changes, because note may be the very
    // element that RemoveNote takes away.
    const int p = note.pitch, k = note.course, s = note.staffPitch;
    target->notes.SetNote(p, k, s, false);
    chord.notes.RemoveNote(s, false);
    return 1;
}

void CVoicesArray::ApplyStaffOperation(StaffOperation op)
{
    for (nChordArray* v : voices) {
        if (!v) continue;
        // Removing static spaces empties whole slots, so it works on the voice, while the other
        // operations go to the ordinary chords one by one.
        if (op == StaffOperation::kRemoveStaticSpaces)
            v->RemoveStaticSpaces();
        else
            v->ApplyStaffOperation(op);
    }
}
