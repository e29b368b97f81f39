#include "model/instruments/NameBlock.h"

#include "framework/core/Version.h"

CNameBlock::CNameBlock()
{
    m_font.SetFaceAndSize(u"Arial", 80);
    m_font.m_lf.lfWeight = 700;
    m_font.m_zoom = 100.0f;
}

void CNameBlock::CopyFrom(const CNameBlock& source)
{
    if (&source == this) return;
    m_text = source.m_text;
    m_font = source.m_font;
    m_offset = source.m_offset;
    m_origin = source.m_origin;
    m_position = source.m_position;
    m_alignment = source.m_alignment;
}

void CNameBlock::Serialize(CArchive& ar)
{
    m_font.Serialize(ar);
    ar.Value(m_text).Value(m_position.x).Value(m_position.y).Value(m_alignment);
    ar.Value(m_offset.x).Value(m_offset.y);
    if (ar.IsStoring() || VersionAtLeast(u"7.4")) ar.Value(m_flags);
    if (ar.IsLoading()) m_trackerRect = CRect(0, 0, 0, 0);
}
