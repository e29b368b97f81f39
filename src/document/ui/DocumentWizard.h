#pragma once
// The new-document wizard: "Book generation wizard" (the document's book
// settings, templates) and the section page that builds the new section.
// The same sheet adds a section to an open document.
#include "document/ui/WizardSection.h"
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

#include <memory>

class CPellarkDoc;
class CSystemArray;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDocWizardPage : public CPropPageBg {
public:
    CDocWizardPage();

    // direction 1: the document's values into the page's members; 0: the
    // members into the document.
    void UpdateControls(int direction);

    void OnEditTitleBlock();
    void OnEditAuthorBlock();
    void OnBrowseImage();
    void OnFonts();
    void OnMoreProperties();
    void OnSaveTemplate();
    void OnLoadTemplate();

    bool OnKillActive() override;
    void OnDestroy() override;

    // Set by the sheet.
    int m_newDocument = 1;
    CWizardSection* m_sectionPage = nullptr;
    CPellarkDoc* m_doc = nullptr;

    int m_alternateMargins = 0;
    CString m_titlePicture;
    int m_leftMargin = 0;
    int m_orientation = -1;
    CString m_bookTitle, m_bookAuthor;
    int m_printTitlePage = 0;
    int m_printContents = 0;
    int m_frame = -1;
    int m_topMargin = 0;
    int m_printAllSections = 0;
    int m_newPageOnNewSection = 0;
    int m_proportionalSpacing = 0;

protected:
    void OnInitDialog() override;

private:
    // The members into the controls (save false) or the controls into them.
    void UpdateData(bool save);
    void EditBlock(bool title);

    QPushButton* m_loadTemplate;
    QCheckBox *m_alternate, *m_printTitle, *m_printToc, *m_printAll, *m_newPage, *m_proportional;
    QLineEdit *m_picture, *m_title, *m_author;
    QSpinBox *m_left, *m_top;
    QRadioButton *m_portrait, *m_landscape;
    QComboBox* m_frameList;
};

class CDocumentWizard : public CPropSheetBg {
public:
    // addSection false: a new document's wizard; true: a further section.
    CDocumentWizard(CPellarkDoc* doc, bool addSection);

    CDocWizardPage& DocumentPage() { return *m_documentPage; }
    CWizardSection& SectionPage() { return *m_sectionPage; }
    // After OK: the section the wizard built (the caller owns it).
    std::unique_ptr<CSystemArray> TakeSection() { return m_sectionPage->TakeSection(); }

private:
    CDocWizardPage* m_documentPage;
    CWizardSection* m_sectionPage;
    CPellarkDoc* m_doc;
};

// Runs the wizard on doc: the section built, or null when cancelled. The
// document's wizard hook.
CSystemArray* RunDocumentWizardDialog(CPellarkDoc& doc, QWidget* parent = nullptr);
