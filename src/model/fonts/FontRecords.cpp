/*
 * Keeps the font records of documents: it compares them, turns point sizes into device heights,
 * names their attributes for XML and archives them. Both record classes carry a LOGFONTW, but the
 * size in tenths of a point beside it is what the height calculations use. Archiving is
 * positional, so the storing and loading branches must name the same fields in the same order, and
 * archive version checks decide which later fields are read.
 */
#include "model/fonts/FontRecords.h"

#include "framework/core/Geometry.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"
#include "framework/xmlwriter/XMLWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

IMPLEMENT_SERIAL(dfLogFont, CObject, 0)
IMPLEMENT_SERIAL(CNotationFont, CObject, 0)

std::u16string_view LOGFONTW::FaceView() const
{
    // The bound of 32 covers an array with no terminating zero. The view points into this record,
    // so it must not outlive it or a change of face.
    size_t n = 0;
    while (n < 32 && lfFaceName[n] != 0) ++n;
    return std::u16string_view(lfFaceName, n);
}

CString LOGFONTW::GetFaceName() const
{
    return CString(FaceView());
}

void LOGFONTW::SetFaceName(const CString& face)
{
    // Clearing all 32 units removes the tail of a longer former face, which IsSameAs would
    // otherwise see. Copying at most 31 leaves the last unit zero as terminator.
    std::fill(std::begin(lfFaceName), std::end(lfFaceName), u'\0');
    const size_t n = std::min<size_t>(face.str().size(), 31);
    std::copy_n(face.str().begin(), n, lfFaceName);
}

bool LOGFONTW::operator==(const LOGFONTW& o) const
{
    // The faces are compared only up to their first zero, so units left after it do not matter
    // here, unlike in dfLogFont::IsSameAs.
    return lfHeight == o.lfHeight && lfWidth == o.lfWidth && lfEscapement == o.lfEscapement &&
           lfOrientation == o.lfOrientation && lfWeight == o.lfWeight && lfItalic == o.lfItalic &&
           lfUnderline == o.lfUnderline && lfStrikeOut == o.lfStrikeOut && lfCharSet == o.lfCharSet &&
           lfOutPrecision == o.lfOutPrecision && lfClipPrecision == o.lfClipPrecision && lfQuality == o.lfQuality &&
           lfPitchAndFamily == o.lfPitchAndFamily && GetFaceName() == o.GetFaceName();
}

int RoundFloatToInt(float value)
{
    // Out of range (or NaN) would be undefined in the cast.
    if (!(value > -2147483648.0f)) return std::numeric_limits<int>::min();
    // The bound is 2^31 because the largest int has no exact float. NaN never gets here: it fails
    // the comparison above and gives the smallest int.
    if (!(value < 2147483648.0f)) return std::numeric_limits<int>::max();
    // Whole values must skip the addition below. At 8388609 floats are 1 apart, so adding 0.5
    // would round to 8388610.
    if (value == std::trunc(value)) return static_cast<int>(value);
    // The cast drops the fraction, so 2.5 becomes 3.0 and gives 3, while -2.5 gives -3.
    const float sum = value > 0 ? value + 0.5f : value - 0.5f;
    return static_cast<int>(sum);
}

