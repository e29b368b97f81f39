/*
 * Collects the positions of one beat group, then draws them either beamed or as separate glyphs.
 * AddHead and AddRest fill positions in order; Draw relies on thickness and extremeY, which it
 * does not work out itself, so ComputeBeamThickness and FindExtremeHead belong before it. Draw
 * strips outer rests, lets ComputeBeamLine place stem ends and draw stems, copies the result into
 * drawn, and DrawBeams adds beams, hooks, inner rests and the tuplet count. Drawing shifts
 * positions, extremeY and count in place, so a group is filled afresh before it is drawn again.
 */
#include "view/staff/BeamGroup.h"

#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

void BeamGroup::AddHead(int index, int rhythm, int x, int y)
{
    // Only the last position can take another head, so the heads of a chord must be added one
    // after another. The merged position keeps the rhythm of its first head.
    if (!positions.empty() && positions.back().index == index && positions.back().x == x &&
        !positions.back().IsRest()) {
        BeamPosition& p = positions.back();
        ++p.heads;
        p.top = std::min(p.top, y);
        p.bottom = std::max(p.bottom, y);
        return;
    }
    Add(index, rhythm, x, y, 1);
}

void BeamGroup::AddRest(int index, int rhythm, int x, int y)
{
    Add(index, rhythm, x, y, 0);
}

void BeamGroup::Add(int index, int rhythm, int x, int y, int heads)
{
    BeamPosition p;
    p.index = index;
    p.rhythm = rhythm;
    p.x = x;
    // Until ComputeBeamLine sets a real stem end this is the y given, which DrawSingleNote falls
    // back on.
    p.stemEnd = y;
    p.heads = heads;
    p.top = y;
    p.bottom = y;
    positions.push_back(p);
}

int BeamGroup::StemPen() const
{
    return std::max(1, RoundHalfAway(letterWidth * 0.125));
}

void BeamGroup::ComputeBeamThickness()
{
    // With unit 24 this gives 8 in notation and 9 otherwise. The floor of 1 comes before the sign,
    // so a tiny unit still leaves a visible beam in either direction.
    thickness = RoundHalfAway(notationMetrics ? unit / 3.0 : unit / 2.65);
    if (thickness == 0) thickness = 1;
    if (stemsDown) thickness = -thickness;
}

int BeamGroup::GetBeamStep() const
{
    // The distance from one beam to the next, signed like thickness so that further beams stack
    // from the stem end towards the heads. In notation a thickness of 8 gives 14.67, rounded to
    // 15, plus one pixel: 16; a thickness of -8 gives -16.
    int d = RoundHalfAway(((notationMetrics ? 5 : 4) * thickness) / 6.0 + thickness);
    return stemsDown ? d - 1 : d + 1;
}

// Takes half the height difference between the first and last noted positions and damps it when
// steep. With unit 24 and heads at y 200 and 100, the rise of 50 exceeds 24 and becomes 12.5,
// which as 12 no longer exceeds half a unit and stays. A positive slope lowers the first end of
// the beam and raises the last. Notation beams stay level.
void BeamGroup::ComputeSlope()
{
    slope = 0;
    if (!slopeOn || !slopeAllowed || notationMetrics || positions.size() < 2) return;
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(positions.size()); ++i)
        if (!positions[i].IsRest()) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return;
    auto y = [&](int i) { return stemsDown ? positions[i].bottom : positions[i].top; };
    float rise = static_cast<float>(y(first) - y(last)) * 0.5f;
    if (std::abs(static_cast<int>(rise)) > unit) rise *= 0.25f;
    if (std::abs(static_cast<int>(rise)) > unit / 2) rise /= 3.0f;
    slope = rise;
}

void BeamGroup::FindExtremeHead()
{
    // The start values lose to real heads in the comparison; a group of rests alone keeps them.
    extremeY = stemsDown ? 0 : 65535;
    for (const BeamPosition& p : positions) {
        if (p.IsRest()) continue;
        extremeY = stemsDown ? std::max(extremeY, p.bottom) : std::min(extremeY, p.top);
    }
}

int BeamGroup::GetMinValue() const
{
    // Rests count here too, so a long rest inside the group lowers the number of full beams. An
    // empty group gives 255.
    int m = 255;
    for (const BeamPosition& p : positions) m = std::min(m, p.Value());
    return m;
}

int BeamGroup::GetMaxValue() const
{
    int m = 0;
    for (const BeamPosition& p : positions) m = std::max(m, p.Value());
    return m;
}

