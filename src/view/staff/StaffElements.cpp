// The elements of a voice: special events, chords on tablature and staff
// notation staves, rests, tablature rhythm flags and the beam groups.
#include "view/staff/StaffPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "model/chords/PedalEvents.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/staff/StaffDraw.h"

namespace {

int ChordCode(const nChord& c)
{
    return (c.flags >> 8) & 15;
}
// The mask is 7 rather than 15 because bit 7 is a flag of its own: DrawChord tests 0x80 to turn
// the second voice over.
int TypeBits(const nChord& c)
{
    return (c.flags >> 4) & 7;
}

} // namespace

void StaffPainter::DrawMarkerTriangle(COLORREF c, int x, int y)
{
    m_gu.FillTriangle(false, c, x, y, m_gu.ScaleX(75), m_gu.ScaleX(75));
}

void StaffPainter::DrawEvents(nChord& c, int x)
{
    // Once a part with both voices shown; never on a staff that hides them.
    if (m_bare || m_staff.m_hideMetaEvents || (m_def && m_def->m_hideMetaEvents)) return;
    if (m_staff.m_voicesShown == CClef::voicesBoth && (m_layout.positionKey & 15) != 0) return;
    const UINT align = m_dc.GetTextAlign();
    DrawMetaEvents(c.events, &m_dc, m_layout, CRect(x, Top(), m_right, BottomLine()), m_columnWidth,
                   m_tabStaff ? m_sp : 2 * m_sp, m_page);
    m_dc.SelectObject(CFont(m_staffFont));
    m_dc.SetTextAlign(align);
}

// Picks time signatures and captions out of the chord's events. Unlike DrawEvents it does not ask
// m_hideMetaEvents, so they still show on a staff that hides its events.
void StaffPainter::DrawTextEvents(nChord& c, int x)
{
    if (m_bare || (m_staff.m_voicesShown == CClef::voicesBoth && !m_drawStaff)) return;
    const UINT align = m_dc.GetTextAlign();
    const CRect r(x, Top(), x + m_columnWidth, BottomLine());
    for (CMetaEvent* e : c.events.items())
        if (e && (e->type == MetaType::TimeSignature || e->type == MetaType::Caption))
            DrawMetaEvent(*e, &m_dc, m_layout, r, m_columnWidth, m_sp, m_page);
    m_dc.SelectObject(CFont(m_staffFont));
    m_dc.SetTextAlign(align);
}

void StaffPainter::DrawElement(nChord& c, int i, int x)
{
    m_index = i;
    if (c.IsSpecial()) {
        switch (c.TypeField()) {
        case 1: DrawTextEvents(c, x); break;
        case 5:
        case 7: DrawEvents(c, x); break;
        case 9: DrawClefKeyChange(c, x); break;
        case 11:
        case 24:
            if (!m_proportional && m_opt.ShowAids())
                DrawMarkerTriangle(c.TypeField() == 11 ? RGB(80, 0, 0) : RGB(200, 0, 0), x,
                                   Top() + (m_lines - 1) * m_sp + 3);
            break;
        default: break;
        }
        return;
    }
    if (c.IsBarLine()) {
        DrawBar(c, i, x);
        return;
    }
    // Codes 7 and 8 move the chord a third of a column left or right, 10 in a column of 30. The
    // shift comes before DrawChord, so m_chordX records the shifted place.
    const int code = ChordCode(c);
    if (code == 7)
        x -= m_columnWidth / 3;
    else if (code == 8)
        x += m_columnWidth / 3;
    if (code == 9 || code == 11) DrawChordBracket(x, true);
    if (code == 10 || code == 11) DrawChordBracket(x, false);
    DrawChord(c, i, x);
}

// The upright starts half a space above the top line and runs one space per course on the lines:
// with six courses 10 apart, from 5 above the first line to 5 below the last. The two ticks point
// inwards, towards the chord.
void StaffPainter::DrawChordBracket(int x, bool left)
{
    const int w = std::max(1, m_gu.ScaleY(35));
    const int tick = std::max(1, m_gu.ScaleY(20));
    int rx = left ? x - m_columnWidth / 2 : x + m_columnWidth / 2;
    if (!m_tabStaff) rx += 3;
    const int y1 = Top() - m_sp / 2;
    const int y2 = y1 + m_tab->GetLineCourses() * m_sp;
    CPen old = m_dc.SelectObject(CPen(PS_SOLID, w, RGB(0, 0, 0)));
    m_dc.MoveTo(rx, y1);
    m_dc.LineTo(rx, y2);
    m_dc.SelectObject(CPen(PS_SOLID, tick, RGB(0, 0, 0)));
    const int dir = left ? 1 : -1;
    const int tx = rx + dir * (w / 2);
    for (int y : {y1 - w / 3, y2 + w / 3}) {
        m_dc.MoveTo(tx, y);
        m_dc.LineTo(tx + dir * (m_sp / 2), y);
    }
    m_dc.SelectObject(old);
}

