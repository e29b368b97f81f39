// Events attached to chords and bar lines, drawn by family at the chord's
// column, each recording where it drew for hit-testing and dragging.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "model/score/Score.h"
#include "view/draw/GraphicUtil.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffPainter.h"

namespace {

// The text comes by value, so the event keeps its line breaks. Each break character becomes its
// own space: a carriage return and line feed pair leaves two.
CString OneLine(CString s)
{
    s.Replace(u'\n', u' ');
    s.Replace(u'\r', u' ');
    return s;
}

// A hyphen after the syllable that ended at o.right, centred in the gap to
// the next syllable of its word when the gap holds it.
void DrawHyphen(CDC& dc, const WordHyphens::Open& o, std::optional<int> nextLeft)
{
    dfLogFont f = o.page ? o.page->m_fonts[static_cast<size_t>(CPageDlg::kLyrics)] : dfLogFont();
    const CString hyphen("-");
    // CreateScaledFont selects the font into dc and hands back the one it replaces. Here that
    // serves only to measure the hyphen, since DrawAlignedText is given the font itself.
    const CFont old = CreateScaledFont(f, dc, static_cast<float>(o.zoom));
    const int w = dc.GetTextExtent(hyphen).cx;
    dc.SelectObject(old);
    int x = o.right;
    // With the syllable ending at 100, the next starting at 130 and a hyphen 6 wide, x is (100 +
    // 130 - 6) / 2 = 112, which leaves 12 pixels on either side. In a gap narrower than the
    // hyphen, or with no next syllable, it stays right behind the syllable.
    if (nextLeft && *nextLeft - o.right >= w) x = (o.right + *nextLeft - w) / 2;
    DrawAlignedText(f, dc, hyphen, TA_BASELINE | TA_LEFT, false, x, o.y, static_cast<float>(o.zoom));
}

// A step byte: bit 7 the sign, bits 0-6 the magnitude.
int SignedStep(int byte)
{
    // This is sign and magnitude, not two's complement: 0x03 is 3, 0x83 is -3, and 0x80 is 0 just
    // like 0x00.
    return (byte & 0x80) ? -(byte & 0x7F) : (byte & 0x7F);
}

// Draws one event once. The caller sets lift and verse, then calls Draw, which picks the routine
// for the event's type; the routine works out a position from rect, step and the event's values
// and hands the covered rectangle to Store. The event, the device context and the layout are held
// by reference and must outlive the painter.
class EventPainter {
public:
    // A step below 1 is raised to 1, so that distances counted in steps never collapse or turn
    // round. A null places makes the drawing a measure that leaves no hit rectangle behind.
    EventPainter(const CMetaEvent& e, CDC& dc, const StaffLayout& laid, const CRect& rect, int width, int step,
                 const CPageDlg* page, std::vector<EventPlace>* places)
        : e(e), dc(dc), laid(laid), staff(*laid.staff), rect(rect), width(width), step(std::max(1, step)), page(page),
          opt(PageDrawOptionsFor(page, dc)), gu(&dc, &opt.draw), which(staff.m_tablature ? 1 : 0), places(places)
    {
    }

    void Draw();
    // Pixels the event is raised by to stand clear of the chord's other events.
    int lift = 0;
    // The verse a lyric belongs to: its place among the chord's lyrics.
    int verse = 0;

private:
    // The user's offset of the current placement in device pixels.
    CPoint Offset() const
    {
        // Offsets are stored in hundredths of a millimetre, 2540 to the inch, and scaled by the
        // zoom in percent: 254 at 100 dpi is 10 pixels, and 15 at zoom 150. The lift is already in
        // device pixels, so it is taken off after the scaling. A routine that does not go through
        // Offset is not raised.
        const CPoint o = e.location.Offset(which);
        return {MulDiv(MulDiv(o.x, gu.LogPixelsX(), 2540), opt.draw.zoom, 100),
                MulDiv(MulDiv(o.y, gu.LogPixelsY(), 2540), opt.draw.zoom, 100) - lift};
    }
    int StepByte() const { return StepByteOf(e.value1); }
    // Value 1 holds a step for each kind of staff, bits 8-15 for notation and bits 16-23 for
    // tablature: 0x40200 gives 2 on notation and 4 on tablature.
    int StepByteOf(int value1) const { return SignedStep((value1 >> (which ? 16 : 8)) & 0xFF); }
    // Where the event was drawn, for the layout's hit-testing.
    void Store(const CRect& r)
    {
        // Kept even when places is null, because PlacementGuide reads it after the routine has
        // run. An event that draws nothing must not come here, or it could be hit where nothing is
        // seen.
        drawn = EventPlace::HitRect(r);
        if (places) places->push_back({&e, drawn});
    }
    // Returned by value, so that a caller may change the face or size, as the footnote mark does,
    // without altering the page's font. The index is not checked against the page's fonts.
    dfLogFont Font(int index) const
    {
        if (page) return page->m_fonts[static_cast<size_t>(index)];
        dfLogFont f;
        return f;
    }
    CRect Text(int fontIndex, const CString& text, int x, int y, UINT align = TA_BASELINE | TA_LEFT,
               bool background = false)
    {
        dfLogFont f = Font(fontIndex);
        return DrawAlignedText(f, dc, text, align, background, x, y, static_cast<float>(opt.draw.zoom));
    }
    CRect Glyph(const char* face, int code, int x, int y, double size)
    {
        CNotationFont font(CString(face), 60);
        font.m_glyphSize = size;
        const CFont old = dc.SelectObject(CreateScaledNotationFont(font, dc, opt.draw.zoom));
        const UINT oldAlign = dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        const CString s(std::u16string(1, static_cast<char16_t>(code)));
        const CSize ext = dc.GetTextExtent(s);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        dc.TextOut(x, y, s);
        dc.SetTextAlign(oldAlign);
        dc.SelectObject(old);
        // The box takes the font's full ascent and descent and the advance width, not the ink.
        // Callers set the next sign at its right edge and so get ordinary text spacing.
        return CRect(x, y - tm.tmAscent, x + ext.cx, y + tm.tmDescent);
    }
    // Figured bass and chord names are drawn on one line.
    CRect LineText(int fontIndex, const CString& text, int x, int y)
    {
        if (page) return ReplaceLineBreaks(*page, fontIndex, dc, text, TA_BASELINE | TA_LEFT, x, y);
        return Text(fontIndex, OneLine(text), x, y);
    }

