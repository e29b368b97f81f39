#include "framework/core/CString.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Unicode.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

bool IsBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Handles ASCII and Latin-1 only, where a capital lies 32 below its small letter. 0xF7 is the
// division sign and 0xFF has its capital outside Latin-1, so both stay as they are. One unit
// always gives one unit, which lets MakeUpper work in place.
char16_t ToUpper(char16_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}
// Undoes ToUpper over the same letters. 0xD7 is the multiplication sign, and the range stops at
// 0xDE because 0xDF is a small letter already.
char16_t ToLower(char16_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

} // namespace

// Reads the lead byte for the number of continuation bytes, gathers six bits from each, then
// checks the value. A stray or cut-off lead byte costs one U+FFFD and one byte, so reading resumes
// at the very next byte and a good character after it is kept.
std::u16string Utf8ToUtf16(std::string_view in)
{
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes.
    out.reserve(in.size());
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        size_t j = i + 1;
        for (int k = 0; ok && k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(in[j]) & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(in[j]) & 0x3F);
        }
        if (!ok) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // The least value that needs each length, indexed by the count of continuation bytes. C0
        // 80 decodes to 0, below 0x80, so this overlong form becomes a single U+FFFD for both
        // bytes; surrogates and values above 0x10FFFF are refused in the same way.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
        } else if (cp >= 0x10000) {
            // Split into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    ForEachCodePoint(in, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

// A null pointer gives an empty string; it must be tested first, since a string_view cannot be
// made from null.
CString::CString(const char* utf8) : m_s(utf8 ? Utf8ToUtf16(utf8) : std::u16string()) {}
CString::CString(const std::string& utf8) : m_s(Utf8ToUtf16(utf8)) {}
CString::CString(std::string_view utf8) : m_s(Utf8ToUtf16(utf8)) {}
// Works for either width of wchar_t: a 32-bit value above U+FFFF is split into a pair, while
// 16-bit units, surrogates included, are copied as they stand.
CString::CString(const wchar_t* s)
{
    if (!s) return;
    for (; *s; ++s) {
        char32_t cp = static_cast<char32_t>(*s);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            m_s += static_cast<char16_t>(0xD800 + (cp >> 10));
            m_s += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            m_s += cp > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(cp);
        }
    }
}

CString CString::FromUtf8(std::string_view utf8)
{
    return CString(Utf8ToUtf16(utf8));
}

CString CString::FromCp1252(std::string_view bytes)
{
    std::u16string s(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) s[i] = Cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
    return CString(std::move(s));
}

std::string CString::ToCp1252() const
{
    std::string out;
    out.reserve(m_s.size());
    for (char16_t c : m_s) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char r = '?';
        // Codes 0x80 to 0x9F do not match their Unicode values, so the table is searched
        // backwards: U+20AC is found at 0x80. A character without a code keeps the '?'.
        for (int b = 0x80; b < 0xA0; ++b)
            if (Cp1252ToUnicode(static_cast<unsigned char>(b)) == c) r = static_cast<char>(b);
        out += r;
    }
    return out;
}

CString CString::FromNumber(long long n)
{
    // Digits are ASCII: each widens to its character as it stands.
    char digits[24];
    // The longest value, -9223372036854775808, has 20 characters, so the buffer cannot run out and
    // the error code needs no test.
    char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return CString(std::u16string(digits + 0, end));
}

std::string CString::ToUtf8() const
{
    return Utf16ToUtf8(m_s);
}

char16_t CString::GetAt(int i) const
{
    CheckIndex(i, GetLength(), "CString::GetAt");
    return m_s[static_cast<size_t>(i)];
}

void CString::SetAt(int i, char16_t ch)
{
    CheckIndex(i, GetLength(), "CString::SetAt");
    m_s[static_cast<size_t>(i)] = ch;
}

CString CString::Left(int n) const
{
    return CString(m_s.substr(0, static_cast<size_t>(std::clamp(n, 0, GetLength()))));
}

CString CString::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(n)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

// The start is clamped first, because the room left for count depends on it: on "abcdef", Mid(4,
// 10) takes 2 units and gives "ef".
CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// When every unit is in the set the search gives npos, and substr then returns the whole string.
CString CString::SpanIncluding(const CString& set) const
{
    size_t i = m_s.find_first_not_of(set.m_s);
    return CString(m_s.substr(0, i));
}

CString CString::SpanExcluding(const CString& set) const
{
    size_t i = m_s.find_first_of(set.m_s);
    return CString(m_s.substr(0, i));
}

// Runs of delimiters count as one, so a token is empty only when start becomes -1. On "a,,b" with
// "," and start 0, the calls give "a" with start 2, then "b" with start 4, then an empty string
// with -1. Callers must test start after the call, before using the token.
CString CString::Tokenize(const CString& delims, int& start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return {};
    }
    size_t b = m_s.find_first_not_of(delims.m_s, static_cast<size_t>(start));
    if (b == std::u16string::npos) {
        start = -1;
        return {};
    }
    size_t e = m_s.find_first_of(delims.m_s, b);
    if (e == std::u16string::npos) e = m_s.size();
    start = static_cast<int>(std::min(e + 1, m_s.size()));
    return CString(m_s.substr(b, e - b));
}

