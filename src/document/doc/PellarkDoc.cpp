#include "document/doc/PellarkDoc.h"

#include "document/doc/BuiltDocument.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/LoadMessages.h"
#include "framework/core/Prompt.h"
#include "framework/core/Version.h"
#include "framework/gdi/FontSubstitution.h"
#include "midi/section/ImportSection.h"
#include "midi/section/SectionMidi.h"
#include "model/commands/SectionCommands.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

const char* const kNewerText =
    "This document was created with a more recent version of the program\nand cannot be read by this outdated "
    "copy.\nPlease update! ";
const char* const kNewerCaption = "Please update to the latest version of Corvin";
const char* const kNotADocument = "not a CorvinTab document";
// The largest document file opened: twenty times a 40-section anthology
// (12 MB); a larger file is no document of this program and is refused
// before it is read.
constexpr size_t kMaxDocumentBytes = size_t(256) << 20;

// A template written by a newer program: its blocks may hold items this
// program would misread.
class NewerTemplate : public CArchiveException {
public:
    explicit NewerTemplate(const CString& version)
        : CArchiveException(badSchema, "template of the newer version " + version.ToUtf8())
    {
    }
};

void CopyFont(dfLogFont& to, const dfLogFont& from)
{
    to = from;
    to.SetLogFont(from.m_lf); // height made positive
}

} // namespace

CPellarkDoc::CPellarkDoc(int undoDepth)
    : m_version(kProgramVersion), m_defaultInstrument(std::make_unique<CInstrumentDlg>())
{
    undoDepth = std::max(undoDepth, 0);
    m_undo.m_capacity = undoDepth;
    m_redo.m_capacity = undoDepth / 2;
    SetArchiveVersion(m_version);
}

CPellarkDoc::~CPellarkDoc()
{
    // Drawing must not reach the page settings of a closed document.
    if (GetActivePageSettings() == &m_settings.m_pageSettings) SetActivePageSettings(nullptr);
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    m_sections.RemoveAll();
}

void CPellarkDoc::Serialize(CArchive& ar)
{
    ArchiveVersionScope scope(m_version);
    if (ar.IsStoring()) {
        ar << CString(kSignature) << m_version;
        m_settings.Serialize(ar);
        m_sections.Serialize(ar);
        return;
    }
    m_refused = false;
    // The signature decides before anything else: an empty file, a picture
    // or another program's file named ".plk" is not a newer document.
    CString signature;
    try {
        ar >> signature;
    } catch (const CArchiveException&) {
        signature.Empty();
    }
    if (signature != CString(kSignature)) throw CArchiveException(CArchiveException::malformed, kNotADocument);
    CString version;
    ar >> version;
    SetArchiveVersion(version);
    if (CompareVersion(version, m_version) > 0) {
        m_refused = true;
        ReportLoadMessage(CString(kNewerText), CString(kNewerCaption));
        m_sections.Add(new CSystemArray);
        return;
    }
    m_settings.Serialize(ar);
    m_sections.Serialize(ar);
    if (VersionBelow(u"7.3")) UpgradeOldDocument();
    SetArchiveVersion(m_version);
    // A stored current index outside the sections would leave the settings
    // without the current section's fonts.
    if (!m_sections.IsEmpty()) m_sections.m_current = std::clamp(m_sections.m_current, 0, m_sections.GetSize() - 1);
    SyncSectionFormat(0);
}

void CPellarkDoc::DeleteContents()
{
    m_settings.ResetToDefaults();
    m_sections.RemoveAll();
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    m_modified = false;
}

bool CPellarkDoc::OnOpenDocument(const std::string& path)
{
    m_loadMessages.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A path that does not exist gives a new document with one section.
        DeleteContents();
        m_sections.Add(new CSystemArray);
        m_path = path;
        PostLoad();
        return true;
    }
    // Read a window at a time: a large document never holds its whole file
    // beside itself.
    std::unique_ptr<CInputFile> file;
    try {
        file = std::make_unique<CInputFile>(path, kMaxDocumentBytes);
    } catch (const CFileException& e) {
        m_loadMessages.push_back(
            {CString("Cannot open the document ") + CString(path) + ": " + CString(FileErrorReason(e)), {}});
        ShowMessage(m_loadMessages.back().text);
        return false;
    }
    CArchive ar([&file](BYTE* into, size_t n) { return file->Read(into, n); }, file->Size());
    if (!ReadFrom(ar, path)) return false;
    // A document read only in part stays unbound, so that saving asks for a
    // new name and never overwrites the file it came from.
    m_path = m_unreadBytes ? std::string() : path;
    return true;
}

