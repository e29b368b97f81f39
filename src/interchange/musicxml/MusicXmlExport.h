#pragma once
// Sections as one MusicXML 2.0 partwise score: the section's credits, the
// part list and one part per staff of every instrument definition, each
// carrying the definition's first voice. Several sections follow one another
// in the same parts, each from a new page; a part that a section lacks
// holds rests there. Nothing in the sections changes.
#include "model/score/Score.h"

#include <vector>

class XMLWriter;

// The score-partwise document type line, with no line end: the root's
// start tag continues it.
void WriteMusicXmlDocumentType(XMLWriter& writer);

// The credits, part list and parts, into a writer whose innermost open
// element is score-partwise; the writer's stack is as before on return.
void WriteMusicXmlSections(XMLWriter& writer, const std::vector<const CSystemArray*>& sections);

// One score-part per staff of a definition (index from 0).
void WriteMusicXmlPartList(XMLWriter& writer, const CInstrumentDlg& definition, int index);
// The clef of one staff, its tablature details or transposition. Each
// staff is a part of its own, so the part has one staff.
void WriteMusicXmlAttributes(XMLWriter& writer, const CInstrumentDlg& definition, int staff);

// The definition's first voice over all systems of the section, with the
// section's system break between systems.
std::vector<const nChord*> FirstVoiceOf(const CSystemArray& section, int definition);
// Voice 0 (the first) or 1 (the second) of the definition, the same way.
std::vector<const nChord*> VoiceOf(const CSystemArray& section, int definition, int voice);
