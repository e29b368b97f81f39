/*
 * Writes the document's titles, credits, page defaults and encoding data as XML. There are three
 * ways in: the MusicXML header, the document info with its contents list, and the settings block.
 * All of them go through WriteXmlEncoding, and the first two also write the fixed page defaults.
 * The settings are only read; the state lies in the XMLWriter, which gives added attributes to the
 * next element written, so each AddAttribute must come right before its element.
 */
#include "document/settings/DocumentSettings.h"

#include "framework/core/Version.h"

#include <ctime>

namespace {

CString FolderOf(const CString& path)
{
    // Either separator may occur, and the later one wins. The separator stays on the folder, so
    // "scores/a.xml" gives "scores/" here and "a.xml" from FileNameOf, and the two join to the
    // full path again.
    const int i = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return i < 0 ? CString() : path.Left(i + 1);
}

CString FileNameOf(const CString& path)
{
    const int i = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    // Without a separator i is -1, so Mid(0) returns the whole string as the file name.
    return path.Mid(i + 1);
}

CString FormatLocalTime(std::time_t t, const char* format)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[128];
    // strftime returns 0 when the text does not fit in the buffer, and the result is then an empty
    // string. Weekday and month names follow the C locale in force.
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return CString(std::string(text, n));
}

void Creator(XMLWriter& w, const char* type, const CString& text)
{
    w.AddAttribute(CString("type"), CString(type));
    w.WriteElement(CString("creator"), text);
}

} // namespace

void CPageDlg::WriteMusicXMLDefaults(XMLWriter& w) const
{
    w.OpenElement(CString("defaults"));
    w.OpenElement(CString("scaling"));
    w.WriteElement(CString("millimeters"), CString("7.2319"));
    w.WriteIntElement(CString("tenths"), 40);
    w.CloseElement(CString("scaling"));
    w.OpenElement(CString("page-layout"));
    w.WriteIntElement(CString("page-height"), 1545);
    w.WriteIntElement(CString("page-width"), 1194);
    // In MusicXML "both" makes one set of margins serve odd and even pages.
    w.AddAttribute(CString("type"), CString("both"));
    w.OpenElement(CString("page-margins"));
    w.WriteIntElement(CString("left-margin"), 140);
    w.WriteIntElement(CString("right-margin"), 70);
    w.WriteIntElement(CString("top-margin"), 70);
    w.WriteIntElement(CString("bottom-margin"), 70);
    w.CloseElement(CString("page-margins"));
    w.CloseElement(CString("page-layout"));
    w.OpenElement(CString("system-layout"));
    w.OpenElement(CString("system-margins"));
    w.WriteIntElement(CString("left-margin"), 0);
    w.WriteIntElement(CString("right-margin"), 0);
    w.CloseElement(CString("system-margins"));
    w.WriteIntElement(CString("system-distance"), 127);
    w.WriteIntElement(CString("top-system-distance"), 127);
    w.CloseElement(CString("system-layout"));
    w.AddAttribute(CString("font-family"), CString("Times New Roman"));
    w.AddAttribute(CString("font-size"), CString("8.25"));
    w.WriteEmptyElement(CString("word-font"));
    w.AddAttribute(CString("font-family"), CString("Times New Roman"));
    w.AddAttribute(CString("font-size"), CString("10"));
    w.AddAttribute(CString("name"), CString("verse"));
    w.WriteEmptyElement(CString("lyric-font"));
    w.CloseElement(CString("defaults"));
}

CString CDocumentSettings::FormatXmlDate(std::time_t t)
{
    return FormatLocalTime(t, "%A, %B %d, %Y");
}

CString CDocumentSettings::FormatIsoDate(std::time_t t)
{
    return FormatLocalTime(t, "%Y-%m-%d");
}

void CDocumentSettings::WriteXmlEncoding(XMLWriter& w) const
{
    w.OpenElement(CString("encoding"));
    w.WriteElement(CString("software"), CString("Corvin Version ") + GetArchiveVersion());
    w.WriteElement(CString("encoder"), m_entabulatorBlock.m_text);
    // The supports elements tell a MusicXML reader that the print elements mark new systems and
    // pages. They are left out of the own formats.
    if (w.IsFormat(CString("MusicXML"))) {
        w.WriteRaw(std::string("<supports attribute=\"new-system\" element=\"print\" type=\"yes\" value=\"yes\"/>"));
        w.WriteRaw(std::string("<supports attribute=\"new-page\" element=\"print\" type=\"yes\" value=\"yes\"/>"));
    }
    // MusicXML defines the encoding date as yyyy-mm-dd; the own formats keep
    // the long text.
    const std::time_t now = std::time(nullptr);
    w.WriteElement(CString("encoding-date"), w.IsFormat(CString("MusicXML")) ? FormatIsoDate(now) : FormatXmlDate(now));
    w.CloseElement(CString("encoding"));
}

