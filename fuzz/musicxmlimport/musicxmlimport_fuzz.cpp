// Imports arbitrary bytes as a MusicXML file (or, from "PK", as a compressed
// score) into a document, and stores and reloads the section that results.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "xmltree/core/mxlfile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class silent : public IPrompt {
public:
    int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static silent prompt;
    SetPrompt(&prompt);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK", 0) == 0) {
        std::string score, error;
        if (!MusicXML2::ReadMxlBytes(bytes, score, error)) return 0;
        bytes.swap(score);
    }
    CPellarkDoc doc;
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    MusicXMLImport import;
    import.m_target = &doc;
    if (import.ImportBuffer(bytes.data(), bytes.size())) {
        CSystemArray* section = doc.m_sections.GetAt(doc.m_sections.GetSize() - 1);
        const std::vector<BYTE> stored = SaveObjectToMemory(*section);
        if (!stored.empty()) LoadSectionFromMemory(stored);
    }
    return 0;
}