    // How far a lyric (below) or a text (above) moves from its line to stand
    // clear of the staff's notes and signs; bottom is the column's bottom
    // line before the events drawn at the chord moved it down.
    int ClearOfSigns(int fontIndex, int bottom) const;
    void TextRoutine();
    CRect Syllable(int x, int y);
    void TimeSignature();
    void LineRoutine();
    void Pedal();
    void RangeMarker();
    void Action(bool dynamic);
    void Tempo();
    void Wedge();
    void PlacedGlyph();
    void ChordChart();
    void OrnamentGlyph();
    void Repeat();
    void Bracket();
    void Rasgueado();
    void Alfabeto();
    void PlacementGuide();

    const CMetaEvent& e;
    CDC& dc;
    const StaffLayout& laid; // the staff as its drawing lays it out
    const CClef& staff;
    CRect rect;
    int width;
    // Draw replaces this with the staff's line spacing for controllers and legato lines, so read
    // it inside the routines and do not keep an earlier copy.
    int step;
    const CPageDlg* page;
    // Must stay declared before gu: members are initialised in the order of declaration, and gu is
    // built with the address of opt.draw.
    PageDrawOptions opt;
    GraphicUtil gu;
    int which;
    std::vector<EventPlace>* places; // null: a measure, nothing kept
    CRect drawn;                     // where this drawing put the event
};

// Font and text colour are saved here and put back after the switch, so a routine may return early
// without restoring them. Other state, such as the text alignment, is for each routine to restore.
void EventPainter::Draw()
{
    const CFont oldFont = dc.GetCurrentFont();
    const COLORREF oldColour = dc.GetTextColor();
    switch (e.type) {
    case MetaType::Lyric:
    case MetaType::Caption:
    case MetaType::Footnote: TextRoutine(); break;
    case MetaType::MidiController:
        // Not put back afterwards, as a painter draws a single event.
        step = std::max(1, laid.lineSpacing);
        TextRoutine();
        break;
    case MetaType::TimeSignature: TimeSignature(); break;
    case MetaType::Legato:
        step = std::max(1, laid.lineSpacing);
        LineRoutine();
        break;
    case MetaType::AlfabetoLetter: Alfabeto(); break;
    case MetaType::AlfabetoChart:
    case MetaType::TabChordChart: ChordChart(); break;
    case MetaType::OrnamentGlyph: OrnamentGlyph(); break;
    case MetaType::FiguredBass: {
        const CPoint o = Offset();
        Store(LineText(CPageDlg::kContinuo, e.text, rect.left + o.x, rect.bottom + o.y + 2 * step));
        break;
    }
    case MetaType::Pedal: Pedal(); break;
    case MetaType::ExtendedAction: Action(false); break;
    case MetaType::Dynamic: Action(true); break;
    case MetaType::Tempo: Tempo(); break;
    case MetaType::Crescendo: Wedge(); break;
    case MetaType::ChordName: {
        // Once over the part: its first staff carries the name.
        if ((laid.positionKey & 15) != 0) break;
        const CPoint o = Offset();
        // Device y grows downwards, so the smaller of two values is the higher place on the page.
        int y = rect.top - 2 * step;
        // Over tablature the rhythm flags stand above the lines: the name goes over them.
        if (which) y = std::min(y, laid.flagBaseline - 3 * laid.lineSpacing - step / 2);
        Store(LineText(CPageDlg::kChordNames, e.text, rect.left + o.x, y + o.y));
        break;
    }
    case MetaType::PlacedGlyph:
    case MetaType::Fermata:
    case MetaType::PlacedGlyph39:
    case MetaType::PlacedGlyph40:
    case MetaType::PlacedGlyph50: PlacedGlyph(); break;
    case MetaType::Rasgueado: Rasgueado(); break;
    case MetaType::Hyperlink: {
        const CPoint o = Offset();
        // Of a text such as "target|caption" only "caption" is shown. Without a bar, or with
        // nothing after it, the whole text is shown, so the link always has something to click on
        // unless the text itself is empty.
        const int bar = CString(e.text).Find(u'|');
        const CString shown = bar >= 0 ? e.text.Mid(bar + 1) : e.text;
        Store(Text(CPageDlg::kComments, shown.IsEmpty() ? e.text : shown, rect.left + o.x, rect.top + o.y - step));
        break;
    }
    case MetaType::Bracket: Bracket(); break;
    case MetaType::RepeatCount: Repeat(); break;
    case MetaType::RangeMarker: RangeMarker(); break;
    case MetaType::GraceNotes: {
        // Value 1 the note, value 2 the figure's pattern, value 3 its options.
        const CPoint o = Offset();
        // Only the vertical part of the user's offset moves the figure; it keeps to its column
        // sideways.
        const CRect place(rect.left, rect.top + o.y, rect.right, rect.bottom + o.y);
        const CRect r =
            DrawStaffNote(laid, &dc, static_cast<DWORD>(e.value1), static_cast<DWORD>(e.value3), e.value2, place, page);
        Store(r);
        break;
    }
    default: break;
    }
    dc.SelectObject(oldFont);
    dc.SetTextColor(oldColour);
    // Comes last because it needs the rectangle the routine stored. It is a screen aid and must
    // not reach the printer.
    if (!dc.IsPrinting() && page && page->m_showEventPlacements) PlacementGuide();
}

// On screen, a frame round where the event was drawn and a line to it from
// its column: from the column's top, or from the staff's bottom line when
// the event lies nearer to that.
void EventPainter::PlacementGuide()
{
    CRect r = drawn;
    if (r.IsRectEmpty()) return;
    const int bottomLine = laid.rect.top + laid.lineSpacing * (laid.lines - 1);
    // Both distances are taken from the event's bottom edge. With the column's top at 100 and the
    // bottom line at 132, an event ending at 90 is 10 and 42 away and is joined from the top; one
    // ending at 150 is 50 and 18 away and is joined from the bottom line to its upper edge.
    const bool fromTop = std::abs(r.bottom - rect.top) < std::abs(r.bottom - bottomLine);
    const CPoint start(rect.left, fromTop ? rect.top : bottomLine);
    const CPoint end(std::abs(r.left - rect.left) <= std::abs(r.right - rect.left) ? r.left : r.right,
                     fromTop ? r.bottom : r.top);
    if (end == CPoint(0, 0)) return;
    gu.DrawPenLine(RGB(200, 200, 200), r);
    gu.DrawLineStyled(10, RGB(200, 100, 100), 2, start.x, start.y, end.x, end.y);
}

// The result is added to the baseline in TextRoutine. It is zero or positive for a lyric, which
// can only move down, and zero or negative for other text, which can only move up.
int EventPainter::ClearOfSigns(int fontIndex, int bottom) const
{
    // Both bounds at zero mean that the layout holds no extent of signs to stand clear of.
    if (laid.signsTop == 0 && laid.signsBottom == 0) return 0;
    dfLogFont f = Font(fontIndex);
    const CFont old = CreateScaledFont(f, dc, static_cast<float>(opt.draw.zoom));
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    const int gap = std::max(1, step / 3);
    // bottom + 2 * step is the baseline of a lyric whose stored step is 0. With bottom 132, step
    // 8, ascent 12 and signs reaching 150, the gap is 2 and the syllable moves down 150 + 2 + 12 -
    // 148 = 16. Signs reaching only 130 would give -4, which is cut to 0.
    if (e.type == MetaType::Lyric) return std::max(0, laid.signsBottom + gap + tm.tmAscent - (bottom + 2 * step));
    // bottom - 4 * step is the baseline of a caption whose stored step is 0, and must agree with
    // the line count in TextRoutine.
    return std::min(0, laid.signsTop - gap - tm.tmDescent - (bottom - 4 * step));
}

void EventPainter::TextRoutine()
{
    int s = StepByte();
    // Counted in steps down from the column's bottom: a stored step of 0 puts a lyric 2 steps
    // below it and a caption 4 steps above. A positive step moves the text down, the opposite of
    // Action.
    const int lines = s + 2 - (e.type == MetaType::Caption ? 6 : 0);
    const CPoint o = Offset();
    const int x = rect.left + o.x;
    int y = rect.bottom + o.y + lines * step;
    // DrawMetaEvents moves rect down by a step for each event or verse. Taking that shift off
    // again gives the column's own bottom line, so each verse gets the same correction and the
    // verses keep their distance. With the staff's top at 100, a rect of 108 to 140 gives 140 - 8
    // = 132.
    if (e.type == MetaType::Lyric)
        y += ClearOfSigns(CPageDlg::kLyrics, rect.bottom - (rect.top - laid.rect.top));
    else if (e.type == MetaType::Caption)
        y += ClearOfSigns(CPageDlg::kCaptions, rect.bottom - (rect.top - laid.rect.top));
    CRect r;
    switch (e.type) {
    case MetaType::Footnote: {
        // The text goes to the foot of the page being drawn; its number marks the note here.
        // A measure numbers it as the page would and leaves the page's text alone.
        int number = -1;
        if (MeasuringDraw* measuring = MeasuringDraw::Current()) {
            number = measuring->NextFootnote();
        } else if (CPageDlg* page = GetActivePageSettings()) {
            page->AppendFootnote(e.text);
            // Read after the append, as the number is the counter less one.
            number = page->m_footnoteCounter - 1;
        }
        // Number 3 gives "(3*)". The bare "(*)" remains when there is neither a measure running
        // nor an active page to count the note.
        CString mark("(*)");
        if (number >= 0) {
            mark = CString("(");
            mark += CString::FromNumber(number);
            mark += "*)";
        }
        dfLogFont f = Font(CPageDlg::kFootnotes);
        f.SetFaceAndSize(CString("Arial Narrow"), 80);
        r = DrawAlignedText(f, dc, mark, TA_BASELINE, false, x, y, static_cast<float>(opt.draw.zoom));
        break;
    }
    case MetaType::MidiController: r = Text(CPageDlg::kMidiEvents, e.text, x, y, TA_BASELINE, true); break;
    case MetaType::Lyric: r = Syllable(x, y); break;
    default: r = Text(CPageDlg::kCaptions, e.text, x, y); break;
    }
    // A text that covered nothing still gets a square of one step at the column, so that the event
    // can be found and dragged.
    if (r.IsRectEmpty()) r = CRect(rect.left, rect.top, rect.left + step, rect.top + step);
    Store(r);
}

// A syllable its word goes on from ends in a hyphen; within a voice's
// drawing the hyphen goes between it and the word's next syllable.
CRect EventPainter::Syllable(int x, int y)
{
    WordHyphens* hyphens = WordHyphens::Current();
    const int n = e.text.GetLength();
    // A lone "-" is a text of its own and is drawn as it stands. Without a current WordHyphens the
    // text is drawn whole, its own hyphen included.
    const bool goesOn = hyphens && n > 1 && e.text.GetAt(n - 1) == u'-';
    const CRect r = Text(CPageDlg::kLyrics, goesOn ? e.text.Left(n - 1) : e.text, x, y);
    if (!hyphens) return r;
    auto& open = hyphens->open;
    const auto before =
        std::find_if(open.begin(), open.end(), [&](const WordHyphens::Open& o) { return o.verse == verse; });
    // The hyphen of the syllable before has waited for this one's left edge. Its entry is erased
    // before a new one is added, so each verse has at most one open hyphen.
    if (before != open.end()) {
        DrawHyphen(dc, *before, r.left);
        open.erase(before);
    }
    // The hyphen is not drawn yet: the verse's next syllable draws it centred, or
    // WordHyphens::Finish sets it right behind this one.
    if (goesOn) open.push_back(WordHyphens::Open{verse, r.right, y, page, opt.draw.zoom});
    return r;
}

// Flags in value 1: bit 0 makes the signature visible, bit 2 leaves out the lower figure, bit 3
// allows the C signs. A hidden signature is drawn over a grey box on screen and leaves neither ink
// nor a hit rectangle in print.
void EventPainter::TimeSignature()
{
    const bool visible = (e.value1 & 1) != 0;
    if (!visible && dc.IsPrinting()) return;
    const int lines = which ? std::max(1, laid.lines) : 5;
    const int sp = laid.lineSpacing;
    const int cx = rect.left + Offset().x;
    const int half = ((lines - 1) * sp) / 2;
    CRect box(cx - half / 2, laid.rect.top, cx + half / 2, laid.rect.top + (lines - 1) * sp);
    if (!visible) dc.FillSolidRect(box, RGB(240, 240, 240));
    CNotationFont font(CString("CorvinNotation"), 60);
    // The figures stand one above the other over the staff's height.
    font.m_glyphSize = std::max(1, (lines - 1) * sp) * 254.0 / gu.LogPixelsY() * 100 / opt.draw.zoom / 1.6;
    const CFont old = dc.SelectObject(CreateScaledNotationFont(font, dc, opt.draw.zoom));
    const UINT oldAlign = dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    // The flag counts only for 4/4 and 2/2. With other figures it is ignored and the numbers are
    // drawn.
    const bool common = (e.value1 & 8) && ((e.value2 == 4 && e.value3 == 4) || (e.value2 == 2 && e.value3 == 2));
    const int top = laid.rect.top;
    if (common) {
        gu.DrawNotationText(CString("CorvinNotation"), CString(e.value2 == 4 ? "c" : "C"), -1, 0, box);
    } else {
        // Takes over the selected font's other attributes and replaces face, weight and height. A
        // negative height sets the character height without internal leading: a staff 32 high
        // gives figures of 20.
        LOGFONT lf = dc.GetCurrentFont().LogFont();
        lf.lfFaceName = CString("Liberation Serif");
        lf.lfWeight = FW_BOLD;
        lf.lfHeight = -std::max(2, (lines - 1) * sp * 5 / 8);
        dc.SelectObject(CFont(lf));
        dc.TextOut(cx, top + (lines - 1) * sp / 2, CString::FromNumber(e.value2));
        // The upper figure's baseline is half way down the staff, the lower one's is on the bottom
        // line.
        if (!(e.value1 & 4)) dc.TextOut(cx, top + (lines - 1) * sp, CString::FromNumber(e.value3));
    }
    dc.SetTextAlign(oldAlign);
    dc.SelectObject(old);
    Store(box);
}

// Places both ends from the event's values alone; the user's offset and the lift have no part in
// it.
void EventPainter::LineRoutine()
{
    // Two four-bit heights, the low one for the left end and the high one for the right, each less
    // 7 so that they run from 7 steps up to 8 steps down. 0x97 keeps the left end on the base and
    // puts the right end 2 steps lower.
    const int b = e.value1 >> (which ? 16 : 8);
    const int base = rect.top + (3 + 4 * which) * step;
    const int y1 = base + ((b & 15) - 7) * step;
    const int y2 = base + (((b >> 4) & 15) - 7) * step;
    // The low byte of value 1 is the length in columns.
    const int x1 = rect.left, x2 = rect.left + width * (e.value1 & 255);
    // Each kind of staff has its own depth, in steps. Zero draws a straight line.
    const int depth = (which ? e.value2 : e.value3) * step;
    if (depth == 0)
        gu.DrawScaledSegment(25, 0, x1, y1, x2, y2);
    else
        gu.DrawLigature(false, depth, 0, x1, y1, x2, y2);
    if (!e.text.IsEmpty()) Text(CPageDlg::kCaptions, e.text, rect.left + width * (e.value1 & 255) / 2, (y1 + y2) / 2);
    // The extra pixel gives a level straight line, whose top and bottom coincide, a box with some
    // height.
    Store(CRect(std::min(x1, x2), std::min(y1, y2) - std::abs(depth), std::max(x1, x2), std::max(y1, y2) + 1));
}

void EventPainter::Pedal()
{
    CInstrumentDlg* def = laid.definition;
    // An event naming a pedal the instrument lacks is left out of the drawing.
    if (!def || e.value1 < 0 || e.value1 >= def->m_pedals.GetSize() || !def->m_pedals.GetAt(e.value1)) return;
    const CPedal& p = *def->m_pedals.GetAt(e.value1);
    const bool spanish = laid.staffKind == 2;
    const int y = spanish ? rect.top - step : rect.bottom + 3 * step;
    // Value 1 counts from 0, so a pedal without a caption is shown as its number plus one.
    CRect r =
        gu.DrawFontText(rect.left, y - step, p.m_caption.IsEmpty() ? CString::FromNumber(e.value1 + 1) : p.m_caption, 8,
                        0, p.m_color, TA_BASELINE | TA_LEFT);
    Store(r);
}

void EventPainter::RangeMarker()
{
    const CRect box(rect.left - step, rect.top - 3 * step, rect.left + step, rect.top - step);
    gu.DrawNotationGlyph(e.value2 != 0 ? 267 : 266, 0, box);
    Store(box);
}

void EventPainter::Action(bool dynamic)
{
    // A dynamic stands two steps from the staff (four on tablature),
    // whatever steps its event stores.
    const int value1 = dynamic ? (e.value1 & 255) | 0x40200 : e.value1;
    const CPoint o = Offset();
    // On tablature an action's step is half as long again.
    int s = which ? step * 3 / 2 : step;
    const int x = rect.left + o.x;
    // A positive step raises the sign here. A dynamic with step 8 stands 2 * 8 = 16 pixels above
    // the column's top on notation and 4 * 12 = 48 on tablature, before the user's offset.
    const int y = rect.top + o.y - StepByteOf(value1) * s;
    const int endX = rect.left + width * std::max(0, e.value2);
    int kind = e.value3 & 15;
    // Dynamics keep their sign in the high half of value 3, moved here to the kinds from 11 up: 0
    // becomes 11 and glyph 223, 7 becomes 18 and glyph 230, 8 and 9 become the spelled out 19 and
    // 20. 10 is the exception and shares kind 8.
    if (dynamic) {
        const int high = e.value3 >> 16;
        kind = high == 10 ? 8 : high + 11;
    }
    CRect sign(x, y, x + s, y + s);
    if (kind == 9) sign.OffsetRect(0, s / 2);
    if (kind == 2) sign.left -= s;
    // A third comes off each side and the rest moves up by half its height. With s 12 the box ends
    // up from y + 2 to y + 6, so sign.bottom, the baseline of the signs below, lies half a step
    // under y.
    sign.DeflateRect(s / 3, s / 3);
    sign.OffsetRect(0, -sign.Height() / 2);
    CRect covered = sign;
    if (kind == 9) {
        gu.DrawCurve(s / 2 * 6 / 4, s / 2 * 6 / 4 * 2, x, y, endX, y, 0, MulDiv(70, gu.LogPixelsY(), 254));
        covered = CRect(x, y - s, endX, y + s);
    } else if (kind == 10) {
        gu.DrawLigature(false, s * 2, 0, x, y, endX, y);
        covered = CRect(x, y - 2 * s, endX, y + s);
    } else {
        if (kind == 0 || kind == 1) {
            covered = gu.DrawFontText(sign.left, sign.bottom, e.text.IsEmpty() ? CString("1.") : OneLine(e.text), 8, 0,
                                      0, TA_BASELINE | TA_LEFT);
        } else if (kind == 2) {
            covered = gu.DrawCircledText(e.text, sign.left, sign.bottom, opt.draw.smallFont);
        } else if (kind == 19) {
            // "fz": no sign of its own in the notation font.
            covered = gu.DrawFontText(sign.left, sign.bottom, CString("fz"), 10, 0, 0, TA_BASELINE | TA_LEFT);
        } else if (kind == 20) {
            // "sf": the s and the f of the dynamics.
            covered = Glyph("CorvinNotation", 231, sign.left, sign.bottom, 60.0);
            // Drawn at the right edge of the first glyph's box, before the union widens it to hold
            // both.
            covered.UnionRect(covered, Glyph("CorvinNotation", 228, covered.right, sign.bottom, 60.0));
        } else {
            // The notation font keeps its dynamics from ppp to fff at 223 to 230.
            static constexpr int kGlyphs[9] = {0, 0, 0, 165, 251, 252, 245, 246, 247};
            // A damaged file may give any kind: unknown kinds draw no sign.
            const int code = kind >= 11 ? (kind <= 18 ? kind + 212 : 0) : kind >= 0 ? kGlyphs[kind] : 0;
            // With no glyph, covered stays the small sign box, so an event of unknown kind can
            // still be hit.
            if (code != 0) covered = Glyph("CorvinNotation", code, sign.left, sign.bottom, 60.0);
            if (kind >= 4 && kind <= 7 && !e.text.IsEmpty())
                covered.UnionRect(covered,
                                  gu.DrawFontText(covered.right, sign.bottom, e.text, 8, 0, 0, TA_BASELINE | TA_LEFT));
        }
        const int mid = (covered.top + covered.bottom) / 2;
        // The line runs on only when the event's length reaches past the sign. A length of 0 ends
        // at the column's left and draws none.
        if (endX > covered.right) {
            if (kind == 0)
                gu.DrawTwoSegmentLine(1, covered.left, covered.bottom, covered.left, mid, endX, mid);
            else
                gu.DrawDashedLine(20, covered.right, mid, endX, mid);
            // Widened only after the drawing, since the dashed line starts at the sign's own right
            // edge.
            covered.right = endX;
        }
    }
    Store(covered);
}

void EventPainter::Tempo()
{
    const CPoint o = Offset();
    const int x = rect.left + o.x;
    // Stands 3.5 steps above the column's top, 5.5 on tablature, cut to whole pixels: 28 and 44
    // for a step of 8.
    const int y = rect.top + o.y - static_cast<int>(step * (which ? 5.5 : 3.5));
    int note = 103;
    // Values that differ by 4 share a note glyph, and those above 3 get a second glyph after it: 1
    // draws 102 alone, 5 draws 102 and then 154. 0 and 4 keep the default 103.
    switch (e.value2) {
    case 1:
    case 5: note = 102; break;
    case 2:
    case 6: note = 104; break;
    case 3:
    case 7: note = 101; break;
    default: break;
    }
    CRect r = Glyph("CorvinNotation", note, x, y, 50.0);
    if (e.value2 > 3) r.UnionRect(r, Glyph("CorvinNotation", 154, r.right + 1, y, 50.0));
    CString text;
    text.Format("=%d", e.value1);
    r.UnionRect(r, gu.DrawFontText(r.right + 2, y, text, -9, 0, 0, TA_BASELINE | TA_LEFT));
    Store(r);
}

void EventPainter::Wedge()
{
    const int sp = which ? laid.lineSpacing / 2 : laid.lineSpacing;
    const int o = std::max(1, sp * 3 / 4);
    const CPoint off = Offset();
    const int x0 = rect.left + off.x;
    const int y = laid.rect.top - (which ? 4 : 2) * laid.lineSpacing - 3 * o + off.y + StepByte() * o;
    // At least one column long, so that a length of 0 still shows a wedge.
    const int x1 = rect.left + width * std::max(1, e.value2);
    // From 1 up the point is at the left and the wedge opens to the right; otherwise the point is
    // at the right.
    if (e.value3 >= 1)
        gu.DrawTwoSegmentLine(20, x1, y + o, x0, y, x1, y - o);
    else
        gu.DrawTwoSegmentLine(20, x0, y + o, x1, y, x0, y - o);
    Store(CRect(x0, y - o, x1, y + o));
}

void EventPainter::PlacedGlyph()
{
    // A fermata on a notation staff is the fermata (code 71 is the breath comma).
    static constexpr int kOrdinary[4] = {307, 75, 74, 72};
    static constexpr int kAlternate[4] = {84, 305, 86, 85};
    int code = 307;
    // The last slot also catches the plain PlacedGlyph, which does not use the tables: it keeps
    // code 307 on both kinds of staff.
    const int slot = e.type == MetaType::Fermata         ? 0
                     : e.type == MetaType::PlacedGlyph39 ? 1
                     : e.type == MetaType::PlacedGlyph40 ? 2
                                                         : 3;
    if (e.type != MetaType::PlacedGlyph) code = which ? kAlternate[slot] : kOrdinary[slot];
    const CPoint o = Offset();
    int x = rect.left + o.x;
    if (e.type == MetaType::PlacedGlyph) x -= width / 2;
    Store(Glyph(which ? "CorvinTabFlags" : "CorvinNotation", code, x, rect.top + o.y - step, 60.0));
}

void EventPainter::ChordChart()
{
    CTabInstrument* tab = laid.tab;
    const nChord* chord = nullptr;
    // One type brings its own chord; the other looks it up by letter in the tablature instrument,
    // with 0 for 'A' and 2 for 'C'. Both need laid.tab for the drawing.
    if (e.type == MetaType::TabChordChart)
        chord = e.linkedChord;
    else if (tab)
        chord = tab->m_alfabeto.FindChordByLetter(static_cast<WORD>(u'A' + (e.value1 & 0xFF)));
    CRect r;
    if (tab && chord) {
        const CPoint o = Offset();
        r = DrawChordDiagramAt(*tab, dc, *chord, rect.left + o.x, rect.top + o.y, laid.lineSpacing, page);
    }
    // An empty diagram leaves no hit rectangle, unlike an empty text in TextRoutine.
    if (r.IsRectEmpty()) return;
    Store(r);
}

void EventPainter::OrnamentGlyph()
{
    // The text names the font, and only then do value 1 and value 3 give the code and size.
    // Without a text all three take fixed defaults.
    const CString face = e.text.IsEmpty() ? CString("CVORNAMENT") : e.text;
    const int code = e.text.IsEmpty() ? 67 : e.value1;
    const int size = e.text.IsEmpty() ? 70 : std::max(1, e.value3);
    const CPoint o = Offset();
    // The UTF-8 string is a temporary that lives to the end of this statement, long enough for
    // Glyph to use the pointer. Do not store the pointer in a variable first.
    Store(Glyph(face.ToUtf8().c_str(), code, rect.left + o.x, rect.top + o.y - step, size));
}

void EventPainter::Repeat()
{
    const int s = which ? step / 2 : step;
    // The line reaches half a column width beyond each side of the column, less s.
    int left = rect.left - width / 2 + s, right = rect.right + width / 2 - s;
    // A count of 1 on notation is exactly one column width long, centred on the column.
    if (e.value2 == 1 && !which) {
        const int mid = (rect.left + rect.right) / 2;
        left = mid - width / 2;
        right = mid + width / 2;
    }
    const int y = rect.top - 2 * laid.lineSpacing;
    const int thick = std::max(1, gu.ScaleY(40));
    dc.FillSolidRect(CRect(left, y, right, y + thick), RGB(0, 0, 0));
    CRect covered(left, y, right, y + thick);
    // Counts of 0 and 1 show the bare line; from 2 up it gets a tick at either end and the number
    // above its middle.
    if (e.value2 > 1) {
        const int tick = std::max(2, s);
        dc.FillSolidRect(CRect(left, y, left + thick, y + tick), RGB(0, 0, 0));
        dc.FillSolidRect(CRect(right - thick, y, right, y + tick), RGB(0, 0, 0));
        covered.UnionRect(covered, gu.DrawFontText((left + right) / 2, y - 2, CString::FromNumber(e.value2), 9, 0, 0,
                                                   TA_CENTER | TA_BOTTOM));
    }
    Store(covered);
}

void EventPainter::Bracket()
{
    const int s = which ? step / 2 : step / 4;
    // The height byte is bits 0-7 of value 3 on tablature and bits 16-23 on notation, counted in
    // half and quarter steps. With step 8 on notation, a byte of 16 gives 16 * 2 = 32 pixels.
    const int height = ((which ? e.value3 : e.value3 >> 16) & 0xFF) * std::max(1, s);
    const CPoint o = Offset();
    const int x = rect.left + o.x - width / 2, y = rect.top + o.y;
    // Value 2 packs the look: bit 0 the facing, bits 1-3 the shape, bits 8-11 the thickness. 0x305
    // is facing 1, shape 2, thickness 3.
    int thickness = (e.value2 >> 8) & 15;
    if (thickness == 0) thickness = 1;
    const int facing = e.value2 & 1;
    CRect r;
    switch ((e.value2 >> 1) & 7) {
    case 1: r = gu.DrawBrace(height, 20, facing, x, y); break;
    case 2: r = gu.DrawCurveAlongSegment(thickness, height, facing, x, y); break;
    case 3:
    case 4: r = gu.DrawBracket(false, height, std::max(1, s), facing, x, y); break;
    case 5: r = gu.DrawArcScaled(height, height, false, std::max(1, s), x, y); break;
    case 6:
    case 7: r = gu.FillThickSegment(height, thickness, ((e.value2 >> 1) & 7) == 7, facing != 0, x, y, s); break;
    default: r = gu.FillSegmentShape(height, thickness, facing, x, y); break;
    }
    Store(r);
}

void EventPainter::Rasgueado()
{
    const int sp = which ? laid.lineSpacing / 2 : laid.lineSpacing;
    const CPoint o = Offset();
    const int x = rect.left + o.x;
    // Quarter steps, multiplied before the division so that small steps are not lost: 3 at step 8
    // is 6 pixels down.
    const int y = rect.top + o.y + StepByte() * step / 4;
    // Value 2 counts steps here, not columns as in Wedge and Action.
    gu.DrawCurve(sp * 6 / 4, sp * 6 / 4 * 2, x, y, x + std::max(1, e.value2) * step, y, 0,
                 MulDiv(70, gu.LogPixelsY(), 254));
    Store(CRect(x, rect.top, x + step, rect.top + step));
}

void EventPainter::Alfabeto()
{
    // A nonzero value 2 hides the letter, and no hit rectangle is stored either.
    if (e.value2 != 0) return;
    const CPoint o = Offset();
    // '[' shows as "+", and value 3 stars the letter.
    const CString letter = CAlfabeto::GetLetterText(static_cast<WORD>(e.value1 & 0xFFFF), e.value3 != 0);
    // The letter takes the colour of the alfabeto chart's font.
    const COLORREF colour = ColourSetting(opt, laid.definition, kChartColour);
    Store(gu.DrawFontText(rect.left + o.x, rect.top + o.y - step, letter, 12, 0, colour, TA_BASELINE | TA_CENTER));
}

} // namespace

