/*
 * Stores, compares and edits the text and picture blocks placed on a page, along with a rich-text
 * preface and a list of facsimile image links. Derived blocks serialize their base part first and
 * then append their own fields, so the order of the calls is the file layout. Places read from a
 * file are limited before use, and the version being read decides which fields are expected. The
 * facsimile list keeps links and captions in two arrays matched by index, and its loading and
 * editing methods finish by evening out their lengths.
 */
#include "model/blocks/TrackText.h"

#include "framework/core/Version.h"
#include "framework/core/WebPictures.h"

#include <algorithm>
#include <iterator>

namespace {

// Places are device units of a page, a few thousand; a damaged word must not
// reach the drawing as billions, where sums of places would overflow.
constexpr int kFarthestPlace = 1 << 24;

// The limit is 16,777,216 either way, so adding several places still stays far below the int
// maximum.
int Bounded(int v)
{
    return std::clamp(v, -kFarthestPlace, kFarthestPlace);
}

void Bound(CPoint& p)
{
    p = CPoint(Bounded(p.x), Bounded(p.y));
}

} // namespace

IMPLEMENT_SERIAL(CTrackText, CObject, 0)
IMPLEMENT_SERIAL(CRTFTrackText, CTrackText, 0)
IMPLEMENT_SERIAL(DIBornament, CTrackText, 0)
IMPLEMENT_SERIAL(CRTFPreface, CObject, 0)
IMPLEMENT_SERIAL(CFacsimileListDlg, CObject, 0)

void CTrackText::Serialize(CArchive& ar)
{
    m_font.Serialize(ar);
    if (ar.IsStoring()) {
        // A pending offset refers to a tracker that loading clears: store the
        // block where it was last placed.
        ar << m_text << m_position.x << m_position.y << m_alignment << m_offset.x << m_offset.y
           << static_cast<DWORD>(m_flags & ~kOffsetPending);
    } else {
        ar >> m_text >> m_position.x >> m_position.y >> m_alignment >> m_offset.x >> m_offset.y;
        if (VersionAtLeast(u"7.4")) {
            ar >> m_flags;
            // Cleared on reading too, so a file that has the bit set cannot bring back an offset
            // whose tracker is gone.
            m_flags &= ~kOffsetPending;
        } else {
            m_flags = kVisible; // older files knew no other flags
        }
        Bound(m_position);
        Bound(m_offset);
    }
}

CTrackText::CTrackText()
{
    m_font.m_lf.lfWeight = 400;
    m_font.m_color = 0;
}

bool CTrackText::IsSameAs(const CTrackText& o) const
{
    return m_alignment == o.m_alignment && m_font.IsSameAs(o.m_font) && m_measured == o.m_measured &&
           m_text == o.m_text && m_scale == o.m_scale && m_flags == o.m_flags && m_offset == o.m_offset &&
           m_origin == o.m_origin && m_position == o.m_position;
}

// Flags, scale and the measured value are not copied: the target keeps its own, so IsSameAs may
// still be false afterwards.
int CTrackText::CopyFrom(const CTrackText& s)
{
    m_text = s.m_text;
    m_font = s.m_font;
    m_offset = s.m_offset;
    m_origin = s.m_origin;
    m_position = s.m_position;
    m_alignment = s.m_alignment;
    return 1;
}

void CTrackText::AppendLine(const CString& s)
{
    // Appending exactly the text already there is ignored, but a repeat of just one earlier part
    // is not. Adding "b" to "a" gives "a -- b"; a blank line adds nothing.
    if (s == m_text) return;
    CString line = s;
    line.TrimLeft();
    if (line.IsEmpty()) return;
    if (m_text.IsEmpty())
        m_text = line;
    else
        m_text += CString(" -- ") + line;
}

void CTrackText::SetFlagsFromChecks(bool visible, bool border, bool shaded, bool centered)
{
    // Hiding the block also drops its border, shading and centring, so showing it again does not
    // restore them.
    if (!visible) {
        m_flags = 0;
        return;
    }
    m_flags = DWORD(kVisible) | (border ? DWORD(kBorder) : 0u) | (shaded ? DWORD(kShaded) : 0u) |
              (centered ? DWORD(kCentered) : 0u);
}

// Pieces come out last first: "a;b;c" adds c, b, a. Blank text adds nothing and returns 0;
// otherwise the result is the size of the whole array, including entries it held before the call.
int SplitAtSeparator(CStringArray& out, const CString& text, char16_t sep)
{
    CString rest = text;
    rest.TrimRight();
    if (rest.IsEmpty()) return 0;
    const CString seps(sep, 1);
    for (int i = rest.ReverseFind(sep); i >= 0; i = rest.ReverseFind(sep)) {
        CString piece = rest.Mid(i + 1);
        piece.TrimRight(seps);
        out.Add(piece);
        rest = rest.Left(i);
    }
    out.Add(rest);
    return out.GetSize();
}

void CRTFTrackText::Serialize(CArchive& ar)
{
    CTrackText::Serialize(ar);
    // The origin is a base-class field but is stored only for this type, after the base part.
    ar.Value(m_blockRect).Value(m_origin.x).Value(m_origin.y);
    if (ar.IsLoading()) {
        Bound(m_origin);
        m_blockRect = CRect(Bounded(m_blockRect.left), Bounded(m_blockRect.top), Bounded(m_blockRect.right),
                            Bounded(m_blockRect.bottom));
    }
}

