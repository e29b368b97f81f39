/*
 * Turns the bytes of an XML file into calls on a reader. ParseXmlFile reads the file and hands it
 * to ParseXmlBuffer, which parses the bytes in place when they need no change and otherwise parses
 * a copy that DecodeXmlInput has made into UTF-8 with plain line feeds. Parser then moves one
 * pointer forward through the text and reports declarations, elements, attributes, values and
 * comments to the reader in document order. A syntax error, a limit passed or a false return from
 * one of the callbacks it checks ends the parse after one OnError call, so the reader may already
 * hold part of a document by then.
 */
#include "xmltree/core/xmlparse.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Unicode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace MusicXML2 {

namespace {

// Takes the bytes after the byte order mark. Units are read two bytes at a time, and an odd last
// byte is ignored.
std::string utf16ToUtf8(const unsigned char* p, size_t n, bool bigEndian)
{
    std::string out;
    out.reserve(n / 2);
    auto unit = [&](size_t i) -> unsigned {
        return bigEndian ? (unsigned(p[i]) << 8) | p[i + 1] : (unsigned(p[i + 1]) << 8) | p[i];
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        unsigned u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            unsigned lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half of a pair carries 10 bits. For D834 DD1E: 0x34 << 10 is 0xD000, the
                // low half gives 0x11E, and with 0x10000 added the result is U+1D11E. The extra
                // step of 2 below skips the low half.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD; // unpaired surrogate
        AppendUtf8(out, u);
    }
    return out;
}

// Folds only A to Z, so the result does not depend on the locale.
bool iequals(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The encoding named by an XML declaration at the start of text, or "".
std::string declaredEncoding(std::string_view text)
{
    if (text.compare(0, 5, "<?xml") != 0) return {};
    // Later matches are compared with this end, so the word "encoding" further down in the
    // document is not taken for part of the declaration.
    size_t end = text.find("?>");
    if (end == std::string::npos) return {};
    size_t at = text.find("encoding", 5);
    if (at == std::string::npos || at > end) return {};
    size_t q = text.find_first_of("\"'", at);
    if (q == std::string::npos || q > end) return {};
    size_t close = text.find_first_of("\"'", q + 1);
    if (close == std::string::npos || close > end) return {};
    return std::string(text.substr(q + 1, close - q - 1));
}

inline bool isS(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
inline bool isNameStart(char c)
{
    // The unsigned copy matters: where char is signed, bytes from 0x80 up would be negative and
    // fail the last test. Accepting all of them lets UTF-8 letters into names without decoding
    // them.
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}
inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Decodes the predefined entities and character references; anything else
// after "&" is kept as written.
void decodeText(const char* b, const char* e, std::string& out)
{
    while (b < e) {
        const char* amp = static_cast<const char*>(std::memchr(b, '&', size_t(e - b)));
        if (!amp) {
            out.append(b, e);
            return;
        }
        out.append(b, amp);
        // References are short; looking no further keeps stray "&"s linear.
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', std::min<size_t>(size_t(e - amp), 13)));
        // The window of 13 bytes counts the "&" itself, so at most 11 characters can stand between
        // "&" and ";".
        if (!semi) {
            out += '&';
            b = amp + 1;
            continue;
        }
        std::string_view ref(amp + 1, size_t(semi - amp - 1));
        bool done = true;
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            unsigned long cp = 0;
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            size_t k = hex ? 2 : 1;
            // False for "&#x;", which has no digits after the prefix and is therefore kept as
            // written.
            bool ok = k < ref.size();
            for (; ok && k < ref.size(); ++k) {
                char c = ref[k];
                int d = (c >= '0' && c <= '9')          ? c - '0'
                        : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                        : -1;
                if (d < 0)
                    ok = false;
                else
                    cp = cp * (hex ? 16 : 10) + unsigned(d);
                // Tested after each digit, and a failure ends the loop, so cp is at most 0x10FFFF
                // before the next multiplication and cannot overflow however many digits follow.
                if (cp > 0x10FFFF) ok = false;
            }
            // Zero would cut short the C strings handed to the reader, and surrogates are not
            // characters, so references to either stay as text.
            if (ok && cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF))
                AppendUtf8(out, unsigned(cp));
            else
                done = false;
        } else {
            done = false;
        }
        if (done) {
            // Decoding resumes behind the ";", so its result is not decoded again: "&amp;lt;"
            // becomes "&lt;", not "<".
            b = semi + 1;
        } else {
            // Only the "&" is copied and the scan goes on right behind it, so a valid reference
            // inside the span just looked at is still found.
            out += '&';
            b = amp + 1;
        }
    }
}

// Recursive descent without backtracking beyond a saved mark. The methods return false only once
// the error has been reported, except name(), quoted() and eq(), whose callers report it. The text
// and the reader are borrowed and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, reader* sink)
        : fBegin(text.data()), fP(text.data()), fEnd(text.data() + text.size()), fSink(sink)
    {
    }

