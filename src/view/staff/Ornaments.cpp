// Ornament signs placed by their alignment, and the ties, slurs and lines
// that join a note to the next chord.
#include <algorithm>

#include "view/staff/StaffDraw.h"
#include "view/staff/StaffPainter.h"

namespace {

// Rounds towards zero. Offsets are built from whole halves, so with a spacing of 7, four halves
// are 12 and not 14.
int Half(int v)
{
    return v / 2;
}

} // namespace

int StaffPainter::GetOrnamentTopY(int y) const
{
    const int base = m_layout.flagBaseline;
    // With the flags under the staff (character kind 2) "Above staff" is
    // still above it, just over the top line; "Below staff" goes under the flags.
    // Inside a tuplet its bracket and number stand over the flags: the sign goes over them.
    const int tuplet = m_divisor != 2 ? 4 * Half(m_sp) : 0;
    // Normally the sign stands six halves over the flag baseline, and ten inside a tuplet: 30 and
    // 50 with a spacing of 10. The note's y plays no part on tablature.
    if (m_tabStaff) return m_charKind == 2 ? Top() - 2 * Half(m_sp) : base - 6 * Half(m_sp) - tuplet;
    // The first voice leaves four spacings above the note, the second voice one, and the result is
    // never below the top line. With the top at 100, a spacing of 10 and y at 130, the first voice
    // gives 90 and the second 100.
    return std::min(m_secondVoice ? y - m_sp : y - 4 * m_sp, Top());
}

int StaffPainter::GetOrnamentBottomY(int y) const
{
    if (m_tabStaff)
        return m_charKind == 2 ? m_layout.flagBaseline + 8 * Half(m_sp) : Top() + (m_lines - 1) * m_sp + 6 * Half(m_sp);
    // The distances of GetOrnamentTopY are swapped here: the second voice needs the larger room
    // below.
    const int e = m_secondVoice ? 4 * m_sp : m_sp;
    const int bottom = BottomLine();
    // A sign that would fall inside the staff goes to the bottom line; otherwise two more spacings
    // are added. With the bottom at 140 and a spacing of 10, the first voice gives 140 for y at
    // 120 and 165 for y at 135.
    return y + e < bottom ? bottom : y + e + 2 * m_sp;
}

// Turns an alignment code into a position by changing x and y in place, and sets the text
// alignment that suits it. Returns the alignment found on entry, which the caller must restore
// after drawing.
UINT StaffPainter::PlaceOrnament(int alignment, int s, int w, int& x, int& y)
{
    const UINT before = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    // Six tenths of a millimetre in device units, as an inch has 254 tenths: 2 pixels at 96 per
    // inch. The gap is dropped when the column is no wider than twice that.
    const int g = MulDiv(6, m_gu.LogPixelsX(), 254);
    const int G = m_columnWidth > 2 * g ? g : 0;
    const bool second = m_secondVoice != 0;
    // The sign starts at the letter's right edge plus the gap and grows rightward; leftFinish
    // mirrors this with right-aligned text.
    auto rightFinish = [&] {
        x += Half(w) + G;
        m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    };
    auto leftFinish = [&] {
        x -= Half(w) + G;
        if (m_noteSign) x -= m_sp;
        m_dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
    };
    // On staff notation these two codes mean to the left and one spacing lower. On tablature they
    // fail the range test below, so the sign stays centred on the letter.
    if (!m_tabStaff && (alignment == 12 || alignment == 13)) {
        y += m_sp;
        alignment = 1;
    }
    if (alignment < 0 || alignment > 11) return before;
    switch (alignment) {
    case 0: rightFinish(); break;
    case 1: leftFinish(); break;
    case 2:
        // On tablature code 2 moves nothing and the sign lies centred on the letter itself.
        if (!m_tabStaff) {
            y += second ? -s : s;
            x += Half(w);
        }
        break;
    case 3:
        if (m_tabStaff) {
            y += 2 * s;
        } else {
            y += second ? 2 * s - 4 * m_sp : 2 * s + m_sp;
            x += second ? w : Half(w);
        }
        break;
    case 4:
        if (m_tabStaff) {
            y -= 2 * s;
        } else {
            y += second ? 4 * m_sp : -4 * m_sp;
            x += second ? w : Half(w);
        }
        break;
    case 5:
        y -= m_tabStaff ? Half(s) : m_sp;
        leftFinish();
        break;
    case 6:
        // rightFinish adds the gap once more, so this corner stands two gaps away, and the lower
        // one in case 8 three.
        x += G;
        y -= m_tabStaff ? Half(s) : Half(m_sp);
        rightFinish();
        break;
    case 7:
        // The difference of the two halves is s itself, also for odd values: 5 gives 7 - 2 = 5.
        y += m_tabStaff ? Half(3 * s) - Half(s) : m_sp;
        leftFinish();
        break;
    case 8:
        x += 2 * G;
        y += m_tabStaff ? Half(3 * s) - Half(s) : m_sp - Half(m_sp);
        rightFinish();
        break;
    case 9:
        // From here on the height comes from the staff's edge or the flags, and on staff notation
        // from the note as well, in place of an offset in s.
        y = GetOrnamentTopY(y);
        if (!m_tabStaff) x += Half(w);
        break;
    case 10:
        y = GetOrnamentBottomY(y);
        if (!m_tabStaff) x += Half(w);
        break;
    case 11:
        // Half(s) has an effect on staff notation only; on tablature GetOrnamentTopY ignores y, so
        // this equals case 9.
        y = GetOrnamentTopY(y + Half(s));
        if (!m_tabStaff) x += Half(w);
        break;
    default: break;
    }
    return before;
}

