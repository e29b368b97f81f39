/*
 * Turns the embedded glyph table into lookups by font and character code, and builds polygon
 * outlines for the signs that have no code point. The work happens once, on the first call to
 * Instance: the constructor parses each row, makes each named outline at its natural stroke width
 * and measures its box from the points. After that the lookups only read the two maps. Where
 * strokes would come out too thin, one Outline overload builds a heavier copy in a path the caller
 * owns, and the stored one stays as it was.
 */
#include "framework/gdi/GlyphService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

// The glyph table, embedded at build time (MusicGlyphTable.cpp).
extern const char* const kMusicGlyphTable;

namespace {

// Ties a font to its face name and to the letter that marks its rows in the glyph table. A font
// without an entry here can be neither found by face nor loaded from the table.
struct FaceName {
    MusicFont font;
    const char* face;
    char letter;
};
constexpr FaceName kFaces[] = {
    {MusicFont::Notation, "CorvinNotation", 'N'},
    {MusicFont::TabFlags, "CorvinTabFlags", 'T'},
    {MusicFont::Ornament, "CVORNAMENT", 'O'},
};

// Outlines of the program's own are polygons in staff spaces, y up, all
// wound the same way so that overlapping parts fill as one.
using Polygon = std::vector<std::pair<double, double>>;

// Shoelace formula: positive when the points run counter-clockwise with y up. The unit square
// (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; listed backwards it gives -1.
double SignedArea(const Polygon& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& [x0, y0] = p[i];
        const auto& [x1, y1] = p[(i + 1) % p.size()];
        a += x0 * y1 - x1 * y0;
    }
    return a / 2;
}

// Takes the points by value because it may reverse them, so that every part of an outline winds
// counter-clockwise. With mixed windings a non-zero fill would cancel where a flag overlaps its
// stem and leave a hole. Fewer than three points add nothing.
void AddPolygon(CVectorPath& path, Polygon p)
{
    if (p.size() < 3) return;
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    path.MoveTo(p[0].first, p[0].second);
    for (size_t i = 1; i < p.size(); ++i) path.LineTo(p[i].first, p[i].second);
    path.Close();
}

