#pragma once
// Sections of tablature built in a test: instruments from their courses'
// MIDI pitches, chords from (course, fret) pairs with their ornament,
// marking and technique bytes, bar lines from their flags words.
#include "model/score/Score.h"

#include <initializer_list>
#include <vector>

namespace tabfix {

struct N {
    int course;
    int fret;
    int ornament = 0;
    int marking = 0;
    int links = 0;
};

// style: 0 French, 1 Modern, 2 Italian, 3 Mixed.
inline CInstrumentDlg* Instrument(int style, int lineCourses, std::vector<int> midi, const char* name = "Lute")
{
    auto* d = new CInstrumentDlg;
    d->AddStaff();
    d->SetName(CString(name));
    d->m_tab.m_style = style;
    d->m_tab.m_tuning.SetFromPitches(static_cast<int>(midi.size()), midi.data());
    d->m_tab.m_tuning.SetLineCourses(lineCourses);
    d->m_tab.m_tuningText = d->m_tab.m_tuning.Format();
    return d;
}

inline nChord* Chord(const CTabInstrument& tab, int rhythm, std::initializer_list<N> notes)
{
    auto* c = new nChord;
    c->rhythm = static_cast<WORD>(rhythm);
    for (const N& n : notes) {
        auto* note = new nNotes;
        note->course = static_cast<BYTE>(n.course);
        note->pitch = static_cast<BYTE>(tab.GetOpenPitch(n.course) + n.fret + 23);
        note->ornament = static_cast<BYTE>(n.ornament);
        note->fingering = static_cast<BYTE>(n.marking);
        note->links = static_cast<WORD>(n.links);
        c->notes.Add(note);
    }
    return c;
}

inline nChord* Bar(int flags, int rhythm = 0)
{
    auto* c = new nChord;
    c->flags = static_cast<WORD>(flags);
    c->rhythm = static_cast<WORD>(rhythm);
    return c;
}

// One definition; system i's first voice holds systems[i] (taken over).
inline void Build(CSystemArray& s, CInstrumentDlg* definition, const std::vector<std::vector<nChord*>>& systems)
{
    s.RemoveAll();
    s.m_definitions.RemoveAll();
    s.m_definitions.Add(definition);
    for (const auto& chords : systems) {
        CStaveArray* system = s.AddSystem(0);
        for (nChord* c : chords) system->GetAt(0)->m_voice1.Add(c);
    }
    s.m_currentSystem = 0;
}

// The ten-course French lute in G of the tests: six courses on the lines.
inline std::vector<int> LuteInG()
{
    return {67, 62, 57, 53, 48, 43, 41, 39, 38, 36, 35, 33};
}

} // namespace tabfix
