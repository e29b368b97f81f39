// The section's linear voice lists and the re-layout of bars over systems.
#include "model/score/Score.h"
#include "model/score/StaffCounts.h"

#include <algorithm>

#include "model/score/LineFitter.h"

namespace {

// A null slot counts as no break, so it stays with the music around it instead of ending a system.
bool IsBreak(const nChord* c)
{
    return c && c->IsContinuationBar();
}

// Empties a system voice without deleting its chords: they live on in a list.
void TakeOut(nChordArray& voice)
{
    voice.DetachAll();
}

nChordArray& PartVoice(CInstrument& part, int voice)
{
    return voice ? part.m_voice2 : part.m_voice1;
}

// GetAt already raises for an index past the system's parts; this adds the case of an empty slot,
// so callers can use the reference at once.
CInstrument& PartOf(CStaveArray& system, int d)
{
    CInstrument* part = system.GetAt(d);
    if (!part) throw CInvalidArgException("system without part");
    return *part;
}

// A definition's linear list of one voice: its chords from startSystem on,
// a break between systems.
void FillVoiceList(CSystemArray& section, nChordArray& list, int startSystem, int definition, int voice)
{
    // Ownership is given up before the list is emptied. The other way round, RemoveAll could
    // delete chords that the system voices still hold.
    list.SetOwning(false);
    list.RemoveAll();
    for (int i = std::max(startSystem, 0); i < section.GetSize(); ++i) {
        CStaveArray* system = section.GetAt(i);
        if (!system) continue;
        for (nChord* c : PartVoice(PartOf(*system, definition), voice)) list.Add(c);
        // The same shared chord is added after each system, so one pointer can stand in the list
        // many times. Systems of 5, 0 and 3 chords give 5 chords, two breaks and 3 chords; the
        // trailing break is taken off below.
        list.Add(&section.m_systemBreak);
    }
    while (!list.IsEmpty() && IsBreak(list.GetAt(list.GetSize() - 1))) list.Detach(list.GetSize() - 1);
}

} // namespace

int CSystemArray::BreakCount(const CInstrumentDlg& d, int voice)
{
    return voice ? d.m_voices.counterB : d.m_voices.counterA;
}

// Refills the asked voice from the systems, gives its chords ticks that run on from startSystem,
// and returns the definition. An empty other list stays empty, so a caller that needs both voices
// has to call this once for each.
CInstrumentDlg* CSystemArray::RebuildVoiceList(int startSystem, int definition, int voice, unsigned startPosition)
{
    CInstrumentDlg* d = m_definitions.GetAt(definition);
    if (!d) throw CInvalidArgException("definition missing");
    nChordArray& list = d->GetVoice(voice ? 1 : 0);
    FillVoiceList(*this, list, startSystem, definition, voice);
    list.FitTicks(m_metreNumerator, m_metreDenominator);
    // The other list may still name chords that retiming the systems has
    // freed since it was built: it takes the systems' chords again (their
    // ticks untouched) before its play-start index is read from it.
    nChordArray& other = d->GetVoice(voice ? 0 : 1);
    if (!other.IsEmpty()) FillVoiceList(*this, other, startSystem, definition, voice ? 0 : 1);

    // Both lists' play-start index: the first ordinary chord at or after the start.
    for (int k = 0; k < 2; ++k) {
        nChordArray& l = d->GetVoice(k);
        int n = 0;
        for (const nChord* c : l) {
            // Breaks and other chords that are not ordinary are counted but never stopped at. With
            // ordinary chords at ticks 0, 48 and 96 and a start of 50, the cursor becomes 2; when
            // nothing qualifies it equals the list's size.
            if (c && c->IsOrdinary() && static_cast<unsigned>(c->startTick) >= startPosition) break;
            ++n;
        }
        l.cursor = n;
    }
    int breaks = 0;
    for (const nChord* c : list)
        if (IsBreak(c)) ++breaks;
    (voice ? d->m_voices.counterB : d->m_voices.counterA) = breaks;
    return d;
}

void CSystemArray::RebuildAllVoiceLists(int startSystem, unsigned startPosition)
{
    for (int d = 0; d < m_definitions.GetSize(); ++d) {
        RebuildVoiceList(startSystem, d, 0, startPosition);
        RebuildVoiceList(startSystem, d, 1, startPosition);
    }
}

// Falls back to part 0 when there is no current system. The stored part number is returned
// unchecked, so callers compare it with the definitions before using it.
int CSystemArray::GetCurrentPartIndex() const
{
    if (m_currentSystem < 0 || m_currentSystem >= GetSize() || !GetAt(m_currentSystem)) return 0;
    return GetAt(m_currentSystem)->m_currentPart;
}

CInstrumentDlg* CSystemArray::GetCurrentInstrumentDef()
{
    const int p = GetCurrentPartIndex();
    if (p < 0 || p >= m_definitions.GetSize() || !m_definitions.GetAt(p)) return nullptr;
    RebuildVoiceList(0, p, 0, 0);
    return RebuildVoiceList(0, p, 1, 0);
}