void AddRect(CVectorPath& path, double x0, double y0, double x1, double y1)
{
    AddPolygon(path, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A 24-sided polygon, one point every 15 degrees, rather than curves. The path then holds only
// points that lie on the outline, so the constructor can take the glyph's box straight from them.
void AddEllipse(CVectorPath& path, double cx, double cy, double rx, double ry)
{
    Polygon p;
    for (int i = 0; i < 24; ++i) {
        double a = 2 * M_PI * i / 24;
        p.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    AddPolygon(path, p);
}

// Points of a cubic from p0 to p3, without p0.
void AddCubic(Polygon& out, std::pair<double, double> p0, std::pair<double, double> c1, std::pair<double, double> c2,
              std::pair<double, double> p3)
{
    // Starting at 1 leaves out p0, which the caller already has as its last point. At i = 12 u is
    // 0 and the point is p3 itself, so a following curve joins without a gap.
    for (int i = 1; i <= 12; ++i) {
        double t = i / 12.0, u = 1 - t;
        double x = u * u * u * p0.first + 3 * u * u * t * c1.first + 3 * u * t * t * c2.first + t * t * t * p3.first;
        double y =
            u * u * u * p0.second + 3 * u * u * t * c1.second + 3 * u * t * t * c2.second + t * t * t * p3.second;
        out.emplace_back(x, y);
    }
}

// A curved flag hanging from the stem at (x, y).
void AddCurvedFlag(CVectorPath& path, double x, double y, double thick)
{
    // The first curve runs from the stem out to the tip, the second back to the stem at 0.25 +
    // thick below the start. The second must begin where the first ends, or the edges come apart
    // at the tip.
    Polygon p{{x, y}};
    AddCubic(p, {x, y}, {x + 0.5, y - 0.2}, {x + 1.1, y - 0.5}, {x + 0.9, y - 1.1});
    AddCubic(p, {x + 0.9, y - 1.1}, {x + 0.95, y - 0.6}, {x + 0.4, y - 0.4 - thick}, {x, y - 0.25 - thick});
    AddPolygon(path, p);
}

// A straight flag slanting down from the stem at (x, y).
void AddStraightFlag(CVectorPath& path, double x, double y, double thick)
{
    AddPolygon(path, {{x, y}, {x + 1.0, y - 0.35}, {x + 1.0, y - 0.55 - thick}, {x, y - 0.2 - thick}});
}

// The thinnest stroke of the outlines below, in staff spaces.
constexpr double kThinnestStroke = 0.12;

// Tablature rhythm sign: value 0 a double stem, 1 a stem, then one flag more
// per value; no stroke thinner than minStroke.
CVectorPath RhythmFlag(int style, int value, double minStroke)
{
    CVectorPath path;
    bool thick = style == 7;
    bool straight = style == 1 || style == 2 || style == 5 || style == 8 || style == 9;
    double stem = std::max(thick ? 0.2 : kThinnestStroke, minStroke);
    double x = 0.2, top = 3.0;
    AddRect(path, x, 0, x + stem, top);
    if (value == 0) AddRect(path, x + 0.35, 0, x + 0.35 + stem, top);
    // Values 0 and 1 get no flag; value 3 gets two, at 3.0 and 2.5. A straight flag is 0.2 high at
    // the stem and a curved one 0.25 before any thickening, so only the excess of minStroke is
    // added: 0.3 adds 0.1 to a straight flag and 0.05 to a curved one.
    for (int k = 0; k < value - 1; ++k) {
        double y = top - k * 0.5;
        if (straight)
            AddStraightFlag(path, x + stem, y, std::max(thick ? 0.1 : 0, minStroke - 0.2));
        else
            AddCurvedFlag(path, x + stem, y, std::max(thick ? 0.12 : 0, minStroke - 0.25));
    }
    // Feet tell the styles of one shape apart.
    switch (style) {
    case 4:
        AddPolygon(path,
                   {{x + stem / 2, -0.3}, {x + stem / 2 + 0.25, 0}, {x + stem / 2, 0.3}, {x + stem / 2 - 0.25, 0}});
        break;
    case 5: AddRect(path, x - 0.2, 0, x + stem + 0.2, 0.12); break;
    case 6: AddEllipse(path, x + stem / 2, 0, 0.22, 0.22); break;
    case 9: AddRect(path, x - 0.2, top - 0.12, x + stem + 0.2, top); break;
    case 10: AddEllipse(path, x + stem / 2, top, 0.2, 0.2); break;
    default: break;
    }
    return path;
}

// Rhythm sign under a guitar's tablature, hanging from its point as a
// stem-down note's does: the quarter a stem, each shorter value one flag more
// at its foot, the half a stem half as long, the whole a third as long and
// the breve two of those.
CVectorPath FlagUnder(int value, double minStroke)
{
    CVectorPath path;
    const double stem = std::max(kThinnestStroke, minStroke), x = 0.2;
    const double length = value >= 3 ? 3.0 : value == 2 ? 1.5 : 1.0;
    AddRect(path, x, -length, x + stem, 0);
    if (value == 0) AddRect(path, x + 0.35, -length, x + 0.35 + stem, 0);
    // Values count from the breve at 0, so the quarter is 3 and flags begin at 4. They start at
    // the foot and climb: value 5 has them at -3.0 and -2.5.
    for (int k = 0; k < value - 3; ++k) {
        const double y = -3.0 + k * 0.5, t = std::max(0.0, minStroke - 0.2);
        AddPolygon(
            path, {{x + stem, y}, {x + stem + 1.0, y + 0.35}, {x + stem + 1.0, y + 0.55 + t}, {x + stem, y + 0.2 + t}});
    }
    return path;
}

// Rest sign over tablature: a block with one stroke per value beyond the whole.
CVectorPath RestFlag(int value, double minStroke)
{
    CVectorPath path;
    AddRect(path, 0.1, 2.0, 0.9, 2.4);
    if (value == 0) AddRect(path, 0.1, 2.5, 0.9, 2.9);
    const double t = std::max(0.15, minStroke);
    for (int k = 0; k < value - 1; ++k) {
        double y = 1.8 - k * 0.4;
        AddPolygon(path, {{0.3, y}, {0.8, y - 0.25}, {0.8, y - 0.25 - t}, {0.3, y - t}});
    }
    return path;
}

// Picks the shape from the name: flag.4.3 is style 4, value 3, while flag.single.3 is the same
// value in style 0. The first pattern needs both numbers, so the worded names fall through to
// their own tests. An unknown name gives an empty path.
CVectorPath MakeOutline(const std::string& name, double minStroke = 0)
{
    CVectorPath path;
    int a = 0, b = 0;
    if (std::sscanf(name.c_str(), "flag.%d.%d", &a, &b) == 2) return RhythmFlag(a, b, minStroke);
    if (std::sscanf(name.c_str(), "flag.single.%d", &b) == 1) return RhythmFlag(0, b, minStroke);
    if (std::sscanf(name.c_str(), "flag.under.%d", &b) == 1) return FlagUnder(b, minStroke);
    if (std::sscanf(name.c_str(), "restflag.%d", &b) == 1) return RestFlag(b, minStroke);
    if (name == "single.staff")
        AddRect(path, 0, -std::max(0.065, minStroke / 2), 4.0, std::max(0.065, minStroke / 2));
    else if (name == "single.note")
        AddEllipse(path, 0.5, 0, 0.4, 0.4);
    else if (name == "slash")
        AddPolygon(path, {{0.1, -0.5}, {0.35, -0.5}, {0.95, 1.5}, {0.7, 1.5}});
    return path;
}

// An empty cell or a lone dash means no value and gives the fallback; other text without a leading
// number reads as 0.
double ParseNumber(const std::string& s, double fallback)
{
    if (s.empty() || s == "-") return fallback;
    return std::strtod(s.c_str(), nullptr);
}

} // namespace

std::optional<MusicFont> MusicFontFromFace(const CString& face)
{
    // Asked for every text drawn: the names are made once.
    static const std::array<CString, std::size(kFaces)> kNames = [] {
        std::array<CString, std::size(kFaces)> names;
        for (size_t i = 0; i < names.size(); ++i) names[i] = CString(kFaces[i].face);
        return names;
    }();
    // Entry i of the names stands for entry i of kFaces. The length test rejects most other faces
    // before the slower comparison without case.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (face.GetLength() == kNames[i].GetLength() && face.CompareNoCase(kNames[i]) == 0) return kFaces[i].font;
    return std::nullopt;
}

const char* MusicFontFace(MusicFont font)
{
    for (const auto& f : kFaces)
        if (f.font == font) return f.face;
    return "";
}

// Keys are font, then code, so walking the map meets the codes of one font in ascending order,
// which Codes relies on. Map nodes do not move, so the pointers that Find and Outline hand out
// stay valid while the maps are left alone.
struct GlyphService::Impl {
    std::map<std::pair<int, int>, GlyphInfo> glyphs;
    std::map<std::string, CVectorPath> outlines;
};

// Columns are font letter, code, kind, name, hexadecimal code point, advance, then left, bottom,
// right and top, with an optional shift. Comments, short rows and rows with an unknown letter or
// kind are passed over silently.
GlyphService::GlyphService() : m_impl(new Impl)
{
    std::istringstream in(kMusicGlyphTable);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> col;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, '\t')) col.push_back(cell);
        if (col.size() < 10) continue;
        int font = -1;
        for (const auto& f : kFaces)
            if (col[0].size() == 1 && col[0][0] == f.letter) font = static_cast<int>(f.font);
        if (font < 0) continue;
        GlyphInfo g;
        g.name = col[3];
        if (col[2] == "smufl") {
            g.kind = GlyphInfo::Kind::Smufl;
            g.codepoint = static_cast<char32_t>(std::strtoul(col[4].c_str(), nullptr, 16));
        } else if (col[2] == "path") {
            g.kind = GlyphInfo::Kind::Path;
        } else if (col[2] == "space") {
            g.kind = GlyphInfo::Kind::Char;
            g.codepoint = U' ';
        } else {
            continue;
        }
        g.advance = ParseNumber(col[5], 0);
        g.left = ParseNumber(col[6], 0);
        g.bottom = ParseNumber(col[7], 0);
        g.right = ParseNumber(col[8], 0);
        g.top = ParseNumber(col[9], 0);
        if (col.size() > 11) g.shift = ParseNumber(col[10], 0);
        if (g.kind == GlyphInfo::Kind::Path) {
            // Codes that name the same outline share one path, built only for the first of them.
            auto it = m_impl->outlines.find(g.name);
            if (it == m_impl->outlines.end()) it = m_impl->outlines.emplace(g.name, MakeOutline(g.name)).first;
            const CVectorPath& p = it->second;
            // A drawn outline overrides the table's metrics; an empty one leaves them standing.
            // For flag.single.1 the stem spans 0.2 to 0.32, so the box is 0.2 to 0.32 by 0 to 3
            // and the advance 0.52.
            if (!p.IsEmpty()) {
                g.left = g.bottom = 1e9;
                g.right = g.top = -1e9;
                for (const auto& e : p.elements) {
                    if (e.op == CVectorPath::Op::Close) continue;
                    g.left = std::min(g.left, e.x);
                    g.right = std::max(g.right, e.x);
                    g.bottom = std::min(g.bottom, e.y);
                    g.top = std::max(g.top, e.y);
                }
                g.advance = g.right + 0.2;
            }
        }
        // A later row for the same font and code replaces the earlier one.
        m_impl->glyphs[{font, std::atoi(col[1].c_str())}] = g;
    }
}

