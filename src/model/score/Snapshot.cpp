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

CSectionSnapshot::CSectionSnapshot(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

CSectionSnapshot::~CSectionSnapshot() = default;

CSystemArray* CSectionSnapshot::Section() const
{
    if (!m_section && !m_unreadable) {
        m_section = LoadSectionFromMemory(m_bytes);
        m_unreadable = !m_section;
        // From now on the section read back is the snapshot.
        if (m_section) std::vector<BYTE>().swap(m_bytes);
    }
    return m_section.get();
}

std::unique_ptr<CSystemArray> CSectionSnapshot::Take()
{
    Section();
    return std::move(m_section);
}

CUndoSectionArray::~CUndoSectionArray() = default;

const CSectionSnapshot* CUndoSectionArray::SnapshotAt(int i) const
{
    CheckIndex(i, GetSize(), "snapshot list");
    return m_items[static_cast<size_t>(i)].get();
}

std::unique_ptr<CSectionSnapshot> CUndoSectionArray::Take(int i)
{
    CheckIndex(i, GetSize(), "snapshot list");
    std::unique_ptr<CSectionSnapshot> taken = std::move(m_items[static_cast<size_t>(i)]);
    m_items.erase(m_items.begin() + i);
    return taken;
}

void CUndoSectionArray::Push(std::unique_ptr<CSectionSnapshot> snapshot)
{
    // A negative depth keeps nothing, as zero does.
    if (m_capacity <= 0 || !snapshot) return;
    m_items.insert(m_items.begin(), std::move(snapshot));
    Trim();
}

void CUndoSectionArray::Trim()
{
    const size_t keep = static_cast<size_t>(std::max(m_capacity, 0));
    if (m_items.size() > keep) m_items.resize(keep);
}

size_t CUndoSectionArray::StoredSize() const
{
    size_t bytes = 0;
    for (const auto& snapshot : m_items) bytes += snapshot->StoredSize();
    return bytes;
}

int CSystemArray::PushUndo(CUndoSectionArray& list)
{
    // Stored now, read back when an undo or a paste needs the section.
    list.Push(std::make_unique<CSectionSnapshot>(SaveObjectToMemory(*this)));
    return 1;
}
