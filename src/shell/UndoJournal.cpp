#include "shell/UndoJournal.h"

#include "document/doc/PellarkDoc.h"

namespace {

const CSectionSnapshot* Top(const CUndoSectionArray& stack)
{
    return stack.IsEmpty() ? nullptr : stack.SnapshotAt(0);
}

// Keeps names as long as the stack, dropping the oldest or naming unknown ones.
void Fit(QStringList& names, int count, const QString& unknown)
{
    while (names.size() > count) names.removeLast();
    while (names.size() < count) names.append(unknown);
}

} // namespace

void CUndoJournal::Sync(const CPellarkDoc* doc, const QString& name, bool undo, bool redo)
{
    if (!doc) return;
    State& s = m_docs[doc];
    const int undoCount = doc->m_undo.GetSize(), redoCount = doc->m_redo.GetSize();
    const CSectionSnapshot* undoTop = Top(doc->m_undo);
    if (undo || redo) {
        // Steps moved from one stack to the other, newest first.
        QStringList& from = undo ? s.undo : s.redo;
        QStringList& to = undo ? s.redo : s.undo;
        const int moved = undo ? s.undoCount - undoCount : s.redoCount - redoCount;
        for (int i = 0; i < moved && !from.isEmpty(); ++i) to.prepend(from.takeFirst());
    } else if (undoTop != s.undoTop && undoCount > 0) {
        // New steps stand above the one that was newest.
        int fresh = 0;
        while (fresh < undoCount && doc->m_undo.SnapshotAt(fresh) != s.undoTop) ++fresh;
        for (int i = 0; i < fresh; ++i) s.undo.prepend(name);
        if (redoCount == 0) s.redo.clear();
    }
    Fit(s.undo, undoCount, kTyping);
    Fit(s.redo, redoCount, kTyping);
    s.undoTop = undoTop;
    s.redoTop = Top(doc->m_redo);
    s.undoCount = undoCount;
    s.redoCount = redoCount;
}

QStringList CUndoJournal::UndoNames(const CPellarkDoc* doc)
{
    // Steps the keys made since the last command.
    Sync(doc, kTyping);
    return doc ? m_docs[doc].undo : QStringList();
}

QStringList CUndoJournal::RedoNames(const CPellarkDoc* doc)
{
    Sync(doc, kTyping);
    return doc ? m_docs[doc].redo : QStringList();
}
