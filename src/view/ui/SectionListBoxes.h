#pragma once
// The sections pane's two lists: the sections of the active document and
// the facsimile links of its current section. Either may be missing (no
// pane yet, or the pane closed); then nothing is filled.
#include "framework/core/Arrays.h"

class CPellarkDoc;
class QListWidget;

QListWidget* SectionListBox();
QListWidget* FacsimileListBox();
void SetSectionListBoxes(QListWidget* sections, QListWidget* facsimiles);

// The document's section lines into the section list.
void RefillSectionList(CPellarkDoc& doc);
// The file names of the current section's facsimile links into their list.
void RefillFacsimileList(CPellarkDoc& doc);
// Both lists as the document has them now, the current section selected;
// emptied without a document.
void SyncSectionLists(CPellarkDoc* doc);
// Selects row index of the section list (none for -1).
void SelectSectionListRow(int index);
