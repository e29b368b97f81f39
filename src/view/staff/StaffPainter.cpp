/*
 * Draws one staff of a system, a voice at a time, and records where its parts came to lie. Draw
 * settles the spacing, runs DrawContent for the shown voices, the second voice before the first,
 * and hands the finished layout to the context's recorder even when a pass threw. Each pass fills
 * its column table and finds the marked range, then DrawStaffLines measures and paints the staff,
 * and only then are the chords walked. The order matters because spacing, line count, staff top
 * and flag baseline are members that the later steps read. Where lyrics or captions occur, a bare
 * copy of the painter first draws into a bounds context to find the ink they must clear.
 */
#include "view/staff/StaffPainter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "document/settings/PageSettings.h"
#include "framework/gdi/GlyphService.h"
#include "model/score/StaffCounts.h"
#include "view/fonts/FontRecordDraw.h"

namespace {

// The key that lies a number of semitones from another: sharps count 0-6 as
// C G D A E B F#, flats as C F Bb Eb Ab Db Gb.
void TransposeKeyForDisplay(CKey& key, int semitones)
{
    const int count = std::clamp(key.m_count, 0, 7);
    // A fifth up is 7 semitones and a fifth down is 5 up, so the tonic follows from the count.
    // Three flats give 15 % 12 = 3; two semitones higher is 5, which the tables turn into one
    // flat.
    const int tonic = key.m_flats ? (5 * count) % 12 : (7 * count) % 12;
    // The second modulo lifts negative results: C lowered by 3 gives -3, then 9, a key of three
    // sharps.
    const int pc = ((tonic + semitones) % 12 + 12) % 12;
    // Indexed by semitones above C. One spelling stands for each pitch, with at most six signs, so
    // seven sharps transposed by an octave come back as five flats.
    static constexpr int kCount[12] = {0, 5, 2, 3, 4, 1, 6, 1, 4, 3, 2, 5};
    static constexpr int kFlats[12] = {0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0};
    key.m_count = kCount[pc];
    key.m_flats = kFlats[pc];
}

// Compares bits 32-47 of the key with bits 48-63 and takes equal halves for the last system. A key
// of 0 passes too, so a staff drawn without a position is spaced like a last line.
bool IsLastSystem(ULONGLONG positionKey)
{
    const DWORD high = static_cast<DWORD>(positionKey >> 32);
    return (high & 0xFFFF) == (high >> 16);
}

// Walks back from the end to the last ordinary chord, so closing bar lines and empty slots do not
// count. The result is that chord's end counted from baseTick, or 0 for a voice without chords,
// which ProportionalSpacing::For takes as nothing to spread. It relies on the slots standing in
// time order.
unsigned EndTick(const nChordArray& voice, int baseTick)
{
    for (int i = voice.GetSize() - 1; i >= 0; --i) {
        const nChord* c = voice.GetAt(i);
        if (c && c->IsOrdinary())
            return static_cast<unsigned>(std::max(0, c->startTick - baseTick + c->DurationTicks()));
    }
    return 0;
}

// The tick of the first chord of the voices.
int FirstTick(const CVoicesArray& voices)
{
    // -1 stands for no chord found yet, since 0 is a valid start tick. Only the first ordinary
    // chord of each voice is compared.
    int first = -1;
    for (const nChordArray* v : voices.voices) {
        if (!v) continue;
        for (const nChord* c : *v)
            if (c && c->IsOrdinary()) {
                first = first < 0 ? c->startTick : std::min(first, c->startTick);
                break;
            }
    }
    return std::max(0, first);
}

// A sign of the music font by its code point.
const GlyphInfo* MusicSign(char32_t codepoint)
{
    // Built once, at the first call. emplace keeps the entry already there, so a code point found
    // in several fonts is taken from Notation before TabFlags and Ornament. The map holds bare
    // pointers, so the glyph service must keep its records in place.
    static const std::map<char32_t, const GlyphInfo*> signs = [] {
        std::map<char32_t, const GlyphInfo*> m;
        const GlyphService& glyphs = GlyphService::Instance();
        for (MusicFont font : {MusicFont::Notation, MusicFont::TabFlags, MusicFont::Ornament})
            for (int code : glyphs.Codes(font))
                if (const GlyphInfo* g = glyphs.Find(font, code); g && g->kind == GlyphInfo::Kind::Smufl)
                    m.emplace(g->codepoint, g);
        return m;
    }();
    const auto it = signs.find(codepoint);
    return it == signs.end() ? nullptr : it->second;
}

// Lyrics and words, which stand clear of the notes and signs.
bool HasClearedTexts(const CVoicesArray& voices)
{
    for (const nChordArray* v : voices.voices) {
        if (!v) continue;
        for (const nChord* c : *v) {
            if (!c) continue;
            for (const CMetaEvent* e : c->events.items())
                if (e && (e->type == MetaType::Lyric || e->type == MetaType::Caption) && !e->text.IsEmpty())
                    return true;
        }
    }
    return false;
}

// Counts the columns taken by slots that are not chords: two plain bar lines and a repeat bar make
// 4. Empty slots count nothing.
int EventColumns(const nChordArray& voice)
{
    int n = 0;
    for (const nChord* c : voice) {
        if (!c || c->IsOrdinary()) continue;
        n += c->IsRepeatBar() ? 2 : 1;
    }
    return n;
}

} // namespace

