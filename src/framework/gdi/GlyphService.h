#pragma once
// The program's three music fonts, addressed by the character codes that
// documents store. Each code maps to a Bravura (SMuFL) code point, to an
// outline of the program's own, or to a plain character of a text face.
// Metrics are in staff spaces; one staff space is a quarter of the em, and
// the space character of every music font is one staff space wide.
#include <optional>
#include <string>
#include <vector>

#include "framework/core/CString.h"
#include "framework/gdi/GdiObjects.h"

enum class MusicFont { Notation, TabFlags, Ornament };

// "CorvinNotation", "CorvinTabFlags", "CVORNAMENT" (case-insensitive).
std::optional<MusicFont> MusicFontFromFace(const CString& face);
const char* MusicFontFace(MusicFont font);

struct GlyphInfo {
    enum class Kind { Smufl, Path, Char };
    Kind kind = Kind::Smufl;
    char32_t codepoint = 0; // Bravura code point, or the character for Char
    std::string name;       // SMuFL name, or the name of the outline of our own
    double advance = 0;     // staff spaces
    // Bounding box in staff spaces, y up from the baseline.
    double left = 0, bottom = 0, right = 0, top = 0;
    // Staff spaces the sign is drawn below where Bravura sets it: signs the
    // program hangs from their point that Bravura raises from its baseline.
    double shift = 0;
};

class GlyphService {
public:
    static const GlyphService& Instance();

    // The glyph for a code, or nullptr for a code the font does not have.
    const GlyphInfo* Find(MusicFont font, int code) const;
    // Every code the font has, ascending.
    std::vector<int> Codes(MusicFont font) const;
    // Outline of a Path glyph in staff spaces, y up from the baseline.
    const CVectorPath* Outline(const std::string& name) const;
    // The same outline with no stroke thinner than minStroke staff spaces
    // (a device pixel where it is drawn small), built in scratch when the
    // stored one has thinner strokes.
    const CVectorPath* Outline(const std::string& name, double minStroke, CVectorPath& scratch) const;
    // Advance of a code in staff spaces; unknown codes are one space wide.
    double Advance(MusicFont font, int code) const;

    // Face of Bravura and of the text face used for Char glyphs.
    static const char* BravuraFace() { return "Bravura"; }
    static const char* CharFace() { return "DejaVu Serif"; }

private:
    GlyphService();
    struct Impl;
    Impl* m_impl;
};
