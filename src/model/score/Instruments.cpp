// Adding and splitting instruments with their music, and the marked range.
#include "model/commands/NoteEntry.h"
#include "model/commands/SectionCommands.h"
#include "model/score/Score.h"

namespace {

// Throws instead of returning null, so callers can bind a reference and go on without checks of
// their own.
CInstrument& PartOfSystem(CStaveArray* system, int p)
{
    if (!system) throw CInvalidArgException("system missing");
    CInstrument* part = system->GetAt(p);
    if (!part) throw CInvalidArgException("part missing");
    return *part;
}

// Continuation bars do not count as music, so a list holding nothing else is treated as empty.
bool HasChords(const nChordArray& list)
{
    for (const nChord* c : list)
        if (c && !c->IsContinuationBar()) return true;
    return false;
}

} // namespace

CString CSystemArray::GetCurrentInstrumentLabel() const
{
    return GetCurrentPartDefinition()->m_nameBlock.GetText();
}

// Takes over the definition and pours its two voices into the systems as a new last instrument. A
// current instrument without music is removed first, both its definition and its part in each
// system.
void CSystemArray::AddInstrumentWithVoices(std::unique_ptr<CInstrumentDlg> definition)
{
    if (!definition) throw CInvalidArgException("no definition");
    if (m_definitions.GetSize() > 0) {
        const int p = GetCurrentPartIndex();
        CInstrumentDlg* current = GetCurrentInstrumentDef();
        if (current && !HasChords(current->m_voice1) && !HasChords(current->m_voice2)) {
            // The current instrument holds no music: the new one takes its place.
            current->ReleaseVoiceLists();
            for (CStaveArray* system : *this)
                if (system && p < system->GetSize()) system->DeleteAt(p);
            m_definitions.DeleteAt(p);
            // The removal may leave a current-part index past the end. With no definitions left
            // the upper bound is max(0, 1) - 1, so the index becomes 0 and not -1.
            for (CStaveArray* system : *this)
                if (system)
                    system->m_currentPart =
                        std::clamp(system->m_currentPart, 0, std::max(m_definitions.GetSize(), 1) - 1);
        } else {
            current->ReleaseVoiceLists();
        }
    }
    CInstrumentDlg* d = definition.release();
    // The chords now belong to the systems the lists are poured into.
    d->m_voice1.SetOwning(false);
    d->m_voice2.SetOwning(false);
    AddInstrument(d);
    // The voices need a system to be poured into, so an empty section gets one before
    // DistributeVoice runs.
    if (IsEmpty()) AddSystem(0);
    const int last = m_definitions.GetSize() - 1;
    for (nChordArray* list : {&d->m_voice1, &d->m_voice2})
        for (int i = list->GetSize() - 1; i >= 0; --i)
            if (nChord* c = list->GetAt(i); c && c->IsContinuationBar() && c != &m_systemBreak) {
                // Another section's break, or a copy of one, becomes ours; a copy had no other owner.
                if (!c->IsSharedChord()) delete c;
                list->ElementAt(i) = &m_systemBreak;
            }
    DistributeVoice(d->m_voice1, last, 0);
    DistributeVoice(d->m_voice2, last, 1);
    Update(true);
    Reflow(1, 20);
    Reflow(0, 20);
}

// Resets the stored range to the values that mean no range, pours the gathered voices back into
// the systems, then runs the operation on the range marks.
void CSystemArray::ClearMarkedRange()
{
    const int p = GetCurrentPartIndex();
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return;
    d->m_markStart = -1;
    d->m_markEnd = 0;
    ClearVoice(p, 0);
    DistributeVoice(d->m_voice1, p, 0);
    DistributeVoice(d->m_voice2, p, 1);
    // Released after both DistributeVoice calls, because those still read the lists.
    d->ReleaseVoiceLists();
    ApplyStaffOperation(StaffOperation::kClearRangeMarks);
}

