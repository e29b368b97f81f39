// The document's life with its views: a new document, the views it tells of
// changes, and the system that the views show.
#include "document/doc/BuiltDocument.h"
#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "model/score/StaffCounts.h"

#include <algorithm>

namespace {

CPellarkDoc::DocumentWizard& Wizard()
{
    static CPellarkDoc::DocumentWizard wizard;
    return wizard;
}

} // namespace

void CPellarkDoc::SetDocumentWizard(DocumentWizard wizard)
{
    Wizard() = std::move(wizard);
}

int CPellarkDoc::OnNewDocument(bool wizard)
{
    DeleteContents();
    m_path.clear();
    m_sections.m_current = -1;
    if (!(wizard ? RunDocumentWizard() : InsertNewSection(new CSystemArray))) return 0;
    PostLoad();
    // The section is read back already; the document's own settings are not.
    SettleBuiltDocument(*this, m_sections.GetSize());
    m_modified = false;
    return 1;
}

int CPellarkDoc::RunDocumentWizard()
{
    return InsertNewSection(Wizard() ? Wizard()(*this) : new CSystemArray);
}

int CPellarkDoc::InsertNewSection(CSystemArray* section)
{
    if (!section) return 0;
    section->m_stavesPerPage = m_settings.m_pageSettings.m_systemsPerPage;
    // The section as a save and an open give it back, so that an undo (which
    // reads a snapshot back) changes nothing but the edit it takes back.
    if (std::unique_ptr<CSystemArray> read = LoadSectionFromMemory(SaveObjectToMemory(*section))) {
        delete section;
        section = read.release();
    }
    const int at = std::clamp(m_sections.m_current + 1, 0, m_sections.GetSize());
    m_sections.InsertAt(at, section);
    SetCurrentSection(at);
    return 1;
}

int CPellarkDoc::SelectSystem(int index)
{
    CSystemArray* section = GetCurrentSection();
    const int count = section->GetSize();
    if (count == 0) return 0;
    // "Go to the end" asks for a system far past the last one.
    index = std::clamp(index, 0, count - 1);
    section->m_currentSystem = index;
    if (CStaveArray* system = section->GetAt(index)) {
        if (system->m_currentPart < 0 || system->m_currentPart >= system->GetSize()) system->m_currentPart = 0;
        if (system->GetSize() > 0)
            if (CClef* staff = system->GetAt(system->m_currentPart)->GetCurrentStave()) staff->m_cursor.x = 0;
    }
    return PageOfSystem(index);
}

namespace {

// The section's pages from the last pagination, or null when it was of
// another section or the section has changed size since.
const std::vector<PageRun>* SectionRuns(const CPellarkDoc& doc)
{
    if (doc.m_sections.IsEmpty()) return nullptr;
    const CSystemArray* s = doc.GetCurrentSection();
    const PageBreakTable& layout = doc.m_pagination;
    if (layout.section != s || layout.sectionSize != s->GetSize() || layout.sectionPages.empty()) return nullptr;
    return &layout.sectionPages;
}

int PerPage(const CPellarkDoc& doc)
{
    return doc.GetCurrentSection()->PageStaves();
}

} // namespace

int CPellarkDoc::PageOfSystem(int index) const
{
    if (m_sections.IsEmpty()) return 0;
    const std::vector<PageRun>* runs = SectionRuns(*this);
    if (!runs) return std::max(index, 0) / PerPage(*this);
    for (size_t p = 0; p < runs->size(); ++p)
        if (index < (*runs)[p].first + (*runs)[p].count) return static_cast<int>(p);
    return static_cast<int>(runs->size()) - 1;
}

int CPellarkDoc::FirstSystemOfPage(int page) const
{
    if (m_sections.IsEmpty()) return 0;
    const std::vector<PageRun>* runs = SectionRuns(*this);
    if (!runs) return std::max(page, 0) * PerPage(*this);
    return (*runs)[static_cast<size_t>(std::clamp(page, 0, static_cast<int>(runs->size()) - 1))].first;
}

int CPellarkDoc::SectionPageCount() const
{
    if (m_sections.IsEmpty()) return 0;
    if (const std::vector<PageRun>* runs = SectionRuns(*this)) return static_cast<int>(runs->size());
    const int q = PerPage(*this);
    return std::max((GetCurrentSection()->GetSize() + q - 1) / q, 1);
}

void CPellarkDoc::AddView(CDocView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CPellarkDoc::RemoveView(CDocView* view)
{
    std::erase(m_views, view);
}

void CPellarkDoc::UpdateAllViews(CDocView* sender, long hint, CObject* hintObject)
{
    // What an edit changed, the staves' counts follow before a view reads
    // them: no view works them out by drawing. An edit changes the current
    // section; one that changes others settles them itself, as the section
    // updates do, and a section added since the last update is settled here.
    const CSystemArray* current = m_sections.IsEmpty() ? nullptr : m_sections.GetAt(m_sections.m_current);
    for (CSystemArray* section : m_sections)
        if (section && (section == current || !section->m_countsSettled)) SettleStaffCounts(*section);
    // A view may close itself while it is told; work on a copy.
    const std::vector<CDocView*> views = m_views;
    for (CDocView* v : views)
        if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnUpdate(sender, hint, hintObject);
    NotifyStateChanged();
}

void CPellarkDoc::SetModifiedAndUpdate(long hint)
{
    m_modified = true;
    CObject* system = nullptr;
    try {
        system = GetCurrentSystem();
    } catch (const std::exception&) {
        system = nullptr;
    }
    UpdateAllViews(nullptr, hint, system);
}
