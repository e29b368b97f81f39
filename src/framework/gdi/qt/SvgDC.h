#pragma once
// An SVG file drawn through the device context. Every group begun on the
// context becomes a nested <g> whose class is the group's kind ("system",
// "part", "staff", "chord", "note"...) and whose data-index is its index, so
// that the shapes of a chord or a note can be found in the file. Ordinary
// text stays text in its face; music glyphs are their outlines, defined once
// and used where drawn; images are embedded PNG data.
#include <map>
#include <string>

#include "framework/gdi/qt/VectorDC.h"

class CSvgDC : public CVectorDC {
public:
    // A drawing of the given pixels at a resolution: its size on paper is
    // the pixels at that resolution.
    CSvgDC(const std::string& path, int width, int height, int dpi = 96, bool printing = false);
    ~CSvgDC() override;
    // Writes the file; false when it cannot be written. Later calls do nothing.
    bool Close();
    // The document as it would be written now.
    std::string Document() const;

    void BeginGroup(const DrawGroup& group) override;
    void EndGroup() override;

protected:
    void WritePath(const QPainterPath& path, const Fill* fill, const Stroke* stroke, Blend blend) override;
    void WriteGlyphs(const std::vector<Glyph>& glyphs, const QString& text) override;
    void WriteText(const Text& text) override;
    void WriteImage(const QRectF& rect, const QImage& image, Blend blend) override;

private:
    // Attributes that clip and blend an element; a transformed element is
    // wrapped in a group instead, as its clip is in device units.
    std::string ClipAttribute();
    std::string PaintAttributes(const Fill* fill, const Stroke* stroke);
    void Element(const std::string& element, Blend blend, bool transformed);
    void Line(const std::string& text);

    std::string m_path;
    std::string m_defs, m_body;
    std::map<std::string, std::string> m_glyphIds, m_clipIds;
    int m_patterns = 0;
    int m_depth = 0;
    bool m_closed = false;
};
