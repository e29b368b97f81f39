#pragma once
// What an import starts from in the program: every message answered, and a
// document of one empty section, the current one.
#include "DocumentEnvironment.h"
#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"

namespace fuzzing {

inline void AnswerEveryMessage()
{
    static QuietPrompt prompt;
    SetPrompt(&prompt);
}

inline void StartWithOneEmptySection(CPellarkDoc& doc)
{
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
}

} // namespace fuzzing
