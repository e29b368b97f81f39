#pragma once
// A page of systems: the sheet, then the systems from first on (at most
// count of them) one below the other, each through the system drawing, with
// the end text after a section's last system.
#include "framework/core/Geometry.h"

#include <vector>

class CDC;
class CPellarkDoc;
class CStaveArray;

// Where a page drew a system: from its indent and the room over its signs
// to below its blocks.
struct SystemBox {
    const CStaveArray* system = nullptr;
    CRect rect;
};
using SystemBoxes = std::vector<SystemBox>;
// The box of a system drawn, or null.
const CRect* FindBox(const SystemBoxes& boxes, const CStaveArray* system);

// A null entry is an empty place that moves the following systems down.
// Returns the page's text area; boxes, when given, receives where each
// system was drawn, and so does the context's layout recorder.
CRect DrawPageSystems(CPellarkDoc& doc, CDC& dc, const std::vector<CStaveArray*>& systems, int first, int count,
                      int pageNumber, SystemBoxes* boxes = nullptr);
