#pragma once
// The drawing of the score's objects: a system's parts, a part's staves, a
// staff with its voices, note figures, meta-events and chord diagrams. Each
// records where it drew in the objects it draws (for the caret and hits).
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/core/Types.h"

class CClef;
class CDC;
class CFont;
class CInstrument;
class CKey;
class CMetaEvent;
class CMetaEventArray;
class CPageDlg;
class CStaveArray;
class CInstrumentDlg;
class CTabInstrument;
class CVoicesArray;
class GraphicUtil;
struct PartLayout;
struct StaffLayout;
struct SystemLayout;
class nChord;
class nNotes;

// Where a staff stands in the drawing, as its part gives it for each draw.
struct StaffPlace {
    ULONGLONG positionKey = 0; // staff, part and system indexes and counts
    int systemColumns = 0;     // chord columns of the system
    int activeVoice = 0;       // the voice edited when both are shown
    bool selected = false;     // the label is shaded
    // The part's definition, which draws a staff that names no owner.
    CInstrumentDlg* definition = nullptr;
};

// The parts, their joins and the first bar's number into the rectangle; 0
// when a part failed or the rectangle is empty. indexWord carries the page's
// bits in its top 12. laid, when given, becomes the system as drawn.
int DrawSystemParts(CStaveArray& system, CDC* dc, const CPageDlg* page, DWORD indexWord, const CRect& rect,
                    ULONGLONG positionWord = 0, SystemLayout* laid = nullptr);
// The part's staves from the rectangle's top, which moves down past them; 0
// when a staff failed. laid, when given, becomes the part as drawn. key: the
// key the part is drawn in (its system's); its definition's when null.
int DrawPart(CInstrument& part, CDC* dc, CRect& rect, DWORD indexWord, ULONGLONG positionWord, int headerWidth,
             int columnWidth, int partFlags, const CPageDlg* page, int systemColumns = 0, PartLayout* laid = nullptr,
             const CKey* key = nullptr);
// The staff's voices into rect (its top is the top line; its bottom becomes
// the staff's bottom). Page settings may be null. False when the staff could
// not be drawn; the rest of the page goes on. laid, when given, becomes the
// staff as drawn.
bool DrawStaff(const CClef& staff, CDC* dc, CVoicesArray& voices, CRect& rect, int labelWidth, const CKey& key,
               int columnWidth, const CPageDlg* page, const StaffPlace& place = {}, StaffLayout* laid = nullptr);
// A note figure (one note, or the small notes of a numbered pattern) at the
// place's left and top, on the staff as laid out; the rectangle it covers,
// empty when nothing was drawn.
CRect DrawStaffNote(const StaffLayout& staff, CDC* dc, DWORD noteWord, DWORD flagWord, int pattern, const CRect& place,
                    const CPageDlg* page);

// One event in the rectangle on the staff, at the column width and vertical
// step; the staff's layout records where it drew, for hit-testing. index:
// the event's place in its chord's list, named by the drawing's group (-1
// when drawn on its own).
void DrawMetaEvent(const CMetaEvent& event, CDC* dc, StaffLayout& staff, const CRect& rect, int width, int step,
                   const CPageDlg* page, int index = -1);
// The events one step below the other; the last drawn, or null.
const CMetaEvent* DrawMetaEvents(const CMetaEventArray& events, CDC* dc, StaffLayout& staff, CRect rect, int width,
                                 int step, const CPageDlg* page);
// A text drawn on one line with font index of the page settings at their
// zoom (100 when printing): every line break is drawn as a blank. Returns the
// rectangle the text covers.
CRect ReplaceLineBreaks(const CPageDlg& page, int index, CDC& dc, const CString& text, UINT align, int x, int y);
// A bar number above a staff at (x, y), in the page settings' bar-number font;
// staffSpace is the staff's line spacing.
void DrawBarNumber(const CPageDlg& page, CDC& dc, int staffSpace, int number, int x, int y);
// The note's glyph link event drawn at the rectangle; 0 when it has none.
int DrawGlyphLinkEvent(const nChord& chord, CDC* dc, StaffLayout& staff, const CRect& rect, const nNotes* note,
                       const CPageDlg* page);

// The chord as a fret grid in the rectangle; (0, 0, 0, 0) for a chord without
// notes or an instrument of fewer than three line courses.
CRect DrawChordDiagram(const nChord& chord, GraphicUtil& gu, const CTabInstrument& instrument, int x, int y, int w,
                       int h);
// The alfabeto chart as a grid of diagrams, its font, a chord-chart event's
// diagram above a staff, and the open courses' letters beside a staff (the
// last letter's size).
bool CreateChartFont(const CTabInstrument& instrument, CDC& dc, CFont& font);
void DrawChordChart(const CTabInstrument& instrument, CDC& dc, int columns, int cellWidth, int cellHeight);
CRect DrawChordDiagramAt(const CTabInstrument& instrument, CDC& dc, const nChord& chord, int x, int y, int lineStep,
                         const CPageDlg* page);
CSize DrawTuningLetters(const CTabInstrument& instrument, CDC& dc, int step, int x, int y, const CPageDlg* page);
