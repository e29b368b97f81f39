#pragma once
// What a chord's meta event writes into a MusicXML measure. Only lyrics,
// alfabeto letters, captions, legato curves, figured bass, wedges and
// fermatas write anything. The alfabeto and h-steps elements and the legato
// attributes are the program's own additions to MusicXML.
#include "model/chords/MetaEvent.h"

class XMLWriter;

// A legato writes no element: its attributes wait on the writer for the next
// element the note writer opens.
void WriteMetaEventXml(const CMetaEvent& event, XMLWriter& writer);
