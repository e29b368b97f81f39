// Reads arbitrary bytes as a Guitar Pro file and imports what the reader
// accepts into a document: the document gains one section that hangs
// together, or stays as it was with a message.
#include "../ImportTarget.h"
#include "interchange/guitarpro/GuitarProDoc.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::AnswerEveryMessage();
    GuitarProDoc import;
    if (!import.m_reader.import(data, size)) return 0;
    CPellarkDoc doc;
    fuzzing::StartWithOneEmptySection(doc);
    import.m_owner = &doc;
    const int added = import.ImportSong();
    if (doc.m_sections.GetSize() != 1 + added) std::abort();
    if (added) {
        const CSystemArray& s = *doc.m_sections.GetAt(1);
        if (s.GetSize() == 0 || s.m_definitions.GetSize() == 0) std::abort();
    } else if (import.LastError().IsEmpty()) {
        std::abort();
    }
    return 0;
}
