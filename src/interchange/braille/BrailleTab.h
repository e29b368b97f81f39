#pragma once
// Braille tablature: a voice as flowing text in the ASCII transcription of
// Braille cells, with rhythm signs, one group per chord naming the fret and
// course of each note, bar signs and a heading at each system break; lines
// wrap at the page's width and pages end with a form feed.
#include "model/export/SectionDump.h"

class CPellarkDoc;

// Words of the text (titles, names) in Braille ASCII through liblouis, line
// by line. Raises when the translation table cannot be loaded.
CString BrailleWords(const CString& words);
// Decimal digits as the letters a..i and j for 0 (10 gives "aj").
CString BrailleDigits(int n);
// The groups of a chord's notes, course by course; "!" when a note has no
// fret sign.
CString GetBrailleNotesText(const nNoteArray& notes, const CTabInstrument& tab);
// One voice; the dump's line and page counters run on.
void WriteBrailleTab(CTextDumpWriter& out, const nChordArray& voice, const CTabInstrument& tab, int pageLength,
                     int lineWidth);
// The dump's block of one instrument definition, from its linear voices.
void WriteTextDump(CSystemArray& section, CInstrumentDlg& definition, CTextDumpWriter& out, const DumpPage& page);

// Makes the section dump write each instrument's Braille text. Loading this
// library does it; the export calls it again to be sure.
void InstallBrailleTextWriter();

// The current section's Braille text file, written whole or not at all:
// false with *error set.
bool ExportBraille(CPellarkDoc& doc, const std::string& path, const DumpPage& page, std::string* error);
