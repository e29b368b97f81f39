/*
 * Keeps one document group in memory and mirrors each change to its group file, and also supplies
 * the loading and indexing of single documents. CreateGroup or LoadGroup sets the loaded group and
 * its path together, and the editing methods change the group, call Save and, for adding, removing
 * and renaming, undo the change when the write fails. Document paths are stored relative to the
 * documents root where possible and resolved again on use. ReindexAllGroups works on the files
 * directly and then brings the loaded group up to date.
 */
#include "library/CorvinDatabase.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace library {

namespace {

// Collects what opening a document would show, so that an index built over
// a hundred documents does not stop at each message.
class CollectingPrompt : public IPrompt {
public:
    // The former prompt is remembered before this one takes its place, and the destructor puts it
    // back, so the redirection lasts exactly as long as the object.
    CollectingPrompt() : m_previous(&Prompt()) { SetPrompt(this); }
    ~CollectingPrompt() override { SetPrompt(m_previous == this ? nullptr : m_previous); }
    // Answers OK so that loading carries on. Each message replaces the one before, so the last one
    // is what remains, joined into a single line with its caption in front.
    int MessageBox(const CString& text, const CString& caption, int) override
    {
        CString line = caption.IsEmpty() ? text : caption + ": " + text;
        line.Replace(u'\n', u' ');
        message = line.ToUtf8();
        return kAnswerOk;
    }
    std::string message;

private:
    IPrompt* m_previous;
};

// Both kinds of slash are refused on every platform, so an accepted name cannot lead out of the
// groups folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Gives two spellings of one path the same form for comparison: "/docs/x/../a.plk" becomes
// "/docs/a.plk". Links are resolved for the part that exists, and the rest may be missing, so a
// deleted document can still be compared. If the file system reports an error, the path is tidied
// as text alone.
std::string Normal(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) p = fs::path(path).lexically_normal();
    return p.string();
}

CString Text(const std::string& utf8)
{
    return CString::FromUtf8(utf8);
}

} // namespace

bool LoadDocumentQuietly(const std::string& path, CPellarkDoc& doc, std::string* error)
{
    std::error_code ec;
    // Tested before the prompt is redirected and the document opened, so a missing file gets a
    // plain message of its own.
    if (!fs::is_regular_file(path, ec)) {
        if (error) *error = path + ": no such document";
        return false;
    }
    // Must be in place before OnOpenDocument. Messages from a document that opens successfully are
    // dropped with it.
    CollectingPrompt prompt;
    if (!doc.OnOpenDocument(path)) {
        if (error) *error = prompt.message.empty() ? path + ": cannot be read" : prompt.message;
        return false;
    }
    return true;
}

// The text of the title and author blocks wins over the plain settings, which serve when a block
// is empty. Null sections are passed over, and first pages keep the default of SectionEntry.
DocumentEntry EntryFromDocument(const CPellarkDoc& doc, const std::string& storedPath)
{
    DocumentEntry e;
    e.path = storedPath;
    e.title = doc.m_settings.m_titleBlock.m_text.IsEmpty() ? doc.m_settings.m_title.ToUtf8()
                                                           : doc.m_settings.m_titleBlock.m_text.ToUtf8();
    e.author = doc.m_settings.m_authorBlock.m_text.IsEmpty() ? doc.m_settings.m_author.ToUtf8()
                                                             : doc.m_settings.m_authorBlock.m_text.ToUtf8();
    for (const CSystemArray* s : doc.m_sections) {
        if (!s) continue;
        SectionEntry section;
        section.title = s->m_titleBlock.m_text.ToUtf8();
        section.author = s->m_authorBlock.m_text.ToUtf8();
        e.sections.push_back(std::move(section));
    }
    return e;
}

// A missing or unreadable folder gives an empty list. The names are sorted because directory
// iteration has no defined order, and the extension must match in case.
std::vector<std::string> CCorvinDatabase::GroupFiles() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(m_groupsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".cvdb") continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A plain name is placed in the groups folder; anything else is taken as a path and returned
// unchanged.
std::string CCorvinDatabase::GroupFilePath(const std::string& groupFile) const
{
    if (IsPlainName(groupFile)) return (fs::path(m_groupsFolder) / groupFile).string();
    return groupFile;
}

bool CCorvinDatabase::CreateGroup(const std::string& fileName, const std::string& title)
{
    if (!IsPlainName(fileName)) {
        ShowMessage(CString("Invalid group file name"));
        return false;
    }
    std::string name = fileName;
    // The length test comes first because size() - 5 would wrap around on a shorter name. "lute"
    // becomes "lute.cvdb", and its title, if none is given, and its folder name are then "lute".
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".cvdb") != 0) name += ".cvdb";
    const std::string path = GroupFilePath(name);
    std::error_code ec;
    if (fs::exists(path, ec)) {
        ShowMessage(Text("The document group " + name + " already exists"));
        return false;
    }
    // The error code is not examined here; if the folder could not be made, WriteGroupFile fails
    // and its message is shown.
    fs::create_directories(m_groupsFolder, ec);
    DocumentGroup group;
    group.title = title.empty() ? fs::path(name).stem().string() : title;
    std::string folderName = fs::path(name).stem().string();
    group.folder = MakeRoamingPath((fs::path(m_root) / "Collections" / folderName).string(), m_root);
    std::string error;
    if (!WriteGroupFile(path, group, &error)) {
        ShowMessage(Text(error));
        return false;
    }
    // The new group replaces the loaded one after its file has been written, so a failure leaves
    // the earlier group in place.
    m_group = std::move(group);
    m_loadedPath = path;
    return true;
}

