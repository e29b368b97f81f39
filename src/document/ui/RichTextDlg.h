#pragma once
// "Rich Text Editor": one RTF text edited with the formatting toolbar, OK
// and Cancel. Set the text, run the dialog, read the text back on OK.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

class CRTFPreface;
class CTrackText;
class CRichTextEditor;

class CRichTextDlg : public CDialogBg {
public:
    explicit CRichTextDlg(QWidget* parent = nullptr);

    CRichTextEditor* Editor() const { return m_editor; }

    int m_readOnly = 0;
    // The plain text's length when OK was pressed: 0 is an empty edit, even
    // one that still holds formatting.
    int m_textLength = 0;
    CString m_rtf;

    // Edits preface; 1 when the text was stored (OK on a preface that is not
    // read-only), else 0.
    static int EditPreface(CRTFPreface& preface, QWidget* parent = nullptr);
    // Edits the RTF text of a page block; 1 after OK (an emptied edit clears
    // the text), else 0.
    static int EditRichText(CTrackText& block, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    CRichTextEditor* m_editor = nullptr;
};
