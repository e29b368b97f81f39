/*
 * Writes the current section of a document as a MIDI file or as rendered WAV audio. Both commands
 * open the document, stop on status 1, and run the export inside NamingFile with the input's path.
 * A successful export returns the opening status, so a non-zero one is not lost.
 */
#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/PellarkDoc.h"
#include "midi/section/SectionMidi.h"

#include <cstdio>

namespace {

int Midi(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("midi needs FILE.plk OUT.mid");
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc);
    if (opened == 1) return 1;
    return plktool::NamingFile(args[0], [&] {
        CString error;
        // The title and author come from the document's settings, not from the section.
        if (!WriteSectionMidiFile(*doc.GetCurrentSection(), doc.m_settings.m_titleBlock.m_text,
                                  doc.m_settings.m_authorBlock.m_text, args[1], error))
            return plktool::Fail(args[1] + ": " + error.ToUtf8());
        std::printf("%s\n", args[1].c_str());
        return opened;
    });
}

int Render(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("render needs FILE.plk OUT.wav");
    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(args[0], doc);
    if (opened == 1) return 1;
    return plktool::NamingFile(args[0], [&] {
        CString error;
        RenderedWav r;
        // A negative result means failure, with the reason in error; otherwise r holds the lengths
        // and size printed below.
        if (RenderSectionToWav(*doc.GetCurrentSection(), args[1], error, &r) < 0)
            return plktool::Fail(args[1] + ": " + error.ToUtf8());
        std::printf("%s %.3f s of music, %.3f s written, %ju bytes\n", args[1].c_str(), r.musicSeconds, r.fileSeconds,
                    r.bytes);
        return opened;
    });
}

} // namespace

PLKTOOL_COMMAND(midi, "midi", "FILE.plk OUT.mid", Midi);
PLKTOOL_COMMAND(render, "render", "FILE.plk OUT.wav", Render);
