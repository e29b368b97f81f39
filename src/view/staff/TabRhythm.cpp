// Rhythm signs above a tablature staff: a chord's flag and when it repeats,
// what a finished group shows (flags, beams or the tuplet curve), and the
// brackets of tuplets of unbeamed values.
#include <algorithm>

#include "view/fonts/FontRecordDraw.h"
#include "view/staff/StaffPainter.h"

namespace {

int Half(int v)
{
    return v / 2;
}

int ChordCode(const nChord& c)
{
    return (c.flags >> 8) & 15;
}

// The strokes of a value's single flag beside its stem: over the staff one
// for the half and one more for each shorter value; under it (character
// kind 2) one for the eighth, as on a stem-down note.
int FlagStrokes(int v, int charKind)
{
    return std::max(0, v - (charKind == 2 ? 3 : 1));
}

} // namespace

void StaffPainter::SetupTabGroup()
{
    BeamGroup& g = m_tabGroup;
    g.gu = &m_gu;
    g.zoom = m_opt.draw.zoom;
    g.notationMetrics = false;
    g.stemsDown = false;
    g.headWidth = m_sp / 2;
    g.unit = std::max(1, g.headWidth - 1);
    g.stemLength = m_tab->ScaleForFlagStyle(m_sp) / 2;
    g.letterWidth = std::max(8, m_gu.ScaleY(20) * 8);
    g.beamStyle = m_beamStyle;
    g.ComputeBeamThickness();
    g.baseY = m_layout.flagBaseline;
}

bool StaffPainter::DrawTabFlagIfNeeded(nChord& c, int x)
{
    const int code = ChordCode(c);
    if (code == 3 || (m_tab->m_flagGrouping & 3) == 3) return false;
    const int rhythm = c.rhythm & 0xFF;
    // Every chord joins the group; the flush decides what the group shows.
    m_tabGroup.AddHead(m_index, rhythm, x, 0);
    m_tabGroup.positions.back().top = 0;
    m_tabGroup.positions.back().bottom = 65535;
    if (m_charKind != 0) return false;
    if (code != 2 && rhythm == m_lastFlag) return false;
    return DrawTabRhythmFlag(&c, x, rhythm, m_divisor);
}

bool StaffPainter::DrawTabRhythmFlag(const nChord* c, int x, int r, int d)
{
    const int v = r & 7;
    if (c && ChordCode(*c) == 4 && m_tab->m_flagOption) return false;
    // Beamed values inside a tuplet get their sign from the group's beams.
    if (v >= 4 && m_beamStyle == 1 && m_divisor != 2) return false;
    int glyph = m_tab->GetTextBaseline(v);
    int y = m_layout.flagBaseline;
    if (c && c->notes.IsEmpty()) {
        if ((m_tab->m_baroqueOptions & 2) && (!m_lastChord || ChordCode(*m_lastChord) != 5)) {
            glyph = 100 + v;
            y -= m_sp;
        }
        m_lastFlag = -1;
    }
    if (m_charKind == 2) y -= m_tabGroup.unit;
    if ((m_charKind == 1 || m_charKind == 2 || m_beamStyle != 0) && !m_tab->m_showAllFlags) {
        const bool repeated = (!c || ChordCode(*c) != 2) && r == m_lastFlag;
        if (repeated && (m_beamStyle == 0 || (v < 4 && d != 2))) return false;
        if (repeated && m_charKind == 0 && d == 2) return false;
    }
    // Over Italian tablature the flag stands clear of the chord's basses.
    if (m_tab->m_style == CTabInstrument::styleItalian && m_bassCount > 0 && c == m_bassChord)
        y = std::min(y, m_bassTop - std::max(1, m_sp / 4));
    const UINT old = m_dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    const COLORREF oldColour = m_dc.SetTextColor(Colour(kFlagColour));
    CDrawGroupScope group(m_dc, DrawGroup{"flag", c, v});
    const CSize space = DrawGlyph(glyph, x, y);
    m_lastFlag = r;
    int xd = x;
    if (r & nChord::kDot) {
        if (glyph == 170 || glyph == 130) xd += Half(m_sp);
        xd += m_sp / 5 + space.cx;
        DrawGlyph(240, xd, m_charKind == 2 ? y + Half(m_sp) : y);
    }
    if (d != 2 && m_charKind == 0 && m_beamStyle == 0)
        m_gu.DrawNumber(x, y - m_tab->ScaleForFlagStyle(space.cx), d, -9);
    if (c && ChordCode(*c) == 5) {
        // A curve under the flag from the chord before.
        const int yl = m_layout.flagBaseline + MulDiv(m_sp, 1, 4);
        const int from = m_prevChordX > -100000 ? m_prevChordX : m_left;
        m_gu.DrawLigature(false, MulDiv(m_sp, 3, 4), 0, from, yl, xd + (m_charKind != 0 ? m_columnWidth : 0), yl);
    }
    m_dc.SetTextAlign(old);
    m_dc.SetTextColor(oldColour);
    return true;
}

