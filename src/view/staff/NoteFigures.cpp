// Note figures: one note, or the small notes of a numbered pattern, drawn at
// a place of a staff as the staff's last draw laid it out; in staff notation
// with heads, stems and beams, on tablature as letters on the courses that
// can play the pitches. Grace-note events draw through here.
#include <algorithm>
#include <memory>

#include "framework/core/MulDiv.h"
#include "model/patterns/MusicPattern.h"
#include "model/score/Score.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/staff/BeamGroup.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"

namespace {

// A nibble of the flag word: bit 3 is the sign.
int Nibble(DWORD word, int shift)
{
    // The low three bits are the size and bit 3 is the sign, so this is not two's complement: 3
    // gives 3, 11 gives -3, and 8 gives 0. Results run from -7 to 7, and each caller picks its
    // field by the shift.
    const int n = static_cast<int>((word >> shift) & 15);
    return (n & 8) ? -(n & 7) : n;
}

enum : DWORD {
    kSlur = 0x01,
    kAbove = 0x02,
    kDotSign = 0x04,
    kStemsDown = 0x08,
    kTextSign = 0x10,
    kStraight = 0x20,
};

CString OneChar(int code)
{
    return CString(std::u16string(1, static_cast<char16_t>(code)));
}

// Returns 0 when the sign has no glyph; both callers take 0 to mean that nothing is drawn.
int AccidentalGlyph(char sign)
{
    switch (sign) {
    case '#': return 150;
    case 'b': return 151;
    case 'n': return 152;
    // The signs of the notes stand in for the doubled ones.
    case 'x': return 70;
    case 'z': return 69;
    default: return 0;
    }
}

// Lives for a single draw. Draw saves the font, alignment and text colour and puts them back, so
// Notation and Tab may change them freely; the helpers they call restore what they alter
// themselves.
class FigurePainter {
public:
    // The spacing is held to at least 2, so half a spacing is never zero and the modulo in
    // LedgerLine never divides by zero.
    FigurePainter(const StaffLayout& laid, CDC& dc, const CPageDlg* page)
        : m_laid(laid), m_staff(*laid.staff), m_dc(dc), m_opt(PageDrawOptionsFor(page, dc)), m_gu(&dc, &m_opt.draw),
          m_sp(std::max(2, laid.lineSpacing)), m_top(laid.rect.top)
    {
        m_def = laid.definition;
        m_tab = laid.tab;
    }

    CRect Draw(DWORD noteWord, DWORD flags, int pattern, const CRect& place)
    {
        // Pattern numbers count from 1 here and from 0 in CMusicPattern, hence the pattern - 1
        // below. A number out of range, or a pattern that is missing or empty, gives an empty
        // rectangle before the device context is touched.
        if (pattern < 1 || pattern > CMusicPattern::kMaxIndex + 1) return {};
        std::unique_ptr<CMusicPattern> p = CMusicPattern::Create(pattern - 1);
        if (!p || p->GetCount() == 0) return {};
        const CFont oldFont = m_dc.GetCurrentFont();
        const UINT oldAlign = m_dc.GetTextAlign();
        // LedgerLine reads this colour back from the device context for its pen, so it must be set
        // before either drawing path runs.
        const COLORREF oldColour = m_dc.SetTextColor(ColourSetting(m_opt, m_def, kNoteColour));
        CRect r;
        if (m_staff.m_tablature && m_tab)
            r = Tab(noteWord, flags, *p, place);
        else
            r = Notation(noteWord, flags, *p, place);
        m_dc.SelectObject(oldFont);
        m_dc.SetTextAlign(oldAlign);
        m_dc.SetTextColor(oldColour);
        return r;
    }

private:
    int Width(const CString& s) const { return m_dc.GetTextExtent(s).cx; }
    int Pitch(int step) const { return m_laid.key.StepToPitch(step); }

