/*
 * Two dialogs that only collect choices. The chord dialog turns its rows into a list of steps:
 * "Stack and Resolve" appends the rows to the list and empties them, so a chain can be longer than
 * the rows on screen, and OK appends whatever is still there. The bar range dialog holds two
 * sliders and, when a handle is let go, moves it back to its own side of the other one.
 */
#include "shell/dialogs/TransformDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// ---- Chord transformations --------------------------------------------------

const QStringList& COperationDlg::OperationNames()
{
    // The position in this list is the code written into the steps and used by OperandRange.
    // Inserting or reordering a name changes the meaning of all codes behind it; StackRows also
    // relies on 0 being "Do nothing" and 1 being "Clone".
    static const QStringList names = {"Do nothing",
                                      "Clone",
                                      "Transpose - intervals by scale",
                                      "Transpose - 1/2 steps",
                                      "Flip",
                                      "Mirror",
                                      "Rotate",
                                      "Shift",
                                      "Cascade",
                                      "Amplify",
                                      "Tremoloize",
                                      "Rotate flags",
                                      "Dot flags",
                                      "Arpeggiate - up",
                                      "Arpeggiate - down",
                                      "Arpeggiate - up and down",
                                      "Arpeggiate - down and up"};
    return names;
}

// Equal limits, as for "Mirror", mean that the operation takes no operand. With 4 chords selected
// "Rotate" allows -4 to 4, and with none selected only 0. The default covers the transpositions,
// "Flip", "Amplify" and "Tremoloize".
std::pair<int, int> COperationDlg::OperandRange(int code, int selected)
{
    switch (code) {
    case 0:
    case 5: return {0, 0};
    case 1:
    case 8: return {0, 12};
    case 6:
    case 7: return {-selected, selected};
    case 11: return {-3, 3};
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: return {0, 7};
    default: return {-12, 12};
    }
}

COperationDlg::COperationDlg(QWidget* parent) : CDialogBg(687, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Chord transformations");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Operation", this), 0, 1);
    grid->addWidget(new QLabel("Operand", this), 0, 2);
    for (int r = 0; r < kRows; ++r) {
        Row& row = m_rows[r];
        const QString n = QString::number(r + 1);
        if (r > 0) grid->addWidget(new QLabel("Then:", this), r + 1, 0);
        row.operation = new QComboBox(this);
        row.operation->addItems(OperationNames());
        row.operation->setAccessibleName("Operation " + n);
        row.operand = new QSpinBox(this);
        row.operand->setAccessibleName("Operand " + n);
        row.preserve = new QCheckBox("Preserve", this);
        row.preserve->setAccessibleName("Preserve " + n);
        grid->addWidget(row.operation, r + 1, 1);
        grid->addWidget(row.operand, r + 1, 2);
        grid->addWidget(row.preserve, r + 1, 3);
        // The row number is captured by value, since the loop variable is gone by the time the
        // signal arrives.
        connect(row.operation, &QComboBox::currentIndexChanged, this, [this, r] { ApplyRange(r); });
    }
    layout->addLayout(grid);
    auto* stack = new QPushButton("Stack and Resolve >>", this);
    auto* clear = new QPushButton("Clear all", this);
    connect(stack, &QPushButton::clicked, this, [this] {
        StackRows();
        ClearRows();
    });
    // The rows and the operations stacked so far start again.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_steps.clear();
        ClearRows();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stack);
    buttons->addWidget(clear);
    layout->addLayout(buttons);
    AddOkCancel(layout);
}

// Narrowing the range also moves the operand into it: -5 under a transposition becomes 0 when the
// row is switched to "Clone".
void COperationDlg::ApplyRange(int row)
{
    const auto [lo, hi] = OperandRange(m_rows[row].operation->currentIndex(), m_selected);
    m_rows[row].operand->setRange(lo, hi);
}

void COperationDlg::OnInitDialog()
{
    m_steps.clear();
    for (Row& row : m_rows) {
        // Keeps the index change from calling ApplyRange. A fresh row so starts with -12 to 12,
        // while ClearRows leaves it with the 0 to 0 of "Do nothing".
        QSignalBlocker block(row.operation);
        row.operation->setCurrentIndex(0);
        row.operand->setRange(-12, 12);
        row.operand->setValue(0);
        row.preserve->setChecked(false);
    }
}

// Appends the rows from the top and stops at the first "Do nothing", so rows below a gap are
// ignored. "Transpose - 1/2 steps" by 5 with "Preserve" checked gives two steps, {1, 0} and {3,
// 5}.
void COperationDlg::StackRows()
{
    for (Row& row : m_rows) {
        const int code = row.operation->currentIndex();
        if (code <= 0) break;
        // Takes in a number still being typed before its value is read.
        row.operand->interpretText();
        // "Preserve" keeps the chords as they were in front of the result.
        if (row.preserve->isChecked()) m_steps.push_back({1, 0});
        m_steps.push_back({code, row.operand->value()});
    }
}

void COperationDlg::ClearRows()
{
    for (int r = 0; r < kRows; ++r) {
        m_rows[r].operation->setCurrentIndex(0);
        // Called directly because a row already at "Do nothing" sends no index change.
        ApplyRange(r);
        m_rows[r].operand->setValue(0);
        m_rows[r].preserve->setChecked(false);
    }
}

bool COperationDlg::OnOK()
{
    // Adds to the steps stacked earlier. Rows that were just stacked have been cleared and are not
    // added twice.
    StackRows();
    return true;
}

// ---- Bar range ---------------------------------------------------------------

CBarRangeDlg::CBarRangeDlg(QWidget* parent) : CDialogBg(782, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("  ");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_first = dialogfields::AddSlider(form, this, "First bar:", Qt::Horizontal, 1, 1, 1);
    m_last = dialogfields::AddSlider(form, this, "Last bar:", Qt::Horizontal, 1, 1, 1);
    layout->addLayout(form);
    AddOkCancel(layout);
    connect(m_first.slider, &QSlider::sliderReleased, this, [this] { OnFirstReleased(); });
    connect(m_last.slider, &QSlider::sliderReleased, this, [this] { OnLastReleased(); });
}

void CBarRangeDlg::OnInitDialog()
{
    // A section without bars counts as one bar, so the range is never empty. The last bar always
    // starts at the end of the section, whatever the caller left in m_lastBar.
    const int bars = std::max(1, m_barCount);
    m_lastBar = bars;
    for (QSlider* s : {m_first.slider, m_last.slider}) {
        s->setRange(1, bars);
        // About ten ticks over the length, at least one bar apart: 95 bars give a tick every 9,
        // and 5 bars one for each.
        s->setTickInterval(std::max(1, bars / 10));
    }
    m_first.SetValue(std::clamp(m_firstBar, 1, bars));
    m_last.SetValue(m_lastBar);
}

void CBarRangeDlg::OnFirstReleased()
{
    // Released at 7 with the last bar at 5, the first bar goes to 4.
    if (m_first.Value() >= m_last.Value()) m_first.SetValue(m_last.Value() - 1);
}

void CBarRangeDlg::OnLastReleased()
{
    // Released at 3 with the first bar at 5, the last bar goes to 6, but not past the end: in a
    // section of 5 bars it goes to 5.
    if (m_last.Value() <= m_first.Value()) m_last.SetValue(std::min(m_first.Value() + 1, std::max(1, m_barCount)));
}

bool CBarRangeDlg::OnOK()
{
    m_firstBar = m_first.Value();
    m_lastBar = m_last.Value();
    return true;
}