    // Serves for one parse, since neither the position nor the element count is reset. Memory
    // running out anywhere below, also inside a callback, is reported like any other error; other
    // exceptions pass through to the caller.
    bool Run()
    {
        try {
            return document();
        } catch (const std::bad_alloc&) {
            fSink->OnError("memory exhausted", line(fP));
            return false;
        }
    }

private:
    // One entry for each element whose start tag has been read and whose end tag has not.
    struct Open {
        bool hasChildren = false;
    };

    // Counts line feeds from the start of the text on each call, which is affordable because only
    // error reports ask for it. The first line is 1.
    int line(const char* at) const
    {
        int n = 1;
        for (const char* q = fBegin; q < at && q < fEnd; ++q)
            if (*q == '\n') ++n;
        return n;
    }

    bool at(const char* lit) const
    {
        size_t n = std::strlen(lit);
        return size_t(fEnd - fP) >= n && std::memcmp(fP, lit, n) == 0;
    }

    size_t skipS()
    {
        const char* s = fP;
        while (fP < fEnd && isS(*fP)) ++fP;
        return size_t(fP - s);
    }

    // The name of the token at the current place, for error messages.
    std::string tokenHere(bool content) const
    {
        // The order of the tests matters: longer openings come before their prefixes, so "<!--"
        // and "</" must be tried before "<".
        const char* q = fP;
        if (q >= fEnd) return "$end";
        auto is = [&](const char* lit) {
            size_t n = std::strlen(lit);
            return size_t(fEnd - q) >= n && std::memcmp(q, lit, n) == 0;
        };
        if (is("<!--")) return "COMMENT";
        // The character after "<?xml" decides: "<?xml-stylesheet" is an ordinary instruction.
        if (is("<?xml") && (q + 5 == fEnd || isS(q[5]) || q[5] == '?')) return "XMLDECL";
        if (is("<?")) return "PI";
        if (is("<!DOCTYPE")) return "DOCTYPE";
        if (is("</")) return "ENDXMLS";
        if (is("<")) return "LT";
        if (is("/>")) return "ENDXMLE";
        if (is("?>")) return "ENDXMLDECL";
        if (is(">")) return "GT";
        if (is("=")) return "EQ";
        if (content) return "DATA"; // text wins over names in content
        if (*q == '"' || *q == '\'') return "QUOTEDSTR";
        if (isS(*q)) return "SPACE";
        if (isNameStart(*q)) return "NAME";
        std::string c = "character '";
        c += *q;
        c += '\'';
        return c;
    }

    // Describes and locates whatever stands at fP, so callers must leave fP on the offending
    // token. It returns false so that they can return its result directly.
    bool syntaxError(const char* expecting, bool content = false)
    {
        std::string msg = "syntax error, unexpected " + tokenHere(content);
        if (expecting && *expecting) {
            msg += ", expecting ";
            msg += expecting;
        }
        fSink->OnError(msg.c_str(), line(fP));
        return false;
    }

    static constexpr const char* kNestedTooDeeply = "elements nested too deeply (at most 2500 levels are read)";
    static constexpr const char* kTooManyElements = "too many elements (at most 4000000 are read)";
    // Changing a limit without its message stops the build here.
    static_assert(kMaxElementDepth == 2500 && kMaxElementCount == 4000000, "the messages name the limits");

    bool fail(const char* message)
    {
        fSink->OnError(message, line(fP));
        return false;
    }

    // On failure neither out nor the position changes.
    bool name(std::string& out)
    {
        if (fP >= fEnd || !isNameStart(*fP)) return false;
        const char* s = fP;
        while (fP < fEnd && isNameChar(*fP)) ++fP;
        out.assign(s, fP);
        return true;
    }

