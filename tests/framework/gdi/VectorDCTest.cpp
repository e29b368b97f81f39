// The context's own SVG and PDF writers: what the painter draws of clips,
// mappings, images with transparency, raster operations, brushes, pens and
// turned text, the writers draw alike; groups stay balanced whatever the
// caller does, and open groups go on across a new page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "framework/gdi/GlyphService.h"
#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/gdi/qt/SvgDC.h"
#include "support/ReferenceImage.h"
#include "support/VectorGroups.h"
#include "support/VectorRaster.h"
#include "support/XmlLint.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 320, kH = 200;

fs::path OutDir()
{
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "vector-dc";
    fs::create_directories(d);
    return d;
}

// librsvg smooths the tiles of a pattern, which the painter and poppler lay
// pixel for pixel: the SVG's raster is compared without the hatch.
void Scene(CDC& dc, bool hatched)
{
    dc.FillSolidRect(CRect(0, 0, kW, kH), RGB(255, 255, 255));
    // A clip set, saved and restored: the first bar is cut, the second is not.
    dc.SaveDC();
    dc.IntersectClipRect(10, 10, 60, 40);
    dc.FillSolidRect(CRect(0, 0, 100, 30), RGB(200, 0, 0));
    dc.RestoreDC(-1);
    dc.FillSolidRect(CRect(0, 50, 100, 60), RGB(0, 0, 200));

    // A scaled mapping: a rectangle and an ellipse of logical units with a
    // thick pen.
    dc.SaveDC();
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    dc.SetViewportOrg(120, 10);
    CPen thick(PS_SOLID, 3, RGB(0, 120, 0));
    dc.SelectObject(thick);
    dc.SelectObject(CBrush(RGB(220, 220, 0)));
    dc.Rectangle(0, 0, 40, 20);
    dc.Ellipse(50, 0, 80, 30);
    dc.RestoreDC(-1);

    // An image with a transparent colour, mirrored, and one through SRCAND.
    CBitmap bmp;
    bmp.CreateBitmap(8, 8, 0xFFFFFFFF);
    for (int i = 0; i < 8; ++i) {
        bmp.SetPixel(i, 0, 0xFF000000);
        bmp.SetPixel(0, i, 0xFF0000C0);
    }
    dc.TransparentBlt(10, 100, 32, 32, bmp, 0, 0, 8, 8, RGB(255, 255, 255));
    dc.StretchBlt(90, 100, -32, 32, bmp, 0, 0, 8, 8);
    dc.FillSolidRect(CRect(100, 100, 140, 140), RGB(0, 200, 200));
    dc.StretchBlt(100, 100, 40, 40, bmp, 0, 0, 8, 8, SRCAND);

    // An inverted rectangle over a bar and a hatched polygon.
    dc.FillSolidRect(CRect(160, 100, 220, 110), RGB(0, 0, 0));
    dc.InvertRect(CRect(170, 95, 190, 120));
    CBrush hatch;
    hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(120, 0, 120));
    if (hatched) dc.SelectObject(hatch);
    dc.SelectObject(CPen(PS_SOLID, 1, RGB(120, 0, 120)));
    const CPoint tri[] = {{230, 140}, {300, 140}, {265, 95}};
    dc.Polygon(tri, 3);

    // Turned and underlined text on an opaque ground.
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfFaceName = CString("Arial");
    lf.lfEscapement = 450;
    dc.SelectObject(CFont(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 160));
    dc.TextOut(20, 190, CString("turned"));
    lf.lfEscapement = 0;
    lf.lfUnderline = 1;
    dc.SelectObject(CFont(lf));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 230, 180));
    dc.TextOut(120, 165, CString("Under <&>"));
}

struct Writer {
    const char* name;
    bool hatched;
    std::function<fs::path(const std::function<void(CDC&)>&)> draw;
    std::function<fixtures::Raster(const fs::path&)> raster;
};

fs::path DrawSvg(const std::function<void(CDC&)>& scene)
{
    const fs::path p = OutDir() / "svg" / "scene.svg";
    fs::create_directories(p.parent_path());
    CSvgDC dc(p.string(), kW, kH, 96);
    scene(dc);
    EXPECT_TRUE(dc.Close());
    return p;
}

fs::path DrawPdf(const std::function<void(CDC&)>& scene)
{
    const fs::path p = OutDir() / "pdf" / "scene.pdf";
    fs::create_directories(p.parent_path());
    CMarkedPdfDC dc(p.string(), kW, kH, 96);
    scene(dc);
    EXPECT_TRUE(dc.Close());
    return p;
}

