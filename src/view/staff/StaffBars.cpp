// Bar lines of every style, repeat dots, bar numbers and the clef and key
// changes drawn inside a staff.
#include "view/staff/StaffPainter.h"

#include <algorithm>
#include <cmath>

#include "document/settings/PageSettings.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/staff/StaffDraw.h"

// The rule hangs from the top line to just below the bottom line and is centred on x: a width of 3
// covers x - 1 to x + 1. It takes the current text colour, so callers set that first.
void StaffPainter::ThinLine(int x, int t)
{
    // However thin the setting or small the zoom, at least one pixel is drawn.
    const int w = std::max(1, m_gu.ScaleX(t));
    m_dc.FillSolidRect(CRect(x - w / 2, Top(), x - w / 2 + w, BottomLine() + m_half + 1), m_dc.GetTextColor());
}

void StaffPainter::ThickRule(int x, int t)
{
    const int w = m_gu.ScaleX(3 * t) + 1;
    m_dc.FillSolidRect(CRect(x - w / 2, Top(), x - w / 2 + w, BottomLine() + m_half + 1), m_dc.GetTextColor());
}

// A negative side puts the dots left of x, a positive one right of it, and 0 on x itself.
void StaffPainter::DrawRepeatDots(int x, int side)
{
    // 0.2 mm in device pixels: at 96 dpi 192 / 254 rounds to 1, so dots with a side stand 2 pixels
    // off x.
    const int d = MulDiv(2, m_gu.LogPixelsX(), 254);
    const int dx = side < 0 ? x - 2 * d : side > 0 ? x + 2 * d : x;
    const UINT old = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    // A dot glyph sits on its baseline; centre it in the space.
    if (m_tabStaff) {
        for (int k = 0; k < m_lines - 1; ++k) DrawGlyph(245, dx, Top() + m_sp / 2 + k * m_sp);
    } else {
        // Beside a rule only the second and third spaces get a dot, the pair around the middle of
        // a five-line staff; with side 0 every space gets one.
        const int first = side != 0 ? 1 : 0;
        const int n = side != 0 ? 2 : m_lines - 1;
        for (int k = 0; k < n; ++k) Glyph(185, dx, Top() + m_sp / 2 + (first + k) * m_sp + GlyphWidth(185) / 2);
    }
    m_dc.SetTextAlign(old);
}

void DrawBarNumber(const CPageDlg& page, CDC& dc, int staffSpace, int number, int x, int y)
{
    const CString text = CString::FromNumber(number);
    // With a staff space of 8 and a height setting of 2 the number rises by 8 + 4 * 2 = 16 pixels.
    y -= staffSpace + (staffSpace / 2) * page.m_barNumberHeight;
    dfLogFont font = page.m_fonts[CPageDlg::kBarNumbers];
    const auto zoom = static_cast<float>(DrawingZoom(&page, dc));
    // The scaled font is needed here only to measure the text, so the DC's state is put back
    // before the drawing.
    dc.SaveDC();
    CreateScaledFont(font, dc, zoom);
    x -= dc.GetTextExtent(text).cx / 2;
    dc.RestoreDC(-1);
    DrawBlockText(font, dc, text, TA_BASELINE | TA_CENTER, page.m_outlineBarNumbers ? kBlockBorder | kBlockOutline : 1u,
                  x, y, zoom);
}

// The call needs its leading :: because this member hides the free function of the same name.
void StaffPainter::DrawBarNumber(int number, int x)
{
    // The page's bar-number label in its font, above the staff.
    if (m_page) ::DrawBarNumber(*m_page, m_dc, m_sp, number, x, Top());
}

