#pragma once
// The undo snapshot of one edit of the current section.
#include "document/doc/PellarkDoc.h"

// The snapshot of an edit: taken before the change, kept on the undo stack
// only when the edit says it changed something. Inside an edit that holds
// its own snapshot (a command of the window) it takes none: that one step
// undoes the whole command.
class CPellarkDoc::EditScope {
public:
    explicit EditScope(CPellarkDoc& doc) : m_doc(doc), m_before(1)
    {
        if (!m_doc.m_pendingUndo) m_doc.GetCurrentSection()->PushUndo(m_before);
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;
    ~EditScope()
    {
        if (!m_changed || m_before.IsEmpty()) return;
        m_doc.m_redo.RemoveAll();
        m_doc.m_undo.Push(m_before.Take(0));
    }
    template <class T> T Changed(T result)
    {
        m_changed = m_changed || static_cast<bool>(result);
        return result;
    }

private:
    CPellarkDoc& m_doc;
    CUndoSectionArray m_before;
    bool m_changed = false;
};
