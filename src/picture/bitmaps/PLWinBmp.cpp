/*
 * Converts bitmaps to and from the device-independent bitmap layout and passes them through a
 * clipboard object set by the program. GetDIB writes header, palette and rows into one block;
 * CreateFromDIB hands such a block to the BMP decoder. The clipboard methods build on these two
 * and throw when no clipboard has been set.
 */
#include "picture/bitmaps/PLWinBmp.h"

#include "picture/PLDataSource.h"
#include "picture/PLTextException.h"
#include "picture/decoders/OwnDecoders.h"

#include <atomic>
#include <new>

namespace {

// Not owned: whoever sets it must keep it alive while it is in use.
std::atomic<PLClipboard*> g_clipboard{nullptr};

// Lowest byte first, whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
void PutDWord(std::vector<BYTE>& v, size_t at, DWORD x)
{
    v[at] = BYTE(x);
    v[at + 1] = BYTE(x >> 8);
    v[at + 2] = BYTE(x >> 16);
    v[at + 3] = BYTE(x >> 24);
}

} // namespace

void PLSetClipboard(PLClipboard* clipboard)
{
    g_clipboard = clipboard;
}
PLClipboard* PLGetClipboard()
{
    return g_clipboard;
}

PLWinBmp::~PLWinBmp() = default;
PLWinBmpEx::~PLWinBmpEx() = default;
PLDIBSection::~PLDIBSection() = default;

std::vector<BYTE> PLWinBmp::GetDIB() const
{
    if (IsEmpty()) throw PLTextException(PL_ERRBAD_ARGUMENT, "There is no picture to copy.");
    int bpp = GetBitsPerPixel();
    // Rows are padded to a multiple of four bytes: 3 pixels of 8 bits are 24 bits, which gives 4
    // bytes.
    size_t stride = ((size_t(GetWidth()) * bpp + 31) / 32) * 4;
    size_t colours = bpp == 8 ? 256 : 0;
    // Alpha needs the version 4 header with its masks; readers of the plain
    // one take the fourth byte as unused.
    bool alpha = bpp == 32 && HasAlpha();
    size_t header = alpha ? 108 : 40;
    size_t bitsAt = header + colours * 4;
    std::vector<BYTE> dib(bitsAt + stride * GetHeight(), 0);
    PutDWord(dib, 0, DWORD(header));
    if (alpha) {
        PutDWord(dib, 16, 3); // bit fields
        // Masks for red, green, blue and alpha, matching the byte order of PLPixel32.
        PutDWord(dib, 40, 0x00FF0000);
        PutDWord(dib, 44, 0x0000FF00);
        PutDWord(dib, 48, 0x000000FF);
        PutDWord(dib, 52, 0xFF000000);
        PutDWord(dib, 56, 0x73524742); // 'sRGB'
    }
    PutDWord(dib, 4, DWORD(GetWidth()));
    PutDWord(dib, 8, DWORD(GetHeight()));
    dib[12] = 1; // planes
    dib[14] = BYTE(bpp);
    PutDWord(dib, 20, DWORD(stride * GetHeight()));
    CSize dpi = GetResolution();
    // From dots per inch to dots per metre: 300 becomes 11811. An unknown resolution stays 0.
    PutDWord(dib, 24, DWORD(dpi.cx * 10000 / 254));
    PutDWord(dib, 28, DWORD(dpi.cy * 10000 / 254));
    PutDWord(dib, 32, DWORD(colours));
    for (size_t i = 0; i < colours; ++i) {
        PLPixel32 c = GetPalette()[i];
        dib[header + 4 * i] = c.b;
        dib[header + 1 + 4 * i] = c.g;
        dib[header + 2 + 4 * i] = c.r;
    }
    for (int y = 0; y < GetHeight(); ++y) {
        const BYTE* src = GetLine(y);
        // A positive height means the bottom row comes first, so of 3 rows row 0 goes to place 2.
        // The padding is already zero.
        std::copy(src, src + GetBytesPerLine(), dib.begin() + bitsAt + stride * (GetHeight() - 1 - y));
    }
    return dib;
}

void PLWinBmp::CreateFromDIB(const BYTE* data, size_t size)
{
    try {
        PLDataSource src(data, size, "DIB");
        PLBmpDecoder::DecodeDIB(src, *this);
    } catch (const PLTextException&) {
        // Decoding writes straight into this bitmap, so a failure may leave it half filled.
        Clear();
        throw;
    } catch (const std::bad_alloc&) {
        Clear();
        throw PLTextException(PL_ERRTOO_LARGE, "Not enough memory for the picture.");
    }
}

void PLWinBmp::CopyToClipboard() const
{
    PLClipboard* clip = PLGetClipboard();
    if (!clip) throw PLTextException(PL_ERRNO_CLIPBOARD, "The clipboard is not available.");
    if (!clip->SetDIB(GetDIB()))
        throw PLTextException(PL_ERRNO_CLIPBOARD, "The picture could not be put on the clipboard.");
}

void PLWinBmp::CreateFromClipboard()
{
    PLClipboard* clip = PLGetClipboard();
    if (!clip) throw PLTextException(PL_ERRNO_CLIPBOARD, "The clipboard is not available.");
    std::vector<BYTE> dib;
    // Thrown before anything is decoded, so the present picture survives an empty clipboard.
    if (!clip->GetDIB(dib) || dib.empty()) throw PLTextException(PL_ERRNO_CLIPBOARD, "The clipboard holds no picture.");
    CreateFromDIB(dib.data(), dib.size());
}

PLGdiPalette PLWinBmpEx::CreateGdiPalette() const
{
    PLGdiPalette p;
    // Only the used entries are taken, so SetNumColors decides the length; a 32-bit bitmap adds
    // none.
    if (GetBitsPerPixel() == 8) p.entries.assign(GetPalette(), GetPalette() + GetNumColors());
    return p;
}
