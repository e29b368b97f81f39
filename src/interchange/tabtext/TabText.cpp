/*
 * Writes sections as plain tablature text for the typesetter. ExportTabFormat has WriteTabDocument
 * build the options, the title and the sections; WriteTabText goes through the systems of a
 * section, and WriteTabTextVoice turns their chords into lines. The part is that of the section's
 * current system, the voice is the active one in each system, and TabTextLeftOut makes the same
 * choice to name what was dropped. The signs and instrument comments must keep agreeing with
 * TabImport.cpp, which reads them back.
 */
#include "interchange/tabtext/TabText.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Version.h"

#include <algorithm>
#include <vector>

namespace {

// Indexed by the low three bits of the rhythm: 4 gives "2".
constexpr const char16_t* kRhythmSigns[8] = {u"W", u"w", u"0", u"1", u"2", u"3", u"4", u"5"};
// Indexed by the ornament's upper four bits, where 0 is no sign.
constexpr const char16_t* kHighOrnaments[7] = {nullptr, u"&`", u"&'", u"&#", u"&+", u"&*", u"&x"};

// The fret sign of a note, or empty when it has none. Letters past "z" would
// read as the typesetter's own punctuation, so they count as no sign.
CString FretSign(const CTabInstrument& tab, const nNotes& note)
{
    CString sign;
    if (!tab.GetFretText(note.pitch, note.course, sign)) return CString();
    for (char16_t ch : sign.str())
        if (ch > u'z') return CString();
    return sign;
}

// Bar lines that fail this test are written as ".bb.", so they come back from the importer as
// kDoubleBar.
bool IsPlainBarLine(const nChord& c)
{
    return c.flags == nChord::kBareBar || c.IsPlainBar();
}

} // namespace

CString CTabProperties::GetFlagsText() const
{
    static constexpr const char* kFlags[7] = {"", "\n-B ", "\n-F ", "\n-I ", "\n-T ", "\n-O ", ""};
    static constexpr const char* kLines[4] = {"", "\n-4 ", "\n-5 ", "\n-0 "};
    static constexpr const char* kStyles[4] = {"", "\n-D ", "\n-N ", "\n-n "};
    static constexpr const char* kSizes[5] = {"", "\n-R95 ", "\n-R9 ", "\n-R8 ", "\n-R "};
    // An index outside the table writes nothing, like the empty entries.
    auto pick = [](const auto& table, int i) {
        const int n = static_cast<int>(std::size(table));
        return i >= 0 && i < n ? table[i] : "";
    };
    CString text("\n-P ");
    if (baroque) text += "\n-b ";
    if (landscape) text += "\n-e ";
    if (forcePageBreaks) text += "\n-K\n";
    if (barNumbers) text += "\n-C ";
    if (printOnLines) text += "\n-i ";
    text += pick(kFlags, flags);
    text += pick(kLines, staveLines);
    text += pick(kStyles, styles);
    text += pick(kSizes, fontSize);
    // The importer looks for this option at the start of a line, so the line break before it
    // matters.
    if (italian) text += "\n-H ";
    return text;
}

// On entry sign must hold the bare fret sign, because a finger digit is placed before its last
// character.
void AppendTabOrnaments(const nNoteArray& notes, int course, CString& sign)
{
    const nNotes* note = notes.FindByCourse(course).first;
    if (!note || note->ornament == 0) return;
    const int low = note->ornament & 15;
    const int high = note->ornament >> 4;
    switch (low) {
    case 1: sign += u'.'; break;
    case 2: sign += u':'; break;
    case 4: sign += u'|'; break;
    case 6: sign += u"&^"; break;
    case 8:
    case 9:
    case 10:
    case 11:
        // Codes 8 to 11 are fingers 1 to 4: code 9 turns "12" into "1\22". An empty sign has no
        // last character to put the digit before.
        if (!sign.IsEmpty()) sign.Insert(sign.GetLength() - 1, CString(u'\\') + CString(char16_t(u'1' + low - 8)));
        break;
    default: break;
    }
    if (high >= 1 && high <= 6) sign += kHighOrnaments[high];
}

