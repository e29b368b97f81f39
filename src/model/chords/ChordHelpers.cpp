// Small chord and voice helpers used by editing commands and importers.
#include "model/chords/ChordArray.h"
#include "model/chords/PedalEvents.h"

int nChord::EditActionEvent(int number, int which)
{
    CMetaEvent* e = events.FindType(MetaType::ExtendedAction);
    if (!e || (e->value3 != 5 && e->value3 != 4))
        e = events.SetEvent(MetaType::ExtendedAction, CString::Formatted("%d", number), 0x40200, 1, 4);
    if (e->Edit(which) != 0) return 1;
    events.RemoveType(MetaType::ExtendedAction);
    return 0;
}

nNotes* nChordArray::FindNextNoteOnCourse(int& pos, int course) const
{
    for (++pos; pos < GetSize(); ++pos) {
        const nChord* c = GetAt(pos);
        if (!c || !c->IsOrdinary()) continue;
        if (nNotes* n = c->notes.FindByCourse(course).first) return n;
    }
    return nullptr;
}

int CollectActivePedals(CMetaEventArray& events, std::vector<CPedal*>& out, const CPedalArray& pedals)
{
    out = pedals.CollectPersistentPedals();
    int invalid = 0;
    for (int i = 0; i < events.GetSize(); ++i) {
        const CMetaEvent* e = events.GetAt(i);
        if (!e || e->type != MetaType::Pedal) continue;
        if (e->value1 < 0 || e->value1 >= pedals.GetSize()) {
            events.DeleteAt(i--);
            ++invalid;
            continue;
        }
        CPedal* p = pedals.GetAt(e->value1);
        if (p && p->m_persistent == 0) out.push_back(p);
    }
    return invalid;
}
