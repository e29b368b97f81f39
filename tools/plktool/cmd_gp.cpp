/*
 * Reads a Guitar Pro file with gp_import and prints a summary of the song it holds, without making
 * a document. Text from the file goes through Text, which turns Windows-1252 bytes into UTF-8 for
 * the output.
 */
#include "Command.h"

#include "framework/core/CString.h"
#include "interchange/guitarpro/GpImport.h"

#include <cstdio>

namespace {

std::string Text(const std::string& bytes)
{
    return CString::FromCp1252(bytes).ToUtf8();
}

// Summary of a Guitar Pro file: title, bars, and per track its strings and contents.
int GuitarPro(const plktool::Args& args)
{
    bool trace = false;
    std::string path;
    // --trace may stand before or after the file; a second argument that is not --trace is
    // refused.
    for (const auto& a : args) {
        if (a == "--trace")
            trace = true;
        else if (path.empty())
            path = a;
        else
            return plktool::Fail("gp takes one file");
    }
    if (path.empty()) return plktool::Fail("gp needs a Guitar Pro file");
    corvin::gp::gp_import reader;
    reader.set_tracing(trace);
    // rfind with position 0 tests only whether the message starts with the path, so the path is
    // not printed twice.
    if (!reader.import(path)) {
        // File errors already name the file.
        std::string why = reader.message().rfind(path, 0) == 0 ? reader.message() : path + ": " + reader.message();
        return plktool::Fail(why + " [" + corvin::gp::FailureName(reader.failure()) + "]");
    }
    // The reader must have set TITLE, as at throws for a missing key.
    std::printf("title: %s\n", Text(reader.song.info.at("TITLE")).c_str());
    std::printf("bars: %d\n", reader.bar_count);
    int number = 1;
    for (const auto& track : reader.song.tracks) {
        std::size_t notes = 0;
        for (const auto& beat : track.beats) notes += beat.notes.size();
        std::printf("track %d: %s\n", number++, Text(track.name).c_str());
        std::printf("  strings: %d\n  tuning:", track.strings);
        for (int pitch : track.tuning) std::printf(" %d", pitch);
        std::printf("\n  beats: %zu\n  notes: %zu\n", track.beats.size(), notes);
    }
    return 0;
}

} // namespace

PLKTOOL_COMMAND(gp, "gp", "[--trace] FILE", GuitarPro);