// Resolution, printing flag and page size are copied from the real context, so that fonts and
// lengths scale in the measurement as they will in the painting.
SignBoundsDC::SignBoundsDC(CDC& measure)
    : CBoundsDC(measure.GetDeviceCaps(LOGPIXELSX), measure.GetDeviceCaps(LOGPIXELSY), measure.IsPrinting(),
                CSize(measure.GetDeviceCaps(HORZRES), measure.GetDeviceCaps(VERTRES)), &measure)
{
}

// A single music sign is measured by its own outline instead of its text box alone. The alignment
// mask lets through only left-aligned baseline text, because the box is worked out with ref as the
// glyph's origin; other text and unknown signs take the base class's way.
void SignBoundsDC::DoTextOut(CPoint ref, const CString& text, const LOGFONT& font)
{
    // The music font draws one sign a call, on its baseline.
    if (text.GetLength() == 1 && font.lfFaceName == CString(GlyphService::BravuraFace()) &&
        (CurrentState().textAlign & (TA_CENTER | TA_RIGHT | TA_BOTTOM | TA_BASELINE)) == TA_BASELINE)
        if (const GlyphInfo* g = MusicSign(text.str()[0])) {
            // Music fonts of the SMuFL standard make the em four staff spaces. A font height of
            // -40 gives a space of 10, so a sign with top 2.5 reaches 25 units above the baseline.
            const double space = std::fabs(static_cast<double>(font.lfHeight)) / 4;
            // Floor on the near sides and ceil on the far ones round outward, so the box does not
            // cut off ink.
            AddSign(CRect(static_cast<int>(std::floor(ref.x + g->left * space)),
                          static_cast<int>(std::floor(ref.y - g->top * space)),
                          static_cast<int>(std::ceil(ref.x + g->right * space)),
                          static_cast<int>(std::ceil(ref.y - g->bottom * space))),
                    TextBox(ref, text, font));
            return;
        }
    CBoundsDC::DoTextOut(ref, text, font);
}

// Starts a trial drawing that must leave no trace. The page's clef carry is copied for the
// destructor to put back, and m_outer is taken before this object becomes current.
MeasuringDraw::MeasuringDraw() : m_outer(Current())
{
    if (ClefCarry* carry = ClefCarry::Current()) m_carry = *carry;
    if (m_outer) {
        // A trial inside another goes on from the outer one's footnote number, not from the page's
        // counter.
        m_numbered = m_outer->m_numbered;
        m_nextFootnote = m_outer->m_nextFootnote;
    } else if (const CPageDlg* page = GetActivePageSettings()) {
        m_numbered = true;
        m_nextFootnote = page->m_footnoteCounter;
    }
    Current() = this;
}

// Puts back the outer trial and the saved clef carry, also when the drawing threw. Trials must
// therefore end in the reverse order of their start, as scoped objects do.
MeasuringDraw::~MeasuringDraw()
{
    Current() = m_outer;
    if (ClefCarry* carry = ClefCarry::Current()) *carry = m_carry;
}

MeasuringDraw*& MeasuringDraw::Current()
{
    // One slot a thread, so a trial on one thread does not show on another.
    thread_local MeasuringDraw* current = nullptr;
    return current;
}

// The staff's owner goes before the definition of the place, and the staff's own tab instrument
// before the definition's. Both pointers are borrowed and m_tab may point into m_def, so the
// definition must outlive the painter. Either may stay null; Draw gives up when m_tab does.
StaffPainter::StaffPainter(const CClef& staff, CDC& dc, const CPageDlg* page, const StaffPlace& place)
    : m_staff(staff), m_place(place), m_dc(dc), m_page(page), m_opt(PageDrawOptionsFor(page, dc)),
      m_gu(&dc, &m_opt.draw)
{
    m_def = staff.GetOwner() ? staff.GetOwner() : place.definition;
    m_tab = staff.GetTabInstrument();
    if (!m_tab && m_def) m_tab = &m_def->m_tab;
}

