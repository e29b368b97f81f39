#pragma once
// "MIDI Play list": the MIDI files written from a document's sections, each
// played with the desktop's program for MIDI files. The window stays open
// beside the document windows; closing it deletes it.
#include "framework/ui/DialogBase.h"

#include <QStringList>

class CPellarkDoc;
class QListWidget;

class CMidiPlaylist : public CDialogBg {
public:
    // doc may be null (opened empty): "Create XHTML" then says so.
    explicit CMidiPlaylist(CPellarkDoc* doc, QWidget* frame);

    void SetDocument(CPellarkDoc* doc) { m_doc = doc; }
    // An entry of the list: its text and the file it plays.
    void AddEntry(const QString& text, const QString& path);
    const QStringList& Paths() const { return m_paths; }
    int m_selected = -1;

    void OnPlay();
    void OnCreateXhtml();

private:
    CPellarkDoc* m_doc;
    QWidget* m_frame;
    QStringList m_paths;
    QListWidget* m_list = nullptr;
};