// A hidden bar returns before any group is finished, so beaming and tuplets run on across it.
// Every other bar ends them, even one whose own line is then not drawn.
void StaffPainter::DrawBar(nChord& bar, int i, int x)
{
    const WORD flags = bar.flags;
    const WORD style = flags & 0xF3;
    if (style == nChord::kHiddenBar) return;
    // The thickness setting gives 10 to 510; a setting of 4 gives 30, the same as without page
    // settings.
    int t = m_opt.lineThickness >= 0 ? m_opt.lineThickness * 5 + 10 : 30;
    // Taken before the screen aid widens t, so the spacing of the dots that use p does not change
    // with the aids.
    const int p = m_gu.ScaleX(t);
    const int u = m_gu.ScaleX(50);
    COLORREF colour = 0;
    if (!m_dc.IsPrinting()) {
        if (style == nChord::kPlainBar && m_opt.ShowAids()) {
            colour = RGB(250, 0, 0);
            t = static_cast<int>(std::lround(t * 1.2));
        }
        if (bar.rhythm == 0x80) colour = RGB(120, 50, 50);
    }
    // The group before the bar is finished first: its flags still see the last one drawn.
    FlushGroups();
    FlushTabGroup();
    DropOpenTuplet();
    if (m_tab->m_showFirstFlags) m_lastFlag = -1;
    m_groupChords = 0;

    // Only a plain closing bar in about the last seventh of the staff snaps to the right edge:
    // with a width of 700 it must lie more than 600 from the left. Any other stays in its column.
    const bool last = i == m_count - 1;
    bool lineEnd = false;
    if (last && x > m_left + (m_layout.rect.Width() / 7) * 6 && bar.SubKind() == 0) {
        if (m_opt.ShowAids())
            m_gu.FillTriangle(false, RGB(0, 90, 0), x, Top() + (m_lines - 1) * m_sp + 2, m_gu.ScaleX(75),
                              m_gu.ScaleX(75));
        lineEnd = true;
        x = m_right - u / 2;
    }
    // These key bits are zero on the first staff only, so the number is not repeated on staves
    // below. Bar 0 needs its own test because 0 % 5 is also 0.
    const int positionKey = static_cast<int>(m_layout.positionKey & 0xFFFFFFFF);
    if (m_opt.barNumbers && (positionKey & 15) == 0 && ((positionKey >> 8) & 63) == 0 && !last && bar.barIndex > 0 &&
        bar.barIndex % 5 == 0 && bar.SubKind() != 3)
        DrawBarNumber(bar.barIndex, x);
    bool lineStart = false;
    // On a tablature staff the opening bar moves left to the start of the label; lineStart then
    // shifts its parts right again.
    if (i == 0 && m_tabStaff) {
        x = m_left - m_label;
        lineStart = true;
    }
    const bool activePass = m_staff.m_voicesShown != CClef::voicesBoth || m_drawStaff;
    if (bar.SubKind() == 2 && activePass) {
        // The bar with dots on both sides reaches further right, so the clef or key starts one u
        // later.
        const bool thick = (flags & 0x80) && ((flags >> 4) & 7) == 2;
        DrawClefKeyChange(bar, x + (thick ? 3 : 2) * u);
    }
    if (bar.SubKind() == 1 && activePass) DrawTextEvents(bar, x);
    if (bar.SubKind() == 3) {
        if (activePass) {
            CRect r(x, Top(), m_right, BottomLine());
            if (bar.TypeField() == 36) {
                r.left = ColumnX(i - 1) + m_layout.StepSpacing();
                r.right = ColumnX(i + 1) - m_layout.StepSpacing();
                if (r.right >= m_right) r.right -= m_columnWidth;
            }
            // Drawing the events may change alignment and font, and the notes that follow rely on
            // both.
            const UINT align = m_dc.GetTextAlign();
            DrawMetaEvents(bar.events, &m_dc, m_layout, r, m_columnWidth, m_sp, m_page);
            m_dc.SelectObject(CFont(m_staffFont));
            m_dc.SetTextAlign(align);
        }
        // The repeat event names the bar drawn here.
        if (const CMetaEvent* e = bar.events.FindType(MetaType::RepeatCount)) {
            if (bar.TypeField() != 36) {
                nChord temp;
                // The low four bits of value1 become the style bits: 10 gives 0xA1, a thick rule
                // with dots on both sides.
                temp.flags = static_cast<WORD>(((e->value1 & 15) << 4) | 1);
                DrawBar(temp, i, x);
            }
        }
        return;
    }
    if (flags == nChord::kBareBar && !(m_def && m_def->m_showBarLines)) return;
    const COLORREF oldColour = m_dc.SetTextColor(colour);
    // Must match the first branch of DrawBarStyle, which draws these two styles without a thick
    // rule.
    const bool dotsOnly = (style & 0x80) && (((style >> 4) & 7) == 4 || ((style >> 4) & 7) == 5);
    if (!dotsOnly)
        if (CMetaEvent* e = bar.events.FindType(MetaType::ExtendedAction)) {
            const UINT align = m_dc.GetTextAlign();
            DrawMetaEvent(*e, &m_dc, m_layout, CRect(x, Top(), m_right, BottomLine()), m_columnWidth, m_sp, m_page);
            m_dc.SelectObject(CFont(m_staffFont));
            m_dc.SetTextAlign(align);
            m_dc.SetTextColor(colour);
        }
    DrawBarStyle(style & 0xF1, x, lineStart, lineEnd, t, u, p);
    m_dc.SetTextColor(oldColour);
}

