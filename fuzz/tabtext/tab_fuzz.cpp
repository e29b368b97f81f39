// Reads arbitrary bytes as plain-text tablature on a French or an Italian
// lute: a failure must leave nothing behind, and whatever is read must be
// written and read again to the same text.
#include "interchange/tabtext/TabImport.h"
#include "interchange/tabtext/TabText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSystemArray templ;
    templ.RemoveAll();
    templ.m_definitions.RemoveAll();
    auto* lute = new CInstrumentDlg;
    lute->AddStaff();
    static const int kPitches[12] = {67, 62, 57, 53, 48, 43, 41, 39, 38, 36, 35, 33};
    lute->m_tab.m_tuning.SetFromPitches(12, kPitches);
    lute->m_tab.m_tuning.SetLineCourses(size % 3 == 0 ? 8 : 6);
    lute->m_tab.m_style = size % 2 ? CTabInstrument::styleItalian : CTabInstrument::styleFrench;
    templ.m_definitions.Add(lute);
    templ.AddSystem(0);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<CSystemArray>> sections;
    std::string error;
    if (!TabImport::ReadTabText(text, templ, sections, &error)) {
        if (!sections.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const auto& s : sections) {
        CString once;
        WriteTabText(*s, once, false);
        std::vector<std::unique_ptr<CSystemArray>> again;
        if (!TabImport::ReadTabText(once.ToUtf8(), *s, again, &error) || again.size() != 1) std::abort();
        CString twice;
        WriteTabText(*again[0], twice, false);
        if (twice != once) std::abort();
    }
    return 0;
}
