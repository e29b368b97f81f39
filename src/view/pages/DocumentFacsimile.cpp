// The document's facsimiles: the picture shown beside the score and the
// links of the current section.
#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/core/WebPictures.h"
#include "view/pages/PLViewerDoc.h"

#include <stdexcept>

namespace {

CPellarkDoc::FacsimilePane& Pane()
{
    static CPellarkDoc::FacsimilePane pane;
    return pane;
}

} // namespace

void CPellarkDoc::SetFacsimilePane(FacsimilePane pane)
{
    Pane() = std::move(pane);
}

CPLViewerDoc& CPellarkDoc::GetFacsimileDocument()
{
    if (!m_facsimile) m_facsimile = std::make_shared<CPLViewerDoc>();
    return *m_facsimile;
}

void CPellarkDoc::AddFacsimileEntry(const CString& name)
{
    if (m_sections.IsEmpty() || name.IsEmpty()) return;
    GetCurrentSection()->m_facsimiles.AddLink(name);
    SetModifiedFlag();
}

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

bool CPellarkDoc::OpenSectionFacsimile(int index)
{
    if (m_sections.IsEmpty()) return false;
    const CFacsimileListDlg& list = GetCurrentSection()->m_facsimiles;
    if (index < 0 || index >= list.GetCount()) return false;
    return OpenFacsimile(list.GetImagePath(index));
}

bool CPellarkDoc::OpenFacsimile(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    if (dot >= 0 && name.Mid(dot, 4).CompareNoCase(CString(".pdf")) == 0) return Shell().Open(name);
    const CString path = ResolveImagePath(name, true);
    // A failed fetch has said why already.
    if (path.IsEmpty() && IsWebLink(name)) return false;
    if (path.IsEmpty()) {
        ShowMessage(CString("Cannot locate file\nPlease check the document settings image directory path"));
        return false;
    }
    if (!GetFacsimileDocument().LoadImage(path)) return false;
    if (Pane()) Pane()(*this, true);
    UpdateAllViews(nullptr, 657);
    return true;
}
