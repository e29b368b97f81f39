#pragma once
// The music of the program's own XML format: one voice of one part in one
// system as "measure" elements, each chord a "chord" with its notes and
// their tablature positions and notations, split into measures at bar lines.
#include "interchange/notations/NoteNotations.h"
#include "model/score/Score.h"

class XMLWriter;

// The own format's name, also the root element of its files.
inline constexpr const char16_t* kOwnXmlFormat = u"CorvinTabXML";

// Slurs are numbered by their starting note (index + 1), their stops worked
// out afresh for each export and never kept in the document.
void WriteMeasureXml(XMLWriter& w, const nChordArray& voice, const CTabInstrument* tab);
void WriteChordXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const SlurPlan& slurs);
void WriteNotesXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const SlurPlan& slurs);
// A bar-line chord: may close the open measure and open the next.
void WriteOwnBarlineXml(XMLWriter& w, const nChord& chord);

// Makes the part writer of the model write measures with WriteMeasureXml.
// Loading this library does it; the export calls it again to be sure.
void InstallMeasureXmlWriter();
