// Moving bars across the boundary of two systems by hand, and merging systems.
#include "model/score/Score.h"

namespace {

// Moves elements [from, end) of voice into the end of out.
int MoveTail(nChordArray& voice, int from, nChordArray& out)
{
    if (from < 0) return 0;
    int n = 0;
    while (voice.GetSize() > from) {
        out.Add(voice.Detach(from));
        ++n;
    }
    return n;
}

int MoveHead(nChordArray& voice, int count, nChordArray& out)
{
    int n = 0;
    for (; n < count && !voice.IsEmpty(); ++n) out.Add(voice.Detach(0));
    return n;
}

void PrependTo(nChordArray& voice, nChordArray& from)
{
    int at = 0;
    for (nChord* c : from.DetachAll()) voice.InsertAt(at++, c);
}

void AppendTo(nChordArray& voice, nChordArray& from)
{
    for (nChord* c : from.DetachAll()) voice.Add(c);
}

// Temporary carriers: they hand their chords on and never delete them.
struct Carriers {
    nChordArray t1, t2;
    Carriers()
    {
        t1.SetOwning(false);
        t2.SetOwning(false);
    }
    ~Carriers()
    {
        t1.RemoveAll();
        t2.RemoveAll();
    }
};

CInstrument& PartAt(CStaveArray* system, int p)
{
    if (!system) throw CInvalidArgException("system missing");
    CInstrument* part = system->GetAt(p);
    if (!part) throw CInvalidArgException("part missing");
    return *part;
}

} // namespace

int CInstrument::TakeFirstBar(nChordArray& t1, nChordArray& t2, bool activeOnly)
{
    if (activeOnly) {
        nChordArray& voice = GetActiveVoice();
        nChordArray& t = m_activeVoice ? t2 : t1;
        MoveHead(voice, voice.FirstBarEnd(), t);
        return t.GetSize();
    }
    return MoveHead(m_voice1, m_voice1.FirstBarEnd(), t1) + MoveHead(m_voice2, m_voice2.FirstBarEnd(), t2);
}

namespace {

// Where the last bar starts, -1 for none (an empty voice or one that opens
// with a bare bar line and has no other).
int LastBar(const nChordArray& voice)
{
    if (voice.IsEmpty()) return -1;
    const int start = voice.LastBarStart();
    if (start >= 0) return start;
    const nChord* first = voice.GetAt(0);
    return first && first->IsBareBar() ? -1 : 0;
}

} // namespace

int CInstrument::TakeLastBar(nChordArray& t1, nChordArray& t2, bool activeOnly)
{
    if (activeOnly) {
        nChordArray& voice = GetActiveVoice();
        nChordArray& t = m_activeVoice ? t2 : t1;
        MoveTail(voice, LastBar(voice), t);
        return t.GetSize();
    }
    return MoveTail(m_voice1, LastBar(m_voice1), t1) + MoveTail(m_voice2, LastBar(m_voice2), t2);
}

int CSystemArray::MoveBarBetweenSystems(int i, int p, int direction, bool activeOnly)
{
    CInstrument& part = PartAt(GetAt(i), p);
    Carriers t;
    if (direction) {
        // The new system goes right after system i: put after another current
        // system, the bar would land back in the voice it left.
        if (i == GetSize() - 1) AddSystem(0);
        if (part.GetActiveVoice().IsEmpty()) return 0;
        // Find the receiver before taking anything, so a refusal loses nothing.
        CInstrument& next = PartAt(GetAt(i + 1), p);
        part.TakeLastBar(t.t1, t.t2, activeOnly);
        if (!activeOnly) {
            PrependTo(next.m_voice1, t.t1);
            PrependTo(next.m_voice2, t.t2);
        } else if (part.m_activeVoice) {
            PrependTo(next.m_voice2, t.t2);
        } else {
            PrependTo(next.m_voice1, t.t1);
        }
        return 1;
    }
    if (i == 0) return 0;
    CInstrument& previous = PartAt(GetAt(i - 1), p);
    part.TakeFirstBar(t.t1, t.t2, activeOnly);
    if (!activeOnly) {
        AppendTo(previous.m_voice1, t.t1);
        AppendTo(previous.m_voice2, t.t2);
    } else if (part.m_activeVoice) {
        AppendTo(previous.m_voice2, t.t2);
    } else {
        AppendTo(previous.m_voice1, t.t1);
    }
    return 1;
}

int CSystemArray::ShiftBarsWholeSystem(int direction)
{
    for (int j = 0; j < m_definitions.GetSize(); ++j) {
        const int c = m_currentSystem;
        Carriers t;
        if (direction) {
            if (c == GetSize() - 1) AddSystem(2);
            CInstrument& part = PartAt(GetAt(c), j);
            if (part.GetActiveVoice().IsEmpty()) continue;
            CInstrument& next = PartAt(GetAt(c + 1), j);
            part.TakeLastBar(t.t1, t.t2, false);
            PrependTo(next.m_voice1, t.t1);
            PrependTo(next.m_voice2, t.t2);
        } else {
            if (c == 0) continue;
            CInstrument& previous = PartAt(GetAt(c - 1), j);
            PartAt(GetAt(c), j).TakeFirstBar(t.t1, t.t2, false);
            AppendTo(previous.m_voice1, t.t1);
            AppendTo(previous.m_voice2, t.t2);
        }
    }
    return 1;
}

void CSystemArray::MergeSystemWithPrevious(int i)
{
    if (i <= 0 || i > GetSize() - 1) return;
    CStaveArray* system = GetAt(i);
    CStaveArray* previous = GetAt(i - 1);
    if (system && previous) {
        // Both voices go up: leaving the inactive one would delete its music.
        for (int j = 0; j < system->GetSize(); ++j) {
            CInstrument* part = system->GetAt(j);
            if (!part) continue;
            CInstrument& above = PartAt(previous, j);
            AppendTo(above.m_voice1, part->m_voice1);
            AppendTo(above.m_voice2, part->m_voice2);
        }
    }
    DeleteAt(i);
    m_currentSystem = std::max(m_currentSystem - 1, 0);
    LinkSystem(i - 1, false);
}

void CStaveArray::DeleteAllChords()
{
    for (CInstrument* part : *this)
        if (part) {
            part->m_voice2.RemoveAll();
            part->m_voice1.RemoveAll();
        }
}

bool CStaveArray::HasBlockContent() const
{
    return !m_label.IsEmpty() || !Text().m_text.IsEmpty() || !RichText().m_text.IsEmpty() ||
           !Picture().m_fileName.IsEmpty();
}
