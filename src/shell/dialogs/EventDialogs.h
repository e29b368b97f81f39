#pragma once
// The dialogs that edit one meta-event of a chord. Each holds the values it
// edits as public members: the editor fills them, runs the dialog and reads
// them back after OK. The dialog itself changes nothing in the model.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"
#include "shell/dialogs/DialogFields.h"

class dfLogFont;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Legato control". The caller hands the two line heights as 0..14; the
// dialog shows them as -7..7 and they are read back so (the caller adds 7).
class LegatoDlg : public CDialogBg {
public:
    explicit LegatoDlg(QWidget* parent = nullptr);
    int m_beginLine = 7;
    int m_endingLine = 7;
    int m_steps = 0;
    int m_depth = 0;
    CString m_text;
    int m_wavy = 0;
    int m_deleteMe = 0;
    int m_undoOffset = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    dialogfields::ShownSlider m_begin, m_ending, m_stepsSlider, m_depthSlider;
    QLineEdit* m_textEdit = nullptr;
    QCheckBox *m_wavyBox = nullptr, *m_deleteBox = nullptr, *m_undoBox = nullptr;
};

class CTimeSignatureDlg : public CDialogBg {
public:
    explicit CTimeSignatureDlg(QWidget* parent = nullptr);
    int m_beats = 4;
    int m_beatValue = 4;
    int m_symbol = 0; // "Format 4/4 && 2/2"
    int m_visible = 1;
    int m_numeratorOnly = 0;
    int m_verticalShift = 0;
    int m_deleteMe = 0;
    int m_size = 80; // percent
    // The signature font, chosen by "Signature Font"; none: the button does nothing.
    dfLogFont* m_font = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QSpinBox *m_beatsBox = nullptr, *m_valueBox = nullptr;
    QCheckBox *m_symbolBox = nullptr, *m_visibleBox = nullptr, *m_shortBox = nullptr, *m_shiftBox = nullptr,
              *m_deleteBox = nullptr;
    dialogfields::ShownSlider m_sizeSlider;
};

// "Figured bass".
class CContinuoDlg : public CDialogBg {
public:
    static constexpr int kMaxText = 24;
    explicit CContinuoDlg(QWidget* parent = nullptr);
    CString m_text; // lines separated by carriage returns
    int m_above = 0;
    int m_space = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QCheckBox* m_aboveBox = nullptr;
    QSpinBox* m_spaceBox = nullptr;
};

// "Clef change dialog": a clef and a key to insert at a slot.
class CClefChange : public CDialogBg {
public:
    explicit CClefChange(QWidget* parent = nullptr);
    int m_clef = -1;
    int m_raise = 0;
    int m_sharp = 0; // 0 "Bemol", 1 "Sharp"
    int m_alterations = 0;
    int m_keyLetter = -1;
    int m_minor = 0;
    int m_keyAccidental = -1;
    int m_insertClef = 0;
    int m_insertKey = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QComboBox *m_clefBox = nullptr, *m_letterBox = nullptr, *m_accidentalBox = nullptr;
    QSpinBox *m_raiseBox = nullptr, *m_alterationsBox = nullptr;
    QRadioButton *m_flat = nullptr, *m_sharpButton = nullptr;
    QCheckBox *m_minorBox = nullptr, *m_clefCheck = nullptr, *m_keyCheck = nullptr;
};

// "Extended action dialog": endings, repeat navigation and the like.
class CEndingDlg : public CDialogBg {
public:
    explicit CEndingDlg(QWidget* parent = nullptr);
    CString m_text = u"First ending";
    int m_top = 6;
    int m_length = 4;
    int m_type = 0;
    static const QStringList& TypeNames();

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QLineEdit* m_textEdit = nullptr;
    QSpinBox *m_topBox = nullptr, *m_lengthBox = nullptr;
    QComboBox* m_typeBox = nullptr;
};

// "Crescendo", or "Rasgueado" when the mode is not 0.
class CCrescendo : public CDialogBg {
public:
    explicit CCrescendo(QWidget* parent = nullptr);
    int m_mode = 0;
    int m_horizontal = 0;
    int m_volume = 0; // -30..30
    int m_vertical = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    dialogfields::ShownSlider m_horizontalSlider, m_volumeSlider, m_verticalSlider;
};

// "Hyperlink metaevent".
class CMetaHyperlink : public CDialogBg {
public:
    explicit CMetaHyperlink(QWidget* parent = nullptr);
    int m_kind = 0;
    CString m_caption;
    CString m_url;
    int m_section = 1;
    int m_bar = 1;
    int m_fullUrl = 0;
    int m_sectionCount = 1; // the document's sections

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void EnableForKind();
    QComboBox* m_kindBox = nullptr;
    QLineEdit *m_captionEdit = nullptr, *m_urlEdit = nullptr;
    dialogfields::ShownSlider m_sectionSlider, m_barSlider;
    QCheckBox* m_fullUrlBox = nullptr;
};

// "Bracket properties".
class CMeta_LBracketDlg : public CDialogBg {
public:
    explicit CMeta_LBracketDlg(QWidget* parent = nullptr);
    int m_height = 1;
    int m_facesLeft = 0;
    int m_type = 0;
    int m_thickness = 1;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    dialogfields::ShownSlider m_heightSlider, m_thicknessSlider;
    QCheckBox* m_leftBox = nullptr;
    QComboBox* m_typeBox = nullptr;
};

// "Dynamic control". Choosing a dynamic sets its MIDI volume.
class CDynamicCtrl : public CDialogBg {
public:
    explicit CDynamicCtrl(QWidget* parent = nullptr);
    int m_volume = 70;
    int m_type = -1;
    int m_extent = 0;
    static int VolumeOf(int type) { return (type * 5 + 25) * 2; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    dialogfields::ShownSlider m_volumeSlider, m_extentSlider;
    QComboBox* m_typeBox = nullptr;
};
