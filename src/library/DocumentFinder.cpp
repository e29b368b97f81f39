/*
 * Walks a folder tree, collects the regular files whose names have the wanted ending and sorts
 * them, stopping early at the limits on depth and count. A root that cannot be opened gives an
 * empty list, and an error on the way ends the walk with what was found so far.
 */
#include "library/DocumentFinder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace library {

namespace {

// The casts are needed because tolower is undefined for negative char values, which bytes of UTF-8
// names can be.
bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    if (s.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::vector<std::string> FindDocumentFiles(const std::string& root, const std::string& extension,
                                           const FinderLimits& limits, bool* truncated)
{
    std::vector<std::string> found;
    if (truncated) *truncated = false;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Entries directly under root have depth 0, so with a limit of 1 their subfolders are
        // listed but not entered.
        if (it.depth() >= limits.maxDepth) {
            it.disable_recursion_pending();
            if (truncated) *truncated = true;
        }
        std::error_code typeError;
        // Asked before is_regular_file, which follows links and would accept a link to a file.
        if (it->is_symlink(typeError)) continue;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (!EndsWithNoCase(name, extension)) continue;
        // Tested when one more match turns up, so a tree with exactly maxFiles matches is not
        // reported as cut by this limit.
        if (found.size() >= limits.maxFiles) {
            if (truncated) *truncated = true;
            break;
        }
        found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace library