void BeamGroup::Glyph(int code, int x, int y, COLORREF c)
{
    CDC* dc = gu->m_pDC;
    COLORREF old = dc->SetTextColor(c);
    dc->TextOut(x, y, CString(std::u16string(1, static_cast<char16_t>(code))));
    dc->SetTextColor(old);
}

void BeamGroup::StemLine(int x, int y1, int y2)
{
    CDC* dc = gu->m_pDC;
    CPen old = dc->SelectObject(CPen(PS_SOLID, StemPen(), gu->IsPrinting() ? 0 : colour));
    dc->MoveTo(x, y1);
    dc->LineTo(x, y2);
    dc->SelectObject(old);
}

CVoiceGroup BeamGroup::Beamed(int beams) const
{
    // Takes the positions from firstNoted up to count, inner rests included with a head count of
    // 0. Draw calls it between ComputeBeamLine and DrawBeams, because DrawBeams moves the stem
    // ends past the full beams.
    CVoiceGroup g;
    for (int i = firstNoted; i < count; ++i) {
        const BeamPosition& p = positions[static_cast<size_t>(i)];
        auto* n = new CNoteGroup(p.index, static_cast<BYTE>(p.rhythm), p.x, p.stemEnd);
        n->m_secondFlag = static_cast<BYTE>(p.heads);
        n->m_value = p.top;
        n->m_marker = p.bottom;
        n->m_text = p.text;
        g.Add(n);
    }
    g.m_positions[CVoiceGroup::kBeamY] = beamY;
    g.m_positions[CVoiceGroup::kBeams] = beams;
    g.m_positions[CVoiceGroup::kFirstNoted] = firstNoted;
    g.m_positions[CVoiceGroup::kStemsDown] = stemsDown ? 1 : 0;
    g.m_slope = slope;
    g.m_stemLength = stemLength + (extraBeam ? unit : 0);
    g.m_stemData[0] = thickness;
    g.m_stemData[1] = GetBeamStep();
    return g;
}

void BeamGroup::Draw(int s)
{
    drawn.RemoveAll();
    headWidth = s;
    count = static_cast<int>(positions.size());
    // Taken before the outer rests are trimmed, so those rests still influence both limits.
    minValue = GetMinValue();
    maxValue = GetMaxValue();
    if (count == 0) return;
    if (count == 1 && positions[0].Value() < 4) return;
    // A pair is beamed only when both values are 4 or more; otherwise each is drawn alone, and
    // drawn stays empty.
    if (count == 2 && (positions[0].Value() < 4 || positions[1].Value() < 4)) {
        DrawSingleNote(0);
        DrawSingleNote(1);
        return;
    }
    ComputeSlope();
    // Trailing rests are drawn at once and cut from count, so the last position left is a note.
    // That also guarantees that SkipLeadingRests stops inside the group.
    while (count > 0 && positions[count - 1].IsRest()) {
        DrawRest(count - 1);
        --count;
    }
    if (count == 0) return;
    firstNoted = SkipLeadingRests();
    // Each value step above 4 moves the beam a third of a head width further from the heads to
    // make room for more beams: with s 12 and maxValue 6 it moves by 8.
    for (int threshold : {4, 5, 6})
        if (maxValue > threshold) extremeY += stemsDown ? s / 3 : -(s / 3);
    if (count - firstNoted > 1) {
        std::optional<CDrawGroupScope> group;
        // The scope lasts to the end of this branch, so stems, beams, inner rests and the tuplet
        // count all fall inside the one group.
        if (beamOwner) group.emplace(*gu->m_pDC, DrawGroup{"beam", beamOwner, beamIndex});
        beamY = ComputeBeamLine(extremeY);
        drawn = Beamed(extraBeam + minValue - 3);
        DrawBeams();
    } else {
        DrawSingleNote(firstNoted);
    }
}

int BeamGroup::SkipLeadingRests()
{
    int i = 0;
    while (i < count && positions[i].IsRest()) {
        DrawRest(i);
        ++i;
    }
    return i;
}

