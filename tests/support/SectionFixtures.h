#pragma once
// A section as a file of a given version holds it, written from the layout
// tables: one system without parts and no instrument definitions.
#include "support/ArchiveFixtures.h"

namespace fixtures {

inline Bytes EmptySystemAt(const std::string& v)
{
    Bytes b{0, 0}; // no parts
    if (!Passes(v, ">=", "6.59")) return b;
    DIBornament picture;
    picture.m_fileName = "p.png";
    picture.m_captionPosition = 1; // what loading always leaves
    Put(b, PictureAt(picture, v));
    CTrackText text;
    text.m_text = "sys";
    if (Passes(v, ">", "9.51")) Put(b, BlockAt(text, v));
    if (Passes(v, ">", "9.6.5.7")) Put(b, RichBlockAt(CRTFTrackText(), v));
    for (int x : {0x00070002, 11, 12, 1, 3}) Put(b, Int(x)); // position word, C2, C3, skip, C1
    for (int x : {1, 2, 3, 4}) Put(b, Int(x));               // rectangle
    if (Passes(v, ">=", "7.9")) Put(b, Int(0));
    if (Passes(v, ">=", "9.175")) Put(b, Str("label"));
    if (Passes(v, ">=", "9.6.5.9")) {
        Put(b, Int(1));
        Put(b, Int(5));
    }
    return b;
}

// The members of a section after its systems: title "Pavan", metre 3/den,
// tempo word 80, staves per page 6 (from "7.3"), left offset -5 (from
// "7.35"), bar number offset 9 (from "7.36"), MIDI file "x.mid" (after "9.22").
inline Bytes SectionBodyAt(const std::string& v, int denominator = 4)
{
    Bytes b;
    CTrackText title;
    title.m_text = "Pavan";
    Put(b, BlockAt(title, v));
    Put(b, KeyAt(CKey(), v));
    Put(b, {0, 0}); // no definitions
    Put(b, PrefaceAt(CRTFPreface(), v));
    DIBornament picture;
    picture.m_captionPosition = 1;
    Put(b, PictureAt(picture, v));
    if (Passes(v, ">", "6.2")) Put(b, BlockAt(CTrackText(), v));
    if (Passes(v, ">", "6.51")) Put(b, BlockAt(CTrackText(), v));
    if (Passes(v, ">", "6.55")) Put(b, FacsimilesAt({"f.jpg"}, v));
    if (Passes(v, ">=", "7.4")) Put(b, BlockAt(CTrackText(), v));
    if (Passes(v, ">", "9.6.5.7")) Put(b, PrefaceAt(CRTFPreface(), v));
    for (int x : {denominator, 3, 80, 2, 60, 30}) Put(b, Int(x));
    if (Passes(v, ">=", "7.3")) Put(b, Int(6));
    if (Passes(v, ">=", "7.35")) Put(b, Int(-5));
    if (Passes(v, ">=", "7.36")) Put(b, Int(9));
    if (Passes(v, ">=", "7.9")) Put(b, Int(0));
    if (Passes(v, ">=", "8.3")) Put(b, Int(0));
    if (Passes(v, ">", "9.22")) Put(b, Str("x.mid"));
    if (Passes(v, ">", "9.6.5.7")) Put(b, Int(0x11));
    return b;
}

// The sections block with one such section: the class records of
// CSystemArray and CStaveArray come first, then the section's members.
inline Bytes SectionsBlockAt(const std::string& v, int denominator = 4)
{
    Bytes b{1, 0};
    Put(b, NewClass("CSystemArray"));
    Put(b, {1, 0});
    Put(b, NewClass("CStaveArray"));
    Put(b, EmptySystemAt(v));
    Put(b, SectionBodyAt(v, denominator));
    Put(b, Int(0)); // current section
    return b;
}

} // namespace fixtures
