// A system (its parts, their joins and bracket) and a part (its staves and
// brace); each hands its layout to the context's recorder.
#include <algorithm>
#include <optional>
#include <vector>

#include "view/fonts/FontRecordDraw.h"
#include "view/staff/ColumnRoom.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"
#include "view/staff/StaffPainter.h"

namespace {

// A part's brace is this many millimetres wide, over two.
constexpr int kBraceWidth = 6;
// The bracket's bar is 1.5 u and its hooks 10 u wide, u = 8 x this in
// hundredths of a millimetre.
constexpr int kBracketThickness = 4;
// The least room between the ink of two parts, in hundredths of a millimetre.
constexpr int kPartGap = 150;

// The room added over each staff of a part so that its ink clears the ink
// of the staff above (a tablature's flags under staff notation's low notes).
// A part measured for the system's spacing keeps its room for the draw.
struct StaffLifts {
    const CInstrument* part = nullptr;
    bool measured = false;
    std::vector<int> lifts;
    static StaffLifts*& Current()
    {
        thread_local StaffLifts* kept = nullptr;
        return kept;
    }
};

// A part drawn at the rectangle's top on a context that draws nothing.
struct MeasuredPart {
    CRect ink;   // its signs' ink
    CRect plain; // its box as a plain bounding-box context takes it
    CRect rect;  // the rectangle its drawing left
    int ok = 0;
    PartLayout laid;

    // The part drawn dy lower: its boxes and layout.
    void Offset(int dy)
    {
        plain.OffsetRect(0, dy);
        rect.OffsetRect(0, dy);
        laid.rect.OffsetRect(0, dy);
        for (StaffLayout& s : laid.staves) {
            s.rect.OffsetRect(0, dy);
            s.flagBaseline += dy;
            for (EventPlace& e : s.events) e.rect.OffsetRect(0, dy);
            if (s.signsTop != 0 || s.signsBottom != 0) {
                s.signsTop += dy;
                s.signsBottom += dy;
            }
        }
    }
};

MeasuredPart MeasurePart(CInstrument& part, CDC& dc, const CRect& rect, DWORD word, ULONGLONG positionWord, int header,
                         int columnWidth, int flags, const CPageDlg* page, int systemColumns, const CKey& key)
{
    const MeasuringDraw keep;
    SignBoundsDC bounds(dc);
    StaffLifts* lifts = StaffLifts::Current();
    if (lifts) *lifts = StaffLifts{&part, false, {}};
    MeasuredPart m;
    m.rect = rect;
    m.ok = DrawPart(part, &bounds, m.rect, word, positionWord, header, columnWidth, flags, page, systemColumns, &m.laid,
                    &key);
    m.ink = bounds.Bounds();
    m.plain = bounds.PlainBounds();
    return m;
}

// A part is drawn in its system's key, in its definition's transposition.
CKey SystemKey(const CStaveArray& system, const CInstrumentDlg* d)
{
    CKey key = d ? d->m_key : CKey();
    if (!d) return key;
    key.m_tonicAccidental = system.m_key.m_tonicAccidental;
    key.m_modeWord = system.m_key.m_modeWord;
    key.m_keyNameIndex = system.m_key.m_keyNameIndex;
    key.m_flats = system.m_key.m_flats;
    key.m_count = system.m_key.m_count;
    key.m_unarchived[1] = 0;
    return key;
}

} // namespace

bool DrawStaff(const CClef& staff, CDC* dc, CVoicesArray& voices, CRect& rect, int labelWidth, const CKey& key,
               int columnWidth, const CPageDlg* page, const StaffPlace& place, StaffLayout* laid)
{
    if (!dc) return false;
    CDrawGroupScope group(*dc, DrawGroup{"staff", &staff, static_cast<int>(place.positionKey & 15)});
    StaffPainter painter(staff, *dc, page, place);
    const bool ok = painter.Draw(voices, rect, labelWidth, key, columnWidth);
    if (laid) *laid = painter.Layout();
    return ok;
}

