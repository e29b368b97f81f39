// The sign drawn after the notes of a chord from its sign word: the arpeggio
// sign or the stroke that replaces it, strokes, the curve and the glyph signs.
#include <algorithm>

#include "view/staff/StaffPainter.h"

namespace {

int Half(int v)
{
    // Division drops the fraction towards zero, so -3 gives -1.
    return v / 2;
}

} // namespace

// Reads the sign from the low 16 bits of extraFlags: bit 13 suppresses it, bits 8 to 11 choose the
// kind, and the low bits hold that kind's details. For example, 0x1002 is kind 0 with low 2 and
// bit 12 set, a mirrored arpeggio sign on the right of the chord.
void StaffPainter::DrawRhythmSign(nChord& c, int x, int lowestY, int highestY)
{
    const int word = c.extraFlags & 0xFFFF;
    if (word & 0x2000) return;
    const int code = (word >> 8) & 15;
    const int low = word & 3;
    CDrawGroupScope group(m_dc, DrawGroup{"sign", &c, code});
    switch (code) {
    case 0:
        // Kind 0 with both low bits clear is a chord without a sign.
        if (low != 0) DrawArpeggio(c, x, low, (word & 0x1000) != 0, lowestY, highestY);
        break;
    case 4:
        // Chord symbols matched from the notes' intervals have no table to match against.
        break;
    case 5: {
        const int glyph = m_tabStaff ? (low == 1 ? 222 : 221) : (low == 1 ? 169 : 168);
        const UINT old = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
        DrawGlyph(glyph, x, highestY - 4 * m_sp);
        m_dc.SetTextAlign(old);
        break;
    }
    case 6: break;
    case 2: DrawStrokes(x, highestY, (word >> 2) & 3, m_gu.ScaleY(30)); break;
    // Bits 4 to 7 set how far the curve bows, from 1 to 16 half spacings: a stored 2 gives 3.
    case 3: {
        // A curve bowing left of the chord over its notes.
        const int reach = (((word >> 4) & 15) + 1) * Half(m_sp);
        const int cx = x - Half(m_sp);
        m_gu.DrawLigature(false, reach, RGB(0, 0, 200), cx, highestY - Half(m_sp), cx, lowestY + Half(m_sp));
        break;
    }
    // Kinds 1 and 7 to 15 share a single, thinner stroke.
    default: DrawStrokes(x, highestY, 1, m_gu.ScaleY(25)); break;
    }
}

void StaffPainter::DrawStrokes(int x, int y, int count, int width)
{
    CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, width), RGB(0, 0, 0)));
    for (int k = 0; k < count; ++k) {
        // Strokes stack upwards from one spacing above y: with y 100 and spacing 8 they centre on
        // 92, 88 and 84, each rising to the right.
        const int sy = y - m_sp - k * Half(m_sp);
        m_dc.MoveTo(x - Half(m_sp), sy + m_sp / 4);
        m_dc.LineTo(x + Half(m_sp), sy - m_sp / 4);
    }
    m_dc.SelectObject(old);
}

void StaffPainter::DrawArpeggio(nChord& c, int x, int low, bool right, int lowestY, int highestY)
{
    if (((c.flags >> 8) & 15) == 4) return;
    // m_tab is read only after m_tabStaff has been tested, here and below.
    if (m_tabStaff && m_tab->m_style == CTabInstrument::styleItalian &&
        (m_tab->m_flagOption || (m_tab->m_baroqueOptions & 2))) {
        DrawArpeggioStroke(low, x + Half(m_columnWidth));
        return;
    }
    const bool mirrored = low == 2;
    int cw;
    if (m_tabStaff)
        cw = m_dc.GetTextExtent(CString(m_tab->m_style == CTabInstrument::styleFrench ? "d" : "0")).cx;
    else
        cw = m_dc.GetTextExtent(CString(" ")).cx;
    const UINT before = m_dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
    // The alignment changes with the side, so the glyph grows away from the chord instead of over
    // it.
    if (right) {
        x += m_tabStaff ? MulDiv(cw, 4, 6) : Half(cw);
        m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    } else {
        x -= m_tabStaff ? MulDiv(cw, 5, 6) : Half(m_sp) + cw;
    }
    int y;
    int glyph;
    if (!m_tabStaff) {
        x += m_sp;
        const int a = Top() + Half(m_sp);
        const int b = lowestY + Half(lowestY - highestY);
        // Half the difference taken from a gives the middle of a and b: 100 and 140 give 120. The
        // glyph's baseline then goes two spacings higher.
        y = a - Half(a - b) - 2 * m_sp;
        glyph = mirrored ? 174 : 175;
    } else {
        int first = 255, last = -1;
        for (const nNotes* n : c.notes.items())
            if (n) {
                first = std::min<int>(first, n->course);
                last = std::max<int>(last, n->course);
            }
        // A chord without notes would otherwise keep the search's start values, 255 and -1.
        if (last < 0) first = last = 0;
        const int a = Top() + (first - 1) * m_sp;
        const int b = Top() + (last - 1) * m_sp;
        // Centres the sign on the courses used: with Top() 100, spacing 10 and courses 1 to 4 the
        // middle is 115, and the unmirrored glyph goes one spacing lower, to 125.
        y = a - Half(a - b) + (mirrored ? 0 : m_sp);
        glyph = mirrored ? 247 : 248;
        // With an alfabeto letter the sign ignores the courses: it moves half a spacing further
        // out and takes a fixed height near the top line.
        if (c.events.FindType(MetaType::AlfabetoLetter)) {
            x += right ? Half(m_sp) : -Half(m_sp);
            y = Top() + Half(m_sp) + (mirrored ? m_sp : 2 * m_sp);
        }
    }
    DrawGlyph(glyph, x, y);
    m_dc.SetTextAlign(before);
}

void StaffPainter::DrawArpeggioStroke(int low, int x)
{
    const int yb = Top() + (m_tab->GetLineCourses() - 1) * m_sp;
    const CPoint p1(x - Half(m_sp), yb);
    // The sign of q sets the direction from the bottom line: with spacing 12, low 2 runs 8 right
    // and 18 up, other values 8 left and 18 down.
    const int q = low == 2 ? -2 * m_sp : 2 * m_sp;
    const CPoint p2(p1.x - q / 3, yb + 3 * q / 4);
    const int t = std::max(1, m_gu.ScaleY(35));
    m_gu.FillPenShape(0, SegmentFrame(p1.x, p1.y, p2.x, p2.y), t, false);
}
