#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "model/commands/CursorOperations.h"

namespace {

void CopyBlockFont(CTrackText& to, const CTrackText& from)
{
    to.m_font = from.m_font;
    to.m_font.SetLogFont(from.m_font.m_lf);
}

} // namespace

int CPellarkDoc::PushUndo()
{
    m_redo.RemoveAll();
    return GetCurrentSection()->PushUndo(m_undo);
}

void CPellarkDoc::BeginEdit(bool snapshot)
{
    m_pendingUndo.reset();
    if (!snapshot || m_undo.m_capacity <= 0 || m_sections.IsEmpty()) return;
    CSystemArray* section = nullptr;
    try {
        section = GetCurrentSection();
    } catch (const CInvalidArgException&) {
        return; // no current section to keep
    }
    auto pending = std::make_unique<CUndoSectionArray>(1);
    if (section && section->PushUndo(*pending) && !pending->IsEmpty()) m_pendingUndo = std::move(pending);
}

void CPellarkDoc::EndEdit(bool changed)
{
    const std::unique_ptr<CUndoSectionArray> pending = std::move(m_pendingUndo);
    if (!changed) return;
    if (pending && !pending->IsEmpty()) {
        m_undo.Push(pending->Take(0));
        m_redo.RemoveAll();
    }
    SetModifiedFlag();
}

void CPellarkDoc::OnEditUndo()
{
    if (m_undo.IsEmpty()) return;
    std::unique_ptr<CSystemArray> snapshot = m_undo.Detach(0);
    if (!snapshot) return;
    const int index = m_sections.m_current;
    CSystemArray* current = GetCurrentSection();
    // Where the user was; restored as deep as the snapshot allows.
    const int system = current->m_currentSystem;
    int part = -1, staff = -1;
    CPoint cursor(-1, -1);
    bool haveCursor = false;
    if (system >= 0 && system < current->GetSize() && current->GetAt(system)) {
        CStaveArray* s = current->GetAt(system);
        part = s->m_currentPart;
        if (part >= 0 && part < s->GetSize() && s->GetAt(part)) {
            CInstrument* p = s->GetAt(part);
            staff = p->m_currentStaff;
            if (staff >= 0 && staff < p->GetSize() && p->GetAt(staff)) {
                cursor = p->GetAt(staff)->m_cursor;
                haveCursor = true;
            }
        }
    }
    current->PushUndo(m_redo);
    m_sections.SetAt(index, snapshot.release());
    CSystemArray* restored = GetCurrentSection();
    restored->m_position = index;
    SetCurrentPlace(*restored, system, part, staff);
    try {
        // Without a staff to note (an empty section) the snapshot keeps its own cursor.
        if (CClef* now = haveCursor ? GetCurrentStave() : nullptr) now->m_cursor = cursor;
    } catch (const CInvalidArgException&) {
        // The snapshot's own position does not lead to a staff: leave it.
    }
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
}
