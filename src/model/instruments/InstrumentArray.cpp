#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/instruments/InstrumentPresets.h"

IMPLEMENT_SERIAL(CInstrumentArray, CObject, 0)

namespace {
constexpr const char16_t* kVersionKey = u"CorvinVersion";
}

void CInstrumentArray::InitDefaults()
{
    for (int i = 0; i < kInstrumentPresetCount; ++i) {
        auto* definition = new CInstrumentDlg;
        definition->ApplyInstrumentPreset(GetInstrumentPreset(i));
        Add(definition);
    }
}

int CInstrumentArray::RemoveObject(CInstrumentDlg* definition)
{
    const int i = Find(definition);
    if (i < 0) return 0;
    DeleteAt(i);
    return 1;
}

void CInstrumentArray::Serialize(CArchive& ar)
{
    // The list carries its own release; the caller's is back afterwards,
    // whatever happens while loading.
    ArchiveVersionScope keep(GetArchiveVersion());
    if (ar.IsStoring()) {
        ar << CString(kVersionKey) << CString(kProgramVersion);
        // The definitions follow in the layout of the release just written.
        SetArchiveVersion(kProgramVersion);
    } else if (VersionAtLeast(u"6.596")) {
        CString key, version;
        ar >> key >> version;
        SetArchiveVersion(version);
    }
    CObjectArray<CInstrumentDlg>::Serialize(ar);
    for (CInstrumentDlg* definition : *this) {
        if (!definition) continue;
        // A definition must have a staff; give one to any that came without.
        if (definition->GetStaffCount() == 0) definition->AddStaff();
        definition->LinkStaves();
    }
}
