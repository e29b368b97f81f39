// Every code the drawing and the pickers use has a sign, with metrics, and
// Bravura code points agree with the SMuFL names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/gdi/GlyphService.h"

namespace {

// One font may have several entries, and a code may stand in more than one of them; that only
// repeats the check.
struct NamedCodes {
    MusicFont font;
    std::vector<int> codes;
};

// Both ends are included: Range(33, 41) gives nine codes. A start above the end gives an empty
// list.
std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int c = from; c <= to; ++c) v.push_back(c);
    return v;
}

// Parts are appended in order and repeats are kept, which the size checks on the picker lists
// count on. A braced part such as {120} is a list holding the one code 120, not 120 zeros, because
// vector prefers its initializer-list constructor.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Rhythm flags of styles 0 to 8: ten codes a style from 110, values 0 to 7.
std::vector<int> Flags()
{
    // Style 0 with value 0 gives 110, and style 8 with value 7 gives 197. Codes ending in 8 or 9
    // are left out, so the list has 9 x 8 = 72 entries.
    std::vector<int> v;
    for (int style = 0; style <= 8; ++style)
        for (int value = 0; value < 8; ++value) v.push_back(10 * (style + 11) + value);
    return v;
}

// Codes the staff, meta-event and ornament drawing name, per font.
const std::vector<NamedCodes>& DrawingCodes()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<NamedCodes> codes = {
        {MusicFont::Notation,
         Join({Range(33, 41),                         // clefs, both sets
               {150, 151, 152, 69, 70, 154, 245, 99}, // accidentals, dots, ledger line
               Range(80, 88),
               Range(90, 98),
               Range(100, 108), // notes, heads
               Range(110, 118),
               Range(120, 127),
               Range(130, 138),
               Range(140, 148),
               {185, 182, 183, 186, 166, 167, 187},           // right-hand fingering
               {216, 173, 170, 171},                          // left hand 9-12
               {211, 181, 282, 253, 244, 175, 174, 168, 169}, // markings, octave, arpeggio, chord sign
               {101, 102, 103, 104, 307, 71, 75, 74, 72, 266, 267, 165, 251, 252, 246, 247, 234},
               {194, 195, 196, 197, 198, 199, 200, 201, 254, 255, 155,
                156, 159, 160, 163, 164, 184, 189, 261, 208, 209, 250}})},
        {MusicFont::TabFlags, Join({Range(100, 107),
                                    Flags(),
                                    Range(320, 327),
                                    Range(330, 337),
                                    Range(288, 295),
                                    Range(368, 375),
                                    {367, 240, 245, 154, 281, 241, 242, 239, 244, 246, 243, 275, 276, 66, 67,
                                     233, 214, 250, 72,  254, 253, 248, 247, 221, 222, 158, 84,  305, 86, 85},
                                    {219, 220, 218, 98, 235, 255, 227, 225, 205, 206, 203, 204, 97,
                                     34,  36,  68,  69, 229, 226, 83,  212, 82,  282, 283, 109}})},
        {MusicFont::Ornament, Range(33, 159)},
        // The glyph toolbar shows 64..95 in either staff font.
        {MusicFont::Notation, Range(64, 95)},
        {MusicFont::TabFlags, Join({Range(64, 95), {89, 90, 65, 249}})},
    };
    return codes;
}

