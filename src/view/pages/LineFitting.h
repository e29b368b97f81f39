#pragma once
// Lines an imported section's lyrics fit on. Counting slots gives a line of
// long syllables more than the printed line holds; such a section is laid
// out again, each line taking bars while its syllables fit and the count
// allows. A section whose lines all fit keeps them.
class CPellarkDoc;
class CSystemArray;

// elements: the slots a line takes at most, as the import counted them.
// True when the lines were laid out again.
bool FitLinesToPage(CPellarkDoc& doc, CSystemArray& section, int elements);
