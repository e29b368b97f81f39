#pragma once
// What the staff and system drawing read of a document's page settings,
// taken in one place. Without page settings: zoom 100, equal spacing, the
// definitions' colours and no editing aids.
#include "framework/gdi/DC.h"
#include "view/draw/GraphicUtil.h"

class CPageDlg;
class CInstrumentDlg;

struct PageDrawOptions {
    DrawSettings draw; // zoom, colour syntax, screen aids, small font
    bool hasPage = false;
    bool printing = false;
    bool proportional = false;
    int fixedColumnWidth = 100; // tenths of a millimetre
    int lineThickness = -1;     // 0.05 mm steps; -1 without page settings
    bool barNumbers = false;    // every fifth bar's number above the first staff
    int barNumberHeight = 0;
    bool colouredVoices = false;
    bool bracketSystems = false;
    int indent = 0; // tenths of a millimetre

    // Aids drawn only on screen when the page asks for them.
    bool ShowAids() const { return hasPage && draw.systemTrackers && !printing; }
};

// The left offset (millimetres) of the system being drawn, its section's in
// place of the page settings' own, while it is drawn.
struct SystemIndent {
    int millimetres = 0;
    static SystemIndent*& Current();
};

// The options for drawing onto dc with the page settings (or none). The zoom
// is 100 on printers.
PageDrawOptions PageDrawOptionsFor(const CPageDlg* page, const CDC& dc);
// The zoom a drawing onto dc takes: the page's on screen (at least 10), 100
// on printers, in measures and without page settings.
int DrawingZoom(const CPageDlg* page, const CDC& dc);

// The instrument definition's colour settings the drawing uses, by index.
enum ColourSettingIndex {
    kFingeringColour = 1,
    kOrnamentColour = 2,
    kSecondNoteColour = 3,
    kMarkedNoteColour = 4,
    kLetterColour = 24,
    kFlagColour = 25,
    kChartColour = 26,
    kNoteColour = 27,
};

// A colour setting of the definition: black where page settings turn the
// colour syntax off; without page settings (or without a definition for
// none) the definition's own colour.
COLORREF ColourSetting(const PageDrawOptions& o, const CInstrumentDlg* def, int index);
