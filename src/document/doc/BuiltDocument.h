#pragma once
// A document or sections built in memory (a new document, an import) made
// what a save and an open give back, so that the first save is already the
// one every later save repeats, and an undo, which reads a snapshot back,
// changes nothing but the edit it takes back.
class CPellarkDoc;

// Every section from firstBuilt on (count of them, or all when count is
// negative) is replaced by its own read-back; the document's text fonts
// follow the current section's and the title picture takes the caption mode
// reading gives it, as an open leaves them.
void SettleBuiltDocument(CPellarkDoc& doc, int firstBuilt, int count = -1);
