/*
 * Edits, copies, stores and loads the slots of a voice, with the packed bit fields that hold most
 * of their state. Loading runs from the inside out: a chord reads its flag words, then its notes,
 * which bring their own old fields up to date, then its events, and only then upgrades itself by
 * the file's version. Events point at their chord and at single notes, so copying and loading both
 * end by setting those links again. The note list owns its notes, may hold empty entries, and
 * stands from highest to lowest pitch after a load.
 */
#include "model/chords/Chord.h"

#include "framework/core/Archive.h"
#include "framework/core/Version.h"
#include "model/chords/PitchProviders.h"
#include "model/instruments/TabInstrument.h"

#include <algorithm>
#include <unordered_set>

IMPLEMENT_SERIAL(nNotes, CObject, 0)
IMPLEMENT_SERIAL(nChord, CObject, 0)

// --- notes -----------------------------------------------------------------

namespace {

// High and Low are the two 4-bit halves of the fingering byte; Ornament is the whole ornament
// byte.
enum class MarkField { High, Low, Ornament, None };

// The field a command writes and the code it puts there; the value is unshifted, so a High value
// still has to be moved up four bits.
struct Marking {
    MarkField field;
    int value;
};

// The ranges leave a gap at command 6, which falls through to None like any number outside 0 to
// 58. Each table is indexed from the first command of its range: command 9 gives low7[2], so Low
// with value 10.
Marking MarkingFor(int command)
{
    static constexpr int high0[] = {6, 1, 2, 3, 4, 5};
    static constexpr int low7[] = {5, 1, 10, 2, 7, 6, 11, 3, 4, 8, 9, 12, 13, 14, 15};
    static constexpr int orn24[] = {1,  65, 5,  69, 36, 100, 6,  70, 2,  66, 7,  71, 38, 102, 4,  68,
                                    33, 97, 34, 98, 22, 17,  18, 23, 24, 27, 87, 88, 81, 28,  92, 91};
    if (command >= 0 && command <= 5) return {MarkField::High, high0[command]};
    if (command >= 7 && command <= 21) return {MarkField::Low, low7[command - 7]};
    if (command == 22) return {MarkField::High, 12};
    if (command == 23) return {MarkField::High, 11};
    if (command >= 24 && command <= 55) return {MarkField::Ornament, orn24[command - 24]};
    static constexpr int high56[] = {7, 9, 10};
    if (command >= 56 && command <= 58) return {MarkField::High, high56[command - 56]};
    return {MarkField::None, 0};
}

} // namespace

void nNotes::ToggleMarking(int command)
{
    // Giving the same command twice clears the field, and another command for that field replaces
    // the value. With fingering 0x65, a Low marking of 5 gives 0x60 and one of 2 gives 0x62; the
    // other half stays in both cases.
    const Marking m = MarkingFor(command);
    switch (m.field) {
    case MarkField::High: {
        const int cur = fingering >> 4;
        fingering = static_cast<BYTE>(((cur == m.value ? 0 : m.value) << 4) | (fingering & 0x0F));
        break;
    }
    case MarkField::Low: {
        const int cur = fingering & 0x0F;
        fingering = static_cast<BYTE>((fingering & 0xF0) | (cur == m.value ? 0 : m.value));
        break;
    }
    // Bit 7 is left out of the comparison because upgraded notes may carry it: 164 is 36 with bit
    // 7 set, so the command for 36 clears it. Setting a new value drops the bit.
    case MarkField::Ornament: ornament = static_cast<BYTE>((ornament & 0x7F) == m.value ? 0 : m.value); break;
    case MarkField::None: break;
    }
}

