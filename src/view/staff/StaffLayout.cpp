/*
 * Lines up the slots of several voices on shared columns, keeps the geometry of what was drawn,
 * and answers from it which staff, cell and row a point falls on. LayoutRecorder builds the tree
 * of systems, parts and staves, in the order BeginSystem, BeginPart, AddStaff, EndPart, EndSystem.
 * Hit tests walk that tree from the page downwards, and ApplyHit and HitTestPage write the result
 * into the score's current part, staff and cursor. The Current functions return a reference to a
 * pointer of the calling thread, null at first, so that a caller can set it.
 */
#include "view/staff/StaffLayout.h"

#include <algorithm>
#include <cmath>

#include "framework/core/MulDiv.h"
#include "model/score/Score.h"

BarAlignment BarAlignment::Of(const std::vector<const nChordArray*>& voices)
{
    std::vector<Natural> natural;
    for (const nChordArray* v : voices) {
        if (!v) continue;
        Natural n{v, {}};
        // The loop runs to the size inclusive because the places need one more entry than there
        // are slots: the last one is where the voice ends.
        for (int i = 0; i <= v->GetSize(); ++i) n.at.push_back(i);
        natural.push_back(std::move(n));
    }
    return Of(natural, false);
}

// Stretches the bars of the voices until their bar lines meet. If one voice has four chords before
// its bar line and another two, the stretch is 4 wide; the second voice's ratio is 2, so its
// chords stand at 0 and 2 and both bar lines at 4. Null voices and voices without places are left
// out of the result.
BarAlignment BarAlignment::Of(const std::vector<Natural>& voices, bool pixels)
{
    // A voice runs in stretches: bar k from its start (the voice's start for
    // the first) to its bar line is stretch 2k, from the bar line to the
    // next bar's first slot stretch 2k + 1. The stretch after the last bar
    // line holds no slot and only ends the voice.
    struct Stretch {
        size_t index;
        int first, last; // slots inside, first..last-1
        double from, to; // natural places of its ends
    };
    auto stretches = [](const Natural& n) {
        std::vector<Stretch> out;
        const nChordArray& v = *n.voice;
        const int size = std::min(v.GetSize(), static_cast<int>(n.at.size()) - 1);
        int first = 0;
        double from = 0;
        size_t k = 0;
        for (int i = 0; i < size; ++i) {
            const nChord* c = v.GetAt(i);
            if (!c || !c->IsBarLine()) continue;
            out.push_back({2 * k, first, i, from, n.at[static_cast<size_t>(i)]});
            out.push_back({2 * k + 1, i, i + 1, n.at[static_cast<size_t>(i)], n.at[static_cast<size_t>(i + 1)]});
            first = i + 1;
            from = n.at[static_cast<size_t>(i + 1)];
            ++k;
        }
        if (first < size) out.push_back({2 * k, first, size, from, n.at[static_cast<size_t>(size)]});
        return out;
    };
    // Tells whether the voice ends on a bar line. That last stretch has nothing after it to line
    // up, so it is left out of the widths and does not push other voices' next bars along.
    auto tail = [](const std::vector<Stretch>& s, const Natural& n) {
        return !s.empty() && s.back().index % 2 == 1 && s.back().last == static_cast<int>(n.at.size()) - 1;
    };
    // Each stretch as wide as the widest voice's.
    std::vector<double> widest;
    std::vector<std::vector<Stretch>> all;
    for (const Natural& n : voices) {
        if (!n.voice || n.at.empty()) continue;
        all.push_back(stretches(n));
        const std::vector<Stretch>& s = all.back();
        const size_t used = tail(s, n) ? s.size() - 1 : s.size();
        for (size_t j = 0; j < used; ++j) {
            if (s[j].index >= widest.size()) widest.resize(s[j].index + 1, 0.0);
            widest[s[j].index] = std::max(widest[s[j].index], s[j].to - s[j].from);
        }
    }
    std::vector<double> start(widest.size() + 1, 0.0);
    for (size_t j = 0; j < widest.size(); ++j) start[j + 1] = start[j] + widest[j];
    // Proportional places keep within the room the widest voice took.
    double scale = 1;
    // Stretching can make the voices longer than they were, so pixel places are shrunk to fit:
    // room for 300 with 360 needed scales by 5/6. Places are not spread when there is room to
    // spare. k counts the entries of all, so this loop must skip the same voices as the one that
    // filled it.
    if (pixels) {
        double room = 0, needed = 0;
        size_t k = 0;
        for (const Natural& n : voices) {
            if (!n.voice || n.at.empty()) continue;
            const std::vector<Stretch>& s = all[k++];
            room = std::max(room, n.at.back());
            double end = n.at.back();
            if (!s.empty()) {
                const Stretch& last = tail(s, n) ? s[s.size() - 2] : s.back();
                end = start[last.index + 1] + (n.at.back() - last.to);
            }
            needed = std::max(needed, end);
        }
        if (needed > room && needed > 0) scale = room / needed;
    }
    BarAlignment a;
    a.pixels = pixels;
    size_t k = 0;
    for (const Natural& n : voices) {
        if (!n.voice || n.at.empty()) continue;
        const std::vector<Stretch>& s = all[k++];
        std::vector<double> at(n.at.begin(), n.at.end() - 1);
        for (const Stretch& st : s) {
            const double natural = st.to - st.from;
            const double width = st.index < widest.size() ? widest[st.index] : natural;
            // An empty bar has no natural width; the ratio 0 avoids dividing by it.
            const double ratio = natural > 0 ? width / natural : 0.0;
            for (int i = st.first; i < st.last; ++i)
                at[static_cast<size_t>(i)] =
                    (start[st.index] + (n.at[static_cast<size_t>(i)] - st.from) * ratio) * scale;
        }
        const nChordArray& v = *n.voice;
        int last = std::min(v.GetSize(), static_cast<int>(at.size()));
        // A closing slot that is not an ordinary chord takes no column, so the count comes from
        // the slot before it.
        if (last > 0 && (!v.GetAt(last - 1) || !v.GetAt(last - 1)->IsOrdinary())) --last;
        if (!pixels && last > 0)
            a.columns = std::max(a.columns, static_cast<int>(std::lround(at[static_cast<size_t>(last - 1)])) + 1);
        a.voices.emplace_back(n.voice, std::move(at));
    }
    return a;
}

