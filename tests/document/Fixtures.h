#pragma once
// Archive blocks as files of a given version hold them, written from the
// layout tables, for the loaders' tests.
#include "document/settings/DocumentSettings.h"
#include "support/ArchiveFixtures.h"

#include <string>
#include <vector>

namespace fixtures {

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
    if (Passes(v, ">=", "8.1")) {
        Put(b, Int(170));
        Put(b, Int(120));
    }
    if (Passes(v, ">=", "9.6.5.7")) {
        Put(b, Int(180));
        Put(b, Int(0x131));
        Put(b, Int(0));
    }
    if (Passes(v, ">", "9.166")) {
        Put(b, Int(5));
        Put(b, Str("p. %"));
    }
    if (Passes(v, ">", "9.22")) Put(b, Int(1));
    if (Passes(v, ">=", "9.42")) Put(b, Int(2));
    if (Passes(v, ">=", "9.6.7.0")) Put(b, Int(1));
    if (Passes(v, ">=", "9.6.8.0")) {
        Put(b, Int(0));
        Put(b, Int(1));
    }
    if (Passes(v, ">=", "9.7.0")) Put(b, Int(9));
    if (Passes(v, ">=", "9.7.2.0")) {
        Put(b, Int(0x10));
        b.push_back(1);
        b.push_back(1);
    }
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
    if (Passes(v, ">", "6.3")) {
        Put(b, Int(30));
        Put(b, Int(40));
    }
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
inline Bytes SettingsAt(const std::string& v, const CPageDlg& pageFonts = CPageDlg())
{
    Bytes b;
    for (const char* text : {"T", "A", "S", "E", "C", "H"}) {
        CTrackText t;
        t.m_text = text;
        Put(b, BlockAt(t, v));
    }
    Put(b, PageBlockAt(v, pageFonts));
    for (int x : {7, 0, 0, 0, 6, 0, 0, 60, 0}) Put(b, Int(x));
    Put(b, Str("midi"));
    Put(b, Int(1));
    Put(b, Int(8));
    Put(b, TitlePageAt(v, "Contents", {"a.jpg"}));
    if (Passes(v, ">", "6.57")) Put(b, Str("images"));
    if (Passes(v, ">=", "9.27")) {
        Put(b, Str("doc.pdf"));
        Put(b, Str("doc.xml"));
    }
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
