/*
 * Holds the user's options and moves them to and from one archive file. Saving and loading both
 * run through Serialize, so its two halves must name the values in the same order, and a load also
 * follows the format number and version stored at the front. A default instrument exists from
 * construction on, and a load that fails puts a fresh one in its place, so DefaultInstrument()
 * still has an object to refer to.
 */
#include "document/settings/SessionOptions.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Version.h"

#include <algorithm>

CSessionOptionsDlg::CSessionOptionsDlg()
{
    ResetDefaultInstrument();
}

void CSessionOptionsDlg::InstallDefaultInstrument()
{
    // The lambda looks the pointer up at each call, so after a reset or a load the provider hands
    // out the new definition, not the one that was freed.
    CInstrumentDlg::SetDefaultProvider([this] { return m_defaultInstrument.get(); });
}

void CSessionOptionsDlg::CreateBackgroundBrush()
{
    m_screenBrush = CBrush(m_screenColor);
    m_pageBrush = CBrush(m_pageColor);
}

void CSessionOptionsDlg::ResetDefaultInstrument()
{
    m_defaultInstrument = std::make_unique<CInstrumentDlg>();
    if (m_defaultInstrument->GetStaffCount() == 0) m_defaultInstrument->AddStaff();
}

void CSessionOptionsDlg::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        {
            ArchiveVersionScope scope{CString(kProgramVersion)};
            ar << static_cast<int>(kFormat) << CString(kProgramVersion);
            ar << m_openLastDocument << m_usePaperTexture << m_midiDevice << m_consoleSwitch << m_paperTexture;
            ar.WriteObject(m_defaultInstrument.get());
            m_titleFont.Serialize(ar);
        }
        ar << m_undoDepth;
        return;
    }
    m_lastMessage.Empty();
    const CString saved = GetArchiveVersion();
    try {
        int format = 0;
        ar >> format;
        CString version;
        ar >> version;
        ArchiveVersionScope scope{version};
        ar >> m_openLastDocument >> m_usePaperTexture >> m_midiDevice >> m_consoleSwitch >> m_paperTexture;
        m_format = format;
        // Formats up to 1 hold just the tab, which is read into a fresh instrument; from 2 on a
        // whole instrument object follows. The title font joins at format 7 and the undo depth at
        // 8, so a format 7 file leaves m_undoDepth as it was.
        if (format <= 1) {
            ResetDefaultInstrument();
            m_defaultInstrument->m_tab.Serialize(ar);
        } else {
            auto* read = static_cast<CInstrumentDlg*>(ar.ReadObject(RUNTIME_CLASS(CInstrumentDlg)));
            // Takes ownership of the object read and frees the old definition; a null object is
            // replaced by the default on the next line.
            m_defaultInstrument.reset(read);
            if (!m_defaultInstrument) ResetDefaultInstrument();
            if (format > 6) m_titleFont.Serialize(ar);
            if (format > 7) {
                ar >> m_undoDepth;
                // The dialog's range: a negative depth would make every edit fail.
                m_undoDepth = std::clamp(m_undoDepth, 0, kMaxUndoDepth);
            }
        }
    } catch (const std::exception&) {
        m_lastMessage = "Illegible default file";
        ResetDefaultInstrument();
    }
    // The catch falls through to here, so the version found on entry is put back after a damaged
    // file too.
    SetArchiveVersion(saved);
}

bool CSessionOptionsDlg::SaveOptionsFile(const std::string& givenPath, CString* message)
{
    // No path yet: the file goes into the templates folder.
    const std::string path = givenPath.empty() ? m_templatesPath.ToUtf8() + "/" + kFileName : givenPath;
    std::vector<BYTE> bytes;
    CArchive ar(CArchive::store, bytes);
    Serialize(ar);
    try {
        WriteFileAtomically(path, bytes);
    } catch (const CFileException&) {
        if (message) *message = CString("Unable to create options settings file ") + CString(path);
        return false;
    }
    return true;
}

bool CSessionOptionsDlg::LoadOptionsFile(const std::string& path, CString* message)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path, size_t(64) << 20);
    } catch (const CFileException&) {
        ResetDefaultInstrument();
        return false;
    }
    CArchive ar(bytes.data(), bytes.size());
    Serialize(ar);
    if (message) *message = m_lastMessage;
    return true;
}
