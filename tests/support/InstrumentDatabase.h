#pragma once
// An instrument database file as a user keeps one: the built-in presets and
// a 13-course baroque lute in D minor of their own, the last entry (adjust
// changes it further).
#include "framework/core/Archive.h"
#include "framework/core/Files.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/instruments/InstrumentPresets.h"

#include <functional>
#include <string>

namespace support {

inline constexpr const char* kBaroqueLute = "13-course baroque lute in D minor";
inline constexpr const char* kBaroqueTuning = "FDAFDAGFEDCBA";

inline void WriteInstrumentDatabase(const std::string& path, const std::function<void(CInstrumentDlg&)>& adjust = {})
{
    CInstrumentArray instruments;
    instruments.InitDefaults();
    auto* lute = new CInstrumentDlg;
    lute->ApplyInstrumentPreset(GetInstrumentPreset(0));
    lute->SetName(CString(kBaroqueLute));
    lute->m_tab.GetTuning().Parse(CString(kBaroqueTuning));
    if (adjust) adjust(*lute);
    instruments.Add(lute);
    std::vector<BYTE> bytes;
    CArchive ar(CArchive::store, bytes);
    instruments.Serialize(ar);
    ar.Flush();
    WriteFileAtomically(path, bytes);
}

} // namespace support
