/*
 * Draws grids of equal cells and turns mouse clicks into a selected cell and a notice to the
 * owner. The base chart paints the chords of its own instrument copy; the glyph chart replaces
 * Paint and shows font characters through the same grid, selection and mouse code. Cell geometry
 * is derived from the widget's current size and the grid set by SetGrid, so hit testing, lines and
 * selection frame agree. Painting runs from paintEvent through the virtual Paint, after which the
 * selection frame goes on top.
 */
#include "view/ui/ChordCharts.h"

#include "framework/core/Exceptions.h"
#include "framework/gdi/GlyphService.h"
#include "framework/gdi/qt/QtDC.h"
#include "view/staff/StaffDraw.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr COLORREF kGridFill = 0xFAFAFA;
constexpr COLORREF kGridLines = RGB(150, 150, 150);
constexpr COLORREF kFrameColour = RGB(0, 0, 200);
// The size the chart's labels and diagrams are drawn for.
constexpr int kChartTextSize = 16;

CPoint PointOf(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}

} // namespace

// The chords of a newly made instrument are removed, so the chart starts out blank until
// SetInstrument is called.
CStaticChordChart::CStaticChordChart(QWidget* parent) : QFrame(parent), m_instrument(std::make_unique<CTabInstrument>())
{
    setFrameShape(QFrame::Box);
    setAccessibleName("Chord chart");
    m_instrument->m_alfabeto.m_chords.RemoveAll();
}

CStaticChordChart::~CStaticChordChart() = default;

// With null just the chords go; the copy keeps the rest of its settings. The caller's instrument
// is not held, so later changes to it show after another call.
void CStaticChordChart::SetInstrument(const CTabInstrument* instrument)
{
    if (instrument)
        instrument->Assign(*m_instrument);
    else
        m_instrument->m_alfabeto.m_chords.RemoveAll();
    ClearSelection();
}

void CStaticChordChart::SetGrid(int columns, int rows)
{
    // At least one column and one row, because the cell calculations divide by both.
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    UpdateFrame();
    update();
}

// The count comes from the current grid, so SetGrid belongs before this call. Surplus codes are
// dropped: a 9 by 3 grid takes the first 27. The check precedes the assignment, so a list that is
// too short leaves the old cells in place.
void CStaticChordChart::SetCells(const std::vector<unsigned>& codes)
{
    const size_t n = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
    if (codes.size() < n) throw CInvalidArgException("chart cells: fewer codes than cells");
    m_cells.assign(codes.begin(), codes.begin() + static_cast<long>(n));
    update();
}

char16_t CStaticChordChart::SelectedLetter() const
{
    return m_selected == kNoSelection ? 0 : static_cast<char16_t>(u'A' + m_selected);
}

// Changes the selection without telling the owner; notices come from the mouse handlers, so code
// can restore a selection without starting a callback.
void CStaticChordChart::SetSelection(BYTE cell)
{
    m_selected = cell;
    UpdateFrame();
    update();
}

void CStaticChordChart::ClearSelection()
{
    SetSelection(kNoSelection);
}

CRect CStaticChordChart::GridRect() const
{
    // The grid is as wide and high as whole cells allow.
    return CRect(0, 0, width() - width() % m_columns, height() - height() % m_rows);
}

CSize CStaticChordChart::CellSize() const
{
    return CSize(width() / m_columns, height() / m_rows);
}

// Cells count row by row from the top left. With cells of 60 by 80 in nine columns, the point
// (130, 90) lies in column 2 of row 1 and gives 2 + 1 * 9 = 11. The leftover strip at the right
// and bottom belongs to no cell.
int CStaticChordChart::HitTest(CPoint point) const
{
    const CSize cell = CellSize();
    const CRect grid = GridRect();
    // Guards the divisions below: a widget narrower than its column count has cells of width 0.
    if (cell.cx <= 0 || cell.cy <= 0) return -1;
    if (point.x < grid.left || point.y < grid.top || point.x >= grid.right || point.y >= grid.bottom) return -1;
    return point.x / cell.cx + (point.y / cell.cy) * m_columns;
}

