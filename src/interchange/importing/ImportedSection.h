#pragma once
// A section an importer built and laid out (CSystemArray::LayOutImported)
// joins the document as its current section.
#include <memory>

class CMetaEvent;
class CPellarkDoc;
class CSystemArray;

// Appends the section after the document's last one and makes it current.
void AppendImportedSection(CPellarkDoc& document, std::unique_ptr<CSystemArray> section);

// A key change inside a voice, as the staff drawing and the key scan read
// it: value 3 holds the accidental count with 256 (a key inserted) and 16
// for sharps; value 1 stays 0, so no clef is inserted with it.
std::unique_ptr<CMetaEvent> NewKeyChangeEvent(int count, bool flats);
