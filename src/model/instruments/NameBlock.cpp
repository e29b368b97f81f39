/*
 * Sets the starting font of a name block; size 80 means 8 points.
 */
#include "model/instruments/NameBlock.h"

CNameBlock::CNameBlock()
{
    m_font.SetFaceAndSize(u"Arial", 80);
    m_font.m_lf.lfWeight = 700;
    m_font.m_zoom = 100.0f;
}