// Works in a fixed order: group bookkeeping, notes, then the rest or rhythm flag, then events. The
// note helpers read and update m_chordX, m_bassTop and m_prevStep, so these have to be set afresh
// before the note loop.
void StaffPainter::DrawChord(nChord& c, int i, int x)
{
    const int code = ChordCode(c);
    const int type = TypeBits(c);
    if (m_tab->m_showAllFlags || c.notes.IsEmpty()) m_lastFlag = -1;

    // A chord outside the running beat-group starts a new group.
    if ((c.groupIndex == 0 || m_groupChords > 36 || type == 2) && type != 3) {
        // The old group is drawn before anything changes, because FlushGroups takes its stem
        // direction from m_secondVoice, which flag 0x80 may turn over below. The count starts at
        // 1, so an unbroken run is cut at its 38th chord; a chord of type 3 stays in the group
        // whatever the count.
        FlushGroups();
        FlushTabGroup();
        m_groupChords = 1;
        for (BeamGroup& g : m_groups) g.divisor = c.TupletInfo();
        if (!m_tabStaff && (c.flags & 0x80)) m_secondVoice = !m_secondVoice;
    } else {
        ++m_groupChords;
    }
    m_divisor = c.TupletInfo();
    if (m_tabStaff && (type == 5 || type == 6)) {
        // Chords of type 5 and 6 open and close runs of smaller and larger letters.
        const int change = type == 5 ? -20 : 20;
        // A second chord of the same type goes back to normal letters, and the other type switches
        // straight over: 5 gives -20, another 5 gives 0, but a 6 during the run of -20 gives 20.
        // The figures are tenths of a point.
        m_letterRun = m_letterRun == change ? 0 : change;
        SelectTabLetters(m_letterRun);
    }
    if (code == 12 && m_tabStaff) m_charKind = m_charKind ? 0 : (m_tab->m_flagGrouping & 3);
    if (m_def) {
        std::vector<CPedal*> pedals;
        CollectActivePedals(c.events, pedals, m_def->m_pedals);
        m_pedals = std::move(pedals);
    }

    m_prevChordX = m_chordX;
    m_chordX = x;
    // These become the smallest and largest y of the notes. Starting at 65535 and 0 leaves low
    // above high when no note was placed, which the low <= high test before DrawRhythmSign
    // catches.
    int low = 65535, high = 0;
    int bassIndex = 0;
    m_bassTop = std::numeric_limits<int>::max();
    m_bassChord = &c;
    // No real step lies next to -1000, so the chord's first note is not pushed aside as a
    // neighbour of the previous chord's last one.
    m_prevStep = -1000;
    // Letters counted from a fret position: staff notation shows the pitches they sound.
    const int savedTransposition = m_layout.key.m_transposition;
    // The shift is the marked position less the chord's lowest fret: position 5 with lowest fret 2
    // raises the pitches by 3. It goes into the shared layout key, so the old value is put back
    // after the loop.
    if ((c.markByte >> 4) != 0 && !c.notes.IsEmpty())
        m_layout.key.m_transposition += (c.markByte >> 4) - m_tab->GetLowestFret(c);
    if (code != 4 || m_tabStaff) {
        for (int n = 0; n < c.notes.GetSize(); ++n) {
            nNotes* note = c.notes.GetAt(n);
            if (!note) continue;
            CPoint pos(x, 0);
            CDrawGroupScope group(m_dc, DrawGroup{"note", note, n});
            if (m_tabStaff)
                DrawTabNote(c, *note, pos, bassIndex);
            else
                DrawNotationNote(c, *note, pos, i);
            low = std::min(low, static_cast<int>(pos.y));
            high = std::max(high, static_cast<int>(pos.y));
        }
    }
    m_layout.key.m_transposition = savedTransposition;
    if (!c.notes.IsEmpty() && c.extraFlags != 0 && code != 4 && low <= high) DrawRhythmSign(c, x, high, low);
    if (m_tabStaff && code == 4) {
        if (m_tab->m_flagOption) {
            const bool big = (c.extraFlags & 3) == 2;
            const int y = Top() + 4 * m_sp - (big ? 3 : 1) * m_sp;
            DrawGlyph((big ? 110 : 100) + c.ValueCode(), x, y);
            if (c.rhythm & nChord::kDot) DrawGlyph(154, x + 2 * m_sp / 3, y + m_sp / 4);
            m_grid = true;
        } else {
            const int y = Top() + ((m_sp / 2) * (m_lines - 1)) / 2 - m_sp / 2;
            DrawGlyph(281, x, y);
        }
    }

    m_bassCount = bassIndex;
    // A notation chord with notes needs nothing more here: DrawNotationNote has already put its
    // heads in m_groups, and FlushGroups draws the group later.
    if (c.notes.IsEmpty()) {
        DrawRest(c, i, x);
        m_tuplet.Clear();
    } else if (m_tabStaff) {
        DrawTabFlagIfNeeded(c, x);
        TrackTuplet(c, x);
    }
    if (m_tabStaff && (c.markByte >> 4) != 0) {
        // The fret position the letters are counted from, over the chord.
        m_gu.DrawFontText(x, Top() - 2 * m_sp, CString::Formatted("+%d", c.markByte >> 4),
                          m_opt.draw.smallFont.sizeTenths / 10, 0, 0, TA_BASELINE | TA_CENTER);
    }
    m_grid = false;
    m_lastChord = &c;
    DrawEvents(c, x);
}

