#pragma once
// The notes of one beat-group of a voice and what joins them: stems, full
// and partial beams, hooks, rests inside the group, a lone note's glyph and
// the tuplet count. Serves staff notation and the rhythm line above a
// tablature staff. Device pixels, y down.
#include <vector>

#include "framework/core/CString.h"
#include "view/draw/CurveGeometry.h"
#include "view/draw/GraphicUtil.h"
#include "view/staff/VoiceGroup.h"

struct BeamPosition {
    int index = 0;
    int x = 0;
    int stemEnd = 0; // where the stem meets the beam
    int rhythm = 0;  // bits 0-2 value, bit 3 dot
    int heads = 0;   // 0: a rest
    int top = 0;     // highest head (smallest y); 0 unset
    int bottom = 65535;
    CString text;

    int Value() const { return rhythm & 7; }
    bool IsRest() const { return heads == 0; }
};

class BeamGroup {
public:
    // A position at (x, y), or the head at y added to the last position when
    // it shares x and index.
    void AddHead(int index, int rhythm, int x, int y);
    void AddRest(int index, int rhythm, int x, int y);
    void Clear() { positions.clear(); }
    bool IsEmpty() const { return positions.empty(); }

    void ComputeBeamThickness();
    int GetBeamStep() const;
    void ComputeSlope();
    void FindExtremeHead();
    int GetMinValue() const;
    int GetMaxValue() const;
    // Draws the group with head width s.
    void Draw(int s);
    // The tuplet number over the beamed positions.
    void DrawGroupCount();
    // The number a beamed tuplet shows: its divisor, or the count of the
    // group's commonest value when the group holds whole tuplets of it.
    int TupletNumber() const;

    std::vector<BeamPosition> positions;
    GraphicUtil* gu = nullptr;
    bool notationMetrics = true;
    bool stemsDown = false;
    int headWidth = 0;   // S
    int stemLength = 0;  // L
    int letterWidth = 0; // stem pen basis
    int unit = 0;        // U
    int thickness = 0;   // T, negative with stems down
    int extraBeam = 0;
    int stemMode = 0;
    int beamStyle = 0;
    int minValue = 255, maxValue = 0;
    int divisor = 2;
    COLORREF colour = 0;
    int glyphBase = 100;
    int extremeY = 0;
    int beamY = 0;
    int baseY = 0;
    bool slopeOn = true;
    bool slopeAllowed = false;
    float slope = 0;
    int firstNoted = 0;
    int count = 0;
    SegmentFrame frame;
    int zoom = 100;
    // A beam drawn for a voice of a staff is drawn in a "beam" group of this
    // object and index; without an object in none.
    const void* beamOwner = nullptr;
    int beamIndex = -1;
    // The beam as drawn: the positions it joins, at its first beam's line;
    // empty when the group drew no beam.
    CVoiceGroup drawn;
    // The beamed positions at their stem ends with the group's geometry.
    CVoiceGroup Beamed(int beams) const;

private:
    void Add(int index, int rhythm, int x, int y, int heads);
    int ComputeBeamLine(int extreme);
    int SkipLeadingRests();
    void DrawBeams();
    void DrawBeamsBetween(int i, int k);
    void DrawBeamHook(int i, int k, bool left);
    void DrawSingleNote(int i);
    void DrawRest(int i);
    void Glyph(int code, int x, int y, COLORREF c);
    void StemLine(int x, int y1, int y2);
    int StemPen() const;
};
