#pragma once
// Small sections for the editing tests. A voice is written as text, one token
// per slot:
//   course/fret+course/fret:rhythm   a chord, notes in stored order
//   r:rhythm                         a chord without notes
//   |                                a plain bar line
//   !                                a bare bar line (flags exactly 1)
//   S                                a special event
//   _                                an empty slot
#include "framework/core/Prompt.h"
#include "model/score/Score.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace partfixture {

// A ten-course lute in G: six courses on the lines, four diapasons.
inline void TuneLute(CInstrumentDlg& d, int lineCourses = 6)
{
    // Listed from the last course to the first.
    static const int kPitches[] = {36, 38, 40, 41, 43, 48, 53, 57, 62, 67};
    d.m_tab.GetTuning().SetFromPitches(10, kPitches);
    d.m_tab.GetTuning().SetLineCourses(lineCourses);
}

// New definitions copy this one: one staff, a tuned lute.
class DefaultInstrument : public ::testing::Environment {
public:
    void SetUp() override
    {
        CInstrumentDlg::SetDefaultProvider(nullptr);
        m_default = std::make_unique<CInstrumentDlg>();
        m_default->AddStaff();
        TuneLute(*m_default);
        CInstrumentDlg::SetDefaultProvider([this] { return m_default.get(); });
    }
    void TearDown() override { CInstrumentDlg::SetDefaultProvider(nullptr); }

private:
    std::unique_ptr<CInstrumentDlg> m_default;
};
// Installed once for the whole test program.
inline const auto* const kDefaultInstrument = ::testing::AddGlobalTestEnvironment(new DefaultInstrument);

// Answers every message box and keeps the texts.
class RecordingPrompt : public IPrompt {
public:
    RecordingPrompt() { SetPrompt(this); }
    ~RecordingPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString& caption, int) override
    {
        messages.push_back(text.ToUtf8());
        captions.push_back(caption.ToUtf8());
        return answer;
    }
    int answer = kAnswerOk;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
};

inline int OpenPitch(const CInstrumentDlg& d, int course)
{
    return d.m_tab.GetOpenPitch(course) + 23;
}

inline nChord* ParseSlot(const CInstrumentDlg& d, const std::string& token)
{
    if (token == "_") return nullptr;
    auto* c = new nChord;
    if (token == "|")
        c->flags = nChord::kPlainBar;
    else if (token == "!")
        c->flags = nChord::kBareBar;
    else if (token == "S")
        c->flags = 2;
    if (c->flags) return c;
    const size_t colon = token.find(':');
    c->rhythm = static_cast<WORD>(std::stoi(token.substr(colon + 1)));
    const std::string notes = token.substr(0, colon);
    if (notes == "r") return c;
    std::istringstream in(notes);
    for (std::string n; std::getline(in, n, '+');) {
        const int course = std::stoi(n.substr(0, n.find('/')));
        const int fret = std::stoi(n.substr(n.find('/') + 1));
        auto* note = new nNotes;
        note->course = static_cast<BYTE>(course);
        note->pitch = static_cast<BYTE>(OpenPitch(d, course) + fret);
        note->staffPitch = static_cast<BYTE>(d.m_key.PitchToStep(note->pitch));
        c->notes.Add(note);
    }
    return c;
}

inline void Fill(const CInstrumentDlg& d, nChordArray& voice, const std::string& text)
{
    voice.RemoveAll();
    std::istringstream in(text);
    for (std::string t; in >> t;) voice.Add(ParseSlot(d, t));
}

inline std::string Text(const CInstrumentDlg& d, const nChordArray& voice)
{
    std::string out;
    for (const nChord* c : voice) {
        if (!out.empty()) out += ' ';
        if (!c)
            out += '_';
        else if (c->flags == nChord::kPlainBar)
            out += '|';
        else if (c->flags == nChord::kBareBar)
            out += '!';
        else if (c->Kind() != 0)
            out += 'S';
        else {
            std::string notes;
            for (const nNotes* n : c->notes) {
                if (!notes.empty()) notes += '+';
                notes += std::to_string(n->course) + "/" + std::to_string(n->pitch - OpenPitch(d, n->course));
            }
            out += (notes.empty() ? "r" : notes) + ":" + std::to_string(c->rhythm);
        }
    }
    return out;
}

// A section of one lute part with one tablature staff.
struct LuteSection {
    CSystemArray section;
    CInstrumentDlg& Definition() { return *section.GetDefinition(0); }
    CInstrument& Part(int system = 0) { return *section.GetSystem(system)->GetAt(0); }
    CClef& Staff() { return *Part().GetCurrentStave(); }

    explicit LuteSection(const std::string& voice = "", bool tablature = true)
    {
        Staff().m_tablature = tablature ? 1 : 0;
        Staff().m_columnCount = 16;
        Fill(Definition(), Part().m_voice1, voice);
    }
    std::string Voice(int v = 1) { return Text(Definition(), v == 1 ? Part().m_voice1 : Part().m_voice2); }
    void SetVoice(const std::string& text, int v = 1)
    {
        Fill(Definition(), v == 1 ? Part().m_voice1 : Part().m_voice2, text);
    }
    void Cursor(int index, int line)
    {
        Staff().m_cursor.x = index;
        Staff().m_cursor.y = line;
    }
};

} // namespace partfixture