// --- tablature --------------------------------------------------------------------

void StaffPainter::DrawTabNote(nChord& c, nNotes& n, CPoint& pos, int& bassIndex)
{
    if (ChordCode(c) == 4) {
        pos.y = m_layout.CourseY(n.course);
        return;
    }
    int y = m_layout.CourseY(n.course);
    const UINT oldAlign = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    if (m_tab->m_style == CTabInstrument::stylePercussion) {
        DrawGlyph(375, pos.x, y);
        pos.y = y;
        m_dc.SetTextAlign(oldAlign);
        return;
    }
    y = LetterBaseline(n.course);
    // The white patch wipes out the staff line behind the letter. It is as wide as an "a" and half
    // the font's ascent high, and is limited to courses on the lines because DrawFretChar places
    // bass letters elsewhere.
    if ((m_tab->m_drawOpaque & 1) && n.course < m_lines) {
        const CSize a = m_dc.GetTextExtent(CString("a"));
        CPen oldPen = m_dc.SelectObject(CPen(PS_SOLID, 1, RGB(255, 255, 255)));
        CBrush oldBrush = m_dc.SelectObject(CBrush(RGB(255, 255, 255)));
        const int h = std::max(1, m_tm.tmAscent / 2);
        m_dc.Rectangle(pos.x - a.cx / 2, y - h, pos.x + a.cx / 2 + 1, y + 1);
        m_dc.SelectObject(oldBrush);
        m_dc.SelectObject(oldPen);
    }
    const CSize letter = DrawFretChar(c, n, pos.x, y, bassIndex);
    if (letter.cx > 0) {
        DrawNoteFingering(n, pos.x, y, letter);
        DrawNoteMarking(c, n, pos.x, y, letter);
    }
    DrawOrnament(c, n, pos.x, y, (n.fingering & 0x0F) ? letter.cx * 3 / 2 : letter.cx);
    DrawNoteLines(n, pos.x, y - letter.cy / 3);
    pos.y = y;
    m_dc.SetTextColor(0);
    m_dc.SetTextAlign(oldAlign);
}