// Fills one x a slot, then the right edge. In proportional spacing a chord stands midway between
// its place by time and its place by equal columns: with cw 40 and ppt 0.5, slot 2 at 96 ticks
// after baseTick lies (48 + 80) / 2 = 64 right of the running start. The running start moves on
// after bars and other special slots.
void StaffPainter::LayoutColumns(const nChordArray& voice, int left, int right, int cw, bool proportional, float ppt,
                                 bool barSpacing, std::vector<int>& table, int baseTick)
{
    table.clear();
    table.reserve(static_cast<size_t>(voice.GetSize()) + 1);
    const int half = barSpacing ? cw / 2 : 0;
    int running = left;
    int lastX = left;
    for (int i = 0; i < voice.GetSize(); ++i) {
        const nChord* c = voice.GetAt(i);
        int x;
        if (!c) {
            // An empty slot stands half a column after the last filled one. lastX does not move
            // here, so several empty slots in a row share one x.
            x = lastX + cw / 2;
        } else {
            int base = cw * i;
            if (proportional)
                base =
                    static_cast<int>(static_cast<float>(c->startTick - baseTick) * ppt + static_cast<float>(cw * i)) /
                    2;
            // x is taken before running grows, so the extra room after a bar shifts only the slots
            // that follow.
            x = base + running;
            if (c->IsBarLine())
                running += half;
            else if (c->IsSpecial())
                running += cw / 2;
            // A repeat bar is wider: it moves itself one column right and the following slots with
            // it.
            if (c->IsRepeatBar()) {
                running += cw;
                x += cw;
            }
            lastX = x;
        }
        table.push_back(x);
    }
    table.push_back(right);
}

std::optional<ProportionalSpacing> ProportionalSpacing::For(const CVoicesArray& voices, const CInstrumentDlg* def,
                                                            int width, int systemColumns, ULONGLONG positionKey,
                                                            const PageDrawOptions& opt, int logPixelsX)
{
    if (!opt.hasPage || !opt.proportional || systemColumns <= 1) return std::nullopt;
    int available = width;
    // Example with natural columns of 30 and a width of 1000: 10 columns need 300 and stay so,
    // while 26 need 780, more than three quarters, and are stretched to 1000.
    if (IsLastSystem(positionKey)) {
        // A short last line keeps natural columns unless it would fill most of the width.
        available = systemColumns * MulDiv(opt.fixedColumnWidth, logPixelsX, 254);
        if (available > MulDiv(width, 3, 4)) available = width;
    }
    ProportionalSpacing p;
    // The early return for one column or fewer also keeps this division from a zero divisor.
    p.columnWidth = available / systemColumns;
    p.barSpacing = def && def->m_showBarLines;
    int reserved = 0;
    unsigned endTick = 0;
    // One base tick and one scale serve all voices, the longest setting the scale, so that the
    // voices of a staff keep the same time.
    p.baseTick = FirstTick(voices);
    for (const nChordArray* v : voices.voices) {
        if (!v) continue;
        // The room held back here is a full column for a bar line, but LayoutColumns halves the
        // time share, so half of it reaches the line. That pays for the half column LayoutColumns
        // adds after the bar.
        if (p.barSpacing) reserved = std::max(reserved, p.columnWidth * EventColumns(*v));
        endTick = std::max(endTick, EndTick(*v, p.baseTick));
    }
    // Voices without a chord have no time to spread over.
    if (endTick == 0) return std::nullopt;
    // With 1000 available, 200 reserved and an end tick of 1600, a tick takes 0.5 pixel before
    // LayoutColumns halves it.
    p.pixelsPerTick = static_cast<float>(available - reserved) / static_cast<float>(endTick);
    return p;
}

