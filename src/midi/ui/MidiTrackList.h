#pragma once
// "Imported Midi tracks": the tracks of an opened MIDI file, one row each,
// checked for import when they hold notes, and the grid the import snaps
// the file's times to.
#include <QDialog>

#include <vector>

class MidiImport;
class QComboBox;
class QLabel;
class QTreeWidget;

class CMidiTrackList : public QDialog {
public:
    explicit CMidiTrackList(const MidiImport& import, QWidget* parent = nullptr);

    // Per track: 2 checked, 1 unchecked, 0 a track without notes.
    std::vector<int> RowStates() const;
    // The grid of the times: 6 * 2^exponent ticks of 192 a quarter.
    int GridExponent() const;
    void SetGridExponent(int exponent);

    QTreeWidget* List() const { return m_list; }
    QLabel* TitleLine() const { return m_title; }

private:
    QLabel* m_title = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_quantization = nullptr;
};
