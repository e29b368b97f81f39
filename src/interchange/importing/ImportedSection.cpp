#include "interchange/importing/ImportedSection.h"

#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"

#include <algorithm>

void AppendImportedSection(CPellarkDoc& document, std::unique_ptr<CSystemArray> section)
{
    CSectionArray& sections = document.m_sections;
    section->m_position = sections.GetSize();
    sections.Add(section.release());
    document.SetCurrentSection(sections.GetSize() - 1);
}

std::unique_ptr<CMetaEvent> NewKeyChangeEvent(int count, bool flats)
{
    const int accidentals = std::clamp(count, 0, 7);
    return std::make_unique<CMetaEvent>(MetaType::ClefChange, CString(), 0, 0, 256 + accidentals + (flats ? 0 : 16));
}