// Returns false when the staff has no instrument or a voice pass threw. Otherwise, and after a
// failed pass as well, rect.bottom comes back as the bottom of the staff as laid out.
bool StaffPainter::Draw(CVoicesArray& voices, CRect& rect, int labelWidth, const CKey& key, int columnWidth)
{
    const CClef& s = m_staff;
    m_gu.m_zoom = m_opt.draw.zoom;
    m_layout = StaffLayout();
    m_layout.staff = &s;
    m_layout.definition = m_def;
    m_layout.tab = m_tab;
    // Set before StartClef is asked, which finds the definition's staff through this key.
    m_layout.positionKey = m_place.positionKey;
    m_layout.rect = rect;
    m_layout.indent = labelWidth;
    m_layout.tablature = s.m_tablature != 0;
    m_layout.cursorLines = s.m_cursorLines; // until the drawing counts its own
    m_layout.key = key;
    // Each voice pass starts in this clef, whether or not it draws the staff.
    m_startClef = StartClef();
    if (!m_tab) {
        // The layout is recorded even without an instrument, so the recorder still receives an
        // entry for this staff.
        RecordLayout();
        return false;
    }
    m_charKind = m_tab->m_flagGrouping & 3;
    m_tabStaff = s.m_tablature != 0;
    m_layout.staffKind = m_tab->m_style;
    // Percussion is drawn in the manner of a tablature whatever the staff says, with sign kind 1.
    // The layout's own tablature flag keeps following the staff.
    if (m_tab->m_style == CTabInstrument::stylePercussion) {
        m_tabStaff = true;
        m_charKind = 1;
    }
    // The test of m_bare ends the recursion: the painter that measures is bare and so does not
    // measure again.
    if (!m_bare && !s.m_hideMetaEvents && !(m_def && m_def->m_hideMetaEvents) && HasClearedTexts(voices))
        MeasureSigns(voices, rect, labelWidth, key, columnWidth);
    m_voices = &voices;
    m_label = labelWidth;
    m_drawTop = rect.top;
    m_lastChord = nullptr;
    m_left = rect.left;
    m_right = rect.right;

    const std::optional<ProportionalSpacing> spacing = ProportionalSpacing::For(
        voices, m_def, rect.Width(), m_place.systemColumns, m_layout.positionKey, m_opt, m_gu.LogPixelsX());
    m_proportional = spacing.has_value();
    if (spacing) {
        m_columnWidth = spacing->columnWidth;
        m_pixelsPerTick = spacing->pixelsPerTick;
        m_baseTick = spacing->baseTick;
    }

    const EventsAboveStaff above;
    bool ok = true;
    try {
        const int mode = s.m_voicesShown;
        nChordArray* low = voices.GetSize() > 1 ? voices.GetAt(1) : nullptr;
        nChordArray* high = voices.GetSize() > 0 ? voices.GetAt(0) : nullptr;
        // Mode 0 shows the first voice alone, 1 the second alone, 2 and 3 both. The second is
        // painted first, so the first lies on top.
        if ((mode & 3) != 0 && low) {
            m_secondVoice = s.m_flagDirection;
            // With both voices shown, the pass of the active voice paints the lines and the other
            // leaves them out. The marked range is then shaded from the active voice's columns.
            m_drawStaff = !(mode == CClef::voicesBoth && m_place.activeVoice == 0);
            DrawContent(*low, 1, key, columnWidth);
        }
        if ((mode == 0 || (mode & 2) != 0) && high) {
            m_secondVoice = 0;
            m_drawStaff = !(mode == CClef::voicesBoth && m_place.activeVoice == 1);
            DrawContent(*high, 0, key, columnWidth);
        }
    } catch (const std::exception&) {
        // The exception ends here. Both passes share one try, so a failure in the second voice
        // leaves the first undrawn as well.
        ok = false;
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // A mark where the staff failed; the caller reports it once, after the paint.
        CPen old = m_dc.SelectObject(CPen(PS_SOLID, std::max(1, m_gu.ScaleY(20)), RGB(220, 0, 0)));
        CBrush oldBrush = m_dc.SelectObject(CBrush::Null());
        m_dc.Rectangle(rect.left, rect.top, rect.right, rect.top + std::max(4, m_sp * std::max(1, m_lines - 1)));
        m_dc.SelectObject(oldBrush);
        m_dc.SelectObject(old);
    }
    m_pedals.clear();
    rect.bottom = m_layout.rect.bottom;
    RecordLayout();
    return ok;
}

void StaffPainter::MeasureSigns(CVoicesArray& voices, const CRect& rect, int labelWidth, const CKey& key,
                                int columnWidth)
{
    const CClef& s = m_staff;
    SignBoundsDC bounds(m_dc);
    {
        // The inner block ends the trial before the real drawing goes on, so the clef carry is
        // back as it was when the staff is painted.
        const MeasuringDraw keep;
        StaffPainter bare(s, bounds, m_page, m_place);
        bare.m_bare = true;
        // A copy, because Draw writes the bottom it worked out into its rectangle.
        CRect r = rect;
        bare.Draw(voices, r, labelWidth, key, columnWidth);
    }
    const CRect& ink = bounds.Bounds();
    // Without ink both limits stay 0, which readers of the layout take as not measured.
    if (ink.IsRectEmpty()) return;
    m_layout.signsTop = ink.top;
    m_layout.signsBottom = ink.bottom;
}

void StaffPainter::RecordLayout()
{
    const CClef& s = m_staff;
    m_layout.lines = m_lines;
    m_layout.lineSpacing = m_sp;
    m_layout.penHalf = m_half;
    m_layout.tablature = s.m_tablature != 0;
    m_layout.columnWidth = m_columnWidth;
    // The recorder gets a copy; m_layout stays whole for whoever asks the painter after the
    // drawing.
    if (LayoutRecorder* recorder = LayoutRecorder::Of(m_dc)) recorder->AddStaff(StaffLayout(m_layout));
}

// The size change applies to a copy of the instrument's font, so the instrument itself is
// untouched.
void StaffPainter::SelectTabLetters(int sizeChange)
{
    dfLogFont f = m_tab->m_tabFont;
    f.m_size += sizeChange;
    CreateScaledFont(f, m_dc, static_cast<float>(m_opt.draw.zoom));
    // Later text (events, fingerings) goes back to these letters.
    m_staffFont = m_dc.GetCurrentFont().LogFont();
}