bool CPellarkDoc::ReadDocument(const BYTE* data, size_t size, const std::string& name)
{
    CArchive ar(data, size);
    return ReadFrom(ar, name);
}

bool CPellarkDoc::ReadFrom(CArchive& ar, const std::string& name)
{
    DeleteContents();
    m_unreadBytes = 0;
    const bool read = ReadCollectingMessages(ar, name);
    for (const LoadMessage& m : m_loadMessages) ShowMessage(m.text, m.caption);
    return read;
}

bool CPellarkDoc::ReadCollectingMessages(CArchive& ar, const std::string& name)
{
    LoadMessageScope messages;
    auto keepMessages = [&] { m_loadMessages = messages.Take(); };
    try {
        Serialize(ar);
        if (!m_refused) m_unreadBytes = ar.BytesRemaining();
    } catch (const std::exception& e) {
        ReportLoadMessage(CString("Cannot read the document ") + CString(name) + ": " + CString(e.what()));
        keepMessages();
        DeleteContents();
        m_sections.Add(new CSystemArray);
        return false;
    }
    if (m_refused) {
        keepMessages();
        return false;
    }
    // An empty place in the section list holds nothing to keep.
    for (int i = m_sections.GetSize() - 1; i >= 0; --i)
        if (!m_sections.GetAt(i)) {
            m_sections.Detach(i); // null: nothing to delete
            if (m_sections.m_current > i) --m_sections.m_current;
        }
    if (m_sections.IsEmpty()) m_sections.Add(new CSystemArray);
    m_sections.m_current = std::clamp(m_sections.m_current, 0, m_sections.GetSize() - 1);
    PostLoad();
    m_modified = false;
    if (m_unreadBytes)
        ReportLoadMessage(CString(name) + ": " + CString(std::to_string(m_unreadBytes)) +
                          " bytes after the end of the document were not read");
    keepMessages();
    return true;
}

bool CPellarkDoc::OnSaveDocument(const std::string& path)
{
    try {
        // The archive's buffer goes to the new file each time it fills: the
        // document's bytes are never all in memory, and what is written
        // stays in the cache. The old file is replaced only once all is written.
        CReplacementFile file(path);
        CArchive ar([&file](const BYTE* data, size_t n) { file.Write(data, n); });
        Serialize(ar);
        ar.Flush();
        file.Commit();
    } catch (const std::exception& e) {
        ShowMessage(CString("Cannot save the document ") + CString(path) + ": " + CString(e.what()));
        return false;
    }
    m_path = path;
    m_modified = false;
    return true;
}

void CPellarkDoc::PostLoad()
{
    if (!m_hasMainWindow) return;
    // Stored face names that nothing here can draw fall back; the ones with
    // an installed stand-in are kept as they are.
    m_settings.CheckFontsAfterLoad(IsFaceInstalled);
    for (CSystemArray* section : m_sections)
        if (section) section->IsTablatureFontInstalled(IsFaceInstalled);
    SyncSectionFormat(1);
}

void CPellarkDoc::UpgradeOldDocument()
{
    for (CSystemArray* s : m_sections)
        if (s) s->m_stavesPerPage = m_settings.m_pageSettings.m_systemsPerPage;
}

