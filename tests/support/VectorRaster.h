#pragma once
// Rasters written SVG and PDF files with outside renderers (rsvg-convert
// from librsvg2-bin, pdftoppm from poppler-utils), so that tests compare
// them with the images the painter contexts draw. An empty image with a
// message means the renderer could not run.
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>

#include "support/PlktoolRun.h"

namespace fixtures {

struct Raster {
    QImage image;
    std::string message; // why there is no image
};

// The SVG at the given pixel size.
inline Raster RasterSvg(const std::filesystem::path& svg, int width, int height)
{
    const std::string png = svg.string() + ".png";
    const ToolRun r = RunCommand("rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) +
                                 " -b white -o " + ShellQuote(png) + " " + ShellQuote(svg.string()));
    if (r.status != 0) return {{}, "rsvg-convert: " + r.out};
    return {QImage(QString::fromStdString(png)), {}};
}

// The first page of the PDF at a resolution. Poppler keeps hairline fills a
// whole pixel wide where a painter shades them; rastered at a multiple of
// the resolution and scaled down, thin glyph strokes shade alike.
inline Raster RasterPdf(const std::filesystem::path& pdf, int dpi, int oversample = 1)
{
    const std::string prefix = pdf.string() + "-raster";
    const ToolRun r = RunCommand("pdftoppm -r " + std::to_string(dpi * oversample) + " -png -singlefile " +
                                 ShellQuote(pdf.string()) + " " + ShellQuote(prefix));
    if (r.status != 0) return {{}, "pdftoppm: " + r.out};
    QImage image(QString::fromStdString(prefix + ".png"));
    if (oversample > 1 && !image.isNull())
        image = image.scaled(image.width() / oversample, image.height() / oversample, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return {image, {}};
}

inline bool HasCommand(const char* name)
{
    return RunCommand(std::string("command -v ") + name + " > /dev/null").status == 0;
}

} // namespace fixtures