void StaffPainter::FlushTabGroup()
{
    BeamGroup& g = m_tabGroup;
    if (!m_tabStaff || g.IsEmpty()) {
        g.Clear();
        return;
    }
    const int d = m_divisor;
    // The group's flags stand for its own chords.
    auto chordAt = [&](const BeamPosition& p) -> const nChord* {
        return p.index >= 0 && p.index < m_count ? m_voice->GetAt(p.index) : nullptr;
    };
    auto end = [&] {
        if (m_charKind != 0) m_lastFlag = -1;
        g.Clear();
    };
    if (m_charKind == 0 && m_beamStyle == 0) return end();
    if (g.positions.size() == 2) {
        const int a = g.positions[0].Value(), b = g.positions[1].Value();
        if (a != b && !(a >= 4 && b >= 4))
            for (const BeamPosition& p : g.positions) DrawTabRhythmFlag(chordAt(p), p.x, p.rhythm, d);
    }
    if ((m_charKind == 0 || m_charKind == 3) && (m_beamStyle == 0 || d == 2)) return end();
    if (m_groupChords <= 1) {
        const BeamPosition& p = g.positions.front();
        DrawTabRhythmFlag(chordAt(p), p.x, p.rhythm, d);
    } else {
        DrawTabBeamGroup(d);
    }
    end();
}

void StaffPainter::DrawTabBeamGroup(int d)
{
    BeamGroup& g = m_tabGroup;
    if (g.positions.size() < 2 || g.positions[0].Value() < 4) return;
    const int base = m_layout.flagBaseline;
    const int line = base - m_sp / 4;
    g.minValue = g.GetMinValue();
    g.maxValue = g.GetMaxValue();
    if (d != 2 && m_beamStyle == 2) {
        DrawTabTupletCurve(d);
        m_tuplet.Clear();
        return;
    }
    // Under the staff (character kind 2) the stems hang from where a single
    // flag hangs and the beams join their feet.
    const bool down = m_charKind == 2;
    g.stemsDown = down;
    g.ComputeBeamThickness();
    const int top = down ? base - g.unit : line;
    int beamY = line - g.stemLength;
    if (down) {
        // As long as a single flag's stem: three spaces of the flag font.
        CFont old = m_dc.SelectObject(CreateScaledNotationFont(m_tab->m_flagFont, m_dc, m_opt.draw.zoom));
        beamY = top + 3 * m_dc.GetTextExtent(CString(" ")).cx;
        m_dc.SelectObject(old);
    }
    const COLORREF colour = Colour(kFlagColour);
    std::vector<CVoiceGroup>& drawn = m_layout.beams[m_voiceIndex];
    CDrawGroupScope group(m_dc, DrawGroup{"beam", m_voice, static_cast<int>(drawn.size())});
    CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, m_gu.ScaleY(20)), colour));
    for (BeamPosition& p : g.positions) {
        m_dc.MoveTo(p.x, top);
        m_dc.LineTo(p.x, beamY);
        p.stemEnd = beamY;
        if (p.rhythm & 8) DrawGlyph(245, p.x + m_sp / 2, down ? top + Half(m_sp) : line);
    }
    m_dc.SelectObject(old);
    g.count = static_cast<int>(g.positions.size());
    // As many beams as the value's single flag has strokes: full beams for
    // the shortest common value, hooks for the rest.
    const int n = FlagStrokes(g.minValue, m_charKind);
    const int step = g.GetBeamStep();
    g.firstNoted = 0;
    g.beamY = beamY;
    drawn.push_back(g.Beamed(n));
    SegmentFrame f(g.positions.front().x, beamY, g.positions.back().x, beamY);
    for (int k = 0; k < n; ++k) {
        m_gu.FillPenShape(colour, f, g.thickness, true);
        f.y1 += step;
        f.y2 += step;
        f.Update();
    }
    for (size_t i = 0; i < g.positions.size(); ++i) {
        const BeamPosition& p = g.positions[i];
        for (int k = n; k < FlagStrokes(p.Value(), m_charKind); ++k) {
            const int y = beamY + k * step;
            const bool left = i + 1 == g.positions.size();
            const int x1 = left ? p.x - g.headWidth * 2 : p.x;
            m_gu.FillPenShape(colour, SegmentFrame(x1, y, x1 + g.headWidth * 2, y), g.thickness, true);
        }
    }
    // A beamed tuplet shows its number over the beam.
    if (d != 2) {
        g.divisor = d;
        g.beamY = beamY;
        g.firstNoted = 0;
        const nChord* last = g.positions.back().index >= 0 && g.positions.back().index < m_count
                                 ? m_voice->GetAt(g.positions.back().index)
                                 : nullptr;
        CDrawGroupScope group(m_dc, DrawGroup{"tuplet", last, d});
        g.DrawGroupCount();
    }
    m_tuplet.Clear();
}

