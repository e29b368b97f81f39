#pragma once
// "Insert new tempo": a number on a slider with its value beside it. The
// same dialog asks for any single number (bars, staves, a section's place):
// the caller sets the caption, the range and the value.
#include "framework/ui/DialogBase.h"

#include <QString>

class QSlider;
class QSpinBox;

class CTempoDlg : public CDialogBg {
public:
    explicit CTempoDlg(QWidget* parent = nullptr);

    int m_tickFrequency = 10;
    // Shown as the window's title; empty keeps "Insert new tempo".
    QString m_caption;
    int m_minimum = 20;
    int m_maximum = 300;
    int m_value = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QSlider* m_slider = nullptr;
    QSpinBox* m_edit = nullptr;
};
