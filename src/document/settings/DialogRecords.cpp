/*
 * Archives the legato, time signature and lyrics records, one Serialize each; the order of the
 * chained values is the stored layout and must stay fixed.
 */
#include "document/settings/DialogRecords.h"

namespace dialogrecords {

IMPLEMENT_SERIAL(LegatoDlg, CObject, 0)
IMPLEMENT_SERIAL(CTimeSignatureDlg, CObject, 0)
IMPLEMENT_SERIAL(CLyricsDlg, CObject, 0)

void LegatoDlg::Serialize(CArchive& ar)
{
    ar.Value(m_beginLine).Value(m_endLine).Value(m_steps);
}

void CTimeSignatureDlg::Serialize(CArchive& ar)
{
    ar.Value(m_beats).Value(m_beatValue).Value(m_format44And22);
}

void CLyricsDlg::Serialize(CArchive& ar)
{
    ar.Value(m_spacing).Value(m_text);
}

} // namespace dialogrecords
