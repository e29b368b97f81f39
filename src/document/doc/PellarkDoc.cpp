#include "document/doc/PellarkDoc.h"

#include "document/doc/BuiltDocument.h"

#include "framework/core/BlockPool.h"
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
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// A section's four text blocks and the document's fonts of the same roles.
using TextFonts = std::array<dfLogFont*, 4>;
TextFonts SectionFonts(CSystemArray& s)
{
    return {&s.m_titleBlock.m_font, &s.m_commentsBlock.m_font, &s.m_authorBlock.m_font, &s.m_endTextBlock.m_font};
}
TextFonts DocumentFonts(CDocumentSettings& settings)
{
    CPageDlg& page = settings.m_pageSettings;
    return {&page.m_fonts[CPageDlg::kTitles], &page.m_fonts[CPageDlg::kComments], &page.m_fonts[CPageDlg::kAuthor],
            &page.m_fonts[CPageDlg::kEndText]};
}
void CopyFonts(const TextFonts& to, const TextFonts& from)
{
    for (size_t i = 0; i < to.size(); ++i) CopyFont(*to[i], *from[i]);
}

// The file of a document, read a window at a time so that a large document
// never holds its whole file beside itself; null with the message shown.
std::unique_ptr<CInputFile> OpenDocumentFile(const std::string& path, std::vector<LoadMessage>& messages)
{
    try {
        return std::make_unique<CInputFile>(path, kMaxDocumentBytes);
    } catch (const CFileException& e) {
        messages.push_back(
            {CString("Cannot open the document ") + CString(path) + ": " + CString(FileErrorReason(e)), {}});
        ShowMessage(messages.back().text);
        return nullptr;
    }
}

CArchive ReadingArchive(CInputFile& file)
{
    return CArchive([&file](BYTE* into, size_t n) { return file.Read(into, n); }, file.Size());
}

// Where the current section is once the empty places of the list are gone
// (present tells which places hold a section), clamped to what is left.
int CurrentAfterEmptyPlaces(int current, const std::vector<bool>& present)
{
    int left = 0;
    for (int i = static_cast<int>(present.size()) - 1; i >= 0; --i) {
        if (present[static_cast<size_t>(i)])
            ++left;
        else if (current > i)
            --current;
    }
    return std::clamp(current, 0, std::max(left, 1) - 1);
}

CString UnreadBytesText(const std::string& name, size_t unread)
{
    return CString(name) + ": " + CString(std::to_string(unread)) +
           " bytes after the end of the document were not read";
}

// A step of a read a section at a time that failed and said so.
struct StepFailed {};

// The threads of a read a section at a time, of those wanted: while one
// reads the file, the others set up, visit and free the sections read
// before, and more would only wait.
size_t SectionReaders(size_t wanted)
{
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, wanted);
}

// About a tenth of a millisecond.
constexpr int kSpinsBeforeSleep = 3000;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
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
        StoreHead(ar);
        m_sections.Serialize(ar);
        return;
    }
    if (!ReadHead(ar)) {
        m_sections.Add(new CSystemArray);
        return;
    }
    m_sections.Serialize(ar);
    if (VersionBelow(u"7.3")) UpgradeOldDocument();
    SetArchiveVersion(m_version);
    // A stored current index outside the sections would leave the settings
    // without the current section's fonts.
    if (!m_sections.IsEmpty()) m_sections.m_current = std::clamp(m_sections.m_current, 0, m_sections.GetSize() - 1);
    SyncSectionFormat(0);
}

void CPellarkDoc::StoreHead(CArchive& ar)
{
    ar << CString(kSignature) << m_version;
    m_settings.Serialize(ar);
}