CRect ReplaceLineBreaks(const CPageDlg& page, int index, CDC& dc, const CString& text, UINT align, int x, int y)
{
    // An index outside the page's fonts draws nothing and gives an empty rectangle.
    if (index < 0 || index >= CPageDlg::kFontCount) return CRect();
    dfLogFont font = page.m_fonts[static_cast<size_t>(index)];
    const int zoom = DrawingZoom(&page, dc);
    return DrawAlignedText(font, dc, OneLine(text), align, false, x, y, static_cast<float>(zoom));
}

namespace {

// Measuring and drawing both come through here, so that they cannot drift apart. A measure passes
// a probe for dc and null for places.
void DrawEvent(const CMetaEvent& e, CDC& dc, const StaffLayout& staff, std::vector<EventPlace>* places,
               const CRect& rect, int width, int step, const CPageDlg* page, int index, int lift = 0, int verse = 0)
{
    CDrawGroupScope group(dc, DrawGroup{"event", &e, index});
    EventPainter painter(e, dc, staff, rect, width, step, page, places);
    painter.lift = lift;
    painter.verse = verse;
    painter.Draw();
}

// Events that stand over the staff, placed by their offsets.
bool StandsAbove(int type)
{
    // These types are measured and raised in DrawMetaEvents. A type added here must take its
    // position from EventPainter::Offset, which carries the lift, or raising it has no effect.
    switch (type) {
    case MetaType::ChordName:
    case MetaType::Dynamic:
    case MetaType::ExtendedAction:
    case MetaType::Tempo:
    case MetaType::Crescendo:
    case MetaType::PlacedGlyph:
    case MetaType::Fermata:
    case MetaType::PlacedGlyph39:
    case MetaType::PlacedGlyph40:
    case MetaType::PlacedGlyph50:
    case MetaType::OrnamentGlyph:
    case MetaType::AlfabetoLetter:
    case MetaType::Hyperlink:
    case MetaType::Caption: return true;
    default: return false;
    }
}

} // namespace

