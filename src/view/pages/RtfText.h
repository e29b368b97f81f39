#pragma once
// Plain text put into RTF built by the program, the body of a stored RTF
// document without its header groups, and rich texts measured and printed
// page by page.
#include "framework/core/CString.h"

// "\", "{" and "}" escaped; characters beyond ASCII as \uN? so that nothing
// is cut to its low byte; line feeds as \line.
CString EscapeRtf(const CString& text);
// What follows the header groups (font and colour tables, style sheet,
// information, generator, lists) of an RTF document, up to its closing
// brace; a text that is not RTF comes back escaped.
CString RtfBody(const CString& rtf);

class CDC;
class CRTFPreface;

// Pages the text takes on the page of the print job (a page built from the
// active page settings' paper when no job runs); 0 for no text.
int MeasureRtfForPrinter(CRTFPreface& text);
// Prints the text's current page on the device; returns the page count.
int PrintRtfPage(CRTFPreface& text, CDC& dc);
// A small RTF document: a bold centred title, then the body.
void FormatRtfTitleAndText(CRTFPreface& preface, const CString& title, const CString& body);
// Appends a bulleted "Section N: title" line and the section's text; returns
// the number of such lines.
int AppendRtfBulletLine(CRTFPreface& list, const CString& sectionRtf, const CString& title, int index);