bool CPellarkDoc::ReadHead(CArchive& ar)
{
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
        return false;
    }
    m_settings.Serialize(ar);
    return true;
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
    std::unique_ptr<CInputFile> file = OpenDocumentFile(path, m_loadMessages);
    if (!file) return false;
    CArchive ar = ReadingArchive(*file);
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
    std::vector<bool> present;
    for (const CSystemArray* section : m_sections) present.push_back(section != nullptr);
    m_sections.m_current = CurrentAfterEmptyPlaces(m_sections.m_current, present);
    for (int i = m_sections.GetSize() - 1; i >= 0; --i)
        if (!m_sections.GetAt(i)) m_sections.Detach(i); // null: nothing to delete
    if (m_sections.IsEmpty()) m_sections.Add(new CSystemArray);
    PostLoad();
    m_modified = false;
    if (m_unreadBytes) ReportLoadMessage(UnreadBytesText(name, m_unreadBytes));
    keepMessages();
    return true;
}

struct CPellarkDoc::SectionSteps {
    // After the settings, with the number of places in the section list.
    std::function<void(size_t places)> head;
    SectionVisit visit;
    // After the last section, with the current index and the settings as an
    // open leaves them.
    std::function<void()> end;
    // Threads that take the sections in turn: two while a section's visit
    // costs less than its read, three when it costs about as much (a store).
    size_t readers = 2;
};

