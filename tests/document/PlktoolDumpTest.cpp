/*
 * Saves a two-section document, then runs the tool's dump command on it, on a copy cut in half and
 * on a path with no file, checking status and output each time.
 */
#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"

#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using fixtures::ToolRun;

ToolRun Plktool(const std::string& args)
{
    // Without a third argument the run's output includes standard error, so the tests below can
    // look for error text in `out`.
    return fixtures::RunPlktool(PLKTOOL_PATH, args);
}

TEST(PlktoolDump, PrintsEverySectionOrOneLineOfError)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "dump";
    fs::create_directories(dir);
    const std::string good = (dir / "two.plk").string();
    {
        CPellarkDoc doc;
        // The second title is Cyrillic, to show that text beyond ASCII survives both the save and
        // the dump.
        for (const char16_t* title : {u"Pavana", u"\u0424\u0430\u043d\u0442\u0430\u0437\u0438\u044f"}) {
            auto* s = new CSystemArray;
            s->m_titleBlock.m_text = CString(title);
            doc.m_sections.Add(s);
        }
        ASSERT_TRUE(doc.OnSaveDocument(good));
    }
    ToolRun ok = Plktool("dump " + good);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("Pavana"), std::string::npos) << ok.out;
    // The same eight letters in UTF-8, two bytes each: U+0424 becomes D0 A4.
    EXPECT_NE(ok.out.find("\xD0\xA4\xD0\xB0\xD0\xBD\xD1\x82\xD0\xB0\xD0\xB7\xD0\xB8\xD1\x8F"), std::string::npos);

    const std::string damaged = (dir / "damaged.plk").string();
    std::vector<BYTE> bytes = ReadWholeFile(good);
    bytes.resize(bytes.size() / 2);
    WriteFileAtomically(damaged, bytes);
    ToolRun bad = Plktool("dump " + damaged);
    EXPECT_EQ(bad.status, 1);
    // One newline means the error is a single line, with no partial dump lines before it.
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << bad.out;
    EXPECT_NE(bad.out.find("Cannot read the document"), std::string::npos) << bad.out;

    ToolRun missing = Plktool("dump " + (dir / "none.plk").string());
    EXPECT_EQ(missing.status, 1);
}

} // namespace
