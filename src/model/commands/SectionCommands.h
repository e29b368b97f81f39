#pragma once
// Edits of a whole section: its properties, its instruments and their staves
// in every system, and its systems. The document command that calls one of
// these has already taken its undo snapshot; these only change the model.
// Index errors raise CInvalidArgException.
#include "model/score/Score.h"

#include <functional>

// What the "Section properties" dialog hands back on OK.
struct SectionProperties {
    int tempo = 100;   // beats per minute, 12 bits
    int tempoUnit = 0; // unit code
    int movementWord = 3;
    int numerator = 4;
    int denominator = 4;
    bool flats = true;
    int accidentals = 0;
    int modeIndex = 0;
    bool minor = false;
    int keyNameIndex = 0;
    int tonicAccidental = 0;
    int leftOffset = 0;
    int barNumberOffset = 1;
    int stavesPerPage = 8;
    int midiRepeats = 1;
    bool pageBreakAfter = false;
    bool excludeFromContents = false;
    // The texts of the title, comments, author and end-text blocks.
    CString title, comments, author, endText;
};

// The dialog's starting values from the section.
SectionProperties GetSectionProperties(const CSystemArray& section);
// Stores accepted values (clamped to the dialog's ranges), hands the key to
// the definitions and updates the section.
void ApplySectionProperties(CSystemArray& section, const SectionProperties& values);
// Runs the dialog through runDialog (false for Cancel): 1 after OK, 0 after
// Cancel. resetAllOffsets receives the dialog's "Reset all sections offset".
int EditSectionProperties(CSystemArray& section,
                          const std::function<bool(SectionProperties&, bool& resetAllOffsets)>& runDialog,
                          bool& resetAllOffsets);

// Runs the "Instrument properties" sheet (false for Cancel) on a copy of the
// current part's definition; on OK the copy is taken back, a changed tuning
// may respell the music (the user is asked), and the definition is applied
// to every system. True after OK.
bool EditInstrumentProperties(CSystemArray& section, const std::function<bool(CInstrumentDlg&)>& runSheet);

// Makes part `part` of every system carry the definition's staves.
void ApplyInstrumentDefinition(CSystemArray& section, CInstrumentDlg& definition, int part);

// Copies of the current instrument's chords from the start of bar firstBar
// (counted from 1) up to the start of bar endBar into target. Returns 0.
int CopyBarRange(CSystemArray& section, nChordArray& target, int firstBar, int endBar);
// Respells every instrument's music on its tablature and key after an import.
void RebuildAfterImport(CSystemArray& section);

// Appends a definition (taken over by the section) with a part in every
// system, joined to the part above it. A definition without staves is
// deleted and refused with CInvalidArgException.
CInstrumentDlg* AddInstrumentToSection(CSystemArray& section, CInstrumentDlg* definition);
// With remove: drops the part from every system and the definition, giving
// its staff count; refused with 0 for the last instrument, which would leave
// systems without parts. Without remove: empties the instrument's voices, 1.
int DeleteInstrument(CSystemArray& section, int index, bool remove);

// Deletes the current system; a lone system is emptied instead. Returns 1.
int DeleteSystem(CSystemArray& section);

// Appends a staff to the current part's definition and runs the property
// sheet on it (false for Cancel); on OK every system gets the staff: 1.
int AddStaffToCurrentPart(CSystemArray& section, const std::function<bool(CInstrumentDlg&)>& runSheet);
// 0 when the current part has fewer than two staves; otherwise deletes the
// part's current staff and gives the definition's staff count before.
int DeleteCurrentStaff(CSystemArray& section);
int DeleteStaff(CSystemArray& section, int part, int staff);

// The longest total duration in ticks over the system's parts.
int GetMaxPartDuration(const CStaveArray& system);

// The current chain; each raises CInvalidArgException for a bad index.
CStaveArray& CurrentSystem(CSystemArray& section);
CInstrument& CurrentPart(CSystemArray& section);
