/*
 * Draws a chart of the codes of three music fonts, saves each as a PNG named after the font's
 * face, and prints the file's path with the number DrawGlyphChart returned. The folder, the Qt
 * drawing setup and the music font are checked before the first chart is drawn.
 */
#include "Command.h"
#include "QuietQt.h"

#include <cstdio>
#include <filesystem>

#include "framework/gdi/GlyphChart.h"
#include "framework/gdi/qt/QtDC.h"

namespace {

// Writes one PNG chart per music font into the folder.
int Glyphs(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("glyphs needs an output folder");
    std::filesystem::path dir(args[0]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) return plktool::Fail("cannot create folder " + args[0]);
    plktool::QuietQt();
    EnsureQtDrawing();
    if (!IsBravuraAvailable()) return plktool::Fail("the music font is not built in; run scripts/setup and rebuild");
    for (MusicFont font : {MusicFont::Notation, MusicFont::TabFlags, MusicFont::Ornament}) {
        GlyphChartLayout layout;
        // The image is sized from the number of codes, so the layout must be the same one that
        // DrawGlyphChart gets.
        CSize size = layout.Size(static_cast<int>(GlyphService::Instance().Codes(font).size()));
        CImageDC dc(size.cx, size.cy, 96);
        int n = DrawGlyphChart(dc, font, layout);
        std::filesystem::path file = dir / (std::string(MusicFontFace(font)) + ".png");
        std::string error;
        // The first failed save ends the command; charts saved before it stay in the folder.
        if (!dc.SavePng(file.string(), &error)) return plktool::Fail(file.string() + ": " + error);
        std::printf("%s\t%d codes\n", file.string().c_str(), n);
    }
    return 0;
}

} // namespace

PLKTOOL_COMMAND(glyphs, "glyphs", "OUT_DIR", Glyphs);
