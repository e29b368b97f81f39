#pragma once
// Tabrite files (".bjo") are the documents of another tablature program. No
// description of their layout is public, so every file is refused with a
// message that says so, and the document stays as it was.
#include "framework/core/CString.h"

#include <string>

class CPellarkDoc;

class TabriteImport {
public:
    static constexpr const char* kUnsupported =
        "The Tabrite (.bjo) format is not supported: its layout is not published";

    explicit TabriteImport(CPellarkDoc* document) : m_document(document) {}
    // The number of sections appended: always 0.
    int Import(const std::string& path);

private:
    CPellarkDoc* m_document;
};