// Draws the letter and returns its size, or a zero size when nothing is drawn, which DrawTabNote
// takes as no letter to hang a fingering on. bassIndex counts the chord's bass letters so far; the
// reference carries it from note to note, so a new one lands beyond the last.
CSize StaffPainter::DrawFretChar(nChord& c, nNotes& n, int x, int y, int& bassIndex)
{
    const int code = ChordCode(c);
    const int lower = (n.links >> 8) & 15;
    if (code == 4) return {0, 0};
    if (m_dc.IsPrinting() && (lower == 11 || code == 1)) return {0, 0};
    CString text;
    if (!m_tab->GetFretText(n.pitch, n.course, text) || text.IsEmpty()) return {0, 0};
    // Letters are black unless page settings show the colour syntax.
    COLORREF colour = 0;
    if (code == 1 || lower == 11)
        colour = RGB(200, 200, 200);
    else if (!m_opt.hasPage || !m_opt.draw.colourSyntax)
        colour = 0;
    else if (lower == 8)
        colour = Colour(kMarkedNoteColour);
    else if (m_opt.colouredVoices && (n.options & 0x40))
        colour = RGB(100, 0, 250);
    else
        colour = Colour((n.links & 0x8000) ? kSecondNoteColour : kLetterColour);
    const COLORREF oldColour = m_dc.SetTextColor(colour);
    if (code == 6) {
        x -= m_layout.smallGap * m_staggerSign;
        m_staggerSign = -m_staggerSign;
    }
    const int upper = (n.links >> 12) & 7;
    if (upper == 1)
        x -= m_tm.tmAveCharWidth / 3;
    else if (upper == 2)
        x += m_tm.tmAveCharWidth / 3;
    // A small letter: two points smaller than the letters around it.
    std::optional<CFont> normal;
    if (n.extra & 0x10) {
        normal = m_dc.GetCurrentFont();
        SelectTabLetters(m_letterRun - 20);
    }
    CSize size = m_dc.GetTextExtent(text);
    CDrawGroupScope group(m_dc, DrawGroup{"letter", &n, n.course});
    if (n.course < m_lines) {
        Text(x, y, text);
    } else {
        // Bass courses stack below the staff (above it on Italian tablature),
        // each a sign's height and a gap beyond the one before, the first so
        // far beyond the outer line's letters.
        const bool italian = m_tab->m_style == CTabInstrument::styleItalian;
        const int below = n.course - m_lines;
        const int height = std::max<int>(1, m_tm.tmAscent - m_tm.tmInternalLeading);
        // CourseY gives courses past the lines one common place, so subtracting it leaves just the
        // letter's own shift, which is then applied to the outermost line. A baseline 5 below its
        // course's place gives an outer baseline 5 below that line.
        const int outer = y - m_layout.CourseY(n.course) + m_layout.CourseY(m_lines - 1);
        int by = BassBaseline(outer, bassIndex);
        if (m_tab->m_style == CTabInstrument::styleFrench && below >= 4) by += m_sp / 4;
        int bx = x;
        if (!italian && bassIndex % 2) bx -= m_sp / 2;
        ++bassIndex;
        if (m_tab->m_style == CTabInstrument::styleFrench && below < 4) {
            if (text == CString("d")) bx -= size.cx / 2;
            DrawBassSlashes(bx, by, below, size);
        }
        Text(bx, by, text);
        // An open course is stored as its open pitch plus 23, so with an open pitch of 20 a pitch
        // of 45 is fret 2.
        const int fret = static_cast<int>(n.pitch) - m_tab->GetOpenPitch(n.course) - 23;
        if (m_tab->m_style != CTabInstrument::styleFrench && fret > 0) DrawDiapasonFret(fret, bx, by, size);
        m_bassTop = std::min(m_bassTop, by - height);
    }
    if (normal) {
        m_dc.SelectObject(*normal);
        m_staffFont = normal->LogFont();
    }
    m_dc.SetTextColor(oldColour);
    return size;
}

// Bits 8 to 11 of m_staffOffsets hold the French shift, bits 12 to 15 that of the other styles. A
// value of 5 is neutral and a unit is a fifteenth of a space: with a space of 30, 8 lifts the
// letter by 6 and 1 drops it by 8. When m_drawOnLines is 0 the letter stands half a space lower,
// between the lines.
int StaffPainter::LetterBaseline(int course) const
{
    int y = m_layout.CourseY(course);
    const int shift = m_tab->m_style == CTabInstrument::styleFrench ? (m_tab->m_staffOffsets >> 8) & 15
                                                                    : (m_tab->m_staffOffsets >> 12) & 15;
    // A placement word of 0 is an old file's: no shift.
    if (shift != 0) y -= MulDiv(m_sp, shift - 5, 15);
    if (m_tab->m_drawOnLines == 0) y += m_sp / 2;
    return y;
}

// The step is at least a space, and at least a sign's height plus a quarter space. With a space of
// 12 and signs 10 high it is 13, so an offset of 2 puts the first bass letter 6 + 13 = 19 beyond
// the outer baseline and the second 32. Italian tablature counts the same distances upwards.
int StaffPainter::BassBaseline(int outer, int index) const
{
    const int dir = m_tab->m_style == CTabInstrument::styleItalian ? -1 : 1;
    const int height = std::max<int>(1, m_tm.tmAscent - m_tm.tmInternalLeading);
    const int step = std::max(m_sp, height + std::max(1, m_sp / 4));
    return outer + dir * ((((m_tab->m_staffOffsets >> 4) & 15) * m_sp) / 4 + (index + 1) * step);
}

