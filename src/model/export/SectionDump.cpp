/*
 * Builds the text dump of one section and keeps the state the text export shares. The heading goes
 * out first, then each definition's text through the installed writer, then the end text and a
 * closing line with a form feed. Titles, comments and end text pass through DumpWords on the way.
 * The writer and translator must be installed before a dump for them to have an effect.
 */
#include "model/export/SectionDump.h"

#include "framework/core/Files.h"

namespace {

InstrumentTextWriter& TextWriter()
{
    // A function-local static is built on first use, so an installer that runs during another
    // file's static initialisation still finds it ready.
    static InstrumentTextWriter writer;
    return writer;
}

TextWordsTranslator& WordsTranslator()
{
    static TextWordsTranslator translate;
    return translate;
}

} // namespace

void CTextDumpWriter::SaveTo(const std::string& utf8Path) const
{
    // GetUtf8 makes a new string at each call, so one copy is held for both the pointer and the
    // size.
    const std::string bytes = GetUtf8();
    WriteFileAtomically(utf8Path, bytes.data(), bytes.size());
}

int& TextExportLineCounter()
{
    static int counter = 0;
    return counter;
}

int& TextExportPageCounter()
{
    static int counter = 1;
    return counter;
}

void SetInstrumentTextWriter(InstrumentTextWriter writer)
{
    TextWriter() = std::move(writer);
}

void SetTextWordsTranslator(TextWordsTranslator translate)
{
    WordsTranslator() = std::move(translate);
}

CString DumpWords(const CString& text)
{
    return WordsTranslator() ? WordsTranslator()(text) : text;
}

void ExportSectionText(CSystemArray& s, CTextDumpWriter& out, const DumpPage& page)
{
    int& lines = TextExportLineCounter();
    // The instrument writer works from the linear voices, so they are rebuilt before it runs and
    // cleared only after the last definition.
    s.RebuildAllVoiceLists(0, 0);
    const CString title = DumpWords(s.m_titleBlock.m_text);
    out.Write(CString("[begin section]\nTitle: ") + title + CString("\n"));
    // The shared count follows the line breaks written: the heading takes 3 lines, or 4 with
    // comments.
    lines += 2;
    if (!s.m_commentsBlock.m_text.IsEmpty()) {
        out.Write(CString("Comments: ") + DumpWords(s.m_commentsBlock.m_text) + CString("\n"));
        lines += 1;
    }
    out.Write(
        CString::Formatted("Signature: %d/%d - Tempo: %d\n", s.m_metreNumerator, s.m_metreDenominator, s.TempoBpm()));
    lines += 1;
    // Calling an empty std::function would throw, so the writer is tested first.
    if (TextWriter())
        for (CInstrumentDlg* d : s.m_definitions)
            if (d) TextWriter()(s, *d, out, page);
    s.ClearVoiceLists();
    if (!s.m_endTextBlock.m_text.IsEmpty())
        out.Write(CString("[endtext]:\n") + DumpWords(s.m_endTextBlock.m_text) + CString("\n"));
    out.Write(CString("[end section: ") + title + CString("]\n") + CString(u'\f'));
    // The form feed has just ended the page, so the next text counts from its top.
    lines = 0;
}

CString DumpSection(CSystemArray& s, const DumpPage& page)
{
    CTextDumpWriter out;
    ExportSectionText(s, out, page);
    return out.GetText();
}