// Replaces line with the chord's text and its line break. A null chord returns 0 and leaves line
// alone.
int WriteChordTabText(const nChord* chord, const CTabInstrument& tab, CString& line, bool rhythmChanged)
{
    if (!chord) return 0;
    line = rhythmChanged ? CString(kRhythmSigns[chord->rhythm & 7]) : CString(u"x");
    if (chord->rhythm & nChord::kDot) line += u'.';
    const int lines = tab.GetLineCourses();
    for (int c = 0; c < lines; ++c) {
        const nNotes* note = chord->notes.FindByCourse(c).first;
        CString item = note && note->pitch ? FretSign(tab, *note) : CString();
        // The blank holds the place of a course without a note or a sign. The importer finds a
        // course by counting items, so leaving it out would shift the ones after it.
        if (item.IsEmpty()) {
            line += u' ';
            continue;
        }
        AppendTabOrnaments(chord->notes, c, item);
        line += item;
    }
    // The format has room for one bass, so the first note found below the staff lines is taken.
    const nNotes* bass = nullptr;
    for (const nNotes* n : chord->notes)
        if (n && n->course >= lines && n->course != nNotes::kInvalidCourse) {
            bass = n;
            break;
        }
    if (bass && bass->pitch) {
        // In styleFrench, courses 7 to 9 get one to three slashes before the sign: course 8 gives
        // "//".
        const CString sign = FretSign(tab, *bass);
        if (!sign.IsEmpty() && (tab.m_style & 7) == CTabInstrument::styleFrench && bass->course >= 7 &&
            bass->course <= 9)
            line += CString(u'/', bass->course - 6);
        line += sign;
    }
    line += u'\n';
    return 1;
}

int WriteTabTextVoice(const nChordArray& voice, CString& out, const CTabInstrument& tab, int& barCounter)
{
    // -1 matches no rhythm, so the first chord spells its own in full. Bar lines do not reset it,
    // and the importer carries the rhythm across them too.
    int previous = -1;
    for (const nChord* c : voice) {
        if (!c || c->Kind() == 2) continue;
        if (c->IsBarLine()) {
            // 37 is the character code of "%", passed in through %c. The counter is raised before
            // it is written: starting from 1, the first bar line announces bar 2.
            if (IsPlainBarLine(*c))
                out += CString::Formatted("b\n%cBar %d\n", 37, ++barCounter);
            else
                out += ".bb.\n";
            continue;
        }
        CString line;
        // Only the low four bits are compared, so a change in the tuplet bits alone still writes
        // "x".
        WriteChordTabText(c, tab, line, (c->rhythm & 15) != previous);
        out += line;
        previous = c->rhythm & 15;
    }
    return 1;
}

CString TabInstrumentComment(const CSystemArray& section)
{
    CString out;
    const CStaveArray* current = section.GetAt(section.m_currentSystem);
    const CInstrument* p = current->GetAt(current->m_currentPart);
    // Without a definition only the metre is written, and the importer keeps the template's
    // instrument.
    if (p->m_definition) {
        const CTabInstrument& tab = p->m_definition->m_tab;
        CString name = p->m_definition->GetName();
        // A line break in the name would end the comment early and leave the rest to be read as a
        // line of its own.
        name.Replace(u'\n', u' ');
        name.Remove(u'\r');
        out += CString::Formatted("%cInstrument = ", 37) + name + CString("\n");
        out += CString::Formatted("%cCourses = %d, %d on the lines, kind %d\n%cOpen =", 37, tab.GetCourseCount(),
                                  tab.GetLineCourses(), tab.m_style & 7, 37);
        // The pitches run from course 0 upwards, 23 above GetOpenPitch, on the same scale as a
        // note's pitch.
        for (int c = 0; c < tab.GetCourseCount(); ++c) out += CString::Formatted(" %d", tab.GetOpenPitch(c) + 23);
        out += u'\n';
    }
    out += CString::Formatted("%cMetre = %d/%d\n", 37, section.m_metreNumerator, section.m_metreDenominator);
    return out;
}

int WriteTabText(const CSystemArray& section, CString& out, bool forcePageBreaks)
{
    out += CString("\n{") + section.m_titleBlock.m_text + CString("}\n");
    // Comments the typesetter passes over, so that reading the file back
    // gives the instrument and metre it was written from.
    out += TabInstrumentComment(section);
    // One part serves the whole section, even where another system has a different current part.
    const int part = section.GetAt(section.m_currentSystem)->m_currentPart;
    // A page of no systems cannot be; it counts as one.
    const int perPage = section.PageStaves();
    // Shared by the systems, so bar numbers run on through the section and start again in the
    // next.
    int barCounter = 1;
    for (int i = 0; i < section.GetSize(); ++i) {
        // With four systems to a page, "p" comes before the fifth and the ninth (i = 4 and 8).
        if (forcePageBreaks && i > 0 && i % perPage == 0) out += "\np\n";
        // The importer starts a system at this heading and drops the "b" under it.
        out += CString::Formatted("\n%cLine no.%d ===============\nb\n", 37, i + 1);
        CInstrument* p = section.GetAt(i)->GetAt(part);
        // Ends the whole export; ExportTabFormat turns it into its error text.
        if (!p->m_definition) throw CInvalidArgException("part without an instrument definition");
        WriteTabTextVoice(p->m_activeVoice ? p->m_voice2 : p->m_voice1, out, p->m_definition->m_tab, barCounter);
    }
    out += CString::Formatted("Q\n{/}\n%cEnd of section\n", 37);
    return 1;
}