void WordHyphens::Finish(CDC& dc)
{
    // No next syllable came, so each hyphen goes right behind its own. Clearing the list keeps a
    // second call from drawing them again.
    for (const Open& o : open) DrawHyphen(dc, o, std::nullopt);
    open.clear();
}

void DrawMetaEvent(const CMetaEvent& event, CDC* dc, StaffLayout& staff, const CRect& rect, int width, int step,
                   const CPageDlg* page, int index)
{
    if (!dc || !staff.staff || event.type == MetaType::Deleted) return;
    DrawEvent(event, *dc, staff, &staff.events, rect, width, step, page, index);
}

// Returns the last event that was not passed over, or null when there was none. rect is a copy
// that moves down from event to event; the caller's stays as it is.
const CMetaEvent* DrawMetaEvents(const CMetaEventArray& events, CDC* dc, StaffLayout& staff, CRect rect, int width,
                                 int step, const CPageDlg* page)
{
    if (!staff.staff) return nullptr;
    // Deleted and empty events are purged by the model after loads and
    // edits; drawing only passes over them and goes on with the others.
    const CMetaEvent* last = nullptr;
    // Counts skipped entries too, so the index given to the draw group stays the event's place in
    // the array.
    int index = -1;
    // Each event a step under the one before, but verses only under the
    // verses: the lyrics of a line keep one baseline whatever else the
    // chords carry.
    const CRect first = rect;
    int verses = 0;
    // Raised over the events of the chord and of the staff's chords before it.
    std::vector<CRect> chordOnly;
    // With a list set for the staff, the boxes add up from chord to chord; otherwise they are
    // forgotten after this chord.
    std::vector<CRect>& above = EventsAboveStaff::Current() ? *EventsAboveStaff::Current() : chordOnly;
    for (const CMetaEvent* e : events.items()) {
        ++index;
        if (!e || e->type == MetaType::Deleted) continue;
        const bool textual = e->type == MetaType::Lyric || e->type == MetaType::Caption ||
                             e->type == MetaType::FiguredBass || e->type == MetaType::ChordName ||
                             e->type == MetaType::Footnote;
        // Passed over before rect moves, so an empty text leaves no gap among the events after it.
        if (textual && e->text.IsEmpty()) continue;
        if (e->type == MetaType::Lyric) {
            // Starts from the chord's first rect and not the moved one: with step 8 the second
            // verse is 8 lower than the first, even when a caption stands between them in the
            // array.
            CRect verse = first;
            verse.OffsetRect(0, verses * step);
            DrawEvent(*e, *dc, staff, &staff.events, verse, width, step, page, index, 0, verses);
            ++verses;
        } else if (StandsAbove(e->type)) {
            // Measured where it would stand, then raised over the chord's
            // events above the staff that it would meet.
            SignBoundsDC probe(*dc);
            // Without a lift and with null for places, so that the event's hit rectangle is not
            // recorded twice.
            DrawEvent(*e, probe, staff, nullptr, rect, width, step, page, index);
            CRect box = probe.Bounds();
            int lift = 0;
            const int gap = std::max(1, step / 4);
            // Rising clear of one box can run into another already checked, so the pass repeats
            // until nothing moves. It ends because each move goes up by at least the gap. A box
            // from 90 to 100 meeting one whose top is 94, with gap 2, rises 100 - 94 + 2 = 8 and
            // ends at 92.
            for (bool moved = true; moved && !box.IsRectEmpty();) {
                moved = false;
                for (const CRect& other : above) {
                    CRect both;
                    if (!both.IntersectRect(box, other)) continue;
                    const int by = box.bottom - other.top + gap;
                    lift += by;
                    box.OffsetRect(0, -by);
                    moved = true;
                }
            }
            DrawEvent(*e, *dc, staff, &staff.events, rect, width, step, page, index, lift);
            // The box goes in at its raised place, so later events clear where this one really
            // stands.
            if (!box.IsRectEmpty()) above.push_back(box);
        } else {
            DrawMetaEvent(*e, dc, staff, rect, width, step, page, index);
        }
        last = e;
        // Lyrics and raised events move rect as well, so whatever follows a verse is placed a step
        // lower.
        rect.top += step;
        rect.bottom += step;
    }
    return last;
}