    // A quoted literal; decode selects entity decoding (attribute values).
    bool quoted(std::string& out, bool decode)
    {
        if (fP >= fEnd || (*fP != '"' && *fP != '\'')) return false;
        char q = *fP;
        const char* s = fP + 1;
        // A "<" also stops the scan. A forgotten closing quote is thus noticed at the next tag
        // instead of swallowing the document up to some later quote.
        const char* e = s;
        while (e < fEnd && *e != q && *e != '<') ++e;
        if (e >= fEnd || *e != q) {
            fP = e; // the error names what stopped the literal
            return false;
        }
        out.clear();
        if (decode)
            decodeText(s, e, out);
        else
            out.assign(s, e);
        fP = e + 1;
        return true;
    }

    bool eq()
    {
        while (fP < fEnd && (*fP == ' ' || *fP == '\t')) ++fP;
        if (fP >= fEnd || *fP != '=') return false;
        ++fP;
        while (fP < fEnd && (*fP == ' ' || *fP == '\t')) ++fP;
        return true;
    }

    // Expects fP at "<?xml", as isXmlDeclHere() has confirmed. The parts must come in the order
    // version, encoding, standalone; the last two are optional.
    bool xmlDecl()
    {
        fP += 5;
        std::string version, encoding, word;
        // Stays -1 when the declaration does not mention it; 0 stands for "no" and 1 for "yes".
        int standalone = -1;
        if (skipS() == 0) return syntaxError("SPACE");
        if (!at("version")) return syntaxError("VERSION");
        fP += 7;
        if (!eq()) return syntaxError("EQ");
        if (!quoted(version, false)) return syntaxError("QUOTEDSTR");
        const char* mark = fP;
        if (skipS() > 0 && at("encoding")) {
            fP += 8;
            if (!eq()) return syntaxError("EQ");
            if (!quoted(encoding, false)) return syntaxError("QUOTEDSTR");
            mark = fP;
        } else {
            // Gives back the white space just skipped, because the test for "standalone" needs to
            // find some in front of it.
            fP = mark;
        }
        if (skipS() > 0 && at("standalone")) {
            fP += 10;
            if (!eq()) return syntaxError("EQ");
            if (!quoted(word, false) || (word != "yes" && word != "no")) return syntaxError("YES or NO");
            standalone = word == "yes" ? 1 : 0;
        } else {
            fP = mark;
        }
        skipS();
        if (!at("?>")) return syntaxError("ENDXMLDECL");
        fP += 2;
        if (!fSink->OnXmlDecl(version.c_str(), encoding.c_str(), standalone)) return fail("xmlDecl error");
        return true;
    }

    bool docType()
    {
        fP += 9;
        std::string start, pubId, sysId;
        bool isPublic = false;
        if (skipS() == 0) return syntaxError("SPACE");
        if (!name(start)) return syntaxError("NAME");
        const char* mark = fP;
        if (skipS() > 0 && (at("PUBLIC") || at("SYSTEM"))) {
            // Both keywords have six letters, so one step passes either. PUBLIC takes two
            // literals, SYSTEM only the second, which leaves pubId empty.
            isPublic = at("PUBLIC");
            fP += 6;
            if (skipS() == 0) return syntaxError("SPACE");
            if (isPublic) {
                if (!quoted(pubId, false)) return syntaxError("QUOTEDSTR");
                if (skipS() == 0) return syntaxError("SPACE");
            }
            if (!quoted(sysId, false)) return syntaxError("QUOTEDSTR");
        } else {
            // No external identifier: pubId and sysId both go to the reader empty.
            fP = mark;
        }
        skipS();
        if (fP < fEnd && *fP == '[') {
            if (!internalSubset()) return false;
            skipS();
        }
        if (fP >= fEnd || *fP != '>') return syntaxError("GT");
        ++fP;
        fSink->OnDocType(start.c_str(), isPublic, pubId.c_str(), sysId.c_str());
        return true;
    }