// The order of the calls is the one the MusicXML schema demands: movement title, identification,
// defaults, credit, and within the identification creator, rights, encoding, source.
void CDocumentSettings::WriteMusicXmlIdentification(XMLWriter& w, const CString& movementTitle) const
{
    // An empty movementTitle falls back to the document's title.
    w.WriteElement(CString("movement-title"), movementTitle.IsEmpty() ? m_titleBlock.m_text : movementTitle);
    w.OpenElement(CString("identification"));
    Creator(w, "composer", m_authorBlock.m_text);
    w.WriteElement(CString("rights"), m_copyrightBlock.m_text);
    WriteXmlEncoding(w);
    w.WriteElement(CString("source"), m_sourcesBlock.m_text);
    w.CloseElement(CString("identification"));
    m_pageSettings.WriteMusicXMLDefaults(w);
    // The credit is the last thing written, so returning here drops only that element when there
    // is no header text.
    if (m_headerBlock.m_text.IsEmpty()) return;
    w.AddAttribute(CString("page"), CString("1"));
    w.OpenElement(CString("credit"));
    const char* attributes[][2] = {{"default-x", "1124"},   {"default-y", "1393"}, {"font-size", "12"},
                                   {"font-weight", "bold"}, {"halign", "right"},   {"justify", "center"},
                                   {"valign", "top"}};
    // These belong to credit-words, not to the credit already opened. The default-x of 1124 is the
    // page width 1194 less the right margin 70, so the two must change together with the page
    // defaults.
    for (auto& a : attributes) w.AddAttribute(CString(a[0]), CString(a[1]));
    w.WriteElement(CString("credit-words"), m_headerBlock.m_text);
    w.CloseElement(CString("credit"));
}

void CDocumentSettings::WriteXmlDocumentInfo(XMLWriter& w, const std::vector<CString>& sectionTitles) const
{
    w.OpenElement(CString("identification"));
    w.WriteElement(CString("document-title"), m_titleBlock.m_text);
    Creator(w, "composer", m_authorBlock.m_text);
    Creator(w, "transcriber", m_entabulatorBlock.m_text);
    w.WriteElement(CString("source"), m_sourcesBlock.m_text);
    w.WriteElement(CString("rights"), m_copyrightBlock.m_text);
    WriteXmlEncoding(w);
    w.CloseElement(CString("identification"));
    m_pageSettings.WriteMusicXMLDefaults(w);
    w.OpenElement(CString("contents"));
    m_titlePage.WriteXML(w);
    w.OpenElement(CString("contents-list"));
    const PageSequencing& pages = m_pageSettings.m_pages;
    for (size_t i = 0; i < sectionTitles.size(); ++i) {
        // Stays 0 when the page sequence has no entry for the section.
        int page = 0;
        for (int k = 0; k < pages.GetSize(); ++k) {
            const PageSequencing::stPageSequence* e = pages.Entry(k);
            if (e && e->kind == PageSequencing::kSectionPage && e->a == static_cast<int>(i)) {
                // Pages are numbered from 1 after the front pages: position 4 with 2 front pages
                // gives 3. The search stops at the first matching entry.
                page = e->position - pages.m_frontPageCount + 1;
                break;
            }
        }
        w.AddIntAttribute(CString("page"), page);
        w.AddIntAttribute(CString("index"), static_cast<int>(i));
        w.WriteElement(CString("section"), sectionTitles[i]);
    }
    w.CloseElement(CString("contents-list"));
    // The attachments element is written even when no PDF is set, and is then empty.
    w.OpenElement(CString("attachments"));
    if (!m_pdfFile.IsEmpty()) {
        w.AddAttribute(CString("type"), CString("PDF"));
        w.AddAttribute(CString("uri"), m_pdfFile);
        w.WriteEmptyElement(CString("attachment"));
    }
    w.CloseElement(CString("attachments"));
    w.CloseElement(CString("contents"));
}

// The type and element names are part of the written format. The entabulator text goes out as
// "Intabulator" here but as "transcriber" in WriteXmlDocumentInfo, and the header text becomes
// "comments".
void CDocumentSettings::WriteXmlCredits(XMLWriter& w) const
{
    Creator(w, "composer", m_authorBlock.m_text);
    w.WriteElement(CString("document-title"), m_titleBlock.m_text);
    w.WriteElement(CString("source"), m_sourcesBlock.m_text);
    Creator(w, "Intabulator", m_entabulatorBlock.m_text);
    w.WriteElement(CString("comments"), m_headerBlock.m_text);
    w.WriteElement(CString("rights"), m_copyrightBlock.m_text);
    m_titlePage.WriteXML(w);
}

void CDocumentSettings::WriteXmlSettings(XMLWriter& w) const
{
    w.OpenElement(CString("DocumentSettings"));
    WriteXmlCredits(w);
    WriteXmlEncoding(w);
    // Each file is split into a path attribute and the bare name as the element's text. A file
    // that is not set gets no element.
    if (!m_xmlTableFile.IsEmpty()) {
        w.AddAttribute(CString("path"), FolderOf(m_xmlTableFile));
        w.WriteElement(CString("XMLTableFile"), FileNameOf(m_xmlTableFile));
    }
    if (!m_pdfFile.IsEmpty()) {
        w.AddAttribute(CString("path"), FolderOf(m_pdfFile));
        w.WriteElement(CString("PDF_Rendition"), FileNameOf(m_pdfFile));
    }
    w.CloseElement(CString("DocumentSettings"));
}
