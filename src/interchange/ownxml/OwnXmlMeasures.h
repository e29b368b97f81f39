#pragma once
// The music of the program's own XML format: one voice of one part in one
// system as "measure" elements, each chord a "chord" with its notes and
// their tablature positions and notations, split into measures at bar lines.
#include "model/score/Score.h"

#include <map>
#include <vector>

class XMLWriter;

// The own format's name, also the root element of its files.
inline constexpr const char16_t* kOwnXmlFormat = u"CorvinTabXML";

// Where a slur ends: worked out afresh for every export and never kept in
// the document, so an export changes nothing and edits never leave stale stops.
struct SlurStop {
    int noteIndex = 0; // of the starting note, which numbers the slur
    int slurField = 0;
};
using SlurStops = std::map<const nChord*, std::vector<SlurStop>>;

// The stop of every slur that starts in the voice, on the ordinary chord
// (bits 0-2 of the slur field) + 1 places after its start; bar lines and
// events are not counted. A slur that runs past the voice's end gets none.
SlurStops PrepareSlurStops(const nChordArray& voice);
// The stop element: <slur placement="above|below" number="j+1" type="stop" />.
CString MakeSlurStopText(const SlurStop& stop);

void WriteMeasureXml(XMLWriter& w, const nChordArray& voice, const CTabInstrument* tab);
void WriteChordXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const SlurStops& stops);
void WriteNotesXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const std::vector<SlurStop>* stops);
// The own forms of a note's notations; the stops are those ending on it.
void WriteOwnNotationsXml(XMLWriter& w, const nNotes& note, int noteIndex, const std::vector<const SlurStop*>& stops);
// A bar-line chord: may close the open measure and open the next.
void WriteOwnBarlineXml(XMLWriter& w, const nChord& chord);

// Makes the part writer of the model write measures with WriteMeasureXml.
// Loading this library does it; the export calls it again to be sure.
void InstallMeasureXmlWriter();