CPellarkDoc::SectionRead CPellarkDoc::ReadSections(const std::string& path, const SectionSteps& steps)
{
    DeleteContents();
    m_loadMessages.clear();
    m_unreadBytes = 0;
    std::unique_ptr<CInputFile> file = OpenDocumentFile(path, m_loadMessages);
    if (!file) return SectionRead::failed;
    CArchive ar = ReadingArchive(*file);
    ArchiveVersionScope scope(m_version);
    LoadMessageScope messages;
    auto showMessages = [&] {
        m_loadMessages = messages.Take();
        for (const LoadMessage& m : m_loadMessages) ShowMessage(m.text, m.caption);
    };
    try {
        if (!ReadHead(ar)) {
            showMessages();
            return SectionRead::failed;
        }
        const CString fileVersion = GetArchiveVersion();
        const size_t places = CSectionArray::LoadCount(ar);
        if (steps.head) steps.head(places);
        // Each place as the read leaves it: its section until it is freed,
        // what the open needs of it once all are read (whether the place held
        // one, its text fonts for the settings), and the messages of its read,
        // set up and visit, in that order.
        struct Place {
            size_t index = 0;
            std::unique_ptr<CSystemArray> section;
            bool present = false;
            std::array<dfLogFont, 4> fonts;
            std::vector<LoadMessage> messages;
        };
        std::deque<Place> read;
        int visited = 0;
        // The messages a step reports go to its place's.
        auto collecting = [](Place& place, const std::function<void()>& step) {
            LoadMessageScope own;
            auto keep = [&] {
                for (LoadMessage& m : own.Take()) place.messages.push_back(std::move(m));
            };
            try {
                step();
            } catch (...) {
                keep();
                throw;
            }
            keep();
        };
        // A few threads take the sections in turn: each reads the next one
        // when the file is free, sets it up as an open does, visits it when
        // the sections before it have been visited, and frees it, all in its
        // own cache and from its own arena. Only the read of the file and the
        // visits go one at a time, in the order of the file.
        std::mutex lock;
        std::condition_variable changed;
        // Changed under the lock; looked at without it while a thread waits.
        std::atomic<bool> reading{false};
        std::atomic<size_t> visitTurn{0};
        constexpr size_t kNone = std::numeric_limits<size_t>::max();
        std::atomic<size_t> failedAt{kNone};
        size_t nextPlace = 0;
        std::exception_ptr failure;
        auto fail = [&](size_t at) {
            std::lock_guard<std::mutex> hold(lock);
            if (at < failedAt) {
                failedAt = at;
                failure = std::current_exception();
            }
        };
        // Returns holding the lock once ready() holds. Each section waits
        // for the file and for its turn to be visited, a fraction of a
        // millisecond: a thread put to sleep wakes too late for that, so it
        // looks again and again for a while before it sleeps.
        auto await = [&](const auto& ready) {
            for (int i = 0; i < kSpinsBeforeSleep && !ready(); ++i) Pause();
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, ready);
            return hold;
        };
        auto work = [&] {
            CObjectArena arena;
            ArchiveVersionScope version(fileVersion);
            for (;;) {
                Place* place;
                {
                    auto hold = await([&] { return !reading; });
                    if (nextPlace == places || failedAt != kNone) return;
                    try {
                        place = &read.emplace_back();
                    } catch (...) {
                        failedAt = nextPlace;
                        failure = std::current_exception();
                        hold.unlock();
                        changed.notify_all();
                        return;
                    }
                    place->index = nextPlace++;
                    reading = true;
                }
                bool ok = true;
                try {
                    CObjectArena::Use use(arena);
                    CSystemArray::FixUpLater later;
                    collecting(*place, [&] { place->section.reset(CSectionArray::LoadElement(ar)); });
                    place->present = place->section != nullptr;
                    // Its objects go: a later one may take their addresses.
                    if (place->present) ar.ForgetObjects();
                } catch (...) {
                    fail(place->index);
                    ok = false;
                }
                {
                    std::lock_guard<std::mutex> hold(lock);
                    reading = false;
                }
                changed.notify_all();
                if (ok && place->present) {
                    try {
                        CObjectArena::Use use(arena);
                        collecting(*place, [&] {
                            CSystemArray& section = *place->section;
                            section.FixUpAfterLoad();
                            section.m_position = static_cast<int>(place->index);
                            if (VersionBelow(u"7.3"))
                                section.m_stavesPerPage = m_settings.m_pageSettings.m_systemsPerPage;
                            const TextFonts fonts = SectionFonts(section);
                            for (size_t f = 0; f < fonts.size(); ++f) place->fonts[f] = *fonts[f];
                        });
                    } catch (...) {
                        fail(place->index);
                        ok = false;
                    }
                }
                {
                    auto hold = await([&] { return visitTurn == place->index || failedAt < place->index; });
                    ok = ok && failedAt > place->index;
                }
                if (ok && place->present) {
                    try {
                        // Under the program's version, as a save after the open runs.
                        ArchiveVersionScope saving(m_version);
                        collecting(*place, [&] { steps.visit(*place->section, visited++); });
                    } catch (...) {
                        fail(place->index);
                    }
                }
                {
                    std::lock_guard<std::mutex> hold(lock);
                    visitTurn = place->index + 1;
                }
                changed.notify_all();
                place->section.reset();
                arena.Reset();
            }
        };
        {
            std::vector<std::thread> helpers;
            try {
                for (size_t t = 1; t < SectionReaders(steps.readers); ++t) helpers.emplace_back(work);
            } catch (const std::system_error&) {
                // Fewer threads read it.
            }
            work();
            for (std::thread& t : helpers) t.join();
        }
        // Each place's messages, up to the first that failed.
        for (const Place& place : read) {
            if (place.index > failedAt) break;
            for (const LoadMessage& m : place.messages) ReportLoadMessage(m.text, m.caption);
        }
        if (failure) std::rethrow_exception(failure);
        ar.Value(m_sections.m_current);
        m_unreadBytes = ar.BytesRemaining();
        SetArchiveVersion(m_version);
        if (!read.empty()) {
            const size_t current = static_cast<size_t>(std::clamp(m_sections.m_current, 0, int(read.size()) - 1));
            m_sections.m_current = static_cast<int>(current);
            auto& f = read[current].fonts;
            if (read[current].present) CopyFonts(DocumentFonts(m_settings), {&f[0], &f[1], &f[2], &f[3]});
        }
        std::vector<bool> present;
        for (const Place& place : read) present.push_back(place.present);
        m_sections.m_current = CurrentAfterEmptyPlaces(m_sections.m_current, present);
        if (visited == 0) {
            CSystemArray empty;
            steps.visit(empty, visited++);
        }
    } catch (const StepFailed&) {
        DeleteContents();
        return SectionRead::unsaved;
    } catch (const CArchiveForgottenObject&) {
        DeleteContents();
        return SectionRead::wholeOnly;
    } catch (const std::exception& e) {
        ReportLoadMessage(CString("Cannot read the document ") + CString(path) + ": " + CString(e.what()));
        showMessages();
        DeleteContents();
        return SectionRead::failed;
    }
    PostLoad();
    m_modified = false;
    if (m_unreadBytes) ReportLoadMessage(UnreadBytesText(path, m_unreadBytes));
    showMessages();
    m_path = m_unreadBytes ? std::string() : path;
    try {
        if (steps.end) steps.end();
    } catch (const StepFailed&) {
        return SectionRead::unsaved;
    }
    return SectionRead::read;
}

