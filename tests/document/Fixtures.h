#pragma once
// Archive blocks as files of a given version hold them, written from the
// layout tables, for the loaders' tests.
#include "document/settings/DocumentSettings.h"
#include "framework/core/Version.h"

#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<BYTE>;

inline void Put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline Bytes Int(int v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
inline Bytes Str(const std::string& s)
{
    Bytes b{0xFF, 0xFE, 0xFF, BYTE(s.size())};
    for (char c : s) b.insert(b.end(), {BYTE(c), 0});
    return b;
}
template <class T> Bytes Store(const T& obj)
{
    T copy = obj;
    Bytes out;
    CArchive ar(CArchive::store, out);
    copy.Serialize(ar);
    return out;
}
inline bool Passes(const std::string& v, const char* op, const char* lit)
{
    int c = CompareVersion(CString(v), CString(lit));
    return std::string(op) == ">" ? c > 0 : c >= 0;
}
// The font record's block (tested with the font records): colour after
// "6.3", size adjustment from "9.53".
inline Bytes FontAt(const dfLogFont& f, const std::string& v)
{
    Bytes b = Store(f);
    if (!Passes(v, ">=", "9.53")) b.resize(b.size() - 4);
    if (!Passes(v, ">", "6.3")) b.resize(b.size() - 4);
    return b;
}
inline Bytes BlockAt(const CTrackText& t, const std::string& v)
{
    Bytes b = FontAt(t.m_font, v);
    Put(b, Str(t.m_text.ToUtf8()));
    for (int x : {t.m_position.x, t.m_position.y, t.m_alignment, t.m_offset.x, t.m_offset.y}) Put(b, Int(x));
    if (Passes(v, ">=", "7.4")) Put(b, Int(static_cast<int>(t.m_flags)));
    return b;
}
inline Bytes PictureAt(const DIBornament& d, const std::string& v)
{
    Bytes b = BlockAt(d, v);
    for (int x : {d.m_loaded, d.m_captionPosition}) Put(b, Int(x));
    Put(b, Str(d.m_fileName.ToUtf8()));
    for (int x : {d.m_pictureScale, d.m_settings[2], d.m_settings[1], d.m_settings[0]}) Put(b, Int(x));
    return b;
}
inline Bytes RichBlockAt(const CRTFTrackText& r, const std::string& v)
{
    Bytes b = BlockAt(r, v);
    for (int x : {r.m_blockRect.left, r.m_blockRect.top, r.m_blockRect.right, r.m_blockRect.bottom, r.m_origin.x,
                  r.m_origin.y})
        Put(b, Int(x));
    return b;
}

// A page block with values different from every default, so that a skipped
// item shows: items 1-12 are 120, 260, 1, 4, 9, 0, 33, 40, 30, 1, 1, 1.
inline Bytes PageBlockAt(const std::string& v, const CPageDlg& fonts)
{
    Bytes b;
    for (int x : {120, 260, 1, 4, 9, 0, 33, 40, 30, 1, 1, 1}) Put(b, Int(x));
    if (Passes(v, ">", "6.51")) Put(b, Int(3));
    if (Passes(v, ">=", "7.1")) Put(b, Int(1));
    if (Passes(v, ">=", "7.12")) Put(b, Int(0));
    if (Passes(v, ">=", "7.4")) Put(b, Int(1));
    if (Passes(v, ">=", "8.1")) { Put(b, Int(170)); Put(b, Int(120)); }
    if (Passes(v, ">=", "9.6.5.7")) { Put(b, Int(180)); Put(b, Int(0x131)); Put(b, Int(0)); }
    if (Passes(v, ">", "9.166")) { Put(b, Int(5)); Put(b, Str("p. %")); }
    if (Passes(v, ">", "9.22")) Put(b, Int(1));
    if (Passes(v, ">=", "9.42")) Put(b, Int(2));
    if (Passes(v, ">=", "9.6.7.0")) Put(b, Int(1));
    if (Passes(v, ">=", "9.6.8.0")) { Put(b, Int(0)); Put(b, Int(1)); }
    if (Passes(v, ">=", "9.7.0")) Put(b, Int(9));
    if (Passes(v, ">=", "9.7.2.0")) { Put(b, Int(0x10)); b.push_back(1); b.push_back(1); }
    Put(b, FontAt(fonts.m_fonts[3], v));
    Put(b, FontAt(fonts.m_fonts[1], v));
    if (Passes(v, ">", "6.2")) Put(b, FontAt(fonts.m_fonts[2], v));
    if (Passes(v, ">", "6.56")) Put(b, FontAt(fonts.m_fonts[0], v));
    if (Passes(v, ">", "7.6")) Put(b, FontAt(fonts.m_fonts[4], v));
    if (Passes(v, ">", "9.166")) Put(b, BlockAt(fonts.m_pageNumberBlock, v));
    if (Passes(v, ">", "9.17")) Put(b, BlockAt(fonts.m_extraBlock, v));
    if (Passes(v, ">=", "9.53.2")) Put(b, FontAt(fonts.m_fonts[5], v));
    if (Passes(v, ">=", "9.7.1.0")) Put(b, FontAt(fonts.m_fonts[13], v));
    if (Passes(v, ">=", "9.6.8.0")) Put(b, FontAt(fonts.m_fonts[10], v));
    if (Passes(v, ">=", "9.6.8.2")) Put(b, FontAt(fonts.m_fonts[11], v));
    if (Passes(v, ">", "9.51.2")) Put(b, FontAt(fonts.m_fonts[8], v));
    if (Passes(v, ">=", "9.6.7")) Put(b, FontAt(fonts.m_fonts[9], v));
    return b;
}

// A title page with distinct values: flags 1, 0, 0x11, 1, 2, 1, 1; origin
// (30, 40); the given header and links, one caption "{\rtf1 c}" each.
inline Bytes TitlePageAt(const std::string& v, const char* header, const std::vector<std::string>& links)
{
    Bytes b;
    for (int x : {1, 0, 0x11, 1, 2, 1, 1}) Put(b, Int(x));
    if (Passes(v, ">", "6.3")) { Put(b, Int(30)); Put(b, Int(40)); }
    if (Passes(v, ">", "9.6.5.9")) Put(b, Int(1));
    if (Passes(v, ">", "9.7.2.1")) Put(b, Int(1));
    for (const char* text : {"Lute Book", "Anon.", "Press", header}) {
        CTrackText t;
        t.m_text = text;
        Put(b, BlockAt(t, v));
    }
    DIBornament picture;
    picture.m_captionPosition = 2;
    Put(b, PictureAt(picture, v));
    Put(b, {BYTE(links.size()), 0});
    for (auto& l : links) Put(b, Str(l));
    if (Passes(v, ">=", "9.7.0.0")) {
        Put(b, {BYTE(links.size()), 0});
        for (size_t i = 0; i < links.size(); ++i) Put(b, Str("{\\rtf1 c}"));
    }
    Put(b, Str("{\\rtf1 preface}"));
    Put(b, FontAt(dfLogFont(), v));
    if (Passes(v, ">", "9.6.5.6")) Put(b, RichBlockAt(CRTFTrackText(), v));
    return b;
}

// The settings block: six text blocks (title "T", author "A", sources "S",
// entabulator "E", copyright "C", header "H"), the page block, the MIDI
// export settings, the title page and the three paths.
inline Bytes SettingsAt(const std::string& v)
{
    Bytes b;
    for (const char* text : {"T", "A", "S", "E", "C", "H"}) {
        CTrackText t;
        t.m_text = text;
        Put(b, BlockAt(t, v));
    }
    Put(b, PageBlockAt(v, CPageDlg()));
    for (int x : {7, 0, 0, 0, 6, 0, 0, 60, 0}) Put(b, Int(x));
    Put(b, Str("midi"));
    Put(b, Int(1));
    Put(b, Int(8));
    Put(b, TitlePageAt(v, "Contents", {"a.jpg"}));
    if (Passes(v, ">", "6.57")) Put(b, Str("images"));
    if (Passes(v, ">=", "9.27")) { Put(b, Str("doc.pdf")); Put(b, Str("doc.xml")); }
    return b;
}

template <class T> T LoadAt(const Bytes& b, const std::string& v)
{
    ArchiveVersionScope scope{CString(v)};
    T obj;
    CArchive ar(b.data(), b.size());
    obj.Serialize(ar);
    if (ar.BytesRemaining() != 0) throw std::runtime_error("bytes left after loading at " + v);
    return obj;
}

} // namespace fixtures