void nNotes::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The fields as one block, the word least significant byte first.
        const BYTE fields[] = {pitch,
                               course,
                               ornament,
                               fingering,
                               staffPitch,
                               extra,
                               options,
                               static_cast<BYTE>(links),
                               static_cast<BYTE>(links >> 8)};
        ar.Write(fields, sizeof fields);
        return;
    }
    // Versions compare as strings, so a file of 9.7.3.0 or later takes every
    // gate below the same way: its fields are as stored, all nine of them.
    if (VersionAtLeast(u"9.7.3.0")) {
        // A short cut for nine bytes that lie ready in the archive's buffer. When there are not
        // enough at hand the code goes on to the reads below, which take the same fields in the
        // same order, so a change to the layout has to be made in both places and in the store.
        if (const BYTE* p = ar.TakeAtHand(9)) {
            pitch = p[0];
            course = p[1];
            ornament = p[2];
            fingering = p[3];
            staffPitch = p[4];
            extra = p[5];
            options = p[6];
            links = LoadLE<WORD>(p + 7);
            if (pitch <= 23) pitch = static_cast<BYTE>(pitch + 13);
            return;
        }
    }
    // Options and links are younger than the other fields, so they start at 0 and are read only
    // from files that have them. The upgrade steps may fill them from other bytes.
    ar >> pitch >> course >> ornament >> fingering >> staffPitch >> extra;
    options = 0;
    links = 0;
    if (VersionAtLeast(u"7.9")) ar >> options;
    if (VersionBelow(u"7.21")) extra = 0;
    // The fingering steps build on each other: this one turns the single code into two halves,
    // which the 7.86 step then reads. Old code 3 becomes 0x21 here, and there its low half 1 makes
    // it options 0x42 with no fingering.
    if (fingering != 0 && VersionAtMost(u"6.52")) {
        // One old fingering code per note.
        const int m = fingering;
        int f = 0;
        if (m >= 1 && m <= 4)
            f = ((m - 1) << 4) | 1;
        else if (m == 5)
            f = 0x81;
        else if (m == 6)
            f = 0x91;
        else if (m == 14)
            f = 8;
        else if ((m >= 7 && m <= 13) || m == 15)
            f = (m & 15) - 6;
        else
            f = m; // codes above 15 were never written
        fingering = static_cast<BYTE>(f);
    }
    // Only the high half is renumbered, and several old codes fall together: 0x70 and 0x80 both
    // become 0x20.
    if (ornament != 0 && VersionBelow(u"6.595")) {
        static constexpr int renumber[16] = {0, 3, 3, 4, 4, 5, 5, 2, 2, 1, 1, 11, 5, 13, 14, 15};
        ornament = static_cast<BYTE>((renumber[ornament >> 4] << 4) | (ornament & 0x0F));
    }
    // Files this old have no stored options byte, so writing options here overwrites nothing that
    // was read. A plain fingering above 6 moves down by one, 8 to 7.
    if (fingering != 0 && VersionAtMost(u"7.86")) {
        const int low = fingering & 0x0F;
        if (low == 1 || low == 2) {
            options = static_cast<BYTE>(((fingering >> 4) & 3) | (fingering & 0xC0) | 0x40);
            fingering = 0;
        } else if (fingering > 6) {
            fingering = static_cast<BYTE>(fingering - 1);
        }
    }
    // The order matters: UpgradeMarkings leaves its results in the old layout, and UpgradeFields
    // then takes that layout apart. Running it on a note already in the new layout would read
    // current values as old codes.
    if (VersionBelow(u"9.6.2")) {
        UpgradeMarkings();
        UpgradeFields();
    }
    if (pitch <= 23) pitch = static_cast<BYTE>(pitch + 13);
    // Links come last in the record. Files from 9.6.2 up to this version have none, and their
    // notes keep the 0 set above.
    if (VersionAtLeast(u"9.7.3.0")) ar >> links;
}

void nNotes::UpgradeMarkings()
{
    // Before 8.2 some low ornament codes were really high fingering codes. Ornament 0x29 with
    // fingering 0x03 becomes ornament 0x20 with fingering 0x23. The low half must be emptied, or
    // UpgradeFields would read 11 and 13 there as other codes.
    if (VersionBelow(u"8.2")) {
        const int low = ornament & 0x0F;
        int high = -1;
        switch (low) {
        case 8: high = 0x10; break;
        case 9: high = 0x20; break;
        case 10: high = 0x30; break;
        case 11: high = 0x40; break;
        case 13: high = 0xA0; break;
        default: break;
        }
        if (high >= 0) {
            fingering = static_cast<BYTE>((fingering & 0x0F) | high);
            ornament = static_cast<BYTE>(ornament & 0xF0);
        }
    }
    if ((ornament >> 4) == 14) ornament = static_cast<BYTE>(ornament & 0x0F);
    // The value 11 is a message to UpgradeFields, which turns an options byte of exactly 11, with
    // no link from the fingering, into link 0x8000.
    if ((ornament & 0x0F) == 6) {
        ornament = static_cast<BYTE>(ornament & 0xF0);
        options = 11;
    }
}

