/*
 * Turns tablature text back into sections, line by line. Import hands the file's text to
 * ReadTabText, whose Reader sorts the lines into options, titles, comments, bar lines and chords.
 * A "%Line no." heading opens a system; the first one also builds the section from the template,
 * the title and the instrument comments gathered so far. Chord lines have no separators between
 * courses, so Chord tries one reading after another until one fits the whole line. Finished
 * sections wait in the Reader and are handed over only once the last line has been accepted.
 */
#include "interchange/tabtext/TabImport.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

// Larger files are not tablature anyone typed or exported.
constexpr size_t kMaxFileBytes = size_t(16) << 20;
// With "j" skipped, fret 24 is the letter "z", so the letter signs end with the alphabet.
constexpr int kMaxFret = 24;

// One reading of a course: the characters it takes, its fret and its packed ornament. A length of
// 0 means that the course has no note in the chord.
struct Item {
    size_t length = 0;
    int fret = 0;
    int ornament = 0;
};

// The index in kSigns is the rhythm value, so "2" gives 4. The order must stay that of the
// writer's kRhythmSigns. -1 marks a character that is no rhythm sign.
int RhythmValue(char c)
{
    static constexpr char kSigns[] = "Ww012345";
    for (int v = 0; v < 8; ++v)
        if (kSigns[v] == c) return v;
    return -1;
}

// The ornament signs that follow a fret sign: at most one of the low kind,
// then at most one of the high kind.
size_t ReadOrnaments(const std::string& s, size_t p, int& ornament)
{
    const size_t start = p;
    int low = 0, high = 0;
    if (p < s.size()) {
        if (s[p] == '.')
            low = 1;
        else if (s[p] == ':')
            low = 2;
        else if (s[p] == '|')
            low = 4;
        else if (s.compare(p, 2, "&^") == 0)
            low = 6;
        if (low) p += low == 6 ? 2 : 1;
    }
    // The code is the position in kHigh plus 1, in the order of the writer's kHighOrnaments. An
    // "&" with some other character after it is left unread.
    if (p + 1 < s.size() && s[p] == '&') {
        static constexpr char kHigh[] = "`'#+*x";
        for (int h = 0; h < 6; ++h)
            if (s[p + 1] == kHigh[h]) high = h + 1;
        if (high) p += 2;
    }
    // The low sign takes the lower four bits and the high sign those above: ".&#" gives 1 | (3 <<
    // 4) = 49 and a length of 3.
    ornament = low | (high << 4);
    return p - start;
}

// The fret sign forms a course item may begin with, each with its fret.
std::vector<std::pair<std::string, int>> SignForms(bool letters, bool italian)
{
    std::vector<std::pair<std::string, int>> forms;
    if (letters) {
        // The letters skip "j": fret 8 is "i" and fret 9 is "k".
        for (int f = 0; f <= kMaxFret; ++f) forms.push_back({std::string(1, char('a' + f + (f >= 9 ? 1 : 0))), f});
        return forms;
    }
    for (int f = 0; f <= kMaxFret; ++f) {
        // These three frets have signs of their own, added below, in place of their plain numbers.
        if (italian && f >= 10 && f <= 12) continue;
        forms.push_back({std::to_string(f), f});
    }
    if (italian) {
        forms.push_back({"x", 10});
        forms.push_back({"x1", 11});
        forms.push_back({"i2", 12});
    }
    return forms;
}

