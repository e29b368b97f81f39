#pragma once
// The owner-drawn grids of the chord palette, the alfabeto chart manager and
// the glyph dialogs: a chord chart shows an instrument's alfabeto chords, one
// cell a letter from 'A'; a glyph chart shows the glyphs of a font, one cell
// a code. A click selects a cell; a double click tells the owner.
#include "framework/core/Geometry.h"
#include "framework/core/Types.h"
#include "model/instruments/TabInstrument.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class CDC;

class CStaticChordChart : public QFrame {
public:
    // What the chart tells its owner, with itself as the argument.
    static constexpr int kNotifyDoubleClick = 1330;
    static constexpr int kNotifyCandidate = 1331; // a double click with the double-click flag set
    static constexpr int kNotifySelected = 0x534; // another cell chosen by a click
    static constexpr BYTE kNoSelection = 255;

    explicit CStaticChordChart(QWidget* parent = nullptr);
    ~CStaticChordChart() override;

    using Notify = std::function<void(int code, CStaticChordChart& chart)>;
    void SetNotify(Notify notify) { m_notify = std::move(notify); }
    void SetDoubleClickFlag(bool on) { m_doubleClickFlag = on; }

    // The chart draws a copy of the instrument; none empties its chords. The
    // selection and its frame are cleared.
    void SetInstrument(const CTabInstrument* instrument);
    CTabInstrument& Instrument() { return *m_instrument; }
    const CTabInstrument& Instrument() const { return *m_instrument; }

    void SetGrid(int columns, int rows);
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    // The first columns x rows codes of the list become the cells; a shorter
    // list raises CInvalidArgException.
    void SetCells(const std::vector<unsigned>& codes);
    const std::vector<unsigned>& Cells() const { return m_cells; }

    BYTE GetSelection() const { return m_selected; }
    // The letter of the selected cell ('A' + cell); 0 without a selection.
    char16_t SelectedLetter() const;
    void SetSelection(BYTE cell);
    void ClearSelection();
    // The frame around the selected cell, as last drawn; empty when none.
    CRect SelectionFrame() const { return m_frame; }

    // The cell under a point of the chart; -1 outside the grid (or for a
    // grid too small to hold a cell).
    int HitTest(CPoint point) const;
    CRect GridRect() const;
    CSize CellSize() const;
    // Draws the chart as it paints itself.
    virtual void Paint(CDC& dc);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // The grid of cells and its lines.
    void PaintGrid(CDC& dc);
    void SelectAt(CPoint point);
    void Tell(int code);

private:
    void UpdateFrame();

    bool m_doubleClickFlag = false;
    BYTE m_selected = kNoSelection;
    std::unique_ptr<CTabInstrument> m_instrument;
    CRect m_frame;
    int m_columns = 9;
    int m_rows = 3;
    std::vector<unsigned> m_cells;
    Notify m_notify;
};

// The glyphs of a font: 9 by 9 cells at size 36 in "CVORNAMENT" until told
// otherwise; the rows grow to hold every code given.
class CStaticGlyphChart : public CStaticChordChart {
public:
    static constexpr int kGlyphSize = 36;
    explicit CStaticGlyphChart(QWidget* parent = nullptr);

    // The face whose glyphs are shown and the codes, in order.
    void SetGlyphs(const CString& face, std::vector<unsigned> codes);
    // Every code the face has: a music font's codes, or the printable
    // characters 32 to 255 of a text face; none for a face not installed.
    static std::vector<unsigned> FontCodes(const CString& face);
    const CString& Face() const { return m_face; }
    const std::vector<unsigned>& Glyphs() const { return m_glyphs; }
    // The code of the selected cell; -1 when none or past the codes.
    int SelectedCode() const;
    void Paint(CDC& dc) override;

private:
    CString m_face;
    std::vector<unsigned> m_glyphs;
};

// The chord palette's grid for a pane width: 50 by 75 pixels a cell, room
// for at least 25 chords.
struct ChordPaletteGrid {
    int columns, rows;
};
ChordPaletteGrid PaletteGridFor(int width);