// Bit 7 of the ornament asks for a linked glyph event, and the low seven bits pick a row of the
// ornament table. Both can apply to one note, and the event is drawn even when the row yields no
// glyph.
void StaffPainter::DrawOrnament(nChord& c, nNotes& n, int x, int y, int w)
{
    if (!m_def || m_def->m_hideOrnaments || n.ornament == 0) return;
    if (n.ornament & 0x80) DrawGlyphLinkEvent(c, &m_dc, m_layout, CRect(x, y - m_sp, x + m_sp, y), &n, m_page);
    COrnamentProps* d = m_def->m_glyphPage.m_table.GetDefinitionInRow(n.ornament & 0x7F, m_tabStaff ? 0 : 1, true);
    if (!d || d->GetGlyph() == 0) return;
    // Where the column has room, the offsets based on the letter's width grow by half: 8 becomes
    // 12 in a column wider than 16.
    if (m_columnWidth > 2 * w) w = MulDiv(w, 3, 2);
    // A negative s turns the vertical offsets over for this kind of tablature, so that what goes
    // down elsewhere goes up here. The sideways offsets keep using w.
    const int s = m_layout.staffKind == 2 && m_tabStaff ? -w : w;
    CDrawGroupScope group(m_dc, DrawGroup{"ornament", &n, n.ornament});
    const COLORREF colour = m_dc.SetTextColor(Colour(kOrnamentColour));
    const UINT before = PlaceOrnament(d->m_glyphKind, s, w, x, y);
    DrawGlyph(d->GetGlyph(), x, y);
    m_dc.SetTextAlign(before);
    m_dc.SetTextColor(colour);
}

// Looks at the chord at m_index, so m_index must be that of the chord being drawn. A note on the
// last course has nothing below it.
bool StaffPainter::LetterBelow(const nNotes& n) const
{
    const nChord* c = m_voice && m_index >= 0 && m_index < m_count ? m_voice->GetAt(m_index) : nullptr;
    if (!c || n.course + 1 >= m_lines) return false;
    for (const nNotes* other : c->notes.items())
        if (other && other->course == n.course + 1) return true;
    return false;
}

