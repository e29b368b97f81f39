/*
 * Runs the installed MuseScore 3 from the shell to convert a score file, and picks the notes out
 * of MusicXML text with plain string searches instead of an XML parser. HaveMuseScore tells
 * whether the program can be run, MuseScoreConvert writes the converted file, Slurp loads it, and
 * MusicXmlNotes cuts the text into parts, measures and XmlNote records. The functions share no
 * state; the files on disk link the conversion to the reading.
 */
#pragma once
// What MuseScore 3 reads of a Guitar Pro file, through its MusicXML export.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gptest {

inline bool HaveMuseScore()
{
    return std::system("command -v mscore3 >/dev/null 2>&1") == 0;
}

// A file that cannot be opened gives an empty string, which MusicXmlNotes turns into no parts.
inline std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// MuseScore converts in to out, the format named by out's extension.
inline bool MuseScoreConvert(const std::filesystem::path& in, const std::filesystem::path& out)
{
    std::string cmd =
        "QT_QPA_PLATFORM=offscreen mscore3 -o '" + out.string() + "' '" + in.string() + "' >/dev/null 2>&1";
    // Both a zero exit status and an existing output file are needed for success.
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(out);
}

struct XmlNote {
    int pitch = 0; // sounding MIDI number
    bool grace = false;
    bool tieStop = false;   // the continuation of a tied note
    bool notehead = false;  // a special head: dead, ghost or harmonic notes
    bool unpitched = false; // a drum note; pitch stays 0
    std::string voice;
};

// Per part, per measure, the pitched notes in file order.
inline std::vector<std::vector<std::vector<XmlNote>>> MusicXmlNotes(const std::string& xml)
{
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    // Gives an empty string when the opening tag is absent, so a note without an alter counts as
    // natural.
    auto between = [](const std::string& s, const std::string& open, const std::string& close) {
        std::size_t a = s.find(open);
        if (a == std::string::npos) return std::string();
        a += open.size();
        return s.substr(a, s.find(close, a) - a);
    };
    std::vector<std::vector<std::vector<XmlNote>>> parts;
    for (std::size_t p = 0; (p = xml.find("<part id=", p)) != std::string::npos;) {
        std::size_t pEnd = xml.find("</part>", p);
        auto& measures = parts.emplace_back();
        // A failed find returns npos, the largest size_t, so the comparison with the end also
        // stops the loop when no measure is left.
        for (std::size_t m = p; (m = xml.find("<measure ", m)) < pEnd;) {
            std::size_t mEnd = xml.find("</measure>", m);
            auto& notes = measures.emplace_back();
            for (std::size_t n = m; (n = xml.find("<note", n)) < mEnd;) {
                // Not <notehead> or <notations>.
                if (xml[n + 5] != ' ' && xml[n + 5] != '>') {
                    ++n;
                    continue;
                }
                std::size_t nEnd = xml.find("</note>", n);
                std::string note = xml.substr(n, nEnd - n);
                n = nEnd;
                XmlNote x;
                x.grace = note.find("<grace") != std::string::npos;
                x.tieStop = note.find("<tie type=\"stop\"") != std::string::npos;
                x.notehead = note.find("<notehead") != std::string::npos;
                x.voice = between(note, "<voice>", "</voice>");
                if (note.find("<unpitched>") != std::string::npos) {
                    x.unpitched = true;
                    notes.push_back(x);
                    continue;
                }
                // Rests have neither pitch nor unpitched and are left out.
                if (note.find("<pitch>") == std::string::npos) continue;
                std::string step = between(note, "<step>", "</step>");
                std::string alter = between(note, "<alter>", "</alter>");
                std::string octave = between(note, "<octave>", "</octave>");
                if (step.size() != 1 || step[0] < 'A' || step[0] > 'G' || octave.empty()) continue;
                // Octave 4 starts at MIDI 60, so F sharp 3 is (3 + 1) * 12 + 5 + 1 = 54.
                x.pitch = (std::stoi(octave) + 1) * 12 + steps[step[0] - 'A'] + (alter.empty() ? 0 : std::stoi(alter));
                notes.push_back(x);
            }
            m = mEnd;
        }
        p = pEnd;
    }
    return parts;
}

} // namespace gptest
