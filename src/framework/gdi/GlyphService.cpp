#include "framework/gdi/GlyphService.h"

#include <map>

namespace {
struct FaceName {
    MusicFont font;
    const char* face;
};
constexpr FaceName kFaces[] = {
    {MusicFont::Notation, "CorvinNotation"},
    {MusicFont::TabFlags, "CorvinTabFlags"},
    {MusicFont::Ornament, "CVORNAMENT"},
};
}  // namespace

std::optional<MusicFont> MusicFontFromFace(const CString& face)
{
    for (const auto& f : kFaces)
        if (face.CompareNoCase(CString(f.face)) == 0)
            return f.font;
    return std::nullopt;
}

const char* MusicFontFace(MusicFont font)
{
    for (const auto& f : kFaces)
        if (f.font == font)
            return f.face;
    return "";
}

struct GlyphService::Impl {
    std::map<std::pair<int, int>, GlyphInfo> glyphs;
    std::map<std::string, CVectorPath> outlines;
};

GlyphService::GlyphService() : m_impl(new Impl) {}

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
        if (key.first == static_cast<int>(font))
            codes.push_back(key.second);
    return codes;
}

const CVectorPath* GlyphService::Outline(const std::string& name) const
{
    auto it = m_impl->outlines.find(name);
    return it == m_impl->outlines.end() ? nullptr : &it->second;
}

double GlyphService::Advance(MusicFont font, int code) const
{
    if (code == ' ')
        return 1.0;
    const GlyphInfo* g = Find(font, code);
    return g ? g->advance : 1.0;
}
