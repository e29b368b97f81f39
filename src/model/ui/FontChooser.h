#pragma once
// The font dialog on the font records: the user picks a face, a size and a
// style; the record takes them only when the dialog ends with OK.
class dfLogFont;
class CNotationFont;
class QFont;
class QWidget;

// A text font (dfLogFont::ChooseFont): face, point size, weight, italic,
// underline, strike-out and the text colour ("Color..."). True after OK.
bool ChooseFont(dfLogFont& font, QWidget* parent = nullptr);
// A music or tablature font (CNotationFont::ChooseFont): face and point
// size, the glyph size following the size. True after OK.
bool ChooseFont(CNotationFont& font, QWidget* parent = nullptr);

// The font the dialog starts on for a record.
QFont DialogFont(const dfLogFont& font);
