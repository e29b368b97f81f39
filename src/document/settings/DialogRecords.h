#pragma once
// The values of four editing dialogs as archived records: tempo, legato,
// time signature and lyrics. The dialogs themselves edit copies. The
// records keep the dialogs' class names in archives; their own namespace
// keeps them apart from the dialog classes of the same names.
#include "framework/core/Archive.h"

namespace dialogrecords {

class CTempoDlg : public CObject {
public:
    void Serialize(CArchive& ar) override { ar.Value(m_value); }
    UINT m_value = 120;
};

class LegatoDlg : public CObject {
    DECLARE_SERIAL(LegatoDlg)
public:
    void Serialize(CArchive& ar) override;
    int m_beginLine = 0;
    int m_endLine = 0;
    int m_steps = 0;
};

class CTimeSignatureDlg : public CObject {
    DECLARE_SERIAL(CTimeSignatureDlg)
public:
    void Serialize(CArchive& ar) override;
    int m_beats = 4;
    int m_beatValue = 4;
    int m_format44And22 = 0; // "Format 4/4  && 2/2"
};

class CLyricsDlg : public CObject {
    DECLARE_SERIAL(CLyricsDlg)
public:
    void Serialize(CArchive& ar) override;
    int m_spacing = 0;
    CString m_text;
};

} // namespace dialogrecords
