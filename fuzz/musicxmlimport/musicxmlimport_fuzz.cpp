// Imports arbitrary bytes as a MusicXML file (or, from "PK", as a compressed
// score) into a document, and stores and reloads the section that results.
#include "../ImportTarget.h"
#include "framework/core/Archive.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "xmltree/core/mxlfile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::AnswerEveryMessage();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK", 0) == 0) {
        std::string score, error;
        if (!MusicXML2::ReadMxlBytes(bytes, score, error)) return 0;
        bytes.swap(score);
    }
    CPellarkDoc doc;
    fuzzing::StartWithOneEmptySection(doc);
    MusicXMLImport import;
    import.m_target = &doc;
    if (import.ImportBuffer(bytes.data(), bytes.size())) {
        CSystemArray* section = doc.m_sections.GetAt(doc.m_sections.GetSize() - 1);
        const std::vector<BYTE> stored = SaveObjectToMemory(*section);
        if (!stored.empty()) LoadSectionFromMemory(stored);
    }
    return 0;
}
