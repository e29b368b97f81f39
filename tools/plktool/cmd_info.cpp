#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/SectionCounts.h"
#include "framework/core/Archive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr size_t kHeadBytes = size_t(1) << 16;

// The file's signature and version as stored, its size, and what it holds.
int Info(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("info needs one .plk file");
    const std::string& path = args[0];
    // Counted a section at a time, each freed once counted.
    SectionCounts counts;
    const int status = plktool::VisitDocument(path, plktool::LastingDocument(), [&](CSystemArray& section, int index) {
        if (index == 0) counts = {}; // a read begun again whole
        counts.Add(section);
    });
    if (status == 1) return 1;
    // The signature and the version are the file's first two strings: its
    // start is read again, not all of it, into a buffer not cleared first.
    const std::unique_ptr<BYTE[]> head(new BYTE[kHeadBytes]);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.get()), static_cast<std::streamsize>(kHeadBytes));
    const uintmax_t size = std::filesystem::file_size(path);
    CArchive ar(head.get(), static_cast<size_t>(in.gcount()));
    CString signature, version;
    ar >> signature >> version;
    std::printf(
        "file: %s\nsignature: %s\nversion: %s\nbytes: %zu\nsections: %ld\nsystems: %ld\nchords: %ld\nnotes: %ld\n",
        path.c_str(), signature.ToUtf8().c_str(), version.ToUtf8().c_str(), static_cast<size_t>(size), counts.sections,
        counts.systems, counts.chords, counts.notes);
    return status;
}

} // namespace

PLKTOOL_COMMAND(info, "info", "FILE.plk", Info);