namespace {

LOGFONTW DefaultTextLogFont()
{
    LOGFONTW lf;
    lf.lfHeight = -12;
    lf.lfWeight = 300;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 0x12;
    lf.SetFaceName(u"Arial");
    return lf;
}

// The numbers of a record: five longs and eight bytes, least significant
// byte first.
constexpr size_t kLogFontBytes = 5 * 4 + 8;

// Moves the 28 bytes of numbers without the face name, which the caller handles. The three paths
// below must agree on field order.
void SerializeLogFont(CArchive& ar, LOGFONTW& lf)
{
    // One block each way when the bytes are at hand or the room is there.
    if (ar.IsStoring()) {
        BYTE b[kLogFontBytes];
        StoreLE(b, lf.lfHeight);
        StoreLE(b + 4, lf.lfWidth);
        StoreLE(b + 8, lf.lfEscapement);
        StoreLE(b + 12, lf.lfOrientation);
        StoreLE(b + 16, lf.lfWeight);
        // The order here fixes offsets 20 to 27, which the loading branch reads back one by one.
        const BYTE tail[] = {lf.lfItalic,       lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                             lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
        std::memcpy(b + 20, tail, sizeof tail);
        ar.Write(b, sizeof b);
        return;
    }
    if (const BYTE* p = ar.TakeAtHand(kLogFontBytes)) {
        lf.lfHeight = LoadLE<LONG>(p);
        lf.lfWidth = LoadLE<LONG>(p + 4);
        lf.lfEscapement = LoadLE<LONG>(p + 8);
        lf.lfOrientation = LoadLE<LONG>(p + 12);
        lf.lfWeight = LoadLE<LONG>(p + 16);
        lf.lfItalic = p[20];
        lf.lfUnderline = p[21];
        lf.lfStrikeOut = p[22];
        lf.lfCharSet = p[23];
        lf.lfOutPrecision = p[24];
        lf.lfClipPrecision = p[25];
        lf.lfQuality = p[26];
        lf.lfPitchAndFamily = p[27];
        return;
    }
    // Loading comes here when the block was not at hand, and reads the same fields one at a time.
    ar.Value(lf.lfHeight).Value(lf.lfWidth).Value(lf.lfEscapement).Value(lf.lfOrientation).Value(lf.lfWeight);
    ar.Value(lf.lfItalic).Value(lf.lfUnderline).Value(lf.lfStrikeOut).Value(lf.lfCharSet);
    ar.Value(lf.lfOutPrecision).Value(lf.lfClipPrecision).Value(lf.lfQuality).Value(lf.lfPitchAndFamily);
}

} // namespace

// ---- dfLogFont ----------------------------------------------------------------

dfLogFont::dfLogFont() : m_lf(DefaultTextLogFont()) {}

// Stricter than LOGFONTW's operator==: units after the face's terminating zero count, and zooms of
// 0.0 and -0.0 differ because their bits do.
bool dfLogFont::IsSameAs(const dfLogFont& o) const
{
    const LOGFONTW& a = m_lf;
    const LOGFONTW& b = o.m_lf;
    const bool sameLogFont = a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
                             a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
                             a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
                             a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
                             a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
                             a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
                             std::equal(std::begin(a.lfFaceName), std::end(a.lfFaceName), std::begin(b.lfFaceName));
    // Sizes and zoom as bits: a zoom that is not a number is alike only to itself.
    return sameLogFont && std::equal(std::begin(m_block1), std::end(m_block1), std::begin(o.m_block1)) &&
           m_color == o.m_color && m_sizeAdjust == o.m_sizeAdjust &&
           std::bit_cast<std::uint32_t>(m_zoom) == std::bit_cast<std::uint32_t>(o.m_zoom) && m_size == o.m_size &&
           m_afterSize == o.m_afterSize && std::equal(std::begin(m_block2), std::end(m_block2), std::begin(o.m_block2));
}

void dfLogFont::SetDefault()
{
    *this = dfLogFont();
    // The constructor leaves 100.0 here, so a newly built record and one after SetDefault are not
    // the same to IsSameAs.
    m_zoom = 1.0f;
}

void dfLogFont::SetLogFont(const LOGFONTW& lf)
{
    // Only the logical font changes. m_size stays, and GetScaledHeight works from m_size, not from
    // this height.
    m_lf = lf;
    // A damaged record may hold the one height that has no positive.
    m_lf.lfHeight =
        m_lf.lfHeight == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : std::abs(m_lf.lfHeight);
}

void dfLogFont::SetFaceAndSize(const CString& face, int sizeTenths)
{
    // This has to come first, since it replaces the whole record, including the face and size.
    SetDefault();
    m_lf.SetFaceName(face);
    m_size = sizeTenths;
}

void dfLogFont::CopyWithSizeAndWeight(const dfLogFont& other, int sizeTenths, int weight)
{
    m_lf = other.m_lf;
    m_zoom = other.m_zoom;
    std::copy(std::begin(other.m_block1), std::end(other.m_block1), m_block1);
    std::copy(std::begin(other.m_block2), std::end(other.m_block2), m_block2);
    m_size = sizeTenths;
    m_afterSize = 0;
    // These assignments must follow the copy of m_lf, which brings the other record's weight,
    // height and width. The size now lives in m_size alone.
    m_lf.lfWeight = weight;
    m_lf.lfHeight = 0;
    m_lf.lfWidth = 0;
    m_color = 0;
    m_sizeAdjust = 0;
}

// With size 120, no adjustment and 96 pixels per inch, zoom 100 gives 120 * 96 / 720 = 16,
// returned as -16. Zoom 200 halves the divisor to 360 and gives -32. In a Windows logical font a
// negative height means character height rather than cell height.
int dfLogFont::GetScaledHeight(int pixelsPerInchY, float zoomPercent, bool printing) const
{
    const float zoom = printing ? 100.0f : zoomPercent;
    // Written as a negation so that a NaN zoom also ends here with height 0.
    if (!(zoom > 0)) return 0;
    const float divisor = printing ? 720.0f : 720.0f * 100.0f / zoom;
    // The divisor is cast to int below. A zoom above 72000 would make it less than 1 and so
    // truncate to zero, and a tiny zoom would take it beyond the int range.
    if (!(divisor >= 1.0f && divisor < 2147483648.0f)) return 0;
    return -MulDiv(ClampedSum(m_size, m_sizeAdjust), pixelsPerInchY, static_cast<int>(divisor));
}

int dfLogFont::GetDialogHeight() const
{
    return static_cast<int>(m_size * 0.135687);
}

// The size adjustment, zoom and blocks stay as they were, and the height keeps its sign, unlike in
// SetLogFont.
void dfLogFont::ApplyChosenFont(const LOGFONTW& lf, int sizeTenths, COLORREF color)
{
    m_lf = lf;
    m_size = sizeTenths;
    m_color = color;
}

CString dfLogFont::GetDescription() const
{
    // Integer division drops the tenths, so a size of 125 is shown as 12.
    return CString::Formatted("%s - Size %d", GetFaceName().ToUtf8().c_str(), static_cast<int>(m_size / 10));
}

void dfLogFont::CheckFaceInstalled(const std::function<bool(const CString&)>& isInstalled)
{
    // The whole logical font is replaced, so weight and italic go with the face; size and colour
    // stay. An empty callback leaves the record alone.
    if (isInstalled && !isInstalled(GetFaceName())) m_lf = DefaultTextLogFont();
}

CString dfLogFont::GetWeightName(int weight)
{
    // Only exact values match: 400 and in-between weights such as 650 are all "regular".
    switch (weight) {
    case 100: return u"thin";
    case 200: return u"extra-light";
    case 300: return u"light";
    case 500: return u"medium";
    case 600: return u"semi-bold";
    case 700: return u"bold";
    case 800: return u"extra-bold";
    case 900: return u"heavy";
    default: return u"regular";
    }
}

CString dfLogFont::GetCharsetName(int charset)
{
    switch (charset) {
    case 1: return u"DEFAULT";
    case 2: return u"SYMBOL";
    case 128: return u"SHIFTJIS";
    case 255: return u"OEM";
    default: return u"ANSI";
    }
}

CString dfLogFont::GetFamilyName(int pitchAndFamily)
{
    // The mask drops the pitch bits in the low half. The default record's 0x12 becomes 0x10, which
    // has no case of its own and gives "Roman".
    switch (pitchAndFamily & 0xF0) {
    case 0x00: return u"Don't care";
    case 0x20: return u"Swiss";
    case 0x30: return u"Modern";
    case 0x40: return u"Script";
    case 0x50: return u"Decorative";
    default: return u"Roman";
    }
}

XMLFontInfo dfLogFont::GetXmlFontInfo() const
{
    XMLFontInfo info;
    info.face = GetFaceName();
    info.size = m_size / 10;
    info.weight = GetWeightName(m_lf.lfWeight);
    info.italic = m_lf.lfItalic != 0;
    info.underline = m_lf.lfUnderline != 0;
    info.charset = GetCharsetName(m_lf.lfCharSet);
    info.family = GetFamilyName(m_lf.lfPitchAndFamily);
    info.color = m_color;
    return info;
}

void dfLogFont::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The face goes straight from the record: no string is made for it.
        SerializeLogFont(ar, m_lf);
        ar.WriteWideString(m_lf.FaceView());
        BYTE b[9 * 4];
        StoreLE(b, m_block1[0]);
        StoreLE(b + 4, m_block1[1]);
        StoreLE(b + 8, m_zoom);
        StoreLE(b + 12, m_size);
        StoreLE(b + 16, m_afterSize);
        StoreLE(b + 20, m_block2[0]);
        StoreLE(b + 24, m_block2[1]);
        StoreLE(b + 28, m_color);
        StoreLE(b + 32, m_sizeAdjust);
        ar.Write(b, sizeof b);
        return;
    }
    // The numbers read leave the face the record had in place.
    SerializeLogFont(ar, m_lf);
    CString face;
    ar >> face;
    // From 9.53 on (and so after 6.3) the nine numbers that follow are all
    // there: at once when they are at hand.
    const BYTE* p = VersionAtLeast(u"9.53") ? ar.TakeAtHand(9 * 4) : nullptr;
    if (p) {
        m_block1[0] = LoadLE<LONG>(p);
        m_block1[1] = LoadLE<LONG>(p + 4);
        m_zoom = LoadLE<float>(p + 8);
        m_size = LoadLE<LONG>(p + 12);
        m_afterSize = LoadLE<LONG>(p + 16);
        m_block2[0] = LoadLE<LONG>(p + 20);
        m_block2[1] = LoadLE<LONG>(p + 24);
        m_color = LoadLE<COLORREF>(p + 28);
        m_sizeAdjust = LoadLE<LONG>(p + 32);
    } else {
        ar.Value(m_block1[0]).Value(m_block1[1]);
        ar.Value(m_zoom);
        ar.Value(m_size).Value(m_afterSize);
        ar.Value(m_block2[0]).Value(m_block2[1]);
        // Release 6.3 itself has no colour, so the test is strict. A field the archive lacks keeps
        // the value the record already had.
        if (VersionAbove(u"6.3")) ar >> m_color;
        if (VersionAtLeast(u"9.53")) ar >> m_sizeAdjust;
    }
    // "TabDefault" stands for whatever face the record had.
    if (face == u"TabDefault") face = m_lf.FaceView() == u"TabDefault" ? CString(u"Dizerove") : GetFaceName();
    m_lf.SetFaceName(face);
    // Width and zoom are read only to keep the archive position; the loaded values are then
    // replaced. A width of 0 lets Windows choose it from the height.
    m_lf.lfWidth = 0;
    m_zoom = 100.0f;
}

