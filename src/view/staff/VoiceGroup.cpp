/*
 * Copies and moves a beam's note groups together with its geometry, and derives the straight line
 * between its end positions. Both constructors go through the matching assignment, so the rules
 * for replacing contents stand there alone.
 */
#include "view/staff/VoiceGroup.h"

#include "framework/core/Exceptions.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CNoteGroup, CObject)
IMPLEMENT_DYNAMIC(CVoiceGroup, CObject)

CVoiceGroup::CVoiceGroup(const CVoiceGroup& other) : CObjectArray<CNoteGroup>()
{
    *this = other;
}

CVoiceGroup::CVoiceGroup(CVoiceGroup&& other) noexcept : CObjectArray<CNoteGroup>()
{
    *this = std::move(other);
}

CVoiceGroup& CVoiceGroup::operator=(CVoiceGroup&& other) noexcept
{
    if (this == &other) return *this;
    RemoveAll();
    // The note objects themselves change hands, while the geometry is copied and also stays in the
    // source.
    for (CNoteGroup* n : other.DetachAll()) Add(n);
    CopyGeometry(other);
    return *this;
}

CVoiceGroup& CVoiceGroup::operator=(const CVoiceGroup& other)
{
    // Without this test RemoveAll would empty the source before it is read.
    if (this == &other) return *this;
    RemoveAll();
    // Each note is cloned, so later edits to one group leave the other alone.
    for (const CNoteGroup* n : other.items()) Add(new CNoteGroup(*n));
    CopyGeometry(other);
    return *this;
}

// Both assignments rely on this, so a new geometry field must be added here.
void CVoiceGroup::CopyGeometry(const CVoiceGroup& other)
{
    std::copy(std::begin(other.m_positions), std::end(other.m_positions), std::begin(m_positions));
    m_slope = other.m_slope;
    m_stemLength = other.m_stemLength;
    std::copy(std::begin(other.m_stemData), std::end(other.m_stemData), std::begin(m_stemData));
}

BeamSegment CVoiceGroup::GetBeamSegment() const
{
    if (IsEmpty()) throw CInvalidArgException("beam segment of an empty voice group");
    const CNoteGroup* first = GetAt(0);
    const CNoteGroup* last = GetAt(GetUpperBound());
    BeamSegment s;
    s.x = first->m_x;
    s.y = first->m_y;
    s.x1 = last->m_x;
    s.y1 = last->m_y;
    // From (10, 40) to (40, 0) dx is 30, dy -40 and length 50; a rising beam has a negative angle.
    s.dx = s.x1 - s.x;
    s.dy = s.y1 - s.y;
    s.angle = std::atan2(static_cast<double>(s.dy), static_cast<double>(s.dx));
    s.length = std::hypot(static_cast<double>(s.dx), static_cast<double>(s.dy));
    return s;
}