// A notation staff without a definition keeps the font already selected. m_staffFont is read back
// from the context, so it names what is really in use.
void StaffPainter::SelectStaffFont()
{
    if (m_tabStaff) {
        CreateScaledFont(m_tab->m_tabFont, m_dc, static_cast<float>(m_opt.draw.zoom));
    } else if (m_def) {
        m_dc.SelectObject(CreateScaledNotationFont(m_def->m_notationFont, m_dc, m_opt.draw.zoom));
    }
    m_staffFont = m_dc.GetCurrentFont().LogFont();
}

// One pass over one voice. The painter is reused for both voices, so the running state is reset
// here, or the second pass would go on from the first one's accidentals, flags and letters.
void StaffPainter::DrawContent(nChordArray& voice, int voiceIndex, const CKey& key, int callerColumnWidth)
{
    m_highlight = CRect(-1, 0, -1, 0);
    const CFont oldFont = m_dc.GetCurrentFont();
    SelectStaffFont();

    m_voice = &voice;
    m_voiceIndex = voiceIndex;
    m_count = voice.GetSize();
    m_runningX = m_left;
    m_lastFlag = -1;
    m_staggerSign = 1;
    m_letterRun = 0;
    m_courseSignBelow = false;
    m_accidentalPending = false;
    m_prevChordX = -100000;
    // Proportional spacing has set its own width in Draw, which the caller's must not replace.
    if (!m_proportional) m_columnWidth = callerColumnWidth;
    // The layout first: the marking, the chords and the caret take their columns from it.
    m_layout.proportional = m_proportional;
    m_layout.columnWidth = m_columnWidth;
    m_layout.voiceSlots[voiceIndex] = m_count;
    std::vector<int>& columns = m_layout.columns[voiceIndex];
    // The system's shared bars, laid out in the same spacing as this staff.
    const BarAlignment* bars = BarAlignment::Current();
    // Shared bars are used only when their places are in the unit of this staff's spacing, pixels
    // for proportional and columns for equal. The slot count must match as well, or the voice
    // falls back to its own spacing.
    const std::vector<double>* aligned = bars && bars->pixels == m_proportional ? bars->Of(&voice) : nullptr;
    if (aligned && static_cast<int>(aligned->size()) == m_count) {
        columns.clear();
        for (double at : *aligned) columns.push_back(m_left + bars->X(at, m_columnWidth));
        columns.push_back(m_right);
    } else if (m_proportional) {
        LayoutColumns(voice, m_left, m_right, m_columnWidth, true, m_pixelsPerTick, m_def && m_def->m_showBarLines,
                      columns, m_baseTick);
    } else {
        columns.clear();
    }

    // The marked range; a marking from an earlier line starts at the left edge.
    bool markLeft = false, markRight = false;
    const int markStart = m_def ? m_def->m_markStart : -1;
    const int markEnd = m_def ? m_def->m_markEnd : 0;
    int firstPos = 0;
    // Strict comparisons, because a mark starting exactly at a chord is found by the loop below.
    // With a mark from 40 to 60 and a line whose first chord is 45, the shading starts at the left
    // edge and ends at the column of chord 60.
    if (const nChord* first = voice.NextPlayableChord(firstPos))
        if (markStart >= 0 && first->position > markStart && first->position < markEnd) {
            m_highlight.left = m_left;
            markLeft = true;
        }

    if (markStart >= 0) {
        int prevX = m_left;
        for (int i = 0; i < m_count; ++i) {
            const nChord* c = voice.GetAt(i);
            const int x = ColumnX(i);
            if (c && c->IsOrdinary()) {
                if (c->position == markStart) {
                    // The shading begins at the column of the element before the marked chord, or
                    // at the left edge when there is none. Empty slots do not move prevX.
                    m_highlight.left = prevX;
                    markLeft = true;
                }
                if (c->position == markEnd) {
                    m_highlight.right = x;
                    markRight = true;
                }
            }
            if (c) prevX = x;
        }
    }
    // A mark that does not end on this line runs to the right edge, and one that only ends here
    // comes from the left edge.
    if (markLeft && !markRight) m_highlight.right = m_right;
    if (markRight && !markLeft) m_highlight.left = m_left;

    m_runningX = m_left;
    // Needed in both passes, even where the lines are not painted, since it measures the staff for
    // the chords. The marked range must be known by now because its shading goes beneath the
    // lines.
    DrawStaffLines(key);
    for (BeamGroup& g : m_groups) g.Clear();
    m_tabGroup.Clear();
    m_groupChords = 0;
    m_beamStyle = (m_tab->m_flagGrouping >> 4) & 7;
    SetupTabGroup();
    m_tuplet.Clear();
    m_divisor = 2;
    m_bassCount = 0;

    // Music text stands on its baseline from here on.
    m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    WordHyphens hyphens;
    for (int i = 0; i < m_count; ++i) {
        nChord* c = voice.GetAt(i);
        const int x = ColumnX(i);
        if (c) {
            CDrawGroupScope group(m_dc, DrawGroup{c->IsBarLine() ? "bar" : "chord", c, i});
            DrawElement(*c, i, x);
        } else if (m_opt.ShowAids()) {
            m_gu.FillTriangle(false, RGB(100, 250, 100), x, Top() + (m_lines - 1) * m_sp + 5, m_gu.ScaleX(75),
                              m_gu.ScaleX(75));
        }
    }
    hyphens.Finish(m_dc);
    // Groups are closed only after the last slot, so one still open at the line's end is dealt
    // with before the font is put back.
    DropOpenTuplet();
    FlushGroups();
    FlushTabGroup();

    m_dc.SelectObject(oldFont);
    m_dc.SetTextColor(0);
}

