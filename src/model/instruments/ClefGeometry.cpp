// Where things lie on a staff after a draw: course and step rows, and the
// cursor's moves. The staff keeps what its last draw measured.
#include <algorithm>

#include "model/instruments/Clef.h"

namespace {

int ClefReference(int clef)
{
    return CClef::GetClefReference(clef);
}

} // namespace

CSize CClef::GetStaffExtent() const
{
    return {m_staffRect.Width(), m_staffLines * m_lineSpacing + m_spacingBelow * m_belowUnit};
}

int CClef::GetLineSpacing() const
{
    return m_tablature ? m_lineSpacing / 2 : m_lineSpacing;
}

int CClef::GetCourseY(int course) const
{
    const bool spanish = m_staffKind == 2;
    const int top = m_staffRect.top;
    if (course >= m_staffLines)
        return spanish ? top - m_lineSpacing / 3 - m_penHalf : top + m_staffLines * m_lineSpacing - m_penHalf;
    const int row = spanish ? m_staffLines - 1 - course : course;
    return top + row * m_lineSpacing - m_penHalf;
}

int CClef::GetStepY(int step) const
{
    return m_staffRect.top + 8 * m_lineSpacing -
           ((m_raiseClef - ClefReference(m_drawnClef) + step - 1) * m_lineSpacing) / 2;
}

int CClef::GetClefStep() const
{
    return GetClefStepFor(m_drawnClef, m_raiseClef, m_cursor.y);
}

std::pair<int, int> CClef::GetStepRange() const
{
    const int lowest = ClefReference(m_drawnClef) - m_raiseClef;
    return {lowest, lowest + m_cursorLines + 12};
}

int CClef::MoveCursor(int direction, int lowestRow)
{
    switch (direction) {
    case kCursorNext:
    case kCursorRight:
        if (m_cursor.x + 1 <= m_columnCount) {
            ++m_cursor.x;
            return 1;
        }
        return 0;
    case kCursorEnd: m_cursor.x = m_columnCount; return 1;
    case kCursorHome: m_cursor.x = 0; return 1;
    case kCursorLeft:
        if (m_cursor.x - 1 >= 0) {
            --m_cursor.x;
            return 1;
        }
        return 0;
    case kCursorUp:
        if (m_cursor.y - 1 >= lowestRow) {
            --m_cursor.y;
            return 1;
        }
        return 0;
    case kCursorDown:
        if (m_cursor.y + 1 < m_cursorLines) {
            ++m_cursor.y;
            return 1;
        }
        return 0;
    default: return 0;
    }
}
