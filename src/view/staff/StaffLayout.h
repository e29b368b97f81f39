#pragma once
// Where a drawn system's parts, staves, columns and cursor cells lie. The
// staff drawing lays a staff out before it paints and draws its chords at
// the columns laid out here; the caret, the selection and hit-testing read
// the same layout, so no column formula is written twice.
//
// A drawing hands its layouts to the context's layout sink when it has one
// (a LayoutRecorder); without one nothing is kept.
#include "framework/core/Geometry.h"
#include "framework/gdi/DC.h"
#include "model/key/Key.h"
#include "view/staff/VoiceGroup.h"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class CBoundsDC;
class CClef;
class CInstrumentDlg;
class CTabInstrument;
class CInstrument;
class CMetaEvent;
class CStaveArray;
class CSystemArray;
class CTrackText;
class nChord;

class nChordArray;

// The bar lines of a system's parts one above the other: each bar as wide as
// the widest of the voices' bars, a voice's chords spread over its bar in
// the proportions of their own spacing, its bar line at the bar's end.
struct BarAlignment {
    // A voice's slots where its own spacing puts them, then where it ends.
    struct Natural {
        const nChordArray* voice = nullptr;
        std::vector<double> at;
    };
    // Per voice, the place of each slot from the staff's left edge.
    std::vector<std::pair<const nChordArray*, std::vector<double>>> voices;
    int columns = 0;     // the system's columns, a closing bar line not counted
    bool pixels = false; // places in pixels (proportional spacing), else in columns
    // x of each column's left edge from the staff's left, then the right
    // end of the last, where texts under the chords widened the columns;
    // empty when every column is one column width wide.
    std::vector<int> edges;

    // Equal spacing: slot i of a voice in column i.
    static BarAlignment Of(const std::vector<const nChordArray*>& voices);
    // Voices placed by their own spacing; pixels: the places are pixels and
    // the aligned bars are fitted into the room the widest voice takes.
    static BarAlignment Of(const std::vector<Natural>& voices, bool pixels);
    // Each voice's slots in columns of their own, as a part alone has them.
    static BarAlignment Slots(const std::vector<const nChordArray*>& voices);
    // x of a place from the staff's left.
    int X(double place, int columnWidth) const;
    // The places of a voice, or null for a voice the alignment has not.
    const std::vector<double>* Of(const nChordArray* voice) const;
    // The alignment of the system being drawn, while it is drawn.
    static const BarAlignment*& Current();
};

// An event as a staff's drawing placed it: the rectangle a click finds it by.
struct EventPlace {
    const CMetaEvent* event = nullptr;
    CRect rect;
    // A drawn rectangle ordered, a thin one widened to 10 units, so that
    // thin events stay easy to hit.
    static CRect HitRect(const CRect& drawn);
};

// One staff as laid out: its lines, its cursor rows and its columns.
struct StaffLayout {
    const CClef* staff = nullptr;
    // The instrument and letters the staff was drawn with: its owner's, or
    // for a staff that names none, its part's.
    CInstrumentDlg* definition = nullptr;
    CTabInstrument* tab = nullptr;
    ULONGLONG positionKey = 0; // staff, part and system indexes and counts
    CRect rect;                // columns from left to right; the top line to the staff's bottom
    int indent = 0;            // the label's room left of rect.left
    int lines = 5;             // staff lines drawn
    int lineSpacing = 10;
    int penHalf = 0;
    int belowUnit = 0;   // 4 mm of room below the staff
    int cursorLines = 0; // rows the cursor reaches
    bool tablature = false;
    int columnWidth = 50;
    bool proportional = false;
    // Proportional spacing or bars aligned across parts: x of each slot of
    // the voice, then the right edge; per voice (0 the upper, 1 the lower).
    // Equal spacing without it needs no table.
    std::vector<int> columns[2];
    int voiceSlots[2] = {0, 0}; // slots of each voice laid out
    // The beams drawn for each voice, in drawing order.
    std::vector<CVoiceGroup> beams[2];
    // The events drawn on the staff, in drawing order.
    std::vector<EventPlace> events;
    // What the drawing worked out for the staff's signs.
    int drawnClef = 0; // the clef in force where the drawing stands (at its end, the last)
    int raise = 0;     // that clef's raise, in staff steps
    // The key in force where the drawing stands, as written: the system's,
    // transposed for the instrument, then each key change of the staff.
    CKey key;
    int staffKind = 0;    // the instrument's tablature style
    int flagBaseline = 0; // where rhythm flags stand
    int smallGap = 0;     // a quarter of the letters' mean width
    // The highest and lowest ink of the staff's notes and signs, its texts
    // left out, so that words and lyrics stand clear of them; both 0 when
    // the drawing did not measure them.
    int signsTop = 0;
    int signsBottom = 0;

