/*
 * Turns a section's voices into ASCII Braille and saves them as one text file. ExportBraille sets
 * the shared line and page counters, writes the title line and hands the section to the dump,
 * which reaches WriteTextDump through the installed writer; WriteBrailleTab then walks one voice
 * and sends its pieces through a BrailleSink. The sink tracks the column itself, while the line
 * and page counters are global and outlive it, so they must be set before a dump starts. Failures
 * below ExportBraille travel as exceptions until it catches them.
 */
#include "interchange/braille/BrailleTab.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Version.h"

#include "framework/core/LoadedLibrary.h"

#include <liblouis/liblouis.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

// Indexed by the low three bits of a rhythm value, so the table needs its full eight entries.
constexpr const char* kValueSigns[8] = {",b", ",w", ",h", ",q", ",e", ",s", ",t", ",y"};

// Where the text stands: the column on the current line, and the shared
// line-on-page and page counters of the export.
class BrailleSink {
public:
    BrailleSink(CTextDumpWriter& out, int pageLength) : m_out(out), m_pageLength(pageLength) {}
    void Write(const CString& text) { m_out.Write(text); }
    // Leaves the column alone; LineBreak and Heading clear it themselves.
    void PageFeed()
    {
        m_out.Write(CString(u'\f'));
        ++TextExportPageCounter();
        TextExportLineCounter() = 0;
    }
    void LineBreak()
    {
        m_out.Write(CString(u'\n'));
        column = 0;
        // With a page length of 25 the feed comes when the count reaches 25, and counting starts
        // again from 0.
        if (++TextExportLineCounter() > m_pageLength - 1) PageFeed();
    }
    int column = 0;
    int pageLength() const { return m_pageLength; }

private:
    CTextDumpWriter& m_out;
    int m_pageLength;
};

// Takes the upper four bits of a note's ornament byte; a value without a sign gives an empty
// prefix, so the note is still written.
CString OrnamentPrefix(int high)
{
    switch (high) {
    case 1: return ">='";
    case 2: return ">+'";
    case 3: return ">%'";
    case 4: return ">x'";
    case 11: return ">59'";
    case 12: return "@";
    case 13: return ">_8'";
    default: return CString();
    }
}

// Takes the lower four bits of the same byte; the sign follows the course letter.
CString OrnamentSign(int low)
{
    switch (low) {
    case 1: return "'";
    case 2: return "2";
    case 3: return "l";
    case 8: return ".a";
    case 9: return ".b";
    case 10: return ".l";
    case 11: return ".1";
    default: return CString();
    }
}

// Value, dot and tuplet: the timing pass keeps a flag-group mark above
// them, which is no rhythm a reader needs to be told of.
int BrailleRhythm(const nChord& c)
{
    return c.rhythm & 0xFF;
}

// Value 3 with the dot bit gives ",q'"; a bit set in 0xF0 puts "2" in front.
CString RhythmText(int rhythm)
{
    CString text;
    if (rhythm & 0xF0) text += u'2';
    text += kValueSigns[rhythm & 7];
    if (rhythm & nChord::kDot) text += u'\'';
    return text;
}

// The number a numbered fret sign begins with. Signs without one (the
// letters some styles use for frets 10 to 12) give the fret itself.
int LeadingNumber(const CString& sign, int fret)
{
    // The digits are counted apart from the number, so that a sign "0" gives 0 and not the
    // fallback. "12" gives 12, and a letter gives the fret passed in.
    int n = 0, digits = 0;
    for (char16_t ch : sign.str()) {
        if (ch < u'0' || ch > u'9') break;
        n = n * 10 + (ch - u'0');
        ++digits;
    }
    return digits ? n : fret;
}

void Heading(BrailleSink& sink, int& lineNumber, int barNumber)
{
    const CString line = BrailleDigits(lineNumber++);
    const CString bar = BrailleDigits(barNumber);
    const CString page = BrailleDigits(TextExportPageCounter());
    // A reference to the shared counter, so the reset inside PageFeed shows here and the heading
    // is counted from 0 on the new page.
    int& onPage = TextExportLineCounter();
    // The heading needs a separating line break and its own line. With 25 lines a page, a count of
    // 24 or more starts a new page in place of the break.
    if (onPage > sink.pageLength() - 2) {
        sink.PageFeed();
    } else {
        sink.Write(CString(u'\n'));
        ++onPage;
    }
    sink.Write(CString("\t,l#") + line + CString(" ,b#") + bar + CString(" ,p#") + page + CString("\n"));
    ++onPage;
    sink.column = 0;
    if (onPage > sink.pageLength() - 1) sink.PageFeed();
}

// Uncontracted Unified English Braille: titles and names are often in other
// languages, which contractions would garble.
constexpr const char* kWordsTable = "en-ueb-g1.ctb";

