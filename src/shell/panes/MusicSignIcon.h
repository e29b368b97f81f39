#pragma once
// Icons of musical signs, drawn from the music font: the palettes' buttons
// and the command table's rows that name a sign ("smufl:E050").
#include "framework/gdi/GlyphService.h"

#include <QIcon>

#include <string>

// The sign of a SMuFL code point of the embedded music font, centred and
// scaled into a square of size pixels; a null icon when the font lacks it.
QIcon MusicSignIcon(char32_t codepoint, int size = 24);
// The sign a program font's character code draws (ornament tables store
// these); a null icon for a code the font does not have.
QIcon MusicCodeIcon(MusicFont font, int code, int size = 24);
// The icon a table row's icon column names: "smufl:HEX" a sign of the
// music font, anything else a theme icon.
QIcon CommandIcon(const std::string& name);
// A short label drawn as an icon, for a command that has no picture.
QIcon LabelIcon(const QString& label, int size = 24);
// The label of such an icon: the first letters of a one-word name, else
// the initials of the first three words ("To the next chord": "Ttn").
QString ShortLabel(const QString& name);
// The code point of a "smufl:HEX" name; 0 for any other.
char32_t SmuflCodepoint(const std::string& name);
