// Section snapshots: a deep copy made by storing a section and reading it back.
#include "framework/core/Version.h"
#include "model/score/Score.h"

std::vector<BYTE> SaveObjectToMemory(CObject& object)
{
    // A snapshot is read back by this program, whatever file set the version last.
    ArchiveVersionScope version{CString(kProgramVersion)};
    std::vector<BYTE> bytes;
    CArchive ar([&bytes](const BYTE* data, size_t n) { bytes.insert(bytes.end(), data, data + n); });
    object.Serialize(ar);
    ar.Flush();
    return bytes;
}

std::unique_ptr<CSystemArray> LoadSectionFromMemory(const std::vector<BYTE>& bytes)
{
    try {
        ArchiveVersionScope version{CString(kProgramVersion)};
        auto section = std::make_unique<CSystemArray>();
        CArchive ar(bytes.data(), bytes.size());
        section->Serialize(ar);
        return section;
    } catch (const std::exception&) {
        return nullptr;
    }
}

int CSystemArray::PushUndo(CUndoSectionArray& list)
{
    std::unique_ptr<CSystemArray> copy = LoadSectionFromMemory(SaveObjectToMemory(*this));
    if (!copy) return 0;
    // A negative depth keeps nothing, as zero does.
    if (list.m_capacity > 0) {
        list.InsertAt(0, copy.release());
        list.Trim();
    }
    return 1;
}
