#pragma once
// Finds document files under a folder, as the document finder lists them.
#include <string>
#include <vector>

namespace library {

struct FinderLimits {
    int maxDepth = 32;
    size_t maxFiles = 100000;
};

// Files under root whose name ends in extension (".plk"; case ignored), in
// path order. Links are not followed, so a folder that links to itself ends;
// folders that cannot be read are passed over. *truncated tells whether the
// limits cut the list.
std::vector<std::string> FindDocumentFiles(const std::string& root, const std::string& extension = ".plk",
                                           const FinderLimits& limits = {}, bool* truncated = nullptr);

} // namespace library
