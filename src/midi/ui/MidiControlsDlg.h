#pragma once
// The MIDI settings of an instrument: the "MIDI" page of the instrument
// properties (patch, transposition, controller values, switches) and the
// "Midi controllers" dialog of its echo and bourdon octaves.
#include "framework/ui/DialogBase.h"
#include "model/instruments/MIDIControllers.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QSlider;
class QSpinBox;

// "Midi controllers": the echo and bourdon values, on a copy until OK.
class CMoreMidiControlsDlg : public CDialogBg {
public:
    explicit CMoreMidiControlsDlg(const MIDIControllers& values, QWidget* parent = nullptr);
    // The values as the controls hold them.
    const MIDIControllers& Values() const { return m_values; }

protected:
    bool OnOK() override;

private:
    MIDIControllers m_values;
    QCheckBox* m_echoEnabled = nullptr;
    QCheckBox* m_octaveEnabled = nullptr;
    QLineEdit* m_patch = nullptr;
    QSlider* m_echoDelay = nullptr;
    QSlider* m_echoVolume = nullptr;
    QSpinBox* m_beginString = nullptr;
    QSpinBox* m_velocity = nullptr;
    QSpinBox* m_delay = nullptr;
    QSpinBox* m_bourdonChannel = nullptr;
    QSpinBox* m_echoChannel = nullptr;
    QSpinBox* m_echoOctave = nullptr;
};

// Runs "Midi controllers" on the echo and bourdon members of values, which
// take the dialog's values only after OK; true then.
bool EditMoreMidiControls(MIDIControllers& values, QWidget* parent = nullptr);

// The "MIDI" page over the settings it edits.
class MIDIControlsDlg : public CPropPageBg {
public:
    explicit MIDIControlsDlg(MIDIControllers* edited);

    // true: the edited settings into the page; false: the page's values back.
    void Exchange(bool toPage);
    // The "Defaults" button.
    void OnDefaults();
    // The "Echo && Diapasons" button.
    void OnEditMore();
    // The patch button.
    void OnChoosePatch();
    // The program the page shows, chosen but not yet given back.
    int Program() const { return m_values.m_program; }

protected:
    void OnInitDialog() override;

private:
    struct SliderRow {
        int minimum, maximum, tick;
        std::function<int(const MIDIControllers&)> get;
        std::function<void(MIDIControllers&, int)> set;
        QSlider* slider = nullptr;
        QSpinBox* edit = nullptr;
    };
    void ToControls();
    void FromControls();

    MIDIControllers* m_edited;
    MIDIControllers m_values; // the page's values
    std::vector<SliderRow> m_rows;
    std::vector<std::pair<QCheckBox*, BOOL MIDIControllers::*>> m_checks;
    QLineEdit* m_patch = nullptr;
    QSpinBox* m_transpose = nullptr;
};

// Gives the instrument properties sheet its "MIDI" page.
void InstallInstrumentSheetMidiPage();
