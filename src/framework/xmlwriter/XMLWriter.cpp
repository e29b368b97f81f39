/*
 * Builds an indented XML document as UTF-8 text, either streamed to a file or held whole in
 * memory. Open or OpenInMemory must come first, since Put drops text while neither target is set.
 * Attributes are queued and go to whichever element is written next, so they are added before
 * their element. A stack of open names drives the indentation and supplies the end tags. Write
 * errors are remembered along the way and reported by Close, which adds no end tags itself;
 * CloseAllElements has to run before it.
 */
#include "framework/xmlwriter/XMLWriter.h"

#include "framework/core/Unicode.h"

namespace {

// Bytes gathered before a file write; in memory mode the buffer grows without being emptied.
constexpr size_t kFlushSize = 1 << 16;

// XML 1.0 has no place for most control characters, not even as references.
bool IsXmlChar(char32_t c)
{
    // The gaps leave out the surrogates D800 to DFFF and the noncharacters FFFE and FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Used for element and attribute names, which get the same escaping as values.
std::string Utf8(const CString& s)
{
    return XMLWriter::EscapeAttribute(s);
}

} // namespace

XMLWriter::~XMLWriter()
{
    // The result is lost here; a caller that must know whether the file was written calls Close
    // itself.
    Close();
}

bool XMLWriter::Open(const std::string& utf8Path)
{
    Close();
    m_file = std::fopen(utf8Path.c_str(), "wb");
    if (!m_file) return false;
    m_failed = false;
    m_buffer.clear();
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
    return true;
}

void XMLWriter::OpenInMemory()
{
    Close();
    m_inMemory = true;
    m_failed = false;
    m_buffer.clear();
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
}

bool XMLWriter::Close()
{
    // Repeated calls, and calls in memory mode, end here; the former give the first result again.
    if (!m_file) return !m_failed;
    Flush();
    // fclose can fail on data the C library still held, so its result counts as well.
    if (std::fclose(m_file) != 0) m_failed = true;
    m_file = nullptr;
    return !m_failed;
}

void XMLWriter::Flush()
{
    if (!m_file || m_buffer.empty()) return;
    // A short write sets m_failed for good until the next successful open; the buffer is emptied
    // regardless, so nothing is written twice.
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) m_failed = true;
    m_buffer.clear();
}

void XMLWriter::Put(const std::string& s)
{
    if (!m_file && !m_inMemory) return;
    m_buffer += s;
    if (m_file && m_buffer.size() >= kFlushSize) Flush();
}

void XMLWriter::PutTabs(int n)
{
    if (n > 0) Put(std::string(static_cast<size_t>(n), '\t'));
}

std::string XMLWriter::EscapeText(const CString& text)
{
    std::string out;
    bool leading = true;
    ForEachCodePoint(text.str(), [&](char32_t c) {
        // Each line break character becomes one blank, so CR LF gives two. Blanks at the start are
        // dropped: LF, blank, "a", LF, "b" comes out as "a b".
        if (c == '\r' || c == '\n') c = ' ';
        if (leading && c == ' ') return;
        leading = false;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (IsXmlChar(c)) AppendUtf8(out, c);
        }
    });
    return out;
}

std::string XMLWriter::EscapeAttribute(const CString& value)
{
    std::string out;
    ForEachCodePoint(value.str(), [&](char32_t c) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // A reader would turn these into blanks unless they are references.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (IsXmlChar(c)) AppendUtf8(out, c);
        }
    });
    return out;
}

void XMLWriter::AddAttribute(const CString& name, const CString& value)
{
    m_attributes.Add(name, value);
}

void XMLWriter::AddIntAttribute(const CString& name, int value)
{
    m_attributes.Add(name, CString::Formatted("%d", value));
}

std::string XMLWriter::PendingAttributes()
{
    std::string s;
    for (const XMLAttribute* a : m_attributes) {
        s += Utf8(a->m_name);
        s += "=\"";
        s += EscapeAttribute(a->m_value);
        s += "\" ";
    }
    // Emptied so that the next element doesn't repeat them.
    m_attributes.RemoveAll();
    return s;
}

