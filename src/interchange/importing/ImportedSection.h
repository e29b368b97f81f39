#pragma once
// The last steps every importer takes with a section it built: the notes
// get their staff pitches, the definitions' voices go into systems and the
// section is laid out; then it joins the document as its current section.
#include <memory>

class CPellarkDoc;
class CSystemArray;

// The definitions' linear voices own their chords until this hands them to
// the section's systems. The courses of the notes are kept.
void LayOutImportedSection(CSystemArray& section);
// Appends the section after the document's last one and makes it current.
void AppendImportedSection(CPellarkDoc& document, std::unique_ptr<CSystemArray> section);
