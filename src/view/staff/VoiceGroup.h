#pragma once
// The beam groups a staff drawing drew, per voice: the positions each beam
// joined and the geometry worked out for them. The drawing hands them to the
// staff's layout, so that what reads a beam reads the beam as drawn.
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

// One position of a beam group.
class CNoteGroup : public CObject {
    DECLARE_DYNAMIC(CNoteGroup)
public:
    CNoteGroup(int item, BYTE flag, int x, int y) : m_item(item), m_x(x), m_y(y), m_flag(flag) {}

    int m_item = 0;        // the chord's slot in its voice
    int m_x = 0;           // the stem's x
    int m_y = 0;           // where the stem meets the beam
    BYTE m_flag = 0;       // rhythm: bits 0-2 the value, bit 3 the dot
    BYTE m_secondFlag = 0; // heads at the position; 0 a rest
    int m_value = 0;       // the highest head's y; 0 unset
    int m_marker = 65535;  // the lowest head's y; 65535 unset
    CString m_text;
};

// The line from the first note group of a beam to the last.
struct BeamSegment {
    int x = 0, y = 0, x1 = 0, y1 = 0;
    int dx = 0, dy = 0;
    int zero1 = 0, zero2 = 0;
    double angle = 0.0; // radians, y downwards
    double length = 0.0;
};

// The note groups of one beam, with the beam's geometry.
class CVoiceGroup : public CObjectArray<CNoteGroup> {
    DECLARE_DYNAMIC(CVoiceGroup)
public:
    CVoiceGroup() = default;
    CVoiceGroup(const CVoiceGroup& other);
    CVoiceGroup(CVoiceGroup&& other) noexcept;
    CVoiceGroup& operator=(const CVoiceGroup& other);
    CVoiceGroup& operator=(CVoiceGroup&& other) noexcept;

    // Raises CInvalidArgException for an empty group.
    BeamSegment GetBeamSegment() const;

    // What m_positions holds: the beam line's y before the slope, the full
    // beams, the group's first position with heads, 1 with stems down.
    enum { kBeamY, kBeams, kFirstNoted, kStemsDown };
    int m_positions[4] = {0, 0, 0, 0};
    float m_slope = 0.0f; // half the beam's rise over the group
    double m_stemLength = 0.0;
    int m_stemData[2] = {0, 0}; // the beam's thickness (negative with stems down) and its step

private:
    void CopyGeometry(const CVoiceGroup& other);
};