// The Braille library is loaded for the first words it translates.
decltype(&::lou_translateString) TranslateString()
{
    // The static keeps the function for later calls. If loading raises, it stays unset and the
    // next call tries again.
    static const auto translate = [] {
        const CLoadedLibrary louis(CORVIN_LOUIS_SONAME, "the Braille library");
        return reinterpret_cast<decltype(&::lou_translateString)>(louis.Symbol("lou_translateString"));
    }();
    return translate;
}

// One line of words through liblouis, grown until the whole line fits.
CString TranslateLine(const std::u16string& line)
{
    std::vector<widechar> in;
    in.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        char32_t ch = line[i];
        // Joins a surrogate pair into one code point, so that it is translated as one character:
        // D83D DE00 becomes 0x1F600. An unpaired half is passed on as it is.
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] < 0xE000)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (line[++i] - 0xDC00);
        in.push_back(static_cast<widechar>(ch));
    }
    std::vector<widechar> out(in.size() * 4 + 64);
    for (;;) {
        // Both lengths are read and overwritten by the call, so they are set afresh on each pass.
        int inLength = static_cast<int>(in.size());
        int outLength = static_cast<int>(out.size());
        if (!TranslateString()(kWordsTable, in.data(), &inLength, out.data(), &outLength, nullptr, nullptr, 0))
            throw std::runtime_error(std::string("cannot translate the words into Braille (liblouis table ") +
                                     kWordsTable + ")");
        // liblouis reports how much input it consumed. Less than the whole line means the output
        // was full, so the buffer doubles and the line is translated again from its start.
        if (inLength >= static_cast<int>(in.size())) {
            out.resize(outLength);
            break;
        }
        out.resize(out.size() * 2);
    }
    CString text;
    for (widechar ch : out) {
        // The cells above the lowercase letters as the music writes them,
        // in the 64-character form ("^" rather than "~").
        if (ch >= 0x60 && ch < 0x80 && (ch < u'a' || ch > u'z')) ch -= 0x20;
        if (ch < 0x80) {
            text += static_cast<char16_t>(ch);
        } else {
            // Never a raw character: the table's own escape form.
            char escape[16];
            std::snprintf(escape, sizeof escape, "'\\x%04x'", static_cast<unsigned>(ch));
            text += CString(escape);
        }
    }
    return text;
}

} // namespace

// Line ends are kept out of the translation and put back between the lines, so "a", an empty line
// and "b" remain three lines.
CString BrailleWords(const CString& words)
{
    const std::u16string& s = words.str();
    CString text;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find(u'\n', start);
        const std::u16string line = s.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!line.empty()) text += TranslateLine(line);
        if (end == std::u16string::npos) break;
        text += u'\n';
        start = end + 1;
    }
    return text;
}

CString BrailleDigits(int n)
{
    const std::string digits = std::to_string(n);
    CString text;
    // A minus sign is kept, so -12 gives "-ab".
    for (char d : digits) text += d == '0' ? u'j' : d == '-' ? u'-' : static_cast<char16_t>(u'a' + (d - '1'));
    return text;
}

CString GetBrailleNotesText(const nNoteArray& notes, const CTabInstrument& tab)
{
    const int courses = std::min(tab.GetCourseCount(), 16);
    const int lines = tab.GetLineCourses();
    const int style = tab.m_style & 7;
    const bool numbered = style == 1 || style == 2;
    CString text;
    for (int c = 0; c < courses; ++c) {
        const nNotes* note = notes.FindByCourse(c).first;
        if (!note) continue;
        // Open pitch 40 and stored pitch 66 give fret 3. The result serves only as the fallback
        // for numbered signs that have no digits.
        const int fret = note->pitch - tab.GetOpenPitch(c) - 23;
        CString group;
        // Courses past the staff lines carry no fret sign in numbered styles: with six lines, the
        // seventh course gives "#j.g".
        if (numbered && c >= lines) {
            // A bass course is played open.
            group = CString("#j.") + BrailleDigits(c + 1);
        } else {
            CString sign;
            // One note without a sign discards the groups built so far, and "!" stands for the
            // whole chord.
            if (!tab.GetFretText(note->pitch, c, sign)) return "!";
            group = numbered ? CString("#") + BrailleDigits(LeadingNumber(sign, fret)) : CString(";") + sign;
            // Fret 3 on the first course reads "#c.a" in a numbered style; other styles put ";"
            // and the sign itself before the dot.
            group += CString(".") + BrailleDigits(c + 1);
        }
        group += OrnamentSign(note->ornament & 15);
        const int marking = note->fingering & 15;
        if (marking == 1 || marking == 2 || marking == 5 || marking == 6) group += u'-';
        // The order in the text is ornament prefix, slash, group with its ornament sign, then
        // dash.
        text += OrnamentPrefix(note->ornament >> 4);
        if (marking == 8) text += u'/';
        text += group;
    }
    return text;
}

