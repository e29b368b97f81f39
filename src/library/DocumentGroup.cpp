/*
 * Reads and writes group files, which hold a header line and then one record per line with
 * tab-separated fields, and converts paths between absolute and roaming form. Text is escaped on
 * writing and unescaped after the line has been split, so titles may contain tabs and line breaks.
 * Section records carry no reference to their document: they belong to the document record before
 * them, which makes the order of lines part of the format.
 */
#include "library/DocumentGroup.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include <sstream>

namespace library {

namespace {

// Compared in full on reading, so changing it makes existing group files unreadable.
constexpr const char* kHeader = "CorvinTab document group 1";
// No real group comes near this: a few thousand documents of a few lines.
constexpr size_t kMaxGroupFile = size_t(32) << 20;

// Tab and line ends separate fields and records, so they must not appear raw in a value. The
// backslash is doubled so that a real backslash followed by "t" does not come back as a tab.
std::string Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escape. A backslash at the very end is kept, and before a character without special
// meaning it is dropped, which also turns a doubled backslash into one.
std::string Unescape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += s[i];
        }
    }
    return out;
}

// Splitting comes before unescaping, since an escaped tab must not separate fields. Empty fields
// are kept, and even an empty line yields one field, so the first element exists in every result.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// The whole text has to be a number: "12x" gives the fallback because stoi stops after two
// characters. Empty and overflowing text makes stoi throw and gives the fallback as well.
int ToInt(const std::string& s, int fallback)
{
    try {
        size_t used = 0;
        const int v = std::stoi(s, &used);
        return used == s.size() ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string Slashes(std::string s)
{
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// A lone "/" stays, as removing it would turn the file system root into an empty path.
std::string WithoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

// Replaces a leading roaming token by root. With root "/docs/", the token followed by "/a/b.plk"
// gives "/docs/a/b.plk", and the token alone gives "/docs". Other paths come back with forward
// slashes and no further change.
std::string ResolveRoamingPath(const std::string& stored, const std::string& root)
{
    std::string path = Slashes(stored);
    const std::string token = kRoamingToken;
    if (path.compare(0, token.size(), token) != 0) return path;
    std::string rest = path.substr(token.size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    const std::string base = WithoutTrailingSlash(Slashes(root));
    if (rest.empty()) return base;
    return base + "/" + rest;
}

std::string MakeRoamingPath(const std::string& path, const std::string& root)
{
    const std::string p = Slashes(path);
    const std::string base = WithoutTrailingSlash(Slashes(root));
    // With no root, or the file system root, there is no useful prefix to replace, so the path
    // stays absolute.
    if (base.empty() || base == "/") return p;
    if (p == base) return kRoamingToken;
    // The character after the prefix must be a slash; otherwise root "/docs" would also claim
    // "/docs2/a.plk".
    if (p.size() > base.size() && p.compare(0, base.size(), base) == 0 && p[base.size()] == '/')
        return std::string(kRoamingToken) + p.substr(base.size());
    return p;
}

// A file that cannot be read leaves group untouched. Past that point group is reset and filled,
// even if the result is false in the end.
bool ReadGroupFile(const std::string& path, DocumentGroup& group, std::string* error)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxGroupFile);
    } catch (const CFileException& e) {
        if (error) *error = e.what();
        return false;
    }
    group = DocumentGroup();
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::getline(in, line);
    // Accepts CRLF line ends. No text is lost by this, because Escape never leaves a raw carriage
    // return in a value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != kHeader) {
        if (error) *error = path + ": not a document group file";
        return false;
    }
    bool damaged = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> f = Fields(line);
        const std::string& key = f[0];
        if (key == "title" && f.size() >= 2) {
            group.title = f[1];
        } else if (key == "folder" && f.size() >= 2) {
            group.folder = f[1];
        } else if (key == "page" && f.size() >= 2) {
            group.page = f[1];
        } else if (key == "document" && f.size() >= 2) {
            DocumentEntry d;
            d.path = f[1];
            if (f.size() > 2) d.title = f[2];
            if (f.size() > 3) d.author = f[3];
            // Fields after the path are optional, so shorter records load with the defaults of
            // DocumentEntry.
            group.documents.push_back(std::move(d));
        } else if (key == "section" && f.size() >= 2 && !group.documents.empty()) {
            SectionEntry s;
            s.title = f[1];
            if (f.size() > 2) s.author = f[2];
            if (f.size() > 3) s.firstPage = ToInt(f[3], -1);
            group.documents.back().sections.push_back(std::move(s));
        } else {
            // Reached by an unknown key, a record without a value and a section ahead of the first
            // document. Reading goes on, but the file as a whole is refused.
            damaged = true;
        }
    }
    if (damaged) {
        if (error) *error = path + ": the group file is damaged";
        return false;
    }
    return true;
}

// Title and folder are written even when empty, since the tab after the key still gives the reader
// its two fields. The text is complete before the file is touched.
bool WriteGroupFile(const std::string& path, const DocumentGroup& group, std::string* error)
{
    std::string out = std::string(kHeader) + "\n";
    out += "title\t" + Escape(group.title) + "\n";
    out += "folder\t" + Escape(group.folder) + "\n";
    if (!group.page.empty()) out += "page\t" + Escape(group.page) + "\n";
    for (const DocumentEntry& d : group.documents) {
        out += "document\t" + Escape(d.path) + "\t" + Escape(d.title) + "\t" + Escape(d.author) + "\n";
        for (const SectionEntry& s : d.sections)
            out += "section\t" + Escape(s.title) + "\t" + Escape(s.author) + "\t" + std::to_string(s.firstPage) + "\n";
    }
    try {
        WriteFileAtomically(path, out.data(), out.size());
    } catch (const CFileException& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

} // namespace library
