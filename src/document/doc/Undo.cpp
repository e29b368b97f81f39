#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "model/commands/CursorOperations.h"
#include "model/score/StaffCounts.h"

namespace {

void CopyBlockFont(CTrackText& to, const CTrackText& from)
{
    to.m_font = from.m_font;
    to.m_font.SetLogFont(from.m_font.m_lf);
}

// Where the user was in a section; put back as deep as the snapshot allows.
struct UserPlace {
    int system = -1, part = -1, staff = -1;
    CPoint cursor{-1, -1};
    bool haveCursor = false;
};

UserPlace PlaceIn(const CSystemArray& section)
{
    UserPlace place;
    place.system = section.m_currentSystem;
    if (place.system < 0 || place.system >= section.GetSize() || !section.GetAt(place.system)) return place;
    CStaveArray* s = section.GetAt(place.system);
    place.part = s->m_currentPart;
    if (place.part < 0 || place.part >= s->GetSize() || !s->GetAt(place.part)) return place;
    CInstrument* p = s->GetAt(place.part);
    place.staff = p->m_currentStaff;
    if (place.staff >= 0 && place.staff < p->GetSize() && p->GetAt(place.staff)) {
        place.cursor = p->GetAt(place.staff)->m_cursor;
        place.haveCursor = true;
    }
    return place;
}

void PutBack(CPellarkDoc& doc, const UserPlace& place, CSystemArray& restored)
{
    SetCurrentPlace(restored, place.system, place.part, place.staff);
    try {
        // Without a staff to note (an empty section) the snapshot keeps its own cursor.
        if (CClef* now = place.haveCursor ? doc.GetCurrentStave() : nullptr) now->m_cursor = place.cursor;
    } catch (const CInvalidArgException&) {
        // The snapshot's own position does not lead to a staff: leave it.
    }
}

} // namespace

// The rest of a whole-document step: every other section, at its place,
// and the settings as they were.
struct CPellarkDoc::DocumentRest : CSnapshotRest {
    std::vector<std::unique_ptr<CSectionSnapshot>> sections; // the current one's slot empty
    int current = 0;
    CDocumentSettings settings;
};

int CPellarkDoc::PushUndo()
{
    m_redo.RemoveAll();
    return GetCurrentSection()->PushUndo(m_undo);
}

std::unique_ptr<CSectionSnapshot> CPellarkDoc::TakeSnapshot(UndoStep step)
{
    if (step == UndoStep::kNone || m_sections.IsEmpty()) return nullptr;
    CSystemArray* section = nullptr;
    try {
        section = GetCurrentSection();
    } catch (const CInvalidArgException&) {
        return nullptr; // no current section to keep
    }
    if (!section) return nullptr;
    CUndoSectionArray taken(1);
    section->PushUndo(taken);
    if (taken.IsEmpty()) return nullptr;
    std::unique_ptr<CSectionSnapshot> snapshot = taken.Take(0);
    if (step == UndoStep::kDocument) {
        auto rest = std::make_unique<DocumentRest>();
        rest->current = m_sections.m_current;
        rest->settings = m_settings;
        for (int i = 0; i < m_sections.GetSize(); ++i) {
            CSystemArray* other = m_sections.GetAt(i);
            if (i != m_sections.m_current && other) {
                other->PushUndo(taken);
                rest->sections.push_back(taken.Take(0));
            } else {
                rest->sections.push_back(nullptr);
            }
        }
        snapshot->SetRest(std::move(rest));
    }
    return snapshot;
}

void CPellarkDoc::BeginEdit(UndoStep step)
{
    m_pendingUndo.reset();
    if (m_undo.m_capacity <= 0) return;
    std::unique_ptr<CSectionSnapshot> snapshot = TakeSnapshot(step);
    if (!snapshot) return;
    m_pendingUndo = std::make_unique<CUndoSectionArray>(1);
    m_pendingUndo->Push(std::move(snapshot));
}

void CPellarkDoc::EndEdit(bool changed)
{
    if (!changed) {
        m_pendingUndo.reset();
        return;
    }
    KeepEditStep();
    SetModifiedFlag();
}

void CPellarkDoc::KeepEditStep()
{
    const std::unique_ptr<CUndoSectionArray> pending = std::move(m_pendingUndo);
    if (!pending || pending->IsEmpty()) return;
    m_undo.Push(pending->Take(0));
    m_redo.RemoveAll();
}