void nNotes::UpgradeFields()
{
    // 1-2: the old option byte and fingering low nibble held the links.
    int l = options;
    const int oldLow = fingering & 0x0F;
    fingering = static_cast<BYTE>(fingering & 0xF0);
    static constexpr int lowToLink[15] = {0,     0x1000, 0x2000, 0x300,  0x500, 0x240, 0x140, 0x3000,
                                          0x900, 0xA00,  0x4000, 0x8000, 0x600, 0,     0x400};
    if (oldLow >= 1 && oldLow <= 14) l |= lowToLink[oldLow];
    if (l == 11) l = 0x8000;
    // 4: options from the old extra byte.
    const int oldExtra = extra;
    int o = 0;
    if (oldExtra & 0x01) o |= 192;
    if (oldExtra & 0x02) o |= 4;
    if (oldExtra & 0x08) o |= 9;
    if (oldExtra & 0x10) o |= 1;
    if (oldExtra & 0x40) o |= 128;
    if (oldExtra & 0x80) l = 0x800;
    options = static_cast<BYTE>(o);
    extra = static_cast<BYTE>(oldExtra & 0x24);
    // 5-6: octave marks and other high-nibble codes.
    if ((fingering >> 4) == 8) {
        staffPitch = static_cast<BYTE>(staffPitch - 7);
        pitch = static_cast<BYTE>(pitch - 12);
        extra = static_cast<BYTE>(extra | 0x02);
        fingering = 0;
    }
    if ((fingering >> 4) == 9) {
        extra = static_cast<BYTE>(extra | 0x10);
        fingering = static_cast<BYTE>(fingering & 0x0F);
    } else if ((fingering >> 4) == 10) {
        // Both halves are now in use (0x7F), so OR-ing in the ornament's low half below leaves the
        // value as it is.
        fingering = 127;
    }
    // 7: ornament low nibble.
    int lo = ornament & 0x0F;
    if (lo == 11) {
        l = 1280;
        lo = 0;
    } else if (lo == 13) {
        lo = 11;
    } else if (lo == 14) {
        l = (l & 0xFFF) | 0x7000;
        lo = 0;
    } else if (lo == 15) {
        l = 1536;
        lo = 0;
    }
    fingering = static_cast<BYTE>(fingering | lo);
    // 8: ornament by its high nibble.
    static constexpr int byHigh[16] = {0, 1, 65, 36, 164, 2, 130, 4, 132, 33, 161, 34, 162, 22, 17, 18};
    // The low half has been dealt with, so only the high half picks the new code: 0x20 gives 65. A
    // byte of 15 or less had no high half and becomes 0.
    ornament = static_cast<BYTE>(ornament > 15 ? byHigh[ornament >> 4] : 0);
    links = static_cast<WORD>(l);
}

// --- note lists --------------------------------------------------------------

nNotes* nNoteArray::SetNote(int pitch, int course, int staffPitch, bool byCourse)
{
    if (pitch == 0) {
        RemoveNote(byCourse ? course : staffPitch, byCourse);
        return nullptr;
    }
    nNotes* n = byCourse ? FindByCourse(course).first : FindByStaffPitch(staffPitch).first;
    if (n) {
        n->pitch = static_cast<BYTE>(pitch);
        n->ornament = 0;
        return n;
    }
    n = new nNotes;
    n->pitch = static_cast<BYTE>(pitch);
    n->course = static_cast<BYTE>(course);
    n->staffPitch = static_cast<BYTE>(staffPitch);
    // A new note goes before the first lower pitch, which keeps a list sorted from high to low in
    // order: 45 put into 50, 45, 40 lands at index 2, after its equal. With no lower note it goes
    // to the end.
    int at = GetSize();
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->pitch < n->pitch) {
            at = i;
            break;
        }
    InsertAt(at, n);
    return n;
}

