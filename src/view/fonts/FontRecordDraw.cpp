/*
 * Turns stored font records into device fonts and draws text with them: single texts, framed
 * labels and blocks of several lines. Text fonts get their height through ScaledLogFont, at the
 * device's vertical resolution, while scaled notation fonts take theirs from the glyph size.
 * DrawTextInFrame and DrawBlockText select their font between SaveDC and RestoreDC, so the caller
 * gets the device back with its own font, colours and modes.
 */
#include "view/fonts/FontRecordDraw.h"

#include <algorithm>
#include <vector>

LOGFONT ToLogFont(const LOGFONTW& w)
{
    LOGFONT lf;
    lf.lfHeight = w.lfHeight;
    lf.lfWidth = w.lfWidth;
    lf.lfEscapement = w.lfEscapement;
    lf.lfOrientation = w.lfOrientation;
    lf.lfWeight = w.lfWeight;
    lf.lfItalic = w.lfItalic;
    lf.lfUnderline = w.lfUnderline;
    lf.lfStrikeOut = w.lfStrikeOut;
    lf.lfCharSet = w.lfCharSet;
    lf.lfOutPrecision = w.lfOutPrecision;
    lf.lfClipPrecision = w.lfClipPrecision;
    lf.lfQuality = w.lfQuality;
    lf.lfPitchAndFamily = w.lfPitchAndFamily;
    lf.lfFaceName = w.GetFaceName();
    return lf;
}

namespace {
// The record's logical font at the device's resolution and the zoom. The
// record keeps the zoom it stores: a drawing at another zoom is no edit.
LOGFONT ScaledLogFont(const dfLogFont& record, const CDC& dc, float zoom)
{
    LOGFONT lf = ToLogFont(record.m_lf);
    lf.lfHeight = record.GetScaledHeight(dc.GetDeviceCaps(LOGPIXELSY), zoom, dc.IsPrinting());
    return lf;
}
} // namespace

CFont CreateScaledFont(dfLogFont& record, CDC& dc, float zoom)
{
    return dc.SelectObject(CFont(ScaledLogFont(record, dc, zoom)));
}

CFont CreateNotationFont(const CNotationFont& record)
{
    LOGFONT lf = ToLogFont(record.m_lf);
    // The record's own face wins; the one in the logical font serves only when that is empty.
    if (!record.m_face.IsEmpty()) lf.lfFaceName = record.m_face;
    return CFont(lf);
}

CFont CreateScaledNotationFont(const CNotationFont& record, CDC& dc, double zoom)
{
    LOGFONT lf = CreateNotationFont(record).LogFont();
    lf.lfHeight = NotationFontHeight(record.m_glyphSize, dc.GetDeviceCaps(LOGPIXELSY), zoom);
    // Width 0 lets GDI choose the width that suits the new height; a stored width would distort
    // the glyphs.
    lf.lfWidth = 0;
    return CFont(lf);
}

CRect DrawAlignedText(dfLogFont& record, CDC& dc, const CString& text, UINT align, bool background, int x, int y,
                      float zoom)
{
    return DrawTextAtPoint(dc, ScaledLogFont(record, dc, zoom), record.m_color, align, background, x, y, text);
}

void DrawTextInFrame(dfLogFont& record, CDC& dc, const CString& text, const CRect& r, COLORREF fill, float zoom)
{
    dc.SaveDC();
    dc.FillSolidRect(r, fill);
    // Raised: light top and left, dark bottom and right.
    CRect f = r;
    f.NormalizeRect();
    dc.FillSolidRect(CRect(f.left, f.top, f.right, f.top + 1), RGB(255, 255, 255));
    dc.FillSolidRect(CRect(f.left, f.top, f.left + 1, f.bottom), RGB(255, 255, 255));
    // Drawn after the light edges, so the dark ones own the shared top right and bottom left
    // pixels.
    dc.FillSolidRect(CRect(f.left, f.bottom - 1, f.right, f.bottom), RGB(128, 128, 128));
    dc.FillSolidRect(CRect(f.right - 1, f.top, f.right, f.bottom), RGB(128, 128, 128));
    // The previous font it returns can be dropped, since RestoreDC selects it again.
    CreateScaledFont(record, dc, zoom);
    dc.SetTextColor(record.m_color);
    dc.SetBkMode(TRANSPARENT);
    CRect inside = f;
    // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in the
    // text visible.
    dc.DrawText(text, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.RestoreDC(-1);
}

TextFontSpec TextFontSpecOf(const dfLogFont& record)
{
    TextFontSpec s;
    s.face = record.GetFaceName();
    s.sizeTenths = record.m_size + record.m_sizeAdjust;
    s.weight = record.m_lf.lfWeight;
    s.italic = record.m_lf.lfItalic;
    s.underline = record.m_lf.lfUnderline;
    s.charSet = record.m_lf.lfCharSet;
    s.color = record.m_color;
    return s;
}

CRect DrawBlockText(dfLogFont& font, CDC& dc, const CString& text, UINT align, unsigned flags, int x, int y, float zoom)
{
    dc.SaveDC();
    CreateScaledFont(font, dc, zoom);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int lineHeight = std::max(1, static_cast<int>(tm.tmHeight));
    std::vector<CString> lines;
    CString rest = text;
    // Without this a CR LF break would leave a stray character at the end of the line.
    rest.Remove(u'\r');
    for (int i = rest.Find(u'\n'); i >= 0; i = rest.Find(u'\n')) {
        lines.push_back(rest.Left(i));
        rest = rest.Mid(i + 1);
    }
    // What follows the last break is a line too, even when empty: "a\n" gives two lines, and an
    // empty text still measures one line high.
    lines.push_back(rest);
    std::vector<int> widths;
    int width = 0;
    for (const CString& l : lines) {
        widths.push_back(dc.GetTextExtent(l).cx);
        width = std::max(width, widths.back());
    }
    const int height = lineHeight * static_cast<int>(lines.size());
    int top = y;
    // TA_BASELINE puts the first line's baseline at y, TA_BOTTOM the end of the whole block. With
    // y 100, ascent 12 and three lines of 15, top is 88 or 55.
    switch (align & TA_VMASK) {
    case TA_BASELINE: top = y - tm.tmAscent; break;
    case TA_BOTTOM: top = y - height; break;
    default: break;
    }
    // Called with the block's width for the rectangle and with each line's own width for the text,
    // so short lines are centred or right-aligned one by one.
    auto leftOf = [&](int w) {
        switch (align & TA_HMASK) {
        case TA_CENTER: return x - w / 2;
        case TA_RIGHT: return x - w;
        default: return x;
        }
    };
    const CRect covered(leftOf(width), top, leftOf(width) + width, top + height);
    if (!(flags & kBlockMeasureOnly) && !text.IsEmpty()) {
        if (flags & kBlockShaded) dc.FillSolidRect(covered, RGB(230, 230, 230));
        if (flags & kBlockBorder) {
            // The border lies 2 pixels outside the rectangle returned, which covers the text
            // alone.
            CRect frame = covered;
            frame.InflateRect(2, 2);
            dc.FrameRect(frame, CBrush(RGB(0, 0, 0)));
        }
        dc.SetTextColor(font.m_color);
        dc.SetBkMode(TRANSPARENT);
        // leftOf and top already hold the alignment; one left set in the device would shift the
        // lines a second time.
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        for (size_t i = 0; i < lines.size(); ++i)
            dc.TextOut(leftOf(widths[i]), top + lineHeight * static_cast<int>(i), lines[i]);
    }
    dc.RestoreDC(-1);
    return covered;
}
