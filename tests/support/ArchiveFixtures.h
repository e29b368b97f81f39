#pragma once
// Archive blocks of the model as files of a given version hold them, written
// from the layout tables, for the loaders' tests.
#include "framework/core/Version.h"
#include "model/blocks/TrackText.h"
#include "model/key/Key.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<BYTE>;

inline void Put(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}
inline Bytes Int(int v)
{
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}
inline Bytes Str(const std::string& s)
{
    Bytes b{0xFF, 0xFE, 0xFF, BYTE(s.size())};
    for (char c : s) b.insert(b.end(), {BYTE(c), 0});
    return b;
}
// The record of a class the archive meets for the first time: the new-class
// tag, schema 0 and the name with its length.
inline Bytes NewClass(const std::string& name)
{
    Bytes b{0xFF, 0xFF, 0, 0, BYTE(name.size()), 0};
    for (char c : name) b.push_back(BYTE(c));
    return b;
}
// Stores obj as it is; a const or temporary object is stored through a copy.
template <class T> Bytes Store(T& obj)
{
    Bytes out;
    CArchive ar(CArchive::store, out);
    obj.Serialize(ar);
    return out;
}
template <class T> Bytes Store(const T& obj)
{
    T copy = obj;
    return Store(copy);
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
    for (int x :
         {r.m_blockRect.left, r.m_blockRect.top, r.m_blockRect.right, r.m_blockRect.bottom, r.m_origin.x, r.m_origin.y})
        Put(b, Int(x));
    return b;
}

// The key: six integers, then the tonic accidental after "6.2".
inline Bytes KeyAt(const CKey& k, const std::string& v)
{
    Bytes b = Store(k);
    if (!Passes(v, ">", "6.2")) b.resize(b.size() - 4);
    return b;
}
inline Bytes PrefaceAt(const CRTFPreface& p, const std::string& v)
{
    Bytes b = FontAt(p.m_font, v);
    Put(b, Str(p.m_rtf.ToUtf8()));
    return b;
}
inline Bytes FacsimilesAt(const std::vector<std::string>& links, const std::string& v)
{
    Bytes b{BYTE(links.size()), 0};
    for (auto& l : links) Put(b, Str(l));
    if (Passes(v, ">=", "9.6.7.5")) {
        Put(b, {BYTE(links.size()), 0});
        for (size_t i = 0; i < links.size(); ++i) Put(b, Str(""));
    }
    return b;
}

// "" when equal, else where the two first differ.
inline std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" +
                   std::to_string(b.size());
    return a.size() == b.size() ? std::string() : "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
}

template <class T> void LoadInto(T& obj, const Bytes& b, const std::string& v)
{
    ArchiveVersionScope scope{CString(v)};
    CArchive ar(b.data(), b.size());
    obj.Serialize(ar);
    if (ar.BytesRemaining() != 0) throw std::runtime_error("bytes left after loading at " + v);
}

// Loads stored through a window of `window` bytes from a source, after
// filler bytes that are skipped first, once for every length of filler
// below the window's: each value then meets the window's end somewhere.
// visit(ar, filler) reads from the archive.
template <class Visit> void ReadThroughWindowAtEveryOffset(const Bytes& stored, size_t window, Visit visit)
{
    for (size_t pad = 0; pad < window; ++pad) {
        Bytes bytes(pad, 0xEE);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        size_t at = 0;
        CArchive ar(
            [&](BYTE* into, size_t n) {
                const size_t k = std::min(n, bytes.size() - at);
                std::memcpy(into, bytes.data() + at, k);
                at += k;
                return k;
            },
            bytes.size(), window);
        Bytes skipped(pad);
        ar.ReadExact(skipped.data(), pad);
        visit(ar, pad);
    }
}

// The fillers after which a T read through the window (as above) leaves
// bytes unread or stores again otherwise than stored: none, for a reader
// that reads a value alike wherever the window ends.
template <class T, class StoreAgain>
std::vector<size_t> FillersReadBackOtherwise(const Bytes& stored, size_t window, StoreAgain storeAgain)
{
    std::vector<size_t> otherwise;
    ReadThroughWindowAtEveryOffset(stored, window, [&](CArchive& ar, size_t filler) {
        T back;
        back.Serialize(ar);
        if (ar.BytesRemaining() != 0 || storeAgain(back) != stored) otherwise.push_back(filler);
    });
    return otherwise;
}

} // namespace fixtures
