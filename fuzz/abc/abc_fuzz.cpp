// Reads arbitrary bytes as an ABC file into a document: every outcome is a
// message with the document unchanged, or new sections that hang together.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/abc/AbcImport.h"
#include "model/score/Score.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
struct Silent : IPrompt {
    int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Silent silent;
    SetPrompt(&silent);
    CPellarkDoc doc;
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    CAbcImport import(&doc);
    const int added = import.ImportText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.abc");
    if (added < 0 || doc.m_sections.GetSize() != 1 + added) std::abort();
    if (added == 0 && import.LastError().IsEmpty()) std::abort();
    for (int i = 1; i < doc.m_sections.GetSize(); ++i)
        if (doc.m_sections.GetAt(i)->GetSize() == 0 || doc.m_sections.GetAt(i)->m_definitions.GetSize() == 0)
            std::abort();
    return 0;
}
