// The cursor's moves over a staff's cells and rows.
#include <algorithm>

#include "model/instruments/Clef.h"

// Keeps x within 0..m_columnCount, both ends included, and stops y at lowestRow going up and
// m_cursorLines - 1 going down. A step past a limit changes nothing and returns 0.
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
    // End and Home return 1 even when the cursor is already there.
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