// Every way a course item can start at p: a fret sign, a finger digit
// written before its last character, and its ornament signs.
std::vector<Item> ItemsAt(const std::string& s, size_t p, const std::vector<std::pair<std::string, int>>& forms)
{
    std::vector<Item> items;
    for (const auto& [sign, fret] : forms) {
        const std::string head = sign.substr(0, sign.size() - 1);
        const char last = sign.back();
        if (s.compare(p, sign.size(), sign) == 0) {
            Item it{sign.size(), fret, 0};
            // Ornament signs belong to the fret sign before them, so they count in this item's
            // length and the next course starts after them.
            it.length += ReadOrnaments(s, p + it.length, it.ornament);
            items.push_back(it);
        }
        // "\d" before the last character: a finger digit of 1 to 4.
        const size_t q = p + head.size();
        if (s.compare(p, head.size(), head) == 0 && q + 2 < s.size() && s[q] == '\\' && s[q + 1] >= '1' &&
            s[q + 1] <= '4' && s[q + 2] == last) {
            // The digit stands inside a two-character sign: "1\22" is fret 12 with finger 2, so
            // the length starts at 4 and the ornament is 9.
            Item it{sign.size() + 2, fret, 8 + (s[q + 1] - '1')};
            int ornament = 0;
            it.length += ReadOrnaments(s, p + it.length, ornament);
            // A note carries one low sign: the finger digit is it.
            if ((ornament & 15) == 0) {
                it.ornament |= ornament;
                items.push_back(it);
            }
        }
    }
    // Shorter readings first: one-digit frets are the common ones.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.length < b.length; });
    return items;
}

// The bass item at the end of a line: its course and fret.
bool ReadBass(const std::string& s, bool letters, int lines, int courses, int& course, int& fret)
{
    if (s.empty()) return false;
    size_t slashes = 0;
    while (slashes < s.size() && s[slashes] == '/') ++slashes;
    const std::string rest = s.substr(slashes);
    if (rest.empty()) return false;
    // Slashes count up from course 6, so "//c" is fret 2 on course 8. If that course lies on the
    // staff lines, the first one below them is taken instead.
    if (letters && rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z' && rest[0] != 'j' && slashes <= 3) {
        fret = rest[0] - 'a' - (rest[0] > 'j' ? 1 : 0);
        course = std::max(6 + static_cast<int>(slashes), lines);
    } else {
        // A bare number is an open course: "7" gives course 6, counted from 0. In a letter style
        // "4" gives course 10, the one after three slashes. With two digits at most, std::stoi
        // cannot overflow.
        if (slashes || rest.size() > 2) return false;
        for (char c : rest)
            if (c < '0' || c > '9') return false;
        const int n = std::stoi(rest);
        course = letters ? n + 6 : n - 1;
        fret = 0;
        if (letters && n < 4) return false;
    }
    // Refusing a course on the lines or past the last one sends the caller on to its next reading.
    return course >= lines && course < courses;
}

// Holds what carries over from line to line: the open section, the voice that takes the music, the
// last rhythm and the comments waiting for a section. templ is kept by reference and must outlive
// the Reader.
class Reader {
public:
    Reader(const CSystemArray& templ) : m_templ(templ) {}

    // Stops at the first line that Line refuses, numbered from 1, and then leaves out as it was.
    bool Read(const std::string& text, std::vector<std::unique_ptr<CSystemArray>>& out, std::string* error)
    {
        size_t start = 0;
        int lineNumber = 0;
        bool italian = false;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!Line(line, italian)) {
                if (error) *error = "line " + std::to_string(lineNumber) + ": " + m_problem;
                return false;
            }
            if (end == text.size()) break;
        }
        // A text that ends without "{/}" still gives its last section.
        EndSection();
        if (m_sections.empty()) {
            if (error) *error = "no tablature in the file";
            return false;
        }
        for (auto& s : m_sections) out.push_back(std::move(s));
        return true;
    }