void StaffPainter::DrawDiapasonFret(int fret, int x, int y, const CSize& number)
{
    // The course number alone reads as the open course: a stopped diapason
    // adds its fret, in the sign the staff's courses use, smaller, after it.
    CString sign;
    // Course 0 serves to look the sign up: its open pitch plus 23 plus the fret is the pitch that
    // GetFretText turns into the wanted sign.
    if (!m_tab->GetFretText(m_tab->GetOpenPitch(0) + 23 + fret, 0, sign) || sign.IsEmpty()) return;
    const CFont normal = m_dc.GetCurrentFont();
    const LOGFONT staffFont = m_staffFont;
    SelectTabLetters(m_letterRun - 20);
    const UINT old = m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    Text(x + number.cx / 2 + std::max(1, m_sp / 10), y + number.cy / 6, sign);
    m_dc.SetTextAlign(old);
    m_dc.SelectObject(normal);
    m_staffFont = staffFont;
}

void StaffPainter::DrawBassSlashes(int x, int y, int count, const CSize& letter)
{
    // The seventh course is the bare letter; each further course one more
    // slash before it, leaning forward across the letter's body, as heavy as
    // the letter's strokes.
    if (count <= 0) return;
    const int weight = std::max(1, letter.cy / 12);
    CPen old = m_dc.SelectObject(CPen(PS_SOLID, weight, RGB(0, 0, 0)));
    const int w = std::max(2, letter.cx / 2);
    // For a letter 24 by 24 the stroke is 2 and the gap 6, so the slashes' tops stand 14, 20 and
    // 26 left of x. The gap is held above the stroke's weight to keep the slashes of small letters
    // apart.
    const int gap = std::max(weight + 1, w / 2);
    const int right = x - letter.cx / 2 - weight;
    const int low = y - letter.cy / 12, high = y - letter.cy * 5 / 12;
    for (int k = 0; k < count; ++k) {
        const int sx = right - k * gap;
        m_dc.MoveTo(sx - w / 2, low);
        m_dc.LineTo(sx, high);
    }
    m_dc.SelectObject(old);
}

// --- staff notation -------------------------------------------------------------------

int StaffPainter::NoteGlyphBase() const
{
    const int style = m_def ? m_def->m_notesStyle : 0;
    return style == 1 ? 130 : style == 2 ? 80 : 100;
}

void StaffPainter::DrawDot(int x, int y)
{
    const int w = GlyphWidth(154);
    const int fromBottom = (Top() + 4 * m_sp) - y;
    // A dot level with a line would be lost in it, so it moves up half a space: with a space of 8,
    // a dot 16 above the bottom line goes up 4. Testing m_sp first keeps the remainder from
    // dividing by zero.
    if (m_sp > 0 && fromBottom % m_sp == 0) y -= m_sp / 2;
    Glyph(154, x + w + GlyphWidth(108), y);
}

void StaffPainter::DrawLedgerLines(int x, int y)
{
    const int w = GlyphWidth(99);
    const int lx = x - w / 5;
    // Ledger lines run outwards from the staff as far as the head: with a space of 10 and a head
    // 25 above the top line, they stand at 10 and 20. A head inside the staff gets none.
    for (int ly = Top() - m_sp; ly >= y; ly -= m_sp) Glyph(99, lx, ly + m_half);
    for (int ly = Top() + 5 * m_sp; ly <= y; ly += m_sp) Glyph(99, lx, ly + m_half);
}

void StaffPainter::DrawAccidental(char sign, int x, int y)
{
    int glyph = 0;
    switch (sign) {
    case '#': glyph = 150; break;
    case 'b': glyph = 151; break;
    case 'n': glyph = 152; break;
    case 'x': glyph = 70; break;
    case 'z': glyph = 69; break;
    default: return;
    }
    const int w = GlyphWidth(glyph);
    int ax = x - m_sp / 6;
    const UINT old = m_dc.GetTextAlign();
    if (ax < m_prevChordX + 3 * w + 1 && ax > m_prevChordX) {
        // Too close to the chord before: beside the head, lower (higher on the second voice).
        m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        y += m_secondVoice ? -3 * w : 2 * w;
    } else {
        // When the sign before this one is still pending, the new one moves half its width further
        // left to clear it. DrawNotationNote clears the mark at a note without a sign.
        if (m_accidentalPending) ax -= w / 2;
        m_dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
    }
    Glyph(glyph, ax, y);
    m_dc.SetTextAlign(old);
    m_accidentalPending = true;
}