// Inserts a copy of the marked chords in front of the originals, in both voices. The bounds are
// inclusive: 3 to 5 copies three chords to positions 3, 4 and 5 and moves the originals to 6, 7
// and 8. Returns 0 without copying when there is no valid range.
int CSystemArray::DuplicateMarkedRange()
{
    const int p = GetCurrentPartIndex();
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return 0;
    const int first = d->m_markStart, last = d->m_markEnd;
    if (first < 0 || last < first) {
        d->ReleaseVoiceLists();
        return 0;
    }
    // The bounds are already held in first and last, so the copying below does not depend on what
    // this operation does to the stored range.
    ApplyStaffOperation(StaffOperation::kClearRangeMarks);
    for (int k = 0; k < 2; ++k) {
        nChordArray& list = d->GetVoice(k);
        if (k == 1 && !HasChords(list)) continue;
        if (first >= list.GetSize()) continue;
        // The indices come from the first voice, and the second may be shorter, so the end is cut
        // to the list at hand.
        const int end = std::min(last, list.GetSize() - 1);
        // All copies are made before any is inserted; inserting during the read would shift the
        // originals and the loop would meet the same chord again.
        std::vector<nChord*> copies;
        for (int i = first; i <= end; ++i) {
            const nChord* c = list.GetAt(i);
            // A system break is one object shared by address, so its pointer is repeated where
            // other chords are cloned.
            if (c) copies.push_back(c->IsContinuationBar() ? &m_systemBreak : new nChord(*c));
        }
        for (size_t i = 0; i < copies.size(); ++i) list.InsertAt(first + static_cast<int>(i), copies[i]);
    }
    ClearVoice(p, 0);
    DistributeVoice(d->m_voice1, p, 0);
    DistributeVoice(d->m_voice2, p, 1);
    UpdateMarkedRange();
    d->ReleaseVoiceLists();
    Reflow(1, 20);
    Reflow(0, 20);
    return 1;
}

// Makes a new instrument at p + 1 from a copy of definition p that keeps just the given staff. In
// each system the second voice of part p becomes the first voice of the new part. The returned
// definition belongs to the section, so callers may adjust it but must not delete it.
CInstrumentDlg* CSystemArray::SplitOffSecondVoice(int p, const CClef& staff)
{
    auto* added = new CInstrumentDlg;
    added->CopyFrom(*m_definitions.GetAt(p));
    added->DeleteStaves();
    added->GetStaves().Add(new CClef(staff));
    added->LinkStaves();
    m_definitions.InsertAt(p + 1, added);
    for (CStaveArray* system : *this) {
        if (!system) continue;
        CInstrument& part = PartOfSystem(system, p);
        auto* moved = new CInstrument(added);
        // The chords are detached and handed over, not copied, so each keeps a single owner.
        for (nChord* c : part.m_voice2.DetachAll()) moved->m_voice1.Add(c);
        // The second voice is now empty, so the first has to be the active one.
        part.m_activeVoice = 0;
        system->InsertAt(p + 1, moved);
    }
    return added;
}

// Returns 0 and changes nothing when no system has anything in the second voice.
int CSystemArray::MoveSecondVoiceToNewPart()
{
    const int p = GetCurrentPartIndex();
    CInstrumentDlg* d = m_definitions.GetAt(p);
    bool any = false;
    for (CStaveArray* system : *this)
        if (system && !PartOfSystem(system, p).m_voice2.IsEmpty()) any = true;
    if (!any) return 0;

    // The new part takes the staff that showed the second voice, when there was one.
    const CClef* source = d->GetStaffCount() > 1 ? d->GetStaff(1) : d->GetStaff(0);
    SplitOffSecondVoice(p, source ? *source : CClef());
    // The new part has its own copy of the second staff by now, so the original goes from the
    // definition here and from each system's part in the loop below.
    if (d->GetStaffCount() > 1) d->GetStaves().DeleteAt(1);
    for (CStaveArray* system : *this) {
        if (!system) continue;
        CInstrument& part = PartOfSystem(system, p);
        if (part.GetSize() > 1) part.DeleteAt(1);
        // The current staff may have been the deleted one: with one staff left, index 1 becomes 0.
        // A part without staves also gets 0.
        part.m_currentStaff = std::min(part.m_currentStaff, std::max(part.GetSize() - 1, 0));
    }
    Update(true);
    return 1;
}