private:
    bool Fail(const std::string& problem)
    {
        m_problem = problem;
        return false;
    }

    bool Line(const std::string& line, bool& italian)
    {
        if (line.empty() || line == "p" || line == "e" || line == "Q") return true;
        if (line[0] == '-') {
            // Stays set for the rest of the text, but takes effect only when a section is started.
            if (line.compare(0, 2, "-H") == 0) italian = true;
            m_italian = italian;
            return true;
        }
        if (line[0] == '{') {
            if (line == "{/}") {
                EndSection();
            } else {
                // A lone "{" fails here, so the substr below can count on two braces.
                if (line.back() != '}') return Fail("a title without its closing brace");
                m_title = CString::FromUtf8(line.substr(1, line.size() - 2));
            }
            return true;
        }
        if (line[0] == '%') {
            // Instrument comments count only while no section is open, so they must stand before
            // the section's first heading.
            if (line.compare(0, 9, "%Line no.") == 0)
                StartSystem();
            else if (!m_section)
                ReadInstrumentComment(line);
            return true;
        }
        if (line == "b" || line == ".bb.") {
            if (!m_voice) return Fail("a bar line before the first system");
            // The writer puts a "b" under each heading. It belongs to the layout, and keeping it
            // would add a bar line to each system on reading back.
            if (line == "b" && m_openingBar) {
                m_openingBar = false;
                return true;
            }
            auto* bar = new nChord;
            bar->flags = line == "b" ? nChord::kPlainBar : nChord::kDoubleBar;
            m_voice->Add(bar);
            return true;
        }
        if (!m_voice) return Fail("music before the first system");
        m_openingBar = false;
        return Chord(line);
    }

    // The writer's comments after a section's title: the instrument and the
    // metre it was written from. Anything else, or a value out of range,
    // leaves the template's.
    void ReadInstrumentComment(const std::string& line)
    {
        // Gives the text after key, or null when the line starts otherwise.
        auto value = [&](const char* key) -> const char* {
            const size_t n = std::strlen(key);
            return line.compare(0, n, key) == 0 ? line.c_str() + n : nullptr;
        };
        int a = 0, b = 0, c = 0;
        if (const char* v = value("%Instrument = ")) {
            m_pending.name = CString::FromUtf8(v);
            m_pending.hasName = true;
        } else if (const char* v = value("%Courses = ")) {
            // "%Courses = 7, 6 on the lines, kind 0" gives a = 7, b = 6 and c = 0. The three are
            // kept together or not at all.
            if (std::sscanf(v, "%d, %d on the lines, kind %d", &a, &b, &c) == 3 && a >= 1 &&
                a <= nTuning::kMaxCourses && b >= 1 && b <= a && c >= 0 && c <= 3) {
                m_pending.courses = a;
                m_pending.lines = b;
                m_pending.kind = c;
            }
        } else if (const char* v = value("%Open =")) {
            std::vector<int> open;
            std::istringstream in(v);
            for (int pitch; in >> pitch;) {
                // Written pitches are 23 above GetOpenPitch, so a smaller number would mean a
                // negative open pitch. One number out of range drops the whole list.
                if (pitch < 23 || pitch > 127) return;
                open.push_back(pitch);
            }
            // The end is reached only if nothing but numbers stood there; a stray word stops the
            // loop earlier and the list is dropped.
            if (in.eof()) m_pending.open = open;
        } else if (const char* v = value("%Metre = ")) {
            if (std::sscanf(v, "%d/%d", &a, &b) == 2 && a >= 1 && a <= 64 &&
                (b == 1 || b == 2 || b == 4 || b == 8 || b == 16 || b == 32)) {
                m_pending.numerator = a;
                m_pending.denominator = b;
            }
        }
    }

    void ApplyInstrumentComment(CSystemArray& s, CInstrumentDlg& d)
    {
        if (m_pending.hasName) d.SetName(m_pending.name);
        // The two comments must agree: 7 courses with 6 pitches leave the template's tuning, lines
        // and kind alone.
        if (m_pending.courses && static_cast<int>(m_pending.open.size()) == m_pending.courses) {
            // The tuning takes its courses from the last to the first.
            const std::vector<int> reversed(m_pending.open.rbegin(), m_pending.open.rend());
            nTuning& tuning = d.m_tab.GetTuning();
            tuning.SetFromPitches(m_pending.courses, reversed.data());
            tuning.SetLineCourses(m_pending.lines);
            d.m_tab.m_tuningText = tuning.Format();
            // The kind is the low three bits of m_style; the others stay.
            d.m_tab.m_style = (d.m_tab.m_style & ~7) | m_pending.kind;
        }
        if (m_pending.numerator) {
            s.m_metreNumerator = m_pending.numerator;
            s.m_metreDenominator = m_pending.denominator;
        }
    }

    // The first heading makes the section, as a copy of the template emptied of its systems; later
    // headings only add a system to it.
    void StartSystem()
    {
        if (!m_section) {
            m_section = std::make_unique<CSystemArray>(&m_templ);
            m_section->RemoveAll();
            m_section->m_titleBlock.m_text = m_title;
            m_part = std::clamp(m_templ.GetCurrentPartIndex(), 0, std::max(0, m_section->m_definitions.GetSize() - 1));
            CInstrumentDlg* d = m_section->GetDefinition(m_part);
            ApplyInstrumentComment(*m_section, *d);
            // Used up here, so that the next section does not inherit this one's instrument or
            // metre.
            m_pending = Pending();
            // Must follow ApplyInstrumentComment, which may set the kind: "-H" gives way to kinds
            // 1 and 2.
            if (m_italian && (d->m_tab.m_style & 7) != 1 && (d->m_tab.m_style & 7) != 2)
                d->m_tab.m_style = CTabInstrument::styleItalian;
        }
        CStaveArray* system = m_section->AddSystem(0);
        system->m_currentPart = m_part;
        // Music goes into the first voice, even when it was written from the second.
        m_voice = &system->GetAt(m_part)->m_voice1;
        m_openingBar = true;
        // An "x" cannot reach back into the system before; the writer spells out the rhythm of
        // each system's first chord.
        m_previousRhythm = -1;
    }

    // Runs at "{/}" and once more at the end of the text, so it does nothing when no section is
    // open.
    void EndSection()
    {
        if (!m_section) return;
        m_section->m_currentSystem = 0;
        m_section->Update(false);
        m_sections.push_back(std::move(m_section));
        // It pointed into the section just handed over. Null makes music before the next heading
        // an error.
        m_voice = nullptr;
    }

    bool Chord(const std::string& line)
    {
        size_t p = 0;
        int value;
        if (line[0] == 'x') {
            if (m_previousRhythm < 0) return Fail("\"x\" with no rhythm before it");
            // Only the value is repeated. The dot is written anew on each line, so "x" after "2."
            // has none.
            value = m_previousRhythm & 7;
        } else {
            value = RhythmValue(line[0]);
            if (value < 0) return Fail("not a tablature line: " + line.substr(0, 40));
        }
        ++p;
        int rhythm = value;
        if (p < line.size() && line[p] == '.') {
            rhythm |= nChord::kDot;
            ++p;
        }
        const CTabInstrument& tab = m_section->GetDefinition(m_part)->m_tab;
        const int style = tab.m_style & 7;
        const bool letters = style == CTabInstrument::styleFrench || style == CTabInstrument::styleMixed;
        const auto forms = SignForms(letters, style == CTabInstrument::styleItalian);
        const int lines = tab.GetLineCourses();
        const int courses = tab.GetCourseCount();
        std::vector<Item> chosen(static_cast<size_t>(lines));
        int bassCourse = -1, bassFret = 0;
        // The items are not padded, so a line may read more than one way:
        // the first that gives every staff line an item and leaves a
        // readable bass (or nothing) is taken.
        std::function<bool(size_t, int)> fit = [&](size_t at, int course) -> bool {
            if (course == lines) {
                if (at == line.size()) {
                    // A bass refused in an earlier reading may have left its course here.
                    bassCourse = -1;
                    return true;
                }
                return ReadBass(line.substr(at), letters, lines, courses, bassCourse, bassFret);
            }
            if (at < line.size() && line[at] == ' ') {
                chosen[static_cast<size_t>(course)] = Item{};
                if (fit(at + 1, course + 1)) return true;
            }
            // With number signs on two lines, "012 " first tries frets 1 and 2, but the blank left
            // over is no bass. Then fret 12 and an empty course fit.
            for (const Item& it : ItemsAt(line, at, forms)) {
                chosen[static_cast<size_t>(course)] = it;
                if (fit(at + it.length, course + 1)) return true;
            }
            return false;
        };
        if (!fit(p, 0)) return Fail("a chord line that does not fit the instrument's courses: " + line.substr(0, 40));
        // Made only after the line has fitted, so a refused line leaves no chord behind. A line of
        // blanks gives a chord without notes that keeps its rhythm.
        auto* chord = new nChord;
        chord->rhythm = static_cast<WORD>(rhythm);
        auto addNote = [&](int course, int fret, int ornament) {
            auto* note = new nNotes;
            note->course = static_cast<BYTE>(course);
            // An open pitch of 30 at fret 2 gives 55; sums above 127 are held at 127.
            note->pitch = static_cast<BYTE>(std::min(127, tab.GetOpenPitch(course) + fret + 23));
            note->ornament = static_cast<BYTE>(ornament);
            chord->notes.Add(note);
        };
        for (int c = 0; c < lines; ++c)
            if (chosen[static_cast<size_t>(c)].length) addNote(c, chosen[c].fret, chosen[c].ornament);
        if (bassCourse >= 0) addNote(bassCourse, bassFret, 0);
        m_voice->Add(chord);
        m_previousRhythm = rhythm;
        return true;
    }

    // Zero or false means that no valid comment gave the value, and the template's stays.
    struct Pending {
        CString name;
        bool hasName = false;
        int courses = 0, lines = 0, kind = 0;
        std::vector<int> open;
        int numerator = 0, denominator = 0;
    };

    const CSystemArray& m_templ;
    Pending m_pending;
    std::vector<std::unique_ptr<CSystemArray>> m_sections;
    std::unique_ptr<CSystemArray> m_section;
    // Points into m_section; null while no section is open.
    nChordArray* m_voice = nullptr;
    CString m_title;
    std::string m_problem;
    int m_part = 0;
    int m_previousRhythm = -1;
    // True from a heading until its "b" or its first chord.
    bool m_openingBar = false;
    bool m_italian = false;
};

} // namespace

