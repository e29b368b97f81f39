/*
 * Sends questions to the installed prompt or, with none installed, to one that writes to standard
 * error and answers at once without waiting for input.
 */
#include "framework/core/Prompt.h"

#include <cstdio>

namespace {

class StderrPrompt : public IPrompt {
public:
    int MessageBox(const CString& text, const CString& caption, int buttons) override
    {
        const std::string c = caption.ToUtf8();
        std::fprintf(stderr, "%s%s%s\n", c.c_str(), c.empty() ? "" : ": ", text.ToUtf8().c_str());
        // Yes/no questions get No, so nothing is agreed to unattended; kPromptOkCancel gets OK.
        return buttons == kPromptYesNo || buttons == kPromptYesNoCancel ? kAnswerNo : kAnswerOk;
    }
    CString ChooseFileToOpen(const CString& title, const CString&, const CString&) override { return NoFile(title); }
    CString ChooseFileToSave(const CString& title, const CString&, const CString&) override { return NoFile(title); }

private:
    static CString NoFile(const CString& title)
    {
        std::fprintf(stderr, "%s: no file chosen\n", title.ToUtf8().c_str());
        // An empty path reads as a cancelled dialog.
        return {};
    }
};

StderrPrompt& DefaultPrompt()
{
    static StderrPrompt p;
    return p;
}

IPrompt*& Installed()
{
    static IPrompt* p = nullptr;
    return p;
}

} // namespace

CString IPrompt::ChooseFileToOpen(const CString&, const CString&, const CString&)
{
    return {};
}

CString IPrompt::ChooseFileToSave(const CString&, const CString&, const CString&)
{
    return {};
}

IPrompt& Prompt()
{
    // Looked up afresh on each call, so SetPrompt takes effect from the next question.
    return Installed() ? *Installed() : DefaultPrompt();
}

void SetPrompt(IPrompt* prompt)
{
    // Only the pointer is kept: the prompt must outlive its use here, or be replaced first.
    Installed() = prompt;
}
