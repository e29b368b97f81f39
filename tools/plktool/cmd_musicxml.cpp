#include "Command.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"

#include <cstdio>
#include <filesystem>

namespace {

// Collects what the export would show in a message box.
class LastMessage : public IPrompt {
public:
    int MessageBox(const CString& text, const CString&, int) override
    {
        m_text = text.ToUtf8();
        return kAnswerOk;
    }
    std::string m_text;
};

// The section a name picks: its number from 1, or its title.
int FindSection(const CPellarkDoc& doc, const std::string& name)
{
    const bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
        const CSystemArray* s = doc.m_sections.GetAt(i);
        if (!s) continue;
        if (number ? std::to_string(i + 1) == name : s->m_titleBlock.m_text.ToUtf8() == name) return i;
    }
    return -1;
}

int MusicXml(const plktool::Args& args)
{
    if (args.size() != 2 && args.size() != 3) return plktool::Fail("musicxml needs FILE.plk OUT.xml [SECTION]");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(args[0], ec)) return plktool::Fail(args[0] + ": no such file");
    LastMessage prompt;
    SetPrompt(&prompt);
    CPellarkDoc doc;
    const bool opened = doc.OnOpenDocument(args[0]);
    SetPrompt(nullptr);
    if (!opened) return plktool::Fail(args[0] + ": " + (prompt.m_text.empty() ? "cannot read" : prompt.m_text));
    int section = -1;
    if (args.size() == 3) {
        section = FindSection(doc, args[2]);
        if (section < 0) return plktool::Fail(args[0] + ": no section " + args[2]);
    }
    SetPrompt(&prompt);
    const bool written = doc.ExportMusicXml(args[1], section);
    SetPrompt(nullptr);
    if (!written) return plktool::Fail(args[1] + ": " + prompt.m_text);
    std::printf("%s\n", args[1].c_str());
    return 0;
}

} // namespace

PLKTOOL_COMMAND(musicxml, "musicxml", "FILE.plk OUT.xml [SECTION]", MusicXml);