BarAlignment BarAlignment::Slots(const std::vector<const nChordArray*>& voices)
{
    BarAlignment a;
    for (const nChordArray* v : voices) {
        if (!v) continue;
        std::vector<double> at(static_cast<size_t>(v->GetSize()));
        for (size_t i = 0; i < at.size(); ++i) at[i] = static_cast<double>(i);
        // A closing bar line takes no column of its own.
        int n = v->GetSize();
        if (n > 0 && (!v->GetAt(n - 1) || !v->GetAt(n - 1)->IsOrdinary())) --n;
        a.columns = std::max(a.columns, n);
        a.voices.emplace_back(v, std::move(at));
    }
    return a;
}

// Pixel places are distances already. Otherwise columns are evenly wide, or follow edges with
// fractions in proportion: with edges 0, 40 and 100, column 1.5 lies at 70. Outside the edges
// columnWidth carries on, which also keeps the edges[k + 1] below within the table.
int BarAlignment::X(double column, int columnWidth) const
{
    if (pixels) return static_cast<int>(std::lround(column));
    if (edges.empty()) return static_cast<int>(std::lround(column * columnWidth));
    const int last = static_cast<int>(edges.size()) - 1;
    if (column <= 0) return edges.front() + static_cast<int>(std::lround(column * columnWidth));
    if (column >= last) return edges.back() + static_cast<int>(std::lround((column - last) * columnWidth));
    const int j = static_cast<int>(std::floor(column));
    const double part = column - j;
    const size_t k = static_cast<size_t>(j);
    return edges[k] + static_cast<int>(std::lround(part * (edges[k + 1] - edges[k])));
}

const std::vector<double>* BarAlignment::Of(const nChordArray* voice) const
{
    for (const auto& [v, at] : voices)
        if (v == voice) return &at;
    return nullptr;
}

