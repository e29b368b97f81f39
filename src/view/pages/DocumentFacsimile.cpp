// The document's facsimiles: the picture shown beside the score and the
// links of the current section.
#include "view/pages/DocumentPages.h"

#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/core/WebPictures.h"
#include "view/pages/PLViewerDoc.h"

#include <stdexcept>

namespace {

FacsimilePane& Pane()
{
    // Made on first use and empty until SetFacsimilePane fills it, so callers test it before the
    // call.
    static FacsimilePane pane;
    return pane;
}

} // namespace

void SetFacsimilePane(FacsimilePane pane)
{
    Pane() = std::move(pane);
}

CPLViewerDoc& GetFacsimileDocument(CPellarkDoc& doc)
{
    // Created on the first request and then kept by the document, so later calls return the same
    // viewer.
    if (!doc.m_facsimile) doc.m_facsimile = std::make_shared<CPLViewerDoc>();
    return *doc.m_facsimile;
}

bool OpenSectionFacsimile(CPellarkDoc& doc, int index)
{
    if (doc.m_sections.IsEmpty()) return false;
    const CFacsimileListDlg& list = doc.GetCurrentSection()->m_facsimiles;
    if (index < 0 || index >= list.GetCount()) return false;
    return OpenFacsimile(doc, list.GetImagePath(index));
}

bool OpenFacsimile(CPellarkDoc& doc, const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    // Only four characters from the last dot are compared, so "a.PDF" and "a.pdf#page=2" both go
    // to the shell, with the name unresolved and the pane and views left alone.
    if (dot >= 0 && name.Mid(dot, 4).CompareNoCase(CString(".pdf")) == 0) return Shell().Open(name);
    const CString path = doc.ResolveImagePath(name, true);
    // A failed fetch has said why already.
    if (path.IsEmpty() && IsWebLink(name)) return false;
    if (path.IsEmpty()) {
        ShowMessage(CString("Cannot locate file\nPlease check the document settings image directory path"));
        return false;
    }
    // The pane and the views hear of the picture only once it has loaded.
    if (!GetFacsimileDocument(doc).LoadImage(path)) return false;
    if (Pane()) Pane()(doc, true);
    doc.UpdateAllViews(nullptr, 657);
    return true;
}