TEST(GlyphService, EveryNamedCodeHasASignWithASize)
{
    const GlyphService& gs = GlyphService::Instance();
    for (const auto& set : DrawingCodes()) {
        for (int code : set.codes) {
            const GlyphInfo* g = gs.Find(set.font, code);
            // A fatal check, since the lines below read through g. It ends the test at the first
            // code without a sign.
            ASSERT_NE(g, nullptr) << MusicFontFace(set.font) << " " << code;
            EXPECT_GT(g->advance, 0) << MusicFontFace(set.font) << " " << code;
            // Sizes are in staff spaces and y grows upwards, so top must be the larger number. The
            // floor of 0.01 rejects an entry whose box is zero or turned round, which a plain look
            // for the entry would let through.
            EXPECT_GT(g->right - g->left, 0.01) << MusicFontFace(set.font) << " " << code;
            EXPECT_GT(g->top - g->bottom, 0.01) << MusicFontFace(set.font) << " " << code;
            // Signs of kind Path are drawn from an outline found by name, so an entry alone is not
            // enough: the name must lead to an outline too.
            if (g->kind == GlyphInfo::Kind::Path) EXPECT_NE(gs.Outline(g->name), nullptr) << g->name;
        }
    }
}

TEST(GlyphService, PickerListsAreCovered)
{
    // The 140 codes the ornament pickers show for the two staff fonts.
    std::vector<int> tab =
        Join({{209, 210, 211, 33,  34,  35,  36,  37,  38,  205, 206, 207, 208, 70,  71,  203, 204, 91,  92,  93,
               94,  46,  47,  198, 199, 200, 201, 95,  96,  109, 202, 97,  234, 215, 85,  86,  87,  83,  219, 220,
               218, 98,  217, 216, 255, 235, 237, 212, 228, 229, 221, 222, 213, 214, 225, 99,  227, 226, 223, 224,
               231, 232, 75,  230, 238, 66,  67,  68,  69,  233, 239, 243, 242, 246, 245, 244, 236},
              Range(100, 108),
              {63, 64, 73, 74, 247, 248, 249, 250, 72, 253, 254},
              Range(39, 44),
              {257, 251, 252, 79, 80, 81},
              Range(320, 327),
              {120},
              Range(330, 338),
              {304, 256},
              Range(271, 280)});
    std::vector<int> notation = Join({{155, 156, 227, 228},
                                      Range(157, 162),
                                      {225, 226},
                                      Range(163, 177),
                                      {181, 179, 180, 185, 182, 183, 184, 255},
                                      Range(186, 210),
                                      {212},
                                      Range(214, 223),
                                      {67, 68},
                                      Range(229, 232),
                                      {248, 249, 250, 120, 256, 257},
                                      Range(123, 128),
                                      Range(58, 62),
                                      {222, 223, 224, 233, 253},
                                      Range(287, 295),
                                      {274, 286},
                                      Range(282, 285),
                                      Range(323, 327),
                                      Range(90, 97),
                                      {292, 293, 254, 255, 258, 328, 260, 261, 324, 262, 263, 264}});
    // These sizes count entries, not distinct codes: in the notation list 222 and 223 come once
    // from Range(214, 223) and once more by name. They catch an entry lost or added while the
    // lists are edited.
    EXPECT_EQ(tab.size(), 139u); // and the space first
    EXPECT_EQ(notation.size(), 139u);
    const GlyphService& gs = GlyphService::Instance();
    // Only presence is asked here, and without stopping, so one run names all the codes that are
    // absent.
    for (int c : tab) EXPECT_NE(gs.Find(MusicFont::TabFlags, c), nullptr) << c;
    for (int c : notation) EXPECT_NE(gs.Find(MusicFont::Notation, c), nullptr) << c;
}

TEST(GlyphService, SpaceIsOneStaffSpaceInEveryFontAndUnknownCodesAreNotInvented)
{
    const GlyphService& gs = GlyphService::Instance();
    for (MusicFont f : {MusicFont::Notation, MusicFont::TabFlags, MusicFont::Ornament}) {
        EXPECT_DOUBLE_EQ(gs.Advance(f, ' '), 1.0);
        // An unknown code gives null rather than some fallback sign, so callers have to test the
        // result before reading it.
        EXPECT_EQ(gs.Find(f, 9999), nullptr);
    }
    EXPECT_EQ(MusicFontFromFace(CString("CVOrnament")), MusicFont::Ornament);
    // An ordinary face gives an empty optional, which is how text fonts are told from music fonts.
    EXPECT_EQ(MusicFontFromFace(CString("Arial")), std::nullopt);
}