void WriteBrailleTab(CTextDumpWriter& out, const nChordArray& voice, const CTabInstrument& tab, int pageLength,
                     int lineWidth)
{
    BrailleSink sink(out, pageLength);
    int barNumber = 1;
    int lineNumber = 2;
    // No rhythm is negative, so the first chord always gets its sign. Later chords get one only
    // when the rhythm changes, across bars and line breaks too.
    int previousRhythm = -1;
    for (const nChord* c : voice) {
        if (!c) continue;
        // Bar and repeat signs are written without a width test, so a line they pushed past the
        // width ends here.
        if (sink.column > lineWidth) sink.LineBreak();
        if (c->IsContinuationBar()) {
            Heading(sink, lineNumber, barNumber);
        } else if (c->IsBarLine() && (c->flags & 0x80)) {
            static constexpr const char* kRepeats[4] = {"<2 ", "<7 ", "<l ", "<k' "};
            const int style = (c->flags >> 4) & 7;
            if (style < 4) {
                sink.Write(kRepeats[style]);
                sink.column += style == 3 ? 4 : 3;
            } else {
                sink.column += 3;
            }
        } else if (c->IsBarLine() && c->SubKind() == 0) {
            sink.Write("l ");
            sink.column += 2;
            // The next heading shows this number; repeat signs and continuation bars do not raise
            // it.
            ++barNumber;
        } else if (c->IsOrdinary()) {
            CString rhythm;
            if (BrailleRhythm(*c) != previousRhythm) {
                previousRhythm = BrailleRhythm(*c);
                rhythm = RhythmText(previousRhythm);
            }
            const CString group = rhythm + GetBrailleNotesText(c->notes, tab) + CString(u' ');
            // Tested before writing, so a chord is not split. With width 40 and column 35, the
            // five characters of "#c.a " already move to the next line.
            if (sink.column + group.GetLength() >= lineWidth) sink.LineBreak();
            sink.Write(group);
            sink.column += group.GetLength();
        }
    }
}

void WriteTextDump(CSystemArray&, CInstrumentDlg& d, CTextDumpWriter& out, const DumpPage& page)
{
    int& lines = TextExportLineCounter();
    // Counts lines that are already written, so a page feed can only follow them.
    auto countLines = [&](int n) {
        lines += n;
        if (lines > page.lines - 1) {
            out.Write(CString(u'\f'));
            ++TextExportPageCounter();
            lines = 0;
        }
    };
    if (!d.GetName().IsEmpty()) {
        out.Write(CString("Section: ") + DumpWords(d.GetName()) + CString("\n"));
        countLines(1);
    }
    out.Write(CString("Instrument: ") + DumpWords(d.GetName()) + CString("\nTuning: ") + d.m_tab.m_tuningText +
              CString("\n[begin tab]\n"));
    // Added without the page test, so no feed comes between these opening lines and the tab.
    lines += 3;
    // One voice is written: the first, or the second when the first is empty.
    const nChordArray& voice = d.m_voice1.IsEmpty() ? d.m_voice2 : d.m_voice1;
    if (voice.IsEmpty()) {
        out.Write("No tablature data available\n");
        return;
    }
    WriteBrailleTab(out, voice, d.m_tab, page.lines, page.columns);
    out.Write("\n[end tab]\n");
    countLines(2);
}

void InstallBrailleTextWriter()
{
    SetInstrumentTextWriter(WriteTextDump);
}

namespace {
// The initialiser runs for its side effect, installing the writer as the library loads.
const bool kInstalled = (InstallBrailleTextWriter(), true);
} // namespace

bool ExportBraille(CPellarkDoc& doc, const std::string& path, const DumpPage& page, std::string* error)
{
    InstallBrailleTextWriter();
    // The words go into Braille for this file only: the tool's dump shows
    // them as typed.
    struct WordsInBraille {
        // The destructor clears the translator on each way out, including the error return.
        WordsInBraille() { SetTextWordsTranslator(BrailleWords); }
        ~WordsInBraille() { SetTextWordsTranslator(nullptr); }
    } words;
    try {
        CSystemArray* section = doc.GetCurrentSection();
        const std::string stem = doc.GetPathName().empty() ? std::string("Untitled")
                                                           : std::filesystem::path(doc.GetPathName()).stem().string();
        CTextDumpWriter out;
        // This line is written outside the dump, so the file name is translated here directly.
        out.Write(CString("Corvin file: ") + BrailleWords(CString::FromUtf8(stem)) + CString(".plk [V:") +
                  CString(kProgramVersion) + CString("]\n"));
        // Starts at 1 because the title line is already written. Both counters still hold the
        // values of an earlier dump until set here.
        TextExportLineCounter() = 1;
        TextExportPageCounter() = 1;
        ExportSectionText(*section, out, page);
        // Saving comes last, so an exception while the text is built leaves the target file
        // untouched.
        out.SaveTo(path);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}
