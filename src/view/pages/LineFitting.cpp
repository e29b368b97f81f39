/*
 * Lays a section's bars out again when the lyrics of at least one of its lines are too wide as
 * drawn. The section is first gathered into one system and its voices moved to the definitions'
 * lists; bars are then dealt out system by system, measuring after each one and handing back the
 * bar that crowds the line. FittedLines hooks this into the model through the LineFitter current
 * pointer for as long as it lives.
 */
#include "view/pages/LineFitting.h"

#include <algorithm>
#include <vector>

#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"
#include "view/pages/PageBreaks.h"
#include "view/staff/StaffLayout.h"

namespace {

bool HasSyllables(const CStaveArray& system)
{
    for (const CInstrument* part : system.items())
        if (part)
            for (const nChordArray* v : part->m_voices.voices)
                if (v)
                    for (const nChord* c : *v)
                        if (c)
                            for (const CMetaEvent* e : c->events.items())
                                if (e && e->type == MetaType::Lyric && !e->text.IsEmpty()) return true;
    return false;
}

// The system's syllables need more room than its printed line has.
bool Crowded(CPellarkDoc& doc, CStaveArray& system)
{
    // Only syllables crowd a line: a system without any needs no drawing.
    if (!HasSyllables(system)) return false;
    // Crowding is read from a recorded layout of the system, so the answer follows the measured
    // syllables and not a count of elements.
    LayoutRecorder layout;
    MeasureSystem(doc, &system, &layout);
    return std::any_of(layout.page.systems.begin(), layout.page.systems.end(),
                       [](const SystemLayout& s) { return s.crowded; });
}

// The voices of a section's systems and its definitions' lists, one pair per
// definition and voice.
struct Voice {
    nChordArray* list;
    int definition;
    int voice;
};

// A system without an instrument at the definition's index throws, as there is no voice to move
// the bars into.
nChordArray& PartVoice(CStaveArray& system, const Voice& v)
{
    CInstrument* part = system.GetAt(v.definition);
    if (!part) throw CInvalidArgException("part missing");
    return v.voice == 0 ? part->m_voice1 : part->m_voice2;
}

// Moves the list's first bar (up to and including its bar line) to the end
// of the voice; how many elements went.
int TakeBar(nChordArray& list, nChordArray& voice)
{
    // Null elements are moved and counted too, so that GiveBack can return exactly as many. A last
    // bar without a bar line ends with the list.
    int n = 0;
    while (!list.IsEmpty()) {
        nChord* c = list.Detach(0);
        voice.Add(c);
        ++n;
        if (c && c->IsBarLine()) break;
    }
    return n;
}

// Undoes TakeBar: elements leave the voice from its end and enter the list at its front, which
// restores their order. With a, b, c at the voice's end and count 3, c goes in first, then b, then
// a before them.
void GiveBack(nChordArray& voice, int count, nChordArray& list)
{
    for (int k = 0; k < count && !voice.IsEmpty(); ++k) list.InsertAt(0, voice.Detach(voice.GetSize() - 1));
}

} // namespace

bool FitLinesToPage(CPellarkDoc& doc, CSystemArray& section, int elements, int bars)
{
    bool crowded = false;
    for (CStaveArray* system : section)
        if (system && !system->m_skip && Crowded(doc, *system)) {
            crowded = true;
            break;
        }
    if (!crowded || section.m_definitions.GetSize() == 0) return false;

    // Everything into the first system, then into the lists.
    section.Reflow(1, 1);
    // These entries point into the definitions' own lists, so the definitions must stay in place
    // until the last bar is dealt out.
    std::vector<Voice> voices;
    for (int d = 0; d < section.m_definitions.GetSize(); ++d) {
        CInstrumentDlg* def = section.RebuildVoiceList(0, d, 0, 0);
        section.RebuildVoiceList(0, d, 1, 0);
        if (!def) continue;
        voices.push_back({&def->GetVoice(0), d, 0});
        voices.push_back({&def->GetVoice(1), d, 1});
    }
    for (int d = 0; d < section.m_definitions.GetSize(); ++d) section.ClearVoice(d, 0);
    const auto left = [&] {
        return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return !v.list->IsEmpty(); });
    };
    // Skipped systems are passed over and get no bars; once the existing systems run out, new ones
    // are added until the lists are empty.
    for (int i = 0; left(); ++i) {
        CStaveArray* system = i < section.GetSize() ? section.GetAt(i) : section.AddSystem(0);
        if (!system || system->m_skip) continue;
        for (int taken = 1; left(); ++taken) {
            std::vector<int> moved;
            int slots = 0;
            for (const Voice& v : voices) {
                nChordArray& voice = PartVoice(*system, v);
                moved.push_back(TakeBar(*v.list, voice));
                slots = std::max(slots, voice.GetSize());
            }
            // A line's first bar stays even when it is crowded by itself. Otherwise the bar would
            // be handed back to every following system and the loop would not end.
            if (taken > 1 && Crowded(doc, *system)) {
                for (size_t k = 0; k < voices.size(); ++k)
                    GiveBack(PartVoice(*system, voices[k]), moved[k], *voices[k].list);
                break;
            }
            // A limit of 0 is off. As taken starts at 1, bars = 4 closes the line after its fourth
            // bar.
            if ((elements > 0 && slots > elements) || (bars > 0 && taken >= bars)) break;
        }
    }
    section.ClearVoiceLists();
    section.DeleteBlankSystems();
    section.Update(true);
    return true;
}

// The previous fitter is saved before this one takes its place, so instances may nest, provided
// they are destroyed in the reverse order of their creation.
FittedLines::FittedLines(CPellarkDoc& doc) : m_doc(doc), m_saved(Current())
{
    Current() = this;
}

FittedLines::~FittedLines()
{
    Current() = m_saved;
}

void FittedLines::Fit(CSystemArray& section, const Limit& limit)
{
    FitLinesToPage(m_doc, section, limit.elements, limit.bars);
}