// The font is part of the key: 113 is a quarter note with its stem down in the notation font but a
// lute duration sign in the tablature font. In the numbering of Flags, 113 is style 0, value 3.
TEST(GlyphService, KnownSignsMapToTheirSmuflGlyphs)
{
    struct Case {
        MusicFont font;
        int code;
        const char* name;
        char32_t cp;
    } cases[] = {
        {MusicFont::Notation, 34, "gClef", 0xE050},
        {MusicFont::Notation, 35, "fClef", 0xE062},
        {MusicFont::Notation, 36, "cClef", 0xE05C},
        {MusicFont::Notation, 150, "accidentalSharp", 0xE262},
        {MusicFont::Notation, 151, "accidentalFlat", 0xE260},
        {MusicFont::Notation, 152, "accidentalNatural", 0xE261},
        {MusicFont::Notation, 154, "augmentationDot", 0xE1E7},
        {MusicFont::Notation, 99, "legerLine", 0xE022},
        {MusicFont::Notation, 103, "noteQuarterUp", 0xE1D5},
        {MusicFont::Notation, 113, "noteQuarterDown", 0xE1D6},
        {MusicFont::Notation, 123, "restQuarter", 0xE4E5},
        {MusicFont::TabFlags, 113, "luteDurationQuarter", 0xEBA9},
        {MusicFont::TabFlags, 241, "luteFingeringRHFirst", 0xEBAE},
    };
    for (const auto& c : cases) {
        const GlyphInfo* g = GlyphService::Instance().Find(c.font, c.code);
        ASSERT_NE(g, nullptr) << c.code;
        EXPECT_EQ(g->name, c.name) << c.code;
        EXPECT_EQ(g->codepoint, c.cp) << c.code;
    }
}

TEST(GlyphService, CodePointsAgreeWithTheSmuflNames)
{
    std::ifstream in(std::string(CORVIN_CORPUS_DIR) + "/smufl/glyphnames.json");
    // The name list is optional test data; without it the test is skipped, not failed.
    if (!in) GTEST_SKIP() << "no SMuFL glyph names in the corpus";
    std::stringstream ss;
    // The list is read whole and searched as plain text, so the lookups below depend on how the
    // file is laid out.
    ss << in.rdbuf();
    std::string json = ss.str();
    const GlyphService& gs = GlyphService::Instance();
    int checked = 0;
    for (MusicFont f : {MusicFont::Notation, MusicFont::TabFlags, MusicFont::Ornament}) {
        for (int code : gs.Codes(f)) {
            const GlyphInfo* g = gs.Find(f, code);
            // Other kinds have no code point to compare with the list.
            if (g->kind != GlyphInfo::Kind::Smufl) continue;
            // The quotes and the colon pin the complete key: "gClef": does not stop at a longer
            // name such as gClef8vb. A space before the colon would keep the key from being found.
            size_t at = json.find("\"" + g->name + "\":");
            ASSERT_NE(at, std::string::npos) << g->name;
            // The search starts at the key, so it meets that entry's own code point first and not
            // one of an earlier entry.
            size_t cp = json.find("\"codepoint\"", at);
            ASSERT_NE(cp, std::string::npos);
            size_t u = json.find("U+", cp);
            // From "U+E050" the two characters of the prefix are skipped and E050 is read as
            // hexadecimal, giving 0xE050. Four digits are enough for the private use range that
            // SMuFL occupies.
            EXPECT_EQ(std::stoul(json.substr(u + 2, 4), nullptr, 16), g->codepoint) << g->name;
            ++checked;
        }
    }
    // Guards against an empty pass: if Codes returned nothing, the loops would check nothing and
    // still succeed. A glyph used by two fonts counts twice.
    EXPECT_GT(checked, 300);
}

} // namespace
