#pragma once
// Answers the document's message boxes with OK and keeps each as
// "caption|text", while it lives.
#include "framework/core/Prompt.h"

#include <string>
#include <vector>

namespace fixtures {

class RecordingPrompt : public IPrompt {
public:
    RecordingPrompt() { SetPrompt(this); }
    ~RecordingPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString& caption, int) override
    {
        messages.push_back(caption.ToUtf8() + "|" + text.ToUtf8());
        return kAnswerOk;
    }
    std::string All() const
    {
        std::string all;
        for (const auto& m : messages) all += m + "\n";
        return all;
    }
    std::vector<std::string> messages;
};

} // namespace fixtures