DIBornament::DIBornament()
{
    m_position = CPoint(50, 50);
}

// Pixels are not compared: the answer is true only while neither block holds a bitmap.
bool DIBornament::IsSameAs(const DIBornament& o) const
{
    return CTrackText::IsSameAs(o) && m_pictureRect == o.m_pictureRect &&
           std::equal(std::begin(m_settings), std::end(m_settings), std::begin(o.m_settings)) &&
           m_fileName == o.m_fileName && m_pictureScale == o.m_pictureScale &&
           m_captionPosition == o.m_captionPosition && m_loaded == o.m_loaded && m_pictureWidth == o.m_pictureWidth &&
           m_pictureHeight == o.m_pictureHeight && !m_bitmap && !o.m_bitmap && m_bitmapPath == o.m_bitmapPath;
}

void DIBornament::Serialize(CArchive& ar)
{
    CTrackText::Serialize(ar);
    ar.Value(m_loaded).Value(m_captionPosition).Value(m_fileName).Value(m_pictureScale);
    // Stored from index 2 down to 0; changing the order would swap the settings of existing files.
    ar.Value(m_settings[2]).Value(m_settings[1]).Value(m_settings[0]);
    // The stored value must still be read to reach the fields after it, but is then replaced by 1.
    if (ar.IsLoading()) m_captionPosition = 1;
}

void CRTFPreface::Serialize(CArchive& ar)
{
    m_font.Serialize(ar);
    ar.Value(m_rtf);
}

void CFacsimileListDlg::Serialize(CArchive& ar)
{
    m_links.Serialize(ar);
    // Writing always includes captions; files from before this version have none, so each link
    // gets an empty one.
    if (ar.IsStoring() || VersionAtLeast(u"9.6.7.5")) {
        m_captions.Serialize(ar);
    } else {
        m_captions.RemoveAll();
        for (int i = 0; i < m_links.GetSize(); ++i) m_captions.Add(CString());
    }
    MatchCaptions();
}

void CFacsimileListDlg::WriteXml(XMLWriter& w) const
{
    if (m_links.IsEmpty()) return;
    w.AddIntAttribute(CString("size"), m_links.GetSize());
    w.OpenElement(CString("Facsimile"));
    for (int i = 0; i < m_links.GetSize(); ++i) {
        const CString link = m_links.GetAt(i);
        const CString name = GetImageName(i);
        // The path keeps its closing separator: "img/p1.jpg" is written as path "img/" and image
        // "p1.jpg", so joining the two gives the link back.
        w.AddAttribute(CString("path"), link.Left(link.GetLength() - name.GetLength()));
        w.WriteElement(CString("Image"), name);
    }
    w.CloseElement(CString("Facsimile"));
}

void CFacsimileListDlg::MatchCaptions()
{
    if (m_links.IsEmpty() || m_captions.GetSize() == m_links.GetSize()) return;
    const int n = m_links.GetSize();
    // Surplus captions are cut from the end and missing ones added there, so those already paired
    // keep their link.
    if (m_captions.GetSize() > n) m_captions.RemoveAt(n, m_captions.GetSize() - n);
    while (m_captions.GetSize() < n) m_captions.Add(CString());
}

void CFacsimileListDlg::AddLink(const CString& link)
{
    m_links.Add(link);
    m_captions.Add(CString());
    MatchCaptions();
}

// The index must be a valid link position; only the caption array is checked. Removing the same
// index from both keeps later captions with their links.
void CFacsimileListDlg::DeleteLink(int index)
{
    m_links.RemoveAt(index);
    if (index < m_captions.GetSize()) m_captions.RemoveAt(index);
    MatchCaptions();
}

CString CFacsimileListDlg::GetImageName(int index) const
{
    const CString link = m_links.GetAt(index);
    int i = link.ReverseFind('\\');
    // A forward slash is looked for only when there is no backslash. With neither, the whole link
    // is the name.
    if (i < 0) i = link.ReverseFind('/');
    return i < 0 ? link : link.Mid(i + 1);
}

bool CFacsimileListDlg::IsPictureLink(const CString& link)
{
    // Four characters cover a dot and a three-letter extension; a link ending in ".jpeg" is tested
    // as "jpeg".
    return IsPictureFile(link.Right(4));
}

int CFacsimileListDlg::CountPictureLinks() const
{
    int n = 0;
    for (const CString& l : m_links) n += IsPictureLink(l) ? 1 : 0;
    return n;
}

// A negative start counts as 0. The number of links means none was found, so compare with it
// before using the result as an index.
int CFacsimileListDlg::FindImageByExtension(int start) const
{
    for (int i = std::max(start, 0); i < m_links.GetSize(); ++i)
        if (IsPictureLink(m_links.GetAt(i))) return i;
    return m_links.GetSize();
}

void CRTFTrackText::SetRectFromPoint(int x, int y, int width, int height)
{
    m_position = CPoint(x, y);
    m_blockRect.left = x;
    m_blockRect.top = y;
    m_blockRect.right = x + width;
    // A bottom of 0 means not yet set: y = 100 and height = 60 give 130. Later calls move the
    // other edges and leave the bottom alone.
    if (m_blockRect.bottom == 0) m_blockRect.bottom = y + height / 2;
}
