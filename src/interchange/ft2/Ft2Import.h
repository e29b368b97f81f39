#pragma once
// ".ft2" files are the binary documents of another tablature editor. No
// description of their layout is public, so every file is refused with a
// message that says so, and the document stays as it was.
#include "framework/core/CString.h"

#include <string>

class CPellarkDoc;

class CFt2Import {
public:
    static constexpr const char* kUnsupported = "The .ft2 format is not supported: its layout is not published";

    void Reset() { m_document = nullptr; }
    void SetDocument(CPellarkDoc* document) { m_document = document; }
    // -1 on failure, which is every file.
    int Import(const std::string& path);

private:
    CPellarkDoc* m_document = nullptr;
};