void StaffPainter::DrawNoteFingering(nNotes& n, int x, int y, CSize letter)
{
    // x is the middle of the letter or head.
    if (!m_def || m_def->m_hideOrnaments || n.fingering == 0) return;
    // One byte holds both hands: 0x23 is sign 3 for the right hand and code 2 for the left.
    const int right = n.fingering & 0x0F, left = n.fingering >> 4;
    const int w = letter.cx, h = letter.cy;
    const UINT align = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    // The right hand takes the ornament colour on staff notation.
    const COLORREF rightColour = Colour(m_tabStaff ? kFingeringColour : kOrnamentColour);
    const COLORREF oldColour = m_dc.SetTextColor(rightColour);
    CDrawGroupScope group(m_dc, DrawGroup{"fingering", &n, n.fingering});
    // Right hand: the signs beside and under the letter.
    if (m_tabStaff) {
        switch (right) {
        // The dots hang from their point: just under the letter, or beside
        // it when the chord has a letter on the course below.
        case 1:
        case 2:
            if (LetterBelow(n))
                DrawGlyph(right == 1 ? 241 : 242, x - Half(w) - m_sp / 4, y - h / 3);
            else
                DrawGlyph(right == 1 ? 241 : 242, x, y + std::max(1, m_sp / 8));
            break;
        case 3: DrawGlyph(239, x, y + m_sp); break;
        case 4: DrawGlyph(244, x, y); break;
        case 5: DrawGlyph(240, x - h / 2, y - h / 4); break;
        case 6: DrawGlyph(246, x + w, y); break;
        case 7: DrawGlyph(246, x - w, y); break;
        // The triangles have fixed colours of their own and ignore the text colour set above.
        case 8: m_gu.FillTriangle(false, RGB(200, 100, 100), x - m_sp, y - h / 2, m_sp / 3, m_sp / 2); break;
        case 9: m_gu.FillTriangle(true, RGB(0, 100, 250), x - 3 * m_sp / 2, y - h / 2, m_sp / 3, m_sp / 2); break;
        case 10: DrawGlyph(240, x + m_sp + w, y); break;
        case 11: DrawGlyph(243, x - h / 2, y); break;
        case 12:
        case 13:
        case 14:
        case 15:
            if (m_charKind == 0 || m_charKind == 3) {
                static const char* kLetters[4] = {"p", "i", "m", "a"};
                // Codes 12 to 15 index the letters from 0, so 13 draws "i". Other character kinds
                // get no letter.
                m_gu.DrawFontText(x + w, y, CString(kLetters[right - 12]), 7, 0, rightColour, TA_BASELINE | TA_LEFT);
            }
            break;
        default: break;
        }
    } else {
        switch (right) {
        case 1: DrawGlyph(185, x + m_sp, y + m_sp); break;
        case 2: DrawGlyph(182, x + m_sp, y + Half(m_sp)); break;
        case 3: DrawGlyph(183, x, y); break;
        case 5: DrawGlyph(185, x, y); break;
        case 6: DrawGlyph(186, x + m_sp, y - 3 * m_sp / 2); break;
        case 7: DrawGlyph(186, x, y); break;
        case 8: DrawGlyph(166, x, y); break;
        case 9: DrawGlyph(167, x, y); break;
        case 10: DrawGlyph(185, x + m_sp, y - m_sp); break;
        case 11: DrawGlyph(187, x, y); break;
        default: break;
        }
    }
    // Called while the centred alignment is still set, as its glyphs rely on it; the caller's
    // alignment and colour return afterwards.
    DrawLeftHandFingering(left, x, y, letter);
    m_dc.SetTextAlign(align);
    m_dc.SetTextColor(oldColour);
}

// Reads m_def without a test, so it must be called after DrawNoteFingering has checked it. Codes 1
// to 7 are digits or a letter beside the note, and higher codes are glyphs above the staff.
void StaffPainter::DrawLeftHandFingering(int code, int x, int y, CSize letter)
{
    if (code == 0) return;
    const int w = letter.cx, h = letter.cy;
    // From the middle of the letter to its left edge, then beside it.
    x -= Half(w);
    if (m_tabStaff) {
        x -= Half(w);
        y -= h / 3;
    } else {
        // With m_noteSign set the text moves a further spacing and a whole letter width to the
        // left, otherwise half a letter width.
        x -= m_noteSign ? m_sp + w : Half(w);
    }
    if (code <= 7) {
        // With fingerings above the staff the digits go with the note groups.
        static const char* kLeft[8] = {nullptr, "1", "2", "3", "4", "p", "0", "5"};
        // The codes are not the digits themselves: 5 draws "p", 6 draws "0" and 7 draws "5".
        if (!m_def->m_fingeringsAbove)
            m_gu.DrawFontText(x, y, CString(kLeft[code]), 7, 0, Colour(kFingeringColour), TA_BASELINE | TA_RIGHT);
        return;
    }
    static constexpr int kNotation[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 216, 173, 170, 171, 0, 0, 0};
    static constexpr int kTablature[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 275, 276, 66, 67, 0, 0, 0};
    const int glyph = m_tabStaff ? kTablature[code] : kNotation[code];
    // Code 8 and codes 13 to 15 have no glyph on either kind of staff.
    if (glyph == 0) return;
    if (m_tabStaff) {
        x -= Half(w);
        // The height no longer depends on the note: with a spacing of 10 the glyph stands 25 above
        // the top line.
        y = Top() - 4 * m_sp + MulDiv(m_sp, 3, 2);
    } else {
        // At least three spacings above the staff, and higher still when the note itself is high.
        y = std::min(m_secondVoice ? y - 2 * m_sp : y - 4 * m_sp, Top() - 3 * m_sp);
    }
    const COLORREF old = m_dc.SetTextColor(Colour(kFingeringColour));
    DrawGlyph(glyph, x, y);
    m_dc.SetTextColor(old);
}

