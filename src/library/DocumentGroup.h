#pragma once
// A document group: a titled list of documents kept under the documents
// root, read from and written to its group file (".cvdb"). Paths under the
// root are stored from the token "ROAMINGDIR", so a group file stays right
// when the root moves to another folder or machine.
#include <string>
#include <vector>

namespace library {

inline constexpr const char* kRoamingToken = "ROAMINGDIR";

struct SectionEntry {
    std::string title;
    std::string author;
    int firstPage = -1; // from 0; -1 when not known
};

struct DocumentEntry {
    std::string path; // as stored: "ROAMINGDIR/..." or absolute
    std::string title;
    std::string author;
    std::vector<SectionEntry> sections;
};

struct DocumentGroup {
    std::string title;
    std::string folder; // as stored; where the group's documents are copied
    std::string page;   // as stored; the group's web page, empty when none
    std::vector<DocumentEntry> documents;
};

// Turns a stored path into one on this machine: a leading token becomes the
// root; backslashes of files written elsewhere become slashes.
std::string ResolveRoamingPath(const std::string& stored, const std::string& root);
// The stored form of an absolute path: from the token when it lies under root.
std::string MakeRoamingPath(const std::string& path, const std::string& root);

// Reads the group file at path; false with *error (one line) when it is
// missing, too large or not a group file. A damaged file leaves out nothing
// it could read, but reports false.
bool ReadGroupFile(const std::string& path, DocumentGroup& group, std::string* error);
// Writes the group whole or not at all; false with *error.
bool WriteGroupFile(const std::string& path, const DocumentGroup& group, std::string* error);

} // namespace library
