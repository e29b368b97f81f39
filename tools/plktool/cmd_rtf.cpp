/*
 * Reads an RTF file, with a limit of 64 MiB, and prints its plain text as UTF-8 followed by a
 * newline.
 */
#include "Command.h"
#include "QuietQt.h"

#include "framework/core/CString.h"
#include "framework/core/Files.h"
#include "framework/richtext/RtfReader.h"

#include <cstdio>
#include <cstdlib>

namespace {

int RtfText(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("rtf-text needs one RTF file");
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(args[0], size_t(64) << 20);
    } catch (const std::exception& e) {
        return plktool::Fail(e.what());
    }
    plktool::QuietQt();
    QString plain;
    // The view borrows bytes without copying, so bytes must stay unchanged during the call.
    richtext::RtfReadResult r =
        richtext::ReadRtfBytesText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), plain);
    if (!r.ok) return plktool::Fail(args[0] + ": " + r.error.toStdString());
    std::string text = plain.toStdString();
    // Written by length, so a null character in the text does not cut it short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::printf("\n");
    return 0;
}

} // namespace

PLKTOOL_COMMAND(rtf_text, "rtf-text", "FILE.rtf", RtfText);
