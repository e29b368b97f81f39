// The document's commands over whole sections: moving one, copying all of
// them to the shared buffer, templates applied to every section, staves per
// page, a voice copied and pasted, instrument settings for every section and
// the marked area of the current part.
#include "document/doc/PellarkDoc.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Prompt.h"
#include "model/commands/SectionCommands.h"

#include <algorithm>

namespace {

// Brings each section's m_position back in line with its index. Run it only once the array has its
// final order; empty slots are skipped but still count as places.
void Renumber(CSectionArray& sections)
{
    for (int i = 0; i < sections.GetSize(); ++i)
        if (sections.GetAt(i)) sections.GetAt(i)->m_position = i;
}

} // namespace

// Returns 1 when a section was deleted and 0 when the request was refused. There is no way back
// through undo, because both stacks are emptied.
int CPellarkDoc::DeleteCurrentSection()
{
    const int current = m_sections.m_current;
    // A document keeps at least one section, so the last one is refused. This test comes before
    // the stacks are cleared, so a refused call costs no undo steps.
    if (m_sections.GetSize() < 2 || current < 0 || current >= m_sections.GetSize()) return 0;
    // A snapshot of the deleted section would come back over another one.
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    if (!m_sections.DeleteSection(current)) return 0;
    // The section before the deleted one becomes current: deleting index 3 selects 2. Deleting
    // index 0 would give -1, so max keeps it at 0.
    m_sections.m_current = std::max(0, current - 1);
    SetModifiedFlag();
    return 1;
}

void CPellarkDoc::MoveSection(int from, int to)
{
    // A bad source is an error, while a bad target is only pulled into range: with 4 sections, a
    // target of 9 becomes 3. An empty document always throws here, so the clamp below never gets
    // an upper bound of -1.
    if (from < 0 || from >= m_sections.GetSize()) throw CInvalidArgException("no such section");
    to = std::clamp(to, 0, m_sections.GetSize() - 1);
    // The current section is remembered by its pointer, since its index may change even when
    // another section is the one moved. The loop after the move looks up the new index.
    const CSystemArray* current = m_sections.GetAt(m_sections.m_current);
    // The snapshots are of the section at its old place.
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    m_sections.MoveSection(from, to);
    for (int i = 0; i < m_sections.GetSize(); ++i)
        if (m_sections.GetAt(i) == current) m_sections.m_current = i;
    Renumber(m_sections);
    SetModifiedFlag();
}

// Each entry of order is an old index, and its place in the list is the new one: {2, 0, 1} puts
// the third section first. Both checks throw before the array is touched.
void CPellarkDoc::ReorderSections(const std::vector<int>& order)
{
    // Each section once, or nothing changes.
    std::vector<int> sorted(order);
    // Once sorted, a valid order reads 0, 1, 2 and so on. {0, 2, 2} fails at i = 1, where a 2
    // stands, so duplicates, gaps and negative numbers are all caught here. A list that is merely
    // too short passes and is stopped by the size check.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i)
        if (sorted[static_cast<size_t>(i)] != i) throw CInvalidArgException("not an order of the sections");
    if (static_cast<int>(order.size()) != m_sections.GetSize())
        throw CInvalidArgException("not an order of the sections");
    CSystemArray* current = m_sections.GetAt(m_sections.m_current);
    std::vector<CSystemArray*> taken;
    // The sections leave the array and are held only by these pointers until Add puts them back.
    // The checks above ensure that each one is added back exactly once.
    for (CSystemArray* s : m_sections.DetachAll()) taken.push_back(s);
    for (int i : order) m_sections.Add(taken[static_cast<size_t>(i)]);
    for (int i = 0; i < m_sections.GetSize(); ++i)
        if (m_sections.GetAt(i) == current) m_sections.m_current = i;
    Renumber(m_sections);
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    SetModifiedFlag();
}

int CPellarkDoc::OnCopyAllSections(CUndoSectionArray& buffer)
{
    // The buffer is shared, so what an earlier copy left in it must go before this document's
    // sections are pushed.
    buffer.RemoveAll();
    int copied = 0;
    // Newest first: the buffer ends with the sections in reverse order, and
    // past its capacity it keeps the last ones.
    for (CSystemArray* s : m_sections)
        if (s) copied += s->PushUndo(buffer);
    return copied;
}

