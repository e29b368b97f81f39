#pragma once
// The MIDI export settings kept with a document: nine integers, a text and
// two more integers, read by the MIDI export.
#include "framework/core/Archive.h"

class CMIDIExportDlg : public CObject {
    DECLARE_SERIAL(CMIDIExportDlg)
public:
    CMIDIExportDlg() = default;
    void Serialize(CArchive& ar) override;

    // The first and the last integer have no default of their own: 0.
    int m_values[9] = {0, 0, 0, 0, 6, 0, 0, 60, 0};
    CString m_text;
    int m_after[2] = {1, 0};
};
