#pragma once
// A device context that draws nothing and logs every resolved operation as a
// line of text, for tests of what drawing code asks of the device.
#include <string>
#include <vector>

#include "framework/gdi/DC.h"

class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(int dpiX = 96, int dpiY = 96, bool printing = false, CSize pixels = {2000, 2000});

    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override { return m_printing; }

    // One line per operation, e.g. "Polyline 1,2 3,4 pen(0,1,#000000)".
    const std::vector<std::string>& Log() const { return m_log; }
    std::string Joined() const;
    void Clear() { m_log.clear(); }

    // Text measures: every character is half the em wide; the ascent is the
    // em and the descent a quarter of it.
    static int CharWidth(const LOGFONT& lf);

    void BeginGroup(const DrawGroup& group) override;
    void EndGroup() override { Add("EndGroup"); }

protected:
    void DoPolyline(const std::vector<CPoint>& pts) override;
    void DoPolygon(const std::vector<CPoint>& pts) override;
    void DoRectangle(const CRect& r) override;
    void DoEllipse(const CRect& r) override;
    void DoFillRect(const CRect& r, const CBrush& brush) override;
    void DoInvertRect(const CRect& r) override;
    void DoSetPixel(int x, int y, COLORREF c) override;
    void DoPath(const CPathData& path, bool fill, bool stroke) override;
    void DoTextOut(CPoint ref, const CString& text, const LOGFONT& font) override;
    CSize DoGetTextExtent(const CString& text, const LOGFONT& font) const override;
    void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const override;
    void DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                         std::optional<COLORREF> transparent) override;

private:
    std::string PenText() const;
    std::string BrushText() const;
    void Add(std::string line) { m_log.push_back(std::move(line)); }

    int m_dpiX, m_dpiY;
    bool m_printing;
    CSize m_pixels;
    std::vector<std::string> m_log;
};

std::string ColorText(COLORREF c);

// The capabilities of a device that is only a resolution and a size, as the
// recording and bounding-box contexts stand for one.
int VirtualDeviceCaps(int index, int dpiX, int dpiY, CSize pixels);
// Text metrics of such a device: every character half the em wide, the
// ascent the em and the descent a quarter of it.
void VirtualTextMetrics(const LOGFONT& font, TEXTMETRIC* tm);
