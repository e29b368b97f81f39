/*
 * Checks the byte format CArchive writes and reads, by comparing stored bytes with hand-built ones
 * and then loading them back. Store collects what a callback writes, while WideString and Letters
 * produce the same text as raw bytes and as a CString, so the expected encoding doesn't come from
 * the archive itself. The data holds no type tags, so values must be read in the order and with
 * the types they were written. The bad-input tests require truncated or oversized data to end in
 * CArchiveException.
 */
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const std::function<void(CArchive&)>& f)
{
    Bytes out;
    CArchive ar(CArchive::store, out);
    f(ar);
    return out;
}

// Builds the expected encoding by hand: the marker FF FE FF, a length that widens by escapes, then
// two bytes per character, low byte first. For n = 300 (0x012C) the length part is FF 2C 01 and
// 600 bytes of text follow.
Bytes WideString(size_t n)
{
    Bytes b{0xFF, 0xFE, 0xFF};
    if (n < 0xFF) {
        b.push_back(static_cast<BYTE>(n));
    } else {
        b.push_back(0xFF);
        // The 16-bit form stops at 65533, because 0xFFFE is not used as a plain string length.
        // 65534 therefore takes the escape FF FF and is written as FE FF 00 00.
        if (n < 0xFFFE) {
            b.push_back(static_cast<BYTE>(n));
            b.push_back(static_cast<BYTE>(n >> 8));
        } else {
            b.insert(b.end(), {0xFF, 0xFF});
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(n >> (8 * i)));
        }
    }
    for (size_t i = 0; i < n; ++i) b.insert(b.end(), {static_cast<BYTE>('a' + i % 26), 0});
    return b;
}

// Uses the same repeating alphabet as WideString, so for equal n the two must agree byte for byte.
CString Letters(size_t n)
{
    std::u16string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>('a' + i % 26);
    return CString(s);
}

TEST(ArchiveStrings, EmptyAndShort)
{
    EXPECT_EQ(Store([](CArchive& ar) { ar << CString(); }), (Bytes{0xFF, 0xFE, 0xFF, 0x00}));
    EXPECT_EQ(Store([](CArchive& ar) { ar << CString("ab"); }),
              (Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x61, 0x00, 0x62, 0x00}));
}

TEST(ArchiveStrings, LengthPrefixesAtTheirBoundaries)
{
    // 254 is the last one-byte length and 255 the first 16-bit one; 65533 is the last 16-bit
    // length and 65534 the first 32-bit one.
    for (size_t n : {size_t(0), size_t(254), size_t(255), size_t(65533), size_t(65534), size_t(65535), size_t(70000)}) {
        SCOPED_TRACE(n);
        const Bytes expected = WideString(n);
        Bytes stored = Store([&](CArchive& ar) { ar << Letters(n); });
        ASSERT_EQ(stored, expected);
        CArchive in(stored.data(), stored.size());
        CString back;
        in >> back;
        EXPECT_EQ(back, Letters(n));
        EXPECT_EQ(in.BytesRemaining(), 0u);
    }
}

TEST(ArchiveStrings, NarrowStringsAreWidenedAsCodePage1252)
{
    // An old narrow string: length 4, then bytes; 0x80 is the euro sign, 0xE9 e-acute.
    Bytes b{0x04, 'C', 'a', 0x80, 0xE9};
    CArchive in(b.data(), b.size());
    CString s;
    in >> s;
    EXPECT_EQ(s, CString(u"Ca\u20AC\u00E9"));

    // A narrow string with the 16-bit length prefix.
    Bytes longer{0xFF, 0x2C, 0x01};
    // The prefix 2C 01 is 0x012C, low byte first, so exactly 300 bytes have to follow it.
    longer.insert(longer.end(), 300, 'x');
    CArchive in2(longer.data(), longer.size());
    // The string still holds the text of the first read, which this one must replace and not
    // extend.
    in2 >> s;
    EXPECT_EQ(s.GetLength(), 300);

    Bytes narrow = Store([](CArchive& ar) { ar.WriteNarrowString("nChord"); });
    EXPECT_EQ(narrow, (Bytes{0x06, 'n', 'C', 'h', 'o', 'r', 'd'}));
}

TEST(ArchiveStrings, NonLatinTextRoundTrips)
{
    // The last character lies outside the 16-bit range and takes two code units, so the length
    // prefix must count units and not characters for the text to come back whole.
    CString text(u"Lauten\u00E4 \u041B\u044E\u0442\u043D\u044F \U0001D11E");
    Bytes b = Store([&](CArchive& ar) { ar << text; });
    CArchive in(b.data(), b.size());
    CString back;
    in >> back;
    EXPECT_EQ(back, text);
}

