#pragma once
// Message boxes go through one interface, so that the headless libraries
// never open a window and tests can answer them. The user interface installs
// its own; the default writes the message to standard error.
#include "framework/core/CString.h"

enum PromptButtons { kPromptOk = 0, kPromptOkCancel = 1, kPromptYesNo = 4, kPromptYesNoCancel = 3 };
enum PromptAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    virtual int MessageBox(const CString& text, const CString& caption, int buttons) = 0;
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
