#pragma once
// Writes a QTextDocument as RTF 1.x in plain ASCII: what the reader keeps
// (fonts, sizes, bold, italic, underline, strike, colours, alignment,
// indents, spacing, tabs, bullets, tables, page breaks, links, pictures).
#include <QString>

#include <string>

class QTextDocument;

namespace richtext {

std::string WriteRtf(const QTextDocument& doc);

// Text to paste into RTF built by hand: "\", "{" and "}" escaped, tabs and
// line breaks as control words, everything above ASCII as \uN with "?" as
// the fallback, so that nothing is cut to its low byte.
std::string EscapeRtfText(const QString& text);

} // namespace richtext
