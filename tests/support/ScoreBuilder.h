#pragma once
// Small sections written as text, one token per slot, and read back the same
// way, so a scenario and its expected layout fit on one line each.
//   a..z, A..Z   a quarter-note chord (one note) tagged with that name
//   name.h / .e  the same as a half or an eighth
//   r            a quarter rest
//   |            a plain bar line
//   !            a bare bar line (flags exactly 1)
//   /            the section's shared system break
//   #<n>         a bar line that changes the key to n sharps
#include "model/score/Score.h"

#include <sstream>
#include <string>
#include <vector>

namespace scorebuild {

inline nChord* Slot(CSystemArray& s, const std::string& token)
{
    if (token == "/") return &s.m_systemBreak;
    auto* c = new nChord;
    if (token == "|" || token == "!") {
        c->flags = token == "|" ? nChord::kPlainBar : nChord::kBareBar;
        return c;
    }
    if (token[0] == '#') {
        c->flags = 1 | (2 << 2) | (1 << 4); // bar line of sub-kind 2
        auto* e = new CMetaEvent;
        e->type = MetaType::ClefChange;
        e->value3 = std::stoi(token.substr(1)) | 0x10;
        c->events.Add(e);
        c->text = CString(token.c_str());
        return c;
    }
    c->rhythm = 3; // quarter
    std::string name = token;
    if (token.size() > 2 && token[token.size() - 2] == '.') {
        c->rhythm = token.back() == 'h' ? 2 : 4;
        name = token.substr(0, token.size() - 2);
    }
    c->text = CString(name.c_str());
    if (token != "r") c->notes.SetNote(60, 0, 0, false);
    return c;
}

inline void Fill(CSystemArray& s, nChordArray& voice, const std::string& text)
{
    std::istringstream in(text);
    for (std::string t; in >> t;) voice.Add(Slot(s, t));
}

// A section of one definition whose systems hold the given voice-1 texts.
inline void Build(CSystemArray& s, const std::vector<std::string>& systems, const std::vector<std::string>& voice2 = {})
{
    s.RemoveAll();
    for (size_t i = 0; i < systems.size(); ++i) {
        CStaveArray* sys = s.AddSystem(0);
        Fill(s, sys->GetAt(0)->m_voice1, systems[i]);
        if (i < voice2.size()) Fill(s, sys->GetAt(0)->m_voice2, voice2[i]);
    }
}

inline std::string Text(const nChordArray& voice)
{
    std::string out;
    for (const nChord* c : voice) {
        if (!out.empty()) out += ' ';
        if (!c)
            out += '_';
        else if (c->IsContinuationBar())
            out += '/';
        else if (c->IsBareBar())
            out += '!';
        else if (c->IsBarLine() && c->text.IsEmpty())
            out += '|';
        else
            out += c->text.ToUtf8();
    }
    return out;
}

// Every system's voice (1 or 2) of part 0, systems separated by " ; ".
inline std::string Layout(const CSystemArray& s, int voice = 1)
{
    std::string out;
    for (int i = 0; i < s.GetSize(); ++i) {
        if (i) out += " ; ";
        const CInstrument* part = s.GetAt(i)->GetAt(0);
        out += Text(voice == 1 ? part->m_voice1 : part->m_voice2);
    }
    return out;
}

// Only the tagged chords of every system's voice: what alignment pads with
// (empty slots, bar lines) is left out.
inline std::string Chords(const CSystemArray& s, int voice)
{
    std::string out;
    for (int i = 0; i < s.GetSize(); ++i) {
        if (i) out += " ;";
        const CInstrument* part = s.GetAt(i)->GetAt(0);
        for (const nChord* c : voice == 1 ? part->m_voice1 : part->m_voice2)
            if (c && c->IsOrdinary()) out += " " + c->text.ToUtf8();
    }
    return out;
}

// n bars of four tagged quarters each, tags running from start.
inline std::string Bars(int n, char start = 'a')
{
    std::string out;
    char tag = start;
    for (int b = 0; b < n; ++b) {
        for (int q = 0; q < 4; ++q) {
            out += tag;
            out += ' ';
            tag = tag == 'z' ? 'A' : tag == 'Z' ? 'a' : static_cast<char>(tag + 1);
        }
        out += "| ";
    }
    return out;
}

} // namespace scorebuild
