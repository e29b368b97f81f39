/*
 * Lets the user pick one whole number with a slider and a spin box that follow each other.
 * OnInitDialog fits the caller's range and value into both widgets, and OnOK carries the number
 * back into m_value.
 */
#include "framework/ui/TempoDlg.h"

#include <QFormLayout>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// What the value's edit takes, whatever the slider's range.
constexpr int kEditMinimum = 0;
constexpr int kEditMaximum = 500;
} // namespace

CTempoDlg::CTempoDlg(QWidget* parent) : CDialogBg(732, parent, kBitmapSmallPattern, RGB(240, 240, 240))
{
    setWindowTitle("Insert new tempo");
    auto* layout = new QVBoxLayout(this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setAccessibleName("Position");
    m_slider->setMinimumWidth(260);
    auto* form = new QFormLayout;
    m_edit = new QSpinBox(this);
    form->addRow("Value:", m_edit);
    layout->addWidget(m_slider);
    layout->addLayout(form);
    AddOkCancel(layout);
    // The two connections do not loop, because setting a value already held emits nothing.
    connect(m_slider, &QSlider::valueChanged, m_edit, &QSpinBox::setValue);
    connect(m_edit, &QSpinBox::valueChanged, this, [this](int v) {
        if (v >= m_slider->minimum() && v <= m_slider->maximum()) m_slider->setValue(v);
    });
}

void CTempoDlg::OnInitDialog()
{
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    // The default range stays 20 to 300, while -5 to 800 becomes 0 to 500. With the default range,
    // an m_value of 0 starts at 20.
    const int lo = std::max(m_minimum, kEditMinimum), hi = std::min(std::max(m_maximum, lo), kEditMaximum);
    m_slider->setRange(lo, hi);
    m_slider->setTickInterval(std::max(1, m_tickFrequency));
    m_edit->setRange(lo, hi);
    m_edit->setValue(std::clamp(m_value, lo, hi));
    m_slider->setValue(m_edit->value());
    m_edit->selectAll();
    m_edit->setFocus();
}

bool CTempoDlg::OnOK()
{
    // Digits still being typed count too, without leaving the edit first.
    m_edit->interpretText();
    m_value = m_edit->value();
    return true;
}
