// Chord diagrams: a chord as a small fret grid, alone, above a staff for a
// chord-chart event, and as the instrument's alfabeto chart.
#include <algorithm>
#include <vector>

#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "model/score/Score.h"
#include "view/draw/GraphicUtil.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffDraw.h"

namespace {

// The chord chart's letters, in per cent of twice the line spacing. The tab
// font's stored scale is left as the file holds it.
constexpr int kChartFontScale = 80;

// The three string signs, drawn as shapes: the chart font of this program
// holds other signs at their codes.
void StringSign(CDC& dc, int kind, int x, int y, int size)
{
    // The cross and the dot are centred on y, while the hollow circle stands on it. The added
    // pixels make up for GDI leaving out a line's end point and a box's right and bottom edges.
    // Outlines use the pen the caller has selected.
    const int r = std::max(1, size / 2);
    if (kind < 0) {
        dc.MoveTo(x - r, y - r);
        dc.LineTo(x + r + 1, y + r + 1);
        dc.MoveTo(x + r, y - r);
        dc.LineTo(x - r - 1, y + r + 1);
    } else if (kind == 0) {
        CBrush old = dc.SelectObject(CBrush::Null());
        dc.Ellipse(x - r, y - 2 * r, x + r + 1, y + 1);
        dc.SelectObject(old);
    } else {
        CBrush old = dc.SelectObject(CBrush(RGB(0, 0, 0)));
        dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
        dc.SelectObject(old);
    }
}

} // namespace

