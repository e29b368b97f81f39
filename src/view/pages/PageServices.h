#pragma once
// What the page drawing needs from outside the document: the screen
// resolution the view records, what lies under the pages on screen, the
// document being drawn, the rich-text
// renderer a back end installs, the page of the print job that rich text is
// laid out on, and the drawing of one system.
#include <functional>

#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/core/PaperSize.h"
#include "framework/gdi/GdiObjects.h"

class CDC;
class CPageDlg;
class CPellarkDoc;
class CStaveArray;
class GraphicUtil;

// The screen's dots per inch (x, y), as the view records them; 96 until then.
CSize ScreenResolution();
void SetScreenResolution(CSize dpi);

// What lies under the pages on screen, as the user's preferences ask: the
// paper texture tiled under each sheet (empty: none), otherwise the page
// colour; the screen colour fills the view around them. Printing draws none.
struct PageBackground {
    CBitmap texture;
    COLORREF pageColour = RGB(255, 255, 255);
    COLORREF screenColour = RGB(245, 245, 245);
};
const PageBackground& GetPageBackground();
void SetPageBackground(const PageBackground& background);
// Fills r on screen with the texture or, without one, the page colour.
void FillPageBackground(CDC& dc, const CRect& r);

// The document whose page is being drawn (pictures and facsimile links are
// resolved against it); null outside page drawing.
CPellarkDoc* GetActiveDocument();
void SetActiveDocument(CPellarkDoc* doc);
// Makes doc the active document while it lives, then puts back the one
// before, so that no closed document stays active.
class ActiveDocumentScope {
public:
    explicit ActiveDocumentScope(CPellarkDoc* doc) : m_previous(GetActiveDocument()) { SetActiveDocument(doc); }
    ~ActiveDocumentScope() { SetActiveDocument(m_previous); }
    ActiveDocumentScope(const ActiveDocumentScope&) = delete;
    ActiveDocumentScope& operator=(const ActiveDocumentScope&) = delete;

private:
    CPellarkDoc* m_previous;
};

// Rich text as the pages use it. Positions and sizes are device units of the
// context; pages are laid out in twips.
class IRichTextRenderer {
public:
    virtual ~IRichTextRenderer() = default;
    // The height the text needs at the width on the device; 0 without text.
    virtual int MeasureHeight(CDC& dc, const CString& rtf, int width) = 0;
    // Draws at the zoom (100: the text's own size), wrapped at the
    // rectangle's width; a rectangle with a height clips there.
    virtual bool Draw(CDC& dc, const CString& rtf, const CRect& rect, int zoom) = 0;
    // Pages the text takes in a page of the given size; 0 without text. A
    // last page that would hold nothing visible is not counted.
    virtual int CountPages(const CString& rtf, CSize pageTwips) = 0;
    // Draws page (from 1) of that same layout with its top left at topLeft.
    virtual bool DrawPage(CDC& dc, const CString& rtf, CSize pageTwips, int page, CPoint topLeft) = 0;
};
// The installed renderer; without one rich text counts no pages and draws nothing.
IRichTextRenderer* GetRichTextRenderer();
void SetRichTextRenderer(IRichTextRenderer* renderer);

// The page rich text is laid out on: the device of the running print job,
// or, without one, a page of the active page settings' paper and orientation.
struct PrinterPage {
    int physicalWidth = 0;  // pixels
    int physicalHeight = 0; // pixels
    int dpiX = 600, dpiY = 600;
    bool landscape = false; // the page settings' printer orientation
};
PrinterPage GetPrinterPage();
// The device of the running print job (not owned); null when it ends.
void SetPrintJobDevice(CDC* dc);
// What text is measured on while systems are measured for pagination: the
// running print job's device, else the one a back end installs (not owned),
// else none (the bounds context's own measures).
CDC* GetMeasuringDevice();
void SetMeasuringDevice(CDC* dc);

// Draws one system with its top at rect.top between rect.left and
// rect.right; sets rect.bottom to where the system ends and returns 0 when
// it failed. indexWord is the packed index word of the system drawing.
using SystemPainter =
    std::function<int(CStaveArray& system, GraphicUtil& g, CPageDlg& page, int indexWord, CRect& rect)>;
// Without one the staff drawing draws the music; tests may install their own.
// The system is drawn with its own section's left offset.
void SetSystemPainter(SystemPainter painter);
int DrawSystem(CStaveArray& system, GraphicUtil& g, CPageDlg& page, int indexWord, CRect& rect);
// The left offset (millimetres, -10 to 10) of the section of the active
// document that holds the system; the page settings' own for any other.
int SystemLeftOffset(const CStaveArray& system, const CPageDlg& page);

// A picture's stored name as a file to read: through the active document,
// or as it stands when it names a file; empty when it cannot be found.
CString ResolvePicturePath(const CString& name);
// Reports a drawing failure once per text, outside any message box: paint
// must never wait on the user.
void ReportDrawingFailure(const CString& text);
// How many failures were reported since the program started, repeats too.
int DrawingFailureCount();