void CSystemArray::ClearVoiceLists()
{
    for (CInstrumentDlg* d : m_definitions)
        if (d) {
            d->m_voice1.DetachAll();
            d->m_voice2.DetachAll();
        }
}

// Mode 0 is for callers that have put the chords in the definition's lists first; after any other
// mode, lists that still name these chords must not be read.
void CSystemArray::ClearVoice(int definition, int mode)
{
    for (CStaveArray* system : *this) {
        if (!system) continue;
        CInstrument& part = PartOf(*system, definition);
        for (nChordArray* v : {&part.m_voice1, &part.m_voice2}) {
            if (mode == 0)
                TakeOut(*v);
            else
                v->RemoveAll();
        }
    }
    // AddSystem copies this pair, so systems appended after a clear start from 4 and 4 again.
    m_layoutPair[0] = m_layoutPair[1] = 4;
}

// Expects the system voices to be empty, since chords are appended to whatever they hold. The list
// A, B, break, C puts A and B in the first usable system and C in the next; two breaks in a row
// leave one system without chords in this voice.
void CSystemArray::DistributeVoice(nChordArray& list, int definition, int voice)
{
    // One walk over the list, a system at each break.
    const std::vector<nChord*> items = list.DetachAll();
    size_t k = 0;
    for (int i = 0; k < items.size(); ++i) {
        if (i >= GetSize()) AddSystem(0);
        CStaveArray* system = GetAt(i);
        if (!system || system->m_skip) continue;
        nChordArray& target = PartVoice(PartOf(*system, definition), voice);
        while (k < items.size()) {
            nChord* c = items[k++];
            if (c && c->IsContinuationBar()) break; // a break is only taken out
            target.Add(c);
        }
    }
}

// Both lists must be filled and the system voices emptied beforehand, because the lists own the
// chords during the retime and may free some of them.
void CSystemArray::DistributeBars(int definition, int barsPerSystem)
{
    CInstrumentDlg* d = m_definitions.GetAt(definition);
    if (!d) throw CInvalidArgException("definition missing");
    // The systems gave their chords up to the lists: the bars the retime
    // drops are the lists' to free.
    d->m_voice1.SetOwning(true);
    d->m_voice2.SetOwning(true);
    d->m_voices.RetimeAll(nullptr, m_metreNumerator, m_metreDenominator);
    d->m_voice1.SetOwning(false);
    d->m_voice2.SetOwning(false);
    // Taking no bar would append systems for ever.
    barsPerSystem = std::max(barsPerSystem, 1);
    for (int k = 0; k < d->m_voices.GetSize(); ++k) {
        nChordArray& list = d->GetVoice(k == 0 ? 0 : 1);
        for (int i = 0; !list.IsEmpty(); ++i) {
            if (i >= GetSize()) AddSystem(0);
            CStaveArray* system = GetAt(i);
            if (!system) continue;
            nChordArray& target = PartVoice(PartOf(*system, definition), k);
            TakeOut(target);
            list.MoveBars(barsPerSystem, target);
        }
    }
}

void CSystemArray::DeleteBlankSystems()
{
    // The first system is never tested, so a section that has one keeps it. The index moves on
    // only past a kept system, because deleting one brings the next into its place.
    for (int i = 1; i < GetSize();) {
        CStaveArray* system = GetAt(i);
        bool keep = system && (system->m_skip || system->HasBlockContent());
        if (system && !keep && m_definitions.GetSize() > 0) {
            int slots = 0;
            for (int d = 0; d < m_definitions.GetSize() && d < system->GetSize(); ++d)
                if (CInstrument* part = system->GetAt(d)) slots += part->m_voices.GetMaxSlotCount();
            keep = slots != 0;
        }
        if (keep)
            ++i;
        else
            DeleteAt(i);
    }
    // The current system is pulled back to the last one: with index 4 and three systems left it
    // becomes 2, and in an empty section 0.
    if (m_currentSystem >= GetSize() - 1) m_currentSystem = std::max(GetSize() - 1, 0);
}

