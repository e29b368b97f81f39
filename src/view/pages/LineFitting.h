#pragma once
// Lines a section's lyrics fit on. Counting slots gives a line of long
// syllables more than the printed line holds; such a section is laid out
// again, each line taking bars while its syllables fit and the limits
// allow. A section whose lines all fit keeps them.
#include "model/score/LineFitter.h"

class CPellarkDoc;
class CSystemArray;

// elements: the slots a line takes at most (0: any); bars: the bars a line
// takes at most (0: any). True when the lines were laid out again.
bool FitLinesToPage(CPellarkDoc& doc, CSystemArray& section, int elements, int bars = 0);

// While it lives, every re-layout of lines of the document's sections (the
// editing commands', a reformat's, a fixed number of bars per system) is
// fitted to the syllables as the printed page draws them.
class FittedLines : public LineFitter {
public:
    explicit FittedLines(CPellarkDoc& doc);
    ~FittedLines() override;
    FittedLines(const FittedLines&) = delete;
    FittedLines& operator=(const FittedLines&) = delete;
    void Fit(CSystemArray& section, const Limit& limit) override;

private:
    CPellarkDoc& m_doc;
    LineFitter* m_saved;
};
