/*
 * Keeps the front matter of a document, archives it, exports its titles as XML and works out which
 * pages it takes up. One Serialize serves both directions, with version checks for fields that
 * older files lack. BuildPageSequences must run before SectionPageNumber, because it sets the
 * front page count from which section pages are numbered.
 */
#include "document/settings/TitlePage.h"

#include "framework/core/Version.h"

IMPLEMENT_SERIAL(CTitlePage, CObject, 0)

namespace {
const char* const kContentsHeader = "Table of Contents";
}

CTitlePage::CTitlePage()
{
    m_picture.m_captionPosition = 2;
    m_contentsHeader.m_text = kContentsHeader;
}

void CTitlePage::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    ar.Value(m_printDateStamp).Value(m_reserved).Value(m_contentsFlags).Value(m_titlePageFlags);
    ar.Value(m_frameKind).Value(m_twoColumns).Value(m_printPreface);
    // Storing writes each field, while a load skips those its version lacks and leaves them at
    // their present value. The archive has no field names, so the order here is the file format.
    if (storing || VersionAbove(u"6.3")) ar.Value(m_origin.x).Value(m_origin.y);
    if (storing || VersionAbove(u"9.6.5.9")) ar.Value(m_includePageNumbers);
    if (storing || VersionAbove(u"9.7.2.1")) ar.Value(m_sectionIndexPositions);
    m_mainTitle.Serialize(ar);
    m_author.Serialize(ar);
    m_publisher.Serialize(ar);
    m_contentsHeader.Serialize(ar);
    m_picture.Serialize(ar);
    if (!storing && VersionBelow(u"9.7.0.0")) {
        // Older files hold the links alone.
        m_facsimiles.m_links.Serialize(ar);
        m_facsimiles.m_captions.RemoveAll();
        // One empty caption per link keeps the two lists the same length: three links get three
        // captions.
        for (int i = 0; i < m_facsimiles.m_links.GetSize(); ++i) m_facsimiles.m_captions.Add(CString());
    } else {
        m_facsimiles.Serialize(ar);
    }
    ar.Value(m_preface.m_rtf);
    m_bodyFont.Serialize(ar);
    if (storing || VersionAbove(u"9.6.5.6")) m_formattedTitle.Serialize(ar);
    if (!storing) {
        m_picture.m_captionPosition = 3;
        // The header text has been read by now, so the default replaces what such an old file
        // held.
        if (VersionBelow(u"6.57")) m_contentsHeader.m_text = kContentsHeader;
    }
}

void CTitlePage::WriteXML(XMLWriter& w) const
{
    w.OpenElement(CString("titlepage"));
    w.WriteElement(CString("document-title"), m_mainTitle.m_text);
    // Author and publisher both become creator elements, told apart by the type attribute added
    // just before each.
    w.AddAttribute(CString("type"), CString("composer"));
    w.WriteElement(CString("creator"), m_author.m_text);
    w.AddAttribute(CString("type"), CString("publisher"));
    w.WriteElement(CString("creator"), m_publisher.m_text);
    w.WriteElement(CString("sub-title"), CString());
    w.CloseElement(CString("titlepage"));
}

int CTitlePage::BuildPageSequences(PageSequencing& pages, const std::function<int(const CRTFPreface&)>& measurePages)
{
    int count = 0;
    if (m_titlePageFlags & kPrintTitlePage) {
        count = 1;
        pages.AddSequence(0, PageSequencing::kTitlePage, 0, 0);
    }
    if (m_contentsFlags != 0) {
        // The contents count as one page unless the flags equal kContentsRtf exactly and a
        // measuring function was given.
        int n = 1;
        if (m_contentsFlags == kContentsRtf && measurePages) {
            // Counted in the rectangle it is printed in, the table needs no
            // page more than it measures.
            n = measurePages(m_contentsRtf);
        }
        pages.AddSequences(PageSequencing::kContents, 0, n, 0);
        count += n;
    }
    if (m_printPreface) {
        // Without a measuring function the preface adds no pages, unlike the contents, which still
        // count as one.
        const int n = measurePages ? measurePages(m_preface) : 0;
        pages.AddSequences(PageSequencing::kPreface, 0, n, 0);
        count += n;
    }
    // Only picture links become pages, so only they count as front pages.
    const int pictures = m_facsimiles.CountPictureLinks();
    pages.AddSequences(PageSequencing::kFacsimile, 0, pictures, 0);
    count += pictures;
    // A title page, 2 contents pages, 3 preface pages and 1 picture make 7 front pages. The return
    // value is the size of the whole list, which also counts entries added before this call.
    pages.m_frontPageCount = count;
    return pages.GetSize();
}

int CTitlePage::SectionPageNumber(const PageSequencing& pages, int section) const
{
    if (!m_includePageNumbers) return -1;
    for (int i = 0; i < pages.GetSize(); ++i) {
        const PageSequencing::stPageSequence* e = pages.Entry(i);
        // With 7 front pages, a section at position 7 gets page number 1 and one at position 9
        // gets 3.
        if (e->kind == PageSequencing::kSectionPage && e->a == section) return e->position - pages.m_frontPageCount + 1;
    }
    return 0;
}
