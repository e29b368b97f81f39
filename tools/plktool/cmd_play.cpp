/*
 * Plays a document's current section on an output device or renders it to a WAV file. Play turns
 * the options into a PlaybackChoice, opens the document and hands both to PlayOpened. There an
 * empty wav name selects the device.
 */
#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/PellarkDoc.h"
#include "midi/player/DeviceStreams.h"
#include "midi/section/SectionMidi.h"
#include "model/score/Score.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool Number(const std::string& text, int& value)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // On failure value keeps its old content; the upper limit also keeps the cast below within
    // int.
    if (text.empty() || *end || n < 1 || n > 100000) return false;
    value = static_cast<int>(n);
    return true;
}

// Plays or renders the opened document; opened is what opening it returned.
int PlayOpened(CPellarkDoc& doc, const std::string& path, const PlaybackChoice& choice, const std::string& wav,
               int opened)
{
    CSystemArray* section = doc.GetCurrentSection();
    if (!section) return plktool::Fail(path + ": no section");
    // choice.part counts from 0: with two parts, --part 3 gives 2, which is refused, and the
    // message adds the 1 back. Modes from 3 up skip this test.
    if (choice.mode < 3 && choice.part >= section->m_definitions.GetSize())
        return plktool::Fail(path + ": no part " + std::to_string(choice.part + 1) + " among " +
                             std::to_string(section->m_definitions.GetSize()));
    CString error;
    if (wav.empty()) {
        if (!PlaySectionOn(*section, choice, OutputDeviceStreams(), error, 0, OutputDeviceCount))
            return plktool::Fail(path + ": " + error.ToUtf8());
        std::printf("%s: played\n", path.c_str());
        // The status from opening is returned rather than 0, so that it becomes the exit status of
        // a successful run.
        return opened;
    }
    RenderedWav r;
    if (!PlaySectionToWav(*section, choice, wav, error, &r)) return plktool::Fail(wav + ": " + error.ToUtf8());
    std::printf("%s %.3f s of music, %.3f s written, %ju bytes\n", wav.c_str(), r.musicSeconds, r.fileSeconds, r.bytes);
    return opened;
}

int Play(const plktool::Args& args)
{
    const char* usage = "play needs FILE.plk [--part N] [--from BAR] [--wav OUT.wav]";
    if (args.empty()) return plktool::Fail(usage);
    PlaybackChoice choice;
    std::string wav;
    // Options come in pairs after the file name, so a name without a value ends in the usage text.
    // A repeated option overrides the earlier one.
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return plktool::Fail(usage);
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        int n = 0;
        if (option == "--part" && Number(value, n)) {
            choice.mode = 0;
            choice.part = n - 1;
        } else if (option == "--from" && Number(value, n)) {
            choice.fromBar = n;
        } else if (option == "--wav" && !value.empty()) {
            wav = value;
        } else {
            return plktool::Fail(usage);
        }
    }
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc);
    // Status 1 ends the command here; any other value goes on to PlayOpened.
    if (opened == 1) return 1;
    return plktool::NamingFile(args[0], [&] { return PlayOpened(doc, args[0], choice, wav, opened); });
}

} // namespace

PLKTOOL_COMMAND(play, "play", "FILE.plk [--part N] [--from BAR] [--wav OUT.wav]", Play);