int BeamGroup::ComputeBeamLine(int extreme)
{
    // The extra beam lengthens this group's stems only: a later group starts
    // again from the staff's stem length.
    const int length = stemLength + (extraBeam ? unit : 0);
    int by = stemsDown ? extreme + length : extreme - length;
    const int w = StemPen();
    // Moves x from the head's origin to its stem. With head width 12 and pen 2, a stem goes to 11
    // when up and 1 when down; with glyphBase below 100 it goes to 5 or 7, near the middle of the
    // head.
    for (BeamPosition& p : positions) {
        if (glyphBase < 100) p.x += stemsDown ? headWidth / 2 : -(headWidth / 2);
        p.x += stemsDown ? w / 2 : headWidth - w / 2;
    }
    const int n = count - firstNoted;
    // The ends lie slope below and slope above the base line: with slope 12 and four positions r
    // is 8, so y1 is by + 12 and y2 is by - 12. Positions between are placed by their x, not by
    // their number.
    const float r = n > 1 ? 2 * slope / static_cast<float>(n - 1) : 0.0f;
    BeamPosition& first = positions[firstNoted];
    BeamPosition& last = positions[count - 1];
    const int y1 = RoundHalfAway(by + slope);
    const int y2 = RoundHalfAway(by + slope - static_cast<float>(n - 1) * r);
    for (int i = firstNoted; i < count; ++i) {
        BeamPosition& p = positions[i];
        if (i == firstNoted)
            p.stemEnd = y1;
        else if (i == count - 1)
            p.stemEnd = y2;
        else if (last.x == first.x)
            p.stemEnd = y1; // positions on one x share the first stem end
        else
            p.stemEnd = y1 + MulDiv(y2 - y1, p.x - first.x, last.x - first.x);
    }
    for (int i = firstNoted; i < count; ++i) {
        const BeamPosition& p = positions[i];
        if (p.IsRest() || p.Value() <= 3) continue;
        // The stem runs through the whole chord to the head farthest from the beam. In notation it
        // stops one pen width short of that head's y.
        int to = stemsDown ? std::min(p.top, p.bottom) + w : std::max(p.top, p.bottom) - w;
        if (!notationMetrics) to = stemsDown ? p.top : p.bottom;
        StemLine(p.x, p.stemEnd, to);
    }
    frame = SegmentFrame(first.x, first.stemEnd, last.x, last.stemEnd);
    return by;
}

void BeamGroup::DrawBeams()
{
    const int n = extraBeam + minValue - 3;
    const int d = GetBeamStep();
    SegmentFrame f = frame;
    for (int k = 0; k < n; ++k) {
        gu->FillPenShape(colour, f, thickness, true);
        f.y1 += d;
        f.y2 += d;
        f.Update();
    }
    // Steps over the full beams, so that partial beams and hooks start on the next free level.
    for (int i = firstNoted; i < count; ++i)
        positions[i].stemEnd = notationMetrics ? positions[i].stemEnd + n * d : positions[i].stemEnd + n * d;
    for (int i = firstNoted; i < count; ++i) {
        BeamPosition& p = positions[i];
        if (p.IsRest()) {
            DrawRest(i);
            // A rest shorter than the full beams breaks the partial beams, so the note before it
            // gets a hook towards the rest.
            if (minValue < p.Value() && i > firstNoted) DrawBeamHook(i - 1, 1, false);
            continue;
        }
        const int v = p.Value();
        if (v <= minValue) continue;
        if (i == firstNoted) {
            // The next position draws the beams it shares with this one, so a hook here is needed
            // only when this note has more.
            if (i + 1 < count && !positions[i + 1].IsRest() && v <= positions[i + 1].Value()) continue;
            DrawBeamHook(i, v - minValue, false);
        } else if (i == count - 1) {
            const int vp = positions[i - 1].Value();
            const int m = std::min(vp, v);
            if (m - minValue > 0) DrawBeamsBetween(i, m - minValue);
            if (v - vp > 0) DrawBeamHook(i, v - vp, true);
        } else {
            const int vp = positions[i - 1].Value();
            const int m = std::min(vp, v);
            const int k = m - minValue;
            if (k > 0) DrawBeamsBetween(i, k);
            const int dv = v - vp;
            // Extra beams become a left hook only if the next value is smaller; otherwise the next
            // position joins them. In 4, 6, 5 the middle note gets two left hooks, and the 5 then
            // draws one beam back to it.
            if (dv > 0 && positions[i + 1].Value() < v) DrawBeamHook(i, dv, true);
            if (positions[i - 1].IsRest() && k > 0) DrawBeamHook(i, k, false);
        }
    }
    if (divisor != 2 && maxValue > 3) DrawGroupCount();
}

void BeamGroup::DrawBeamsBetween(int i, int k)
{
    BeamPosition& a = positions[i - 1];
    const BeamPosition& b = positions[i];
    if (a.IsRest()) return;
    const int d = GetBeamStep();
    int ya = a.stemEnd, yb = b.stemEnd;
    for (int j = 0; j < k; ++j) {
        gu->FillPenShape(colour, SegmentFrame(a.x, ya, b.x, yb), thickness, true);
        ya += d;
        yb += d;
        a.stemEnd += d;
    }
}

