/*
 * Lets the user pick one of the 128 General MIDI programs, with the list row serving as the
 * program number. ChoosePatch runs the dialog and hands back number and name together, only after
 * OK.
 */
#include "midi/ui/PatchDialog.h"

#include "midi/player/MidiOutStream.h"
#include "model/instruments/InstrumentPresets.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

CGM_PatchDlg::CGM_PatchDlg(int program, MidiOutStream* player, QWidget* parent)
    : CDialogBg(684, parent, 0, RGB(240, 240, 240)), m_player(player)
{
    setWindowTitle("General MIDI instruments");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("&Instruments:", this);
    m_list = new QListWidget(this);
    label->setBuddy(m_list);
    for (int p = 0; p < 128; ++p) m_list->addItem(QString::fromStdU16String(GeneralMidiProgramName(p)));
    // Selected before the signal is connected, so opening the dialog sends no program to the
    // player.
    m_list->setCurrentRow(std::clamp(program, 0, 127));
    layout->addWidget(label);
    layout->addWidget(m_list);
    AddOkCancel(layout);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Heard at once on the player's first channel.
        if (row >= 0 && m_player && m_player->IsOpen()) m_player->SendProgram(row, 0);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

int CGM_PatchDlg::SelectedProgram() const
{
    // Without a current row the list reports -1, which becomes program 0.
    return std::clamp(m_list->currentRow(), 0, 127);
}

int CGM_PatchDlg::ChoosePatch(BYTE& program, MidiOutStream* player, CString& name, QWidget* parent)
{
    // The player may be null; the list then works silently.
    CGM_PatchDlg dialog(program, player, parent);
    if (dialog.DoModal() != QDialog::Accepted) return 0;
    program = static_cast<BYTE>(dialog.SelectedProgram());
    name = CString(GeneralMidiProgramName(program));
    return 1;
}