// Moves a note to a neighbouring spelling, changing step and sign together. Taking step 0 as C, C
// sharp becomes D flat, E sharp (step 2) becomes F natural and D flat becomes C sharp. A note
// without a sign keeps its step and gets the key's own accidental written out.
void StaffPainter::RespellNote(const CKey& key, int& step, char& sign)
{
    const int degree = ((step % 7) + 7) % 7;
    switch (sign) {
    case 0: {
        const int k = key.GetKeyAccidental(step);
        sign = k == 1 ? '#' : k != 0 ? 'b' : 'n';
        break;
    }
    case '#':
        ++step;
        sign = ((step % 7) + 7) % 7 == 3 ? 'n' : 'b';
        break;
    case 'b':
        sign = degree == 0 || degree == 3 ? 'n' : '#';
        --step;
        break;
    case 'n':
        if (degree == 0) {
            --step;
            sign = '#';
        }
        break;
    case 'x':
        ++step;
        sign = 'n';
        break;
    case 'z':
        --step;
        sign = 'n';
        break;
    default: break;
    }
}

// Places one head and what hangs on it, then records the head for FlushGroups. Voice, text colour
// and small font are changed for this note alone and put back at the end; pos.x comes back
// unchanged and pos.y as the head's height. With record false nothing enters the groups, so the
// octave companion gets no place in a beam.
void StaffPainter::DrawNotationNote(nChord& c, nNotes& n, CPoint& pos, int index, bool record)
{
    const int code = ChordCode(c);
    if (code == 1 && m_dc.IsPrinting()) return;
    const bool colouredNote = m_opt.colouredVoices && (n.options & 0x40);
    COLORREF colour = 0;
    if (code == 1)
        colour = RGB(200, 200, 200);
    else if (colouredNote)
        colour = m_drawStaff ? RGB(100, 0, 250) : RGB(100, 100, 250);
    else if (m_opt.colouredVoices && !m_drawStaff)
        colour = RGB(150, 150, 150);
    else
        colour = Colour((n.links & 0x8000) ? kSecondNoteColour : kNoteColour);
    const COLORREF oldColour = m_dc.SetTextColor(colour);
    const int entryX = pos.x;
    const bool otherVoice = (n.options & nNotes::kSecondVoice) != 0;
    // A note marked for the other voice takes the side opposite to its chord's. m_secondVoice is
    // set to match while the note is drawn, because DrawAccidental reads it.
    const bool second = (m_secondVoice != 0) != otherVoice;
    const int savedSecond = m_secondVoice;
    m_secondVoice = second ? 1 : 0;
    int x = pos.x;

    // A small note: the notation font 2 points smaller, a little right on the first voice.
    const bool small = (n.extra & 0x10) != 0;
    std::optional<CFont> oldFont;
    if (small && m_def) {
        CNotationFont f = m_def->m_notationFont;
        if (f.m_size > 20) f.m_glyphSize = f.m_glyphSize * (f.m_size - 20) / f.m_size;
        oldFont = m_dc.SelectObject(CreateScaledNotationFont(f, m_dc, m_opt.draw.zoom));
        if (!second) x += m_sp / 4;
    }

    int base = NoteGlyphBase() + (second ? 10 : 0);
    const int headW = GlyphWidth(base + 8);
    if (n.extra & 0x08) {
        base = second ? 80 : 90;
        if (!second) x += headW / 2;
    }
    // A displaced note shows a longer or shorter value than its chord.
    int displacement = n.options & 3;
    if (n.options & 0x08) displacement = -displacement;
    // With a value code of 3, a displacement of 1 shows 2, or 4 when bit 0x08 reverses it. From 4
    // on just the bare head is drawn here and the group adds the stem.
    const int v = std::clamp(c.ValueCode() - displacement, 0, 7);
    int glyph = base + (v >= 4 ? 8 : v);
    const int upper = (n.links >> 12) & 7;
    if (upper == 1)
        x -= headW;
    else if (upper == 2)
        x += headW;

    int pedal = 0;
    if (const CPedal* p = FirstPedalForString(m_pedals, n.course)) pedal = p->m_halfSteps;
    const int pitch = n.pitch + m_layout.key.m_transposition + pedal;
    int step = m_layout.key.PitchToStep(pitch);
    char sign = m_layout.key.GetAccidentalSign(step, static_cast<BYTE>(pitch));
    if (n.extra & 0x04) RespellNote(m_layout.key, step, sign);
    if (std::abs(step - m_prevStep) == 1) {
        x += second ? -(headW + m_sp / 14) : headW + m_sp / 14;
        if (!otherVoice && v > 2) glyph = base + 8;
    }
    if (v <= 1) x -= headW / 4;
    const int y = m_layout.StepY(step + ((n.extra & 0x02) ? 7 : 0));
    Glyph(glyph, x, y);
    DrawLedgerLines(x, y);
    if (n.extra & 0x20) sign = 0;
    m_noteSign = sign;
    if (sign == 0)
        m_accidentalPending = false;
    else
        DrawAccidental(sign, x, y);
    if (((c.rhythm & nChord::kDot) != 0 && displacement == 0) || (n.options & 0x04)) DrawDot(x, y);
    m_prevStep = step;
    DrawOrnament(c, n, x, y, m_spaceWidth);
    DrawNoteFingering(n, x + headW / 2, y, CSize(headW, m_sp));
    DrawNoteMarking(c, n, x, y, CSize(headW, m_sp));
    DrawNoteLines(n, x + headW / 2, y + (second ? m_sp : -m_sp));
    if ((n.extra & 0x40) && m_tab && n.course < m_tab->GetCourseCount() &&
        n.pitch > m_tab->GetOpenPitch(n.course) + 23) {
        // The course a stopped note is played on, circled, above and below in turn.
        const int cy = m_courseSignBelow ? y + m_sp : y - m_sp;
        m_courseSignBelow = !m_courseSignBelow;
        m_gu.DrawCircledText(CString::FromNumber(n.course + 1), x + headW / 2, cy, m_opt.draw.smallFont);
    }
    if (n.extra & 0x02) {
        const int w = GlyphWidth(244);
        Glyph(244, x - 2 * w, y + w);
    }
    if (n.options & 0x10) {
        // A rest beside the note, at the note's column, clear of the head.
        const int rv = std::clamp(c.ValueCode() + displacement, 0, 7);
        const int k = second ? m_sp : 3 * m_sp;
        int height = 0;
        // A height of 0 leaves the rest at its normal place; a head close enough to meet it there
        // lifts the rest to k plus one space above the head. With a space of 10, a first-voice
        // head 40 below the top line has k 30 and height 20, which puts a rest of value 2 level
        // with the top line.
        if (y - k <= Top() + 2 * m_sp) height = k + 3 * m_sp + Top() - y + (rv > 2 ? m_sp / 2 : 0);
        DrawRestGlyph((c.rhythm & ~7) | rv, entryX, height);
    }
    if (n.extra & 0x80) {
        // The octave companion: the same note an octave higher, small and bare.
        nNotes companion;
        companion.pitch = static_cast<BYTE>(std::min(255, n.pitch + 12));
        companion.course = n.course;
        // Bit 0x10 makes the companion small, and with 0x80 left out it does not draw a companion
        // of its own.
        companion.extra = 0x10;
        companion.options = n.options & nNotes::kSecondVoice;
        CPoint at(entryX, 0);
        const int prev = m_prevStep;
        m_prevStep = -1000;
        // The nested call works out its side from m_secondVoice and the same voice bit, so it must
        // start from the chord's value; given the side already turned over, it would turn it back.
        // m_prevStep is set aside so that neither note shifts the other.
        m_secondVoice = savedSecond;
        DrawNotationNote(c, companion, at, index, false);
        m_secondVoice = second ? 1 : 0;
        m_prevStep = prev;
        if (v > 3 && second) {
            CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, m_spaceWidth / 8), colour));
            m_dc.MoveTo(x + headW / 2, y);
            m_dc.LineTo(x + headW / 2, at.y);
            m_dc.SelectObject(old);
        }
    }
    if (n.options & 0x20) x -= headW;

    // A small note shares its chord's position in the group.
    if (small && !second) x -= m_sp / 4;
    const int rhythm = (c.rhythm & 0x08) | v;
    if (record && (n.extra & 0x01)) {
        // A note of both voices: each group sees it, its own with the value shown.
        m_groups[0].AddHead(index, otherVoice ? c.ValueCode() : rhythm, x, y);
        m_groups[1].AddHead(index, otherVoice ? rhythm : c.ValueCode(), x, y);
    } else if (record) {
        m_groups[otherVoice ? 1 : 0].AddHead(index, rhythm, x, y);
    }
    if (oldFont) m_dc.SelectObject(*oldFont);
    m_secondVoice = savedSecond;
    pos.x = entryX;
    pos.y = y;
    m_dc.SetTextColor(oldColour);
}

