#pragma once
// Reads RTF into a QTextDocument, or into its plain text alone: the subset
// that the rich-edit control of the original platform wrote and that the
// program's own builders write.
#include <QString>

#include <string>
#include <string_view>

class QTextDocument;

namespace richtext {

struct RtfReadResult {
    bool ok = false;
    QString error; // one line, empty when ok
};

// Whether the text may end with groups still open: the program's own texts
// (a table of contents) end so, files never do.
enum class RtfEnd { MayStayOpen, MustClose };

// Stored RTF is a wide string holding one byte per character (0..255, read in
// the text's code page); characters above 255 are taken as they are, so that
// text pasted into RTF by a builder is not cut to its low byte.
// The document is cleared first. Missing final "}" are tolerated (unless
// end says otherwise) but not a text that ends before any of its content;
// a text refused as truncated leaves the document empty.
// The text is read as one edit: a document with a layout is laid out once.
RtfReadResult ReadRtf(std::u16string_view text, QTextDocument& doc, RtfEnd end = RtfEnd::MayStayOpen);
// The bytes of an RTF file as stored RTF, a byte a character.
std::u16string RtfFromBytes(std::string_view bytes);
// The bytes of an RTF file: its outermost group must be closed.
RtfReadResult ReadRtfBytes(std::string_view bytes, QTextDocument& doc);

// The text alone, as PlainText gives it of the document that ReadRtf or
// ReadRtfBytes makes of the same RTF (and with the same results), without
// building a document: time and memory grow with the text. plain is empty
// when the text is refused.
RtfReadResult ReadRtfText(std::u16string_view text, QString& plain, RtfEnd end = RtfEnd::MayStayOpen);
RtfReadResult ReadRtfBytesText(std::string_view bytes, QString& plain);

// The document's text with paragraphs and table cells on lines of their own
// and without picture placeholders.
QString PlainText(const QTextDocument& doc);

} // namespace richtext
