// What pagination and the facsimile pane read and change of the document
// itself: the sections pane's lines, picture links as files, the width of a
// system in linear mode, the reflow to a paper and the facsimile links.
#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "framework/core/WebPictures.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

// The list is rebuilt from empty in section order, so line i stands for section i. With numbering
// on, the section at index 0 labelled "Suite" reads "1. Suite".
void CPellarkDoc::FillSectionList()
{
    m_sectionList.RemoveAll();
    const bool numbered = m_settings.m_titlePage.m_sectionIndexPositions != 0;
    for (int i = 0; i < m_sections.GetSize(); ++i) {
        CString label = m_sections.GetSectionLabel(i);
        if (numbered) label = CString::Formatted("%d. %s", i + 1, label.ToUtf8().c_str());
        m_sectionList.Add(label);
    }
}

// Tries the cheapest answer first: a web link goes to the picture store, and is the one case where
// fetch matters; a stored path that exists comes back unchanged; otherwise the bare file name is
// looked for in the images folder, then beside the document. An empty result means that nothing
// was found.
CString CPellarkDoc::ResolveImagePath(const CString& link, bool fetch) const
{
    namespace fs = std::filesystem;
    if (link.IsEmpty()) return {};
    if (IsWebLink(link)) return WebPictures().LocalCopy(link, fetch);
    std::error_code ec;
    // The error code overload turns a file system error into "not a file" instead of an exception.
    auto isFile = [&](const fs::path& p) { return fs::is_regular_file(p, ec); };
    const fs::path stored = fs::u8path(link.ToUtf8());
    if (isFile(stored)) return link;
    // A Windows path of another machine: its name in the images folder or beside the document.
    CString name = link;
    // Both separators are searched because a backslash does not split a path outside Windows. For
    // "C:\pics/a.png" the later one is at 7, which leaves "a.png".
    const int cut = std::max(name.ReverseFind(u'\\'), name.ReverseFind(u'/'));
    if (cut >= 0) name = name.Mid(cut + 1);
    std::vector<fs::path> folders;
    if (!m_settings.m_imagesFolder.IsEmpty()) folders.push_back(fs::u8path(m_settings.m_imagesFolder.ToUtf8()));
    if (!m_path.empty()) folders.push_back(fs::u8path(m_path).parent_path());
    for (const fs::path& f : folders) {
        const fs::path p = f / fs::u8path(name.ToUtf8());
        if (isFile(p)) return CString::FromUtf8(p.string());
    }
    return {};
}

// With no system, or one shorter than 50 ticks, the width is that of 50 ticks: 5000 at scale 100.
// The product is formed in 64 bits and capped, so a long system cannot wrap to a negative width.
int CPellarkDoc::GetCurrentSystemWidth() const
{
    const CStaveArray* system = GetCurrentSystem();
    const long long ticks = std::max(system ? system->GetMaxPartDuration() : 0, 50);
    const int scale = m_settings.m_pageSettings.m_scale > 0 ? m_settings.m_pageSettings.m_scale : 100;
    return static_cast<int>(std::min<long long>(ticks * scale, std::numeric_limits<int>::max()));
}

void CPellarkDoc::ReflowToPaper(CSize paper)
{
    CSystemArray* s = GetCurrentSection();
    if (!s) return;
    const CPageDlg& page = m_settings.m_pageSettings;
    const int scale = page.m_scale > 0 ? page.m_scale : 100;
    // A height of 2500 at scale 100 gives 25 elements; a height of 60 would give 0 and is raised
    // to 1.
    const int elements = std::max(1, (paper.cy > 0 ? paper.cy : CDocumentSettings::kNoPrinterHeight) / scale);
    s->Reflow(1, elements);
    s->Reflow(0, elements);
}

void CPellarkDoc::AddFacsimileEntry(const CString& name)
{
    if (m_sections.IsEmpty() || name.IsEmpty()) return;
    GetCurrentSection()->m_facsimiles.AddLink(name);
    SetModifiedFlag();
}

// A bad index throws before the user is asked anything. False means that there is no section or
// that the user declined, and in both cases the document stays unmodified.
bool CPellarkDoc::RemoveFacsimile(int index)
{
    if (m_sections.IsEmpty()) return false;
    CFacsimileListDlg& list = GetCurrentSection()->m_facsimiles;
    if (index < 0 || index >= list.GetCount()) throw std::invalid_argument("no facsimile at this place of the list");
    const CString question = CString("OK to remove this facsimile: ") + list.GetImageName(index);
    if (ShowMessage(question, CString(), kPromptYesNo) != kAnswerYes) return false;
    list.DeleteLink(index);
    SetModifiedFlag();
    return true;
}