// Bit 7 of flags marks a decorated bar and bits 4 to 6 choose its style. u is the spacing unit, t
// the unscaled line thickness and p a thin line's pixel width.
void StaffPainter::DrawBarStyle(WORD flags, int x, bool lineStart, bool lineEnd, int t, int u, int p)
{
    const bool decorated = (flags & 0x80) != 0;
    const int style = (flags >> 4) & 7;
    if (decorated && (style == 4 || style == 5)) {
        if (lineStart) x += 2 * u;
        DrawRepeatDots(x, 0);
        if (style == 5) {
            ThinLine(x - 2 * u, t);
            ThinLine(x + 2 * u, t);
        }
        return;
    }
    if (flags == nChord::kDoubleBar) {
        if (lineStart) x += u;
        ThinLine(x - u, t);
        x = lineEnd ? m_right : x + u / 2;
        ThinLine(x, t);
        return;
    }
    if (!decorated) {
        ThinLine(x, t);
        return;
    }
    if (!lineEnd) {
        // The shift makes room for what stands left of the thick rule: style 3 moves by 2u, so its
        // thin line lands on the original x.
        if (lineStart) {
            switch (style) {
            case 0: x += 4 * u; break;
            case 1: x += u; break;
            case 2: x += 4 * u; break;
            case 3:
            case 7: x += 2 * u; break;
            case 6: x += u / 2; break;
            default: break;
            }
        } else if (style == 0) {
            x += u;
        } else if (style == 1) {
            x -= 2 * u;
        }
    } else {
        // Here the room is needed on the right, so styles with parts after the rule move furthest,
        // 5u in all for 1 and 2.
        x -= u;
        if (style == 1 || style == 2)
            x -= 4 * u;
        else if (style == 7)
            x -= 3 * u;
    }
    ThickRule(x, t);
    switch (style) {
    case 7:
        ThinLine(x - 2 * u, t);
        ThinLine(x + 2 * u, t);
        break;
    case 2:
        ThinLine(x - 2 * u, t);
        ThinLine(x + 2 * u, t);
        DrawRepeatDots(x - 3 * u, -1);
        DrawRepeatDots(x + 3 * u, 1);
        break;
    case 3: ThinLine(x - 2 * u, t); break;
    case 0:
        ThinLine(x - 2 * u, t);
        DrawRepeatDots(x - 3 * u, -1);
        break;
    case 1:
        ThinLine(x + 2 * u, t);
        // Side -1 draws back from the given point, so the point lies beyond the place where the
        // dots appear.
        DrawRepeatDots(x + 2 * u + 2 * (u + p), -1);
        break;
    default: break;
    }
}

void StaffPainter::DrawClefKeyChange(nChord& c, int x)
{
    if (m_tabStaff) return;
    const CMetaEvent* e = c.events.FindType(MetaType::ClefChange);
    if (!e) return;
    const CClef& s = m_staff;
    // The offset is in hundredths of a millimetre: 254 at 96 dpi is 10 pixels, and 5 at zoom 50.
    const int zoomed = MulDiv(e->location.offset1.x, m_gu.LogPixelsX(), 2540) * m_opt.draw.zoom / 100;
    x += c.IsSpecial() ? -(m_columnWidth / 2) : m_sp / 2;
    x += zoomed;
    const bool newClef = e->value1 != 0;
    if (newClef) {
        // A new clef applies only to the staff whose index bits the chord's rhythm word names. The
        // key change below has no such test and applies to every staff.
        const DWORD mask = 0x3F0F;
        const DWORD own = static_cast<DWORD>(c.rhythm) & mask;
        if (own == (static_cast<DWORD>(m_layout.positionKey) & mask)) {
            // The layout is changed before drawing, so whatever reads it later on this staff
            // follows the new clef.
            m_layout.drawnClef = e->value1 & 15;
            m_layout.raise = e->value2;
            const int clef = m_layout.drawnClef;
            const int glyph = 33 + clef + 4 * SquareClefs(s);
            LOGFONT small = m_staffFont;
            small.lfHeight = small.lfHeight * 2 / 3;
            CFont old = m_dc.SelectObject(CFont(small));
            static constexpr int kClefLine[5] = {1, 1, 3, 2, 2};
            // The baseline is counted up from the bottom line: clef 2 with no raise and a space of
            // 8 sits 24 pixels above it.
            int y = BottomLine() - m_layout.raise * (m_sp / 2);
            if (clef >= 0 && clef < 5) y -= kClefLine[clef] * m_sp;
            const UINT oldAlign = m_dc.SetTextAlign(TA_BASELINE);
            Glyph(glyph, x, y);
            m_dc.SetTextAlign(oldAlign);
            m_dc.SelectObject(old);
            if (ClefCarry* carry = ClefCarry::Current(); carry && DefinitionStaff()) carry->Set(DefinitionStaff(), e);
        }
    }
    // Zero means no key change, so a key without accidentals needs another bit set: 0x10 has count
    // 0, 0x03 is three flats, and 0x13 is three without the flats mark.
    if (e->value3 != 0) {
        const int count = e->value3 & 7;
        const bool flats = (e->value3 & 0x10) == 0;
        int kx = x + (newClef ? 2 * m_sp : 0);
        if (count == 0) {
            // The cancelling must come before the layout's key is overwritten, since it draws from
            // the old one; the new signature starts at the position it returns.
            m_cancel = true;
            kx = DrawKeySignature(kx, false);
            m_cancel = false;
        }
        m_layout.key.m_count = count;
        m_layout.key.m_flats = flats ? 1 : 0;
        DrawKeySignature(kx, false);
    }
    m_dc.SelectObject(CFont(m_staffFont));
}
