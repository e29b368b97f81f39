#pragma once
// The document's MusicXML export command.
#include <string>

class CPellarkDoc;

// Every section (section < 0) or one as a MusicXML 2.0 score at path,
// written whole; false after saying why when the file cannot be written.
bool ExportDocumentMusicXml(const CPellarkDoc& doc, const std::string& path, int section);
