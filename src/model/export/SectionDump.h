#pragma once
// The plain-text dump of a section: heading, each instrument's tablature
// text, the end text and a closing line with a form feed. The text is kept
// as UTF-16 and saved as UTF-8, whatever the locale.
#include "model/score/Score.h"

#include <functional>
#include <string>

// Text collected for one export file.
class CTextDumpWriter {
public:
    void Write(const CString& text) { m_text += text; }
    const CString& GetText() const { return m_text; }
    std::string GetUtf8() const { return m_text.ToUtf8(); }
    // Raises on failure like WriteFileAtomically.
    void SaveTo(const std::string& utf8Path) const;

private:
    CString m_text;
};

// The Braille page that the text export breaks lines and pages by.
struct DumpPage {
    int columns = 40;
    int lines = 25;
};

// The lines written so far on the current page, shared with the document's
// text export, and the number of that page.
int& TextExportLineCounter();
int& TextExportPageCounter();

// One definition's tablature text, written from its linear voices; the
// plain-text tablature writer installs it. Without one the instruments
// write nothing.
using InstrumentTextWriter = std::function<void(CSystemArray&, CInstrumentDlg&, CTextDumpWriter&, const DumpPage&)>;
void SetInstrumentTextWriter(InstrumentTextWriter writer);

// The document's own words (titles, names, texts) as the export writes them;
// the Braille writer installs its translation. Without one they stay as typed.
using TextWordsTranslator = std::function<CString(const CString&)>;
void SetTextWordsTranslator(TextWordsTranslator translate);
CString DumpWords(const CString& text);

void ExportSectionText(CSystemArray& section, CTextDumpWriter& out, const DumpPage& page = DumpPage());
// One section's dump as text.
CString DumpSection(CSystemArray& section, const DumpPage& page = DumpPage());
