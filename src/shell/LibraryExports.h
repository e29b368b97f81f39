#pragma once
// The document library's exports of one document as the window runs them:
// the list of contents ("XML Table Export") and the web package ("XML WEB
// Export"), with the pages and PDF renditions the print loop gives.
#include <string>
#include <vector>

class CPellarkDoc;
class QWidget;

namespace libraryexports {

// Every page of doc as a PDF at path; false with *error.
bool WriteDocumentPdf(CPellarkDoc& doc, const std::string& path, std::string* error);
// The first printed page (from 0) of each section; -1 for a section that prints none.
std::vector<int> PrintedSectionPages(CPellarkDoc& doc);
// The dialogs, run modally for doc; true when they wrote.
bool RunContentsExport(CPellarkDoc& doc, QWidget* parent);
bool RunWebExport(CPellarkDoc& doc, QWidget* parent);

} // namespace libraryexports
