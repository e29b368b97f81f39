#pragma once
// The program's own XML file of a whole document: the document's
// information, then every section with its headings, instrument
// definitions, defaults and systems down to the notes. Also the short
// header form of the sections that file database tables carry.
#include "model/score/Score.h"

class CPellarkDoc;
class XMLWriter;

// One "instrument" of a section's "instrumentlist"; index counts from 0.
void WriteXmlInstrumentList(XMLWriter& w, const CInstrumentDlg& definition, int index);
void WriteSystemXml(XMLWriter& w, const CStaveArray& system);
void WriteSectionXml(XMLWriter& w, const CSystemArray& section);
void WriteSectionsXml(XMLWriter& w, const CSectionArray& sections);

// The header form: "Sections" with one "Section" per section whose check
// flag is clear. pageOfSection gives a section's first page (from 0), -1
// when it has none.
void ExportSectionXml(XMLWriter& w, const CSectionArray& sections, const std::vector<int>& pageOfSection,
                      int detailLevel);
void ExportXml(XMLWriter& w, const CSystemArray& section, int detailLevel);

// The whole file into an open writer of the own format.
void WriteOwnXmlDocument(XMLWriter& w, const CPellarkDoc& doc);
// The whole file at path, written whole or not at all; false with *error.
// The document is not changed.
bool ExportOwnXml(const CPellarkDoc& doc, const std::string& path, std::string* error);
