#pragma once
// The instrument name drawn with a part: a movable page text block archived
// inside the instrument definition. Only what the model needs of it: text,
// font, placement and flags in the page text block's archive layout.
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "model/fonts/FontRecords.h"

class CNameBlock {
public:
    CNameBlock();

    const CString& GetText() const { return m_text; }
    void SetText(const CString& text) { m_text = text; }
    // Text, font, offset, origin, position and alignment; flags and scale stay.
    void CopyFrom(const CNameBlock& source);
    void Serialize(CArchive& ar);

    LONG m_alignment = 0;
    dfLogFont m_font;
    CSize m_measured;
    CString m_text;
    LONG m_scale = 100;
    DWORD m_flags = 1; // bit 0 visible, 1 border, 2 shaded, 3 centred
    CPoint m_offset;
    CPoint m_origin;
    CPoint m_position;
    CRect m_trackerRect;
    LONG m_lastScale = 100;
};
