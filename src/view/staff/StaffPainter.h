#pragma once
// One draw of one staff: the voice passes, the column layout, the staff
// lines, clef and key, and every element of a voice. The pass keeps its own
// working state; the staff keeps only what later readers need (spacing,
// rectangle, column table, cursor bounds).
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/DC.h"
#include "model/score/Score.h"
#include "view/draw/GraphicUtil.h"
#include "view/staff/BeamGroup.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"

#include <optional>
#include <vector>

// The second set of clef glyphs belongs to the staff's "Renaissance" clef style.
inline int SquareClefs(const CClef& s)
{
    return s.m_clefStyle == 2 ? 1 : 0;
}

// A bounding-box context that takes the music font's signs by the boxes of
// their outlines rather than by the font's cell, which reaches far above and
// below every sign: for measuring where signs and texts meet.
class SignBoundsDC : public CBoundsDC {
public:
    explicit SignBoundsDC(CDC& measure);

protected:
    void DoTextOut(CPoint ref, const CString& text, const LOGFONT& font) override;
};

// The boxes of the events drawn over a staff so far, while the staff is
// drawn: an event over a later chord is raised clear of an earlier chord's
// (words and chord names reach past their columns).
class EventsAboveStaff {
public:
    EventsAboveStaff() : m_saved(Current()) { Current() = &m_boxes; }
    ~EventsAboveStaff() { Current() = m_saved; }
    EventsAboveStaff(const EventsAboveStaff&) = delete;
    EventsAboveStaff& operator=(const EventsAboveStaff&) = delete;
    // The boxes of the staff being drawn; null outside a staff's drawing.
    static std::vector<CRect>*& Current()
    {
        thread_local std::vector<CRect>* boxes = nullptr;
        return boxes;
    }

private:
    std::vector<CRect> m_boxes;
    std::vector<CRect>* m_saved;
};

// The hyphens of the words of a voice while it is drawn: a syllable its
// word goes on from hands its hyphen to the next syllable of its verse,
// which centres it in the gap between them; a word going on in the next
// system keeps its hyphen after the syllable.
class WordHyphens {
public:
    WordHyphens() : m_saved(Current()) { Current() = this; }
    ~WordHyphens() { Current() = m_saved; }
    WordHyphens(const WordHyphens&) = delete;
    WordHyphens& operator=(const WordHyphens&) = delete;
    static WordHyphens*& Current()
    {
        thread_local WordHyphens* hyphens = nullptr;
        return hyphens;
    }
    // Where a syllable ended whose word goes on: its right edge and baseline.
    struct Open {
        int verse = 0;
        int right = 0, y = 0;
        const CPageDlg* page = nullptr;
        int zoom = 100;
    };
    std::vector<Open> open;
    // Draws the hyphens of the words that go on past the voice's last syllable.
    void Finish(CDC& dc);

private:
    WordHyphens* m_saved;
};

// A draw made only to measure leaves what the draw for real still reads as
// it was: the clef changes the page carries, and the page settings, whose
// footnotes it numbers on from the page's without adding to them.
class MeasuringDraw {
public:
    MeasuringDraw();
    ~MeasuringDraw();
    MeasuringDraw(const MeasuringDraw&) = delete;
    MeasuringDraw& operator=(const MeasuringDraw&) = delete;
    // The measure being drawn, or null when the draw is for real.
    static MeasuringDraw*& Current();
    // The number a footnote's mark shows, or -1 without page settings.
    int NextFootnote() { return m_numbered ? m_nextFootnote++ : -1; }

private:
    ClefCarry m_carry;
    MeasuringDraw* m_outer;
    bool m_numbered = false;
    int m_nextFootnote = 0;
};

// Proportional spacing of a part's voices over a staff of a given width:
// each slot at the mean of its time-proportional and its equal place.
struct ProportionalSpacing {
    int columnWidth = 0;
    float pixelsPerTick = 0;
    int baseTick = 0;        // ticks of a linear voice start at the section's start
    bool barSpacing = false; // bar lines and special events take room of their own

    // None when the page spaces equally, the system has one column or the
    // voices hold no time. A section's short last line keeps natural columns.
    static std::optional<ProportionalSpacing> For(const CVoicesArray& voices, const CInstrumentDlg* def, int width,
                                                  int systemColumns, ULONGLONG positionKey, const PageDrawOptions& opt,
                                                  int logPixelsX);
};

class StaffPainter {
public:
    // Cycles the written form of a note under a key: the step and its sign.
    static void RespellNote(const CKey& key, int& step, char& sign);