// Draws the grid into the box at x, y, with course 0 as the rightmost string and frets indexed by
// course. Without a device, without notes or with fewer than three courses it draws nothing and
// returns an empty rectangle. The returned box leaves out the name, the fret number and the signs
// above the grid.
CRect DrawChordDiagram(const nChord& chord, GraphicUtil& gu, const CTabInstrument& instrument, int x, int y, int w,
                       int h)
{
    const int n = instrument.GetLineCourses();
    if (!gu.m_pDC || chord.notes.IsEmpty() || n < 3) return CRect(0, 0, 0, 0);
    CDC& dc = *gu.m_pDC;
    std::vector<int> frets;
    auto [lo, hi] = chord.GetFretRange(instrument, frets);
    // A narrow range away from the nut gets one more fret.
    if (lo != 0 && hi - lo < 2) ++hi;
    // With no usable range the grid falls back to a single row at the nut.
    if (lo == 100 || hi == 0) {
        lo = 0;
        hi = 1;
    }
    CBrush oldBrush = dc.SelectObject(CBrush(RGB(0, 0, 0)));
    CPen oldPen = dc.SelectObject(CPen(PS_SOLID, std::max(1, gu.ScaleY(15)), RGB(0, 0, 0)));
    // Kept before lo is reset: chords starting below fret 3 are drawn from the nut and show no
    // number.
    const int label = lo;
    if (lo < 3) lo = 0;
    // Away from the nut the lowest fret needs a row of its own: frets 5 to 7 give three rows, as
    // do 0 to 3 from the nut. This must come before hi is raised below, which only serves to give
    // the line loop its closing line.
    const int rows = std::max(1, hi - lo + (lo != 0 ? 1 : 0));
    const int f = h / rows;
    const int d = w / (n - 1);
    // The string gap is rounded down, so the grid can be narrower than w; horizontal lines use W
    // to end on the last string.
    const int W = d * (n - 1);
    const int m = MulDiv(6, gu.LogPixelsY(), 254);
    if (!chord.text.IsEmpty()) gu.DrawFontText(x + d, y + h + m, chord.text, -9, 0, RGB(0, 0, 150), 0);
    if (lo != 0) {
        gu.DrawFontText(x - m, y + f, CString::FromNumber(label), -9, 0, RGB(255, 0, 0), TA_RIGHT | TA_BOTTOM);
        ++hi;
    } else {
        dc.FillSolidRect(CRect(x, y - m, x + W + 1, y), RGB(0, 0, 0));
    }
    // Barre notes: left-hand code 8.
    int first = -1, last = 0, count = 0;
    for (int i = 0; i < chord.notes.GetSize(); ++i) {
        const nNotes* note = chord.notes.GetAt(i);
        if (note && (note->fingering >> 4) == 8) {
            if (first < 0)
                first = i;
            else
                last = i;
            ++count;
        }
    }
    // Without a barre this is -1, which equals no stopped fret, so the dots are unaffected.
    const int barreFret = first >= 0 && first < n ? frets[static_cast<size_t>(first)] : -1;
    int barreY = 0;
    const int sign = std::max(2, d / 2);
    for (int s = n - 1; s >= 0; --s) {
        const int xs = x + (n - 1 - s) * d;
        dc.MoveTo(xs, y - m);
        dc.LineTo(xs, y + h + m);
        const int t = frets[static_cast<size_t>(s)];
        int e = 0;
        if (t < 0) {
            StringSign(dc, -1, xs, y - MulDiv(m, 3, 2) - sign / 2, sign);
        } else if (t == 0) {
            StringSign(dc, 0, xs, y - m, sign);
        } else {
            // The lower edge of the fret's row; signs sit half a row above it. With rows of 20 and
            // lo 5, fret 6 gives 40 and a dot at 30; from the nut, fret 2 gives the same.
            e = (t - lo + (lo != 0 ? 1 : 0)) * f;
            // When there is a barre, a string stopped at its fret gets no dot, as the thick line
            // marks that fret.
            if (!(count > 0 && t == barreFret)) StringSign(dc, 1, xs, y + e - f / 2, sign);
        }
        if (s == first) barreY = y + e - f / 2;
    }
    for (int k = 0, Y = y; k <= hi - lo; ++k, Y += f) {
        dc.MoveTo(x, Y);
        dc.LineTo(x + W, Y);
    }
    if (count > 0) {
        // SelectObject returns the pen it replaces, so thick holds the thin grid pen, and
        // selecting it again ends the thick drawing.
        CPen thick = dc.SelectObject(CPen(PS_SOLID, std::max(1, gu.ScaleY(80)), RGB(0, 0, 0)));
        dc.MoveTo(x + W - first * d, barreY);
        dc.LineTo(x + W - last * d, barreY);
        dc.SelectObject(thick);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    return CRect(x, y, x + w, y + h);
}

// Takes the notation font's description and sets only its size. A second line spacing of 10 gives
// a height of -16, where the minus sign asks GDI for character height rather than cell height. A
// height that truncates to 0 returns false and leaves font untouched.
bool CreateChartFont(const CTabInstrument& instrument, CDC& dc, CFont& font)
{
    LOGFONT lf = CreateNotationFont(instrument.m_flagFont).LogFont();
    const int scale = kChartFontScale;
    lf.lfHeight = -static_cast<int>(scale / 100.0 * 2 * instrument.m_deviceSpacings[1]);
    lf.lfWidth = 0;
    if (lf.lfHeight == 0) return false;
    font = CFont(lf);
    (void)dc;
    return true;
}

// Fills a table of 27 cells row by row. A letter without a chord still takes its cell and shows
// its label, so places do not depend on which chords exist. The font, background mode and
// alignment of the device are put back at the end.
void DrawChordChart(const CTabInstrument& instrument, CDC& dc, int columns, int cellWidth, int cellHeight)
{
    CFont font;
    const CFont old = dc.GetCurrentFont();
    if (CreateChartFont(instrument, dc, font)) dc.SelectObject(font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    // The margins hold the label and signs: a cell of 100 by 100 leaves a diagram of 65 by 45,
    // starting at 17, 27.
    const int mx = MulDiv(cellWidth, 35, 100), my = MulDiv(cellHeight, 55, 100);
    GraphicUtil gu(&dc, 100);
    columns = std::max(1, columns);
    int x = 0, y = 0;
    // The bracket follows Z in the character set, so the loop reaches it as a 27th sign, which is
    // labelled with a plus.
    for (char16_t c = u'A'; c <= u'['; ++c) {
        CString label(std::u16string(1, c == u'[' ? u'+' : c));
        if (const nChord* chord = instrument.m_alfabeto.FindChordByLetter(c)) {
            DrawChordDiagram(*chord, gu, instrument, x + mx / 2, y + my / 2, cellWidth - mx, cellHeight - my);
            if (chord->markByte & 1) label += CString("*");
        }
        gu.DrawFontText(x + 2, y, label, -9, 0, RGB(0, 100, 0), 0);
        // With 5 columns, E has index 4 and closes the first row.
        if ((c - u'A') % columns == columns - 1) {
            x = 0;
            y += cellHeight;
        } else {
            x += cellWidth;
        }
    }
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectObject(old);
}

CRect DrawChordDiagramAt(const CTabInstrument& instrument, CDC& dc, const nChord& chord, int x, int y, int lineStep,
                         const CPageDlg* page)
{
    const int zoom = DrawingZoom(page, dc);
    const CFont old = dc.SelectObject(CreateScaledNotationFont(instrument.m_flagFont, dc, std::max(1, zoom - 15)));
    if ((instrument.m_flagGrouping & 3) == 3) y += 2 * lineStep;
    // Measured in the font just selected, so the lift grows with the zoom.
    const CSize l = dc.GetTextExtent(CString("L"));
    y -= l.cx + l.cy;
    if (instrument.m_diagramFlag == 0) y += lineStep;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    GraphicUtil gu(&dc, zoom);
    // The box is 6.5 mm high and 6 mm wide at 100 per cent zoom, converted to pixels for each
    // axis, then centred on x.
    const int h = MulDiv(MulDiv(65, zoom, 100), gu.LogPixelsY(), 254);
    const int w = MulDiv(MulDiv(60, zoom, 100), gu.LogPixelsX(), 254);
    x -= w / 2;
    if (instrument.m_diagramFlag && (instrument.m_flagGrouping & 3) == 2) y += 2 * lineStep;
    CRect r = DrawChordDiagram(chord, gu, instrument, x, y, w, h);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectObject(old);
    return r;
}

// Writes the first character of each course's pitch name beside its line and returns the size of
// the last letter drawn, not of the whole column. No courses give a size of 0, 0.
CSize DrawTuningLetters(const CTabInstrument& instrument, CDC& dc, int step, int x, int y, const CPageDlg* page)
{
    const int lines = instrument.GetLineCourses();
    if (lines <= 0) return {0, 0};
    const int zoom = DrawingZoom(page, dc);
    GraphicUtil gu(&dc, zoom);
    if (instrument.m_style == CTabInstrument::styleItalian) {
        // Italian style puts the first course on the bottom line: with 6 lines and a step of 10,
        // it starts 50 lower and climbs by 10.
        y += (lines - 1) * step;
        step = -step;
    }
    CRect last;
    for (int i = 0; i < lines; ++i) {
        CString name = instrument.GetCoursePitchName(i);
        last = gu.DrawFontText(x, y + i * step, name.Left(1), -9, 0, dc.IsPrinting() ? 0 : RGB(100, 0, 0),
                               TA_RIGHT | TA_BASELINE);
    }
    return {last.Width(), last.Height()};
}
