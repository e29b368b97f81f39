#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/PellarkDoc.h"
#include "midi/section/SectionMidi.h"

#include <cstdio>
#include <filesystem>

namespace {

// The document's current section, or null with the failure reported.
CSystemArray* OpenSection(CPellarkDoc& doc, const std::string& path)
{
    // Opening a missing document succeeds with an empty one; here it is an error.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    if (!doc.OnOpenDocument(path)) return nullptr;
    try {
        return doc.GetCurrentSection();
    } catch (const std::exception&) {
        return nullptr;
    }
}

int Midi(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("midi needs FILE.plk OUT.mid");
    CPellarkDoc& doc = plktool::LastingDocument();
    CSystemArray* section = OpenSection(doc, args[0]);
    if (!section) return plktool::Fail("cannot read " + args[0]);
    CString error;
    if (!WriteSectionMidiFile(*section, doc.m_settings.m_titleBlock.m_text, doc.m_settings.m_authorBlock.m_text,
                              args[1], error))
        return plktool::Fail(error.ToUtf8() + ": " + args[1]);
    std::printf("%s\n", args[1].c_str());
    return 0;
}

int Render(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("render needs FILE.plk OUT.wav");
    CPellarkDoc& doc = plktool::LastingDocument();
    CSystemArray* section = OpenSection(doc, args[0]);
    if (!section) return plktool::Fail("cannot read " + args[0]);
    CString error;
    RenderedWav r;
    if (RenderSectionToWav(*section, args[1], error, &r) < 0) return plktool::Fail(args[1] + ": " + error.ToUtf8());
    std::printf("%s %.3f s of music, %.3f s written, %ju bytes\n", args[1].c_str(), r.musicSeconds, r.fileSeconds,
                r.bytes);
    return 0;
}

} // namespace

PLKTOOL_COMMAND(midi, "midi", "FILE.plk OUT.mid", Midi);
PLKTOOL_COMMAND(render, "render", "FILE.plk OUT.wav", Render);