    StaffPainter(const CClef& staff, CDC& dc, const CPageDlg* page, const StaffPlace& place = {});
    // The staff as this draw laid it out.
    const StaffLayout& Layout() const { return m_layout; }
    // Draws the voices the staff shows; false when drawing raised an error.
    bool Draw(CVoicesArray& voices, CRect& rect, int labelWidth, const CKey& key, int columnWidth);

    // The proportional column table of a voice (x of each slot, then the right edge).
    static void LayoutColumns(const nChordArray& voice, int left, int right, int columnWidth, bool proportional,
                              float pixelsPerTick, bool barSpacing, std::vector<int>& table, int baseTick = 0);

private:
    // The ink of the staff's notes and signs, drawn without its events on a
    // bounding-box context, for the texts that must stand clear of them.
    void MeasureSigns(CVoicesArray& voices, const CRect& rect, int labelWidth, const CKey& key, int columnWidth);

    // Voice passes and layout.
    // voiceIndex: 0 the upper voice, 1 the lower.
    void DrawContent(nChordArray& voice, int voiceIndex, const CKey& key, int columnWidth);
    // The column of slot j of the voice being drawn, as laid out.
    int ColumnX(int j) const { return m_layout.CellX(j, m_voiceIndex); }
    // Hands the staff's layout to the context's recorder.
    void RecordLayout();
    void SelectStaffFont();
    // The tablature letters' font, sizeChange tenths of a point from the instrument's.
    void SelectTabLetters(int sizeChange);

    // Staff lines, clef and key.
    void DrawStaffLines(const CKey& key);
    void SetSpacings();
    void SetFlagBaseline();
    // The most bass-course notes any chord of the voices drawn has.
    int MostBasses() const;
    void DrawClef();
    // The definition's staff this one shows, and the clef change the page
    // carries to it from an earlier system; null when there is none.
    const CClef* DefinitionStaff() const;
    const CMetaEvent* CarriedClefChange() const;
    // The clef the staff starts in: its definition's, or the one carried.
    int StartClef() const;
    int DrawKeySignature(int x, bool afterClef);

    // Elements.
    void DrawElement(nChord& c, int i, int x);
    void DrawChord(nChord& c, int i, int x);
    void DrawTabNote(nChord& c, nNotes& n, CPoint& pos, int& bassIndex);
    // The baseline of a letter on a course of the staff's lines.
    int LetterBaseline(int course) const;
    // The baseline of a chord's index-th bass sign beyond the outer line's
    // letters, standing on outer: each a sign's height and a gap further.
    int BassBaseline(int outer, int index) const;
    CSize DrawFretChar(nChord& c, nNotes& n, int x, int y, int& bassIndex);
    void DrawBassSlashes(int x, int y, int count, const CSize& letter);
    void DrawDiapasonFret(int fret, int x, int y, const CSize& number);
    bool DrawTabFlagIfNeeded(nChord& c, int x);
    // One rhythm flag; c is null for a group position without its chord.
    bool DrawTabRhythmFlag(const nChord* c, int x, int rhythm, int divisor);
    void SetupTabGroup();
    void DrawTabBeamGroup(int divisor);
    void DrawTabTupletCurve(int divisor);
    // Follows the tuplets of a voice chord by chord; 1 when this chord closed one.
    int TrackTuplet(const nChord& c, int x);
    void CloseTuplet(const nChord& closing, int endX);
    // At bar lines and the voice's end: a tuplet left open by the last chord is dropped.
    void DropOpenTuplet();
    CSize DrawGlyph(int code, int x, int y);
    void DrawChordBracket(int x, bool left);
    void DrawEvents(nChord& c, int x);
    void DrawTextEvents(nChord& c, int x);

    // Ornaments and the lines between notes.
    void DrawOrnament(nChord& c, nNotes& n, int x, int y, int w);
    UINT PlaceOrnament(int alignment, int s, int w, int& x, int& y);
    int GetOrnamentTopY(int y) const;
    int GetOrnamentBottomY(int y) const;
    void DrawNoteLines(nNotes& n, int x, int y);
    void DrawNoteFingering(nNotes& n, int x, int y, CSize letter);
    // The chord being drawn has a letter on the course under the note's.
    bool LetterBelow(const nNotes& n) const;
    void DrawLeftHandFingering(int code, int x, int y, CSize letter);
    void DrawNoteMarking(const nChord& c, const nNotes& n, int x, int y, CSize letter);

