#pragma once
// Plain text put into RTF built by the program, and the body of a stored
// RTF document without its header groups.
#include "framework/core/CString.h"

// "\", "{" and "}" escaped; characters beyond ASCII as \uN? so that nothing
// is cut to its low byte; line feeds as \line.
CString EscapeRtf(const CString& text);
// What follows the header groups (font and colour tables, style sheet,
// information, generator, lists) of an RTF document, up to its closing
// brace; a text that is not RTF comes back escaped.
CString RtfBody(const CString& rtf);