    // The declarations between "[" and "]" of a document type are passed
    // over: no entity declared there is ever expanded.
    bool internalSubset()
    {
        ++fP;
        for (;;) {
            skipS();
            if (fP >= fEnd) return syntaxError("]");
            if (*fP == ']') {
                ++fP;
                return true;
            }
            if (at("<!--")) {
                const char* e = fP + 4;
                while (fEnd - e >= 3 && !(e[0] == '-' && e[1] == '-' && e[2] == '>')) ++e;
                // The loop above stops either on the terminator or when fewer than three
                // characters remain; this tells the two apart.
                if (fEnd - e < 3) {
                    fP = fEnd;
                    return syntaxError("COMMENT");
                }
                fP = e + 3;
            } else if (at("<?")) {
                const char* e = fP + 2;
                while (fEnd - e >= 2 && !(e[0] == '?' && e[1] == '>')) ++e;
                if (fEnd - e < 2) {
                    fP = fEnd;
                    return syntaxError("PI");
                }
                fP = e + 2;
            } else if (at("<!")) {
                // A markup declaration ends at the first ">" outside quotes.
                char quote = 0;
                // In <!ENTITY a ">"> the first ">" lies within quotes and is passed over; the
                // second ends the declaration.
                for (fP += 2; fP < fEnd; ++fP) {
                    if (quote) {
                        if (*fP == quote) quote = 0;
                    } else if (*fP == '"' || *fP == '\'') {
                        quote = *fP;
                    } else if (*fP == '>') {
                        break;
                    }
                }
                if (fP >= fEnd) return syntaxError("GT");
                ++fP;
            } else if (*fP == '%') {
                // A parameter entity reference such as "%name;" is checked for its form and
                // skipped.
                ++fP;
                std::string ref;
                if (!name(ref) || fP >= fEnd || *fP != ';') return syntaxError("NAME");
                ++fP;
            } else {
                return syntaxError("]");
            }
        }
    }

    bool comment()
    {
        // The search starts behind the opening, so the dashes of "<!-->" do not also count as a
        // terminator.
        const char* s = fP + 4;
        const char* e = s;
        for (;; ++e) {
            if (fEnd - e < 3) {
                // Moving to the end makes the message say "unexpected $end" and give the last
                // line, not the line where the comment began.
                fP = fEnd;
                return syntaxError("COMMENT");
            }
            if (e[0] == '-' && e[1] == '-' && e[2] == '>') break;
        }
        fText.assign(s, e);
        fP = e + 3;
        fSink->OnComment(fText.c_str());
        return true;
    }

    // The text runs from after "<?" to the end of "?>".
    bool instruction()
    {
        const char* s = fP + 2;
        const char* e = s;
        for (;; ++e) {
            if (fEnd - e < 2) {
                fP = fEnd;
                return syntaxError("PI");
            }
            if (e[0] == '?' && e[1] == '>') break;
        }
        fText.assign(s, e + 2);
        fP = e + 2;
        fSink->OnProcessingInstruction(fText.c_str());
        return true;
    }

    bool isXmlDeclHere() const
    {
        return size_t(fEnd - fP) >= 6 && std::memcmp(fP, "<?xml", 5) == 0 && (isS(fP[5]) || fP[5] == '?');
    }

    // Comments, instructions and white space outside the root element.
    bool misc()
    {
        for (;;) {
            skipS();
            if (at("<!--")) {
                if (!comment()) return false;
            } else if (at("<?")) {
                // An XML declaration is accepted only by document(), before anything but white
                // space; here it is an error and not an instruction.
                if (isXmlDeclHere()) return syntaxError("LT");
                if (!instruction()) return false;
            } else {
                return true;
            }
        }
    }

    // Order: optional declaration, misc, optional document type, misc, one root element, misc, end
    // of text. A second root element fails at the last check.
    bool document()
    {
        skipS();
        if (isXmlDeclHere() && !xmlDecl()) return false;
        if (!misc()) return false;
        bool hadDocType = false;
        if (at("<!DOCTYPE")) {
            if (!docType()) return false;
            hadDocType = true;
            if (!misc()) return false;
        }
        if (!(fP + 1 < fEnd && *fP == '<' && isNameStart(fP[1])))
            return syntaxError(hadDocType ? "LT" : "DOCTYPE or LT");
        if (!element()) return false;
        if (!misc()) return false;
        if (fP < fEnd) return syntaxError("$end");
        return true;
    }

    // Start tag at "<"; pushes an open element unless the tag is empty.
    bool startTag(std::vector<Open>& open)
    {
        ++fP;
        if (!name(fName)) return syntaxError("NAME");
        // Counted before the reader hears of the element, so it is not asked to build one beyond
        // the limit.
        if (++fElements > kMaxElementCount) return fail(kTooManyElements);
        if (!fSink->OnElementStart(fName.c_str())) return fail("element error");
        for (;;) {
            size_t ws = skipS();
            if (at("/>")) {
                fP += 2;
                // An empty tag gets its end call at once and is not pushed, so element() expects
                // no end tag for it. fName still holds the element's name, since attributes use
                // strings of their own.
                if (!fSink->OnElementEnd(fName.c_str())) return fail("end element error");
                return true;
            }
            if (fP < fEnd && *fP == '>') {
                ++fP;
                // Checked before the push, so the stack holds at most kMaxElementDepth entries.
                if (int(open.size()) >= kMaxElementDepth) return fail(kNestedTooDeeply);
                open.push_back(Open{});
                return true;
            }
            // Attributes must be set apart by white space: <a b="1"c="2"> stops at c.
            if (ws == 0) return syntaxError("SPACE or GT or ENDXMLE");
            if (!name(fAttrName)) return syntaxError("NAME or GT or ENDXMLE");
            if (!eq()) return syntaxError("EQ");
            if (!quoted(fAttrValue, true)) return syntaxError("QUOTEDSTR");
            if (!fSink->OnAttribute(fAttrName.c_str(), fAttrValue.c_str())) return fail("attribute error");
        }
    }