void StaffPainter::DrawRestGlyph(int rhythm, int x, int height)
{
    const int v = rhythm & 7;
    int y = Top() + (v == 1 ? 1 : 2) * m_sp - height;
    if (v == 1 || v == 2) x -= m_sp / 2;
    if (m_tabStaff)
        DrawGlyph(100 + v, x, y);
    else
        Glyph(120 + v, x, y);
    if (rhythm & nChord::kDot) DrawDot(x, y);
}

void StaffPainter::DrawRest(nChord& c, int i, int x)
{
    m_lastFlag = -1;
    const COLORREF colour = ChordCode(c) == 1 ? RGB(200, 200, 200) : 0;
    const COLORREF old = m_dc.SetTextColor(colour);
    if (m_tabStaff) {
        if (ChordCode(c) != 3 && (m_tab->m_flagGrouping & 3) != 3) {
            if (m_charKind == 1 || m_charKind == 2) {
                m_tabGroup.AddRest(i, c.rhythm & 0xFF, x, 0);
            } else {
                DrawTabRhythmFlag(&c, x, c.rhythm & 0xFF, m_divisor);
                m_lastFlag = -1;
            }
        }
    } else {
        const int step = m_sp / 2;
        // extraFlags holds a signed count of half spaces here, and the cast to short recovers the
        // sign: 0xFFFE is -2, which with a space of 10 puts the rest 10 lower.
        const int height = static_cast<short>(c.extraFlags) * step;
        const int v = c.ValueCode();
        if (v <= 3) {
            DrawRestGlyph(c.rhythm, x, height);
        } else {
            // Rests with a value code above 3 wait in the first group, to be drawn with the notes
            // around them when FlushGroups runs.
            m_groups[0].AddRest(i, c.rhythm & 0x0F, x, Top() + 2 * m_sp - height);
        }
    }
    m_dc.SetTextColor(old);
}