void CPellarkDoc::RestoreDocument(std::unique_ptr<CSectionSnapshot> step)
{
    auto* rest = dynamic_cast<DocumentRest*>(step->Rest());
    // Every section must read back before any is replaced.
    if (!rest || !step->Section()) return;
    const int n = static_cast<int>(rest->sections.size());
    if (rest->current < 0 || rest->current >= n) return;
    for (int i = 0; i < n; ++i)
        if (i != rest->current && (!rest->sections[i] || !rest->sections[i]->Section())) return;
    const int index = m_sections.m_current;
    const UserPlace place = PlaceIn(*GetCurrentSection());
    m_redo.Push(TakeSnapshot(UndoStep::kDocument));
    // The zoom is the view's, not the edit's.
    const int zoom = m_settings.m_pageSettings.m_zoom;
    m_settings = rest->settings;
    m_settings.m_pageSettings.m_zoom = zoom;
    m_sections.RemoveAll();
    for (int i = 0; i < n; ++i) {
        CSystemArray* section = (i == rest->current ? step->Take() : rest->sections[i]->Take()).release();
        section->m_position = i;
        m_sections.Add(section);
    }
    m_sections.m_current = rest->current;
    // Elsewhere than the section the user is in, its own place stands.
    if (index == rest->current) PutBack(*this, place, *GetCurrentSection());
    m_modified = true;
}

void CPellarkDoc::OnEditUndo()
{
    if (m_undo.IsEmpty()) return;
    if (m_undo.SnapshotAt(0)->Rest()) {
        RestoreDocument(m_undo.Take(0));
        return;
    }
    std::unique_ptr<CSystemArray> snapshot = m_undo.Detach(0);
    if (!snapshot) return;
    const int index = m_sections.m_current;
    CSystemArray* current = GetCurrentSection();
    const UserPlace place = PlaceIn(*current);
    current->PushUndo(m_redo);
    m_sections.SetAt(index, snapshot.release());
    CSystemArray* restored = GetCurrentSection();
    restored->m_position = index;
    PutBack(*this, place, *restored);
    m_modified = true;
}

void CPellarkDoc::OnEditRedo()
{
    if (m_redo.IsEmpty()) return;
    // The snapshots move between the stacks as stored; only the one that
    // becomes the section is read back.
    std::unique_ptr<CSectionSnapshot> snapshot = m_redo.Take(0);
    if (m_undo.m_capacity <= 0) return;
    m_undo.Push(std::move(snapshot));
    const int redoBefore = m_redo.GetSize();
    OnEditUndo();
    // Only the copy this undo made goes back: a snapshot that did not read
    // left the section and the redo stack as they were.
    if (m_redo.GetSize() > redoBefore) m_undo.Push(m_redo.Take(0));
}

int CPellarkDoc::OnCopySection(CUndoSectionArray& buffer)
{
    return GetCurrentSection()->PushUndo(buffer);
}

void CPellarkDoc::OnPasteSection(CUndoSectionArray& buffer)
{
    if (buffer.IsEmpty()) return;
    const bool reformat =
        ShowMessage(CString("Reformat data to match this document?"), CString(), kPromptYesNo) == kAnswerYes;
    // The paste leaves the current section, as a section switch does: a
    // section in linear mode goes back to its page layout first.
    if (m_settings.m_linearMode) {
        if (CSystemArray* leaving = GetCurrentSection()) leaving->Reflow(0, 20);
        m_settings.m_linearMode = 0;
    }
    while (!buffer.IsEmpty()) {
        std::unique_ptr<CSystemArray> pasted = buffer.Detach(0);
        if (!pasted) break;
        if (reformat) CopyPageSettings(*pasted, *GetCurrentSection());
        m_sections.m_current += 1;
        m_sections.InsertAt(m_sections.m_current, pasted.release());
    }
    for (int i = 0; i < m_sections.GetSize(); ++i)
        if (m_sections.GetAt(i)) m_sections.GetAt(i)->m_position = i;
    // The snapshots belong to the section that was current before.
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    m_modified = true;
}

void CPellarkDoc::CopyPageSettings(CSystemArray& target, const CSystemArray& source)
{
    CopyBlockFont(target.m_titleBlock, source.m_titleBlock);
    CopyBlockFont(target.m_commentsBlock, source.m_commentsBlock);
    CopyBlockFont(target.m_authorBlock, source.m_authorBlock);
    target.m_stavesPerPage = source.m_stavesPerPage;
    const int n = std::min(target.m_definitions.GetSize(), source.m_definitions.GetSize());
    for (int i = 0; i < n; ++i)
        if (target.GetDefinition(i) && source.GetDefinition(i))
            CInstrumentDlg::CopySettings(*target.GetDefinition(i), *source.GetDefinition(i));
    // The staves follow their definitions' new layout, in the current section or not.
    SettleStaffCounts(target);
}