    // Chord signs.
    void DrawRhythmSign(nChord& c, int x, int lowestY, int highestY);
    void DrawArpeggio(nChord& c, int x, int low, bool right, int lowestY, int highestY);
    void DrawArpeggioStroke(int low, int x);
    void DrawStrokes(int x, int y, int count, int width);
    void DrawMarkerTriangle(COLORREF c, int x, int y);
    COLORREF Colour(int index) const { return ColourSetting(m_opt, m_def, index); }

    // Staff notation.
    int NoteGlyphBase() const;
    // record: the note joins the beam groups (an octave companion does not).
    void DrawNotationNote(nChord& c, nNotes& n, CPoint& pos, int index, bool record = true);
    void DrawAccidental(char sign, int x, int y);
    void DrawDot(int x, int y);
    void DrawLedgerLines(int x, int y);
    void DrawRestGlyph(int rhythm, int x, int height);
    void DrawRest(nChord& c, int i, int x);
    void FlushGroups();
    void FlushTabGroup();

    // Bar lines.
    void DrawBar(nChord& bar, int i, int x);
    void DrawBarStyle(WORD flags, int x, bool lineStart, bool lineEnd, int t, int u, int p);
    void ThinLine(int x, int t);
    void ThickRule(int x, int t);
    void DrawRepeatDots(int x, int side);
    void DrawClefKeyChange(nChord& c, int x);
    void DrawBarNumber(int number, int x);

    void Text(int x, int y, const CString& s);
    void Glyph(int code, int x, int y) { Text(x, y, CString(std::u16string(1, static_cast<char16_t>(code)))); }
    int GlyphWidth(int code) const;
    int Top() const { return m_top; }
    int BottomLine() const { return m_top + (m_lines - 1) * m_sp; }

    // Read only: a drawing changes nothing of the document.
    const CClef& m_staff;
    StaffPlace m_place;
    CDC& m_dc;
    const CVoicesArray* m_voices = nullptr; // the voices being drawn
    const CPageDlg* m_page;
    PageDrawOptions m_opt;
    GraphicUtil m_gu;
    CInstrumentDlg* m_def = nullptr;
    CTabInstrument* m_tab = nullptr;

    // Layout.
    bool m_bare = false; // measuring the signs: no events, no marking
    int m_charKind = 0;
    bool m_tabStaff = false;
    int m_label = 0;
    int m_drawTop = 0; // the top the caller gave the staff
    int m_startClef = 0;
    bool m_proportional = false;
    int m_columnWidth = 0;
    int m_runningX = 0;
    float m_pixelsPerTick = 0;
    int m_baseTick = 0; // ticks of a linear voice start at the section's start
    nChordArray* m_voice = nullptr;
    int m_voiceIndex = 0;
    StaffLayout m_layout;
    // The definition's pedals in force at the chord being drawn (not owned).
    std::vector<CPedal*> m_pedals;
    int m_count = 0;
    int m_left = 0, m_right = 0;
    CRect m_highlight;

    // Vertical geometry.
    int m_top = 0;
    int m_sp = 10;
    int m_lines = 5;
    int m_penWidth = 1;
    int m_half = 0;
    int m_spaceWidth = 0;
    TEXTMETRIC m_tm{};
    LOGFONT m_staffFont{};

    // Voice pass.
    bool m_drawStaff = true;
    int m_secondVoice = 0;
    nChord* m_lastChord = nullptr;
    int m_lastFlag = -1;
    int m_staggerSign = 1;
    bool m_accidentalPending = false;
    int m_prevChordX = -100000;
    int m_chordX = 0;
    int m_prevStep = -1000;
    bool m_grid = false;
    bool m_cancel = false;
    int m_index = 0;     // the element being drawn
    char m_noteSign = 0; // the accidental the current note shows // a key change draws the old key's naturals
    BeamGroup m_groups[2];
    BeamGroup m_tabGroup;
    int m_beamStyle = 0;
    int m_divisor = 2;   // tuplet divisor of the chord being drawn
    int m_bassCount = 0; // bass courses drawn for the chord
    int m_bassTop = 0;   // the top of the highest bass sign drawn for the chord
    const nChord* m_bassChord = nullptr;
    int m_letterRun = 0; // tenths of a point of a run of smaller or larger letters
    bool m_courseSignBelow = false;
    struct TupletTracker {
        int startX = 0, extremeY = 0, count = 0, accumulated = 0, target = 0, reference = 0, divisor = 0;
        void Clear() { *this = TupletTracker(); }
    } m_tuplet;
    int m_groupChords = 0;
    bool m_voiceTwoGroup = false;
};
