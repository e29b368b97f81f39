/*
 * Turns the packed notation codes of one note into XML, in the MusicXML or the own form as the
 * writer's format name decides. A SlurPlan is built first from a whole voice, because a slur is
 * stored only on its starting note and its end is found by counting chords ahead. The caller then
 * asks the plan for a note's start number and stops, tests them with HasNotations and passes the
 * same values to WriteNotationsXml. Attributes are given to the writer before the element they
 * belong to, so that element must follow directly.
 */
#include "interchange/notations/NoteNotations.h"

#include "framework/xmlwriter/XMLWriter.h"

#include <algorithm>
#include <array>

namespace {

const CString kMusicXml(u"MusicXML");
const CString kOwnXml(u"CorvinTabXML");

// The ornaments MusicXML has no element for.
bool IsOwnOnlyOrnament(int code)
{
    // These are the codes of the first eight rows of kOrnaments. A new row that MusicXML lacks
    // must be added here too, or WriteNotationsXml lets it through.
    switch (code) {
    case 1:
    case 5:
    case 33:
    case 36:
    case 65:
    case 69:
    case 97:
    case 100: return true;
    default: return false;
    }
}

void WriteRightHand(XMLWriter& w, int code)
{
    struct Sign {
        const char16_t* text;
        const char16_t* first; // attribute name=value pairs in the order written
        const char16_t* firstValue;
        const char16_t* second;
        const char16_t* secondValue;
    };
    // Indexed directly by the code, so the rows must keep their order. Rows without text write
    // nothing; those of 8 and 9 only hold the places of the bow signs handled before the lookup.
    static const Sign kSigns[16] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {u"index", u"placement", u"below", nullptr, nullptr},
        {u"medius", u"default-x", u"-10", nullptr, nullptr},
        {u"third", u"placement", u"below", nullptr, nullptr},
        {u"thumb", nullptr, nullptr, nullptr, nullptr},
        {u"index", u"placement", u"below", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {u"medius", u"placement", u"below", u"default-x", u"-10"},
        {nullptr, nullptr, nullptr, nullptr, nullptr}, // up-bow
        {nullptr, nullptr, nullptr, nullptr, nullptr}, // down-bow
        {u"index", u"default-x", u"10", u"placement", u"below"},
        {u"third", nullptr, nullptr, nullptr, nullptr},
        {u"thumb", nullptr, nullptr, nullptr, nullptr},
        {u"index", nullptr, nullptr, nullptr, nullptr},
        {u"medius", u"default-x", u"-10", nullptr, nullptr},
        {u"third", nullptr, nullptr, nullptr, nullptr},
    };
    if (code == 8) return w.WriteEmptyElement(u"up-bow");
    if (code == 9) return w.WriteEmptyElement(u"down-bow");
    const Sign& s = kSigns[code & 15];
    if (!s.text) return;
    if (s.first) w.AddAttribute(s.first, s.firstValue);
    if (s.second) w.AddAttribute(s.second, s.secondValue);
    w.WriteElement(u"pluck", s.text);
}

void WriteLeftHand(XMLWriter& w, int code)
{
    // Code 5 stands for finger 0, since code 0 itself writes nothing.
    if (code >= 1 && code <= 4)
        w.WriteIntElement(u"fingering", code);
    else if (code == 5)
        w.WriteIntElement(u"fingering", 0);
    else if (code == 6)
        w.WriteEmptyElement(u"open-string");
    else if (code == 11 || code == 12)
        w.WriteElement(u"tap", u"T");
}

void WriteOrnament(XMLWriter& w, int code)
{
    struct Ornament {
        int code;
        const char16_t* element;
        const char16_t* first;
        const char16_t* firstValue;
        const char16_t* second;
        const char16_t* secondValue;
    };
    // Codes 64 apart are two forms of one ornament: 1 and 65 differ in placement, 2 and 66 in the
    // element itself.
    static const Ornament kOrnaments[] = {
        {1, u"appogiatura", u"placement", u"below", u"steal-time-previous", u"20%"},
        {65, u"appogiatura", u"placement", u"above", u"steal-time-previous", u"20%"},
        {5, u"accaciatura", u"direction", u"ascending", u"steal-time-previous", u"10%"},
        {69, u"accaciatura", u"direction", u"descending", u"steal-time-previous", u"10%"},
        {33, u"coule", u"direction", u"ascending", u"steal-time-following", u"10%"},
        {97, u"coule", u"direction", u"descending", u"steal-time-following", u"10%"},
        {36, u"double-coule", u"direction", u"ascending", u"steal-time-following", u"10%"},
        {100, u"double-coule", u"direction", u"descending", u"steal-time-following", u"10%"},
        {2, u"mordent", u"placement", u"above", nullptr, nullptr},
        {66, u"inverted-mordent", u"placement", u"above", nullptr, nullptr},
        {4, u"trill-mark", u"placement", u"above", nullptr, nullptr},
        {68, u"trill-mark", u"placement", u"below", nullptr, nullptr},
        {34, u"turn", u"placement", u"above", nullptr, nullptr},
        {98, u"inverted-turn", u"placement", u"above", nullptr, nullptr},
    };
    const bool musicXml = w.IsFormat(kMusicXml);
    for (const Ornament& o : kOrnaments) {
        if (o.code != code) continue;
        if (o.first) w.AddAttribute(o.first, o.firstValue);
        if (o.second) w.AddAttribute(o.second, o.secondValue);
        return w.WriteEmptyElement(o.element);
    }
    if (code == 18) {
        // MusicXML wants the number of tremolo marks.
        if (musicXml)
            w.WriteIntElement(u"tremolo", 3);
        else
            w.WriteEmptyElement(u"tremolo");
        return;
    }
    // MusicXML's other-ornament has no type attribute, so there the element stays bare. Code 17
    // also gets an accent from WriteNoteTechnicalsXml.
    if (!musicXml && code == 17) w.AddAttribute(u"type", u"accent");
    if (!musicXml && code == 22) w.AddAttribute(u"type", u"asterisk");
    w.WriteEmptyElement(u"other-ornament");
}

void WriteSlurStart(XMLWriter& w, int field, int number)
{
    w.AddAttribute(u"type", u"start");
    w.AddIntAttribute(u"number", number);
    // Field 0x8A has 0x80 set, 2 in its low bits and 1 in bits 3-5: placement above, and in the
    // own format ascending, horizontal_steps 3 and vertical_steps 1. Bit 0x40 makes it descending
    // whatever the steps.
    if (field & 0x80) w.AddAttribute(u"placement", u"above");
    if (w.IsFormat(kOwnXml)) {
        if (field & 0x40)
            w.AddAttribute(u"direction", u"descending");
        else if (field & 0x38)
            w.AddAttribute(u"direction", u"ascending");
        w.AddIntAttribute(u"horizontal_steps", (field & 7) + 1);
        w.AddIntAttribute(u"vertical_steps", (field >> 3) & 7);
    }
    w.WriteEmptyElement(u"slur");
}

void WriteTechnique(XMLWriter& w, int code)
{
    // HasNotations counts codes 1 to 6 as writable, so a new case needs a wider test there. Other
    // codes, kTiedToPrevious among them, write nothing.
    switch (code) {
    case 1:
    case 2:
        w.OpenElement(u"technical");
        w.AddAttribute(u"type", code == 1 ? u"stop" : u"start");
        w.WriteEmptyElement(code == 1 ? u"pull-off" : u"hammer-on");
        w.CloseElement();
        break;
    case 3:
    case 4:
        w.AddAttribute(u"type", u"start");
        // MusicXML has no "straight" line; its straight line is "solid".
        w.AddAttribute(u"line-type", code == 3               ? CString(u"wavy")
                                     : w.IsFormat(kMusicXml) ? CString(u"solid")
                                                             : CString(u"straight"));
        w.WriteEmptyElement(u"slide");
        break;
    case 5:
    case 6:
        w.OpenElement(u"technical");
        w.OpenElement(u"bend");
        w.WriteElement(u"bend-alter", code == 5 ? u"1" : u"-1");
        w.CloseElement();
        w.CloseElement();
        break;
    default: break;
    }
}

void WriteArticulation(XMLWriter& w, int code)
{
    // The code comes from three bits, so it cannot run past kElements, and leaving below 3 keeps
    // the null entries from the writer. Both returns come before the group opens, so no empty
    // articulations element is left.
    if (code < 3) return;
    if (code == 7 && !w.IsFormat(kOwnXml)) return;
    w.OpenElement(u"articulations");
    switch (code) {
    case 3:
        w.AddAttribute(u"placement", u"above");
        w.AddAttribute(u"default-x", u"10");
        break;
    case 4:
        w.AddAttribute(u"placement", u"above");
        w.AddAttribute(u"default-x", u"-10");
        break;
    case 5: w.AddAttribute(u"placement", u"below"); break;
    case 7: w.AddAttribute(u"type", u"verticalbar"); break;
    default: break;
    }
    static const char16_t* const kElements[8] = {
        nullptr, nullptr, nullptr, u"detached-legato", u"detached-legato", u"tenuto", u"staccato", u"liaison"};
    w.WriteEmptyElement(kElements[code]);
    w.CloseElement();
}

} // namespace