void StaffPainter::SetSpacings()
{
    if (m_tabStaff) {
        const int sp = m_tab->ScaleSpacingToDevice(m_gu.LogPixelsX(), m_gu.LogPixelsY()).second;
        m_sp = MulDiv(sp, m_opt.draw.zoom, 100);
    } else {
        // Relies on the staff font being selected. The width is made even, 13 becoming 12, because
        // the steps of the staff are drawn at half of it.
        m_sp = m_dc.GetTextExtent(CString(" ")).cx;
        if (m_sp % 2) m_sp -= 1;
    }
    // A staff too small to see still needs spacing to divide by.
    m_sp = std::max(m_sp, 2);
    m_layout.lineSpacing = m_sp;
}

// Counts from zero, so a course number of m_lines or more lies off the lines; m_lines must be set
// first. It looks through all voices, not just the one being drawn, so both passes reach the same
// flag baseline.
int StaffPainter::MostBasses() const
{
    int most = 0;
    if (!m_voices) return most;
    for (const nChordArray* v : m_voices->voices) {
        if (!v) continue;
        for (const nChord* c : *v) {
            if (!c || !c->IsOrdinary()) continue;
            int n = 0;
            for (const nNotes* note : c->notes.items())
                if (note && note->course >= m_lines) ++n;
            most = std::max(most, n);
        }
    }
    return most;
}

// Needs m_sp, m_tm and m_lines, hence its place late in the measuring half of DrawStaffLines. The
// offset is the low four bits of m_staffOffsets, in sixths of a line spacing.
void StaffPainter::SetFlagBaseline()
{
    const int offset = m_tab->m_staffOffsets & 15;
    int y;
    if (m_charKind == 2) {
        // With a spacing of 12, six line courses and offset 3, the signs stand 72 + 6 + 6 = 84
        // below the top.
        y = Top() + m_sp * m_tab->GetLineCourses() + MulDiv(offset, m_sp, 6) + m_sp / 2;
        // Hanging under the staff, the signs go below the bass courses' signs too.
        if (const int basses = MostBasses(); basses > 0 && m_tab->m_style != CTabInstrument::styleItalian) {
            // The last bass sign's baseline plus the letters' descent, and a quarter spacing more
            // in the French style. The max below can only push the flags further down.
            int lowest = BassBaseline(LetterBaseline(m_lines - 1), basses - 1) + m_tm.tmDescent;
            if (m_tab->m_style == CTabInstrument::styleFrench) lowest += m_sp / 4;
            y = std::max(y, lowest + m_sp / 2);
        }
    } else {
        const int k = m_tab->m_drawOnLines == 0 ? 2 : 3;
        // With a spacing of 12, k = 3 and offset 3 the baseline is 18 + 6 = 24 above the top. On a
        // notation staff it comes two spacings lower.
        y = Top() - (k * m_sp) / 2 - (offset * m_sp) / 6;
        if (!m_tabStaff) y += 2 * m_sp;
    }
    m_layout.flagBaseline = y;
}

