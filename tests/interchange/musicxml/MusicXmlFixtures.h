#pragma once
// Sections written note by note for the MusicXML export tests: a French
// lute with a bass course, a guitar on tablature and staff notation, and the
// helpers that write them out.
#include "document/doc/PellarkDoc.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "interchange/musicxml/MusicXmlExport.h"

#include "support/PlktoolRun.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string>

namespace mxl {

struct N {
    int course;
    int fret;
    BYTE ornament = 0;
    BYTE fingering = 0;
    WORD links = 0;
};

inline nNotes* NoteOn(const CTabInstrument& tab, const N& n)
{
    auto* note = new nNotes;
    note->course = static_cast<BYTE>(n.course);
    note->pitch = static_cast<BYTE>(tab.GetOpenPitch(n.course) + 23 + n.fret);
    note->ornament = n.ornament;
    note->fingering = n.fingering;
    note->links = n.links;
    return note;
}

// rhythm: value code (3 quarter, 4 eighth...) with the dot (8) and the
// tuplet code (<< 4); group: the flag-group byte.
inline nChord* Chord(const CTabInstrument& tab, int rhythm, std::initializer_list<N> notes, int group = 0)
{
    auto* c = new nChord;
    c->rhythm = static_cast<WORD>(rhythm);
    c->groupIndex = static_cast<BYTE>(group);
    for (const N& n : notes) c->notes.Add(NoteOn(tab, n));
    return c;
}

inline nChord* Rest(int rhythm)
{
    auto* c = new nChord;
    c->rhythm = static_cast<WORD>(rhythm);
    return c;
}

inline nChord* Bar(int flags = nChord::kPlainBar)
{
    auto* c = new nChord;
    c->flags = static_cast<WORD>(flags);
    return c;
}

inline nChord* Metre(int beats, int type)
{
    auto* c = new nChord;
    c->flags = 18;
    c->events.Add(new CMetaEvent(MetaType::TimeSignature, CString("true"), 1, beats, type));
    return c;
}

// A bar line that changes the key to n sharps (negative: flats).
inline nChord* KeyBar(int n)
{
    auto* c = new nChord;
    c->flags = 1 | (2 << 2) | (1 << 4);
    auto* e = new CMetaEvent;
    e->type = MetaType::ClefChange;
    e->value3 = (n < 0 ? -n : n) | (n < 0 ? 0 : 0x10);
    c->events.Add(e);
    return c;
}

inline nChord* WithEvent(nChord* c, int type, const char* text, int v1 = 0, int v2 = 0, int v3 = 0)
{
    c->events.Add(new CMetaEvent(type, CString(text), v1, v2, v3));
    return c;
}

// A section of these definitions with the given number of systems.
inline std::unique_ptr<CSystemArray> Section(std::initializer_list<CInstrumentDlg*> definitions, int systems)
{
    auto s = std::make_unique<CSystemArray>();
    s->RemoveAll();
    s->m_definitions.RemoveAll();
    for (CInstrumentDlg* d : definitions) s->m_definitions.Add(d);
    for (int i = 0; i < systems; ++i) s->AddSystem(0);
    return s;
}

inline CInstrumentDlg* Lute()
{
    auto* d = new CInstrumentDlg;
    d->DeleteStaves();
    d->AddStaff()->m_tablature = 1;
    d->SetName(CString("Lute"));
    d->m_tab.SetTuningText(CString(u"GDAFCGF")); // seven courses, six on the lines
    d->LinkStaves();
    return d;
}

// Tablature above staff notation.
inline CInstrumentDlg* Guitar()
{
    auto* d = new CInstrumentDlg;
    d->DeleteStaves();
    d->AddStaff()->m_tablature = 1;
    CClef* notation = d->AddStaff();
    notation->m_tablature = 0;
    notation->m_clef = CClef::clefG8;
    d->SetName(CString("Guitar"));
    const int pitches[6] = {64, 59, 55, 50, 45, 40};
    d->m_tab.GetTuning().SetFromPitches(6, pitches);
    d->m_tab.GetTuning().SetLineCourses(6);
    d->m_tab.m_style = CTabInstrument::styleModern;
    d->LinkStaves();
    return d;
}

inline nChordArray& Voice(CSystemArray& s, int system, int part = 0, int voice = 0)
{
    CInstrument* p = s.GetSystem(system)->GetAt(part);
    return voice ? p->m_voice2 : p->m_voice1;
}

// Lute in French tablature, 3/4, two systems: a bass course alone and in a
// chord, fingerings and ornaments, a slur, a tie, repeats, a key change,
// a system break, lyrics and a second voice.
inline std::unique_ptr<CSystemArray> LuteSection()
{
    auto s = Section({Lute()}, 2);
    s->m_titleBlock.m_text = "Pavan";
    s->m_authorBlock.m_text = "Anon.";
    s->m_metreNumerator = 3;
    s->m_metreDenominator = 4;
    s->m_key = CKey(1, true); // one flat
    const CTabInstrument& t = s->m_definitions.GetAt(0)->m_tab;
    nChordArray& a = Voice(*s, 0);
    a.Add(Bar(145)); // start repeat
    a.Add(WithEvent(Chord(t, 3, {{0, 0, 4}, {2, 2}, {6, 0}}), MetaType::Lyric, "la"));
    a.Add(Chord(t, 3, {{1, 3, 0, 0x12}}));
    a.Add(Chord(t, 3, {{6, 0}})); // the bass course alone
    a.Add(Bar());
    a.Add(Chord(t, 4, {{0, 2, 0, 0, 0x81}})); // slur over the next two chords
    a.Add(Chord(t, 4, {{0, 3}}, 1));
    a.Add(Chord(t, 3, {{1, 0}}));
    a.Add(Chord(t, 3, {{1, 0, 0, 0, 0x800}})); // tied to the chord before
    a.Add(Bar(129));                           // end repeat
    nChordArray& b = Voice(*s, 1);
    b.Add(KeyBar(2));
    b.Add(WithEvent(Chord(t, 2, {{3, 1, 18}}), MetaType::Fermata, ""));
    b.Add(WithEvent(Chord(t, 3, {{2, 0, 2}}), MetaType::Caption, "dolce"));
    b.Add(Bar(49)); // double
    b.Add(Chord(t, 2 | 8, {{4, 2}, {5, 0}}));
    b.Add(Bar(177)); // final
    Voice(*s, 0, 0, 1).Add(Chord(t, 1 | 8, {{5, 3}}));
    return s;
}

// Guitar on two staves, 4/4 then 3/4: beamed eighths and sixteenths, a
// triplet, a dotted rhythm, slides, hammer-on, bend and staccato on plain
// notes, a plain bar line and a final bar.
inline std::unique_ptr<CSystemArray> GuitarSection()
{
    auto s = Section({Guitar()}, 1);
    s->m_titleBlock.m_text = "Study";
    s->m_metreNumerator = 4;
    s->m_metreDenominator = 4;
    s->m_key = CKey(2, false);
    s->m_tempoWord = (2u << 24) | 120; // 120 eighths a minute
    s->m_movementWord = 3;
    const CTabInstrument& t = s->m_definitions.GetAt(0)->m_tab;
    nChordArray& a = Voice(*s, 0);
    a.Add(Chord(t, 4, {{0, 0}}, 0));
    a.Add(Chord(t, 4, {{0, 2, 0, 0, 0x0300}}, 1)); // wavy slide
    a.Add(Chord(t, 4, {{0, 3, 0, 0, 0x0400}}, 2)); // straight slide
    a.Add(Chord(t, 4, {{1, 1, 0, 0, 0x6000}}, 3)); // staccato
    a.Add(Chord(t, 5, {{1, 0}}, 0));
    a.Add(Chord(t, 5, {{1, 2, 0, 0, 0x0200}}, 1)); // hammer-on
    a.Add(Chord(t, 4, {{2, 2, 0, 0, 0x0500}}, 2)); // bend
    a.Add(Chord(t, 3, {{3, 2}, {4, 0}, {5, 0}}));
    a.Add(Bar(17));
    for (int k = 0; k < 3; ++k) a.Add(Chord(t, 4 | (1 << 4) | (k == 0 ? 0x1000 : 0), {{2, k}}, k));
    a.Add(Chord(t, 3 | 8, {{1, 1}}));
    a.Add(Chord(t, 4, {{0, 5}}));
    a.Add(Chord(t, 3, {{0, 7}, {1, 8}}));
    a.Add(Bar(17));
    a.Add(Metre(3, 4));
    a.Add(Rest(3));
    a.Add(Chord(t, 2, {{3, 0}, {5, 3}}));
    a.Add(Bar(177));
    Voice(*s, 0, 0, 1).Add(Chord(t, 1, {{5, 0}}));
    return s;
}

// A command's exit status and its output, standard error included.
using Outcome = fixtures::ToolRun;
inline Outcome Shell(const std::string& command)
{
    return fixtures::RunCommand(command);
}

// The file without the program's own elements and attributes, for checking
// against the MusicXML 2.0 schema.
inline std::string WithoutOwnElements(std::string xml)
{
    xml = std::regex_replace(xml, std::regex("<(alfabeto|h-steps)>[^<]*</\\1>"), "");
    xml = std::regex_replace(xml, std::regex("<(alfabeto|h-steps)\\s*/>"), "");
    return std::regex_replace(xml, std::regex(" (line-style|vertical_steps|horizontal_steps|curvature)=\"[^\"]*\""),
                              "");
}

// The whole file the document's export writes for these sections.
inline std::string ScoreText(const std::vector<const CSystemArray*>& sections)
{
    XMLWriter w(CString(u"MusicXML"));
    w.OpenInMemory();
    WriteMusicXmlDocumentType(w);
    w.OpenElementWithAttribute(u"score-partwise", u"version", u"2.0");
    CDocumentSettings settings;
    settings.WriteMusicXmlIdentification(w);
    WriteMusicXmlSections(w, sections);
    w.CloseElement(u"score-partwise");
    return w.GetText();
}

} // namespace mxl
