#pragma once
// "Imported Midi tracks": the tracks of an opened MIDI file, one row each,
// checked for import when they hold notes, and the grid the import snaps
// the file's times to.
#include <QDialog>

#include <functional>
#include <vector>

class MidiImport;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CMidiTrackList : public QDialog {
public:
    explicit CMidiTrackList(const MidiImport& import, QWidget* parent = nullptr);

    // Per track: 2 checked, 1 unchecked, 0 a track without notes.
    std::vector<int> RowStates() const;
    // The grid of the times: 6 * 2^exponent ticks of 192 a quarter.
    int GridExponent() const;
    void SetGridExponent(int exponent);

    // The default instrument new parts start from, and the button beside it
    // that lets the user pick another (choose gives its name, empty when
    // none was picked).
    void SetDefaultInstrumentChooser(const QString& current, std::function<QString()> choose);
    QLineEdit* DefaultInstrument() const { return m_defaultInstrument; }
    QPushButton* ChooseInstrumentButton() const { return m_chooseInstrument; }

    QTreeWidget* List() const { return m_list; }
    QLabel* TitleLine() const { return m_title; }

private:
    QLabel* m_title = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_quantization = nullptr;
    QLineEdit* m_defaultInstrument = nullptr;
    QPushButton* m_chooseInstrument = nullptr;
    std::function<QString()> m_choose;
};
