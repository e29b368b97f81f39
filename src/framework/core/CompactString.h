#pragma once
// A string that takes the room of one pointer and nothing more while it is
// empty: the text of a chord, which nearly every chord of a document leaves
// empty, took a fifth of the chord. Read through Get() (or as a CString),
// changed only by assignment.
#include "framework/core/CString.h"

#include <memory>
#include <string>
#include <utility>

class CCompactString {
public:
    CCompactString() = default;
    CCompactString(const CString& s) { *this = s; }
    CCompactString(const CCompactString& o) : m_s(o.m_s ? std::make_unique<CString>(*o.m_s) : nullptr) {}
    CCompactString(CCompactString&&) noexcept = default;
    CCompactString& operator=(const CCompactString& o)
    {
        if (this != &o) *this = o.Get();
        return *this;
    }
    CCompactString& operator=(CCompactString&&) noexcept = default;
    CCompactString& operator=(CString s)
    {
        if (s.IsEmpty())
            m_s.reset();
        else if (m_s)
            *m_s = std::move(s);
        else
            m_s = std::make_unique<CString>(std::move(s));
        return *this;
    }

    const CString& Get() const { return m_s ? *m_s : None(); }
    operator const CString&() const { return Get(); }
    bool IsEmpty() const { return !m_s; }
    int GetLength() const { return Get().GetLength(); }
    std::string ToUtf8() const { return Get().ToUtf8(); }
    void Empty() { m_s.reset(); }

    friend bool operator==(const CCompactString& a, const CString& b) { return a.Get() == b; }
    friend bool operator==(const CCompactString& a, const CCompactString& b) { return a.Get() == b.Get(); }
    friend bool operator==(const CCompactString& a, const char* b) { return a.Get() == b; }
    friend bool operator==(const CCompactString& a, const char16_t* b) { return a.Get() == b; }

private:
    static const CString& None()
    {
        static const CString empty;
        return empty;
    }

    std::unique_ptr<CString> m_s; // never an empty string
};