int DrawPart(CInstrument& part, CDC* dc, CRect& rect, DWORD indexWord, ULONGLONG positionWord, int headerWidth,
             int columnWidth, int partFlags, const CPageDlg* page, int systemColumns, PartLayout* laidPart,
             const CKey* drawnKey)
{
    if (!dc) return 0;
    const PageDrawOptions opt = PageDrawOptionsFor(page, *dc);
    GraphicUtil gu(dc, &opt.draw);
    PartLayout drawn;
    drawn.part = &part;
    drawn.rect = rect;
    LayoutRecorder* recorder = LayoutRecorder::Of(*dc);
    if (recorder) recorder->BeginPart(part);
    int ok = 1;
    const int staves = part.GetSize();
    const CKey key = drawnKey ? *drawnKey : part.m_definition ? part.m_definition->m_key : CKey();
    CVoicesArray voices;
    voices.Add(&part.m_voice1);
    voices.Add(&part.m_voice2);
    int firstTop = rect.top, lastLine = rect.top;
    // Staff k and where it stands in the drawing.
    const auto prepare = [&](int k, StaffPlace& place) {
        CClef* staff = part.GetAt(k);
        if (!staff) return staff;
        place.positionKey =
            (positionWord << 32) | (indexWord & ~0xFFu) | static_cast<DWORD>(((staves - 1) & 15) * 16 + (k & 15));
        place.systemColumns = systemColumns;
        place.activeVoice = part.m_activeVoice;
        place.definition = part.m_definition;
        return staff;
    };
    // Each staff clears the ink of the one above: its own ink measured first
    // on a context that draws nothing, from its top line.
    StaffLifts* kept = StaffLifts::Current();
    std::vector<int> lifts;
    if (kept && kept->part == &part && kept->measured) {
        lifts = kept->lifts;
    } else if (staves >= 2) {
        lifts.assign(static_cast<size_t>(staves), 0);
        const MeasuringDraw keep;
        std::optional<int> below; // the ink's end under the staff above, from that staff's top
        for (int k = 0; k < staves; ++k) {
            StaffPlace place;
            CClef* staff = prepare(k, place);
            if (!staff) continue;
            SignBoundsDC bounds(*dc);
            CRect r(rect.left, rect.top, rect.right, rect.top);
            StaffLayout measured;
            DrawStaff(*staff, &bounds, voices, r, headerWidth, key, columnWidth, page, place, &measured);
            const CRect ink = bounds.Bounds();
            if (ink.IsRectEmpty()) continue;
            const int top = ink.top - rect.top;
            if (below) lifts[static_cast<size_t>(k)] = std::max(0, *below + gu.ScaleY(kPartGap) - top);
            below = ink.bottom - rect.top - measured.Extent().cy;
        }
        if (kept && kept->part == &part) {
            kept->lifts = lifts;
            kept->measured = true;
        }
    }
    for (int k = 0; k < staves; ++k) {
        StaffPlace place;
        CClef* staff = prepare(k, place);
        if (!staff) continue;
        if (k < static_cast<int>(lifts.size())) rect.top += lifts[static_cast<size_t>(k)];
        CRect r(rect.left, rect.top, rect.right, rect.top);
        StaffLayout laid;
        if (!DrawStaff(*staff, dc, voices, r, headerWidth, key, columnWidth, page, place, &laid)) ok = 0;
        if (k == 0) firstTop = laid.rect.top;
        lastLine = laid.BottomLine();
        rect.top += laid.Extent().cy;
        drawn.staves.push_back(std::move(laid));
    }
    rect.bottom = rect.top;
    drawn.rect.bottom = rect.top;
    if (recorder) recorder->EndPart(drawn.rect);
    if (laidPart) *laidPart = std::move(drawn);
    if (staves >= 2) {
        const int unit = MulDiv(1, gu.LogPixelsX(), 254) * ((partFlags & 2) ? 2 : 1);
        const int x = rect.left - headerWidth - std::max(1, unit);
        // Opening towards the staves, its ends left of the opening line.
        CDrawGroupScope brace(*dc, DrawGroup{"brace", &part, 0});
        gu.DrawBrace(lastLine - firstTop, kBraceWidth, 0, x, firstTop);
        CPen old = dc->SelectObject(CPen(PS_SOLID, 1, 0));
        dc->MoveTo(rect.left - headerWidth, firstTop);
        dc->LineTo(rect.left - headerWidth, lastLine + 1);
        dc->SelectObject(old);
    }
    return ok;
}