const Writer Writers[] = {
    {"svg", false, DrawSvg, [](const fs::path& p) { return fixtures::RasterSvg(p, kW, kH); }},
    {"pdf", true, DrawPdf, [](const fs::path& p) { return fixtures::RasterPdf(p, 96, 4); }},
};

class VectorWriters : public testing::TestWithParam<Writer> {};

TEST_P(VectorWriters, DrawLikeThePainter)
{
    ASSERT_TRUE(IsBravuraAvailable());
    const bool hatched = GetParam().hatched;
    auto scene = [hatched](CDC& dc) { Scene(dc, hatched); };
    CImageDC painter(kW, kH, 96);
    scene(painter);
    const fs::path reference = OutDir() / GetParam().name;
    fs::create_directories(reference);
    ASSERT_TRUE(painter.Image().save(QString::fromStdString((reference / "painter.png").string())));
    const fs::path file = GetParam().draw(scene);
    if (std::string(GetParam().name) == "svg") EXPECT_TRUE(XmlLintAccepts(file.string())) << XmlLintMessage();
    fixtures::Raster r = GetParam().raster(file);
    if (r.image.isNull()) GTEST_SKIP() << r.message;
    fixtures::ExpectMatchesReference(r.image, reference, reference / "raster", "painter");
}

INSTANTIATE_TEST_SUITE_P(Writers, VectorWriters, testing::ValuesIn(Writers),
                         [](const testing::TestParamInfo<Writer>& i) { return std::string(i.param.name); });

// A page of music at many zooms asks the font cache for more sizes than it
// keeps: the size being drawn must stay whole while the outlines' size is
// fetched and older sizes make room.
TEST(VectorMusic, MusicSignsAtManySizesInOneDocument)
{
    ASSERT_TRUE(IsBravuraAvailable());
    const QRawFont kept = BravuraRawFont(24);
    ASSERT_TRUE(kept.isValid());
    for (int size = 30; size < 100; ++size) ASSERT_TRUE(BravuraRawFont(size).isValid()) << size;
    EXPECT_EQ(kept.pixelSize(), 24);

    const fs::path p = OutDir() / "music-sizes.svg";
    CSvgDC dc(p.string(), kW, kH, 96);
    LOGFONT lf;
    lf.lfFaceName = CString(GlyphService::BravuraFace());
    const CString clef(u"\uE050");
    for (int size = 8; size < 120; ++size) {
        lf.lfHeight = -size;
        dc.SelectObject(CFont(lf));
        dc.TextOut(size, 100, clef);
    }
    EXPECT_TRUE(dc.Close());
    EXPECT_GT(fs::file_size(p), 0u);
}

// The numbers of a page are printf's "%.*f" without trailing zeros: the
// same digits for halves that round to even, for values just beside a
// rounding boundary, for tiny and large magnitudes and for both signs.
TEST(VectorNumbers, AreTheDigitsPrintfGives)
{
    auto printed = [](double v, int decimals) {
        if (!std::isfinite(v) || std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) return std::string("0");
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        std::string s = buf;
        if (s.find('.') != std::string::npos) {
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') s.pop_back();
        }
        return s;
    };
    std::vector<double> values = {0,       -0.0,    0.5,   1.5,       2.5,      -2.5,     0.0625, 0.125,
                                  0.0005,  0.0015,  1e-7,  -1e-7,     123.4565, 999.9995, 1e15,   -3.0e12,
                                  1.0 / 3, 2.0 / 3, 100.0, 0.1 + 0.2, 1e30,     INFINITY, NAN,    -1e-3};
    std::mt19937_64 random(58);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 12 - 4));
    // Exact binary halves at every place a number is cut.
    for (int k = -4000; k <= 4000; ++k) values.push_back(k / 1024.0);
    for (double v : values)
        for (int decimals : {0, 1, 3, 4, 6}) ASSERT_EQ(CVectorDC::Number(v, decimals), printed(v, decimals)) << v;
}

TEST(VectorGroups, UnbalancedEndsAreIgnoredAndOpenGroupsClosedAtTheEnd)
{
    auto scene = [](CDC& dc) {
        dc.EndGroup(); // nothing open
        dc.BeginGroup(DrawGroup{"system", nullptr, 0});
        dc.BeginGroup(DrawGroup{"chord", nullptr, 3});
        dc.FillSolidRect(CRect(1, 1, 5, 5), 0);
        // Left open: the file still closes every group.
    };
    const std::vector<std::string> open = {"BeginGroup system 0", "BeginGroup chord 3", "EndGroup", "EndGroup"};
    const fs::path svg = DrawSvg(scene);
    EXPECT_TRUE(XmlLintAccepts(svg.string())) << XmlLintMessage();
    EXPECT_EQ(fixtures::SvgGroups(fixtures::ReadWholeFile(svg)), open);
    std::vector<std::string> marked;
    for (const std::string& s : fixtures::PdfStreams(fixtures::ReadWholeFile(DrawPdf(scene))))
        for (const std::string& line : fixtures::PdfMarkedContent(s)) marked.push_back(line);
    EXPECT_EQ(marked, open);
}

