// Charts of the music fonts, one PNG per font in the build folder; every code
// must leave a visible sign in its cell.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRawFont>
#include <filesystem>

#include "framework/gdi/GlyphChart.h"
#include "framework/gdi/qt/QtDC.h"

namespace {

class GlyphChartTest : public testing::TestWithParam<MusicFont> {};

TEST_P(GlyphChartTest, EveryCodeDrawsASign)
{
    ASSERT_TRUE(IsBravuraAvailable());
    MusicFont font = GetParam();
    GlyphChartLayout layout;
    std::vector<int> codes = GlyphService::Instance().Codes(font);
    CSize size = layout.Size(static_cast<int>(codes.size()));
    CImageDC dc(size.cx, size.cy, 96);
    ASSERT_EQ(DrawGlyphChart(dc, font, layout), static_cast<int>(codes.size()));
    std::filesystem::path dir = std::filesystem::path(CORVIN_BUILD_DIR) / "glyph-charts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dc.SavePng((dir / (std::string(MusicFontFace(font)) + ".png")).string()));

    const QImage& img = dc.Image();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == ' ') continue;
        CRect cell = GlyphChartCell(layout, static_cast<int>(i));
        // The sign's part of the cell: inside the grid, above the label.
        int ink = 0;
        for (int y = cell.top + 1; y < cell.bottom - layout.cell / 6; ++y)
            for (int x = cell.left + 1; x < cell.right; ++x) {
                QRgb c = img.pixel(x, y);
                if (qRed(c) + qGreen(c) + qBlue(c) < 3 * 170) ++ink;
            }
        EXPECT_GE(ink, 4) << MusicFontFace(font) << " code " << codes[i] << " draws nothing";
    }
}

// The table's metrics are those of the font that is built in: an entry
// edited by hand without measuring shows up here.
TEST_P(GlyphChartTest, TableMetricsAreTheFontsOwn)
{
    EnsureQtDrawing();
    QRawFont raw(BravuraFontData(), 400); // 100 pixels a staff space
    ASSERT_TRUE(raw.isValid());
    for (int code : GlyphService::Instance().Codes(GetParam())) {
        const GlyphInfo* g = GlyphService::Instance().Find(GetParam(), code);
        if (g->kind != GlyphInfo::Kind::Smufl) continue;
        char32_t cp = g->codepoint;
        QList<quint32> idx = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        ASSERT_FALSE(idx.isEmpty());
        ASSERT_NE(idx[0], 0u) << g->name << " is not in the font";
        QRectF box = raw.pathForGlyph(idx[0]).boundingRect();
        double advance = raw.advancesForGlyphIndexes(idx)[0].x() / 100;
        EXPECT_NEAR(g->advance, advance > 0 ? advance : box.right() / 100, 0.01) << g->name;
        EXPECT_NEAR(g->left, box.left() / 100, 0.01) << g->name;
        EXPECT_NEAR(g->top, -box.top() / 100, 0.01) << g->name;
        EXPECT_NEAR(g->bottom, -box.bottom() / 100, 0.01) << g->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphChartTest,
                         testing::Values(MusicFont::Notation, MusicFont::TabFlags, MusicFont::Ornament),
                         [](const auto& info) { return std::string(MusicFontFace(info.param)); });

} // namespace