// In the links word, bits 0 to 2 count columns, bits 3 to 5 give the curve's height, bit 6 its
// direction and bit 7 the side of an incoming tie. Bits 8 to 11 choose the kind of line;
// DrawNoteMarking reads these and bits 12 to 14.
void StaffPainter::DrawNoteLines(nNotes& n, int x, int y)
{
    const int lower = (n.links >> 8) & 15;
    if (lower == 8 && (n.links & 0x7F) == 0) {
        // A tied note goes on sounding the note before it, as it plays: the
        // tie comes in from the voice's previous chord, below the notes, or
        // above them with the position flag.
        int j = m_index - 1;
        while (j >= 0 && !(m_voice->GetAt(j) && m_voice->GetAt(j)->IsOrdinary())) --j;
        // The note's offset within its column is carried back: with columns at 100 and 150 and x
        // at 156, the tie starts from 106. With no earlier ordinary chord it is a stub two
        // spacings long.
        const int x1 = j >= 0 ? ColumnX(j) + (x - ColumnX(m_index)) : x - 2 * m_sp;
        const int h = (n.links & 0x80) ? -Half(m_sp) : Half(m_sp);
        CDrawGroupScope group(m_dc, DrawGroup{"tie", &n, lower});
        m_gu.DrawLigature(false, h, 0, x1 + m_sp / 3, y, x - m_sp / 3, y);
        return;
    }
    // Kinds 5, 6, 9 and 10 are signs drawn by DrawNoteMarking, and 11 is not drawn there either.
    // With the low seven bits empty there is no line to draw.
    if (lower == 11 || lower == 5 || lower == 6 || lower == 9 || lower == 10 || (n.links & 0x7F) == 0) return;
    // The next chord of the voice that holds a note on the same course.
    int j = m_index + 1;
    const nNotes* target = nullptr;
    for (; j < m_count; ++j) {
        const nChord* next = m_voice->GetAt(j);
        if (!next || !next->IsOrdinary()) continue;
        // The search stops at the first ordinary chord, even if it has no note on this course. The
        // target is then null and the line ends level with its start.
        target = next->FindNoteOnCourse(n.course);
        break;
    }
    // With no ordinary chord ahead, the line spans the stored number of columns, at least one, and
    // stops at the end of the voice: from column 4 of 6, a count of 3 gives 6. ColumnX must
    // therefore accept m_count.
    if (j >= m_count) j = std::min(m_index + std::max(1, n.links & 7), m_count);
    const int x2 = ColumnX(j);
    int y2 = y;
    // The far end keeps the distance that y has from its own note: if y lies 2 below this note's
    // step, the line ends 2 below the target's. On tablature both notes share a course, so the
    // line stays level.
    if (target && !m_tabStaff)
        y2 = m_layout.StepY(m_layout.key.PitchToStep(target->pitch + m_layout.key.m_transposition)) +
             (y - m_layout.StepY(m_layout.key.PitchToStep(n.pitch + m_layout.key.m_transposition)));
    CDrawGroupScope group(m_dc, DrawGroup{"tie", &n, lower});
    if (lower == 3 || lower == 4 || lower == 7 || lower == 12) {
        // Straight styled lines take the fingering colour; slide lines stay black.
        const COLORREF colour = lower == 7 || lower == 12 ? Colour(kFingeringColour) : 0;
        m_gu.DrawLineStyled(20, colour, lower == 12 ? 2 : 0, x + m_sp / 2, y, x2 - m_sp / 2, y2);
        return;
    }
    // The height is counted in half spacings, with 0 taken as 1. With a spacing of 10, a value of
    // 3 gives 15, and bit 6 unset makes it -15, which bows upward.
    int h = ((n.links >> 3) & 7) * Half(m_sp);
    if (h == 0) h = Half(m_sp);
    if (!(n.links & 0x40)) h = -h;
    m_gu.DrawLigature(false, h, 0, x + m_sp / 3, y, x2 - m_sp / 3, y2);
}

namespace {

// The next course above this one (towards the bass) that the chord sounds; -1 when none.
int NextSoundingCourse(const nChord& c, int course)
{
    // Keeps the lowest course found so far, so the order of the notes does not matter: from course
    // 1, a chord with 5 and 3 gives 3. Invalid courses are skipped so that they cannot be taken
    // for a real row.
    int next = -1;
    for (const nNotes* n : c.notes.items())
        if (n && n->course > course && n->course != nNotes::kInvalidCourse && (next < 0 || n->course < next))
            next = n->course;
    return next;
}

} // namespace