void CStaticChordChart::UpdateFrame()
{
    const CSize cell = CellSize();
    if (m_selected == kNoSelection || cell.cx <= 0 || cell.cy <= 0) {
        m_frame = CRect();
        return;
    }
    const int column = m_selected % m_columns, row = m_selected / m_columns;
    // Starts one pixel in and ends before the next line, so the frame stays between the grid
    // lines. Cell 10 of 60 by 80 pixels in nine columns gives left 61, top 81, right 120, bottom
    // 160.
    m_frame = CRect(column * cell.cx + 1, row * cell.cy + 1, column * cell.cx + cell.cx, row * cell.cy + cell.cy);
}

void CStaticChordChart::PaintGrid(CDC& dc)
{
    const CRect grid = GridRect();
    const CSize cell = CellSize();
    dc.FillSolidRect(grid, kGridFill);
    if (cell.cx <= 0 || cell.cy <= 0) return;
    const CPen old = dc.SelectObject(CPen(PS_SOLID, 1, kGridLines));
    // Counting starts at 1, so no line is drawn along the left and top edges.
    for (int k = 1; k <= m_rows; ++k) {
        dc.MoveTo(0, k * cell.cy);
        dc.LineTo(grid.right, k * cell.cy);
    }
    for (int k = 1; k <= m_columns; ++k) {
        dc.MoveTo(k * cell.cx, 0);
        dc.LineTo(k * cell.cx, grid.bottom);
    }
    dc.SelectObject(old);
}

void CStaticChordChart::Paint(CDC& dc)
{
    PaintGrid(dc);
    const CSize cell = CellSize();
    if (cell.cx <= 0 || cell.cy <= 0) return;
    // Set on the chart's own copy before each drawing, since SetInstrument overwrites it with the
    // source's value.
    m_instrument->m_deviceSpacings[1] = kChartTextSize;
    DrawChordChart(*m_instrument, dc, m_columns, cell.cx, cell.cy);
}

void CStaticChordChart::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter painter(this);
    {
        // The inner block ends the DC before the painter is used directly for the frame.
        CPainterDC dc(&painter, this);
        Paint(dc);
    }
    // Computed again here because a resize changes the cell size without passing through
    // SetSelection or SetGrid.
    UpdateFrame();
    if (!m_frame.IsRectEmpty()) {
        // The selection frame, 3 pixels wide at the sides and 2 at top and bottom.
        const QColor c(GetRValue(kFrameColour), GetGValue(kFrameColour), GetBValue(kFrameColour));
        const QRect r(m_frame.left, m_frame.top, m_frame.Width(), m_frame.Height());
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), c);
        painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), c);
        painter.fillRect(QRect(r.left(), r.top(), 3, r.height()), c);
        // QRect's right() is the last pixel inside, so a frame covering 61 to 119 gets its right
        // bar at 117 to 119.
        painter.fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), c);
    }
}

// A click outside the grid or on the cell already selected does nothing and sends no notice. Index
// 255 is reserved for no selection, so cells from there on can't be chosen.
void CStaticChordChart::SelectAt(CPoint point)
{
    const int cell = HitTest(point);
    if (cell < 0 || cell > 254 || cell == m_selected) return;
    SetSelection(static_cast<BYTE>(cell));
    Tell(kNotifySelected);
}

void CStaticChordChart::Tell(int code)
{
    if (m_notify) m_notify(code, *this);
}

void CStaticChordChart::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) SelectAt(PointOf(e));
    QFrame::mousePressEvent(e);
}

// The first press of a double click has usually selected the cell already, and SelectAt then stays
// quiet. The notice goes out even when the point hits no cell; the earlier selection then still
// stands.
void CStaticChordChart::mouseDoubleClickEvent(QMouseEvent* e)
{
    QFrame::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    SelectAt(PointOf(e));
    Tell(m_doubleClickFlag ? kNotifyCandidate : kNotifyDoubleClick);
}

