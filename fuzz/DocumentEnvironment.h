#pragma once
// What the program has at start when it opens a document: a prompt that
// answers every message, and a default instrument.
#include "framework/core/Prompt.h"
#include "model/instruments/InstrumentDlg.h"

namespace fuzzing {

class QuietPrompt : public IPrompt {
public:
    int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
};

struct Environment {
    Environment()
    {
        SetPrompt(&prompt);
        instrument.AddStaff();
        CInstrumentDlg::SetDefaultProvider([this] { return &instrument; });
    }
    QuietPrompt prompt;
    CInstrumentDlg instrument;
};

} // namespace fuzzing
