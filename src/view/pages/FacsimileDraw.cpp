// A facsimile page: one picture link's picture fitted to the page, centred,
// with its caption below.
#include "view/pages/FacsimileDraw.h"

#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "view/pages/PageServices.h"

#include <cstdint>

namespace {

// The 64-bit operands keep products of picture size, resolution and page size from overflowing an
// int. Adding half the divisor rounds to nearest for the non-negative values passed here: 7 * 3 /
// 2 gives (21 + 1) / 2 = 11. A zero divisor gives 0.
int MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0) return 0;
    return static_cast<int>((a * b + (c / 2)) / c);
}

} // namespace

void DrawFacsimileImage(const CFacsimileListDlg& list, int position, CDC& dc)
{
    // The position-th picture link: other links print no page, so they
    // must not shift the pictures that do.
    int index = -1;
    for (int i = 0, seen = 0; i < list.GetCount(); ++i) {
        if (!CFacsimileListDlg::IsPictureLink(list.m_links.GetAt(i))) continue;
        // Only picture links advance seen, while index is the place in the whole list, which the
        // caption lookup needs too. With links picture, other, picture, position 1 gives index 2.
        if (seen++ == position) {
            index = i;
            break;
        }
    }
    if (index < 0) return;
    const CString path = ResolvePicturePath(list.m_links.GetAt(index));
    if (path.IsEmpty()) return;
    PLWinBmpEx bmp;
    try {
        PLAnyPicDecoder decoder;
        decoder.MakeBmpFromFile(path.ToUtf8().c_str(), &bmp);
    } catch (const PLTextException&) {
        return;
    }
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    if (w <= 0 || h <= 0) return;
    const int pageW = dc.GetDeviceCaps(HORZRES), pageH = dc.GetDeviceCaps(VERTRES);
    const int lpx = dc.GetDeviceCaps(LOGPIXELSX), lpy = dc.GetDeviceCaps(LOGPIXELSY);
    const CSize screen = ScreenResolution();
    // Keeps the size the picture has on the screen: 960 pixels at 96 per inch become 6000 dots at
    // 600 per inch.
    int width = MulDiv(w, lpx, screen.cx), height = MulDiv(h, lpy, screen.cy);
    if (width > pageW || height > pageH) {
        width = pageW;
        // Width is fitted first, then height if still too tall. With equal resolutions both ways,
        // a 1000 x 2000 picture too large for a 4000 x 6000 page becomes 4000 x 8000, then 3000 x
        // 6000.
        height = MulDiv64(std::int64_t(h) * lpy, pageW, std::int64_t(w) * lpx);
        if (height > pageH) {
            height = pageH;
            width = MulDiv64(std::int64_t(w) * lpx, pageH, std::int64_t(h) * lpy);
        }
    }
    const CRect r((pageW - width) / 2, (pageH - height) / 2, (pageW - width) / 2 + width,
                  (pageH - height) / 2 + height);
    try {
        bmp.DrawExtended(&dc, r, CRect(0, 0, w, h));
    } catch (const PLTextException&) {
        return;
    }
    const CString caption = index < list.m_captions.GetSize() ? list.m_captions.GetAt(index) : CString();
    if (IRichTextRenderer* renderer = GetRichTextRenderer(); renderer && !caption.IsEmpty()) {
        CRect below = r;
        below.OffsetRect(0, r.Height());
        renderer->Draw(dc, caption, below, ActiveZoom());
    }
}
