#include "Command.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "model/score/Score.h"

#include <cstdio>
#include <filesystem>

namespace {

// The import's and the save's message, kept for the one line of failure.
class LastMessage : public IPrompt {
public:
    LastMessage() { SetPrompt(this); }
    ~LastMessage() override { SetPrompt(nullptr); }
    LastMessage(const LastMessage&) = delete;
    LastMessage& operator=(const LastMessage&) = delete;
    int MessageBox(const CString& text, const CString&, int) override
    {
        CString line = text;
        line.Replace(u'\n', u' ');
        message = line.ToUtf8();
        return kAnswerOk;
    }
    std::string message;
};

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
    LastMessage prompt;
    // The document a New command makes: one empty section.
    CPellarkDoc doc;
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    auto choose = [&](const char*, const char*, std::string& path) {
        path = in;
        return true;
    };
    if (!ImportMusicXmlFile(doc, choose)) return plktool::Fail(in + ": " + prompt.message);
    PrintSection(*doc.GetCurrentSection());
    if (!doc.OnSaveDocument(args[1])) return plktool::Fail(args[1] + ": " + prompt.message);
    return 0;
}

} // namespace

PLKTOOL_COMMAND(import_musicxml, "import-musicxml", "FILE OUT.plk", ImportMusicXml);
