#pragma once
// A page of systems: the sheet, then the systems from first on (at most
// count of them) one below the other, each through the system drawing, with
// the end text after a section's last system.
#include "framework/core/Geometry.h"

#include <vector>

class CDC;
class CPellarkDoc;
class CStaveArray;

// A null entry is an empty place that moves the following systems down.
// Returns the page's text area; each system drawn keeps its rectangle.
CRect DrawPageSystems(CPellarkDoc& doc, CDC& dc, const std::vector<CStaveArray*>& systems, int first, int count,
                      int pageNumber);
