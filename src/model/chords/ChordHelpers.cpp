// Small chord and voice helpers used by editing commands and importers.
#include "model/chords/ChordArray.h"
#include "model/chords/PedalEvents.h"

#include <algorithm>

// Reuses the chord's first ExtendedAction event if its value3 is 4 or 5; otherwise SetEvent
// overwrites that event, or adds one, before the editor opens.
int nChord::EditActionEvent(int number, int which)
{
    CMetaEvent* e = events.FindType(MetaType::ExtendedAction);
    if (!e || (e->value3 != 5 && e->value3 != 4))
        e = events.SetEvent(MetaType::ExtendedAction, CString::Formatted("%d", number), 0x40200, 1, 4);
    if (e->Edit(which) != 0) return 1;
    // Edit also gives 0 when no editor is installed, so that case ends here too, with no event of
    // this type left on the chord.
    events.RemoveType(MetaType::ExtendedAction);
    return 0;
}

// Passes choose the glyph now set (0 for none) and stores its answer in value2 for tablature, else
// in value3. An answer of 0, or no chooser, changes nothing.
int nChord::EditOrnamentGlyph(nNotes& note, bool tablature, const std::function<int(int current)>& choose)
{
    CMetaEvent* e = nullptr;
    // The step byte counts only while an event has no linked note. With several matches the last
    // one wins.
    for (CMetaEvent* c : events.items())
        if (c && c->type == MetaType::NoteGlyphLink &&
            (c->linkedNote == &note || (!c->linkedNote && (c->value1 & 0xFF) == note.staffPitch)))
            e = c;
    const int current = e ? (tablature ? e->value2 : e->value3) & 0xFFFF : 0;
    const int glyph = choose ? choose(current) : 0;
    if (glyph == 0) return 0;
    if (!e) {
        // One event a note, named by the note's staff step.
        e = new CMetaEvent(MetaType::NoteGlyphLink, CString(), note.staffPitch, 0, 0);
        events.Add(e);
        e->linkedNote = &note;
    }
    int& field = tablature ? e->value2 : e->value3;
    field = (field & ~0xFFFF) | (glyph & 0xFFFF);
    return 1;
}

// The search begins after pos, so pass -1 to include the first slot. On success pos is the slot of
// the returned note.
nNotes* nChordArray::FindNextNoteOnCourse(int& pos, int course) const
{
    for (++pos; pos < GetSize(); ++pos) {
        const nChord* c = GetAt(pos);
        if (!c || !c->IsOrdinary()) continue;
        if (nNotes* n = c->notes.FindByCourse(course).first) return n;
    }
    return nullptr;
}

namespace {

bool NamesNoPedal(const CMetaEvent& e, const CPedalArray& pedals)
{
    return e.value1 < 0 || e.value1 >= pedals.GetSize();
}

} // namespace

void CollectActivePedals(const CMetaEventArray& events, std::vector<CPedal*>& out, const CPedalArray& pedals)
{
    out = pedals.CollectPersistentPedals();
    for (const CMetaEvent* e : events) {
        if (!e || e->type != MetaType::Pedal || NamesNoPedal(*e, pedals)) continue;
        CPedal* p = pedals.GetAt(e->value1);
        // Standing pedals are already in out, so only the others are added. Two events naming one
        // pedal put it in twice.
        if (p && p->m_persistent == 0) out.push_back(p);
    }
}

int RemoveInvalidPedalEvents(CMetaEventArray& events, const CPedalArray& pedals)
{
    int removed = 0;
    for (int i = 0; i < events.GetSize(); ++i) {
        const CMetaEvent* e = events.GetAt(i);
        if (!e || e->type != MetaType::Pedal || !NamesNoPedal(*e, pedals)) continue;
        events.DeleteAt(i--);
        ++removed;
    }
    return removed;
}

// The first pass sets flag 0x80 on chords where the side changes; the second replays those flags
// from the same start and copies the side into bit 7 of the notes' links. With limit 3 and start
// 0, courses {0,1}, {3,4}, {2,3}, {1} flag the second and fourth chords.
void nChordArray::MarkVoiceSplit(int limit, int start, bool byPitch)
{
    // A chord lies on one side when all its courses (or pitches) do; one
    // that straddles the limit keeps the side of the chords before it.
    bool side = start != 0;
    for (nChord* c : items()) {
        if (!c || !c->IsOrdinary()) continue;
        c->flags = static_cast<WORD>(c->flags & ~0x80);
        if (c->notes.IsEmpty()) continue;
        int lowest = 0x7FFFFFFF, highest = -1;
        for (const nNotes* n : c->notes.items()) {
            if (!n || n->course == 255) continue; // an entry awaiting removal
            const int value = byPitch ? n->pitch : n->course;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // No entry counted, so the chord must not alter the side.
        if (highest < 0) continue;
        bool chordSide = side;
        if (lowest >= limit)
            chordSide = true;
        else if (highest < limit)
            chordSide = false;
        if (chordSide != side) {
            c->flags = static_cast<WORD>(c->flags | 0x80);
            side = chordSide;
        }
    }
    bool state = start != 0;
    for (nChord* c : items()) {
        if (!c || !c->IsOrdinary()) continue;
        if (c->flags & 0x80) state = !state;
        for (nNotes* n : c->notes.items()) {
            if (!n || (n->links & 0xFF) == 0) continue;
            n->links = static_cast<WORD>(state ? (n->links | 0x80) : (n->links & ~0x80));
        }
    }
}

int nChordArray::MarkOffbeatNotes(int start, int count)
{
    int marked = 0;
    for (int i = std::max(0, start); i < std::min(GetSize(), start + count); ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary() || c->notes.GetSize() != 1) continue;
        // Twice the undotted value: a note on an odd beat of its own value.
        const int whole = (1536 >> (c->rhythm & 7)) * 2;
        // With rhythm code 2, whole is 384 * 2 = 768: a start at tick 384 is marked, one at 768 is
        // not.
        if (whole > 0 && c->startTick % whole != 0) {
            c->notes.GetAt(0)->ToggleMarking(8);
            ++marked;
        }
    }
    return marked;
}
