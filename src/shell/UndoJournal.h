#pragma once
// The names of a document's undo and redo steps, newest first, for the
// drop-downs of the Undo and Redo buttons. The document keeps snapshots
// only; after every command the journal compares its stacks with what it
// saw last and names new undo steps after the command (or "Typing" for
// steps the view's keys made).
#include <QString>
#include <QStringList>

#include <map>

class CPellarkDoc;
class CSectionSnapshot;

class CUndoJournal {
public:
    // What the command named changed on doc's stacks; undo and redo say the
    // command was the Undo or Redo command.
    void Sync(const CPellarkDoc* doc, const QString& name, bool undo = false, bool redo = false);
    QStringList UndoNames(const CPellarkDoc* doc);
    QStringList RedoNames(const CPellarkDoc* doc);
    void Forget(const CPellarkDoc* doc) { m_docs.erase(doc); }
    static constexpr const char* kTyping = "Typing";

private:
    struct State {
        QStringList undo, redo;
        const CSectionSnapshot* undoTop = nullptr;
        const CSectionSnapshot* redoTop = nullptr;
        int undoCount = 0, redoCount = 0;
    };
    std::map<const CPellarkDoc*, State> m_docs;
};