const BarAlignment*& BarAlignment::Current()
{
    thread_local const BarAlignment* current = nullptr;
    return current;
}

int StaffLayout::CourseY(int course) const
{
    const bool spanish = staffKind == 2;
    const int top = rect.top;
    if (course >= lines) return spanish ? top - lineSpacing / 3 - penHalf : top + lines * lineSpacing - penHalf;
    const int row = spanish ? lines - 1 - course : course;
    return top + row * lineSpacing - penHalf;
}

// A step is half a space. Halving comes after the multiplication so that odd spacings lose
// nothing: two steps at a spacing of 9 make 9, not 8.
int StaffLayout::StepY(int step) const
{
    return rect.top + 8 * lineSpacing - ((raise - CClef::GetClefReference(drawnClef) + step - 1) * lineSpacing) / 2;
}

CSize StaffLayout::Extent() const
{
    const int below = staff ? static_cast<int>(staff->m_spacingBelow) : 0;
    return {rect.Width(), lines * lineSpacing + below * belowUnit};
}

const CMetaEvent* ClefCarry::Find(const CClef* definitionStaff) const
{
    for (const auto& [staff, change] : m_changes)
        if (staff == definitionStaff) return change;
    return nullptr;
}

void ClefCarry::Set(const CClef* definitionStaff, const CMetaEvent* change)
{
    for (auto& [staff, kept] : m_changes)
        if (staff == definitionStaff) {
            kept = change;
            return;
        }
    m_changes.emplace_back(definitionStaff, change);
}

ClefCarry*& ClefCarry::Current()
{
    thread_local ClefCarry* current = nullptr;
    return current;
}

// The pointer must not be held across a Keep for the same system, which may replace the entry or
// move the vector.
const std::vector<PartInks::Measure>* PartInks::Find(const CStaveArray* system, const Key& key) const
{
    const auto found = m_kept.find(system);
    if (found == m_kept.end()) return nullptr;
    for (const auto& [k, inks] : found->second)
        if (k == key) return &inks;
    return nullptr;
}

void PartInks::Keep(const CStaveArray* system, const Key& key, std::vector<Measure> parts)
{
    auto& kept = m_kept[system];
    for (auto& [k, held] : kept)
        if (k == key) {
            held = std::move(parts);
            return;
        }
    kept.emplace_back(key, std::move(parts));
}

InkBoxDrawing*& InkBoxDrawing::Current()
{
    thread_local InkBoxDrawing* current = nullptr;
    return current;
}

PartInks*& PartInks::Current()
{
    thread_local PartInks* current = nullptr;
    return current;
}

// Cells outside the table go on at columnWidth: with columns at 10, 30 and 45 and a width of 20,
// cell 4 is at 85 and cell -1 at -10.
int StaffLayout::CellX(int i, int voice) const
{
    const int cw = std::max(1, columnWidth);
    const std::vector<int>& t = columns[voice & 1];
    if (t.empty()) return rect.left + i * cw;
    const int last = static_cast<int>(t.size()) - 1;
    if (i < 0) return t.front() + i * cw;
    if (i > last) return t.back() + (i - last) * cw;
    return t[static_cast<size_t>(i)];
}

// The reverse of CellX. A point less than a column left of the first cell still counts as cell 0,
// and one further left gives -1. Past the last column the number keeps growing beyond the voice's
// slots, so callers have to bound it, as HitTest and ChordRange do.
int StaffLayout::CellAt(int x, int voice) const
{
    const int cw = std::max(1, columnWidth);
    const int first = CellX(0, voice);
    if (x < first) return first - x < cw ? 0 : -1;
    const std::vector<int>& t = columns[voice & 1];
    if (t.empty()) return (x - first) / cw;
    const int last = static_cast<int>(t.size()) - 1;
    if (x >= t.back()) return last + (x - t.back()) / cw;
    // The columns never go back, so the cell is the last one starting at or before x.
    const auto after = std::upper_bound(t.begin(), t.end(), x);
    return static_cast<int>(after - t.begin()) - 1;
}