// The first half measures and fills the layout in either pass; the second paints and runs only
// when m_drawStaff is set.
void StaffPainter::DrawStaffLines(const CKey& key)
{
    const CClef& s = m_staff;
    m_dc.SetTextAlign(TA_BASELINE);
    m_dc.SetBkMode(TRANSPARENT);
    // Taken afresh from the caller's key in each pass, so the transposition is not applied twice.
    m_layout.key = key;
    if (key.m_transposition != 0) TransposeKeyForDisplay(m_layout.key, key.m_transposition);

    m_dc.GetTextMetrics(&m_tm);
    // Staggered letters stand apart by a quarter of these letters' width.
    m_layout.smallGap = m_tm.tmAveCharWidth / 4;
    SetSpacings();
    m_spaceWidth = m_dc.GetTextExtent(CString(" ")).cx;
    const StaffCounts counts = StaffLineCounts(s, *m_tab);
    m_lines = counts.lines;
    m_layout.lines = m_lines;

    if (m_tabStaff)
        m_penWidth = m_opt.lineThickness >= 0 ? m_gu.ScaleY(m_opt.lineThickness * 5) : m_gu.ScaleY(1);
    else
        m_penWidth = m_spaceWidth / 8;
    m_penWidth = std::max(1, m_penWidth);
    CPen oldPen = m_dc.SelectObject(CPen(PS_SOLID, m_penWidth, RGB(0, 0, 0)));
    // Worked out from m_drawTop, which stays as it was, so a second pass does not slip down by
    // another pen width.
    m_top = m_drawTop + m_penWidth;
    m_half = m_penWidth / 2;
    m_layout.penHalf = m_half;
    m_layout.drawnClef = m_startClef;
    m_layout.raise = s.m_raiseClef;
    m_layout.rect.top = m_top;
    // 40 tenths of a millimetre: at 96 dpi that is 15 units, at 200 percent zoom 30.
    m_layout.belowUnit = MulDiv(MulDiv(40, m_gu.LogPixelsY(), 254), m_opt.draw.zoom, 100);
    SetFlagBaseline();
    // Extent works from the layout's own fields, so lines, spacing and the room below have to be
    // filled in before this.
    m_layout.rect.bottom = m_top + m_layout.Extent().cy - m_sp;
    m_layout.cursorLines = counts.cursorRows;

    if (m_drawStaff) {
        const int left = m_left - m_label;
        // An edge of -1 means nothing is marked. A bare drawing leaves the shading out, as it
        // would count as ink.
        if (!m_bare && m_highlight.right > m_highlight.left && m_highlight.left >= 0)
            m_dc.FillSolidRect(CRect(m_highlight.left, m_top - m_sp, m_highlight.right, m_top + m_lines * m_sp),
                               RGB(240, 240, 240));
        if (!m_dc.IsPrinting()) {
            const CRect label(left, m_top, m_left - m_sp, m_top + (m_lines - 1) * m_sp);
            if (!m_bare && m_opt.ShowAids() && !label.IsRectEmpty())
                m_dc.FillSolidRect(label, m_place.selected ? RGB(255, 245, 245) : RGB(244, 244, 244));
        }
        {
            CDrawGroupScope lines(m_dc, DrawGroup{"lines", &s, 0});
            for (int k = 0; k < m_lines; ++k) {
                const int y = m_top + k * m_sp + m_half;
                m_dc.MoveTo(left, y);
                m_dc.LineTo(m_right - m_half, y);
            }
        }
        if (m_def && m_def->m_closeSystems) {
            CBrush old = m_dc.SelectObject(CBrush(RGB(0, 0, 0)));
            const int y1 = m_top + (m_half + 1) / 2, y2 = m_top + (m_lines - 1) * m_sp + m_half + 1;
            m_dc.Rectangle(m_right, y1, m_right + m_half + 1, y2);
            m_dc.Rectangle(left - (m_half + 1), y1, left + m_half + 1, y2);
            m_dc.SelectObject(old);
        }
        if (m_tabStaff && m_tab->m_printTuning) {
            CString text;
            for (int i = 0; i < m_tab->GetLineCourses(); ++i) {
                // The Italian style turns the rows over: of six courses, course 0 is written at
                // row 5, the bottom line.
                const int row = m_tab->m_style == CTabInstrument::styleItalian ? m_tab->GetLineCourses() - 1 - i : i;
                CString name = m_tab->GetCoursePitchName(i);
                m_gu.DrawFontText(left - m_sp, m_top + m_sp / 2 + row * m_sp, name.Left(1), -9, 0,
                                  m_dc.IsPrinting() ? 0 : RGB(100, 0, 0), TA_RIGHT | TA_BASELINE);
            }
        }
        if (m_tab->m_style == CTabInstrument::stylePercussion && m_tabStaff) {
            // The middle of the staff: the third line of five, or halfway between the second and
            // third of four.
            int y = m_top + (m_lines / 2) * m_sp;
            if (m_lines % 2 == 0) y -= m_sp / 2;
            DrawGlyph(367, m_left + m_sp - m_label, y);
        }
        if (!m_tabStaff) {
            CDrawGroupScope clef(m_dc, DrawGroup{"clef", &s, 0});
            DrawClef();
        }
    }
    m_dc.SelectObject(oldPen);
}

// The low four bits of the position key are the staff's index within its part. Null without a
// definition or when the index is beyond its staves.
const CClef* StaffPainter::DefinitionStaff() const
{
    const int index = static_cast<int>(m_layout.positionKey & 15);
    return m_def && index < m_def->GetStaffCount() ? m_def->GetStaff(index) : nullptr;
}