CString WriteTabDocument(const CPellarkDoc& doc, const CTabProperties& options)
{
    CString out = CString::Formatted("%cArdel Tolvane' tab format file\n%cThis file was automatically generated by "
                                     "Corvin version ",
                                     37, 37) +
                  CString(kProgramVersion) + CString(" for Windows\n\n");
    out += options.GetFlagsText();
    const CSystemArray* current = doc.GetCurrentSection();
    const CInstrumentDlg* definition = current->GetCurrentPartDefinition();
    // On reading back, the section's own title replaces this one.
    out += CString("\n\n{") + doc.m_settings.m_titleBlock.m_text + CString(" - ") +
           doc.m_settings.m_authorBlock.m_text + CString("}\n");
    out += CString::Formatted("%cTuning = ", 37) + (definition ? definition->m_tab.m_tuningText : CString()) +
           CString("\n\n-t\n-n\n\n\n");
    if (options.allSections) {
        for (const CSystemArray* s : doc.m_sections)
            if (s) {
                WriteTabText(*s, out, options.forcePageBreaks);
                out += "\np\n";
            }
    } else {
        WriteTabText(*current, out, options.forcePageBreaks);
    }
    out += CString::Formatted("\ne\n%cEnd of document", 37);
    return out;
}

// Walks the same part and voices as the writer and returns an empty string when its checks find
// nothing.
std::string TabTextLeftOut(const CPellarkDoc& doc, const CTabProperties& options)
{
    std::vector<std::string> parts;
    bool otherVoice = false, tuplets = false, unsigned_ = false;
    // An instrument met in several sections is named once.
    auto add = [&](const std::string& name) {
        if (std::find(parts.begin(), parts.end(), name) == parts.end()) parts.push_back(name);
    };
    auto look = [&](const CSystemArray& s) {
        const int part = s.GetAt(s.m_currentSystem)->m_currentPart;
        for (const CInstrumentDlg* d : s.m_definitions)
            if (d && d != s.GetAt(s.m_currentSystem)->GetAt(part)->m_definition) add(d->GetName().ToUtf8());
        for (const CStaveArray* system : s) {
            // The loop below looks at the voice the writer passes over; chords without notes there
            // do not count as a loss.
            const CInstrument* p = system->GetAt(part);
            for (const nChord* c : p->m_activeVoice ? p->m_voice1 : p->m_voice2)
                if (c && c->IsOrdinary() && !c->notes.IsEmpty()) otherVoice = true;
            if (!p->m_definition) continue;
            for (const nChord* c : p->m_activeVoice ? p->m_voice2 : p->m_voice1) {
                if (!c || !c->IsOrdinary()) continue;
                // The writer masks these bits off, so the chord is written with its plain value.
                if (c->rhythm & 0x70) tuplets = true;
                for (const nNotes* n : c->notes)
                    if (n && n->pitch && FretSign(p->m_definition->m_tab, *n).IsEmpty()) unsigned_ = true;
            }
        }
    };
    if (options.allSections) {
        for (const CSystemArray* s : doc.m_sections)
            if (s) look(*s);
    } else {
        look(*doc.GetCurrentSection());
    }
    std::vector<std::string> left;
    for (const std::string& name : parts)
        left.push_back("the part of " + (name.empty() ? "an unnamed instrument" : name));
    if (otherVoice) left.push_back("the other voice");
    if (tuplets) left.push_back("tuplet marks (their notes keep plain lengths)");
    if (unsigned_) left.push_back("notes that have no fret sign");
    if (left.empty()) return std::string();
    std::string text = "The tab format holds one voice of one part; not written: ";
    for (size_t i = 0; i < left.size(); ++i) text += (i ? ", " : "") + left[i];
    return text + ".";
}

bool ExportTabFormat(const CPellarkDoc& doc, const CTabProperties& options, const std::string& path, std::string* error,
                     std::string* leftOut)
{
    try {
        // The text is complete before path is touched, so an exception from the writer leaves an
        // existing file as it was.
        const std::string bytes = WriteTabDocument(doc, options).ToUtf8();
        WriteFileAtomically(path, bytes.data(), bytes.size());
        if (leftOut) *leftOut = TabTextLeftOut(doc, options);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}
