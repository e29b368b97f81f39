#include "interchange/importing/ImportedSection.h"

#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"

#include <algorithm>

namespace {
// Systems are laid out by this many slots.
constexpr int kLineLength = 18;
} // namespace

void LayOutImportedSection(CSystemArray& section)
{
    section.CopyKeyToDefinitions();
    for (CInstrumentDlg* d : section.m_definitions)
        if (d) d->UpdateVoiceStaffPitches();
    section.AddSystem(0);
    section.ReapplyStaffClefs();
    for (CInstrumentDlg* d : section.m_definitions) {
        d->m_voice1.SetOwning(false);
        d->m_voice2.SetOwning(false);
    }
    section.ApplyStaveCommand(33105); // "Clear forced barlines"
    section.Reflow(1, kLineLength);
    section.Reflow(0, kLineLength);
}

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
