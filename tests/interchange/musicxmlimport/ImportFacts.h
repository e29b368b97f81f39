#pragma once
// What a test reads back from an imported section: each instrument's voices
// as lists of slots, bar lines and notes, with their lengths; and the
// messages an import shows.
#include "framework/core/Prompt.h"
#include "model/score/Score.h"

#include <string>
#include <vector>

namespace importfacts {

class Messages : public IPrompt {
public:
    Messages() { SetPrompt(this); }
    ~Messages() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        shown.push_back(text.ToUtf8());
        return kAnswerOk;
    }
    std::vector<std::string> shown;
};

struct Note {
    int pitch = 0;
    int course = 0;
    int fret = 0;
    int step = 0; // the staff step the key spells it on
    bool tied = false;
};

struct Event {
    int type = 0;
    int value1 = 0, value2 = 0, value3 = 0;
    std::string text;
};

struct Slot {
    WORD flags = 0;
    WORD rhythm = 0;
    int ticks = 0; // ordinary chords only
    std::vector<Note> notes;
    std::vector<Event> events;
    bool Has(int type) const
    {
        for (const Event& e : events)
            if (e.type == type) return true;
        return false;
    }
    bool IsBar() const { return (flags & 3) == 1; }
    bool IsRest() const { return (flags & 3) == 0 && notes.empty(); }
};

// The linear voice of a definition, system breaks left out.
inline std::vector<Slot> Voice(CSystemArray& section, int definition, int voice = 0)
{
    std::vector<Slot> out;
    CInstrumentDlg* d = section.RebuildVoiceList(0, definition, voice, 0);
    for (const nChord* c : d->GetVoice(voice)) {
        // A system break stands where the bar line closing the system was.
        if (!c) continue;
        Slot s;
        s.flags = c->flags;
        s.rhythm = c->rhythm;
        if (c->IsOrdinary()) s.ticks = c->DurationTicks();
        for (const nNotes* n : c->notes.items()) {
            if (!n) continue;
            Note x;
            x.pitch = n->pitch;
            x.course = n->course;
            x.fret = n->course < 16 ? n->pitch - 23 - d->m_tab.GetOpenPitch(n->course) : -1;
            x.tied = (n->links & 0x0F00) == 0x0800;
            x.step = n->staffPitch;
            s.notes.push_back(x);
        }
        for (const CMetaEvent* e : c->events.items())
            if (e) s.events.push_back(Event{e->type, e->value1, e->value2, e->value3, e->text.ToUtf8()});
        out.push_back(s);
    }
    d->GetVoice(voice).RemoveAll();
    return out;
}

// Pitches of the ordinary chords, one entry per chord ("60 64" for a chord, "r" for a rest).
inline std::vector<std::string> Chords(const std::vector<Slot>& voice)
{
    std::vector<std::string> out;
    for (const Slot& s : voice) {
        if ((s.flags & 3) != 0) continue;
        std::string t;
        for (const Note& n : s.notes) t += (t.empty() ? "" : " ") + std::to_string(n.pitch);
        out.push_back(t.empty() ? "r" : t);
    }
    return out;
}

inline int BarLines(const std::vector<Slot>& voice, WORD flags)
{
    int n = 0;
    for (const Slot& s : voice) n += s.flags == flags;
    return n;
}

// Stretches between bar lines that hold at least one chord or rest.
inline int Measures(const std::vector<Slot>& voice)
{
    int n = 0;
    bool open = false;
    for (const Slot& s : voice) {
        if (s.IsBar()) {
            open = false;
        } else if ((s.flags & 3) == 0 && !open) {
            open = true;
            ++n;
        }
    }
    return n;
}

// Lengths of the ordinary chords, in ticks.
inline std::vector<int> Ticks(const std::vector<Slot>& voice)
{
    std::vector<int> out;
    for (const Slot& s : voice)
        if ((s.flags & 3) == 0) out.push_back(s.ticks);
    return out;
}

// The ordinary chords alone.
inline std::vector<Slot> Ordinary(const std::vector<Slot>& voice)
{
    std::vector<Slot> out;
    for (const Slot& s : voice)
        if ((s.flags & 3) == 0) out.push_back(s);
    return out;
}

inline int TotalTicks(const std::vector<Slot>& voice)
{
    int t = 0;
    for (const Slot& s : voice) t += s.ticks;
    return t;
}

inline int NoteCount(const std::vector<Slot>& voice)
{
    int n = 0;
    for (const Slot& s : voice)
        if ((s.flags & 3) == 0) n += static_cast<int>(s.notes.size());
    return n;
}

} // namespace importfacts
