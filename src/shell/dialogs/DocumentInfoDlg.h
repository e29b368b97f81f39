#pragma once
// "Document information": the document's descriptive texts, each with the
// settings of its page block, the pictures folder and the related files,
// and the way to the title page, the facsimile list and the page settings.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

#include <array>

class CDocumentSettings;
class CPellarkDoc;
class CTrackText;
class QLineEdit;
class QPushButton;

class CDocumentInfoDlg : public CDialogBg {
public:
    // doc, when given, is what "Page settings" opens on.
    CDocumentInfoDlg(CDocumentSettings& settings, CPellarkDoc* doc, QWidget* parent = nullptr);

    QString m_versionText;

    void reject() override;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    // The edits into the settings' working texts and back.
    void ReadControls();
    void WriteControls();
    void EditBlock(CTrackText& block, CString& text);
    void PickImagesFolder();
    void EnterImagesUrl();
    void BrowseFile(CString& path, const QString& extension);

    CDocumentSettings& m_settings;
    CPellarkDoc* m_doc;
    std::array<CString, 3> m_savedPaths;
    QLineEdit *m_title = nullptr, *m_author = nullptr, *m_sources = nullptr, *m_header = nullptr;
    QLineEdit *m_entabulator = nullptr, *m_copyright = nullptr;
    QLineEdit *m_images = nullptr, *m_pdf = nullptr, *m_xmlTable = nullptr;
};

// Runs the dialog on the document's settings; true after OK.
bool RunDocumentInformation(CPellarkDoc& doc, QWidget* parent = nullptr);
