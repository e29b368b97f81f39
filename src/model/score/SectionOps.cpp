// Section-wide operations: tempo words, instrument order, keys, the section list.
#include "model/score/Score.h"

// Edits that reach across a whole section, and upkeep of the section list. Part `p` in
// `m_definitions` matches part `p` in each system, so edits use the same index in both. Systems
// can be null and are stepped over, while the list operations write `m_position` again so that it
// equals the index.
int CSystemArray::TempoUnitTicks(int unit)
{
    static constexpr int kTicks[8] = {192, 384, 96, 768, 288, 576, 144, 1152};
    return unit >= 0 && unit < 8 ? kTicks[unit] : 192;
}

void CSystemArray::SetTempoFromWord(const CString& word)
{
    // The index in this table is what gets stored, so the order matters. An unlisted word leaves
    // `m_movementWord` as it was.
    static const char16_t* const kWords[7] = {u"Presto",   u"Allegro", u"Allegretto", u"Andante",
                                              u"Moderato", u"Largo",   u"Lento"};
    for (int i = 0; i < 7; ++i)
        if (word == CString(kWords[i])) {
            m_movementWord = i;
            return;
        }
}

int CSystemArray::SwapInstrumentWithNext()
{
    const int p = GetCurrentPartIndex();
    // The last part has no next one: with three definitions and `p` = 2, 3 > 2 returns 0.
    if (p < 0 || p + 1 > m_definitions.GetSize() - 1) return 0;
    for (CStaveArray* system : *this)
        if (system) {
            // Every system is checked before the first swap, so definitions and systems can't end
            // up in different orders.
            CheckIndex(p + 1, system->GetSize(), "part");
        }
    auto swapIn = [p](auto& list) {
        // Detaching closes the gap: A B C with `p` = 0 becomes B C, and inserting at 1 gives B A
        // C.
        auto* a = list.Detach(p);
        list.InsertAt(p + 1, a);
    };
    swapIn(m_definitions);
    for (CStaveArray* system : *this)
        if (system) swapIn(*system);
    return 1;
}

void CSystemArray::CopyKeyToDefinitions()
{
    for (CInstrumentDlg* d : m_definitions) {
        if (!d) continue;
        // The section key borrows each definition's transposition before the copy, and ends up
        // holding the last one.
        m_key.m_transposition = d->m_key.m_transposition;
        d->m_key.TakeStoredFields(m_key); // its own transposition back
    }
}

CString CSystemArray::GetInstrumentListText() const
{
    CString text = u"\n<InstrumentList>\n";
    for (const CInstrumentDlg* d : m_definitions) {
        if (!d) continue;
        text += CString(u"<Instrument>\n");
        text += d->GetName();
        text += CString(u"</Instrument>\n");
    }
    text += CString(u"</InstrumentList>\n");
    return text;
}

int CSystemArray::GetSystemBarCounts(CDWordArray& list)
{
    for (int d = 0; d < m_definitions.GetSize(); ++d) NumberBars(d);
    if (GetSize() < 2) return 0;
    int previous = 0;
    for (int i = 1; i < GetSize(); ++i) {
        // A missing system repeats the previous number and so adds 0.
        const int first = GetAt(i) ? GetAt(i)->m_bars.m_firstNumber : previous;
        list.Add(static_cast<DWORD>(first - previous));
        previous = first;
    }
    const CStaveArray* last = GetAt(GetSize() - 1);
    return last ? last->m_bars.m_nextNumber - 1 : 0;
}

void CSystemArray::ClearAll()
{
    RemoveAll();
    m_definitions.RemoveAll();
}

void CSystemArray::CenterRests()
{
    const int p = GetCurrentPartIndex();
    for (CStaveArray* system : *this) {
        if (!system) continue;
        CInstrument* part = system->GetAt(p);
        if (!part) continue;
        // An ordinary chord without notes counts as a rest.
        for (nChordArray* v : {&part->m_voice1, &part->m_voice2})
            for (nChord* c : *v)
                if (c && c->IsOrdinary() && c->notes.GetSize() == 0) c->extraFlags = 0;
    }
}

void CSystemArray::ScaleAllRhythms(bool shorter)
{
    const int p = GetCurrentPartIndex();
    for (CStaveArray* system : *this) {
        if (!system) continue;
        CInstrument* part = system->GetAt(p);
        if (!part) throw CInvalidArgException("part missing");
        for (nChordArray* v : part->m_voices.voices)
            if (v && v->GetSize() > 1) v->ShiftRhythm(0, v->GetSize() - 1, shorter);
    }
    Update(true);
}

// ---- the section list -------------------------------------------------------

CString CSectionArray::GetSectionLabel(int i) const
{
    const CSystemArray* s = GetAt(i);
    if (!s) return {};
    CString label = s->m_tocExclusion ? CString(u"[x] ") : CString();
    label += s->m_titleBlock.m_text;
    return label;
}

int CSectionArray::DeleteSection(int i)
{
    // The only remaining section is kept.
    if (GetSize() < 2) return 0;
    DeleteAt(i);
    for (int k = 0; k < GetSize(); ++k)
        if (GetAt(k)) GetAt(k)->m_position = k;
    return 1;
}

void CSectionArray::MoveSection(int from, int to)
{
    if (from == to) return;
    CheckIndex(from, GetSize(), "section");
    CheckIndex(to, GetSize(), "section");
    CSystemArray* s = Detach(from);
    // `to` is the final index: moving 0 to 2 turns A B C into B C A.
    InsertAt(to, s);
    for (int k = 0; k < GetSize(); ++k)
        if (GetAt(k)) GetAt(k)->m_position = k;
}

void CSectionArray::Reset()
{
    RemoveAll();
    m_current = -1;
}