int CSystemArray::SplitVoiceToStaff(int variant)
{
    const int p = GetCurrentPartIndex();
    CInstrumentDlg* d = m_definitions.GetAt(p);
    // The lower voice goes to a staff in notation under the part, whatever
    // the part's own staves are; an empty second voice gives an empty staff.
    CClef staff = d->GetStaffCount() > 0 && d->GetStaff(0) ? *d->GetStaff(0) : CClef();
    staff.m_tablature = 0;
    staff.m_voicesShown = CClef::voicesUpper;
    staff.m_clef = variant == 1 ? CClef::clefF : CClef::clefG8;
    staff.m_raiseClef = 0;
    CInstrumentDlg* added = SplitOffSecondVoice(p, staff);
    added->m_pageVoices = 0;
    if (variant == 0) {
        // The guitar version reads as one instrument: no gap between the
        // part's last staff and the new one.
        const int last = d->GetStaffCount() - 1;
        if (CClef* above = last >= 0 ? d->GetStaff(last) : nullptr) {
            above->m_spacingBelow = 0;
            // Parts hold their own staves, so the changed spacing has to be carried from the
            // definition to each system.
            CopyStaffToAllSystems(p, last, *above);
        }
    }
    Update(true);
    return 1;
}

// ---- voices to and from instruments ----------------------------------------------

int CSystemArray::DeleteVoice()
{
    const int p = GetCurrentPartIndex();
    // The active voice in the current system decides which voice is emptied in all systems. It is
    // read before the staff is deleted, so that step cannot affect the choice.
    const int v = PartOfSystem(GetAt(m_currentSystem), p).m_activeVoice;
    DeleteCurrentStaff(*this);
    for (CStaveArray* system : *this) {
        CInstrument& part = PartOfSystem(system, p);
        (v ? part.m_voice2 : part.m_voice1).RemoveAll();
    }
    return 1;
}

// Moves the active voice of the current system's part, across all systems, into the first voice of
// a new instrument at the end.
int CSystemArray::TransferVoiceToNewInstrument()
{
    const int p = GetCurrentPartIndex();
    const int v = PartOfSystem(GetAt(m_currentSystem), p).m_activeVoice;
    DeleteCurrentStaff(*this);
    CInstrumentDlg* d = m_definitions.GetAt(p);
    d->ReleaseVoiceLists();
    auto* added = new CInstrumentDlg;
    added->CopyFrom(*d);
    // One staff-notation staff showing both voices; set before the parts are
    // made so that every new part carries just that staff.
    added->DeleteStaves();
    CClef* staff = added->AddStaff();
    added->m_pageVoices = 2;
    staff->m_tablature = 0;
    staff->m_voicesShown = 2;
    staff->m_spacingBelow = 1;
    AddInstrument(added);
    const int last = m_definitions.GetSize() - 1;
    for (CStaveArray* system : *this) {
        CInstrument& part = PartOfSystem(system, p);
        CInstrument& target = PartOfSystem(system, last);
        target.AttachDefinition(added);
        nChordArray& voice = v ? part.m_voice2 : part.m_voice1;
        // The chords are copied first and removed from the old voice afterwards; an empty voice
        // leaves the target without chords.
        if (!voice.IsEmpty()) target.m_voice1.CopyRange(voice, 0, voice.GetSize());
        voice.RemoveAll();
    }
    return 1;
}

int CSystemArray::DeleteChordAtCursor()
{
    CInstrument& part = PartOfSystem(GetAt(m_currentSystem), GetCurrentPartIndex());
    const nChord* chord = part.GetChordAtCursor(false);
    // Noted before the deletion, since the chord may no longer exist after it. Removing a time
    // signature calls for an update of the whole section.
    const bool metre = chord && chord->events.FindType(MetaType::TimeSignature);
    // The :: picks the free function; without it the name would mean this member, which takes no
    // argument.
    if (!::DeleteChordAtCursor(part)) return 0;
    if (metre) Update(false);
    LinkSystem(m_currentSystem, true);
    NumberBars(m_currentSystem);
    return 1;
}
