#pragma once
// A section an importer built and laid out (CSystemArray::LayOutImported)
// joins the document as its current section.
#include <memory>
#include <utility>
#include <vector>

class CKey;
class CMetaEvent;
class CString;
class CTabInstrument;
class nChord;
class CPellarkDoc;
class CSystemArray;

// Appends the section after the document's last one and makes it current.
void AppendImportedSection(CPellarkDoc& document, std::unique_ptr<CSystemArray> section);

// A key change inside a voice, as the staff drawing and the key scan read
// it: value 3 holds the accidental count with 256 (a key inserted) and 16
// for sharps; value 1 stays 0, so no clef is inserted with it.
std::unique_ptr<CMetaEvent> NewKeyChangeEvent(int count, bool flats);

// A chord diagram of an imported file (course from 0, fret of each dot) as
// a chart of the instrument's alfabeto, under a letter of its own unless one
// already holds these frets; the chord shows that chart. False when the
// diagram has no dot on the instrument's courses or every letter is taken.
bool ShowChordChart(CTabInstrument& tab, const CKey& key, nChord& at, const std::vector<std::pair<int, int>>& frets,
                    const CString& name);
