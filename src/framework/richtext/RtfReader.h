#pragma once
// Reads RTF into a QTextDocument: the subset that the rich-edit control of
// the original platform wrote and that the program's own builders write.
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
// The bytes of an RTF file: its outermost group must be closed.
RtfReadResult ReadRtfBytes(std::string_view bytes, QTextDocument& doc);

// The document's text with paragraphs and table cells on lines of their own
// and without picture placeholders.
QString PlainText(const QTextDocument& doc);

} // namespace richtext