// Loads the template into a scratch document and takes over only its settings and the page
// settings of its first section. If loading fails, this document is unchanged. It keeps no undo
// step itself; ApplyTemplate wraps it in one.
bool CPellarkDoc::ApplyTemplateFormat(const std::string& path)
{
    CPellarkDoc read(0);
    read.m_sections.RemoveAll();
    if (!read.LoadTemplate(path)) return false;
    m_settings.ApplyTemplateSettings(read.m_settings);
    // CopyPageSettings pairs instrument definitions by index up to the smaller count: with two in
    // the template and three here, the third keeps its settings. A template without sections still
    // passes on its document settings.
    if (const CSystemArray* templ = read.m_sections.IsEmpty() ? nullptr : read.m_sections.GetAt(0))
        for (CSystemArray* s : m_sections)
            if (s) CopyPageSettings(*s, *templ);
    SyncSectionFormat(0);
    SetModifiedFlag();
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CPellarkDoc::ApplyTemplate(const std::string& path)
{
    if (ShowMessage(CString("This will apply the template format to all sections in this document.\nIt will not be "
                            "possible to undo the operation if the documet has more than one section.\n Do you want "
                            "to continue?"),
                    CString(), kPromptOkCancel) != kAnswerOk)
        return false;
    // The snapshot must be taken before the format changes anything. EndEdit(false) throws it away
    // and leaves undo and redo alone, while EndEdit(true) pushes it and empties the redo stack.
    BeginEdit();
    if (!ApplyTemplateFormat(path)) {
        EndEdit(false);
        ShowMessage(CString("Failed to open document."));
        return false;
    }
    EndEdit(true);
    return true;
}

// Only the sign of direction matters, and the count moves by one. A step down from 1 or up from 15
// changes nothing and returns 0.
int CPellarkDoc::StepStavesPerPage(int direction)
{
    CSystemArray* section = GetCurrentSection();
    // The step starts from what the section shows, so that each press counts.
    const int v = section->m_stavesPerPage;
    int next = v;
    if (direction < 0 && v > 1) next = v - 1;
    if (direction > 0 && v < 15) next = v + 1;
    section->m_stavesPerPage = next;
    SetModifiedAndUpdate(0);
    return next != v;
}

// Builds a separate instrument with the active voice and one staff. The caller's buffer is
// replaced only at the end, so a return of 0 leaves the previous copy in place.
int CPellarkDoc::CopyVoice(std::unique_ptr<CInstrumentDlg>& buffer) const
{
    CSystemArray* section = GetCurrentSection();
    CInstrument* part = GetCurrentInstrument();
    CClef* staff = GetCurrentStave();
    CInstrumentDlg* d = section->GetCurrentInstrumentDef();
    if (!d || !staff) return 0;
    auto copy = std::make_unique<CInstrumentDlg>();
    copy->CopyFrom(*d);
    // The active voice goes to the first list, the one a paste reads.
    const nChordArray& from = part->m_activeVoice ? d->m_voice2 : d->m_voice1;
    // The lists receive chords created with new below, so they have to own them.
    copy->m_voice1.SetOwning(true);
    copy->m_voice2.SetOwning(true);
    for (const nChord* c : from)
        if (c && !c->IsContinuationBar()) copy->m_voice1.Add(new nChord(*c));
    // The copied definition's staves give way to a single clone of the current staff, and
    // LinkStaves has to wait until that staff is in the list.
    copy->DeleteStaves();
    copy->GetStaves().Add(new CClef(*staff));
    copy->LinkStaves();
    // This comes after the cloning loop because from refers to the definition's own lists.
    section->ClearVoiceLists();
    buffer = std::move(copy);
    return 1;
}

// Moves the chords out of the buffer instead of copying them, so the buffer's first voice is used
// up by one paste.
int CPellarkDoc::PasteVoice(CInstrumentDlg* buffer)
{
    if (!buffer || buffer->m_voice1.IsEmpty()) return 0;
    CSystemArray* section = GetCurrentSection();
    CInstrument* part = GetCurrentInstrument();
    CClef* staff = GetCurrentStave();
    nChordArray& voice = part->GetActiveVoice();
    // Insertion starts at the cursor: in a voice of 5 chords, a cursor at 8 appends at 5, and
    // without a staff the paste goes to the front. Since at advances with each insertion, the
    // chords keep their order.
    int at = std::clamp(staff ? static_cast<int>(staff->m_cursor.x) : 0, 0, voice.GetSize());
    // The chords now belong to the section.
    for (nChord* c : buffer->m_voice1.DetachAll()) {
        if (!c) continue;
        // A detached chord has no list to free it, so one that is not inserted must be deleted
        // here.
        if (c->IsContinuationBar() && !c->IsSharedChord()) {
            delete c;
            continue;
        }
        voice.InsertAt(at++, c);
    }
    section->Update(true);
    section->Reflow(1, 20);
    section->Reflow(0, 20);
    SetModifiedAndUpdate(0);
    return 1;
}

// Parts are matched by index alone: with p = 2, a section with only two definitions is skipped.
// The result counts the other sections changed, not the current one.
int CPellarkDoc::ApplyInstrumentToAllSections()
{
    CSystemArray* current = GetCurrentSection();
    const int p = current->GetCurrentPartIndex();
    const CInstrumentDlg* source = current->GetDefinition(p);
    if (!source) return 0;
    int applied = 0;
    for (CSystemArray* s : m_sections) {
        if (!s || s == current || p >= s->m_definitions.GetSize() || !s->GetDefinition(p)) continue;
        CInstrumentDlg::CopySettings(*s->GetDefinition(p), *source);
        ::ApplyInstrumentDefinition(*s, *s->GetDefinition(p), p);
        ++applied;
    }
    UpdateAllViews(nullptr, 0);
    return applied;
}

// Works as a toggle: a chord that already carries a range marker loses it, otherwise the start or
// end mark moves to this chord.
int CPellarkDoc::SetMarker(bool end)
{
    nChord* chord = GetCurrentChord();
    if (!chord || !chord->IsOrdinary()) return 0;
    CSystemArray* section = GetCurrentSection();
    if (chord->events.FindType(MetaType::RangeMarker)) {
        chord->events.RemoveType(MetaType::RangeMarker);
        // -1 for the start and 0 for the end are the values for no mark; HasMarkedRange looks at
        // the start only.
        if (CInstrumentDlg* d = section->GetCurrentPartDefinition())
            (end ? d->m_markEnd : d->m_markStart) = end ? 0 : -1;
    } else {
        // One mark of each kind in the part: the old one goes.
        const int p = section->GetCurrentPartIndex();
        // The old mark may sit in any system and in either voice, so all are searched. A nonzero
        // value2 means an end mark, so setting a new end leaves the start mark alone.
        for (CStaveArray* system : *section) {
            if (!system || p >= system->GetSize()) continue;
            for (nChordArray* v : {&system->GetAt(p)->m_voice1, &system->GetAt(p)->m_voice2})
                for (nChord* c : *v)
                    if (const CMetaEvent* e = c ? c->events.FindType(MetaType::RangeMarker) : nullptr;
                        e && (e->value2 != 0) == end)
                        c->events.RemoveType(MetaType::RangeMarker);
        }
        chord->events.SetEvent(MetaType::RangeMarker, CString(), 0, end ? 1 : 0, 0);
    }
    section->UpdateMarkedRange();
    SetModifiedAndUpdate(1);
    return 1;
}

bool CPellarkDoc::HasMarkedRange() const
{
    // The empty document is tested first because GetCurrentSection can throw when there is no
    // current section.
    const CSystemArray* section = m_sections.IsEmpty() ? nullptr : GetCurrentSection();
    if (!section || section->IsEmpty()) return false;
    const CInstrumentDlg* d = section->GetCurrentPartDefinition();
    return d && d->m_markStart >= 0;
}

int CPellarkDoc::CopyMarkedArea()
{
    CSystemArray* section = GetCurrentSection();
    CInstrumentDlg* d = section->GetCurrentInstrumentDef();
    if (!d) return 0;
    const int first = d->m_markStart, last = d->m_markEnd;
    CInstrumentDlg& buffer = *m_defaultInstrument;
    buffer.CopyFrom(*d);
    buffer.m_markStart = first;
    buffer.m_markEnd = last;
    // The range holds chord places of the voice lists (as the marks set it).
    int copied = 0;
    for (int k = 0; k < 2; ++k) {
        nChordArray& to = buffer.GetVoice(k);
        const nChordArray& from = d->GetVoice(k);
        to.RemoveAll();
        to.SetOwning(true);
        if (first < 0 || first >= from.GetSize() || last < first) continue;
        // Both ends of the range count: with first = 2 and last = 5 in a voice of 4 chords, min
        // gives 3 and 3 - 2 + 1 = 2 chords are copied. A voice that ends before first stays empty
        // in the buffer.
        copied += to.CopyRange(from, first, std::min(last, from.GetSize() - 1) - first + 1);
    }
    d->ReleaseVoiceLists();
    NotifyStateChanged();
    return copied > 0;
}

int CPellarkDoc::PasteMarkedArea()
{
    CSystemArray* section = GetCurrentSection();
    if (m_defaultInstrument->m_voice1.IsEmpty()) return 0;
    CInstrumentDlg* d = section->GetCurrentPartDefinition();
    if (!d) return 0;
    // A part without a range of its own takes the copied one's places.
    if (d->m_markStart < 0) {
        d->m_markStart = m_defaultInstrument->m_markStart;
        d->m_markEnd = m_defaultInstrument->m_markEnd;
    }
    section->GetCurrentInstrumentDef();
    if (!section->DuplicateMarkedRange()) return 0;
    SetModifiedAndUpdate(1);
    return 1;
}

int CPellarkDoc::DeleteMarkedArea()
{
    if (!HasMarkedRange()) return 0;
    CSystemArray* section = GetCurrentSection();
    section->ClearMarkedRange();
    SetModifiedAndUpdate(1);
    return 1;
}

int CPellarkDoc::RemoveMarkedZone()
{
    if (!HasMarkedRange()) return 0;
    CSystemArray* section = GetCurrentSection();
    // The operation runs on the section first, then both voices of every part in every system are
    // compacted, not just the current part's.
    section->ApplyStaffOperation(StaffOperation::kClearRangeMarks);
    for (CStaveArray* system : *section)
        if (system)
            for (CInstrument* part : *system)
                if (part) {
                    part->m_voice1.CompactSlots();
                    part->m_voice2.CompactSlots();
                }
    if (CInstrumentDlg* d = section->GetCurrentPartDefinition()) {
        d->m_markStart = -1;
        d->m_markEnd = 0;
    }
    SetModifiedAndUpdate(0);
    return 1;
}
