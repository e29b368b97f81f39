#pragma once
// The small dialogs of the document's and the view's commands: transposing,
// an octave range, a bourdon's tuning, the voice split, slurs and the page
// reformatting. Each holds its values as public members that the command
// fills before and reads after OK; the dialog changes nothing itself.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"
#include "shell/dialogs/DialogFields.h"

#include <vector>

class CPageDlg;
class CTabInstrument;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "C5" for MIDI 60.
QString MidiNoteName(int midi);

// A pitch spelled for the pitch lists: its name's letter, the octave
// (pitch / 12), '#', 'b' or a blank, and the pitch in the model's scale.
struct SpelledPitch {
    char letter = 0;
    unsigned char octave = 0;
    char accidental = ' ';
    unsigned char stored = 0;
};
// Writes the spelling of MIDI pitch into records[index]; 0 when index is not
// a record of the array (nothing written), else 1.
int SpellPitch(int pitch, size_t index, std::vector<SpelledPitch>& records);

class CTransposeDlg : public CDialogBg {
public:
    explicit CTransposeDlg(QWidget* parent = nullptr);
    int m_halfSteps = 0;
    int m_adjustTablature = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QSpinBox* m_stepsBox = nullptr;
    QCheckBox* m_adjustBox = nullptr;
};

// "Transpose notes by one octave": the notes above (0) or below (1) a pitch.
class COctaveDlg : public CDialogBg {
public:
    static constexpr int kLowestShown = 8, kLowestTaken = 12;
    explicit COctaveDlg(QWidget* parent = nullptr);
    int m_direction = 0;
    int m_midi = 60;
    QString m_noteName;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QRadioButton *m_above = nullptr, *m_below = nullptr;
    QSpinBox* m_midiBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};

// "Modify string tuning": a new pitch for one course of an instrument.
class CBourdonTuningDlg : public CDialogBg {
public:
    explicit CBourdonTuningDlg(const CTabInstrument* instrument, QWidget* parent = nullptr);
    int m_course = -1;
    int m_midi = 60;
    int m_allSections = 0;
    QString m_noteName;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void ShowCourse(int course);
    const CTabInstrument* m_instrument;
    QComboBox* m_courseBox = nullptr;
    QSpinBox* m_midiBox = nullptr;
    QCheckBox* m_allBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};

// "Parse voices ": where a voice splits into two.
class CAnalyzeVoicesDlg : public CDialogBg {
public:
    explicit CAnalyzeVoicesDlg(QWidget* parent = nullptr);
    int m_splitPoint = 60;
    int m_highRange = 6;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QSpinBox *m_splitBox = nullptr, *m_rangeBox = nullptr;
    QLabel* m_splitName = nullptr;
};

class CSlurControlDlg : public CDialogBg {
public:
    explicit CSlurControlDlg(QWidget* parent = nullptr);
    int m_horizontal = 1;
    int m_vertical = 7; // 0..14, shown as -7..7
    int m_above = 0;
    int m_downwards = 0;
    int m_type = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    dialogfields::ShownSlider m_horizontalSlider, m_verticalSlider;
    QCheckBox *m_aboveBox = nullptr, *m_downBox = nullptr;
    QComboBox* m_typeBox = nullptr;
};

// "Page formatting".
class CReformatPageDlg : public CDialogBg {
public:
    explicit CReformatPageDlg(QWidget* parent = nullptr);
    int m_spacing = 100;
    int m_stavesPerPage = 5;
    int m_titleAlignment = 2;
    int m_authorAlignment = 1;
    int m_commentsAlignment = 0;
    int m_reformatStaves = 0;
    int m_allSections = 0;
    // "Page format" writes the printer's orientation and paper here.
    CPageDlg* m_page = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void EnableSliders();
    void OnPageFormat();
    dialogfields::ShownSlider m_spacingSlider, m_stavesSlider;
    QComboBox *m_titleBox = nullptr, *m_authorBox = nullptr, *m_commentsBox = nullptr;
    QCheckBox *m_reformatBox = nullptr, *m_allBox = nullptr;
};
