#pragma once
// Movable blocks placed on pages: plain text (CTrackText), rich text
// (CRTFTrackText) and pictures (DIBornament). These are their records and
// archives; their drawing members (not virtual, so that the model links
// without them) are defined by the page drawing in view/pages.
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "model/fonts/FontRecords.h"

#include <memory>

class CDC;
class PLWinBmpEx;

class CTrackText : public CObject {
    DECLARE_SERIAL(CTrackText)
public:
    enum Flags : DWORD {
        kVisible = 1,
        kBorder = 2,
        kShaded = 4,
        kCentered = 8,
        kOffsetPending = 0x1000, // moved; the offset is recomputed at the next drawing
    };
    static constexpr int kAlignCenter = 6; // TA_CENTER

    CTrackText();
    CTrackText(const CTrackText&) = default;
    CTrackText& operator=(const CTrackText&) = default;

    void Serialize(CArchive& ar) override;

    // Text, font, offset, origin, position and alignment; flags, scale and
    // tracker stay.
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

    // --- Drawing (view/pages) ---------------------------------------------
    // The text's rectangle in the block's font at the last scale, from (0, 0).
    CRect MeasureText(CDC& dc);
    // Places the block between x1 and x2: mode 0 left, 1 right, 2 centred;
    // a non-zero y becomes the position's y.
    void AlignBetween(int mode, int x1, int y1, int x2, int y2, int y, CDC& dc);
    // Draws the block at its layout place and records its screen rectangle.
    void UpdateDeviceRect(CDC& dc);
    // The offset from the position, relative to the page corner.
    void RecomputeOffset(CDC& dc, int pageX, int pageY);
    // Places the block from its offset relative to the page corner and draws it.
    void Draw(CDC& dc, int scale, int pageX, int pageY);
    // Draws the text at the page corner plus the offset, both at the zoom;
    // the rectangle drawn (empty for a hidden block).
    CRect DrawAtOffset(CDC& dc, int zoom, int pageX, int pageY);

    int m_alignment = 0;
    dfLogFont m_font;
    CSize m_measured;
    CString m_text;
    int m_scale = 100;
    DWORD m_flags = kVisible;
    CPoint m_offset; // tenths of a millimetre; hundredths for rich text and pictures
    CPoint m_origin;
    CPoint m_position;
    CRect m_tracker; // device rectangle of the last drawing on screen
    int m_lastScale = 100;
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

    // --- Drawing (view/pages) ---------------------------------------------
    void SetRectFromPoint(int x, int y, int width, int height);
    // Into the available rectangle, or at the offset from the origin.
    void Draw(CDC& dc, int scale, CRect available, bool selected, int originX, int originY);
    // At the tracker rectangle on screen, at the block rectangle scaled to
    // the printer when printing.
    void DrawOnPage(CDC& dc);
    // Centres the block horizontally in the frame (outlined on screen).
    void CentreInFrame(CDC& dc, const CRect& frame);

    CRect m_blockRect; // logical units on screen
};

class DIBornament : public CTrackText {
    DECLARE_SERIAL(DIBornament)
public:
    DIBornament();
    void Serialize(CArchive& ar) override;
    // Every member alike; a picture that holds a decoded bitmap is like no other.
    bool IsSameAs(const DIBornament& other) const;

    // --- Drawing (view/pages) ---------------------------------------------
    // Decodes the file; false when it cannot be read or decoded.
    bool LoadPicture(const CString& path);
    bool ChoosePicture();
    bool Draw(CDC& dc);
    bool DrawScaled(CDC& dc, int pageX, int pageY);
    bool DrawAt(CDC& dc, int x, int y);
    void DrawCaption(CDC& dc, const CRect& picture);
    bool HasBitmap() const { return m_bitmap != nullptr; }

    CRect m_pictureRect;
    int m_settings[3] = {1, 0, 0}; // kept and archived; not read when drawing
    CString m_fileName;
    int m_pictureScale = 100;
    int m_captionPosition = 0; // 0 above, 1 below, 2 above centred
    int m_loaded = 0;          // archived flag only: the picture is decoded again when drawn
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;

private:
    // Decodes the stored name's file when it can be found; the name stays
    // as stored (the file may come back).
    bool LoadStoredPicture();

    std::shared_ptr<PLWinBmpEx> m_bitmap; // decoded when drawn, never stored
    CString m_bitmapPath;                 // the path the bitmap came from
};

// Rich text with a font: the preface, the comments page, lists of contents.
class CRTFPreface : public CObject {
    DECLARE_SERIAL(CRTFPreface)
public:
    CRTFPreface() = default;
    void Serialize(CArchive& ar) override;

    // --- Printing (view/pages) ----------------------------------------------
    // Pages the text takes on the page of the print job (a page built from
    // the active page settings' paper when no job runs); 0 for no text.
    int MeasureForPrinter();
    // Prints the current page on the device; returns the page count.
    int PrintPage(CDC& dc);
    // A small RTF document: a bold centred title, then the body.
    void FormatRtfTitleAndText(const CString& title, const CString& body);
    // Appends a bulleted "Section N: title" line and the section's text;
    // returns the number of such lines.
    int AppendRtfBulletLine(const CString& sectionRtf, const CString& title, int index);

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

    // --- Printing (view/pages) ----------------------------------------------
    // The picture of the first picture link at position or later, scaled to
    // the page and centred, with its caption below.
    void DrawImage(int position, CDC& dc);

    CStringArray m_links;
    CStringArray m_captions;
};
