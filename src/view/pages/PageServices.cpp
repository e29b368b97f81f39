#include "view/pages/PageServices.h"

#include "document/doc/PellarkDoc.h"
#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"
#include "model/score/Score.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageSheet.h"
#include "view/pages/TrackTextDraw.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"

#include <atomic>

#include <algorithm>

namespace {

struct Services {
    CSize screenDpi{96, 96};
    PageBackground background;
    CPellarkDoc* document = nullptr;
    IRichTextRenderer* richText = nullptr;
    CDC* jobDevice = nullptr;
    CDC* measure = nullptr;
    SystemPainter painter;
};

Services& The()
{
    static Services s;
    return s;
}

// The system's own picture and text beside its music, and its first bar's
// number.
void DrawSystemBlocks(CStaveArray& system, CPageDlg& page, CDC& dc, int space, const CRect& rect, int top)
{
    // Asked through the unchanging forms first: a system without blocks of
    // its own is given none by being drawn.
    const CStaveArray& shown = system;
    const int zoom = DrawingZoom(&page, dc);
    if (!shown.Picture().m_fileName.IsEmpty()) {
        DIBornament& picture = system.Picture();
        CRect drawn;
        if (DrawPictureScaled(picture, dc, rect.left, top, zoom, &drawn))
            LayoutRecorder::Block(dc, PageBlock::kSystemPicture, picture, drawn, zoom, &system, 2540);
    }
    if (!shown.Text().IsHidden()) {
        const CRect drawn = DrawTrackTextAtOffset(system.Text(), dc, zoom, rect.left, rect.bottom - 2 * space);
        LayoutRecorder::Block(dc, PageBlock::kSystemText, system.Text(), drawn, zoom, &system);
    }
    if (!shown.RichText().IsHidden()) {
        // Below the music, across the system, until it is dragged: then at its
        // offset (hundredths of a millimetre) from the system's bottom left.
        // Drawn from a copy: the block keeps the rectangle it stores; the
        // page's layout takes where it was drawn, for the mouse.
        CRTFTrackText& rich = system.RichText();
        CRTFTrackText drawn = rich;
        DrawRichTextBlock(drawn, dc, zoom, CRect(rect.left, rect.bottom, rect.right, rect.bottom), false, rect.left,
                          rect.bottom);
        if (!dc.IsPrinting())
            LayoutRecorder::Block(dc, PageBlock::kSystemRichText, rich, drawn.m_blockRect, zoom, &system, 2540);
    }
    const int first = system.m_bars.m_firstNumber;
    if (first > 1 && !system.m_restart && (!page.m_everyFifthBarNumber || first % 5 == 0))
        DrawBarNumber(page, dc, space, first, rect.left, top);
}

// The instruments' names at the left of a system that asks for them, each
// in its block's font at the page's zoom (100 on printers, as the music).
// The default place ends one column before the header, halfway down the
// part's staves; the block's offset moves it from there.
void DrawNameBlocks(CStaveArray& system, const SystemLayout& laid, const CPageDlg& page, CDC& dc)
{
    if (!(system.m_layoutC1 & 1)) return;
    const float zoom = static_cast<float>(PageDrawOptionsFor(&page, dc).draw.zoom);
    for (CInstrument* part : system) {
        CInstrumentDlg* d = part ? part->m_definition : nullptr;
        if (!d || d->m_nameBlock.IsHidden() || part->GetSize() == 0 || !part->GetAt(0)) continue;
        CNameBlock& b = d->m_nameBlock;
        // A part not drawn (a system without music of its own) shows no name.
        const auto laidPart = std::find_if(laid.parts.begin(), laid.parts.end(),
                                           [&](const PartLayout& p) { return p.part == part && !p.staves.empty(); });
        if (laidPart == laid.parts.end()) continue;
        const CRect& drawn = laidPart->rect;
        const int x = drawn.left - laid.header - laidPart->staves.front().columnWidth +
                      MulDiv(b.m_offset.x, dc.GetDeviceCaps(LOGPIXELSX), 254);
        const int y = (drawn.top + drawn.bottom) / 2 + MulDiv(b.m_offset.y, dc.GetDeviceCaps(LOGPIXELSY), 254);
        const CRect size = DrawBlockText(b.m_font, dc, b.m_text, TA_RIGHT, kBlockMeasureOnly, x, y, zoom);
        const CRect block = DrawBlockText(b.m_font, dc, b.m_text, TA_RIGHT, b.m_flags, x, y - size.Height() / 2, zoom);
        LayoutRecorder::Block(dc, PageBlock::kName, b, block, 100, &system);
    }
}

// Where the system stands in its section, for the staff drawing's rules of
// the last system.
// The section of the active document holding the system, and its index there.
std::pair<const CSystemArray*, int> SectionOf(const CStaveArray& system)
{
    if (CPellarkDoc* doc = The().document)
        for (const CSystemArray* section : doc->m_sections)
            if (section)
                for (int i = 0; i < section->GetSize(); ++i)
                    if (section->GetAt(i) == &system) return {section, i};
    return {nullptr, 0};
}

ULONGLONG SystemPosition(const CStaveArray& system)
{
    if (const auto [section, i] = SectionOf(system); section)
        return (static_cast<ULONGLONG>(section->GetSize() - 1) << 16) | static_cast<ULONGLONG>(i);
    // Not found: a system of its own, neither first nor last of anything.
    return 1;
}

// The music of the system through the staff drawing, with room above it for
// the signs over the first staff.
int DrawSystemMusic(CStaveArray& system, GraphicUtil& g, CPageDlg& page, int indexWord, CRect& rect)
{
    CDC& dc = *g.m_pDC;
    const int space = std::max(1, g.ScaleY(200));
    const int top = rect.top + 4 * space;
    CRect music(rect.left, top, rect.right, top);
    SystemLayout laid;
    const int ok =
        DrawSystemParts(system, &dc, &page, static_cast<DWORD>(indexWord) << 20, music, SystemPosition(system), &laid);
    rect.bottom = std::max(static_cast<int>(laid.rect.bottom), top) + space;
    DrawSystemBlocks(system, page, dc, space, rect, top);
    DrawNameBlocks(system, laid, page, dc);
    if (!ok) ReportDrawingFailure(CString("Error drawing staff..."));
    return ok;
}

} // namespace

