#pragma once
// The web package of documents: a folder of XHTML pages (an index page and
// one page a document with its sections), each document's file, its PDF
// rendition where one can be made, and the XML list of contents with its
// style sheet; packed into a zip beside the folder when asked.
#include "library/ContentsTable.h"

#include <functional>
#include <string>
#include <vector>

class CPellarkDoc;

namespace library {

// Writes the pages of doc to a PDF at path; false with *error.
using PdfRenderer = std::function<bool(CPellarkDoc& doc, const std::string& path, std::string* error)>;

struct WebOptions {
    std::string title = "Corvin files";
    ContentsOptions contents;
    PdfRenderer pdf; // unset: no PDF renditions
    bool zip = false;
};

struct WebResult {
    std::vector<std::string> written; // every file, relative to the folder
    std::vector<std::string> skipped; // documents that could not be read
    std::string zipPath;
};

// False with *error when the folder or a page cannot be written; documents
// that cannot be read are listed as skipped and the package goes on.
bool ExportWebPackage(const std::string& folder, const std::vector<std::string>& documents, const WebOptions& options,
                      WebResult* result, std::string* error);

} // namespace library