void XMLWriter::OpenElement(const CString& name)
{
    // Pushed before indenting, so the outermost element stands at one tab and its child at two.
    m_stack.Add(name);
    // The parent's start tag still lacks its line end; text may have followed it on that line.
    if (m_startTagOpen) Put("\n");
    PutTabs(m_stack.GetSize());
    const std::string tag = Utf8(name);
    if (m_attributes.IsEmpty())
        Put("<" + tag + ">");
    else
        Put("<" + tag + " " + PendingAttributes() + ">");
    m_startTagOpen = true;
}

void XMLWriter::OpenElementWithAttribute(const CString& element, const CString& attribute, const CString& value)
{
    AddAttribute(attribute, value);
    OpenElement(element);
}

void XMLWriter::CloseElement(const CString& expected)
{
    if (m_stack.IsEmpty()) {
        Put("<!--Error in closing node list sequence: stack empty!-->");
        return;
    }
    const CString innermost = m_stack.GetAt(m_stack.GetUpperBound());
    // A mismatch only leaves a comment in the output; the innermost element is closed, whatever
    // name was expected.
    if (!expected.IsEmpty() && expected != innermost) {
        std::string a = Utf8(innermost), b = Utf8(expected);
        Put("\n<!-- Mismatched closing labels: " + a + " #Expecting " + b + "-->\n");
    }
    // After a child the end tag has a line of its own and needs tabs; otherwise it follows the
    // text directly. The name is still on the stack, so the depth equals that of the start tag.
    if (!m_startTagOpen) PutTabs(m_stack.GetSize());
    Put("</" + Utf8(innermost) + ">\n");
    m_lastClosed = innermost;
    m_stack.RemoveAt(m_stack.GetUpperBound());
    m_startTagOpen = false;
}

void XMLWriter::CloseAllElements()
{
    while (!m_stack.IsEmpty()) CloseElement();
}

void XMLWriter::WriteElement(const CString& name, const CString& text)
{
    OpenElement(name);
    Put(EscapeText(text));
    CloseElement();
}

void XMLWriter::WriteIntElement(const CString& name, int value)
{
    WriteElement(name, CString::Formatted("%d", value));
}

void XMLWriter::WriteEmptyElement(const CString& name)
{
    // Nothing is pushed, so the depth is that of the enclosing element.
    PutTabs(m_stack.GetSize());
    Put("<" + Utf8(name) + " " + PendingAttributes() + " />\n");
}

void XMLWriter::WriteFontElement(const CString& name, const XMLFontInfo& font)
{
    AddAttribute(u"face", font.face);
    AddIntAttribute(u"size", font.size);
    AddAttribute(u"weight", font.weight);
    AddAttribute(u"style", font.italic ? u"italic" : u"normal");
    if (font.underline) AddAttribute(u"underline", u"single");
    AddAttribute(u"charset", font.charset);
    AddAttribute(u"family", font.family);
    // Two hex digits each for red, green and blue: 255, 128, 0 gives "#FF8000".
    AddAttribute(u"color", CString::Formatted("#%02X%02X%02X", GetRValue(font.color), GetGValue(font.color),
                                              GetBValue(font.color)));
    WriteEmptyElement(name);
}

void XMLWriter::WriteWordsDirection(const CString& text, const CString& placement, int defaultY, int fontSize,
                                    const CString& fontStyle)
{
    if (!placement.IsEmpty()) AddAttribute(u"placement", placement);
    OpenElement(u"direction");
    OpenElement(u"direction-type");
    // Queued only now, after both outer elements have taken their attributes, so that these land
    // on the words element.
    AddIntAttribute(u"default-y", defaultY);
    AddIntAttribute(u"font-size", fontSize);
    if (!fontStyle.IsEmpty()) AddAttribute(u"font-style", fontStyle);
    WriteElement(u"words", text);
    CloseElement(u"direction-type");
    CloseElement(u"direction");
}

void XMLWriter::WriteRaw(const std::string& utf8)
{
    // Neither escaped nor indented, and the element stack doesn't learn of tags in it; the caller
    // must pass balanced, well-formed UTF-8.
    Put(utf8);
}
