#pragma once
// "Session options": the preferences of the program. The dialog shows the
// application's preferences; OK takes the controls' values into them (the
// caller saves), Cancel leaves them. What its buttons choose (folders,
// programs, colours, the default instrument, the root folder) is done at
// once, whichever way the dialog ends.
#include "framework/ui/DialogBase.h"

#include <functional>
#include <string>
#include <vector>

class CCorvinTabApp;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CSessionOptionsDialog : public CDialogBg {
public:
    CSessionOptionsDialog(CCorvinTabApp& app, QWidget* parent = nullptr);

    // The names of the MIDI output devices, in device order (the machine's
    // devices unless a test gives its own).
    using DeviceNames = std::function<std::vector<std::string>()>;
    static void SetDeviceNames(DeviceNames names);

    // Buttons.
    void OnChooseTexture();
    void OnScreenColour();
    void OnPageColour();
    void OnDefaultInstrument();
    void OnTitleFont();
    void OnResetRoot();
    void OnLoadInstrumentDatabase();
    void OnSetMidiToWav();
    void OnSetXmlPath();
    void OnSetTypesetter();
    void OnSetTemplatesPath();

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    // The preferences into the controls (save false), or back.
    void UpdateData(bool save);

    CCorvinTabApp& m_app;
    QCheckBox *m_openLast, *m_useTexture, *m_patterned, *m_trackers;
    QSpinBox *m_undo, *m_zoom;
    QComboBox* m_midiOut;
    QLineEdit *m_texture, *m_midiToWav, *m_xmlPath, *m_typesetter, *m_templatesPath;
    QLabel *m_root, *m_database;
};