SlurPlan::SlurPlan(const std::vector<const nChord*>& voice, Numbering numbering)
{
    struct Slur {
        size_t start, stop;
        const nChord* startChord;
        int startNote;
        const nChord* stopChord;
        int stopNote;
        bool above;
    };
    std::vector<size_t> ordinary;
    for (size_t i = 0; i < voice.size(); ++i)
        if (voice[i] && voice[i]->IsOrdinary()) ordinary.push_back(i);
    std::vector<Slur> slurs;
    for (size_t k = 0; k < ordinary.size(); ++k) {
        const nChord* c = voice[ordinary[k]];
        for (int j = 0; j < c->notes.GetSize(); ++j) {
            const nNotes* n = c->notes.GetAt(j);
            if (!n || SlurField(*n) == 0) continue;
            // Low bits of 0 mean the next chord. With k 4 and low bits 2 the slur stops at
            // ordinary chord 7, so the stop always lies after the start.
            const size_t target = k + (SlurField(*n) & 7) + 1;
            if (target >= ordinary.size()) continue; // the voice ends first: no stop, no start
            const nChord* t = voice[ordinary[target]];
            // A slur from note 3 that meets a chord of two notes stops on note 1.
            const int stopNote = t->notes.IsEmpty() ? -1 : std::min(j, t->notes.GetSize() - 1);
            if (stopNote < 0) continue; // a rest cannot end a slur
            slurs.push_back({k, target, c, j, t, stopNote, (SlurField(*n) & 0x80) != 0});
        }
    }
    // Numbers: a slur keeps its level from its start to its stop; a level
    // is free again at the chord where its slur stops.
    std::array<size_t, 7> busyUntil{}; // chord (ordinary index) at which each level frees; 0 = free
    // The slurs are in order of their start because the loops above run forwards. The level search
    // relies on this, as it keeps just the latest stop of each level.
    for (const Slur& s : slurs) {
        int number = 0;
        if (numbering == kNoteIndex) {
            number = s.startNote + 1;
        } else {
            // If level 1 is busy until chord 3, a slur starting at 3 may take it, while one
            // starting at 2 moves to the next free level.
            for (int level = 1; level <= 6 && !number; ++level)
                if (busyUntil[static_cast<size_t>(level)] <= s.start) number = level;
            if (!number) continue; // more than six open slurs: this one is left out
            busyUntil[static_cast<size_t>(number)] = s.stop;
        }
        // Chord addresses are the keys, so look-ups need the same chord objects, not copies. Start
        // and stop are entered together; a slur left out has neither.
        m_starts[{s.startChord, s.startNote}] = number;
        m_stops[s.stopChord].push_back({s.stopNote, number, s.above});
    }
}