int CString::Find(char16_t ch, int start) const
{
    // A start equal to the length is allowed; an empty sub is found there.
    if (start < 0 || start > GetLength()) return -1;
    size_t i = m_s.find(ch, static_cast<size_t>(start));
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::Find(const CString& sub, int start) const
{
    if (start < 0 || start > GetLength()) return -1;
    size_t i = m_s.find(sub.m_s, static_cast<size_t>(start));
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::ReverseFind(char16_t ch) const
{
    size_t i = m_s.rfind(ch);
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::FindOneOf(const CString& set) const
{
    size_t i = m_s.find_first_of(set.m_s);
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::Replace(char16_t from, char16_t to)
{
    int n = 0;
    for (auto& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const CString& from, const CString& to)
{
    // An empty pattern would match at every position without moving pos, and the loop would not
    // end.
    if (from.IsEmpty()) return 0;
    int n = 0;
    std::u16string out;
    size_t pos = 0;
    for (;;) {
        size_t i = m_s.find(from.m_s, pos);
        if (i == std::u16string::npos) break;
        out.append(m_s, pos, i - pos);
        out += to.m_s;
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again and replacing "a" by "aa" ends.
        pos = i + from.m_s.size();
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::u16string::npos);
        m_s = std::move(out);
    }
    return n;
}

int CString::Remove(char16_t ch)
{
    auto before = m_s.size();
    std::erase(m_s, ch);
    return static_cast<int>(before - m_s.size());
}

// An index out of range is moved to the nearer end, whereas Delete ignores such an index. Both
// return the new length.
int CString::Insert(int index, const CString& s)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(static_cast<size_t>(index), s.m_s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

CString& CString::MakeUpper()
{
    for (auto& c : m_s) c = ToUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& c : m_s) c = ToLower(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

CString& CString::Trim()
{
    return TrimLeft().TrimRight();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsBlank(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_s.empty() && IsBlank(m_s.back())) m_s.pop_back();
    return *this;
}

CString& CString::Trim(const CString& chars)
{
    return TrimLeft(chars).TrimRight(chars);
}

CString& CString::TrimLeft(const CString& chars)
{
    size_t i = m_s.find_first_not_of(chars.m_s);
    // With npos every unit is in chars, so the whole string goes.
    m_s.erase(0, i == std::u16string::npos ? m_s.size() : i);
    return *this;
}

CString& CString::TrimRight(const CString& chars)
{
    size_t i = m_s.find_last_not_of(chars.m_s);
    m_s.erase(i == std::u16string::npos ? 0 : i + 1);
    return *this;
}

int CString::Compare(const CString& o) const
{
    int c = m_s.compare(o.m_s);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Both sides are folded to small letters, so '_' sorts before every letter here, though Compare
// puts it after 'Z'. When one string begins with the other, the shorter comes first.
int CString::CompareNoCase(const CString& o) const
{
    size_t n = std::min(m_s.size(), o.m_s.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t a = ToLower(m_s[i]), b = ToLower(o.m_s[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (m_s.size() == o.m_s.size()) return 0;
    return m_s.size() < o.m_s.size() ? -1 : 1;
}

CString CString::VFormat(const char* fmt, va_list ap)
{
    va_list copy;
    // The first vsnprintf uses up its argument list; the copy leaves ap fresh for a second pass
    // when the text does not fit.
    va_copy(copy, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the closing zero: 255 characters still fit in small, 256 need the heap buffer
    // of 257.
    if (static_cast<size_t>(n) < sizeof small)
        return CString::FromUtf8(std::string_view(small, static_cast<size_t>(n)));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    return CString::FromUtf8(std::string_view(big.data(), static_cast<size_t>(n)));
}

// The text is complete before the assignment replaces the old value; a formatting error leaves the
// string empty.
void CString::Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    *this = VFormat(fmt, ap);
    va_end(ap);
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    *this += VFormat(fmt, ap);
    va_end(ap);
}

CString CString::Formatted(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    CString s = VFormat(fmt, ap);
    va_end(ap);
    return s;
}

int CString::ToInt() const
{
    size_t i = 0;
    while (i < m_s.size() && IsBlank(m_s[i])) ++i;
    bool neg = false;
    if (i < m_s.size() && (m_s[i] == '-' || m_s[i] == '+')) neg = m_s[i++] == '-';
    long long v = 0;
    for (; i < m_s.size() && m_s[i] >= '0' && m_s[i] <= '9'; ++i) {
        v = v * 10 + (m_s[i] - '0');
        // Capping at each digit keeps v from overflowing however many digits follow. The cap is
        // one above INT32_MAX so that -2147483648 can still be reached; without a minus sign the
        // clamp below brings it to 2147483647.
        if (v > 2147483648LL) v = 2147483648LL;
    }
    v = neg ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Text after the number is ignored, and 0 is returned when there is none.
double CString::ToDouble() const
{
    return std::strtod(ToUtf8().c_str(), nullptr);
}

std::ostream& operator<<(std::ostream& os, const CString& s)
{
    return os << s.ToUtf8();
}
