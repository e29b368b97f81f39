/*
 * Archives the export values in one fixed order, without version checks.
 */
#include "document/settings/MidiExportSettings.h"

IMPLEMENT_SERIAL(CMIDIExportDlg, CObject, 0)

void CMIDIExportDlg::Serialize(CArchive& ar)
{
    for (int& v : m_values) ar.Value(v);
    ar.Value(m_text);
    for (int& v : m_after) ar.Value(v);
}