void StaffPainter::DrawTabTupletCurve(int d)
{
    const BeamGroup& g = m_tabGroup;
    const bool same = g.minValue == g.maxValue;
    const int h = m_sp / 3 + g.baseY + (same ? Half(m_sp) : -2 * m_sp);
    const size_t n = g.positions.size();
    m_gu.DrawTupletArc(-m_sp, d, g.positions[n - 2].Value(), g.positions[n - 1].Value(), g.positions.front().x, h,
                       g.positions.back().x, h);
}

int StaffPainter::TrackTuplet(const nChord& c, int x)
{
    // The brackets stand over the flags, or under them below the staff.
    const int y = m_charKind == 2 ? m_layout.flagBaseline + 3 * m_sp : m_layout.flagBaseline - 3 * m_sp;
    TupletTracker& t = m_tuplet;
    const int d = c.TupletInfo();
    if (d == 2) {
        // An ordinary chord closes an open tuplet one mean chord spacing before it.
        if (t.startX) CloseTuplet(c, x - (x - t.startX) / std::max(1, t.count));
        t.Clear();
        return 0;
    }
    ++t.count;
    t.divisor = d;
    const int ticks = c.DurationTicks();
    if (t.target == 0) {
        if (t.reference == 0) t.reference = c.ValueCode();
        t.target = ticks * d;
        t.accumulated = ticks;
        t.startX = x;
        t.extremeY = y;
        return 0;
    }
    if (!t.startX) return 0;
    t.accumulated += ticks;
    if (c.ValueCode() > t.reference)
        t.target = ticks * d;
    else
        t.reference = c.rhythm & 15;
    if (t.accumulated >= t.target) {
        CloseTuplet(c, x);
        t.Clear();
        return 1;
    }
    t.extremeY = m_charKind == 2 ? std::max(t.extremeY, y) : std::min(t.extremeY, y);
    return 0;
}

void StaffPainter::CloseTuplet(const nChord& closing, int endX)
{
    const TupletTracker& t = m_tuplet;
    if (!t.startX || !t.extremeY) return;
    // Beamed values take their number from the beams.
    if (closing.notes.IsEmpty() || t.reference > 3) return;
    const int hook = m_charKind == 2 ? -Half(m_sp) : Half(m_sp);
    const int y = t.extremeY - hook;
    CDrawGroupScope group(m_dc, DrawGroup{"tuplet", &closing, t.divisor});
    m_gu.DrawTupletBracket(hook, t.divisor, false, t.startX + Half(m_sp), y, endX + Half(m_sp), y);
}

void StaffPainter::DropOpenTuplet()
{
    if (m_lastChord && (m_lastChord->TupletInfo() != 2 || ((m_lastChord->flags >> 4) & 7) == 2)) m_tuplet.Clear();
}