int SlurPlan::StartNumber(const nChord* chord, int noteIndex) const
{
    // 0 can mean "none" because both numberings begin at 1.
    const auto it = m_starts.find({chord, noteIndex});
    return it == m_starts.end() ? 0 : it->second;
}

std::vector<SlurStopMark> SlurPlan::StopsOn(const nChord* chord, int noteIndex) const
{
    // Several slurs can end on one note, as those from higher notes gather on the last note of a
    // smaller chord.
    std::vector<SlurStopMark> out;
    const auto it = m_stops.find(chord);
    if (it == m_stops.end()) return out;
    for (const SlurStopMark& m : it->second)
        if (m.noteIndex == noteIndex) out.push_back(m);
    return out;
}

bool HasNotations(const nNotes& n, const std::vector<SlurStopMark>& stops, int slurNumber)
{
    if (n.ornament || n.fingering || !stops.empty() || slurNumber) return true;
    const int technique = TechniqueCode(n);
    return (technique >= 1 && technique <= 6) || ArticulationCode(n) >= 3;
}

void WriteNotationsXml(XMLWriter& w, const nNotes& n, int noteIndex, const std::vector<SlurStopMark>& stops,
                       int slurNumber)
{
    w.OpenElement(u"notations");
    // Stops go before the start: a level is free again where its slur stops, so one note may end a
    // slur 1 and begin another slur 1.
    for (const SlurStopMark& s : stops) {
        w.AddAttribute(u"placement", s.above ? u"above" : u"below");
        w.AddIntAttribute(u"number", s.number);
        w.AddAttribute(u"type", u"stop");
        w.WriteEmptyElement(u"slur");
    }
    if (n.fingering) {
        // The low four bits are the right hand, the rest the left: 0x21 gives right-hand code 1
        // and fingering 2.
        w.OpenElement(u"technical");
        WriteRightHand(w, n.fingering & 15);
        WriteLeftHand(w, n.fingering >> 4);
        w.CloseElement();
    }
    if (n.ornament && !(w.IsFormat(kMusicXml) && IsOwnOnlyOrnament(n.ornament))) {
        w.OpenElement(u"ornaments");
        WriteOrnament(w, n.ornament);
        w.CloseElement(u"ornaments");
    }
    WriteNoteTechnicalsXml(w, n, noteIndex, slurNumber);
    w.CloseElement();
}

void WriteNoteTechnicalsXml(XMLWriter& w, const nNotes& n, int, int slurNumber)
{
    // The plan gives number 0 for a slur it left out; testing it keeps a start without a stop from
    // being written.
    if (SlurField(n) && slurNumber) WriteSlurStart(w, SlurField(n), slurNumber);
    WriteTechnique(w, TechniqueCode(n));
    WriteArticulation(w, ArticulationCode(n));
    // The accent is stored as an ornament code, but MusicXML places accents under articulations,
    // so it gets its own group here, in both formats.
    if (n.ornament == 17) {
        w.OpenElement(u"articulations");
        w.WriteEmptyElement(u"accent");
        w.CloseElement();
    }
}
