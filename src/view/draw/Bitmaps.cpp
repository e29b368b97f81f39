/*
 * Loads bitmaps from files, keeps a table of bitmaps by number, and draws them either tiled over a
 * rectangle or scaled at a point. RegisterResourceBitmap must have stored a number before
 * DrawResourceBitmap can draw it; both take g_mutex around the shared table. Files are read whole
 * and handed to DecodeBmp.
 */
#include <map>
#include <mutex>

#include "framework/core/Files.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/DibDecoder.h"
#include "view/draw/GraphicUtil.h"

const char* const kImageFileFilter =
    "Image files (*.jpg, *.bmp, *.tiff)|*.tiff; *.jpg; *.bmp; *.gif|jpg Files (*.jpg) |*.jpg|bmp Files (*.bmp) "
    "|*.bmp|tiff Files|*.tiff|GIFs|*.gif|PDF files|*.pdf|All Files (*.*)|*.*;||";

namespace {
std::mutex g_mutex;
std::map<int, CBitmap> g_resources;
} // namespace

void RegisterResourceBitmap(int id, const CBitmap& bitmap)
{
    std::lock_guard lock(g_mutex);
    // A second registration under the same number replaces the first.
    g_resources[id] = bitmap;
}

CString GraphicUtil::BrowseImageFile()
{
    return Prompt().ChooseFileToOpen(CString("Open"), CString(), CString(kImageFileFilter));
}

// Goes by the file's content, not its extension: data without the BMP signature gives false. On
// failure bitmap keeps what it held.
bool GraphicUtil::LoadBitmapFile(const CString& path, CBitmap& bitmap)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path.ToUtf8());
    } catch (...) {
        return false;
    }
    return DecodeBmp(bytes.data(), bytes.size(), bitmap);
}

void GraphicUtil::BlitBitmap(const CBitmap& bitmap, const CRect& r, int originX, int originY)
{
    // A bitmap that failed to load has no size to tile by.
    if (!m_pDC || m_pDC->IsPrinting() || bitmap.IsEmpty()) return;
    int oldBk = m_pDC->SetBkMode(TRANSPARENT);
    // A tiny texture is first repeated into a larger tile of whole copies,
    // which looks the same and keeps a page from taking millions of copies.
    CBitmap tile = bitmap;
    if (bitmap.Width() < 256 || bitmap.Height() < 256) {
        // Rounds up to the number of copies that reach 256 pixels: a width of 100 gives 355 / 100
        // = 3 copies, 300 pixels, and a width of 256 or more gives 1. If the larger bitmap cannot
        // be created, the texture itself is used as the tile.
        int nx = (255 + bitmap.Width()) / bitmap.Width(), ny = (255 + bitmap.Height()) / bitmap.Height();
        CBitmap big;
        if (big.CreateBitmap(bitmap.Width() * nx, bitmap.Height() * ny)) {
            for (int y = 0; y < big.Height(); ++y)
                for (int x = 0; x < big.Width(); ++x)
                    big.SetPixel(x, y, bitmap.GetPixel(x % bitmap.Width(), y % bitmap.Height()));
            tile = big;
        }
    }
    int bw = bitmap.Width(), bh = bitmap.Height();
    int top = r.top, left = r.left;
    // The start moves back by up to a whole texture so that no gap opens at the edge: originX 130
    // with a width of 100 starts at left + 30 - 100, that is left - 70.
    if (originX != 0) {
        top = top + (originY % bh) - bh;
        left = left + (originX % bw) - bw;
    }
    // The origin shift is by the texture's own size; the steps are the tile's.
    int tw = tile.Width(), th = tile.Height();
    for (int y = top; y < r.bottom; y += th)
        for (int x = left; x < r.right; x += tw)
            m_pDC->BitBlt(x, y, std::min(tw, r.right - x), std::min(th, r.bottom - y), tile, 0, 0, SRCCOPY);
    m_pDC->SetBkMode(oldBk);
}

// x and y name the bottom right corner, so the picture extends up and to the left. The rectangle
// is returned even without a device context.
CRect GraphicUtil::DrawBitmapAt(const CBitmap& bitmap, int x, int y)
{
    if (bitmap.IsEmpty()) return {};
    // The smaller divisor makes a printed picture three times as large at the same zoom: with
    // m_zoom 100, 300 pixels become 200 on screen and 600 in print.
    int f = IsPrinting() ? 50 : 150;
    int w = MulDiv(bitmap.Width(), m_zoom, f);
    int h = MulDiv(bitmap.Height(), m_zoom, f);
    if (m_pDC) m_pDC->StretchBlt(x - w, y - h, w, h, bitmap, 0, 0, bitmap.Width(), bitmap.Height(), SRCCOPY);
    return CRect(x - w, y - h, x, y);
}

CRect GraphicUtil::DrawResourceBitmap(int id, int x, int y)
{
    CBitmap bmp;
    {
        // The lock covers only the lookup and is released before the drawing starts. An unknown
        // number gives an empty rectangle.
        std::lock_guard lock(g_mutex);
        auto it = g_resources.find(id);
        if (it == g_resources.end()) return {};
        bmp = it->second;
    }
    return DrawBitmapAt(bmp, x, y);
}
