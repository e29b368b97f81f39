#pragma once
// Every question to the user (a message box, a file to open or a name to
// save under) goes through one interface, so that the headless libraries
// never open a window and tests can answer them. The user interface installs
// its own; the default writes the question to standard error and answers as
// the dialog's default button would.
#include "framework/core/CString.h"

enum PromptButtons { kPromptOk = 0, kPromptOkCancel = 1, kPromptYesNo = 4, kPromptYesNoCancel = 3 };
enum PromptAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    virtual int MessageBox(const CString& text, const CString& caption, int buttons) = 0;
    // A file to open or a path to save to, asked in a dialog with the title,
    // starting in folder (or at path); filter as "Pictures|*.jpg;*.png|All
    // Files (*.*)|*.*||". Empty when cancelled, as it is without a dialog.
    virtual CString ChooseFileToOpen(const CString& title, const CString& folder, const CString& filter);
    virtual CString ChooseFileToSave(const CString& title, const CString& path, const CString& filter);
    // The warning (kBeepExclamation) or information (kBeepAsterisk) sound of
    // a refused edit; silent unless the user interface gives one.
    virtual void Beep(int /*kind*/) {}
};

enum BeepKind { kBeepExclamation = 0x30, kBeepAsterisk = 0x40 };

// The installed prompt; never null.
IPrompt& Prompt();
// Installs prompt (not owned); null restores the default.
void SetPrompt(IPrompt* prompt);

inline void Beep(int kind)
{
    Prompt().Beep(kind);
}

inline int ShowMessage(const CString& text, const CString& caption = CString(), int buttons = kPromptOk)
{
    return Prompt().MessageBox(text, caption, buttons);
}