int DrawSystemParts(CStaveArray& system, CDC* dc, const CPageDlg* page, DWORD indexWord, const CRect& given,
                    ULONGLONG positionWord, SystemLayout* laidSystem)
{
    SystemLayout unused;
    SystemLayout& laid = laidSystem ? *laidSystem : unused;
    laid = SystemLayout();
    laid.system = &system;
    // The height is the system's own: only a rectangle without width is empty.
    if (!dc || given.Width() <= 0) return 0;
    const PageDrawOptions opt = PageDrawOptionsFor(page, *dc);
    GraphicUtil gu(dc, &opt.draw);
    CDrawGroupScope group(*dc, DrawGroup{"system", &system, static_cast<int>(positionWord & 0xFFFF)});
    CRect rect = given;

    // Room for the clef and key, measured in the default notation font.
    int header = MulDiv(MulDiv(opt.indent, gu.LogPixelsX(), 254), opt.draw.zoom, 100);
    {
        CNotationFont font;
        CFont old = dc->SelectObject(CreateScaledNotationFont(font, *dc, opt.draw.zoom));
        header += 2 * dc->GetTextExtent(CString("!")).cx +
                  (std::clamp(system.m_key.m_count, 0, 7) + 1) * dc->GetTextExtent(CString(" ")).cx;
        dc->SelectObject(old);
    }
    rect.left += header;
    LayoutRecorder* recorder = LayoutRecorder::Of(*dc);
    if (recorder) recorder->BeginSystem(system);
    laid.rect = rect;
    laid.header = header;
    if (system.m_skip) {
        if (recorder) recorder->EndSystem(laid.rect, header);
        return 1;
    }
    // Stored words: any number may come from a damaged file.
    const auto margin = [&](int word) {
        return static_cast<int>(
            std::clamp<long long>(static_cast<long long>(word) * gu.ScaleX(500) / 100, -(1 << 30), 1 << 30));
    };
    rect.left = ClampedSum(rect.left, margin(system.m_layoutC2));
    rect.right = ClampedSum(rect.right, -margin(system.m_layoutC3));

    const SystemColumns laidOut = LayOutSystemColumns(system, *dc, page, rect.Width(), positionWord);
    const int columns = laidOut.columns;
    const int columnWidth = laidOut.columnWidth;
    const CurrentScope<const BarAlignment> aligned(laidOut.bars);

    int ok = 1;
    const int parts = system.GetSize();
    int firstLine = rect.top, lastLine = rect.top;
    // A part's staves measured for its spacing keep their room for its draw.
    StaffLifts lifts;
    const CurrentScope<StaffLifts> liftsScope(lifts);
    std::optional<int> above; // where the ink of the part above ends
    // The parts' inks below their tops and their staves' room: as measured
    // before (by a print job, or the screen until an edit), unless a clef
    // carried from an earlier system may change them.
    PartInks* kept = PartInks::Current();
    if (const ClefCarry* carry = ClefCarry::Current(); carry && !carry->IsEmpty()) kept = nullptr;
    const PartInks::Key key{gu.LogPixelsY(), opt.draw.zoom, rect.Width(), dc->IsPrinting()};
    const std::vector<PartInks::Measure>* known = kept ? kept->Find(&system, key) : nullptr;
    if (known && static_cast<int>(known->size()) != parts) known = nullptr;
    std::vector<PartInks::Measure> measures(static_cast<size_t>(std::max(parts, 0)));
    // Drawn for the box of its ink alone: a part measured is not drawn again.
    CBoundsDC* boxOnly = nullptr;
    if (const InkBoxDrawing* only = InkBoxDrawing::Current(); only && only->dc == dc && !recorder) boxOnly = only->dc;
    for (int i = 0; i < parts; ++i) {
        CInstrument* part = system.GetAt(i);
        if (!part) continue;
        const CKey partKey = SystemKey(system, part->m_definition);
        const DWORD word = (indexWord & 0xFFF00000u) | ((static_cast<DWORD>((parts - 1) * 64 + i) << 8) & 0xFFF00u);
        const int flags = (system.m_layoutC1 & 1) | (system.m_systemOption ? 2 : 0);
        const int top = rect.top;
        PartInks::Measure& measure = measures[static_cast<size_t>(i)];
        if (known) measure = (*known)[static_cast<size_t>(i)];
        lifts = StaffLifts{part, known != nullptr, measure.lifts};
        std::optional<MeasuredPart> measured;
        if (parts >= 2) {
            // Parts stand apart by their ink, not by a fixed gap: the flags
            // of one clear the bass letters and lyrics of the part above.
            CRect& ink = measure.ink;
            if (!known) {
                measured = MeasurePart(*part, *dc, rect, word, positionWord, header, columnWidth, flags, page, columns,
                                       partKey);
                ink = measured->ink;
                ink.OffsetRect(0, -top);
            }
            if (!ink.IsRectEmpty()) {
                if (above) rect.top = std::max(rect.top, *above + gu.ScaleY(kPartGap) - ink.top);
                above = rect.top + ink.bottom;
            }
        }
        CDrawGroupScope partGroup(*dc, DrawGroup{"part", part, i});
        PartLayout drawn;
        if (measured && boxOnly) {
            // What the measure drew, where the part stands: the same drawing lower.
            measured->Offset(rect.top - top);
            if (!measured->plain.IsRectEmpty()) boxOnly->Include(measured->plain);
            rect = measured->rect;
            drawn = std::move(measured->laid);
            if (!measured->ok) ok = 0;
        } else if (!DrawPart(*part, dc, rect, word, positionWord, header, columnWidth, flags, page, columns, &drawn,
                             &partKey)) {
            ok = 0;
        }
        if (!known && lifts.measured) measure.lifts = lifts.lifts;
        // The room made above the part is its own: the parts still meet.
        if (recorder && !recorder->page.systems.empty() && !recorder->page.systems.back().parts.empty())
            recorder->page.systems.back().parts.back().rect.top = top;
        drawn.rect.top = top;
        if (!drawn.staves.empty()) {
            if (i == 0) firstLine = drawn.staves.front().rect.top;
            lastLine = drawn.staves.back().BottomLine();
        }
        laid.parts.push_back(std::move(drawn));
    }
    if (kept && !known) kept->Keep(&system, key, std::move(measures));
    laid.rect.bottom = rect.top;
    laid.crowded = laidOut.crowded;
    if (recorder) recorder->EndSystem(laid.rect, header, laidOut.crowded);
    if (parts >= 2) {
        CPen old = dc->SelectObject(CPen(PS_SOLID, std::max(1, gu.ScaleX(20)), 0));
        for (int x : {given.left + header - header, rect.right}) {
            const int lx = x == rect.right ? rect.right : laid.rect.left - header;
            dc->MoveTo(lx, firstLine);
            dc->LineTo(lx, lastLine + 1);
        }
        dc->SelectObject(old);
        if (opt.bracketSystems && !(system.m_layoutC1 & 2)) {
            // Left of the opening line (and of any part's brace), hooks
            // turned towards the staves and ending before the line.
            bool braces = false;
            for (const CInstrument* part : system.items()) braces = braces || (part && part->GetSize() >= 2);
            const int u = gu.ScaleY(8 * kBracketThickness);
            const int hooks = 2 * u * 5;
            const int line = laid.rect.left - header - gu.ScaleX(braces ? 100 + 50 * kBraceWidth + 150 : 100);
            CDrawGroupScope bracket(*dc, DrawGroup{"bracket", &system, 0});
            gu.DrawBracket(false, lastLine - firstLine, kBracketThickness, 0, line - hooks - hooks / 2 + u, firstLine);
        }
    }
    return ok;
}