    // y of a course's line (tablature) and of a diatonic step (staff notation).
    int CourseY(int course) const;
    int StepY(int step) const;
    // Width and height of the staff with the room below it.
    CSize Extent() const;
    // The line spacing, halved on a tablature staff.
    int StepSpacing() const { return tablature ? lineSpacing / 2 : lineSpacing; }
    // y of the bottom staff line.
    int BottomLine() const { return rect.top + (lines - 1) * lineSpacing; }

    // x of cursor cell i of a voice, the column its chord is drawn at; cells
    // outside the laid-out ones lie a column width apart.
    int CellX(int i, int voice) const;
    // The cell whose column starts at or before x (a point less than a
    // column left of the first column counts as the first); -1 further left.
    int CellAt(int x, int voice) const;
    // The cell whose column lies nearest to x.
    int NearestCell(int x, int voice) const;
    // The cursor row whose line lies nearest to y.
    int RowAt(int y) const;
    // Cursor cells of a voice: one more than its slots.
    int CellCount(int voice) const { return voiceSlots[voice & 1] + 1; }
    // Where the caret stands for a cursor (cell, row).
    CPoint CaretPoint(CPoint cursor, int voice) const;
    // A dragged rectangle snapped to the columns it spans and cut to the
    // staff, reaching 12 units above and below it; empty when the drag is
    // under half a column wide.
    CRect SelectionRect(const CRect& tracker, int voice) const;
    // Where a click finds the staff: from the label to the right edge, from
    // a line spacing above the top line, six spacings down or to the last
    // cursor row, whichever is lower.
    CRect HitRect() const;
    // The slots a selection rectangle (as SelectionRect gives it) covers:
    // first slot and count; count 0 when it covers none.
    std::pair<int, int> ChordRange(const CRect& selection, int voice) const;
    // Where the staff's drawing last put an event; null when it drew none.
    const CRect* EventRect(const CMetaEvent* event) const;
};

// The clef changes a page's drawing carries from one system to the next:
// per staff of a definition, the change drawn last. Kept while a page is
// drawn; a staff drawn on its own carries nothing.
class ClefCarry {
public:
    const CMetaEvent* Find(const CClef* definitionStaff) const;
    void Set(const CClef* definitionStaff, const CMetaEvent* change);
    bool IsEmpty() const { return m_changes.empty(); }
    // The carry of the page being drawn, or null.
    static ClefCarry*& Current();

private:
    std::vector<std::pair<const CClef*, const CMetaEvent*>> m_changes;
};

// What a measuring drawing found of each part of a system, per resolution,
// zoom and width. A print job keeps it from its pagination to its pages, the
// screen until an edit, so that a system is measured once, not at every
// drawing; without one every drawing measures.
class PartInks {
public:
    struct Key {
        int dpi = 0;
        int zoom = 0;
        int width = 0;
        bool printing = false;
        bool operator==(const Key&) const = default;
    };
    struct Measure {
        CRect ink;              // below the top the part was drawn at; empty unless the parts stand by their ink
        std::vector<int> lifts; // the room over each of its staves, none for a part of one staff
    };
    // One a part (empty for an empty place); null when none is kept.
    const std::vector<Measure>* Find(const CStaveArray* system, const Key& key) const;
    void Keep(const CStaveArray* system, const Key& key, std::vector<Measure> parts);
    void Clear() { m_kept.clear(); }
    // The measures of the print job or the screen drawing under way, or null.
    static PartInks*& Current();

private:
    std::unordered_map<const CStaveArray*, std::vector<std::pair<Key, std::vector<Measure>>>> m_kept;
};

// A drawing made for the box of its ink alone (pagination's measure of a
// system, no layout kept): a part measured for its spacing is not drawn a
// second time, the box its measure took is taken where the part stands.
// Current while that context draws.
struct InkBoxDrawing {
    CBoundsDC* dc = nullptr;
    static InkBoxDrawing*& Current();
};

