#pragma once
// "System options": a system's indentations, names, numbering and bracket
// switches, its picture with its caption, its label and its formatted text
// box. The blocks are set by the caller; the buttons edit them in place.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

class CRTFTrackText;
class CStaveArray;
class CTrackText;
class DIBornament;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CSegOffsetDlg : public CDialogBg {
public:
    explicit CSegOffsetDlg(QWidget* parent = nullptr);

    CRTFTrackText* m_textBlock = nullptr;
    CTrackText* m_nameBlock = nullptr;
    DIBornament* m_picture = nullptr;

    int m_alignment = 0; // 0 "Top left", 1 "Bottom left", 2 "Centered"
    CString m_path;
    int m_size = 100;
    int m_leftIndent = 0;
    int m_rightIndent = 0;
    int m_printNames = 0;
    CString m_caption;
    int m_hide = 0;
    CString m_name;
    int m_restart = 0;
    int m_printTuning = 0;
    int m_noBracket = 0;
    // "Clear all" asks for the picture's placement to be cleared on OK.
    bool m_clearPlacement = false;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void OnGetPicture();
    void OnClearAll();
    void OnEditCaption();
    void OnEditName();
    void OnFormattedText();

    QRadioButton* m_align[3] = {};
    QLineEdit *m_pathEdit = nullptr, *m_captionEdit = nullptr, *m_nameEdit = nullptr;
    QSpinBox *m_sizeBox = nullptr, *m_leftBox = nullptr, *m_rightBox = nullptr;
    QCheckBox *m_namesBox = nullptr, *m_hideBox = nullptr, *m_restartBox = nullptr, *m_tuningBox = nullptr,
              *m_bracketBox = nullptr;
};

// Runs the dialog on a system: its values from the system, its picture, text
// and rich text blocks, and the label, which is also given to nameBlock; on
// OK the values go back and the result is 1, on Cancel nothing changes: 0.
int EditSystemOptions(QWidget* parent, CStaveArray& system, CTrackText& nameBlock);