    CRect Notation(DWORD noteWord, DWORD flags, const CMusicPattern& p, const CRect& place)
    {
        const bool down = (flags & kStemsDown) != 0;
        const int style = m_def ? m_def->m_notesStyle : 0;
        // Heads are found by adding a value to this base, and stems down use the block ten higher:
        // style 1 with stems down starts at 140.
        const int base = (style == 1 ? 130 : style == 2 ? 80 : 100) + (down ? 10 : 0);
        if (m_def) m_dc.SelectObject(CreateScaledNotationFont(m_def->m_notationFont, m_dc, m_opt.draw.zoom));
        // The note value sits in bits 16 to 19, counted from 2, and is clamped to the eight head
        // glyphs: 0 gives 2, -3 gives 0, and 7 gives 7.
        const int v = std::clamp(Nibble(flags, 16) + 2, 0, 7);
        // Signs reads the same four bits again to slant the far end of a slur in staff notation.
        const int alteration = Nibble(flags, 28);
        const int start = static_cast<int>(noteWord & 0xFF);
        // The first pattern value is an offset from the written note, so even a pattern of one
        // note can sit away from it.
        const int first = start + p.GetValue(0);
        // Heads stand 2 * d apart. With a spacing of 10, d is 8 and the heads are 16 apart.
        const int d = MulDiv(m_sp, 80, 100);
        const int xEnd = place.left;
        m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);

        // A lone note needs no beam. Its signs run level from the note to the left edge of the
        // place.
        if (p.GetCount() == 1) {
            const CPoint pt = SingleNote(base, v, first, alteration, xEnd - 2 * d);
            Signs(flags, SegmentFrame(pt.x, pt.y, xEnd, pt.y));
            return {pt.x - m_sp / 2, pt.y - m_sp, pt.x + m_sp / 2, pt.y};
        }

        BeamGroup g;
        // The space is measured in the notation font selected above; the head width and the stem
        // length (two and a half times as long) both derive from it.
        const int s = Width(CString(" "));
        g.gu = &m_gu;
        g.zoom = m_opt.draw.zoom;
        g.notationMetrics = false;
        g.stemsDown = down;
        g.glyphBase = base;
        g.headWidth = s;
        g.stemLength = s * 10 / 4;
        // The stem pen is a sixth of a spacing.
        g.letterWidth = RoundHalfAway(m_sp / 6.0) * 8;
        g.slopeAllowed = true;
        g.unit = std::max(1, m_sp / 2);
        g.divisor = 2;
        // The figure ends just left of the place, whatever its length. With d at 8, three notes
        // and xEnd at 100, the heads fall at 52, 68 and 84; the last is where a single note would
        // stand.
        int x = xEnd - 2 * p.GetCount() * d;
        int y = m_laid.StepY(start);
        for (int i = 0; i < p.GetCount(); ++i) {
            // The values add up from note to note, each step being half a spacing, and a positive
            // value moves the head up the page.
            y -= p.GetValue(i) * (m_sp / 2);
            g.AddHead(i, v, x, y);
            x += 2 * d;
        }
        g.FindExtremeHead();
        g.ComputeBeamThickness();
        for (const BeamPosition& pos : g.positions) m_dc.TextOut(pos.x, pos.stemEnd, OneChar(base + 8));
        g.Draw(s);
        // The top and bottom start inside out so that the first position replaces them. front()
        // and back() are valid because empty patterns were refused in Draw and single notes have
        // already returned.
        CRect r(g.positions.front().x - m_sp / 2, 65535, g.positions.back().x + m_sp / 2, 0);
        for (const BeamPosition& pos : g.positions) {
            // With stems up, pos.x lies on the right of the head, so the line starts a head's
            // width further left. The glyph serves to measure the width.
            LedgerLine(base + 3, down ? pos.x : pos.x - s, pos.top);
            r.top = std::min<LONG>(r.top, std::min(pos.top, pos.stemEnd) - m_sp);
            r.bottom = std::max<LONG>(r.bottom, std::max(pos.bottom, pos.stemEnd));
        }
        // In a group the accidentals appear when bits 24 to 27 hold a non-zero value; a single
        // note does not look at those bits.
        if (Nibble(flags, 24) != 0) Accidentals(start, alteration, p, g, down);
        SegmentFrame f = g.frame;
        // With stems up the frame is moved left by d and slightly down, so that the signs meet the
        // heads.
        if (!down) f = SegmentFrame(f.x1 - d, f.y1 + d / 4, f.x2 - d, f.y2 + d / 4);
        Signs(flags, f);
        return r;
    }

    CPoint SingleNote(int base, int v, int step, int alteration, int x)
    {
        const int y = m_laid.StepY(step);
        m_dc.TextOut(x, y, OneChar(base + v));
        // The key decides whether the altered pitch needs a sign at this step. Right alignment at
        // the head's own x puts the sign to its left.
        if (const int glyph = AccidentalGlyph(m_laid.key.GetAccidentalSign(step, Pitch(step) + alteration))) {
            const UINT old = m_dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
            m_dc.TextOut(x, y, OneChar(glyph));
            m_dc.SetTextAlign(old);
        }
        LedgerLine(base + 8, x, y);
        return {x, y};
    }

