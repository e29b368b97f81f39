#pragma once
// The controller of the document scope: the commands one open document
// answers (save, save as, close, importing MIDI, opening a facsimile) and
// the undo snapshot and modified flag around the table's edit commands.
#include "framework/ui/CommandRouter.h"

class CCorvinTabApp;
class CPellarkDoc;

class CDocumentController : public CCmdTarget, public CEditableDocument {
public:
    // app may be null: the edit bracket alone (the document's own commands
    // then do nothing).
    CDocumentController(CCorvinTabApp* app, CPellarkDoc& doc);

    CPellarkDoc& Document() const { return m_doc; }
    CEditableDocument* EditableDocument() override { return this; }
    void BeginEdit(bool snapshot) override;
    void EndEdit(bool changed) override;

private:
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();
    void OnImportMidiFile();
    void OnOpenFacsimileImage();
    void OnExportContentsXml();
    void OnExportWeb();
    bool OnEditPreface();
    bool OnEditSectionNotes();
    bool HasSectionNotes() const;
    bool OnNewSection();
    bool HasApplication() const { return m_app != nullptr; }

    CCorvinTabApp* m_app;
    CPellarkDoc& m_doc;
};