// Invalid entries are swept only when the key is found; otherwise the list is left untouched and
// the result is false.
bool nNoteArray::RemoveNote(int key, bool byCourse)
{
    nNotes* found = nullptr;
    for (nNotes* n : items())
        if (n && (byCourse ? n->course : n->staffPitch) == key) {
            found = n;
            break;
        }
    if (!found) return false;
    // Drop every entry of that note and every invalid entry, deleting each once.
    std::unordered_set<nNotes*> doomed;
    auto all = DetachAll();
    for (nNotes* n : all) {
        if (n == found || (n && n->course == nNotes::kInvalidCourse))
            doomed.insert(n);
        else
            Add(n);
    }
    for (nNotes* n : doomed) delete n;
    return true;
}

std::pair<nNotes*, int> nNoteArray::FindByCourse(int course) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->course == course) return {GetAt(i), i};
    return {nullptr, -1};
}

int nNoteArray::PitchOnCourse(int course) const
{
    const nNotes* n = FindByCourse(course).first;
    return n ? n->pitch : 0;
}

std::pair<nNotes*, int> nNoteArray::FindByStaffPitch(int staffPitch) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->staffPitch == staffPitch) return {GetAt(i), i};
    return {nullptr, -1};
}

nNotes* nNoteArray::FindNote(int key, bool byCourse) const
{
    return byCourse ? FindByCourse(key).first : FindByStaffPitch(key).first;
}

nNotes* nNoteArray::HighestNote() const
{
    nNotes* best = nullptr;
    for (nNotes* n : items())
        if (n && (!best || n->pitch > best->pitch)) best = n;
    return best;
}

