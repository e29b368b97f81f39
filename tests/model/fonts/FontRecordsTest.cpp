/*
 * Checks the text font and notation font records in two ways: by their values in memory, and byte
 * by byte against archive records spelled out here. The byte builders produce a record as a given
 * release holds it, Store turns a record into bytes, and Load reads bytes back under a chosen
 * archive version. The gate tests depend on that version: it decides which trailing fields are
 * read, and a field the file lacks must leave the record's old value alone. Other cases cover
 * renamed and placeholder faces, records cut short, and the rounding used for sizes.
 */
#include "model/fonts/FontRecords.h"

#include "framework/core/Version.h"

#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Takes an initializer list of BYTE, so a constant above 255 fails to compile, and a value known
// only at run time needs a cast, as in WideString.
void Append(Bytes& b, std::initializer_list<BYTE> bytes)
{
    b.insert(b.end(), bytes);
}

// Builds the archive form of a wide string: the mark FF FE FF, one byte with the number of
// characters, then two bytes per character, low byte first. "Lute" gives 4 + 8 = 12 bytes. The
// count is a single byte, so the text must stay shorter than 255 characters, and plain ASCII
// because the high byte is written as 0.
Bytes WideString(const char* ascii)
{
    Bytes b{0xFF, 0xFE, 0xFF, static_cast<BYTE>(std::strlen(ascii))};
    for (const char* p = ascii; *p; ++p) Append(b, {static_cast<BYTE>(*p), 0});
    return b;
}