void BeamGroup::DrawBeamHook(int i, int k, bool left)
{
    const BeamPosition& p = positions[i];
    const int d = GetBeamStep();
    const double len = frame.Length();
    const double ux = len > 0 ? (frame.x2 - frame.x1) / len : 1.0;
    const double uy = len > 0 ? (frame.y2 - frame.y1) / len : 0.0;
    const int hx = RoundHalfAway(ux * headWidth), hy = RoundHalfAway(uy * headWidth);
    // Skips the levels already filled by shared beams: with minValue 4, value 6 and one hook, the
    // hook starts one step in. Hooks follow the direction of the main beam, and a left hook starts
    // a head width back so that it ends at the stem.
    int x = p.x, y = p.stemEnd + (p.Value() - minValue - k) * d;
    if (left) {
        x -= hx;
        y -= hy;
    }
    for (int j = 0; j < k; ++j) {
        gu->FillPenShape(colour, SegmentFrame(x, y, x + hx, y + hy), thickness, true);
        y += d;
    }
}

void BeamGroup::DrawSingleNote(int i)
{
    const BeamPosition& p = positions[i];
    if (p.IsRest()) {
        DrawRest(i);
        return;
    }
    const int code = p.Value() + glyphBase;
    int y = stemsDown ? std::max(p.top, p.bottom) : std::min(p.top, p.bottom);
    if (y == 0) y = p.stemEnd;
    Glyph(code, p.x, y, colour);
    // ComputeBeamLine has not run for a lone note, so p.x is still the head's origin and the
    // line's side is chosen here.
    if (!notationMetrics && p.heads >= 2) StemLine(stemsDown ? p.x : p.x + headWidth, p.top, p.bottom);
}

void BeamGroup::DrawRest(int i)
{
    BeamPosition& p = positions[i];
    const int code = (notationMetrics ? 120 : 100) + p.Value();
    int y = notationMetrics ? p.top : baseY;
    // A y of 0 counts as unset and falls back to baseY.
    if (y == 0) y = baseY;
    p.bottom = y;
    Glyph(code, p.x, y, colour);
    if (p.rhythm & 8) Glyph(notationMetrics ? 154 : 245, p.x + headWidth, y, colour);
}

int BeamGroup::TupletNumber() const
{
    // Counted in the group's most frequent value: a sextuplet beamed as an
    // eighth and four sixteenths still reads 6, not the count of its notes.
    std::map<int, int> uses;
    int length = 0;
    for (int i = firstNoted; i < count; ++i) {
        // A value's length halves with each step: 4 is 96 and 5 is 48. An eighth and four
        // sixteenths make 288, or six of the commonest value, so with divisor 3 the number is 6.
        length += 1536 >> positions[size_t(i)].Value();
        if (positions[size_t(i)].rhythm & 8) length += (1536 >> positions[size_t(i)].Value()) / 2;
        ++uses[positions[size_t(i)].Value()];
    }
    int common = 0, most = 0;
    for (const auto& [value, n] : uses)
        if (n >= most) common = value, most = n;
    const int units = length / (1536 >> common);
    return units > 0 && length % (1536 >> common) == 0 && units % divisor == 0 ? units : divisor;
}

void BeamGroup::DrawGroupCount()
{
    if (count - firstNoted == 2) return;
    const int n = TupletNumber();
    CDC* dc = gu->m_pDC;
    // The offset is 12 tenths of a millimetre scaled by zoom, 28 pixels at 600 dpi and 100 per
    // cent. Its sign puts bracket and number on the side of the beam away from the heads.
    int h = MulDiv(MulDiv(12, zoom, 100), gu->LogPixelsY(), 254);
    if (!stemsDown) h = -h;
    const BeamPosition& a = positions[firstNoted];
    const BeamPosition& b = positions[count - 1];
    int y1 = beamY + h / 4, y2 = beamY + h / 4;
    if (!notationMetrics) {
        y1 += RoundHalfAway(slope);
        y2 -= RoundHalfAway(slope);
    }
    gu->DrawLigature(false, h, colour, a.x, y1, b.x, y2);
    gu->DrawFontText(a.x + (b.x - a.x) / 2 - headWidth / 2, beamY + h, CString::FromNumber(n), 8, 0, colour,
                     stemsDown ? TA_CENTER | TA_TOP : TA_CENTER | TA_BOTTOM);
    (void)dc;
}
