// The name the MusicXML export proposes for the current section.
#include "document/doc/PellarkDoc.h"

#include <filesystem>

std::string CPellarkDoc::ProposedMusicXmlFileName() const
{
    const std::string title = m_path.empty() ? std::string("Untitled") : std::filesystem::path(m_path).stem().string();
    return title + "-section_" + std::to_string(m_sections.m_current + 1);
}