// A default text font record as stored, written out field by field.
Bytes TextFontBytes(const char* face, bool withColour, bool withAdjustment)
{
    Bytes b;
    // Numbers are stored low byte first in two's complement, so F4 FF FF FF is 0xFFFFFFF4, or -12.
    Append(b, {0xF4, 0xFF, 0xFF, 0xFF});             // height -12
    Append(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // width, escapement, orientation
    Append(b, {0x2C, 0x01, 0, 0});                   // weight 300
    Append(b, {0, 0, 0, 0, 0, 0, 2, 0x12});          // italic .. quality 2, pitch and family 0x12
    const Bytes s = WideString(face);
    b.insert(b.end(), s.begin(), s.end());
    Append(b, {0, 0, 0, 0, 0, 0, 0, 0});       // first block
    Append(b, {0x00, 0x00, 0xC8, 0x42});       // zoom 100.0f
    Append(b, {0x78, 0, 0, 0, 0, 0, 0, 0});    // size 120, value after it
    Append(b, {0x64, 0, 0, 0, 0x64, 0, 0, 0}); // last block
    // The two optional fields stand at the end in this order, so an older record is simply a
    // shorter one. The colour bytes read as 0x6400, the default that the tests compare with.
    if (withColour) Append(b, {0x00, 0x64, 0x00, 0x00});
    if (withAdjustment) Append(b, {0x05, 0, 0, 0});
    return b;
}

// Opens no version scope of its own and so runs under whichever archive version the caller has in
// force.
template <class T> Bytes Store(T& record)
{
    Bytes out;
    CArchive ar(CArchive::store, out);
    record.Serialize(ar);
    return out;
}

// The scope must be open before Serialize runs, since the record asks the archive version which
// fields to expect. The check for leftover bytes catches a gate that reads too little; one that
// reads too much runs off the end and throws.
template <class T> void Load(T& record, const Bytes& bytes, const char* version)
{
    ArchiveVersionScope scope{CString(version)};
    CArchive in(bytes.data(), bytes.size());
    record.Serialize(in);
    EXPECT_EQ(in.BytesRemaining(), 0u);
}

TEST(TextFont, DefaultsDescriptionAndScaledHeight)
{
    dfLogFont font;
    EXPECT_EQ(font.GetDescription(), CString("Arial - Size 12"));
    EXPECT_EQ(font.m_color, 0x6400u);
    EXPECT_EQ(font.m_zoom, 100.0f);
    EXPECT_EQ(font.m_lf.lfHeight, -12);
    EXPECT_EQ(font.m_lf.lfWeight, 300);
    EXPECT_EQ(font.m_lf.lfQuality, 2);
    EXPECT_EQ(font.m_lf.lfPitchAndFamily, 0x12);

    // Sizes are in tenths of a point, so the height is size * dpi / 720, negated: 120 * 96 / 720 =
    // 16 gives -16. The zoom is a percentage, so 200 doubles it to -32 and 50 halves it to -8.
    EXPECT_EQ(font.GetScaledHeight(96, 100.0f, false), -(120 * 96 / 720));
    EXPECT_EQ(font.GetScaledHeight(96, 200.0f, false), -32);
    EXPECT_EQ(font.GetScaledHeight(96, 50.0f, false), -8);
    // A printer ignores the zoom.
    EXPECT_EQ(font.GetScaledHeight(600, 50.0f, true), -100);
    // The adjustment is added to the size before scaling: (120 + 24) * 72 / 720 = 14.4, which ends
    // as -14.
    font.m_sizeAdjust = 24;
    EXPECT_EQ(font.GetScaledHeight(72, 100.0f, false), -14);
    // A zoom of zero, or one too small to leave a whole pixel, must give height 0.
    EXPECT_EQ(font.GetScaledHeight(96, 0.0f, false), 0);
    EXPECT_EQ(font.GetScaledHeight(96, 1e-30f, false), 0);

    EXPECT_EQ(font.GetDialogHeight(), 16); // 120 * 0.135687
}

TEST(TextFont, ResetsAndCopies)
{
    dfLogFont font;
    // Setting face and size also puts the zoom at 1.0, not at the 100.0 of a new record, and
    // leaves the weight at the default 300.
    font.SetFaceAndSize(u"Georgia", 240);
    EXPECT_EQ(font.GetDescription(), CString("Georgia - Size 24"));
    EXPECT_EQ(font.m_zoom, 1.0f);
    EXPECT_EQ(font.m_lf.lfWeight, 300);

    LOGFONTW lf = font.m_lf;
    // A negative height goes in and its positive counterpart is kept, so the sign of lfHeight does
    // not survive SetLogFont.
    lf.lfHeight = -30;
    font.SetLogFont(lf);
    EXPECT_EQ(font.m_lf.lfHeight, 30);

    // A LOGFONTW face holds 32 units including the terminating zero, so the name is cut after 31
    // characters, here right behind "longer".
    font.SetFaceAndSize(u"A face name that is much longer than thirty-one characters", 100);
    EXPECT_EQ(font.GetFaceName(), CString("A face name that is much longer"));

    dfLogFont source;
    source.m_color = 0x123456;
    source.m_sizeAdjust = 7;
    source.m_block1[0] = 11;
    source.m_block2[1] = 22;
    source.m_lf.lfItalic = 1;
    dfLogFont copy;
    // The copy takes the attributes and both blocks from the source, but size and weight from the
    // arguments. Height and colour must end as 0: a new record starts with -12 and 0x6400, so the
    // zeros show that they are cleared, not merely skipped.
    copy.CopyWithSizeAndWeight(source, 180, 700);
    EXPECT_EQ(copy.m_size, 180);
    EXPECT_EQ(copy.m_lf.lfWeight, 700);
    EXPECT_EQ(copy.m_lf.lfHeight, 0);
    EXPECT_EQ(copy.m_lf.lfItalic, 1);
    EXPECT_EQ(copy.m_color, 0u);
    EXPECT_EQ(copy.m_sizeAdjust, 0);
    EXPECT_EQ(copy.m_block1[0], 11);
    EXPECT_EQ(copy.m_block2[1], 22);
    EXPECT_EQ(copy.GetFontRecord(), &copy);
}

// The predicate stands in for the list of installed faces, so the outcome does not depend on the
// machine. A missing face is replaced while the size stays 140; an installed face leaves the
// record alone, shown by the weight of 700 that a reset would lose.
TEST(TextFont, MissingFaceFallsBackToTheDefault)
{
    dfLogFont font;
    font.SetFaceAndSize(u"Nowhere Sans", 140);
    font.CheckFaceInstalled([](const CString& face) { return face == u"Arial"; });
    EXPECT_EQ(font.GetFaceName(), CString("Arial"));
    EXPECT_EQ(font.m_size, 140);
    font.SetFaceAndSize(u"Arial", 140);
    font.m_lf.lfWeight = 700;
    font.CheckFaceInstalled([](const CString& face) { return face == u"Arial"; });
    EXPECT_EQ(font.m_lf.lfWeight, 700);
}

TEST(TextFont, ArchiveLayout)
{
    dfLogFont font;
    // Matches the 05 00 00 00 that TextFontBytes writes as the last field.
    font.m_sizeAdjust = 5;
    EXPECT_EQ(Store(font), TextFontBytes("Arial", true, true));
}

TEST(TextFont, VersionGatesOfColourAndSizeAdjustment)
{
    struct Case {
        const char* version;
        bool colour;
        bool adjustment;
    };
    // The pairs sit on both sides of each gate: colour is absent in 6.3 and present in 6.31, the
    // adjustment absent in 9.52.9 and present in 9.53. The parts of a version are compared as
    // numbers, so 9.52.9 comes before 9.53.
    const Case cases[] = {
        {"6.3", false, false},   {"6.2", false, false}, {"6.31", true, false},
        {"9.52.9", true, false}, {"9.53", true, true},  {"9.7.5.4", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        dfLogFont font;
        // These values differ from the stored ones, so a field that was read can be told from one
        // that was left alone. Colour and adjustment keep them when the file is too old; zoom and
        // width are replaced in every case.
        font.m_color = 0xABCDEF;
        font.m_sizeAdjust = -3;
        font.m_zoom = 55.0f;
        font.m_lf.lfWidth = 9;
        Load(font, TextFontBytes("Times", c.colour, c.adjustment), c.version);
        EXPECT_EQ(font.m_color, c.colour ? 0x6400u : 0xABCDEFu);
        EXPECT_EQ(font.m_sizeAdjust, c.adjustment ? 5 : -3);
        EXPECT_EQ(font.GetFaceName(), CString("Times"));
        EXPECT_EQ(font.m_lf.lfWidth, 0);
        EXPECT_EQ(font.m_zoom, 100.0f);
    }
}

// Every number a value of its own, so that one read into the wrong field
// shows; read whole (at once) and through a small window (a field at a time
// where the record meets the window's end), it stores back as it was.
TEST(TextFont, ARecordReadWholeOrThroughAWindowStoresBackAsItWas)
{
    dfLogFont font;
    // Clears the defaults first, so that members not set below, such as lfWidth, are zero.
    font.m_lf = LOGFONTW{};
    font.m_lf.lfHeight = -13;
    font.m_lf.lfEscapement = 900;
    font.m_lf.lfOrientation = -900;
    font.m_lf.lfWeight = 700;
    font.m_lf.lfItalic = 1;
    font.m_lf.lfUnderline = 2;
    font.m_lf.lfStrikeOut = 3;
    font.m_lf.lfCharSet = 4;
    font.m_lf.lfOutPrecision = 5;
    font.m_lf.lfClipPrecision = 6;
    font.m_lf.lfQuality = 7;
    font.m_lf.lfPitchAndFamily = 8;
    font.m_lf.SetFaceName(u"Garamond Premier");
    font.m_block1[0] = 11;
    font.m_block1[1] = -12;
    font.m_size = 135;
    font.m_afterSize = 14;
    font.m_block2[0] = 15;
    font.m_block2[1] = 16;
    font.m_color = 0x00A0B0C0;
    font.m_sizeAdjust = -17;
    const Bytes stored = Store(font);
    {
        dfLogFont back;
        Load(back, stored, "9.7.5.4");
        EXPECT_EQ(Store(back), stored);
    }
    // The helper is given no version, so the scope has to be open around the call.
    ArchiveVersionScope scope{CString("9.7.5.4")};
    EXPECT_EQ(fixtures::FillersReadBackOtherwise<dfLogFont>(stored, 64, [](dfLogFont& f) { return Store(f); }),
              std::vector<size_t>{});
}

// "TabDefault" in a file is a placeholder and not a face to use: the record keeps the face it had
// before loading. If that face is the placeholder as well, nothing usable is left and the result
// is "Dizerove".
TEST(TextFont, PlaceholderFaceTakesTheRecordsOwnFace)
{
    struct Case {
        const char16_t* before;
        const char* after;
    };
    for (const Case& c : {Case{nullptr, "Arial"}, Case{u"Garamond", "Garamond"}, Case{u"TabDefault", "Dizerove"}}) {
        SCOPED_TRACE(c.after);
        dfLogFont font;
        if (c.before) font.SetFaceAndSize(c.before, 120);
        Load(font, TextFontBytes("TabDefault", true, true), "9.7.5.4");
        EXPECT_EQ(font.GetFaceName(), CString(c.after));
    }
}

TEST(TextFont, ShortRecordIsRefused)
{
    // The cut below takes 32 bytes off the end: adjustment 4, colour 4, last block 8, size pair 8,
    // zoom 4 and half of the first block 4. Reading that block then finds 4 of its 8 bytes.
    Bytes bytes = TextFontBytes("Arial", true, true);
    // Cut inside the first 8-byte block.
    bytes.erase(bytes.end() - (4 + 4 + 8 + 8 + 4 + 4), bytes.end());
    dfLogFont font;
    ArchiveVersionScope scope{CString("9.7.5.4")};
    CArchive in(bytes.data(), bytes.size());
    try {
        font.Serialize(in);
        FAIL() << "short record accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(TextFont, AttributeWords)
{
    // Names exist for the exact hundreds from 100 to 900; a value between them, such as 450, is
    // not rounded to a neighbour but counts as regular, as 0 does.
    const std::pair<int, const char*> weights[] = {
        {100, "thin"}, {200, "extra-light"}, {300, "light"}, {400, "regular"}, {500, "medium"}, {600, "semi-bold"},
        {700, "bold"}, {800, "extra-bold"},  {900, "heavy"}, {0, "regular"},   {450, "regular"}};
    for (auto [w, name] : weights) EXPECT_EQ(dfLogFont::GetWeightName(w), CString(name)) << w;
    const std::pair<int, const char*> charsets[] = {{0, "ANSI"},       {1, "DEFAULT"}, {2, "SYMBOL"},
                                                    {128, "SHIFTJIS"}, {255, "OEM"},   {77, "ANSI"}};
    for (auto [c, name] : charsets) EXPECT_EQ(dfLogFont::GetCharsetName(c), CString(name)) << c;
    // The family is in the upper four bits, and the pitch in the lower bits is ignored: 0x22 and
    // 0x12 differ by their 2 and 1. Values past Decorative, such as 0x60 and 0xF2, fall back to
    // Roman.
    const std::pair<int, const char*> families[] = {{0x22, "Swiss"},  {0x12, "Roman"},  {0x02, "Don't care"},
                                                    {0x31, "Modern"}, {0x40, "Script"}, {0x50, "Decorative"},
                                                    {0x60, "Roman"},  {0xF2, "Roman"}};
    for (auto [f, name] : families) EXPECT_EQ(dfLogFont::GetFamilyName(f), CString(name)) << f;
}

TEST(Rounding, HalvesAwayFromZero)
{
    // Values outside the range of int must end at its limits, as 3e9f and -3e9f do. The lowest int
    // is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const std::pair<float, int> cases[] = {{2.5f, 3},          {-2.5f, -3},
                                           {2.4f, 2},          {-2.4f, -2},
                                           {-3.0f, -3},        {3.0f, 3},
                                           {0.0f, 0},          {0.49999997f, 1} /* the sum is rounded to float first */,
                                           {-0.5f, -1},        {1e7f + 1, 10000001},
                                           {3e9f, 2147483647}, {-3e9f, -2147483647 - 1}};
    for (auto [v, r] : cases) EXPECT_EQ(RoundFloatToInt(v), r) << v;
}

// ---- notation font ----

Bytes NotationFontBytes(const char* face, bool withFirst)
{
    Bytes b = WideString(face);
    // The glyph size is an eight-byte double, unlike the four-byte zoom of a text font: the bytes
    // read as 0x404E000000000000, which is 60.0.
    Append(b, {0, 0, 0, 0, 0, 0, 0x4E, 0x40}); // glyph size 60.0
    Append(b, {0xA0, 0, 0, 0, 0, 0, 0, 0});    // size 160, value after it
    if (withFirst) Append(b, {0x09, 0, 0, 0});
    return b;
}

TEST(NotationFont, DefaultsAndDescriptions)
{
    CNotationFont font;
    EXPECT_EQ(font.GetDescription(), CString("CorvinNotation - Size 16 - Weight 400"));
    EXPECT_EQ(font.m_lf.lfCharSet, 2);
    EXPECT_EQ(font.m_lf.GetFaceName(), CString("CorvinNotation"));
    EXPECT_EQ(font.m_glyphSize, 60.0);

    // The second argument is the glyph size and comes back unchanged as 48.0. The charset is 0 for
    // this face, while the default notation face has 2.
    CNotationFont sized(u"CorvinTabFlags", 48);
    EXPECT_EQ(sized.m_size, 120);
    EXPECT_EQ(sized.m_glyphSize, 48.0);
    EXPECT_EQ(sized.m_lf.lfCharSet, 0);
    EXPECT_EQ(sized.GetDescription(), CString("CorvinTabFlags - Size 12 - Weight 400"));

    LOGFONTW chosen;
    chosen.SetFaceName(u"Bravura");
    chosen.lfCharSet = 2;
    sized.ApplyChosenFont(chosen, 205);
    EXPECT_EQ(sized.m_face, CString("Bravura"));
    EXPECT_EQ(sized.m_lf.lfCharSet, 2);
    // Whole-number arithmetic: 615 / 8 is 76.875 and the fraction is dropped.
    EXPECT_EQ(sized.m_glyphSize, 76.0); // 205 * 3 / 8
}

TEST(NotationFont, ArchiveLayoutAndGate)
{
    CNotationFont font;
    font.m_first = 9;
    EXPECT_EQ(Store(font), NotationFontBytes("CorvinNotation", true));

    for (auto [version, withFirst] :
         {std::pair{"9.53", false}, std::pair{"9.53.0.9", false}, std::pair{"9.53.1", true}, std::pair{"9.6", true}}) {
        SCOPED_TRACE(version);
        CNotationFont loaded(u"Other", 10);
        // Differs from the stored 9, so a file from before 9.53.1, which ends ahead of this value,
        // must leave the 3 in place.
        loaded.m_first = 3;
        Load(loaded, NotationFontBytes("Lute", withFirst), version);
        EXPECT_EQ(loaded.m_face, CString("Lute"));
        EXPECT_EQ(loaded.m_lf.GetFaceName(), CString("Lute"));
        EXPECT_EQ(loaded.m_glyphSize, 60.0);
        EXPECT_EQ(loaded.m_size, 160);
        EXPECT_EQ(loaded.m_first, withFirst ? 9 : 3);
    }
}

TEST(NotationFont, FormerFaceNameIsRenamed)
{
    CNotationFont loaded;
    Load(loaded, NotationFontBytes("CorvinNote", true), "9.7.5.4");
    EXPECT_EQ(loaded.m_face, CString("CorvinNotation"));

    // Stored as it stands, renamed afterwards.
    CNotationFont old;
    // SetFace accepts the former name without renaming it. Storing writes that name and then
    // changes the object in memory, so a second store of the same object would give different
    // bytes.
    old.SetFace(u"CorvinNote");
    old.m_first = 9;
    EXPECT_EQ(Store(old), NotationFontBytes("CorvinNote", true));
    EXPECT_EQ(old.m_face, CString("CorvinNotation"));
}

} // namespace
