#include "Command.h"
#include "DocumentOpen.h"
#include "NewDocument.h"

#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "model/score/Score.h"

#include <cstdio>
#include <filesystem>

namespace {

void PrintSection(CSystemArray& section)
{
    CDWordArray perSystem;
    const int bars = section.GetSystemBarCounts(perSystem);
    std::printf("section: %s\n  metre: %d/%d\n  systems: %d\n  bars: %d\n",
                section.m_titleBlock.m_text.ToUtf8().c_str(), section.m_metreNumerator, section.m_metreDenominator,
                section.GetSize(), bars);
    for (int d = 0; d < section.m_definitions.GetSize(); ++d) {
        CInstrumentDlg* def = section.m_definitions.GetAt(d);
        long notes = 0;
        for (CStaveArray* system : section)
            if (system && d < system->GetSize() && system->GetAt(d))
                for (nChordArray* v : system->GetAt(d)->m_voices.voices)
                    for (const nChord* c : *v)
                        if (c && c->IsOrdinary()) notes += c->notes.GetSize();
        std::printf("  instrument %d: %s\n    notes: %ld\n", d + 1, def->GetName().ToUtf8().c_str(), notes);
    }
}

int ImportMusicXml(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("import-musicxml needs FILE OUT.plk");
    const std::string& in = args[0];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(in, ec)) return plktool::Fail(in + ": no such file");
    plktool::ToolPrompt prompt;
    CPellarkDoc doc;
    plktool::NewDocument(doc);
    auto choose = [&](const char*, const char*, std::string& path) {
        path = in;
        return true;
    };
    if (!ImportMusicXmlFile(doc, choose)) return plktool::Fail(in + ": " + prompt.message);
    PrintSection(*doc.GetCurrentSection());
    return plktool::SaveDocument(doc, args[1]);
}

} // namespace

PLKTOOL_COMMAND(import_musicxml, "import-musicxml", "FILE OUT.plk", ImportMusicXml);