CPellarkDoc::SectionRead CPellarkDoc::ReadBySection(const std::string& path, const SectionVisit& visit)
{
    return ReadSections(path, {nullptr, visit, nullptr});
}

CPellarkDoc::SectionRead CPellarkDoc::ResaveBySection(const std::string& path, const std::string& out)
{
    std::unique_ptr<CReplacementFile> file;
    std::unique_ptr<CArchive> ar;
    // The start as written before the sections were read, and its length.
    std::vector<BYTE> head;
    auto headBytes = [&](size_t places) {
        std::vector<BYTE> bytes;
        CArchive start(CArchive::store, bytes);
        StoreHead(start);
        start.WriteCount(places);
        return bytes;
    };
    // A failure of the save says so, as OnSaveDocument does, and ends the read.
    auto saving = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            ShowMessage(CString("Cannot save the document ") + CString(out) + ": " + CString(e.what()));
            ar.reset();
            file.reset();
            throw StepFailed{};
        }
    };
    SectionSteps steps;
    steps.head = [&](size_t places) {
        saving([&] {
            file = std::make_unique<CReplacementFile>(out);
            ar = std::make_unique<CArchive>([&file](const BYTE* data, size_t n) { file->Write(data, n); });
            // The open may still change the settings (the current section's
            // fonts) and the count (empty places): the start is written as
            // read and put right at the end.
            head = headBytes(places);
            StoreHead(*ar);
            ar->WriteCount(places);
        });
    };
    int written = 0;
    // The threads store by turns: each through a buffer and address table
    // of its own, which stay in its cache from one of its sections to the next.
    std::vector<std::pair<std::thread::id, std::unique_ptr<CArchive::StoreScratch>>> scratches;
    auto scratchOf = [&scratches](std::thread::id thread) -> CArchive::StoreScratch& {
        for (auto& [id, scratch] : scratches)
            if (id == thread) return *scratch;
        return *scratches.emplace_back(thread, std::make_unique<CArchive::StoreScratch>()).second;
    };
    steps.visit = [&](CSystemArray& section, int) {
        saving([&] {
            CArchive::StoreScratch& scratch = scratchOf(std::this_thread::get_id());
            ar->SwapStoreScratch(scratch);
            CSectionArray::StoreElement(*ar, &section);
            // The section is freed next: another may take its addresses.
            ar->ForgetObjects();
            ar->SwapStoreScratch(scratch);
            ++written;
        });
    };
    steps.end = [&] {
        saving([&] {
            ar->Value(m_sections.m_current);
            ar->Flush();
            const std::vector<BYTE> final = headBytes(static_cast<size_t>(written));
            if (final != head) file->ReplaceStart(head.size(), final.data(), final.size());
            file->Commit();
            ar.reset();
            file.reset();
        });
    };
    steps.readers = 3;
    return ReadSections(path, steps);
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
    if (direction == 0) {
        if (m_sections.m_current < 0 || m_sections.m_current >= m_sections.GetSize()) return;
        if (CSystemArray* current = m_sections.GetAt(m_sections.m_current))
            CopyFonts(DocumentFonts(m_settings), SectionFonts(*current));
        return;
    }
    for (CSystemArray* s : m_sections)
        if (s) CopyFonts(SectionFonts(*s), DocumentFonts(m_settings));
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