bool TabImport::ReadTabText(const std::string& text, const CSystemArray& templ,
                            std::vector<std::unique_ptr<CSystemArray>>& sections, std::string* error)
{
    // StartSystem needs a definition to put the music on.
    if (templ.m_definitions.IsEmpty()) {
        if (error) *error = "the section has no instrument to read the tablature on";
        return false;
    }
    Reader reader(templ);
    return reader.Read(text, sections, error);
}

bool TabImport::Import(const std::string& path)
{
    m_error.clear();
    std::vector<std::unique_ptr<CSystemArray>> sections;
    try {
        const std::vector<BYTE> bytes = ReadWholeFile(path, kMaxFileBytes);
        const std::string text(bytes.begin(), bytes.end());
        std::string why;
        if (!ReadTabText(text, *m_doc.GetCurrentSection(), sections, &why)) m_error = path + ": " + why;
    } catch (const std::exception& e) {
        // Exceptions end up in m_error like a refused line, before the document has been touched.
        m_error = path + ": " + e.what();
    }
    if (!m_error.empty()) {
        ShowMessage("Error encountered while processing file");
        return false;
    }
    // Success means at least one section, so sections[0] exists. Each section's m_position is set
    // to its index in m_sections.
    const int current = m_doc.m_sections.m_current;
    sections[0]->m_position = current;
    m_doc.m_sections.SetAt(current, sections[0].release());
    for (size_t i = 1; i < sections.size(); ++i) {
        // The size before Add is the index to come: after three sections, 3.
        sections[i]->m_position = m_doc.m_sections.GetSize();
        m_doc.m_sections.Add(sections[i].release());
    }
    m_doc.SetModifiedFlag();
    return true;
}
