#pragma once
// A string of UTF-16 code units, as documents store text. Conversions to and
// from UTF-8 are explicit; a plain char string given to the constructor is
// read as UTF-8.
#include <compare>
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

class CString {
public:
    using Char = char16_t;

    CString() = default;
    CString(const char* utf8);
    CString(const std::string& utf8);
    CString(std::string_view utf8);
    CString(const char16_t* s) : m_s(s ? s : u"") {}
    CString(std::u16string s) : m_s(std::move(s)) {}
    CString(std::u16string_view s) : m_s(s) {}
    CString(const wchar_t* s);
    CString(char16_t ch, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, ch) {}

    static CString FromUtf8(std::string_view utf8);
    // Bytes in Windows code page 1252 (Latin-1 with the 0x80-0x9F punctuation).
    static CString FromCp1252(std::string_view bytes);
    static CString FromNumber(long long n);

    std::string ToUtf8() const;
    // Characters outside code page 1252 become '?'.
    std::string ToCp1252() const;
    const std::u16string& str() const { return m_s; }
    const char16_t* c_str() const { return m_s.c_str(); }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // Index checks raise CInvalidArgException.
    char16_t GetAt(int i) const;
    void SetAt(int i, char16_t ch);
    char16_t operator[](int i) const { return GetAt(i); }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const CString& set) const;
    CString SpanExcluding(const CString& set) const;
    // Next token after start separated by any of delims; start moves past
    // it, and becomes -1 when none is left.
    CString Tokenize(const CString& delims, int& start) const;

    int Find(char16_t ch, int start = 0) const;
    int Find(const CString& sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const CString& set) const;

    int Replace(char16_t from, char16_t to);
    int Replace(const CString& from, const CString& to);
    int Remove(char16_t ch);
    int Insert(int index, const CString& s);
    int Delete(int index, int count = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(const CString& chars);
    CString& TrimLeft(const CString& chars);
    CString& TrimRight(const CString& chars);

    // Ordinal comparison by code unit: <0, 0 or >0.
    int Compare(const CString& o) const;
    int CompareNoCase(const CString& o) const;

    // printf-style; %s takes a UTF-8 char*.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static CString Formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Leading integer as _wtoi reads it: optional blanks and sign, then digits; 0 when none.
    int ToInt() const;
    double ToDouble() const;

    CString& operator+=(const CString& o)
    {
        m_s += o.m_s;
        return *this;
    }
    CString& operator+=(char16_t ch)
    {
        m_s += ch;
        return *this;
    }
    CString& operator+=(const char* utf8) { return *this += CString(utf8); }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, char16_t b) { return a += b; }
    friend CString operator+(CString a, const char* b) { return a += CString(b); }
    friend CString operator+(const char* a, const CString& b) { return CString(a) += b; }

    bool operator==(const CString& o) const { return m_s == o.m_s; }
    bool operator==(const char* o) const { return *this == CString(o); }
    bool operator==(const char16_t* o) const { return m_s == o; }
    std::strong_ordering operator<=>(const CString& o) const { return m_s <=> o.m_s; }

private:
    static CString VFormat(const char* fmt, va_list ap);
    std::u16string m_s;
};

std::ostream& operator<<(std::ostream& os, const CString& s);

template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>()(s.str()); }
};

// UTF-8 and UTF-16 conversions; ill-formed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
