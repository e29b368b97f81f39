#pragma once
// The instrument name drawn with a part: a page text block archived inside
// the instrument definition, in bold Arial at 8 points unless changed.
#include "model/blocks/TrackText.h"

class CNameBlock : public CTrackText {
public:
    CNameBlock();

    const CString& GetText() const { return m_text; }
    void SetText(const CString& text) { m_text = text; }
    void CopyFrom(const CNameBlock& source)
    {
        if (&source != this) CTrackText::CopyFrom(source);
    }
};