// Makes a value current for its lifetime (a carry for a page's drawing, the
// inks for a print job, a system's bar alignment while it is drawn); the one
// before comes back afterwards. T::Current() is the slot.
template <class T> class CurrentScope {
public:
    explicit CurrentScope(T& value) : m_saved(T::Current()) { T::Current() = &value; }
    ~CurrentScope() { T::Current() = m_saved; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    T* m_saved;
};

struct PartLayout {
    const CInstrument* part = nullptr;
    CRect rect;
    std::vector<StaffLayout> staves;
};

// What a click landed on: part and staff of the system, cursor cell and row
// (-1 where the point lies outside the cells or rows).
struct LayoutHit {
    int part = -1;
    int staff = -1;
    int cell = -1;
    int row = -1;
};

// A chord's place: part, staff (the part's first) and cell.
struct ChordPlace {
    int part = -1;
    int staff = -1;
    int cell = -1;
};

struct SystemLayout {
    const CStaveArray* system = nullptr;
    CRect rect;     // the parts' area
    int header = 0; // the room for clef and key left of it
    // The system's room on its page: from its indent, from the room over its
    // signs to below its blocks; empty where no page drew it.
    CRect box;
    std::vector<PartLayout> parts;
    // Its lyrics need more room than the line has and were squeezed.
    bool crowded = false;

    const StaffLayout* Staff(int part, int staff) const;
    // The part, staff, cell and row under a point; none outside every part.
    // Parts reach 3 mm above their first staff.
    std::optional<LayoutHit> HitTest(CPoint p) const;
    // Where a chord of the system's voices lies; none when it is not drawn here.
    std::optional<ChordPlace> FindChord(const nChord* chord) const;
};

// A block drawn on the page that the user may drag: what it is, where it
// was drawn, and how its offset became device units there.
struct PageBlock {
    enum Kind { kHeading, kEndText, kSystemText, kSystemPicture, kName, kSystemRichText };
    Kind kind = kHeading;
    CTrackText* block = nullptr;
    const CStaveArray* system = nullptr; // the system it belongs to or follows
    CRect rect;                          // as drawn
    CPoint offset;                       // the offset it was drawn at
    CSize dpi{96, 96};
    int scale = 100;   // percent the offset was scaled by
    int perInch = 254; // offset units per inch: tenths of a millimetre, or hundredths

    // An offset as device units at this block's scale and resolution, and back.
    CPoint OffsetToDevice(CPoint offset) const;
    CPoint DeviceToOffset(CPoint device) const;
    // The block's offset after a drag by d device units.
    CPoint DraggedOffset(CPoint offset, CSize d) const;
};

// The systems of one drawn page, in drawing order.
struct PageLayout {
    CRect area; // the page's text area, where its systems may be hit
    std::vector<SystemLayout> systems;
    std::vector<PageBlock> blocks; // in drawing order

    const SystemLayout* Find(const CStaveArray* system) const;
    // The system under a point and what in it; none between systems.
    const SystemLayout* HitTest(CPoint p, LayoutHit& hit) const;
    // The block under a point, the one drawn last when several overlap.
    const PageBlock* BlockAt(CPoint p) const;
};

// A layout sink that keeps a page's layouts as the systems are drawn.
class LayoutRecorder : public CLayoutSink {
public:
    PageLayout page;
    // Staves drawn on their own, outside any part.
    std::vector<StaffLayout> staves;

    void BeginSystem(const CStaveArray& system);
    void BeginPart(const CInstrument& part);
    void AddStaff(StaffLayout&& staff);
    void EndPart(const CRect& rect);
    void EndSystem(const CRect& rect, int header, bool crowded = false);
    void AddBlock(const PageBlock& block) { page.blocks.push_back(block); }
    // Hands a block drawn on dc at scale to the context's recorder, if any.
    static void Block(CDC& dc, PageBlock::Kind kind, CTrackText& block, const CRect& rect, int scale,
                      const CStaveArray* system = nullptr, int perInch = 254);

    // The recorder of a context, or null.
    static LayoutRecorder* Of(const CDC& dc) { return dynamic_cast<LayoutRecorder*>(dc.LayoutSink()); }

private:
    SystemLayout* m_system = nullptr;
    PartLayout* m_part = nullptr;
};

// A click applied to the system: the part and staff hit become current and
// the staff's cursor moves to the cell and row hit where they exist. False
// when nothing was hit (the current part and cursor stay).
bool ApplyHit(CStaveArray& system, const std::optional<LayoutHit>& hit);
// The system of the section under a point of the page laid out; it becomes
// the current system, its part and staff current. Null between systems, out
// of the page's text area, or on a system without music of its own.
CStaveArray* HitTestPage(CSystemArray& section, const PageLayout& page, CPoint p);