void CPellarkDoc::SyncSectionFormat(int direction)
{
    // The section's four text blocks and the document's fonts of the same roles.
    CPageDlg& page = m_settings.m_pageSettings;
    dfLogFont* documentFonts[4] = {&page.m_fonts[CPageDlg::kTitles], &page.m_fonts[CPageDlg::kComments],
                                   &page.m_fonts[CPageDlg::kAuthor], &page.m_fonts[CPageDlg::kEndText]};
    auto sectionFonts = [](CSystemArray& s) {
        return std::array<dfLogFont*, 4>{&s.m_titleBlock.m_font, &s.m_commentsBlock.m_font, &s.m_authorBlock.m_font,
                                         &s.m_endTextBlock.m_font};
    };
    if (direction == 0) {
        if (m_sections.m_current < 0 || m_sections.m_current >= m_sections.GetSize()) return;
        CSystemArray* current = m_sections.GetAt(m_sections.m_current);
        if (!current) return;
        auto from = sectionFonts(*current);
        for (int i = 0; i < 4; ++i) CopyFont(*documentFonts[i], *from[static_cast<size_t>(i)]);
        return;
    }
    for (CSystemArray* s : m_sections) {
        if (!s) continue;
        auto to = sectionFonts(*s);
        for (int i = 0; i < 4; ++i) CopyFont(*to[static_cast<size_t>(i)], *documentFonts[i]);
    }
}

std::string CPellarkDoc::TemplateFileName(const std::string& name)
{
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".pkt") == 0) return name;
    return name + ".pkt";
}

void CPellarkDoc::SerializeTemplate(CArchive& ar, CSystemArray& section)
{
    ArchiveVersionScope scope(m_version);
    if (ar.IsStoring()) {
        ar << CString(kTemplateSignature) << m_version;
        m_settings.Serialize(ar);
        section.Serialize(ar);
        return;
    }
    // Read into copies and keep them only when the whole template was read,
    // so that a damaged or newer template leaves the document as it was.
    CString signature, version;
    ar >> signature >> version;
    if (CompareVersion(version, m_version) > 0) throw NewerTemplate(version);
    SetArchiveVersion(version);
    CDocumentSettings settings(m_settings);
    settings.Serialize(ar);
    section.Serialize(ar);
    m_settings = settings;
}

bool CPellarkDoc::ReadTemplate(const std::string& path, const std::function<void(CArchive&)>& read)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const CFileException&) {
        return false;
    }
    LoadMessageScope messages;
    bool whole = true;
    try {
        CArchive ar(bytes.data(), bytes.size());
        read(ar);
    } catch (const NewerTemplate&) {
        ReportLoadMessage(CString(kNewerText), CString(kNewerCaption));
        whole = false;
    } catch (const std::exception&) {
        ReportLoadMessage(CString("Unable to load template"));
        whole = false;
    }
    m_loadMessages = messages.Take();
    for (const LoadMessage& m : m_loadMessages) ShowMessage(m.text, m.caption);
    return whole;
}

bool CPellarkDoc::LoadTemplate(const std::string& path)
{
    auto section = std::make_unique<CSystemArray>();
    if (!ReadTemplate(path, [&](CArchive& ar) { SerializeTemplate(ar, *section); })) return false;
    m_sections.Add(section.release());
    SyncSectionFormat(0);
    return true;
}

bool CPellarkDoc::SaveTemplate(bool fromList, const std::string& path, CSystemArray& section)
{
    if (fromList) {
        // The caller's section takes the template only once the whole of it
        // has been read into a section of our own.
        CSystemArray read;
        if (!ReadTemplate(path, [&](CArchive& ar) { SerializeTemplate(ar, read); })) return false;
        const std::vector<BYTE> copy = SaveObjectToMemory(read);
        ArchiveVersionScope version(m_version);
        CArchive ar(copy.data(), copy.size());
        section.Serialize(ar);
        return true;
    }
    try {
        std::vector<BYTE> bytes;
        CArchive ar(CArchive::store, bytes);
        SerializeTemplate(ar, section);
        WriteFileAtomically(path, bytes);
    } catch (const std::exception& e) {
        ShowMessage(CString("Cannot save the template ") + CString(path) + ": " + CString(e.what()));
        return false;
    }
    return true;
}

CSystemArray* CPellarkDoc::GetCurrentSection() const
{
    return m_sections.GetAt(m_sections.m_current);
}

CStaveArray* CPellarkDoc::GetCurrentSystem() const
{
    CSystemArray* s = GetCurrentSection();
    return s->GetAt(s->m_currentSystem);
}

CInstrument* CPellarkDoc::GetCurrentInstrument() const
{
    CStaveArray* system = GetCurrentSystem();
    return system->GetAt(system->m_currentPart);
}

