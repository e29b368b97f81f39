/*
 * Prints an opened document to standard output, either as one JSON object or as a text dump
 * section by section. The JSON is built by hand in a single string: JsonSection writes a section's
 * heading values and instruments, then walks its systems and parts, and hands both voices of a
 * part to JsonVoice. Null sections, systems, parts, chords and notes are passed over, so the comma
 * before an element depends on a "first" flag and not on an index. The status from opening the
 * document becomes the command's own.
 */
#include "Command.h"
#include "DocumentOpen.h"

#include "interchange/braille/BrailleTab.h"
#include "model/export/SectionDump.h"

#include <cstdio>
#include <string>

namespace {

// Works on UTF-8 bytes, taken as unsigned so that bytes from 0x80 up are not mistaken for control
// characters; multi-byte characters pass through unchanged.
std::string JsonString(const CString& s)
{
    std::string out = "\"";
    for (unsigned char c : s.ToUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// The order of the tests decides: a bar line is "bar" whatever else it holds, and a special chord
// without notes is "special", not "rest".
const char* ChordKind(const nChord& c)
{
    if (c.IsBarLine()) return "bar";
    if (c.IsSpecial()) return "special";
    return c.notes.IsEmpty() ? "rest" : "chord";
}

// d may be null, for a part without an instrument: courses are then not checked against a count
// and no fret is written.
void JsonVoice(std::string& out, const nChordArray& voice, const CInstrumentDlg* d)
{
    out += "{\"chords\":[";
    bool first = true;
    for (const nChord* c : voice) {
        if (!c) continue;
        out += first ? "" : ",";
        first = false;
        out +=
            "{\"kind\":\"" + std::string(ChordKind(*c)) + "\",\"rhythm\":" + std::to_string(c->rhythm) + ",\"notes\":[";
        bool firstNote = true;
        for (const nNotes* n : c->notes) {
            if (!n) continue;
            out += firstNote ? "" : ",";
            firstNote = false;
            // A note of the staff alone, which no course plays, is listed too.
            const bool played = n->course != nNotes::kInvalidCourse && (!d || n->course < d->m_tab.GetCourseCount());
            out += "{\"course\":" + (played ? std::to_string(n->course) : std::string("null"));
            // The fret is the distance from the open course: pitch 62 on a course open at 60 gives
            // 2. Pitch 0 gets no fret, since the subtraction would give -60 there.
            if (d && played && n->pitch != 0)
                out += ",\"fret\":" + std::to_string(n->pitch - d->m_tab.GetTuning().GetOpenMidi(n->course));
            out += ",\"pitch\":" + std::to_string(n->pitch) + "}";
        }
        out += "]}";
    }
    out += "]}";
}

std::string JsonSection(CSystemArray& s)
{
    std::string out = "{\"title\":" + JsonString(s.m_titleBlock.m_text) + ",\"metre\":[" +
                      std::to_string(s.m_metreNumerator) + "," + std::to_string(s.m_metreDenominator) +
                      "],\"tempo_bpm\":" + std::to_string(s.TempoBpm()) + ",\"instruments\":[";
    for (int i = 0; i < s.m_definitions.GetSize(); ++i) {
        const CInstrumentDlg* d = s.m_definitions.GetAt(i);
        out += i ? "," : "";
        // A missing instrument keeps its place as null, so that the "instrument" index of a part
        // still points at the right entry.
        if (!d) {
            out += "null";
            continue;
        }
        const int courses = d->m_tab.GetCourseCount();
        out += "{\"name\":" + JsonString(d->GetName()) + ",\"courses\":" + std::to_string(courses) + ",\"tuning\":[";
        for (int c = 0; c < courses; ++c) out += (c ? "," : "") + std::to_string(d->m_tab.GetTuning().GetOpenMidi(c));
        out += "]}";
    }
    out += "],\"systems\":[";
    bool firstSystem = true;
    for (const CStaveArray* system : s) {
        if (!system) continue;
        out += firstSystem ? "" : ",";
        firstSystem = false;
        out += "{\"parts\":[";
        bool firstPart = true;
        for (const CInstrument* part : *system) {
            if (!part) continue;
            out += firstPart ? "" : ",";
            firstPart = false;
            // The definition is matched by pointer, not by name; -1 stays when the list does not
            // hold it.
            int index = -1;
            for (int i = 0; i < s.m_definitions.GetSize(); ++i)
                if (s.m_definitions.GetAt(i) == part->m_definition) index = i;
            out += "{\"instrument\":" + std::to_string(index) + ",\"voices\":[";
            JsonVoice(out, part->m_voice1, part->m_definition);
            out += ",";
            JsonVoice(out, part->m_voice2, part->m_definition);
            out += "]}";
        }
        out += "]}";
    }
    return out + "]}";
}

// Opens a ".plk" or ".pkt" file the way the program does and prints the
// text dump of every section (each instrument with its Braille music), or with --json the document's structure.
int Dump(const plktool::Args& args)
{
    // --json counts only as the first argument and raises the expected count to two, so the path
    // is the last argument in both forms.
    const bool json = !args.empty() && args[0] == "--json";
    if (args.size() != (json ? 2u : 1u)) return plktool::Fail("dump needs one .plk or .pkt file");
    const std::string& path = args.back();
    CPellarkDoc& doc = plktool::LastingDocument();
    const int status = plktool::OpenDocument(path, doc, true);
    // Only status 1 stops here; with any other status the document is printed and that status
    // returned at the end.
    if (status == 1) return 1;
    if (json) {
        std::string out = "{\"sections\":[";
        bool first = true;
        for (CSystemArray* section : doc.m_sections) {
            if (!section) continue;
            out += first ? "" : ",";
            first = false;
            out += JsonSection(*section);
        }
        out += "]}\n";
        std::fputs(out.c_str(), stdout);
        return status;
    }
    InstallBrailleTextWriter();
    for (CSystemArray* section : doc.m_sections) {
        // Each section's Braille pages are counted as its export counts them.
        TextExportLineCounter() = 1;
        TextExportPageCounter() = 1;
        if (section) std::fputs(DumpSection(*section).ToUtf8().c_str(), stdout);
    }
    return status;
}

} // namespace

PLKTOOL_COMMAND(dump, "dump", "[--json] FILE.plk|FILE.pkt", Dump);