int StaffLayout::NearestCell(int x, int voice) const
{
    const int k = CellAt(x, voice);
    if (k < 0) return k;
    return CellX(k + 1, voice) - x <= x - CellX(k, voice) ? k + 1 : k;
}

int StaffLayout::RowAt(int y) const
{
    const int step = tablature ? std::max(1, lineSpacing) : std::max(1, lineSpacing / 2);
    // The row whose line lies nearest: a click on either half of a letter
    // finds the letter's course.
    const int d = y - rect.top + step / 2;
    // Division in C++ rounds towards zero, which would put points just above the first row into
    // row 0. The second form rounds down: with a step of 10, a d of -1 gives row -1.
    return d >= 0 ? d / step : -((step - 1 - d) / step);
}

CPoint StaffLayout::CaretPoint(CPoint cursor, int voice) const
{
    const int step = tablature ? lineSpacing : lineSpacing / 2;
    CPoint p(CellX(cursor.x, voice), cursor.y * step + rect.top);
    if (tablature) {
        // The tablature caret is a box left of the letter's place.
        p.x -= 4;
        p.y += lineSpacing / 4;
    }
    return p;
}

CRect StaffLayout::SelectionRect(const CRect& t, int voice) const
{
    const int cw = columnWidth;
    if (cw <= 0 || t.right - t.left < cw / 2) return CRect();
    const int x0 = rect.left, y0 = rect.top;
    const CRect staveRect(x0, y0, rect.right, (lines - 1) * lineSpacing + y0);
    // The left edge snaps to the nearest cell and the right edge to the cell it is in, both
    // widened by a third of a column. ChordRange takes that third off again, so the two must
    // agree.
    const int left = CellX(std::max(0, NearestCell(t.left, voice)), voice) - cw / 3;
    const int atRight = CellAt(t.right, voice);
    const int right = (atRight < 0 ? CellX(0, voice) - cw : CellX(atRight, voice)) + cw / 3;
    CRect snapped(left, t.top, right, t.bottom), both;
    both.IntersectRect(snapped, staveRect);
    // A drag that misses the staff lines ends up with equal left and right edges, which ChordRange
    // reads as no chords.
    if (both.IsRectEmpty()) both = CRect();
    return CRect(both.left, y0 - 12, both.right, staveRect.bottom + 12);
}

CRect StaffLayout::HitRect() const
{
    const int sp = std::max(1, lineSpacing);
    const int top = rect.top - sp;
    // Down to the last cursor row as well: bass courses below the lines.
    const int step = tablature ? sp : std::max(1, lineSpacing / 2);
    // Half a step is taken off because RowAt centres its rows on the lines: on tablature with a
    // spacing of 10 and 10 cursor rows, the area ends 95 below the top line, just where row 9
    // does.
    const int bottom = std::max(top + 6 * sp, rect.top + cursorLines * step - step / 2);
    return CRect(rect.left - indent, top, rect.right, bottom);
}

// Returns the first cell and the number of cells. With columns of 30 from 0, cells 2 to 4 are
// selected as 50 to 130; taking 10 off either side gives 60 and 120, hence {2, 3}.
std::pair<int, int> StaffLayout::ChordRange(const CRect& selection, int voice) const
{
    const int cw = std::max(1, columnWidth);
    if (selection.right <= selection.left) return {0, 0};
    // The snapped edges stand a third of a column outside the first and last columns.
    const int first = std::max(0, CellAt(selection.left + cw / 3, voice));
    const int last = std::min(CellAt(selection.right - cw / 3, voice), voiceSlots[voice & 1] - 1);
    return {first, std::max(0, last - first + 1)};
}

const CRect* StaffLayout::EventRect(const CMetaEvent* event) const
{
    // Searching from the back finds the latest rectangle when an event was recorded more than
    // once.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->event == event) return &it->rect;
    return nullptr;
}

CRect EventPlace::HitRect(const CRect& drawn)
{
    CRect r(std::min(drawn.left, drawn.right), std::min(drawn.top, drawn.bottom), std::max(drawn.left, drawn.right),
            std::max(drawn.top, drawn.bottom));
    // A line or dot would be too thin to hit, so a side under 5 grows by 10: a flat line becomes
    // 10 high.
    if (r.Height() < 5) {
        r.top -= 5;
        r.bottom += 5;
    }
    if (r.Width() < 5) {
        r.left -= 5;
        r.right += 5;
    }
    return r;
}

