#pragma once
// The dialogs that choose what a command does to a stretch of music: the
// "Chord transformations" steps over the selected chords, and the first and
// last bar of a bar range. Like the other editing dialogs they hold their
// results as public members and change no music themselves.
#include "framework/ui/DialogBase.h"
#include "model/chords/ChordArray.h"
#include "shell/dialogs/DialogFields.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

class COperationDlg : public CDialogBg {
public:
    static constexpr int kRows = 5;
    explicit COperationDlg(QWidget* parent = nullptr);
    // The operations in the order of their codes.
    static const QStringList& OperationNames();
    // The operand range a row gets for an operation; rotate and shift reach
    // as far as the selection's chords.
    static std::pair<int, int> OperandRange(int code, int selected);

    int m_selected = 0;                  // set by the caller
    std::vector<nTransformStep> m_steps; // the result, in the order they run

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void StackRows();
    void ClearRows();
    void ApplyRange(int row);
    struct Row {
        QComboBox* operation = nullptr;
        QSpinBox* operand = nullptr;
        QCheckBox* preserve = nullptr;
    };
    std::array<Row, kRows> m_rows;
};

// The first and the last bar of the section's bars (counted from 1).
class CBarRangeDlg : public CDialogBg {
public:
    explicit CBarRangeDlg(QWidget* parent = nullptr);
    int m_firstBar = 1; // preset by the caller
    int m_barCount = 1; // set by the caller
    int m_lastBar = 1;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void OnFirstReleased();
    void OnLastReleased();
    dialogfields::ShownSlider m_first, m_last;
};
