#pragma once
// "Title page & print settings": the title page's picture, texts, frame and
// what of the front matter is printed. EditTitlePageSettings fills it from
// the title page and, on OK, copies it back.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

class CTitlePage;
class CTrackText;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CTitlePageDlg : public CDialogBg {
public:
    explicit CTitlePageDlg(CTitlePage* page, QWidget* parent = nullptr);

    CString m_pictureFile;
    int m_percent = 100;
    bool m_printTitlePage = false, m_printContents = false, m_printDate = false;
    CString m_mainTitle, m_author, m_publisher, m_contentsHeader;
    int m_frameKind = -1;
    bool m_twoColumns = false, m_printPreface = false, m_pageNumbers = false, m_indexPositions = false;
    bool m_rtf = false, m_excludeMetadata = false;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void ReadControls();
    void WriteControls();
    void EditBlock(CTrackText& block, CString& text);
    void ChoosePicture();
    void EnableContents();

    CTitlePage* m_page;
    QLineEdit *m_pictureEdit = nullptr, *m_titleEdit = nullptr, *m_authorEdit = nullptr;
    QLineEdit *m_publisherEdit = nullptr, *m_headerEdit = nullptr;
    QSpinBox* m_percentSpin = nullptr;
    QComboBox* m_frame = nullptr;
    QCheckBox *m_titleBox = nullptr, *m_contentsBox = nullptr, *m_dateBox = nullptr, *m_columnsBox = nullptr;
    QCheckBox *m_prefaceBox = nullptr, *m_numbersBox = nullptr, *m_indexBox = nullptr, *m_rtfBox = nullptr;
    QCheckBox* m_excludeBox = nullptr;
};

// Runs the dialog on the title page; true after OK, when the values are
// back in the page and its picture loaded again from its file.
bool EditTitlePageSettings(CTitlePage& page, QWidget* parent = nullptr);