    void Accidentals(int start, int alteration, const CMusicPattern& p, const BeamGroup& g, bool down)
    {
        const UINT old = m_dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
        int step = start;
        for (int i = 0; i < p.GetCount() && i < static_cast<int>(g.positions.size()); ++i) {
            step += p.GetValue(i);
            // Steps add up as they do for the heads, but the alteration applies to the first note
            // alone; later notes are judged by the key's own pitch.
            const int glyph =
                AccidentalGlyph(m_laid.key.GetAccidentalSign(step, Pitch(step) + (i == 0 ? alteration : 0)));
            if (!glyph) continue;
            // The sign goes two spacings above the stem end or, with stems down, two below it and
            // one to the right.
            int x = g.positions[i].x, y = g.positions[i].stemEnd - 2 * m_sp;
            if (down) {
                x += m_sp;
                y += 4 * m_sp;
            }
            m_dc.TextOut(x, y, OneChar(glyph));
        }
        m_dc.SetTextAlign(old);
    }

    // The ledger line through a note outside the staff that sits on a line.
    void LedgerLine(int glyph, int x, int y)
    {
        if (y >= m_top && y <= m_top + 4 * m_sp) return;
        // A note in a space is about half a spacing off and is passed over. With a spacing of 12,
        // a head 24 above the top line gets its line, while one 30 above leaves 6, over the limit
        // of 3.
        if (std::abs(y - m_top) % m_sp >= m_sp / 4) return;
        const int w = Width(OneChar(glyph));
        CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, w / 8), m_dc.GetTextColor()));
        // The line is one and a half heads wide and centred: a head 8 wide at x gets a line from x
        // - 2 to x + 10.
        const int c = x + w / 2, half = 3 * w / 4;
        m_dc.MoveTo(c - half, y);
        m_dc.LineTo(c + half, y);
        m_dc.SelectObject(old);
    }

    CRect Tab(DWORD noteWord, DWORD flags, const CMusicPattern& p, const CRect& place)
    {
        const int course = static_cast<int>((noteWord >> 8) & 0xFF);
        // The course's row as the staff lays it out (reversed on Italian tablature).
        int y = m_laid.CourseY(course) - m_top + m_laid.penHalf + place.top;
        if (m_tab->m_drawOnLines == 0) y += m_sp / 2;
        // The size is reduced on a copy, which leaves the instrument's font as it was.
        dfLogFont small = m_tab->m_tabFont;
        small.m_size -= 20;
        CreateScaledFont(small, m_dc, static_cast<float>(m_opt.draw.zoom));
        m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
        const int w = std::max(1, Width(CString("a")));
        int x = place.left - (p.GetCount() + 1) * w;
        const int left = x;
        int right = x;
        int step = static_cast<int>(noteWord & 0xFF);
        for (int i = 0; i < p.GetCount(); ++i) {
            step += p.GetValue(i);
            // Taken before x advances, so after the loop it holds the middle of the last letter.
            right = x;
            // The returned double width is halved again. A pitch that cannot be written returns 0
            // and still takes up w, leaving a gap.
            x += std::max(w, TabNoteForPitch(step, course, x, y) / 2);
        }
        int x1 = left, y1 = y, x2 = right, y2 = y;
        // A straight line is shortened by half a spacing at both ends, and the two pattern kinds
        // tested here also tilt it when the sign of the lift agrees.
        if (flags & kStraight) {
            x1 += m_sp / 2;
            x2 -= m_sp / 2;
            const int lift = Nibble(flags, 28);
            if (p.GetKind() == 73 && lift > 0) {
                y1 -= m_sp / 5;
                y2 += m_sp / 5;
            } else if (p.GetKind() == 9 && lift < 0) {
                y1 += m_sp / 5;
                y2 -= m_sp / 5;
            }
        }
        Signs(flags, SegmentFrame(x1, y1, x2, y2));
        return {left - m_sp / 2, y - m_sp, right - m_sp / 2, y};
    }

    // The letter of a step's pitch on the course, or on the next course that
    // can play it; twice the letter's width.
    int TabNoteForPitch(int step, int course, int x, int y)
    {
        const int pitch = Pitch(step);
        int c = course;
        if (pitch - m_tab->GetOpenPitch(course) - 23 < 0) {
            c = m_tab->GetCourseForPitch(pitch, course);
            // With no course able to play the pitch, nothing is drawn and the caller simply moves
            // on.
            if (c < 0) return 0;
            y += (c - course) * m_sp;
        }
        CString text;
        if (!m_tab->GetFretText(pitch, c, text) || text.IsEmpty()) return 0;
        m_dc.TextOut(x, y, text);
        return 2 * Width(text);
    }

    void Signs(DWORD flags, SegmentFrame f)
    {
        const bool tab = m_staff.m_tablature != 0;
        const bool above = (flags & kAbove) != 0;
        // The bow of the curve: positive hangs below the ends, negative rises above them. Zero is
        // used further down to ask for a straight line.
        int v = tab ? m_sp / 2 : m_sp;
        int x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2;
        // In staff notation the far end moves by half a spacing for each unit: a value of 2 lowers
        // it one spacing.
        if (!tab) y2 += m_sp * Nibble(flags, 28) / 2;
        if (flags & kSlur) {
            CDrawGroupScope group(m_dc, DrawGroup{"slur", &m_staff, static_cast<int>(flags & 0x3F)});
            if (above) {
                y1 -= m_sp;
                y2 -= m_sp;
                v = -v;
            } else if (!tab) {
                x1 += m_sp / 2;
                y1 += m_sp / 2;
                x2 += m_sp / 2;
                y2 += m_sp / 2;
            }
            if (flags & kStraight) {
                v = 0;
                if (!above) {
                    y1 += m_sp / 3;
                    y2 += m_sp / 3;
                }
            }
            if (v == 0) {
                CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, m_gu.ScaleY(15)), RGB(0, 0, 0)));
                m_dc.MoveTo(x1, y1);
                m_dc.LineTo(x2, y2);
                m_dc.SelectObject(old);
            } else {
                m_gu.DrawLigature(false, v, 0, x1, y1, x2, y2);
            }
        }
        if (flags & kDotSign) {
            // A small round dot under (or over) the figure's middle.
            const int mx = (x1 + x2) / 2;
            // The ends and v are used as the slur left them, so the dot keeps clear of the curve;
            // this block must stay after it.
            const int my = (y1 + y2) / 2 + v + (above ? 0 : m_sp);
            const int r = std::max(1, MulDiv(m_sp, 3, 14));
            CBrush oldBrush = m_dc.SelectObject(CBrush(RGB(0, 0, 0)));
            CPen oldPen = m_dc.SelectObject(CPen(PS_SOLID, 1, RGB(0, 0, 0)));
            // Ellipse leaves out its right and bottom edges, so the extra 1 keeps the dot centred:
            // a radius of 3 covers 7 pixels.
            m_dc.Ellipse(mx - r, my - r, mx + r + 1, my + r + 1);
            m_dc.SelectObject(oldPen);
            m_dc.SelectObject(oldBrush);
        }
        if ((flags & kTextSign) && tab) {
            const int y = std::min(y1, y2) - m_sp / 3 - (above ? 0 : m_sp);
            CFont old = m_dc.SelectObject(CreateScaledNotationFont(m_tab->m_flagFont, m_dc, m_opt.draw.zoom));
            const UINT align = m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
            m_dc.TextOut(x1, y, OneChar(158));
            m_dc.SetTextAlign(align);
            m_dc.SelectObject(old);
        }
    }

    const StaffLayout& m_laid;
    const CClef& m_staff;
    CDC& m_dc;
    // Must be declared before m_gu, whose constructor takes the address of m_opt.draw; members are
    // initialised in the order of declaration.
    PageDrawOptions m_opt;
    GraphicUtil m_gu;
    CInstrumentDlg* m_def = nullptr;
    CTabInstrument* m_tab = nullptr;
    int m_sp;
    int m_top;
};

} // namespace

CRect DrawStaffNote(const StaffLayout& staff, CDC* dc, DWORD noteWord, DWORD flagWord, int pattern, const CRect& place,
                    const CPageDlg* page)
{
    // The painter's constructor dereferences the staff pointer, so this test has to come first.
    if (!dc || !staff.staff) return {};
    CDrawGroupScope group(*dc, DrawGroup{"figure", staff.staff, pattern});
    FigurePainter painter(staff, *dc, page);
    return painter.Draw(noteWord, flagWord, pattern, place);
}
