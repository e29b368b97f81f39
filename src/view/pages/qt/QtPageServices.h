#pragma once
// Installs the Qt rich-text renderer for the page drawing, and prints a
// document to a PDF file or one of its pages to a PNG image.
#include <string>
#include <vector>

class CPellarkDoc;

// Makes the Qt drawing ready (an offscreen application when none runs) and
// installs the rich-text renderer of the pages. Safe to call again.
void InstallQtPageServices();

// The whole print job into a PDF of the page settings' paper at dpi. Returns
// the number of pages, or -1 with the reason in error. pageSections, when
// given, receives the section of each page (-1 for front matter).
int PrintDocumentToPdf(CPellarkDoc& doc, const std::string& path, std::string& error, int dpi = 600,
                       std::vector<int>* pageSections = nullptr);
// Page n (from 1, as the print job counts) as a PNG image at dpi; false with
// the reason in error.
bool RenderPageToPng(CPellarkDoc& doc, int page, const std::string& path, int dpi, std::string& error);
