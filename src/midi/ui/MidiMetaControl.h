#pragma once
// "Midi controller  event": a MIDI controller event of the score, its
// controller type, value, text and height over the staff. The type's index
// is the controller code the event builder reads.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

class CMetaEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class CMidiMetaControl : public CDialogBg {
public:
    explicit CMidiMetaControl(QWidget* parent = nullptr);

    // Exchanged with the controls: the type index (-1 none), the value
    // 0..127, the vertical step and the event's text (the type's name).
    int m_type = -1;
    int m_value = 0;
    int m_step = 0;
    CString m_text;
    // "Reset Midi controls font" was pressed.
    bool m_resetFont = false;

    // The type names, by controller code.
    static const QStringList& TypeNames();
    static constexpr int kPatchType = 12;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void ShowValue();
    void OnResetPatch();

    QComboBox* m_types = nullptr;
    QSlider* m_valueSlider = nullptr;
    QLineEdit* m_valueShown = nullptr;
    QLabel* m_typeText = nullptr;
    QSlider* m_stepSlider = nullptr;
};

// Opens a MIDI controller event: the type goes to value 2, the value to
// value 3 and the step (of the staff kind which) to value 1. 1 after OK;
// resetFont, when given, tells whether the MIDI controls font is to be reset.
int EditMidiControllerEvent(CMetaEvent& event, int which, QWidget* parent, bool* resetFont = nullptr);