const CMetaEvent* StaffPainter::CarriedClefChange() const
{
    const ClefCarry* carry = ClefCarry::Current();
    const CClef* own = DefinitionStaff();
    return carry && own ? carry->Find(own) : nullptr;
}

// A clef change carried from an earlier system goes before the definition's clef, and that before
// the staff's own. A carried value whose low four bits are 0 names no clef and is passed over.
int StaffPainter::StartClef() const
{
    int clef = m_staff.m_clef;
    if (const CClef* own = DefinitionStaff()) clef = own->m_clef;
    const CMetaEvent* carried = CarriedClefChange();
    if (carried && (carried->value1 & 15) != 0) clef = carried->value1 & 15;
    return clef;
}

void StaffPainter::DrawClef()
{
    const CClef& s = m_staff;
    const int drawn = m_layout.drawnClef;
    const int glyph = 33 + drawn + 4 * SquareClefs(s);
    const int x = m_left - m_label + m_sp / 2;
    // Starts at the bottom line; each unit of raise lifts the clef by half a spacing.
    int y = m_top + (m_lines - 1) * m_sp - m_layout.raise * (m_sp / 2);
    // On screen the space may have been rounded to an even width, and these two clefs are then
    // moved down a little.
    if (!m_dc.IsPrinting() && m_spaceWidth != m_sp) {
        if (drawn == CClef::clefF)
            y += 3;
        else if (drawn == CClef::clefC)
            y += 2;
    }
    // The clef stands on the line it names: the glyphs' origin is that line.
    static constexpr int kClefLine[5] = {1, 1, 3, 2, 2};
    // Clef 2 goes three spacings up from the bottom line: with a spacing of 10 and five lines,
    // from 40 to 10 below the top. The range check guards the table.
    if (drawn >= 0 && drawn < 5) y -= kClefLine[drawn] * m_sp;
    const UINT old = m_dc.SetTextAlign(TA_BASELINE);
    Glyph(glyph, x, y);
    m_dc.SetTextAlign(old);
    DrawKeySignature(m_left - m_label, true);
}

// Returns the x after the last sign, so that what follows can go on from there, or 0 on a
// tablature staff. When cancelling, sign 152 stands at the same places as the key's own signs.
int StaffPainter::DrawKeySignature(int x, bool afterClef)
{
    if (m_tabStaff) return 0;
    const bool cancel = m_cancel;
    const CKey& key = m_layout.key;
    const int glyph = cancel ? 152 : key.m_flats ? 151 : 150;
    if (afterClef) x += 3 * m_dc.GetTextExtent(CString("!")).cx / 2;
    // Heights in half spacings, in the order the signs are written, with 10 on the top line. The
    // shift moves the whole pattern for the clef in force.
    static constexpr int kSharps[7] = {10, 7, 11, 8, 5, 9, 6};
    static constexpr int kFlats[7] = {6, 9, 5, 8, 4, 7, 3};
    int shift = 0;
    switch (m_layout.drawnClef) {
    case CClef::clefF: shift = -2; break;
    case CClef::clefC: shift = -1; break;
    case 4: shift = 3; break;
    default: break;
    }
    // The clamp also keeps k inside the seven-entry tables.
    const int count = std::clamp(key.m_count, 0, 7);
    const int w = GlyphWidth(glyph);
    for (int k = 0; k < count; ++k) {
        const int pos = (key.m_flats ? kFlats[k] : kSharps[k]) + shift;
        // With no raise, position 10 gives m_top itself, and position 7 lies three half spacings
        // lower.
        const int y = m_top - (m_layout.raise + pos) * (m_sp / 2) + 10 * (m_sp / 2);
        Glyph(glyph, x, y);
        x += w;
    }
    return x;
}

void StaffPainter::Text(int x, int y, const CString& s)
{
    m_dc.TextOut(x, y, s);
}

int StaffPainter::GlyphWidth(int code) const
{
    return m_dc.GetTextExtent(CString(std::u16string(1, static_cast<char16_t>(code)))).cx;
}

// Returns the size of a space, not of the sign: the staff font's on a notation staff, the flag
// font's on a tablature staff. The font selected before is put back.
CSize StaffPainter::DrawGlyph(int code, int x, int y)
{
    if (!m_tabStaff) {
        Glyph(code, x, y);
        return {m_spaceWidth, m_spaceWidth};
    }
    // Signs of a tablature staff come from the instrument's flag font.
    CFont old = m_dc.SelectObject(CreateScaledNotationFont(m_tab->m_flagFont, m_dc, m_opt.draw.zoom));
    Glyph(code, x, y);
    CSize space = m_dc.GetTextExtent(CString(" "));
    m_dc.SelectObject(old);
    return space;
}