const StaffLayout* SystemLayout::Staff(int part, int staff) const
{
    if (part < 0 || part >= static_cast<int>(parts.size())) return nullptr;
    const std::vector<StaffLayout>& staves = parts[static_cast<size_t>(part)].staves;
    if (staff < 0 || staff >= static_cast<int>(staves.size())) return nullptr;
    return &staves[static_cast<size_t>(staff)];
}

namespace {

// Parts reach 3 mm above their first staff, so a click just above a staff finds it.
int Raise(const PartLayout& part)
{
    return part.staves.empty() ? 0 : part.staves.front().belowUnit * 3 / 4;
}

int ActiveVoice(const PartLayout& part)
{
    return part.part && part.part->m_activeVoice ? 1 : 0;
}

} // namespace

std::optional<LayoutHit> SystemLayout::HitTest(CPoint p) const
{
    CRect all = rect;
    all.left -= header;
    if (!parts.empty()) all.top -= Raise(parts.front());
    if (!all.PtInRect(p)) return std::nullopt;
    // Parts and staves are searched from the last, so where areas overlap the lower one wins. The
    // first part that holds the point settles the result, even if none of its staves does; staff,
    // cell and row then keep their defaults.
    for (int i = static_cast<int>(parts.size()) - 1; i >= 0; --i) {
        const PartLayout& part = parts[static_cast<size_t>(i)];
        CRect r = part.rect;
        r.left -= header;
        r.top -= Raise(part);
        if (!r.PtInRect(p)) continue;
        LayoutHit hit;
        hit.part = i;
        for (int k = static_cast<int>(part.staves.size()) - 1; k >= 0; --k) {
            const StaffLayout& s = part.staves[static_cast<size_t>(k)];
            if (!s.HitRect().PtInRect(p)) continue;
            const int voice = ActiveVoice(part);
            hit.staff = k;
            const int cell = s.CellAt(p.x, voice);
            if (cell >= 0 && cell < s.CellCount(voice)) hit.cell = cell;
            const int row = s.RowAt(p.y);
            if (row >= 0 && row < s.cursorLines) hit.row = row;
            break;
        }
        return hit;
    }
    return std::nullopt;
}

std::optional<ChordPlace> SystemLayout::FindChord(const nChord* chord) const
{
    if (!chord) return std::nullopt;
    for (size_t i = 0; i < parts.size(); ++i) {
        const CInstrument* part = parts[i].part;
        if (!part || parts[i].staves.empty()) continue;
        for (const nChordArray* v : {&part->m_voice1, &part->m_voice2}) {
            const int cell = v->Find(chord);
            if (cell >= 0) return ChordPlace{static_cast<int>(i), 0, cell};
        }
    }
    return std::nullopt;
}

const SystemLayout* PageLayout::Find(const CStaveArray* system) const
{
    for (const SystemLayout& s : systems)
        if (s.system == system) return &s;
    return nullptr;
}

// Takes only hits on a staff, and leaves hit untouched when it returns null.
const SystemLayout* PageLayout::HitTest(CPoint p, LayoutHit& hit) const
{
    for (const SystemLayout& s : systems) {
        if (s.system && s.system->m_skip) continue;
        if (const std::optional<LayoutHit> h = s.HitTest(p); h && h->staff >= 0) {
            hit = *h;
            return &s;
        }
    }
    return nullptr;
}

// Offsets are in units of perInch to the inch: at 100 per inch, 200 dpi and a scale of 50, an
// offset of 50 is 100 and then 50 pixels. A scale of 0 or less counts as 100. DeviceToOffset
// undoes the steps in reverse order.
CPoint PageBlock::OffsetToDevice(CPoint o) const
{
    const int s = scale > 0 ? scale : 100;
    return CPoint(MulDiv(MulDiv(o.x, dpi.cx, perInch), s, 100), MulDiv(MulDiv(o.y, dpi.cy, perInch), s, 100));
}

