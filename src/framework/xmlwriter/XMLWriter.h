#pragma once
// The one XML writer of the program: an indented element stream with pending
// attributes that the next start tag or empty element takes. Output is UTF-8;
// text and attribute values are escaped, so data from documents can never
// break the markup.
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

#include <cstdio>
#include <string>

class XMLAttribute : public CObject {
public:
    XMLAttribute(const CString& name, const CString& value) : m_name(name), m_value(value) {}
    CString m_name;
    CString m_value; // unescaped; escaped when written
};

// Pending attributes in the order added (owning).
class XMLAttributeList : public CObjectArray<XMLAttribute> {
public:
    void Add(const CString& name, const CString& value) { CObjectArray::Add(new XMLAttribute(name, value)); }
};

// What a font element carries; filled by the font records of the model.
struct XMLFontInfo {
    CString face;
    int size = 0;   // points
    CString weight; // "light", "bold", ...
    bool italic = false;
    bool underline = false;
    CString charset; // "ANSI", "SYMBOL", ...
    CString family;  // "Roman", "Swiss", ...
    COLORREF color = 0;
};

class XMLWriter {
public:
    XMLWriter() = default;
    explicit XMLWriter(const CString& format) : m_format(format) {}
    ~XMLWriter();
    XMLWriter(const XMLWriter&) = delete;
    XMLWriter& operator=(const XMLWriter&) = delete;

    // Creates (or truncates) the file and writes the XML declaration; false,
    // writing nothing, when the file cannot be created.
    bool Open(const std::string& utf8Path);
    bool Open(const CString& path) { return Open(path.ToUtf8()); }
    bool Open(const char* utf8Path) { return Open(std::string(utf8Path)); }
    // Collects the output in memory instead (GetText).
    void OpenInMemory();
    // Flushes and closes the file; false when anything could not be written.
    bool Close();
    bool IsOpen() const { return m_file != nullptr || m_inMemory; }
    // Output collected so far (in memory, or not yet flushed to the file).
    const std::string& GetText() const { return m_buffer; }

    const CString& GetFormat() const { return m_format; }
    bool IsFormat(const CString& format) const { return m_format == format; }
    void XMLWriterWithFormat(const CString& format) { m_format = format; }
    int m_singleDocument = 0; // 1 for a single-document web package

    void AddAttribute(const CString& name, const CString& value);
    void AddIntAttribute(const CString& name, int value);
    void ClearAttributes() { m_attributes.RemoveAll(); }
    const XMLAttributeList& GetPendingAttributes() const { return m_attributes; }

    void OpenElement(const CString& name);
    void OpenElementWithAttribute(const CString& element, const CString& attribute, const CString& value);
    // Closes the innermost element; a non-empty expected name that differs
    // from it is reported in a comment.
    void CloseElement(const CString& expected = CString());
    void CloseAllElements();
    void WriteElement(const CString& name, const CString& text);
    void WriteIntElement(const CString& name, int value);
    void WriteEmptyElement(const CString& name);
    void WriteFontElement(const CString& name, const XMLFontInfo& font);
    // direction / direction-type / words; empty fontStyle is left out.
    void WriteWordsDirection(const CString& text, const CString& placement, int defaultY, int fontSize,
                             const CString& fontStyle);
    // Markup written as it stands (callers pass well-formed fragments only).
    void WriteRaw(const std::string& utf8);
    void WriteRaw(const CString& text) { WriteRaw(text.ToUtf8()); }
    void WriteRaw(const char* utf8) { WriteRaw(std::string(utf8)); }

    int GetDepth() const { return m_stack.GetSize(); }
    const CString& GetLastClosed() const { return m_lastClosed; }

    // Escaped UTF-8 forms. Text: CR/LF become blanks, leading blanks go.
    static std::string EscapeText(const CString& text);
    static std::string EscapeAttribute(const CString& value);

private:
    void Put(const std::string& s);
    void PutTabs(int n);
    std::string PendingAttributes();
    void Flush();

    std::FILE* m_file = nullptr;
    bool m_inMemory = false;
    bool m_failed = false;
    std::string m_buffer;
    CString m_format;
    CStringArray m_stack;
    CString m_lastClosed;
    bool m_startTagOpen = false; // the last output was a start tag
    XMLAttributeList m_attributes;
};
