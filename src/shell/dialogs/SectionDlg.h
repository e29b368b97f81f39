#pragma once
// "Section properties": a section's texts, tempo, movement, metre, key and
// layout values. The command fills m_values from the section and writes them
// back after OK; the "..." buttons edit the section's text blocks in place.
#include "framework/ui/DialogBase.h"
#include "model/commands/SectionCommands.h"

class CPellarkDoc;
class CSystemArray;
class CTrackText;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CSectionDlg : public CDialogBg {
public:
    // section and doc may be null: the buttons that need them are disabled.
    CSectionDlg(CSystemArray* section, CPellarkDoc* doc, QWidget* parent = nullptr);

    SectionProperties m_values;
    int m_resetAllOffsets = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void EditBlock(QWidget* edit, CTrackText& block);
    void ApplyAuthorToAllSections();
    void ReadControls();

    CSystemArray* m_section;
    CPellarkDoc* m_doc;
    QLineEdit *m_title = nullptr, *m_author = nullptr, *m_endText = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QSpinBox *m_tempo = nullptr, *m_beats = nullptr, *m_beatValue = nullptr, *m_alterations = nullptr,
             *m_leftOffset = nullptr, *m_barOffset = nullptr, *m_staves = nullptr;
    QComboBox *m_tempoNote = nullptr, *m_movement = nullptr, *m_mode = nullptr, *m_keyLetter = nullptr,
              *m_keyAccidental = nullptr;
    QRadioButton *m_flat = nullptr, *m_sharp = nullptr;
    QCheckBox *m_minor = nullptr, *m_midiRepeats = nullptr, *m_resetOffsets = nullptr, *m_pageBreak = nullptr,
              *m_noContents = nullptr;
};

// Runs the dialog on a section of doc and writes the values back: true
// after OK. The all-sections offset reset is handed back in resetAllOffsets.
bool RunSectionProperties(QWidget* parent, CSystemArray& section, CPellarkDoc& doc, bool& resetAllOffsets);