const PageBackground& GetPageBackground()
{
    return The().background;
}

void SetPageBackground(const PageBackground& background)
{
    The().background = background;
}

void FillPageBackground(CDC& dc, const CRect& r)
{
    if (dc.IsPrinting()) return;
    const PageBackground& b = The().background;
    if (b.texture.IsEmpty()) {
        dc.FillSolidRect(r, b.pageColour);
        return;
    }
    GraphicUtil g(&dc, 100);
    g.BlitBitmap(b.texture, r, 0, 0);
}

CSize ScreenResolution()
{
    return The().screenDpi;
}
void SetScreenResolution(CSize dpi)
{
    if (dpi.cx > 0 && dpi.cy > 0) The().screenDpi = dpi;
}

CPellarkDoc* GetActiveDocument()
{
    return The().document;
}
void SetActiveDocument(CPellarkDoc* doc)
{
    The().document = doc;
}

IRichTextRenderer* GetRichTextRenderer()
{
    return The().richText;
}
void SetRichTextRenderer(IRichTextRenderer* renderer)
{
    The().richText = renderer;
}

void SetPrintJobDevice(CDC* dc)
{
    The().jobDevice = dc;
}

CDC* GetMeasuringDevice()
{
    return The().jobDevice ? The().jobDevice : The().measure;
}

void SetMeasuringDevice(CDC* dc)
{
    The().measure = dc;
}

PrinterPage GetPrinterPage()
{
    PrinterPage p;
    const CPageDlg* settings = GetActivePageSettings();
    p.landscape = settings && settings->m_printerLandscape;
    if (CDC* dc = The().jobDevice) {
        p.physicalWidth = dc->GetDeviceCaps(PHYSICALWIDTH);
        p.physicalHeight = dc->GetDeviceCaps(PHYSICALHEIGHT);
        p.dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        p.dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        return p;
    }
    // No printer: a page of the document's own paper, so that rich text
    // still counts its pages.
    const CSize paper =
        settings ? PaperSizeTenthsMm(settings->m_paperSize, settings->m_orientation || settings->m_printerLandscape)
                 : PaperSizeTenthsMm(9, false);
    p.physicalWidth = MulDiv(paper.cx, p.dpiX, 254);
    p.physicalHeight = MulDiv(paper.cy, p.dpiY, 254);
    return p;
}

void SetSystemPainter(SystemPainter painter)
{
    The().painter = std::move(painter);
}

int SystemLeftOffset(const CStaveArray& system, const CPageDlg& page)
{
    const CSystemArray* section = SectionOf(system).first;
    return std::clamp(section ? section->m_leftOffset : page.m_leftOffset, -10, 10);
}

int DrawSystem(CStaveArray& system, GraphicUtil& g, CPageDlg& page, int indexWord, CRect& rect)
{
    // The section's offset goes to the staff drawing beside the page
    // settings, which keep their own.
    SystemIndent indent{SystemLeftOffset(system, page)};
    const CurrentScope<SystemIndent> indented(indent);
    if (The().painter) return The().painter(system, g, page, indexWord, rect);
    return DrawSystemMusic(system, g, page, indexWord, rect);
}

#include "document/doc/PellarkDoc.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

CString ResolvePicturePath(const CString& name)
{
    if (name.IsEmpty()) return {};
    if (CPellarkDoc* doc = GetActiveDocument()) return doc->ResolveImagePath(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(name.ToUtf8()), ec) ? name : CString();
}

namespace {
std::atomic<int> failures{0};
}

void ReportDrawingFailure(const CString& text)
{
    static std::mutex mutex;
    static std::set<CString> reported;
    ++failures;
    std::lock_guard lock(mutex);
    if (reported.insert(text).second) std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
}

int DrawingFailureCount()
{
    return failures.load();
}