CPoint PageBlock::DeviceToOffset(CPoint d) const
{
    const int s = scale > 0 ? scale : 100;
    return CPoint(MulDiv(MulDiv(d.x, 100, s), perInch, std::max(1, static_cast<int>(dpi.cx))),
                  MulDiv(MulDiv(d.y, 100, s), perInch, std::max(1, static_cast<int>(dpi.cy))));
}

CPoint PageBlock::DraggedOffset(CPoint offset, CSize d) const
{
    const CPoint at = OffsetToDevice(offset);
    return DeviceToOffset(CPoint(at.x + d.cx, at.y + d.cy));
}

const PageBlock* PageLayout::BlockAt(CPoint p) const
{
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->block && it->rect.PtInRect(p)) return &*it;
    return nullptr;
}

void LayoutRecorder::Block(CDC& dc, PageBlock::Kind kind, CTrackText& block, const CRect& rect, int scale,
                           const CStaveArray* system, int perInch)
{
    LayoutRecorder* recorder = Of(dc);
    if (!recorder || rect.IsRectEmpty()) return;
    PageBlock b;
    b.kind = kind;
    b.block = &block;
    b.system = system;
    b.rect = rect;
    b.offset = block.m_offset;
    // The resolution is stored with the block so that later conversions can do without the DC.
    b.dpi = CSize(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    b.scale = scale;
    b.perInch = perInch;
    recorder->AddBlock(b);
}

// m_system points into page.systems, and the next push may move the elements, so it is taken anew
// here and the pointer to a part of the previous system is dropped.
void LayoutRecorder::BeginSystem(const CStaveArray& system)
{
    page.systems.push_back(SystemLayout{});
    m_system = &page.systems.back();
    m_system->system = &system;
    m_part = nullptr;
}

void LayoutRecorder::BeginPart(const CInstrument& part)
{
    if (!m_system) return;
    m_system->parts.push_back(PartLayout{});
    m_part = &m_system->parts.back();
    m_part->part = &part;
}

// A staff drawn outside a part goes into the recorder's own list.
void LayoutRecorder::AddStaff(StaffLayout&& staff)
{
    if (m_part)
        m_part->staves.push_back(std::move(staff));
    else
        staves.push_back(std::move(staff));
}

void LayoutRecorder::EndPart(const CRect& rect)
{
    if (m_part) m_part->rect = rect;
    m_part = nullptr;
}

void LayoutRecorder::EndSystem(const CRect& rect, int header, bool crowded)
{
    if (m_system) {
        m_system->rect = rect;
        m_system->header = header;
        m_system->crowded = crowded;
    }
    m_system = nullptr;
    m_part = nullptr;
}

// The current part is set even when no staff was hit, and the result is then still false. A cell
// or row outside the staff's range leaves that half of the cursor where it was.
bool ApplyHit(CStaveArray& system, const std::optional<LayoutHit>& hit)
{
    if (!hit || hit->part < 0 || hit->part >= system.GetSize()) return false;
    system.m_currentPart = hit->part;
    CInstrument* part = system.GetAt(hit->part);
    if (!part || hit->staff < 0 || hit->staff >= part->GetSize()) return false;
    part->m_currentStaff = hit->staff;
    CClef* staff = part->GetAt(hit->staff);
    if (hit->cell >= 0) staff->m_cursor.x = hit->cell;
    if (hit->row >= 0) staff->m_cursor.y = hit->row;
    return true;
}

CStaveArray* HitTestPage(CSystemArray& section, const PageLayout& page, CPoint p)
{
    if (!page.area.IsRectEmpty() && !page.area.PtInRect(p)) return nullptr;
    for (const SystemLayout& s : page.systems) {
        // The system is looked up in the section before it is dereferenced, since a page layout
        // may name one that the section does not hold.
        const int index = section.Find(s.system);
        if (index < 0 || s.system->m_skip) continue;
        CStaveArray* system = section.GetAt(index);
        if (ApplyHit(*system, s.HitTest(p))) {
            section.m_currentSystem = index;
            return system;
        }
    }
    // Between systems nothing is hit.
    return nullptr;
}