// Counts switch to the wide form later than string lengths: 0xFFFE still fits the word, and only
// from 0xFFFF on does FF FF announce a 32-bit value.
TEST(ArchiveCounts, WordThenDword)
{
    struct Case {
        size_t count;
        Bytes bytes;
    } cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes b = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(b, c.bytes);
        Bytes padded = b;
        // One byte is added for each counted element, since a count that the remaining bytes can't
        // hold is refused on reading.
        padded.resize(b.size() + c.count); // room for the elements
        CArchive in(padded.data(), padded.size());
        EXPECT_EQ(in.ReadCount(1), c.count);
    }
}

TEST(ArchivePrimitives, LittleEndianFixedWidths)
{
    // The casts choose the width on disk: a bool takes one byte, an int four and a CRect four
    // ints, which makes 48 bytes in all.
    Bytes b = Store([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << int(-2) << DWORD(0x789ABCDE) << true << 1.0f << 2.0 << CRect(1, 2, 3, 4)
           << LONGLONG(-1);
    });
    Bytes expected{0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xDE, 0xBC, 0x9A, 0x78, 0x01, 0x00, 0x00, 0x80, 0x3F,
                   0,    0,    0,    0,    0,    0,    0x00, 0x40, 1,    0,    0,    0,    2,    0,    0,    0,
                   3,    0,    0,    0,    4,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(b, expected);
    CArchive in(b.data(), b.size());
    BYTE by;
    WORD w;
    int i;
    DWORD d;
    bool f;
    float fl;
    double db;
    CRect r;
    LONGLONG ll;
    in >> by >> w >> i >> d >> f >> fl >> db >> r >> ll;
    EXPECT_EQ(by, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 0x789ABCDEu);
    EXPECT_TRUE(f);
    EXPECT_EQ(fl, 1.0f);
    EXPECT_EQ(db, 2.0);
    EXPECT_EQ(r, CRect(1, 2, 3, 4));
    EXPECT_EQ(ll, -1);
}

TEST(ArchiveBadInput, TruncatedAndOversizedDataThrow)
{
    struct Case {
        const char* name;
        Bytes bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"empty input", {}, CArchiveException::endOfFile},
        {"half a marker", {0xFF, 0xFE}, CArchiveException::endOfFile},
        {"length beyond the data", {0xFF, 0xFE, 0xFF, 0x05, 0x61, 0x00}, CArchiveException::endOfFile},
        {"huge 64-bit length",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0x7F},
         CArchiveException::endOfFile},
        {"narrow length beyond the data", {0x09, 'a'}, CArchiveException::endOfFile},
        {"two Unicode markers", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}, CArchiveException::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(c.bytes.data(), c.bytes.size());
        CString s;
        try {
            in >> s;
            // FAIL returns from the test without throwing, so the handler below sees only what the
            // archive threw.
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

TEST(ArchiveBadInput, CountsBeyondTheRemainingBytesAreRefusedBeforeAllocating)
{
    // The escape FF FF is followed by the count 0x7FFFFFFF, but only four bytes are left.
    // Expecting CArchiveException means that a failed allocation would not pass for a refusal.
    Bytes b{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    {
        CArchive in(b.data(), b.size());
        CDWordArray values;
        EXPECT_THROW(values.Serialize(in), CArchiveException);
    }
    {
        CArchive in(b.data(), b.size());
        CStringArray strings;
        EXPECT_THROW(strings.Serialize(in), CArchiveException);
    }
    // Seven bytes cover one int of the four and part of the second.
    Bytes shortRect{1, 0, 0, 0, 2, 0, 0};
    CArchive in(shortRect.data(), shortRect.size());
    CRect r;
    EXPECT_THROW(in >> r, CArchiveException);
}

TEST(ArchiveArrays, PlainValueAndStringArrays)
{
    CDWordArray values;
    values.Add(1);
    values.Add(0xA0B0C0D0);
    CStringArray strings;
    strings.Add(CString("a"));
    Bytes b = Store([&](CArchive& ar) {
        values.Serialize(ar);
        strings.Serialize(ar);
    });
    // Each array is a 16-bit count and then its elements, with nothing between the two arrays, so
    // they must be loaded in the same order.
    EXPECT_EQ(b, (Bytes{2, 0, 1, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, 1, 0, 0xFF, 0xFE, 0xFF, 1, 'a', 0}));
    CArchive in(b.data(), b.size());
    CDWordArray v2;
    CStringArray s2;
    v2.Serialize(in);
    s2.Serialize(in);
    EXPECT_EQ(v2.items(), values.items());
    EXPECT_EQ(s2.items(), strings.items());
    // With two elements, 2 is the first index past the end.
    EXPECT_THROW(v2.GetAt(2), CInvalidArgException);
    EXPECT_THROW(v2.GetAt(-1), CInvalidArgException);
}

} // namespace