CClef* CPellarkDoc::GetCurrentStave() const
{
    CInstrument* part = GetCurrentInstrument();
    if (part->m_currentStaff < 0 || part->m_currentStaff >= part->GetSize()) return nullptr;
    return part->GetCurrentStave();
}

nChord* CPellarkDoc::GetCurrentChord() const
{
    CClef* staff = GetCurrentStave();
    if (!staff) return nullptr;
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    const int i = staff->m_cursor.x;
    return i >= 0 && i < voice.GetSize() ? voice.GetAt(i) : nullptr;
}

int CPellarkDoc::SetCurrentSection(int index)
{
    if (index == m_sections.m_current || index > m_sections.GetSize() - 1 || index < 0) return 0;
    if (m_sections.m_current < 0 || m_sections.m_current >= m_sections.GetSize()) m_settings.m_linearMode = 0;
    if (m_settings.m_linearMode) {
        // The section being left goes back to its page layout.
        if (CSystemArray* leaving = m_sections.GetAt(m_sections.m_current)) leaving->Reflow(0, 20);
        m_settings.m_linearMode = 0;
    }
    // Snapshots belong to the section they were taken of.
    m_undo.RemoveAll();
    m_redo.RemoveAll();
    m_sections.m_current = index;
    m_sections.GetAt(index)->m_currentSystem = 0;
    UpdateAllViews(nullptr, 3);
    return 1;
}

void CPellarkDoc::RecalculateNotation()
{
    CSystemArray* section = GetCurrentSection();
    CInstrumentDlg* d = section->GetCurrentInstrumentDef();
    if (d) {
        d->UpdateVoiceStaffPitches();
        d->ReleaseVoiceLists();
    }
    m_modified = true;
}

void CPellarkDoc::RecalculateNotationForAllInstruments()
{
    RebuildAfterImport(*GetCurrentSection());
    m_modified = true;
}

int CPellarkDoc::FormatAlterations()
{
    if (!GetCurrentSection()->FormatAlterations()) return 0;
    m_modified = true;
    return 1;
}

bool CPellarkDoc::SaveSectionAsTemplate(const std::string& path)
{
    CSystemArray templ(GetCurrentSection());
    templ.m_titleBlock.m_text = "Section title";
    templ.m_authorBlock.m_text = "Section author";
    templ.m_commentsBlock.m_text.Empty();
    templ.m_endTextBlock.m_text.Empty();
    return SaveTemplate(false, TemplateFileName(path), templ);
}

bool CPellarkDoc::WriteMidiFile(const std::string& path)
{
    CString error;
    if (!WriteSectionMidiFile(*GetCurrentSection(), m_settings.m_titleBlock.m_text, m_settings.m_authorBlock.m_text,
                              path, error)) {
        ShowMessage(error.IsEmpty() ? CString("Cannot open file for writing") : error);
        return false;
    }
    return true;
}

std::string CPellarkDoc::ProposedMidiFileName() const
{
    return ::ProposedMidiFileName(m_path);
}

bool CPellarkDoc::ImportMidiSection(MidiImport& import, const std::vector<int>& rowStates, int gridExponent)
{
    MidiImport::Result result;
    if (!import.ImportTracks(rowStates, result)) {
        ShowMessage(import.Error(), CString("Operation unsuccessful"));
        return false;
    }
    CString error;
    std::unique_ptr<CSystemArray> section =
        BuildImportedSection(result, import.Division(), gridExponent, error, m_settings.GetReflowWidth());
    if (!section) {
        if (error == kNothingImported)
            ShowMessage(error, CString("Operation failed"));
        else
            ShowMessage(error);
        return false;
    }
    NameImportedSection(*section, import.Path());
    const int at = std::clamp(m_sections.m_current + 1, 0, m_sections.GetSize());
    m_sections.InsertAt(at, section.release());
    for (int i = 0; i < m_sections.GetSize(); ++i)
        if (m_sections.GetAt(i)) m_sections.GetAt(i)->m_position = i;
    SetCurrentSection(at);
    SettleBuiltDocument(*this, at, 1);
    m_modified = true;
    return true;
}