const GlyphService& GlyphService::Instance()
{
    static const GlyphService service;
    return service;
}

const GlyphInfo* GlyphService::Find(MusicFont font, int code) const
{
    auto it = m_impl->glyphs.find({static_cast<int>(font), code});
    return it == m_impl->glyphs.end() ? nullptr : &it->second;
}

std::vector<int> GlyphService::Codes(MusicFont font) const
{
    std::vector<int> codes;
    for (const auto& [key, g] : m_impl->glyphs)
        if (key.first == static_cast<int>(font)) codes.push_back(key.second);
    return codes;
}

const CVectorPath* GlyphService::Outline(const std::string& name) const
{
    auto it = m_impl->outlines.find(name);
    return it == m_impl->outlines.end() ? nullptr : &it->second;
}

const CVectorPath* GlyphService::Outline(const std::string& name, double minStroke, CVectorPath& scratch) const
{
    // An unknown name gives nullptr at any stroke. The result may point into scratch, so it lasts
    // only until scratch is changed or destroyed. The box and advance in GlyphInfo stay those of
    // the stored outline.
    const CVectorPath* stored = Outline(name);
    if (!stored || minStroke <= kThinnestStroke) return stored;
    scratch = MakeOutline(name, minStroke);
    return &scratch;
}

double GlyphService::Advance(MusicFont font, int code) const
{
    // Tested before the table, so a row for the space cannot change its width.
    if (code == ' ') return 1.0;
    const GlyphInfo* g = Find(font, code);
    return g ? g->advance : 1.0;
}