// ---- CNotationFont ------------------------------------------------------------

CNotationFont::CNotationFont()
{
    // m_face already holds its initial value here, and copying it into m_lf makes the two agree
    // from the start.
    m_lf.lfWeight = 400;
    m_lf.lfCharSet = 2;
    m_lf.SetFaceName(m_face);
}

CNotationFont::CNotationFont(const CString& face, int glyphSize) : m_size(120), m_face(face), m_glyphSize(glyphSize)
{
    m_lf.lfWeight = 400;
    m_lf.SetFaceName(m_face);
}

CString CNotationFont::GetDescription() const
{
    return CString::Formatted("%s - Size %d - Weight %d", m_face.ToUtf8().c_str(), static_cast<int>(m_size / 10),
                              static_cast<int>(m_lf.lfWeight));
}

// The face is held twice, in m_face, which is archived, and in m_lf, so both must change together.
void CNotationFont::SetFace(const CString& face)
{
    m_face = face;
    m_lf.SetFaceName(face);
}

void CNotationFont::ApplyChosenFont(const LOGFONTW& lf, int sizeTenths)
{
    m_size = sizeTenths;
    SetFace(lf.GetFaceName());
    m_lf.lfCharSet = lf.lfCharSet;
    // The division is done in integers before the result becomes a double: 160 gives 60, and 125
    // gives 46, not 46.875.
    m_glyphSize = m_size * 3 / 8;
}

int CNotationFont::GetDialogHeight() const
{
    return static_cast<int>(m_size * 0.135687);
}

void CNotationFont::Serialize(CArchive& ar)
{
    // Of the logical font only the face is archived, through m_face. Weight and character set stay
    // as the object had them.
    ar.Value(m_face).Value(m_glyphSize).Value(m_size).Value(m_afterSize);
    if (ar.IsStoring() || VersionAtLeast(u"9.53.1")) ar.Value(m_first);
    // The glyph font was renamed; old records name it by its former face.
    if (m_face == u"CorvinNote") m_face = u"CorvinNotation";
    // Done after the renaming, so that m_lf receives the present name.
    if (ar.IsLoading()) m_lf.SetFaceName(m_face);
}
