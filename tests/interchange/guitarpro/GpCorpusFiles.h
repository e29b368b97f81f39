#pragma once
// The Guitar Pro files of the shared corpus as test parameters, and the
// prompt that answers and keeps the messages of an import.
#include "support/RecordingPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace gptest {

// "guitarpro5/dead.gp5" style names; one empty name when the corpus is absent.
inline std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const char* dir : {"guitarpro3", "guitarpro4", "guitarpro5"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(CORVIN_CORPUS_DIR) / dir, ec))
            if (e.is_regular_file()) files.push_back(std::string(dir) + "/" + e.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) files.push_back(""); // one case that reports the missing corpus
    return files;
}

inline std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string s = info.param.empty() ? "no_corpus" : info.param;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// Messages as "|text": imports give no caption.
using QuietPrompt = fixtures::RecordingPrompt;

} // namespace gptest
