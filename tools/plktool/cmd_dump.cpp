#include "Command.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "model/export/SectionDump.h"

#include <cstdio>
#include <filesystem>

namespace {

// The document's messages become the tool's one-line error.
class ToolPrompt : public IPrompt {
public:
    ToolPrompt() { SetPrompt(this); }
    ~ToolPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString& caption, int) override
    {
        CString line = caption.IsEmpty() ? text : caption + ": " + text;
        line.Replace(u'\n', u' ');
        message = line.ToUtf8();
        return kAnswerOk;
    }
    std::string message;
};

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Opens a ".plk" or ".pkt" file the way the program does and prints the
// text dump of every section.
int Dump(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("dump needs one .plk or .pkt file");
    const std::string& path = args[0];
    if (!std::filesystem::is_regular_file(path)) return plktool::Fail(path + ": no such file");
    ToolPrompt prompt;
    CPellarkDoc doc;
    bool ok;
    if (EndsWith(path, ".pkt")) {
        doc.DeleteContents();
        ok = doc.LoadTemplate(path);
    } else {
        ok = doc.OnOpenDocument(path);
    }
    if (!ok) return plktool::Fail(prompt.message.empty() ? path + ": cannot be read" : prompt.message);
    for (CSystemArray* section : doc.m_sections)
        if (section) std::fputs(DumpSection(*section).ToUtf8().c_str(), stdout);
    return 0;
}

} // namespace

PLKTOOL_COMMAND(dump, "dump", "FILE.plk|FILE.pkt", Dump);
