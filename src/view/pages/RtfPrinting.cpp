// Rich text of the document measured and printed page by page on the page
// of the print job, and the RTF texts the program builds.
#include "model/blocks/TrackText.h"

#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"
#include "view/pages/PageServices.h"
#include "view/pages/RtfText.h"

namespace {

// The rectangle rich text is laid out and printed in, in twips: the page
// with a margin of a twelfth of its width (its height in landscape), moved
// by a quarter margin and kept symmetric. Pages are counted in the same
// rectangle they are drawn in, so that no text falls off the last page.
CRect RenderRect(const PrinterPage& p)
{
    const int w = MulDiv(p.physicalWidth, 1440, p.dpiX), h = MulDiv(p.physicalHeight, 1440, p.dpiY);
    const int m = p.landscape ? h / 12 : w / 12;
    CRect r(m, m, w - m, h - m);
    r.OffsetRect(m / 4, m / 4);
    r.right = w - r.left;
    r.bottom = h - r.top;
    return r;
}

} // namespace

CString EscapeRtf(const CString& text)
{
    CString out;
    for (char16_t c : text.str()) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c > 127) {
            out.AppendFormat("\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

CString RtfBody(const CString& rtf)
{
    const std::u16string& s = rtf.str();
    const size_t open = s.find(u"{\\rtf");
    if (open == std::u16string::npos) return EscapeRtf(rtf);
    static const char16_t* const kHeaderGroups[] = {
        u"\\fonttbl",      u"\\colortbl",     u"\\stylesheet",          u"\\info",
        u"\\*\\generator", u"\\*\\listtable", u"\\*\\listoverridetable"};
    std::u16string body;
    size_t i = open + 5;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i; // \rtf1
    int depth = 1;
    while (i < s.size() && depth > 0) {
        const char16_t c = s[i];
        if (c == u'\\' && i + 1 < s.size()) {
            body += s.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == u'{' && depth == 1) {
            bool header = false;
            for (const char16_t* g : kHeaderGroups)
                if (s.compare(i + 1, std::char_traits<char16_t>::length(g), g) == 0) header = true;
            if (header) {
                // Skip the whole group.
                int d = 0;
                for (; i < s.size(); ++i) {
                    if (s[i] == u'\\') {
                        ++i;
                        continue;
                    }
                    if (s[i] == u'{') ++d;
                    if (s[i] == u'}' && --d == 0) break;
                }
                ++i;
                continue;
            }
        }
        if (c == u'{') ++depth;
        if (c == u'}' && --depth == 0) break;
        body += c;
        ++i;
    }
    return CString(std::move(body));
}

int MeasureRtfForPrinter(CRTFPreface& text)
{
    text.m_pageCount = 0;
    IRichTextRenderer* renderer = GetRichTextRenderer();
    if (text.m_rtf.IsEmpty() || !renderer) return 0;
    const CRect r = RenderRect(GetPrinterPage());
    text.m_pageCount = renderer->CountPages(text.m_rtf, r.Size());
    return text.m_pageCount;
}

int PrintRtfPage(CRTFPreface& text, CDC& dc)
{
    IRichTextRenderer* renderer = GetRichTextRenderer();
    if (text.m_rtf.IsEmpty() || !renderer) return 0;
    // Laid out on the page it was counted on (the job's device while a job
    // runs), so that the pages printed are the pages counted.
    const CRect r = RenderRect(GetPrinterPage());
    text.m_pageCount = renderer->CountPages(text.m_rtf, r.Size());
    text.m_drawRect = r;
    const CPoint topLeft(MulDiv(r.left, dc.GetDeviceCaps(LOGPIXELSX), 1440) - dc.GetDeviceCaps(PHYSICALOFFSETX),
                         MulDiv(r.top, dc.GetDeviceCaps(LOGPIXELSY), 1440) - dc.GetDeviceCaps(PHYSICALOFFSETY));
    if (text.m_currentPage >= 1 && text.m_currentPage <= text.m_pageCount)
        renderer->DrawPage(dc, text.m_rtf, r.Size(), text.m_currentPage, topLeft);
    return text.m_pageCount;
}

void FormatRtfTitleAndText(CRTFPreface& preface, const CString& title, const CString& body)
{
    CString text = EscapeRtf(body);
    text.Replace(CString("\\line "), CString("\n\\par\n"));
    const char* header = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 "
                         "Tahoma;}{\\f1\\fnil\\fcharset0 MS Shell Dlg 2;}{\\f2\\fnil\\fprq2\\fcharset0 Arial;}}"
                         "{\\colortbl ;\\red0\\green0\\blue0;\\red163\\green21\\blue21;}"
                         "\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs20\\qc";
    // A blank ends the control word: a title straight after "\\pard" would be read as part of it.
    preface.m_rtf.Format(
        "%s\\pard %s \\par \\par\\cf0\\b0\\f1\\fs17\\par\\f2\\pard\\cf1\\fs19 %s\\pard\\cf0\\fs17\\par}", header,
        EscapeRtf(title).ToUtf8().c_str(), text.ToUtf8().c_str());
}

int AppendRtfBulletLine(CRTFPreface& list, const CString& sectionRtf, const CString& title, int index)
{
    CString line;
    line.Format(
        "{\\par\\b\\f0\\fs14 \\par \\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}"
        " Section %d: %s \\b\\pard \\par}",
        index + 1, EscapeRtf(title).ToUtf8().c_str());
    // The body keeps its own groups, and its formatting stays inside its own.
    list.m_rtf += line + "{" + RtfBody(sectionRtf) + "}";
    return ++list.m_bulletLines;
}