// Returns 1 when a glyph was drawn and its place recorded, otherwise 0.
int DrawGlyphLinkEvent(const nChord& chord, CDC* dc, StaffLayout& staff, const CRect& rect, const nNotes* note,
                       const CPageDlg* page)
{
    const CMetaEvent* found = nullptr;
    // The first match wins. A null note accepts any link, and a link without a note of its own
    // fits any note.
    for (const CMetaEvent* e : chord.events.items())
        if (e && e->type == MetaType::NoteGlyphLink && (!note || !e->linkedNote || e->linkedNote == note)) {
            found = e;
            break;
        }
    if (!found || !dc) return 0;
    const CMetaEvent& e = *found;
    const int which = staff.tablature ? 1 : 0;
    // Each kind of staff has its own code, value 2 for tablature and value 3 for notation. 0 means
    // no glyph there, so a link may show on one kind only.
    const int code = (which ? e.value2 : e.value3) & 0xFFFF;
    if (code == 0) return 0;
    const PageDrawOptions opt = PageDrawOptionsFor(page, *dc);
    // Converted as in EventPainter::Offset, but without a lift: a glyph tied to a note is not
    // moved out of the way of others.
    const CPoint o = e.location.Offset(which);
    const int x = rect.left + MulDiv(MulDiv(o.x, dc->GetDeviceCaps(LOGPIXELSX), 2540), opt.draw.zoom, 100);
    const int y = rect.top + MulDiv(MulDiv(o.y, dc->GetDeviceCaps(LOGPIXELSY), 2540), opt.draw.zoom, 100);
    CNotationFont font(CString(which ? "CorvinTabFlags" : "CorvinNotation"), 60);
    const CFont old = dc->SelectObject(CreateScaledNotationFont(font, *dc, opt.draw.zoom));
    const UINT oldAlign = dc->SetTextAlign(TA_BASELINE | TA_CENTER);
    const CString s(std::u16string(1, static_cast<char16_t>(code)));
    const CSize ext = dc->GetTextExtent(s);
    dc->TextOut(x, y, s);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(old);
    // The glyph is centred on x and stands on y, so the box reaches half its width to either side
    // and ends at the baseline.
    staff.events.push_back({&e, EventPlace::HitRect(CRect(x - ext.cx / 2, y - ext.cy, x + ext.cx / 2, y))});
    return 1;
}
