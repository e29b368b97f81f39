#pragma once
// Movable blocks placed on pages: plain text (CTrackText), rich text
// (CRTFTrackText) and pictures (DIBornament). These are their records and
// archives; the page drawing (view/pages) draws them.
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "model/fonts/FontRecords.h"

#include <memory>

class PLWinBmpEx;

class CTrackText : public CObject {
    DECLARE_SERIAL(CTrackText)
public:
    enum Flags : DWORD {
        kVisible = 1,
        kBorder = 2,
        kShaded = 4,
        kCentered = 8,
        kOffsetPending = 0x1000, // never kept: loading and storing clear it
    };
    static constexpr int kAlignCenter = 6; // TA_CENTER

    CTrackText();
    CTrackText(const CTrackText&) = default;
    CTrackText& operator=(const CTrackText&) = default;

    void Serialize(CArchive& ar) override;

    // Text, font, offset, origin, position and alignment; flags and scale
    // stay.
    int CopyFrom(const CTrackText& source);
    // Every member alike, those that are not stored too.
    bool IsSameAs(const CTrackText& other) const;
    // Appends s (leading blanks trimmed) joined by " -- "; nothing when s is
    // the current text.
    void AppendLine(const CString& s);
    // Neither measured nor drawn.
    bool IsHidden() const { return m_flags == 0 || m_text.IsEmpty(); }
    // The dialog's check boxes: a hidden block keeps no other flag.
    void SetFlagsFromChecks(bool visible, bool border, bool shaded, bool centered);

    int m_alignment = 0;
    dfLogFont m_font;
    CSize m_measured;
    CString m_text;
    int m_scale = 100;
    DWORD m_flags = kVisible;
    CPoint m_offset; // tenths of a millimetre; hundredths for rich text and pictures
    CPoint m_origin;
    CPoint m_position;
};

// Splits text at sep from the end: the pieces go into out last piece first.
// Returns the new size of out; a blank text adds nothing.
int SplitAtSeparator(CStringArray& out, const CString& text, char16_t sep);

class CRTFTrackText : public CTrackText {
    DECLARE_SERIAL(CRTFTrackText)
public:
    CRTFTrackText() = default;
    void Serialize(CArchive& ar) override;
    bool IsSameAs(const CRTFTrackText& other) const
    {
        return CTrackText::IsSameAs(other) && m_blockRect == other.m_blockRect;
    }

    // Places the block at (x, y), width wide; a block without a bottom
    // takes half the height given.
    void SetRectFromPoint(int x, int y, int width, int height);

    CRect m_blockRect; // logical units on screen
};

class DIBornament : public CTrackText {
    DECLARE_SERIAL(DIBornament)
public:
    DIBornament();
    void Serialize(CArchive& ar) override;
    // Every member alike; a picture that holds a decoded bitmap is like no other.
    bool IsSameAs(const DIBornament& other) const;

    bool HasBitmap() const { return m_bitmap != nullptr; }

    CRect m_pictureRect;
    int m_settings[3] = {1, 0, 0}; // kept and archived; not read when drawing
    CString m_fileName;
    int m_pictureScale = 100;
    int m_captionPosition = 0; // 0 above, 1 below, 2 above centred
    int m_loaded = 0;          // archived flag only: the picture is decoded again when drawn
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    // Decoded by the page drawing, never stored.
    std::shared_ptr<PLWinBmpEx> m_bitmap;
    CString m_bitmapPath; // the path the bitmap came from
};

// Rich text with a font: the preface, the comments page, lists of contents.
class CRTFPreface : public CObject {
    DECLARE_SERIAL(CRTFPreface)
public:
    CRTFPreface() = default;
    void Serialize(CArchive& ar) override;

    dfLogFont m_font;
    int m_currentPage = 1;
    int m_pageCount = 0;
    CRect m_drawRect; // twips
    CString m_caption = u"RTF Text";
    int m_readOnly = 0;
    CString m_rtf;
    int m_bulletLines = 0;
};

// Links to facsimile images (paths or web addresses), each with a rich-text
// caption; captions are kept as many as links.
class CFacsimileListDlg : public CObject {
    DECLARE_SERIAL(CFacsimileListDlg)
public:
    CFacsimileListDlg() = default;
    void Serialize(CArchive& ar) override;

    int GetCount() const { return m_links.GetSize(); }
    void AddLink(const CString& link);
    void DeleteLink(int index);
    CString GetImageName(int index) const;
    CString GetImagePath(int index) const { return m_links.GetAt(index); }
    static bool IsPictureLink(const CString& link);
    int CountPictureLinks() const;
    // First picture link at start or later; GetCount() when none.
    int FindImageByExtension(int start) const;
    // Captions resized to the links whenever there are links.
    void MatchCaptions();
    // "Facsimile" with one "Image" per link; nothing without links.
    void WriteXml(XMLWriter& w) const;

    CStringArray m_links;
    CStringArray m_captions;
};
