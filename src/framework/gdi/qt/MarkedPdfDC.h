#pragma once
// A PDF file drawn through the device context, whose shapes say which model
// object they draw: every group begun on the context becomes a marked-content
// sequence tagged with the group's kind ("system", "part", "staff", "chord",
// "note"...) and a property list naming it (/Kind, /Index), nested as the
// groups nest. Ordinary text is text of Type 3 fonts whose glyphs are the
// outlines of the face drawn, with a map back to Unicode and, in a /Span,
// the /ActualText of the run, so that it can be searched and copied; music
// glyphs are form XObjects of their outlines drawn wherever they stand;
// images are Flate-compressed image XObjects with a soft mask for their
// transparency.
#include <QByteArray>
#include <QRectF>
#include <deque>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "framework/gdi/qt/VectorDC.h"

class CMarkedPdfDC : public CVectorDC {
public:
    // Pages of the given pixels at a resolution; printing is on.
    CMarkedPdfDC(const std::string& path, int width, int height, int dpi = 600);
    ~CMarkedPdfDC() override;
    bool NewPage();
    // Writes the file; false when it cannot be written. Later calls do nothing.
    bool Close();
    // Why Close failed; empty when it did not.
    const std::string& Error() const { return m_error; }

    void BeginGroup(const DrawGroup& group) override;
    void EndGroup() override;

protected:
    void WritePath(const QPainterPath& path, const Fill* fill, const Stroke* stroke, Blend blend) override;
    void WriteGlyphs(const std::vector<Glyph>& glyphs, const QString& text) override;
    void WriteText(const Text& text) override;
    void WriteImage(const QRectF& rect, const QImage& image, Blend blend) override;

private:
    std::string m_error;
    // Adds an object and returns its number.
    int AddObject(std::string body);
    int AddStream(const std::string& dictionary, const QByteArray& data);
    // The object of a stream packed on a worker thread: written in its place
    // once packed, so that the file is what packing in turn gives.
    struct Packing {
        int object;
        std::string dictionary;
        std::future<QByteArray> packed;
    };
    void FinishPacking(Packing& p);
    void FinishAllPacking();
    // Opens q with the clip and blend in force; the caller ends with Q.
    void Begin(Blend blend);
    std::string FillColour(const Fill& fill);
    // Adds an image XObject, smoothed when enlarged or not, and returns its resource name.
    std::string AddImage(const QImage& image, bool smooth);
    // The font and code of a glyph of ordinary text, its outline added on first use.
    std::pair<size_t, int> TextGlyph(const Glyph& glyph, const QString& text);
    void WriteFonts();
    void OpenGroup(const DrawGroup& group);
    void FinishPage();

    std::string m_path;
    std::vector<std::string> m_objects; // object n is m_objects[n - 1]
    std::vector<int> m_pages;
    std::string m_content;
    std::vector<DrawGroup> m_open;
    std::map<std::string, std::string> m_glyphs;       // glyph key to its form's resource name
    std::map<std::string, int> m_xobjects, m_patterns; // resource name to object number
    // Type 3 fonts of ordinary text: up to 256 glyphs of one face each.
    struct TextFont {
        std::string face;
        int object = 0; // written at the end, when all its glyphs are known
        std::vector<int> procs;
        std::vector<double> widths;
        std::vector<QString> unicode;
        QRectF box; // of all its glyphs, in glyph space
    };
    std::vector<TextFont> m_fonts;
    std::map<std::string, std::pair<size_t, int>> m_textGlyphs; // glyph key to font and code
    std::deque<Packing> m_packing;
    bool m_closed = false;
};
