// Reads arbitrary bytes as an ABC file into a document: every outcome is a
// message with the document unchanged, or new sections that hang together.
#include "../ImportTarget.h"
#include "interchange/abc/AbcImport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::AnswerEveryMessage();
    CPellarkDoc doc;
    fuzzing::StartWithOneEmptySection(doc);
    CAbcImport import(&doc);
    const int added = import.ImportText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.abc");
    if (added < 0 || doc.m_sections.GetSize() != 1 + added) std::abort();
    if (added == 0 && import.LastError().IsEmpty()) std::abort();
    for (int i = 1; i < doc.m_sections.GetSize(); ++i)
        if (doc.m_sections.GetAt(i)->GetSize() == 0 || doc.m_sections.GetAt(i)->m_definitions.GetSize() == 0)
            std::abort();
    return 0;
}