// Moves the chords from the systems into the lists, drops blank systems, then puts the chords
// back. Between ClearVoice and the refill the lists are the only holders of the chords, so nothing
// may rebuild them there. Pass 0 runs Update first, so its breaks are placed on freshly timed
// music.
int CSystemArray::Reflow(int pass, int elements)
{
    if (pass == 0) Update(false);
    const int count = m_definitions.GetSize();
    for (int d = 0; d < count; ++d) {
        RebuildVoiceList(0, d, 0, 0);
        RebuildVoiceList(0, d, 1, 0);
        ClearVoice(d, 0);
    }
    DeleteBlankSystems();
    for (int d = 0; d < count; ++d) {
        CInstrumentDlg* def = m_definitions.GetAt(d);
        for (int k = 0; k < 2; ++k) {
            nChordArray& list = def->GetVoice(k);
            if (pass) {
                // Runs backwards so that detaching a break does not shift the entries still to be
                // looked at.
                for (int i = list.GetSize() - 1; i >= 0; --i)
                    if (IsBreak(list.GetAt(i))) list.Detach(i);
            } else {
                list.InsertBreaks(elements, &m_systemBreak);
            }
        }
        if (IsEmpty()) AddSystem(0);
        CInstrument& first = PartOf(*GetAt(0), d);
        TakeOut(first.m_voice1);
        TakeOut(first.m_voice2);
        for (int k = 0; k < 2; ++k) {
            nChordArray& list = def->GetVoice(k);
            if (pass) {
                nChordArray& voice = PartVoice(first, k);
                int at = 0;
                for (nChord* c : list.DetachAll()) voice.InsertAt(at++, c);
            } else {
                DistributeVoice(list, d, k);
            }
        }
    }
    const int updated = Update(true);
    if (pass == 0) LineFitter::Apply(*this, {elements, 0});
    return updated;
}

// Each thread has its own current fitter. The reference lets a caller set it as well as read it.
LineFitter*& LineFitter::Current()
{
    thread_local LineFitter* current = nullptr;
    return current;
}

void LineFitter::Apply(CSystemArray& section, const Limit& limit)
{
    LineFitter* fitter = Current();
    if (!fitter) return;
    // With no current fitter during Fit, a reflow started from inside it returns from Apply at
    // once instead of recursing. The Restore object puts the fitter back even when Fit throws.
    Current() = nullptr;
    struct Restore {
        LineFitter* fitter;
        ~Restore() { Current() = fitter; }
    } restore{fitter};
    fitter->Fit(section, limit);
}

void CSystemArray::LayOutImported(unsigned steps, int lineLength)
{
    if (steps & kTakeSectionKey) {
        CopyKeyToDefinitions();
        for (CInstrumentDlg* d : m_definitions)
            if (d) d->UpdateVoiceStaffPitches();
    }
    AddSystem(0);
    ReapplyStaffClefs();
    for (CInstrumentDlg* d : m_definitions) {
        d->m_voice1.SetOwning(false); // the chords are the systems' now
        d->m_voice2.SetOwning(false);
    }
    if (steps & kClearForcedBarLines) ApplyStaffOperation(StaffOperation::kClearForcedBarlines);
    RebuildAllVoiceLists(0, 0);
    const int width = std::clamp(lineLength, 1, 10000);
    // Gathering first removes the old breaks, so the second pass sets new ones for this width
    // alone.
    Reflow(1, width);
    Reflow(0, width);
}

void CSectionArray::ReflowAll(int elements)
{
    for (CSystemArray* s : *this)
        if (s) {
            s->Reflow(1, elements);
            s->Reflow(0, elements);
        }
}

namespace {
// Raises what building the current part's lists raises: a system without
// that part.
void RequireCurrentPart(CSystemArray& section)
{
    const int p = section.GetCurrentPartIndex();
    if (p < 0 || p >= section.m_definitions.GetSize() || !section.m_definitions.GetAt(p)) return;
    for (CStaveArray* system : section)
        if (system) PartOf(*system, p);
}
} // namespace

// The lists are filled here for the ticks they give the chords and are released again, so a caller
// that wants to read a list afterwards has to rebuild it.
int CSystemArray::Update(bool linkFlag)
{
    // Aligning the voices of a system reads the ticks that the current
    // part's lists give its chords. Without aligning, nothing before the
    // lists built below reads them, and those replace the ticks and the lists.
    if (m_definitions.GetSize() > 0) {
        if (linkFlag)
            GetCurrentInstrumentDef();
        else
            RequireCurrentPart(*this);
    }
    // Systems go in ascending order because LinkSystem takes its starting metre event from the
    // system before, which must already be retimed.
    for (int i = 0; i < GetSize(); ++i) LinkSystem(i, linkFlag);
    for (int d = 0; d < m_definitions.GetSize(); ++d) NumberBars(d);
    for (int d = 0; d < m_definitions.GetSize(); ++d) {
        RebuildVoiceList(0, d, 0, 0);
        RebuildVoiceList(0, d, 1, 0);
        m_definitions.GetAt(d)->ReleaseVoiceLists();
    }
    SettleStaffCounts(*this);
    return PropagateKeys();
}

void CSystemArray::ResetBarsPerSystem(int barsPerSystem)
{
    const int count = m_definitions.GetSize();
    for (int d = 0; d < count; ++d) {
        RebuildVoiceList(0, d, 0, 0);
        RebuildVoiceList(0, d, 1, 0);
    }
    // Clearing comes before distributing: otherwise the retime in DistributeBars could free chords
    // that the system voices still hold.
    for (int d = 0; d < count; ++d) {
        ClearVoice(d, 0);
        DistributeBars(d, barsPerSystem);
    }
    Update(true);
    ClearVoiceLists();
    LineFitter::Apply(*this, {0, std::max(barsPerSystem, 1)});
}