    static bool blank(const char* b, const char* e)
    {
        for (; b < e; ++b)
            if (!isS(*b)) return false;
        return true;
    }

    // Reads the root element and everything in it in one loop. Nesting lives in the vector and not
    // in recursive calls, so deep documents do not use up the call stack.
    bool element()
    {
        // Remains empty after a root such as <a/>, and the loop below does not run.
        std::vector<Open> open;
        if (!startTag(open)) return false;
        std::string value;
        bool textSeen = false; // text of substance in the innermost element
        while (!open.empty()) {
            const char* s = fP;
            const char* lt = static_cast<const char*>(std::memchr(fP, '<', size_t(fEnd - fP)));
            const char* e = lt ? lt : fEnd;
            if (!blank(s, e)) {
                // Text beside child elements is no value of the element:
                // some programs leave stray characters there.
                if (!open.back().hasChildren) {
                    // One string serves all elements and may still hold the text of an earlier
                    // one, so it is cleared when the first text of an element arrives.
                    if (!textSeen) value.clear();
                    textSeen = true;
                    decodeText(s, e, value);
                }
            } else if (textSeen) {
                // White space alone gives no value, but after text it belongs to it:
                // <w><![CDATA[a]]> </w> has the value "a ".
                value.append(s, e);
            }
            fP = e;
            if (!lt) return syntaxError("LT or ENDXMLS", true);
            if (at("</")) {
                fP += 2;
                if (!name(fName)) return syntaxError("NAME");
                skipS();
                if (fP >= fEnd || *fP != '>') return syntaxError("GT");
                ++fP;
                // Comes before the end call, while the element is still the reader's current one.
                // Elements that are empty or hold only white space get no OnValue call.
                if (textSeen) fSink->OnValue(value.c_str());
                textSeen = false;
                // The stack keeps no names, so the parser does not compare this one with the start
                // tag; the reader can refuse it by returning false.
                if (!fSink->OnElementEnd(fName.c_str())) return fail("end element error");
                open.pop_back();
                if (!open.empty()) open.back().hasChildren = true;
                continue;
            }
            if (at("<![CDATA[")) {
                const char* cs = fP + 9;
                const char* ce = cs;
                while (fEnd - ce >= 3 && !(ce[0] == ']' && ce[1] == ']' && ce[2] == '>')) ++ce;
                if (fEnd - ce < 3) {
                    fP = fEnd;
                    return syntaxError("DATA");
                }
                fP = ce + 3;
                // The position is already past the section, so text following a child is dropped
                // without being parsed as markup.
                if (open.back().hasChildren) continue;
                if (!textSeen) value.clear();
                // Set even when the section is empty: <w><![CDATA[]]></w> does report a value, the
                // empty string.
                textSeen = true;
                value.append(cs, ce);
                continue;
            }
            bool isComment = at("<!--");
            bool isPI = !isComment && at("<?");
            bool isElement = !isComment && !isPI && fP + 1 < fEnd && isNameStart(fP[1]);
            if (!isComment && !isPI && !isElement) return syntaxError("NAME");
            // Text in front of a child is discarded too, so in <a>x<b/>y</a> neither x nor y is
            // reported for a.
            if (textSeen) {
                textSeen = false;
                value.clear();
            }
            // Must be done before startTag() pushes the child, because open.back() is then the
            // child and no longer the parent. Comments and instructions set the mark as well.
            open.back().hasChildren = true;
            if (isComment) {
                if (!comment()) return false;
            } else if (isPI) {
                if (!instruction()) return false;
            } else if (!startTag(open)) {
                return false;
            }
        }
        return true;
    }

