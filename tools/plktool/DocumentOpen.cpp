/*
 * Opens, saves, visits and resaves documents for the commands and turns what the document reports
 * into a status and one line on standard error. The functions that read check the path first, so
 * that a bad one never reaches the document. A ToolPrompt then stands in for the message box while
 * the document works, and ReportOpen or ReportSave reads the outcome from it, so the prompt has to
 * live until the report is made. Reading by section falls back to reading whole when the document
 * asks for it.
 */
#include "DocumentOpen.h"

#include "Command.h"
#include "NewDocument.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include <cstdint>
#include <cstdio>
#include <vector>

namespace plktool {

ToolPrompt::ToolPrompt()
{
    SetPrompt(this);
}

// Clears the prompt instead of restoring an earlier one, so two of these must not overlap: the end
// of the inner one would leave the outer one unregistered.
ToolPrompt::~ToolPrompt()
{
    SetPrompt(nullptr);
}

// Each box is answered with OK, whatever buttons it offers, so that a command never waits for a
// user.
int ToolPrompt::MessageBox(const CString& text, const CString& caption, int)
{
    CString line = caption.IsEmpty() ? text : caption + ": " + text;
    line.Replace(u'\n', u' ');
    message = line.ToUtf8();
    return kAnswerOk;
}

namespace {

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    // The size test has to come first: for a string shorter than the tail the unsigned subtraction
    // would wrap, and compare would throw.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

CPellarkDoc& LastingDocument()
{
    // Held from a pointer that is never freed, so that a leak checker sees
    // the documents still reachable when the process ends.
    static auto* const kept = new std::vector<CPellarkDoc*>;
    // Each call adds another document. The vector holds pointers, so references handed out earlier
    // stay valid when it grows.
    kept->push_back(new CPellarkDoc);
    return *kept->back();
}

namespace {

// What the path is; the document's reader judges the size. 1 with the
// reason printed.
int CheckPath(const std::string& path)
{
    try {
        CheckInputFile(path, SIZE_MAX);
    } catch (const CFileException& e) {
        return Fail(e.what());
    }
    return 0;
}

// The end of an open that succeeded (ok) or not, as the tool says it.
int ReportOpen(const std::string& path, const CPellarkDoc& doc, bool ok, const ToolPrompt& prompt)
{
    if (!ok) {
        const std::string& why = prompt.message;
        if (why.empty()) return Fail(path + ": cannot be read");
        // The path goes in front only where the message does not already name it.
        return Fail(why.find(path) == std::string::npos ? path + ": " + why : why);
    }
    // Every warning of the open, on the one line.
    std::string warnings;
    // Two warnings A and B come out as "path: A; B". The prompt's message is used only when the
    // document has listed none.
    for (const LoadMessage& m : doc.LoadMessages()) {
        CString line = m.caption.IsEmpty() ? m.text : m.caption + ": " + m.text;
        line.Replace(u'\n', u' ');
        warnings += (warnings.empty() ? "" : "; ") + line.ToUtf8();
    }
    if (warnings.empty()) warnings = prompt.message;
    // The line names the file, whatever the first warning says.
    if (!warnings.empty() && warnings.rfind(path + ":", 0) != 0) warnings = path + ": " + warnings;
    if (!warnings.empty()) {
        std::fprintf(stderr, "plktool: %s\n", warnings.c_str());
        return 2;
    }
    return 0;
}

int ReportSave(const std::string& path, const ToolPrompt& prompt)
{
    return Fail(prompt.message.empty() ? path + ": cannot be written" : prompt.message);
}

} // namespace

int OpenDocument(const std::string& path, CPellarkDoc& doc, bool templates)
{
    if (CheckPath(path)) return 1;
    ToolPrompt prompt;
    bool ok;
    if (templates && EndsWith(path, ".pkt")) {
        doc.DeleteContents();
        ok = doc.LoadTemplate(path);
    } else {
        ok = doc.OnOpenDocument(path);
    }
    return ReportOpen(path, doc, ok, prompt);
}

int SaveDocument(CPellarkDoc& doc, const std::string& path)
{
    ToolPrompt prompt;
    if (!doc.OnSaveDocument(path)) return ReportSave(path, prompt);
    return 0;
}

int VisitDocument(const std::string& path, CPellarkDoc& doc, const CPellarkDoc::SectionVisit& visit)
{
    if (CheckPath(path)) return 1;
    ToolPrompt prompt;
    const CPellarkDoc::SectionRead read = doc.ReadBySection(path, visit);
    if (read != CPellarkDoc::SectionRead::wholeOnly)
        return ReportOpen(path, doc, read == CPellarkDoc::SectionRead::read, prompt);
    const bool ok = doc.OnOpenDocument(path);
    // After a whole read the sections are still in the document, so they are visited from there,
    // and only if the open succeeded.
    if (ok)
        for (int i = 0; i < doc.m_sections.GetSize(); ++i) visit(*doc.m_sections.GetAt(i), i);
    return ReportOpen(path, doc, ok, prompt);
}

int ResaveDocument(const std::string& in, const std::string& out, CPellarkDoc& doc)
{
    if (CheckPath(in)) return 1;
    CPellarkDoc::SectionRead read;
    {
        // This prompt ends with the block, because OpenDocument and SaveDocument below each
        // register their own.
        ToolPrompt prompt;
        read = doc.ResaveBySection(in, out);
        if (read == CPellarkDoc::SectionRead::unsaved) return ReportSave(out, prompt);
        if (read != CPellarkDoc::SectionRead::wholeOnly)
            return ReportOpen(in, doc, read == CPellarkDoc::SectionRead::read, prompt);
    }
    const int status = OpenDocument(in, doc);
    // Only a refusal stops the save. A document opened with warnings, status 2, is still written,
    // and the 2 is returned once the save has succeeded.
    if (status == 1 || SaveDocument(doc, out) != 0) return 1;
    return status;
}

void PrintImportedSection(CSystemArray& section)
{
    // The bars have to be numbered first, as the count below is taken from the last system's next
    // number. With a next number of 13 and an offset of 4 it is 9; a section without systems has
    // 0.
    section.NumberBars(0);
    const CStaveArray* last = section.IsEmpty() ? nullptr : section.GetSystem(section.GetSize() - 1);
    const int bars = last ? last->m_bars.m_nextNumber - section.m_barNumberOffset : 0;
    std::printf("section: %s\n", section.m_titleBlock.m_text.ToUtf8().c_str());
    std::printf("  metre: %d/%d\n  systems: %d\n  bars: %d\n", section.m_metreNumerator, section.m_metreDenominator,
                section.GetSize(), bars);
    for (int d = 0; d < section.m_definitions.GetSize(); ++d) {
        // The index d pairs a definition with the staff at the same place in each system. An empty
        // slot prints nothing but keeps its number, so the instruments after it are not
        // renumbered.
        const CInstrumentDlg* def = section.m_definitions.GetAt(d);
        if (!def) continue;
        // Adds up notes, not chords, over all voices of this staff in every system: an ordinary
        // chord of three notes adds 3. Systems with fewer staves are passed over.
        long notes = 0;
        for (CStaveArray* system : section)
            if (system && d < system->GetSize() && system->GetAt(d))
                for (nChordArray* v : system->GetAt(d)->m_voices.voices)
                    for (const nChord* c : *v)
                        if (c && c->IsOrdinary()) notes += c->notes.GetSize();
        std::printf("  instrument %d: %s\n    tuning: %s\n    notes: %ld\n", d + 1, def->GetName().ToUtf8().c_str(),
                    def->m_tab.m_tuningText.ToUtf8().c_str(), notes);
    }
}

} // namespace plktool