void StaffPainter::DrawNoteMarking(const nChord& c, const nNotes& n, int x, int y, CSize letter)
{
    const int lower = (n.links >> 8) & 15, upper = (n.links >> 12) & 7;
    if (lower == 11) return; // a note shown only while editing
    // Decided before any drawing state is changed, so a note with no sign leaves the device
    // context alone. One upper and one lower sign may both be drawn for the same note.
    const bool sign = (upper >= 3 && upper <= 7) || lower == 5 || lower == 6 || lower == 9 || lower == 10;
    if (!sign) return;
    const int w = letter.cx, h = letter.cy;
    const UINT align = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    CDrawGroupScope group(m_dc, DrawGroup{"marking", &n, n.links >> 8});
    const bool second = m_secondVoice != 0;
    if (m_tabStaff) {
        const bool italian = m_tab->m_style == CTabInstrument::styleItalian;
        const int next = NextSoundingCourse(c, n.course);
        switch (upper) {
        case 3:
        case 4:
            // A curve beside the letters from this course to the next one sounded.
            if (next >= 0) {
                // Codes 3 and 4 draw the same curve bowed to opposite sides; the sign of the
                // height makes the difference.
                const int h2 = upper == 4 ? -MulDiv(m_sp, 2, 3) : MulDiv(m_sp, 2, 3);
                const int sx = x - w;
                m_gu.DrawLigature(false, h2, 0, sx, y - h / 2, sx, m_layout.CourseY(next) - h / 2);
            }
            break;
        case 5: DrawGlyph(233, x, y); break;
        case 6: DrawGlyph(214, x - Half(m_sp), y - Half(m_sp)); break;
        case 7: {
            // A hold line towards the next course sounded (upward where the
            // courses rise), kept inside the staff.
            const int from = italian ? y - h - m_sp / 3 : y + m_sp / 3;
            const int nextY = next >= 0 ? m_layout.CourseY(next) + (m_tab->m_drawOnLines == 0 ? Half(m_sp) : 0) : 0;
            int to;
            if (italian) {
                to = next >= 0 ? nextY + m_sp / 3 : from - 5 * m_sp;
                // At most five spacings long and never past half a spacing inside the top line.
                // With from at 100, no next course, a spacing of 10 and the top at 60, the line
                // ends at 65. The outer min keeps it from turning back over the letter; it shrinks
                // to nothing instead.
                to = std::min(from, std::max({to, from - 5 * m_sp, Top() + Half(m_sp)}));
            } else {
                to = next >= 0 ? nextY - Half(m_sp) : from + 5 * m_sp;
                // The same limits downward: from 100 with nextY at 130, a spacing of 10 and the
                // bottom line at 120, the wanted 125 is cut to 115.
                to = std::max(from, std::min({to, from + 5 * m_sp, BottomLine() - Half(m_sp)}));
            }
            CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, m_gu.ScaleY(20)), RGB(0, 0, 0)));
            m_dc.MoveTo(x, from);
            m_dc.LineTo(x, to);
            m_dc.SelectObject(old);
            break;
        }
        default: break;
        }
        switch (lower) {
        case 5: DrawGlyph(250, x + w, y - h / 2); break;
        case 6: DrawGlyph(72, x, y); break;
        default: break;
        }
    } else {
        switch (upper) {
        // The sign goes above the head for the first voice and below it for the second.
        case 5: DrawGlyph(211, x + m_sp, second ? y + m_sp : y - m_sp); break;
        case 6: DrawGlyph(181, x + m_sp, second ? y + MulDiv(m_sp, 2, 3) : y - m_sp / 3); break;
        default: break;
        }
        switch (lower) {
        case 5: m_gu.DrawFontText(x + 3 * w / 2, y - h / 2, CString("B"), 8, 0, 0, TA_BASELINE | TA_CENTER); break;
        case 6: m_gu.DrawFontText(x + 3 * w / 2, y + h / 2, CString("A"), 8, 0, 0, TA_BASELINE | TA_CENTER); break;
        default: break;
        }
    }
    // These two lower codes are drawn on both kinds of staff, centred on the note, so they stand
    // outside the branches above.
    if (lower == 9) DrawGlyph(m_tabStaff ? 254 : 282, x, y);
    if (lower == 10) DrawGlyph(253, x, y);
    m_dc.SetTextAlign(align);
}
