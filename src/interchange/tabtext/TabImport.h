#pragma once
// Reads back the plain-text tablature that the writer produces: chord lines
// on the current instrument's courses, bar lines and systems. Sections are
// built whole before the document is touched, so a file that cannot be read
// changes nothing.
#include "model/score/Score.h"

#include <memory>
#include <string>
#include <vector>

class CPellarkDoc;

class TabImport {
public:
    explicit TabImport(CPellarkDoc& doc) : m_doc(doc) {}

    // The file's first section replaces the music of the current section;
    // any further ones are appended after the last. On failure shows
    // "Error encountered while processing file" and returns false.
    bool Import(const std::string& path);
    // Why the last import failed (file and line), for callers that report it.
    const std::string& GetError() const { return m_error; }

    // The sections of a file's text, each shaped like templ (its instruments
    // and layout) with the music on the part templ's current part has.
    // False with *error when the text holds no section or a line it cannot read.
    static bool ReadTabText(const std::string& text, const CSystemArray& templ,
                            std::vector<std::unique_ptr<CSystemArray>>& sections, std::string* error);

private:
    CPellarkDoc& m_doc;
    std::string m_error;
};
