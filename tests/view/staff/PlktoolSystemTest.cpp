// plktool system: one system of a saved document to PNG, SVG or PDF, and one
// line of error naming the file otherwise.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StaffFixtures.h"
#include "document/doc/PellarkDoc.h"
#include "support/PlktoolRun.h"
#include "support/VectorGroups.h"

namespace {

namespace fs = std::filesystem;

using fixtures::ToolRun;

ToolRun Plktool(const std::string& args)
{
    return fixtures::RunPlktool(PLKTOOL_PATH, args);
}

// Reads in binary so the bytes arrive unchanged, then cuts the string to the count really read: a
// file shorter than n gives all it has, and one that cannot be opened gives an empty string, which
// fails the caller's comparison.
std::string Head(const fs::path& p, size_t n)
{
    std::ifstream in(p, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

TEST(PlktoolSystem, DrawsOneSystemByTheOutputsExtension)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "plktool-system";
    fs::create_directories(dir);
    const fs::path file = dir / "lute.plk";
    {
        // The block ends the document's life before the tool opens the saved file.
        CPellarkDoc doc;
        auto* s = new CSystemArray;
        s->RemoveAll();
        CInstrumentDlg& d = *s->GetDefinition(0);
        stafffix::Lute(d, "GDAFCGF", 6);
        stafffix::Staff(d, true);
        // Two systems, with notes only in the second, so drawing system 2 shows that the right one
        // was picked.
        s->AddSystem(0);
        s->AddSystem(0);
        stafffix::Fill(d, s->GetAt(1)->GetAt(0)->m_voice1, "3:0/0,2/2 4:1/1 4:1/3 2:2/2 | 3:6/0 3:0/3 |");
        doc.m_sections.Add(s);
        ASSERT_TRUE(doc.OnSaveDocument(file.string()));
    }
    const fs::path png = dir / "s.png";
    // Section and system are counted from 1 here, so "1 2" means GetAt(1) above. The width checked
    // below follows from the options: 210 mm at 192 dpi is 1587 pixels, 1587 * 150 / 100 is 2380
    // in integers, and one more makes 2381.
    ToolRun r = Plktool("system " + file.string() + " 1 2 " + png.string() + " --dpi 192 --zoom 150");
    ASSERT_EQ(r.status, 0) << r.out;
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    // A4's width at 192 dpi and 150 %.
    EXPECT_EQ(image.width(), 1587 * 150 / 100 + 1);
    // Each comparison adds 0 or 1, so this counts the pixels darker than mid-grey; a blank page
    // would leave it at 0.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 2000) << "the staff lines and letters are drawn";

    const fs::path svg = dir / "s.svg";
    ASSERT_EQ(Plktool("system " + file.string() + " 1 2 " + svg.string()).status, 0);
    EXPECT_NE(Head(svg, 400).find("<svg"), std::string::npos);
    // The shapes are grouped by the objects they draw.
    EXPECT_NE(Head(svg, 1 << 20).find("<g class=\"chord\" data-index=\"0\">"), std::string::npos);
    const fs::path pdf = dir / "s.pdf";
    ASSERT_EQ(Plktool("system " + file.string() + " 1 1 " + pdf.string() + " --dpi 600").status, 0);
    EXPECT_EQ(Head(pdf, 5), "%PDF-");
    // The group may lie in any of the PDF's streams, so the marks of all are gathered first.
    // Groups count from 0: system 1 on the command line is "system 0" here.
    std::vector<std::string> marked;
    for (const std::string& stream : fixtures::PdfStreams(fixtures::ReadWholeFile(pdf)))
        for (const std::string& line : fixtures::PdfMarkedContent(stream)) marked.push_back(line);
    EXPECT_NE(std::find(marked.begin(), marked.end(), "BeginGroup system 0"), marked.end());

    // In order: a second section where there is one, a third system of two, system 0, an extension
    // not supported, a resolution of 0, and a document that does not exist.
    for (const std::string& bad :
         {"system " + file.string() + " 2 1 " + png.string(), "system " + file.string() + " 1 3 " + png.string(),
          "system " + file.string() + " 1 0 " + png.string(), "system " + file.string() + " 1 1 out.gif",
          "system " + file.string() + " 1 1 " + png.string() + " --dpi 0",
          "system " + (dir / "none.plk").string() + " 1 1 " + png.string()}) {
        ToolRun e = Plktool(bad);
        EXPECT_EQ(e.status, 1) << bad;
        EXPECT_EQ(std::count(e.out.begin(), e.out.end(), '\n'), 1) << e.out;
    }
    EXPECT_NE(Plktool("system " + file.string() + " 1 3 " + png.string()).out.find("lute.plk"), std::string::npos);
}

} // namespace