// Finishes the running groups of both voices: gives them their metrics, lets them draw, and clears
// them for reuse. DrawChord calls it before a new group starts; on tablature it does nothing.
void StaffPainter::FlushGroups()
{
    if (m_tabStaff) return;
    const int base = NoteGlyphBase();
    const int s = GlyphWidth(base + 8);
    const int letter = m_dc.GetTextExtent(CString("l")).cx;
    for (int k = 0; k < 2; ++k) {
        BeamGroup& g = m_groups[k];
        if (g.IsEmpty()) continue;
        // The second group's stems point down and the first's up, unless m_secondVoice turns both
        // over. DrawNotationNote picks its head glyphs by the same rule, so the two must change
        // together.
        const bool down = (k == 1) != (m_secondVoice != 0);
        g.gu = &m_gu;
        g.zoom = m_opt.draw.zoom;
        g.notationMetrics = true;
        g.stemsDown = down;
        g.glyphBase = base + (down ? 10 : 0);
        g.headWidth = s;
        g.unit = std::max(1, s - 1);
        g.stemLength = 3 * s + (m_def && m_def->m_longStems ? g.unit : 0);
        g.letterWidth = letter;
        g.slopeAllowed = m_def && m_def->m_slantedBeams;
        g.colour =
            m_opt.colouredVoices && !m_drawStaff && !m_dc.IsPrinting() ? RGB(150, 150, 150) : Colour(kNoteColour);
        g.baseY = Top() + 2 * m_sp;
        g.ComputeBeamThickness();
        g.FindExtremeHead();
        std::vector<CVoiceGroup>& drawn = m_layout.beams[m_voiceIndex];
        g.beamOwner = m_voice;
        // This is the place g.drawn takes if it is kept below, so it must be read before the push.
        // A group that drew nothing leaves the number to the next one.
        g.beamIndex = static_cast<int>(drawn.size());
        const COLORREF old = m_dc.SetTextColor(g.colour);
        g.Draw(s);
        m_dc.SetTextColor(old);
        if (!g.drawn.IsEmpty()) drawn.push_back(std::move(g.drawn));
        g.Clear();
    }
}
