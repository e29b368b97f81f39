#pragma once
// The plain-text tablature language of the external typesetter: one line a
// chord (rhythm sign, one item per staff line, a bass item), bar lines,
// page breaks and comment lines that begin with "%". The text is built as
// wide characters and saved as UTF-8 with LF line ends, whatever the locale.
#include "model/score/Score.h"

class CPellarkDoc;

// The "Tab formatting options" dialog's choices; all start at 0.
struct CTabProperties {
    bool baroque = false;
    bool landscape = false;
    bool forcePageBreaks = false;
    bool barNumbers = false;
    bool printOnLines = false;
    bool italian = false;
    bool allSections = false;
    int flags = 0;      // "Default", "English (Board style)", "Modern style", ...
    int staveLines = 0; // "6", "4", "5", the empty item
    int styles = 0;     // "Default", "Ferrand", "Gilmorey", "Tarn"
    int fontSize = 0;   // "100%", "94%", "88%", "77%", "66%"

    // The flag lines: "\n-P " and one item per choice.
    CString GetFlagsText() const;
};

// The ornament signs of the first note on the course, added to its fret sign.
void AppendTabOrnaments(const nNoteArray& notes, int course, CString& sign);
// One chord line with its line end; "x" (and the dot) in place of the
// rhythm sign when rhythmChanged is false. 0 for a missing chord.
int WriteChordTabText(const nChord* chord, const CTabInstrument& tab, CString& line, bool rhythmChanged);
// The entries of one voice of one system; barCounter runs over the section.
int WriteTabTextVoice(const nChordArray& voice, CString& out, const CTabInstrument& tab, int& barCounter);
// The section block: the active voice of the current part in every system.
// Raises CInvalidArgException for a current part that a system lacks.
int WriteTabText(const CSystemArray& section, CString& out, bool forcePageBreaks);

// The whole file: head, flag lines, title and tuning of the current part,
// the current section (or every section) and the end.
CString WriteTabDocument(const CPellarkDoc& doc, const CTabProperties& options);
// The comment lines after a section's title: the current part's instrument
// (name, courses, open pitches) and the metre, for reading the file back.
CString TabInstrumentComment(const CSystemArray& section);
// What of the exported music the format cannot hold, as one sentence, or
// empty when it holds everything.
std::string TabTextLeftOut(const CPellarkDoc& doc, const CTabProperties& options);
// Writes that file whole or not at all; false with *error set. *leftOut
// then says what the file could not hold.
bool ExportTabFormat(const CPellarkDoc& doc, const CTabProperties& options, const std::string& path, std::string* error,
                     std::string* leftOut = nullptr);
