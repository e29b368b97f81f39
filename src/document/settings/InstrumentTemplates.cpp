/*
 * Loads, edits and saves a list of instrument definitions. The outcome of the last Load stays in
 * m_loaded and decides whether SaveDatabase may write; it starts as unreadable, so an object that
 * was never loaded cannot save. The application path is one value shared by all instances and has
 * to be set before LoadApplicationDatabase is called.
 */
#include "document/settings/InstrumentTemplates.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"

#include <filesystem>
#include <memory>

CInstrumentTemplates::LoadResult CInstrumentTemplates::Load(const std::string& path)
{
    m_instruments.RemoveAll();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::u8path(path), ec)) {
        m_instruments.InitDefaults();
        return m_loaded = LoadResult::kPresets;
    }
    try {
        const std::vector<BYTE> bytes = ReadWholeFile(path, size_t(64) << 20);
        CArchive ar(bytes.data(), bytes.size());
        m_instruments.Serialize(ar);
    } catch (const std::exception&) {
        // Reading may fail after some definitions have been added; dropping them keeps a half-read
        // list from being offered.
        m_instruments.RemoveAll();
        return m_loaded = LoadResult::kUnreadable;
    }
    return m_loaded = LoadResult::kRead;
}

namespace {
std::string& ApplicationDatabasePath()
{
    // Created on first use, so it does not depend on the initialization order of other static
    // objects.
    static std::string path;
    return path;
}
} // namespace

void CInstrumentTemplates::SetApplicationPath(const std::string& path)
{
    ApplicationDatabasePath() = path;
}

const std::string& CInstrumentTemplates::ApplicationPath()
{
    return ApplicationDatabasePath();
}

CInstrumentDlg* CInstrumentTemplates::GetAt(int index) const
{
    return index >= 0 && index < m_instruments.GetSize() ? m_instruments.GetAt(index) : nullptr;
}

std::vector<CString> CInstrumentTemplates::Names() const
{
    std::vector<CString> names;
    // A null entry yields an empty name, which keeps the names' indexes equal to those of GetAt.
    for (const CInstrumentDlg* d : m_instruments) names.push_back(d ? d->GetName() : CString());
    return names;
}

bool CInstrumentTemplates::RemoveAt(int index)
{
    CInstrumentDlg* d = GetAt(index);
    if (!d) return false;
    m_instruments.RemoveObject(d);
    return true;
}

int CInstrumentTemplates::Add(const CInstrumentDlg& definition)
{
    // Held by a unique_ptr so that a copy that throws halfway is freed.
    auto copy = std::make_unique<CInstrumentDlg>();
    try {
        copy->CopyFrom(definition);
    } catch (const std::exception&) {
        return -1;
    }
    // The last match wins: with families 1, 1, 3, a new 1 goes to index 2 and a new 0 to index 0.
    int at = 0;
    for (int i = 0; i < m_instruments.GetSize(); ++i)
        if (const CInstrumentDlg* d = m_instruments.GetAt(i); d && d->m_family <= definition.m_family) at = i + 1;
    m_instruments.InsertAt(at, copy.release());
    return at;
}

bool CInstrumentTemplates::SaveDatabase(const std::string& path, CString* message)
{
    // Tested before the question, so the user is not asked about a save that would be refused.
    if (m_loaded == LoadResult::kUnreadable) {
        if (message)
            *message = CString("The instrument database ") + CString(path) + " could not be read; it is left as it is.";
        return false;
    }
    if (ShowMessage(CString("Save your changes to the instrument database?"), CString(), kPromptYesNo) != kAnswerYes)
        return false;
    // Serialized into memory first, so the file is not touched until the complete contents exist.
    std::vector<BYTE> bytes;
    CArchive ar(CArchive::store, bytes);
    m_instruments.Serialize(ar);
    try {
        WriteFileAtomically(path, bytes);
    } catch (const CFileException&) {
        if (message) *message = CString("Cannot write the instrument database ") + CString(path);
        return false;
    }
    return true;
}
