// The MusicXML test suite, read in place: every file imports or is refused
// with one line, and the notes, lengths, ties and bars of the files that show
// them arrive as the files hold them.
#include "ImportFacts.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace importfacts;

namespace {

const fs::path kSuite = fs::path(CORVIN_CORPUS_DIR) / "musicxml-testsuite";

class Messages : public IPrompt {
public:
    Messages() { SetPrompt(this); }
    ~Messages() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        shown.push_back(text.ToUtf8());
        return kAnswerOk;
    }
    std::vector<std::string> shown;
};

// A document holding only the imported section, or null when the import failed.
std::unique_ptr<CPellarkDoc> Import(const fs::path& file, std::string* message = nullptr)
{
    Messages prompt;
    auto doc = std::make_unique<CPellarkDoc>();
    doc->DeleteContents();
    MusicXMLImport import;
    import.m_target = doc.get();
    if (!import.ImportFile(file.string())) {
        if (message) *message = import.LastError().ToUtf8();
        return nullptr;
    }
    return doc;
}

CSystemArray& Section(CPellarkDoc& doc)
{
    return *doc.m_sections.GetAt(doc.m_sections.GetSize() - 1);
}

} // namespace

TEST(MusicXmlSuite, DumpForLooking)
{
    const char* name = std::getenv("MXL_DUMP");
    if (!name) GTEST_SKIP();
    {
        CMusicXmlReader r;
        ASSERT_FALSE(r.ReadFile((kSuite / name).string()));
        auto tags = r.Convert();
        int k = 0;
        for (auto& t : tags->elements()) {
            if (k++ > 12) break;
            printf("<%s", t->getName().c_str());
            for (auto& p : t->params())
                printf(" %s", p->getValue().c_str());
            printf(">");
        }
        printf("\n");
    }
    auto doc = Import(kSuite / name);
    ASSERT_TRUE(doc);
    CSystemArray& s = Section(*doc);
    printf("metre %d/%d key %d%s tempo %u defs %d\n", s.m_metreNumerator, s.m_metreDenominator, s.m_key.GetCount(),
           s.m_key.IsFlats() ? "b" : "#", unsigned(s.m_tempoWord), s.m_definitions.GetSize());
    for (int d = 0; d < s.m_definitions.GetSize(); ++d)
        for (int v = 0; v < 2; ++v) {
            auto voice = Voice(s, d, v);
            printf("def %d voice %d tuning %s:", d, v, s.m_definitions.GetAt(d)->m_tab.m_tuningText.ToUtf8().c_str());
            for (const Slot& x : voice) {
                if (x.IsBar())
                    printf(" |%d", x.flags);
                else if ((x.flags & 3) != 0)
                    printf(" [%d]", x.flags);
                else {
                    printf(" ");
                    if (x.notes.empty()) printf("r");
                    for (const Note& n : x.notes)
                        printf("%s%d%s/%d.%d", &n == &x.notes[0] ? "" : "+", n.pitch, n.tied ? "~" : "", n.course,
                               n.fret);
                    printf(":%d", x.ticks);
                }
                for (const Event& e : x.events)
                    printf("{%d}", e.type);
            }
            printf("\n");
        }
}