namespace {
// A stable sort in place. Every chord read is sorted and holds a few notes:
// inserting them one by one needs no buffer, where std::stable_sort takes one
// from the heap each time.
template <class Items, class Less> void StableSortNotes(Items& items, Less less)
{
    if (items.size() > 16) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    for (size_t i = 1; i < items.size(); ++i) {
        nNotes* n = items[i];
        size_t j = i;
        // The strict comparison stops at an equal note, which is what keeps the sort stable; with
        // "less or equal" notes of the same pitch would change places.
        for (; j > 0 && less(n, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = n;
    }
}
} // namespace

void nNoteArray::SortByPitch(bool ascending)
{
    // Sorts the real list, whatever its length; equal codes keep their order.
    StableSortNotes(m_items, [ascending](const nNotes* a, const nNotes* b) {
        // An empty entry counts as -1, below any pitch, so it goes last in descending order and
        // first in ascending order.
        const int pa = a ? a->pitch : -1, pb = b ? b->pitch : -1;
        return ascending ? pa < pb : pa > pb;
    });
}

void nNoteArray::SortByCourse()
{
    StableSortNotes(m_items, [](const nNotes* a, const nNotes* b) {
        // Empty entries go to the end, and two of them count as equal, as a sort needs.
        if (!a || !b) return a != nullptr && b == nullptr;
        if (a->course != b->course) return a->course < b->course;
        return a->pitch < b->pitch;
    });
}

void nNoteArray::CopyFrom(const nNoteArray& source)
{
    // Copying a list onto itself would empty it before it was read. Empty entries are not copied,
    // so indexes in the copy can differ from those in the source.
    if (&source == this) return;
    RemoveAll();
    for (const nNotes* n : source.items())
        if (n) Add(new nNotes(*n));
}

void nNoteArray::ApplyStaffOperation(StaffOperation op)
{
    for (nNotes* n : items()) {
        if (!n) continue;
        switch (op) {
        case StaffOperation::kRemoveFingerings: n->fingering = 0; break;
        case StaffOperation::kRemoveOrnaments: n->ornament = 0; break;
        case StaffOperation::kRemoveLinks: n->links = 0; break;
        case StaffOperation::kRemoveVoicingCues: n->options = static_cast<BYTE>(n->options & 0x0E); break;
        case StaffOperation::kRemoveNoteBeamFormatting: n->options = 0; break;
        case StaffOperation::kIndividualNoteValues: n->options = static_cast<BYTE>(n->options & 0xF0); break;
        default: return;
        }
    }
}

// --- chords ------------------------------------------------------------------

nChord::nChord(const nChord& o) : nChord(o, true) {}

// Without notes the events are copied but not linked: the caller must add the notes and then call
// RelinkCopiedEvents, as CopyKeepingNotes does. The group index starts again at 0.
nChord::nChord(const nChord& o, bool withNotes)
    : CObject(), tickOffset(o.tickOffset), startTick(o.startTick), barIndex(o.barIndex), position(o.position),
      flags(o.flags), rhythm(o.rhythm), extraFlags(o.extraFlags), groupIndex(0), markByte(o.markByte), text(o.text)
{
    if (withNotes) notes.CopyFrom(o.notes);
    events.AppendCopies(o.events);
    if (withNotes) RelinkCopiedEvents(o);
}

void nChord::RelinkCopiedEvents(const nChord& o)
{
    // Events that referred to the source chord or its notes refer to the copy;
    // the copies stand in the same order as the source's non-empty events.
    int k = 0;
    for (const CMetaEvent* src : o.events.items()) {
        if (!src) continue;
        if (k >= events.GetSize()) break;
        CMetaEvent* e = events.GetAt(k++);
        if (src->linkedChord == &o) e->linkedChord = this;
        // A link to a note the source no longer holds (removed since) is stale:
        // it is dropped, never followed.
        const bool live =
            src->linkedNote && std::find(o.notes.begin(), o.notes.end(), src->linkedNote) != o.notes.end();
        // Notes are matched by course and staff pitch, not by index, because the copy may hold
        // fewer notes than the source. A note that was left out finds no match, and its event is
        // given no link here.
        if (live)
            for (nNotes* n : notes.items())
                if (n && n->course == src->linkedNote->course && n->staffPitch == src->linkedNote->staffPitch) {
                    e->linkedNote = n;
                    break;
                }
    }
}

// A null pointer gives an empty ordinary chord.
nChord::nChord(const nChord* other) : nChord(other ? *other : nChord()) {}

int nChord::TupletCode() const
{
    const int code = (rhythm >> 4) & 15;
    return code <= 9 ? code : 0; // codes 10-15 are not in the table
}

int nChord::HighestPitch() const
{
    int best = -1;
    for (const nNotes* n : notes.items())
        if (n) best = std::max(best, static_cast<int>(n->pitch));
    return best;
}

int nChord::LowestPitch() const
{
    // 256 is above any BYTE pitch, so it can stand for "no note" until the end. Like HighestPitch,
    // this returns -1 for a chord without notes.
    int best = 256;
    for (const nNotes* n : notes.items())
        if (n) best = std::min(best, static_cast<int>(n->pitch));
    return best == 256 ? -1 : best;
}

CMetaEvent* nChord::FindActionEvent(int kind) const
{
    CMetaEvent* e = events.FindType(MetaType::ExtendedAction);
    return e && e->value3 == kind ? e : nullptr;
}

void nChord::ApplyStaffOperation(StaffOperation op)
{
    switch (op) {
    case StaffOperation::kRemoveFingerings:
    case StaffOperation::kRemoveOrnaments:
    case StaffOperation::kRemoveLinks:
    case StaffOperation::kIndividualNoteValues: notes.ApplyStaffOperation(op); break;
    case StaffOperation::kRemoveVoicingCues:
    case StaffOperation::kRemoveNoteBeamFormatting:
        // Bits 4-7 are cleared together, and only when bit 7 is set; without it they are left
        // alone.
        if (flags & 0x80) flags = static_cast<WORD>(flags & ~0xF0);
        break;
    case StaffOperation::kRemoveLyrics: events.RemoveType(MetaType::Lyric); break;
    case StaffOperation::kRemoveMetaEvents: events.RemoveAll(); break;
    case StaffOperation::kClearRangeMarks: events.RemoveType(MetaType::RangeMarker); break;
    case StaffOperation::kClearRangeEndMarks:
        if (const CMetaEvent* e = events.FindType(MetaType::RangeMarker); e && e->value2 != 0)
            events.RemoveType(MetaType::RangeMarker);
        break;
    default: break;
    }
}

void nChord::SetTextEvent(const CString& s)
{
    if (IsOrdinary()) events.SetEvent(MetaType::Lyric, s, 0, 0, 0);
}

// The field is a sign in bit 6 and a size in bits 3-5, from -7 to 7. Flags 0x48 hold -1; a step up
// gives 0 and clears the sign too. A step past either end changes nothing and returns 0.
int nChord::StepSignedField(int direction)
{
    int mag = (flags >> 3) & 7;
    int value = (flags & 0x40) ? -mag : mag;
    const int next = value + (direction > 0 ? 1 : -1);
    if (next > 7 || next < -7) return 0;
    mag = next < 0 ? -next : next;
    flags = static_cast<WORD>((flags & ~0x78) | (mag << 3) | (next < 0 ? 0x40 : 0));
    return 1;
}

void nChord::SetBarType(int code)
{
    // Codes 1 and 9 change only the sub-kind bits. The other three write the whole word, dropping
    // what was there: 13 is a bar line of sub-kind 3, and code 36 gives 589, the type field of a
    // repeat bar. Any other code is ignored.
    if (code == 1)
        flags = static_cast<WORD>((flags & ~0x08) | 0x04);
    else if (code == 9)
        flags = static_cast<WORD>((flags & ~0x04) | 0x08);
    else if (code == 5 || code == 7 || code == 36)
        flags = static_cast<WORD>(code * 16 + 13);
}

void nChord::ApplyBarEventType()
{
    const int sub = SubKind();
    // Only a bar line that has a sub-kind and at least one event is looked at. Its flags are set
    // again only when the event they announce is really attached.
    if (!IsBarLine() || sub == 0 || events.IsEmpty()) return;
    if (sub == 1) {
        if (events.FindType(MetaType::TimeSignature)) SetBarType(1);
    } else if (sub == 2) {
        if (events.FindType(MetaType::ClefChange)) SetBarType(9);
    } else if (events.FindType(TypeField())) {
        SetBarType(TypeField());
    }
}

// A result of 1 means that the note was found, not that it changed: command 6 is accepted here but
// has no marking.
int nChord::ApplyMarkingToNote(int course, int command)
{
    if (command < 0 || command > 58) return 0;
    nNotes* n = FindNoteOnCourse(course);
    if (!n) return 0;
    n->ToggleMarking(command);
    return 1;
}

// Needs the notes to be loaded and upgraded, because a glyph event finds its note by the staff
// pitch in the low byte of value1. A note link that is already set is kept.
void nChord::RelinkEvents()
{
    if (CMetaEvent* e = events.FindType(MetaType::TabChordChart)) e->linkedChord = this;
    for (CMetaEvent* e : events.items()) {
        if (!e) continue;
        if (e->type == MetaType::RangeMarker) e->linkedChord = this;
        if (e->type == MetaType::NoteGlyphLink && !e->linkedNote)
            e->linkedNote = notes.FindByStaffPitch(e->value1 & 0xFF).first;
    }
}

void nChord::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << flags << rhythm;
        notes.Serialize(ar);
        events.Serialize(ar);
        ar << extraFlags << text.Get() << markByte;
        return;
    }
    ar >> flags >> rhythm;
    notes.Serialize(ar);
    events.Serialize(ar);
    // Versions compare as strings: 9.7.5.0 and later take every gate below
    // the same way, with nothing to upgrade.
    if (VersionAtLeast(u"9.7.5.0")) {
        ar >> extraFlags;
        CString read;
        ar >> read >> markByte;
        // Most chords have no text: no string to move.
        if (read.IsEmpty())
            text.Empty();
        else
            text = std::move(read);
        // Linking before sorting does no harm: the sort moves pointers within the list, and the
        // notes themselves stay where they are.
        if (!events.IsEmpty()) RelinkEvents();
        if (notes.GetSize() > 1) notes.SortByPitch(false);
        return;
    }
    if (VersionAbove(u"6.45")) {
        ar >> extraFlags;
    } else {
        extraFlags = 0;
        // The final sort by pitch is stable, so this earlier one decides how notes of equal pitch
        // stand: by ascending course.
        notes.SortByCourse();
    }
    if (VersionAtLeast(u"7.8")) {
        CString read;
        ar >> read >> markByte;
        text = std::move(read);
    }
    // Has to come before the steps below: it empties bits 4-7 of the flags for the types it
    // handles, so a type 2 is not taken for a glyph as well.
    if (VersionAtMost(u"8.45")) UpgradeOldChord();
    if (VersionAtMost(u"9.16")) {
        if (!text.IsEmpty()) {
            events.SetEvent(MetaType::ChordName, text, 0, 0, 0);
            text.Empty();
        }
        const int oldType = (flags >> 4) & 15;
        if (oldType == 3) {
            events.SetEvent(MetaType::Fermata, CString(), 1, 0, 0);
            // Once the type has become an event its bits are cleared, which also keeps the class
            // step further down from converting them a second time.
            flags = static_cast<WORD>(flags & 0x0F);
        } else if (oldType == 2 && !(IsBarLine() && (flags & 0x80))) {
            events.SetEvent(MetaType::PlacedGlyph, CString(), 1, 0, 0);
            flags = static_cast<WORD>(flags & 0x0F);
        }
        if ((markByte & 0x0F) != 0 && VersionAtMost(u"9.5")) {
            CMetaEvent* e = events.SetEvent(MetaType::TabChordChart, CString(), 0, 0, 0);
            e->linkedChord = this;
            markByte = 0;
        }
    }
    if (IsOrdinary() && VersionBelow(u"9.5")) {
        // The class grows from four bits to eight, bits 4-11. Class 1 becomes 16, so flags 0x0010
        // turn into 0x0100, and class 8 becomes 48, giving 0x0300.
        int cls = (flags >> 4) & 15;
        switch (cls) {
        case 1: cls = 16; break;
        case 2: cls = 32; break;
        case 4: cls = 2; break;
        case 5: cls = 3; break;
        case 7: cls = 8; break;
        case 8: cls = 48; break;
        default: cls = -1; break; // unchanged: bits 8-11 stay as stored
        }
        if (cls >= 0) flags = static_cast<WORD>((flags & 0xF00F) | (cls << 4));
    }
    RelinkEvents();
    notes.SortByPitch(false);
    // Flags 0x15 become 0x91, the bar that begins a repeat; bits 8-15 are dropped. This must run
    // before the next line, since 0x15 would still pass there as a plain bar and be given a
    // rhythm.
    if (VersionBelow(u"9.7.2.0") && IsBarLine() && (flags & 0x04)) flags = static_cast<WORD>((flags & 0x7B) | 0x80);
    if (VersionBelow(u"9.7.5.0") && IsPlainBar() && rhythm == 0) rhythm = 0x80;
}

