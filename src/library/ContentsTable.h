#pragma once
// Lists of contents in XML: one document's, or every document of a group,
// each with its sections and the pages they start on. The tables name the
// style sheet "corvindatabase.xsl", written beside them, that shows them as
// a web page.
#include "library/DocumentGroup.h"

#include <functional>
#include <string>
#include <vector>

class CPellarkDoc;
class XMLWriter;

namespace library {

inline constexpr const char* kStyleSheetName = "corvindatabase.xsl";

// The first page (from 0, -1 when none) of each section of an open document.
using SectionPager = std::function<std::vector<int>(CPellarkDoc& doc)>;
// From the page list the document's last pagination left.
std::vector<int> StoredSectionPages(const CPellarkDoc& doc);

struct ContentsOptions {
    int detailLevel = 3;
    bool singleDocument = false;
    SectionPager pager; // unset: the stored page list
};

// One "Document" element: index (from 1), name, subdirectory, version and
// number of sections, the document settings, then its sections' headers.
void WriteDocumentEntryXml(XMLWriter& w, const CPellarkDoc& doc, int index, const std::string& path,
                           const std::string& root, const std::vector<int>& pageOfSection, int detailLevel);

// The table of one document at xmlPath, with its PDF rendition named when
// there is one; the style sheet beside it. False with *error; nothing is
// left half written.
bool WriteDocumentContents(const std::string& xmlPath, CPellarkDoc& doc, const std::string& documentPath,
                           const std::string& pdfPath, const ContentsOptions& options, std::string* error);
// The table of a group: each of its documents opened in turn. Documents that
// cannot be read are listed by name with "unreadable" and counted in *skipped.
bool WriteGroupContents(const std::string& xmlPath, const DocumentGroup& group, const std::string& root,
                        const ContentsOptions& options, std::string* error, int* skipped = nullptr);
bool WriteStyleSheet(const std::string& folder, std::string* error);

} // namespace library
