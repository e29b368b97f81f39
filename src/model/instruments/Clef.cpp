/*
 * Sets up, copies and archives the settings of one staff. Both constructors start from
 * ResetLayout, and assignment copies the settings while the link to the tablature instrument is
 * left out. Serialize packs the display options into bits of one word, puts the richer styles in
 * another, and brings the spacing back into range on loading. The cursor, owner and clef offset
 * are not archived, so loading leaves them untouched.
 */
#include "model/instruments/Clef.h"

#include <algorithm>

IMPLEMENT_SERIAL(CClef, CObject, 0)

namespace {
// The staff archive keeps clef style and notes style as one bit each. Values
// of 2 ("Renaissance", "Square notes") travel in the word that is otherwise
// written 0 and ignored, tagged so that a plain 0 reads as before.
constexpr DWORD kStyleTag = 0x43530000u;
// A styles word counts only if its upper half equals the tag; the lower half holds notes style,
// then clef style, a byte each.
constexpr DWORD kStyleTagMask = 0xFFFF0000u;
} // namespace

CClef::CClef()
{
    // ResetLayout leaves the owner, spacing and voices shown alone, so they are set separately
    // below.
    ResetLayout();
    m_owner = nullptr;
    m_spacingBelow = 1;
    m_voicesShown = voicesUpper;
    m_hideMetaEvents = 0;
    ClearDrawingState();
}

CClef::CClef(const CClef& other) : CObject()
{
    // Needed before the assignment, which does not copy m_tabInstrument: the new staff starts with
    // none.
    ResetLayout();
    *this = other;
    ClearDrawingState();
}

CClef& CClef::operator=(const CClef& other)
{
    if (&other == this) return *this;
    m_spacingBelow = other.m_spacingBelow;
    m_clef = other.m_clef;
    m_raiseClef = other.m_raiseClef;
    m_staffLines = other.m_staffLines;
    m_columnCount = other.m_columnCount;
    m_cursorLines = other.m_cursorLines;
    m_reservedOne = other.m_reservedOne;
    m_reservedZero = other.m_reservedZero;
    m_tablature = other.m_tablature;
    m_cursor = other.m_cursor;
    m_owner = other.m_owner;
    m_clefStyle = other.m_clefStyle;
    m_notesStyle = other.m_notesStyle;
    m_voicesShown = other.m_voicesShown;
    m_flagDirection = other.m_flagDirection;
    m_hideMetaEvents = other.m_hideMetaEvents;
    ClearDrawingState();
    return *this;
}

CClef::~CClef() = default;

void CClef::ResetLayout()
{
    m_staffLines = 5;
    m_reservedOne = 1;
    m_reservedZero = 0;
    m_clef = clefG8;
    m_raiseClef = 0;
    m_clefStyle = 1;
    m_notesStyle = 0;
    m_flagDirection = 0;
    m_hideMetaEvents = 0;
    m_cursor = CPoint(0, 0);
    // The owner stays but this link is dropped, so SetOwner must be called again before
    // GetTabInstrument returns an instrument.
    m_tabInstrument = nullptr;
    ClearDrawingState();
}

void CClef::ClearDrawingState()
{
    m_voiceSelector = 0;
}

void CClef::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing can change the staff itself: 15 is outside the 0..14 range and becomes 1, as on
        // loading.
        if (m_spacingBelow == 15) m_spacingBelow = 1;
        const DWORD options = (m_notesStyle != 0 ? 0x1u : 0u) | (m_clefStyle > 0 ? 0x10u : 0u) |
                              (m_flagDirection > 0 ? 0x100u : 0u) | (m_hideMetaEvents > 0 ? 0x1000u : 0u);
        DWORD styles = 0;
        // Clef style 2 with notes style 0 gives 0x43530002. When neither style exceeds 1, the
        // option bits say it all and the word stays 0.
        if (m_clefStyle > 1 || m_notesStyle > 1)
            styles =
                kStyleTag | (static_cast<DWORD>(m_notesStyle & 0xFF) << 8) | static_cast<DWORD>(m_clefStyle & 0xFF);
        ar << m_tablature << m_staffLines;
        const LONG pair[2] = {m_columnCount, m_cursorLines};
        ar.Write(pair, sizeof pair);
        ar << static_cast<LONG>(m_spacingBelow & 15) << m_clef << m_reservedZero << m_reservedOne;
        ar << options << styles << m_voicesShown;
        return;
    }
    DWORD options = 0, styles = 0;
    ar >> m_tablature >> m_staffLines;
    LONG pair[2] = {0, 0};
    ar.ReadExact(pair, sizeof pair);
    m_columnCount = pair[0];
    m_cursorLines = pair[1];
    ar >> m_spacingBelow >> m_clef >> m_reservedZero >> m_reservedOne >> options >> styles >> m_voicesShown;
    m_notesStyle = (options & 0x1u) ? 1 : 0;
    m_clefStyle = (options & 0x10u) ? 1 : 0;
    m_flagDirection = (options & 0x100u) ? 1 : 0;
    m_hideMetaEvents = (options & 0x1000u) ? 1 : 0;
    // With the clef bit set and 0x43530002 read, the clef style rises from 1 to 2. Without the tag
    // the styles stay at 0 or 1.
    if ((styles & kStyleTagMask) == kStyleTag) {
        // Only where the bit says the style is set, so the two never disagree.
        if (m_notesStyle) m_notesStyle = std::max<LONG>(1, static_cast<LONG>((styles >> 8) & 0xFF));
        if (m_clefStyle) m_clefStyle = std::max<LONG>(1, static_cast<LONG>(styles & 0xFF));
    }
    // The unsigned remainder brings negative values into range too: 18 gives 2, while -1 gives 15
    // and then 1.
    m_spacingBelow = static_cast<LONG>(static_cast<DWORD>(m_spacingBelow) % 16u);
    if (m_spacingBelow == 15) m_spacingBelow = 1;
}