void nChord::UpgradeOldChord()
{
    // The oldest files kept a dynamic code in bits 4-7 of the effect word.
    const int oldType = (flags >> 4) & 15;
    if (oldType != 8 && oldType != 2 && oldType != 4) return;
    flags = static_cast<WORD>(flags & ~0xF0);
    const int code = (extraFlags >> 4) & 15;
    extraFlags = static_cast<WORD>(extraFlags & 0x0F);
    static const char* const names[] = {"", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
    // A code above 8 adds no event, though its bits have already been cleared. Code 5 gives "mf",
    // unless a controller event with that text is there already.
    if (code > 8) return;
    const CString name(names[code]);
    for (const CMetaEvent* e : events.items())
        if (e && e->type == MetaType::MidiController && e->text == name) return;
    events.Add(new CMetaEvent(MetaType::MidiController, name, 0, 0, 0));
}

WORD BarStyleFlags(int style)
{
    // The 0 for an unknown style would read as an ordinary chord in a flags word, so callers
    // should test for it.
    return style >= 0 && style <= 10 ? nChord::kBarStyles[style] : 0;
}

std::pair<int, int> nChord::GetFretRange(const CTabInstrument& instrument, std::vector<int>& frets) const
{
    // One entry a line course, however many the instrument has.
    const int n = std::max(0, instrument.GetLineCourses());
    frets.assign(static_cast<size_t>(n), -1);
    int lowest = 100, highest = 0;
    for (const nNotes* note : notes.items()) {
        if (!note || note->course >= n || note->pitch == 0) continue;
        // The reverse of how a pitch code is made: code 48 on a course with open pitch 20 is fret
        // 5. Notes that come out below 0 are skipped.
        const int fret = note->pitch - instrument.GetOpenPitch(note->course) - 23;
        if (fret < 0) continue;
        frets[note->course] = fret;
        // Open courses are entered in frets but do not lower the minimum, so a chord of open
        // courses alone returns 100 and 0. If two notes share a course, frets keeps the later one
        // while both count for the range.
        if (fret > 0) lowest = std::min(lowest, fret);
        highest = std::max(highest, fret);
    }
    return {lowest, highest};
}
