#pragma once
// Font descriptions stored in documents and settings: dfLogFont for text,
// CNotationFont for music and tablature glyphs. Sizes are tenths of a point.
// Making device fonts from them belongs to the drawing context.
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

#include <functional>

struct XMLFontInfo;

// The Windows logical font layout the records carry.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};

    CString GetFaceName() const;
    // The face as it stands in the record, without a copy.
    std::u16string_view FaceView() const;
    // Copies at most 31 characters.
    void SetFaceName(const CString& face);
    bool operator==(const LOGFONTW& o) const;
};

// Nearest integer, halves away from zero (sum formed in single precision).
int RoundFloatToInt(float value);

class dfLogFont : public CObject {
    DECLARE_SERIAL(dfLogFont)

public:
    dfLogFont();
    dfLogFont(const dfLogFont&) = default;
    dfLogFont& operator=(const dfLogFont&) = default;

    // Returns the record itself; copying goes through it.
    virtual dfLogFont* GetFontRecord() { return this; }

    // Construction values, zoom 1.0.
    void SetDefault();
    // Takes a logical font, height made absolute.
    void SetLogFont(const LOGFONTW& lf);
    void SetFaceAndSize(const CString& face, int sizeTenths);
    // The other's font with a new size and weight; colour and size adjustment 0.
    void CopyWithSizeAndWeight(const dfLogFont& other, int sizeTenths, int weight);

    // Logical font height for a target with the given vertical resolution:
    // -((size + adjustment) * ppi / 720) at zoom 100 or on a printer.
    int GetScaledHeight(int pixelsPerInchY, float zoomPercent, bool printing) const;
    // Height offered to the font dialog: size * 0.135687, truncated.
    int GetDialogHeight() const;
    // After the font dialog's OK: its logical font, point size and colour.
    void ApplyChosenFont(const LOGFONTW& lf, int sizeTenths, COLORREF color);

    // "%s - Size %d": face and size in points.
    CString GetDescription() const;
    CString GetFaceName() const { return m_lf.GetFaceName(); }
    // After loading: a face that is not installed falls back to the default font.
    void CheckFaceInstalled(const std::function<bool(const CString&)>& isInstalled);

    static CString GetWeightName(int weight);
    static CString GetCharsetName(int charset);
    static CString GetFamilyName(int pitchAndFamily);
    // Attributes of the XML font element.
    XMLFontInfo GetXmlFontInfo() const;

    void Serialize(CArchive& ar) override;
    // Every member alike, the whole face array too.
    bool IsSameAs(const dfLogFont& other) const;

    // Members in declaration order.
    LONG m_block1[2] = {0, 0};
    COLORREF m_color = 0x6400;
    LONG m_sizeAdjust = 0;
    float m_zoom = 100.0f;
    LOGFONTW m_lf;
    LONG m_size = 120;
    LONG m_afterSize = 0;
    LONG m_block2[2] = {100, 100};
};

class CNotationFont : public CObject {
    DECLARE_SERIAL(CNotationFont)

public:
    CNotationFont();
    // Face and glyph size given: size 120 tenths, weight 400, character set 0.
    CNotationFont(const CString& face, int glyphSize);
    CNotationFont(const CNotationFont&) = default;
    CNotationFont& operator=(const CNotationFont&) = default;

    // "%s - Size %d - Weight %d".
    CString GetDescription() const;
    void SetFace(const CString& face);
    // After the font dialog: point size, face and character set; glyph size = size * 3 / 8.
    void ApplyChosenFont(const LOGFONTW& lf, int sizeTenths);
    int GetDialogHeight() const;

    void Serialize(CArchive& ar) override;

    LONG m_first = 0;  // archived from release "9.53.1"
    LONG m_size = 160; // tenths of a point
    LONG m_afterSize = 0;
    CString m_face = u"CorvinNotation";
    LONG m_value2 = 0;
    LOGFONTW m_lf;
    double m_glyphSize = 60.0;
};
