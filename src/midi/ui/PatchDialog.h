#pragma once
// "General MIDI instruments": the 128 General MIDI programs in a list, the
// current one selected. Moving the selection sounds the program at once on
// the player given, when it is open.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

class MidiOutStream;
class QListWidget;

class CGM_PatchDlg : public CDialogBg {
public:
    CGM_PatchDlg(int program, MidiOutStream* player, QWidget* parent = nullptr);

    int SelectedProgram() const;
    QListWidget* List() const { return m_list; }

    // Runs the dialog on program; after OK the chosen program and its name
    // are written and 1 returned, after Cancel nothing changes and 0.
    static int ChoosePatch(BYTE& program, MidiOutStream* player, CString& name, QWidget* parent = nullptr);

private:
    QListWidget* m_list = nullptr;
    MidiOutStream* m_player;
};