TEST(VectorGroups, AGroupOpenAcrossANewPageEndsOnOneAndBeginsAgainOnTheNext)
{
    const fs::path p = OutDir() / "pages.pdf";
    {
        CMarkedPdfDC dc(p.string(), 100, 100, 96);
        dc.BeginGroup(DrawGroup{"part", nullptr, 1});
        dc.FillSolidRect(CRect(1, 1, 5, 5), 0);
        ASSERT_TRUE(dc.NewPage());
        dc.BeginGroup(DrawGroup{"note", nullptr, 2});
        dc.FillSolidRect(CRect(1, 1, 5, 5), 0);
        dc.EndGroup();
        dc.EndGroup();
        ASSERT_TRUE(dc.Close());
        EXPECT_FALSE(dc.Close());
    }
    const std::string file = fixtures::ReadWholeFile(p);
    EXPECT_NE(file.find("/Count 2"), std::string::npos);
    std::vector<std::vector<std::string>> pages;
    for (const std::string& s : fixtures::PdfStreams(file))
        if (s.find(" cm\n") != std::string::npos) pages.push_back(fixtures::PdfMarkedContent(s));
    const std::vector<std::vector<std::string>> expected = {
        {"BeginGroup part 1", "EndGroup"}, {"BeginGroup part 1", "BeginGroup note 2", "EndGroup", "EndGroup"}};
    EXPECT_EQ(pages, expected);
    if (fixtures::HasCommand("pdftoppm"))
        EXPECT_EQ(fixtures::RunCommand("pdftoppm -r 24 -png " + fixtures::ShellQuote(p.string()) + " " +
                                       fixtures::ShellQuote((OutDir() / "pages").string()))
                      .status,
                  0);
}

// Pages are packed beside the drawing: each page's stream is its own, in
// its place, and the file comes out the same each time.
TEST(VectorGroups, ManyLargePagesKeepTheirOwnContentInOrder)
{
    auto write = [](const fs::path& p) {
        CMarkedPdfDC dc(p.string(), 200, 200, 96);
        for (int page = 0; page < 24; ++page) {
            if (page) EXPECT_TRUE(dc.NewPage());
            dc.BeginGroup(DrawGroup{"page", nullptr, page});
            // Enough shapes that the page's stream is packed apart.
            for (int i = 0; i < 600; ++i)
                dc.FillSolidRect(CRect(i % 190, (i * 7 + page) % 190, 10, 10), RGB(page, 0, 0));
            dc.EndGroup();
        }
        EXPECT_TRUE(dc.Close());
    };
    const fs::path a = OutDir() / "many-pages-a.pdf", b = OutDir() / "many-pages-b.pdf";
    write(a);
    write(b);
    const std::string file = fixtures::ReadWholeFile(a);
    EXPECT_EQ(file, fixtures::ReadWholeFile(b));
    std::vector<std::vector<std::string>> pages;
    for (const std::string& s : fixtures::PdfStreams(file)) {
        ASSERT_FALSE(s.empty());
        if (s.find(" cm\n") != std::string::npos) pages.push_back(fixtures::PdfMarkedContent(s));
    }
    ASSERT_EQ(pages.size(), 24u);
    for (int page = 0; page < 24; ++page)
        EXPECT_EQ(pages[static_cast<size_t>(page)],
                  (std::vector<std::string>{"BeginGroup page " + std::to_string(page), "EndGroup"}));
    // The cross-reference table finds every object where it stands.
    if (fixtures::HasCommand("pdfinfo")) {
        const fixtures::ToolRun info = fixtures::RunCommand("pdfinfo " + fixtures::ShellQuote(a.string()));
        EXPECT_EQ(info.status, 0);
        EXPECT_NE(info.out.find("Pages:           24"), std::string::npos) << info.out;
        EXPECT_EQ(info.out.find("Error"), std::string::npos) << info.out;
    }
}

TEST(VectorGroups, AFileThatCannotBeWrittenSaysSo)
{
    const fs::path dir = OutDir() / "no-such-folder" / "x";
    CSvgDC svg((dir / "a.svg").string(), 10, 10);
    EXPECT_FALSE(svg.Close());
    CMarkedPdfDC pdf((dir / "a.pdf").string(), 10, 10);
    EXPECT_FALSE(pdf.Close());
}

} // namespace