CStaticGlyphChart::CStaticGlyphChart(QWidget* parent) : CStaticChordChart(parent), m_face("CVORNAMENT")
{
    setAccessibleName("Glyph chart");
    SetGrid(9, 9);
}

// Music fonts are asked for their codes through the glyph service; other faces are probed
// character by character from 32 to 255, leaving out the control characters 127 to 159.
std::vector<unsigned> CStaticGlyphChart::FontCodes(const CString& face)
{
    std::vector<unsigned> codes;
    if (std::optional<MusicFont> music = MusicFontFromFace(face)) {
        for (int code : GlyphService::Instance().Codes(*music)) codes.push_back(static_cast<unsigned>(code));
        return codes;
    }
    LOGFONT lf;
    lf.lfFaceName = face;
    // A negative height asks for the character height rather than the height of the whole line
    // cell.
    lf.lfHeight = -kGlyphSize;
    const QFont font = CPainterDC::MakeQFont(lf);
    // Qt silently substitutes another font for a missing family, and without this test the
    // substitute's characters would be listed.
    if (!QFontDatabase::hasFamily(font.family())) return codes;
    const QFontMetrics metrics(font);
    for (unsigned c = 32; c < 256; ++c)
        if (c != 127 && (c < 128 || c >= 160) && metrics.inFont(QChar(static_cast<char16_t>(c)))) codes.push_back(c);
    return codes;
}

void CStaticGlyphChart::SetGlyphs(const CString& face, std::vector<unsigned> codes)
{
    m_face = face;
    m_glyphs = std::move(codes);
    // Rounds up to whole rows, with nine as the minimum: 100 codes in nine columns give (100 + 8)
    // / 9 = 12 rows. The widget's size is not changed, so more rows mean lower cells.
    const int rows = std::max(9, (static_cast<int>(m_glyphs.size()) + Columns() - 1) / Columns());
    SetGrid(Columns(), rows);
    ClearSelection();
}

int CStaticGlyphChart::SelectedCode() const
{
    const BYTE cell = GetSelection();
    // The grid can have more cells than there are codes, so a selected cell may be empty.
    if (cell == kNoSelection || cell >= m_glyphs.size()) return -1;
    return static_cast<int>(m_glyphs[cell]);
}

void CStaticGlyphChart::Paint(CDC& dc)
{
    PaintGrid(dc);
    const CSize cell = CellSize();
    if (cell.cx <= 0 || cell.cy <= 0 || m_glyphs.empty()) return;
    LOGFONT lf;
    lf.lfFaceName = m_face;
    lf.lfHeight = -kGlyphSize;
    lf.lfWeight = 400;
    const CFont old = dc.SelectObject(CFont(lf));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.SetTextColor(RGB(0, 0, 0));
    size_t i = 0;
    for (int row = 0; row < Rows() && i < m_glyphs.size(); ++row)
        for (int column = 0; column < Columns() && i < m_glyphs.size(); ++column, ++i) {
            const CString glyph(std::u16string(1, static_cast<char16_t>(m_glyphs[i])));
            CDrawGroupScope group(dc, DrawGroup{"glyph", this, static_cast<int>(m_glyphs[i])});
            // With the alignment set above, the point is the middle of the glyph's baseline. In a
            // 60 by 60 cell it lies at 30 across and 40 down.
            dc.TextOut(column * cell.cx + cell.cx / 2, row * cell.cy + cell.cy * 2 / 3, glyph);
        }
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectObject(old);
}

// Integer division plus one gives more than 25 cells at any width: 260 pixels make 5 columns and 6
// rows, 30 cells; below 50 pixels it is one column of 26.
ChordPaletteGrid PaletteGridFor(int width)
{
    const int columns = std::max(1, width / 50);
    return {columns, 25 / columns + 1};
}