    const char* fBegin;
    const char* fP;
    const char* fEnd;
    reader* fSink;
    long fElements = 0;
    // Reused from token to token to save allocations. The reader receives pointers into these
    // strings, which the next token may overwrite, so it must copy what it wants to keep.
    std::string fName, fAttrName, fAttrValue, fText;
};

} // namespace

namespace {

bool isLatin1(const std::string& enc)
{
    return iequals(enc, "ISO-8859-1") || iequals(enc, "ISO8859-1") || iequals(enc, "ISO_8859-1") ||
           iequals(enc, "latin1") || iequals(enc, "latin-1");
}

bool isCp1252(const std::string& enc)
{
    return iequals(enc, "windows-1252") || iequals(enc, "cp1252");
}

// The bytes as they are when the grammar reads them unchanged (UTF-8 or
// ASCII without carriage returns, as nearly every score is): no copy made.
bool readsAsItIs(std::string_view text)
{
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    // A UTF-16 byte order mark, in either byte order, calls for decoding.
    if (text.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) return false;
    if (std::memchr(text.data(), '\r', text.size())) return false;
    const std::string enc = declaredEncoding(text);
    return !isLatin1(enc) && !isCp1252(enc);
}

} // namespace

// A byte order mark decides before the declaration does: the declared encoding is looked at only
// when there is no mark. Any encoding other than the Latin-1 and windows-1252 spellings is taken
// as UTF-8 already.
std::string DecodeXmlInput(const char* data, size_t size)
{
    const auto* u = reinterpret_cast<const unsigned char*>(data);
    std::string text;
    if (size >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
        text = utf16ToUtf8(u + 2, size - 2, u[0] == 0xFE);
    } else if (size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        text.assign(data + 3, size - 3);
    } else {
        text.assign(data, size);
        std::string enc = declaredEncoding(text);
        bool latin1 = isLatin1(enc);
        bool cp1252 = isCp1252(enc);
        if (latin1 || cp1252) {
            std::string out;
            out.reserve(text.size() + text.size() / 16);
            // Latin-1 bytes equal their code points: 0xE9 is U+00E9 and becomes C3 A9.
            // Windows-1252 differs only from 0x80 to 0x9F, hence the table for that range. The
            // loop variable is unsigned so that these comparisons work.
            for (unsigned char c : text) {
                if (c < 0x80)
                    out += char(c);
                else if (cp1252 && c < 0xA0)
                    AppendUtf8(out, Cp1252ToUnicode(c));
                else
                    AppendUtf8(out, c);
            }
            text.swap(out);
        }
    }
    // Makes each CR LF pair or lone CR one line feed: "a\r\nb\rc" becomes "a\nb\nc". Line numbers
    // in errors rely on this, as line() counts only line feeds.
    if (text.find('\r') != std::string::npos) {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                out += '\n';
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                out += text[i];
            }
        }
        text.swap(out);
    }
    return text;
}

} // namespace MusicXML2

// The buffer is not copied when it can be read as it is, so it must stay valid and unchanged until
// the call returns.
bool ParseXmlBuffer(const char* data, size_t size, reader* sink)
{
    std::string_view bytes(data, size);
    if (size >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (MusicXML2::readsAsItIs(bytes)) {
        MusicXML2::Parser parser(bytes, sink);
        return parser.Run();
    }
    std::string text;
    try {
        // Passes the whole buffer and not the shortened view: DecodeXmlInput must see a UTF-8 mark
        // to let it overrule a declared encoding.
        text = MusicXML2::DecodeXmlInput(data, size);
    } catch (const std::bad_alloc&) {
        sink->OnError("memory exhausted", 1);
        return false;
    }
    MusicXML2::Parser parser(text, sink);
    return parser.Run();
}

bool ParseXmlFile(const char* path, reader* sink)
{
    CFileBytes bytes;
    std::string error;
    if (!MusicXML2::ReadXmlFileBytes(path, bytes, error)) {
        // A file that cannot be read is reported on stderr; the reader gets no call at all.
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return ParseXmlBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), sink);
}

namespace MusicXML2 {

// Turns both kinds of failure into a message and a false return, so callers need no handlers for
// them. On success error is left as it was.
bool ReadXmlFileBytes(const char* path, CFileBytes& bytes, std::string& error)
{
    try {
        bytes = ReadFileBytes(path, kMaxScoreBytes);
        return true;
    } catch (const CFileException& e) {
        error = std::string("can't open file ") + e.what();
    } catch (const std::bad_alloc&) {
        error = std::string("can't open file ") + path + ": memory exhausted";
    }
    return false;
}

} // namespace MusicXML2