int CCorvinDatabase::LoadGroup(const std::string& groupFile)
{
    const std::string path = GroupFilePath(groupFile);
    // Read into a local group because ReadGroupFile may fill its argument partly before it returns
    // false.
    DocumentGroup group;
    std::string error;
    if (!ReadGroupFile(path, group, &error)) {
        ShowMessage(Text(error), CString("Unable to load document group"));
        return 0;
    }
    m_group = std::move(group);
    m_loadedPath = path;
    return 1;
}

std::string CCorvinDatabase::PagePath() const
{
    return m_group.page.empty() ? std::string() : ResolveRoamingPath(m_group.page, m_root);
}

// A group file without a folder entry gets the folder that CreateGroup would have given it,
// derived from the file name.
std::string CCorvinDatabase::GroupFolder() const
{
    if (!m_group.folder.empty()) return ResolveRoamingPath(m_group.folder, m_root);
    return (fs::path(m_root) / "Collections" / fs::path(m_loadedPath).stem()).string();
}

// An index outside the group gives an empty path.
std::string CCorvinDatabase::DocumentPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_group.documents.size())) return {};
    return ResolveRoamingPath(m_group.documents[static_cast<size_t>(index)].path, m_root);
}

// Both sides are resolved and normalized, so a different spelling of the same file still counts as
// a match. Returns -1 when there is none.
int CCorvinDatabase::FindDocument(const std::string& path) const
{
    const std::string wanted = Normal(path);
    for (size_t i = 0; i < m_group.documents.size(); ++i)
        if (Normal(ResolveRoamingPath(m_group.documents[i].path, m_root)) == wanted) return static_cast<int>(i);
    return -1;
}

bool CCorvinDatabase::Save()
{
    std::string error;
    if (WriteGroupFile(m_loadedPath, m_group, &error)) return true;
    ShowMessage(Text(error), CString("Unable to save the document group"));
    return false;
}

int CCorvinDatabase::AddDocument(const DocumentEntry& entry)
{
    if (!IsLoaded()) return 0;
    // The path is resolved first, so an entry that is already in roaming form is accepted too.
    if (FindDocument(ResolveRoamingPath(entry.path, m_root)) >= 0) {
        ShowMessage(CString("This document is already in the group. Cannot proceed."));
        return 0;
    }
    DocumentEntry stored = entry;
    // The root is normalized like the path; otherwise a link or ".." in the root would spoil the
    // prefix match in MakeRoamingPath and an absolute path would be stored.
    stored.path = MakeRoamingPath(Normal(ResolveRoamingPath(entry.path, m_root)), Normal(m_root));
    m_group.documents.push_back(std::move(stored));
    if (Save()) return 1;
    m_group.documents.pop_back();
    return 0;
}

bool CCorvinDatabase::RemoveDocument(int index)
{
    if (index < 0 || index >= static_cast<int>(m_group.documents.size())) return false;
    // Taken before the erase, after which index would refer to the next document.
    const std::string path = DocumentPath(index);
    const DocumentEntry removed = m_group.documents[static_cast<size_t>(index)];
    m_group.documents.erase(m_group.documents.begin() + index);
    if (!Save()) {
        m_group.documents.insert(m_group.documents.begin() + index, removed);
        return false;
    }
    std::error_code ec;
    // The conditions run in this order on purpose: without a recycler or an existing file no
    // question is asked, and the failure message appears only after the user agreed. The document
    // has left the group by now, so the result is true whatever the answer.
    if (m_recycle && fs::is_regular_file(path, ec) &&
        ShowMessage(Text("Do you want to send the file " + path + " to the recycle bin?"), CString("Please confirm"),
                    kPromptOkCancel) == kAnswerOk &&
        !m_recycle(path))
        ShowMessage(Text("Could not send " + path + " to the recycle bin"));
    return true;
}

bool CCorvinDatabase::RenameGroup(const std::string& title)
{
    if (!IsLoaded()) return false;
    const std::string before = m_group.title;
    m_group.title = title;
    if (Save()) return true;
    m_group.title = before;
    return false;
}

// An empty path clears the page, and WriteGroupFile then leaves its line out.
void CCorvinDatabase::SetPage(const std::string& path)
{
    if (!IsLoaded()) return;
    m_group.page = MakeRoamingPath(path, m_root);
    Save();
}

int CCorvinDatabase::ReindexAllGroups(const DocumentReader& reader, const Progress& progress)
{
    const std::vector<std::string> files = GroupFiles();
    int written = 0;
    for (size_t g = 0; g < files.size(); ++g) {
        if (progress) progress(static_cast<int>(g), static_cast<int>(files.size()));
        const std::string path = GroupFilePath(files[g]);
        DocumentGroup group;
        std::string error;
        // A damaged group is left for the user to see, not rewritten.
        if (!ReadGroupFile(path, group, &error)) continue;
        for (DocumentEntry& d : group.documents) {
            // The reader works on a copy, so whatever it does before failing does not reach the
            // group. The stored path is put back afterwards because the reader was handed the
            // resolved one.
            DocumentEntry fresh = d;
            if (reader && reader(ResolveRoamingPath(d.path, m_root), fresh)) {
                fresh.path = d.path;
                d = std::move(fresh);
            }
        }
        if (WriteGroupFile(path, group, &error)) ++written;
        // Without this the next Save would write the old entries over the refreshed file.
        if (path == m_loadedPath) m_group = group;
    }
    // A last call with done equal to total marks the end; with no group files it is the one call
    // made, with 0 and 0.
    if (progress) progress(static_cast<int>(files.size()), static_cast<int>(files.size()));
    return written;
}

} // namespace library
