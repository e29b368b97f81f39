#pragma once
// Small sections for the staff drawing, written one token a slot:
//   3:0/2,1/0    a chord of rhythm value 3 (a quarter) with fret 2 on course 0
//                and fret 0 on course 1 (tablature); value 4. is a dotted eighth
//   4:n60,64     an eighth with MIDI pitches 60 and 64 (staff notation)
//   2:           a half rest
//   |  |129      a bar line, plain or with the given flags word
//   _            an empty slot
// A trailing "@code" on a chord token sets the chord code (flags bits 8-11).
#include "model/score/Score.h"

#include <sstream>
#include <string>
#include <vector>

namespace stafffix {

inline nChord* Token(CInstrumentDlg& d, const std::string& token)
{
    if (token == "_") return nullptr;
    auto* c = new nChord;
    if (token[0] == '|') {
        c->flags = token.size() > 1 ? static_cast<WORD>(std::stoi(token.substr(1))) : nChord::kPlainBar;
        return c;
    }
    std::string t = token;
    int code = 0;
    if (size_t at = t.find('@'); at != std::string::npos) {
        code = std::stoi(t.substr(at + 1));
        t = t.substr(0, at);
    }
    const size_t colon = t.find(':');
    c->rhythm = static_cast<WORD>(std::stoi(t.substr(0, colon)) & 7);
    if (t.find('.') < colon) c->rhythm |= nChord::kDot;
    c->flags = static_cast<WORD>(code << 8);
    std::string notes = t.substr(colon + 1);
    const bool pitches = !notes.empty() && notes[0] == 'n';
    if (pitches) notes = notes.substr(1);
    std::istringstream in(notes);
    for (std::string n; std::getline(in, n, ',');) {
        if (n.empty()) continue;
        if (pitches) {
            const int pitch = std::stoi(n);
            c->notes.SetNote(pitch, 0, CKey().PitchToStep(pitch), false);
        } else {
            const size_t slash = n.find('/');
            const int course = std::stoi(n.substr(0, slash));
            const int fret = std::stoi(n.substr(slash + 1));
            c->notes.SetNote(d.m_tab.GetOpenPitch(course) + fret + 23, course, 0, true);
        }
    }
    return c;
}

inline void Fill(CInstrumentDlg& d, nChordArray& voice, const std::string& text)
{
    std::istringstream in(text);
    for (std::string t; in >> t;) voice.Add(Token(d, t));
    voice.RebuildTiming(4, 4);
    voice.FitTicks(4, 4);
}

// The staff descriptor of a definition: tablature or staff notation.
inline CClef& Staff(CInstrumentDlg& d, bool tablature, int clef = CClef::clefG)
{
    CClef* s = d.AddStaff();
    s->m_tablature = tablature ? 1 : 0;
    s->m_staffLines = tablature ? d.m_tab.GetLineCourses() : 5;
    s->m_clef = clef;
    s->m_voicesShown = CClef::voicesBoth;
    return *s;
}

// A lute of the given tuning (first course first) and line courses.
inline void Lute(CInstrumentDlg& d, const char* tuning, int lines, int style = CTabInstrument::styleFrench)
{
    d.m_tab.SetTuningText(CString(tuning));
    d.m_tab.GetTuning().SetLineCourses(lines);
    d.m_tab.m_style = style;
    d.m_tab.SetSpacings(50, 30);
}

// A section of one system: the definitions are set up by the caller through
// setup(definition index, definition), then voices are filled per part.
struct Section {
    CSystemArray s;
    Section() { s.RemoveAll(); }
    // Definitions up to n, before the system is made.
    void Parts(int n)
    {
        while (s.m_definitions.GetSize() < n) s.m_definitions.Add(new CInstrumentDlg);
    }
    CInstrumentDlg& Def(int i = 0) { return *s.GetDefinition(i); }
    // Makes the system once the definitions are ready.
    CStaveArray& System()
    {
        if (s.IsEmpty()) s.AddSystem(0);
        return *s.GetAt(0);
    }
    CInstrument& Part(int i = 0) { return *System().GetAt(i); }
    static void Fill(CInstrumentDlg& d, nChordArray& voice, const std::string& text) { stafffix::Fill(d, voice, text); }
    void Voices(int part, const std::string& upper, const std::string& lower = "")
    {
        Fill(Def(part), Part(part).m_voice1, upper);
        if (!lower.empty()) Fill(Def(part), Part(part).m_voice2, lower);
    }
};

// A guitar's staff notation over its tablature, one part, with flags and
// beams over the tablature and low notes under the notation.
inline void GuitarOverTablature(Section& f)
{
    auto& d = f.Def();
    Lute(d, "EBGDAE", 6, CTabInstrument::styleModern);
    d.m_tab.m_flagGrouping = 1;
    Staff(d, false, CClef::clefG8).m_spacingBelow = 2;
    Staff(d, true);
    f.Voices(0, "3:5/0,3/2,0/0 4:2/0 4:1/1 2:0/3,4/2 | 4:0/0 4:1/3 4:2/2 4:3/2 3.:4/3 4:5/3 |");
}

} // namespace stafffix
