#pragma once
// The file database: the document groups of the user's documents root. It
// holds one loaded group at a time, as the database pane asks for it, and
// writes the group file back after every change.
#include "library/DocumentGroup.h"

#include <functional>
#include <string>
#include <vector>

class CPellarkDoc;

namespace library {

// Opens the document at path to read what an index keeps of it; false with
// *error when it cannot be read. Prompts it raises are collected, not shown.
bool LoadDocumentQuietly(const std::string& path, CPellarkDoc& doc, std::string* error);
// The index entry of an open document: title, author and section titles.
DocumentEntry EntryFromDocument(const CPellarkDoc& doc, const std::string& storedPath);

class CCorvinDatabase {
public:
    // Refreshes entry from the document at path; false leaves it as it was.
    using DocumentReader = std::function<bool(const std::string& path, DocumentEntry& entry)>;
    // Sends a file to the desktop's trash; false when it could not.
    using Recycler = std::function<bool(const std::string& path)>;
    using Progress = std::function<void(int done, int total)>;

    CCorvinDatabase() = default;
    CCorvinDatabase(std::string documentsRoot, std::string groupsFolder)
        : m_root(std::move(documentsRoot)), m_groupsFolder(std::move(groupsFolder))
    {
    }
    void SetDocumentsRoot(const std::string& root) { m_root = root; }
    void SetGroupsFolder(const std::string& folder) { m_groupsFolder = folder; }
    void SetRecycler(Recycler recycler) { m_recycle = std::move(recycler); }
    const std::string& DocumentsRoot() const { return m_root; }
    const std::string& GroupsFolder() const { return m_groupsFolder; }

    // The group files of the groups folder, by name; empty when it has none.
    std::vector<std::string> GroupFiles() const;
    // Makes a group file (a plain name in the groups folder) with its title and
    // a folder for its documents under the root; false with a message shown.
    bool CreateGroup(const std::string& fileName, const std::string& title);
    // Loads a group file (a plain name in the groups folder, or a path);
    // non-zero on success. A file that cannot be read is reported and the
    // group loaded before stays.
    int LoadGroup(const std::string& groupFile);
    bool IsLoaded() const { return !m_loadedPath.empty(); }
    const DocumentGroup& Group() const { return m_group; }
    const std::string& GroupPath() const { return m_loadedPath; }
    // The loaded group's page and documents folder on this machine.
    std::string PagePath() const;
    std::string GroupFolder() const;
    std::string DocumentPath(int index) const;
    int FindDocument(const std::string& path) const;

    // Adds a document (its path absolute); refuses one already in the group
    // with "This document is already in the group. Cannot proceed.". 1 when added.
    int AddDocument(const DocumentEntry& entry);
    // Takes the document out of the group and offers to send its file to the
    // trash; false when index is outside the group or the group file cannot be written.
    bool RemoveDocument(int index);
    // The group's new title, written to its file.
    bool RenameGroup(const std::string& title);
    void SetPage(const std::string& path);
    // Reads every document of every group again through reader (a document
    // that cannot be read keeps its entry); the groups written back. The count
    // of groups written.
    int ReindexAllGroups(const DocumentReader& reader, const Progress& progress = {});

private:
    bool Save();
    std::string GroupFilePath(const std::string& groupFile) const;

    std::string m_root;
    std::string m_groupsFolder;
    std::string m_loadedPath;
    DocumentGroup m_group;
    Recycler m_recycle;
};

} // namespace library
