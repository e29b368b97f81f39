#include "view/fonts/FontRecordDraw.h"

#include <cmath>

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

CFont CreateScaledFont(dfLogFont& record, CDC& dc, float zoom)
{
    bool printing = dc.IsPrinting();
    LOGFONT lf = ToLogFont(record.m_lf);
    lf.lfHeight = record.GetScaledHeight(dc.GetDeviceCaps(LOGPIXELSY), zoom, printing);
    record.m_zoom = printing ? 100.0f : zoom;
    return dc.SelectObject(CFont(lf));
}

CFont CreateNotationFont(const CNotationFont& record)
{
    LOGFONT lf = ToLogFont(record.m_lf);
    if (!record.m_face.IsEmpty())
        lf.lfFaceName = record.m_face;
    return CFont(lf);
}

CFont CreateScaledNotationFont(const CNotationFont& record, CDC& dc, double zoom)
{
    LOGFONT lf = CreateNotationFont(record).LogFont();
    double px = record.m_glyphSize * dc.GetDeviceCaps(LOGPIXELSY) / 254.0 * zoom / 100.0;
    lf.lfHeight = -static_cast<LONG>(std::lround(px));
    lf.lfWidth = 0;
    return CFont(lf);
}

CRect DrawAlignedText(dfLogFont& record, CDC& dc, const CString& text, UINT align, bool background, int x, int y,
                      float zoom)
{
    CFont oldFont = CreateScaledFont(record, dc, zoom);
    COLORREF oldColor = dc.SetTextColor(record.m_color);
    int oldBk = dc.SetBkMode(TRANSPARENT);
    UINT oldAlign = dc.SetTextAlign(align);
    CSize ext = dc.GetTextExtent(text);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    int left = x;
    switch (align & TA_HMASK) {
    case TA_CENTER: left = x - ext.cx / 2; break;
    case TA_RIGHT: left = x - ext.cx; break;
    default: break;
    }
    int top = y;
    switch (align & TA_VMASK) {
    case TA_BASELINE: top = y - tm.tmAscent; break;
    case TA_BOTTOM: top = y - tm.tmHeight; break;
    default: break;
    }
    CRect r(left, top, left + ext.cx, top + tm.tmHeight);
    if (background)
        dc.FillSolidRect(r, RGB(255, 255, 255));
    dc.TextOut(x, y, text);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldBk);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
    return r;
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
    dc.FillSolidRect(CRect(f.left, f.bottom - 1, f.right, f.bottom), RGB(128, 128, 128));
    dc.FillSolidRect(CRect(f.right - 1, f.top, f.right, f.bottom), RGB(128, 128, 128));
    CreateScaledFont(record, dc, zoom);
    dc.SetTextColor(record.m_color);
    dc.SetBkMode(TRANSPARENT);
    CRect inside = f;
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
