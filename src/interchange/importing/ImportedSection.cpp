/*
 * Turns imported material into score objects. A finished section passes from its importer to the
 * document's section list and becomes the current one. A key change comes back as an event for the
 * caller to place, while a chord diagram is matched against the instrument's charts, or stored as
 * a new one, and then attached to its chord.
 */
#include "interchange/importing/ImportedSection.h"

#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"

#include <algorithm>

void AppendImportedSection(CPellarkDoc& document, std::unique_ptr<CSystemArray> section)
{
    CSectionArray& sections = document.m_sections;
    // Read before the add, while the size is still the index the section will get: 3 when three
    // are present.
    section->m_position = sections.GetSize();
    sections.Add(section.release());
    document.SetCurrentSection(sections.GetSize() - 1);
}

std::unique_ptr<CMetaEvent> NewKeyChangeEvent(int count, bool flats)
{
    const int accidentals = std::clamp(count, 0, 7);
    // Three sharps give 256 + 3 + 16 = 275 and three flats 259; the clamp to 7 keeps the count
    // clear of the 16.
    return std::make_unique<CMetaEvent>(MetaType::ClefChange, CString(), 0, 0, 256 + accidentals + (flats ? 0 : 16));
}

bool ShowChordChart(CTabInstrument& tab, const CKey& key, nChord& at, const std::vector<std::pair<int, int>>& frets,
                    const CString& name)
{
    const int courses = std::min(tab.GetCourseCount(), nTuning::kMaxCourses);
    nChord shape;
    for (const auto& [course, fret] : frets) {
        // The first dot on a course wins and later ones are dropped, so the shape has one note per
        // course at most, which the comparison below relies on.
        if (course < 0 || course >= courses || fret < 0 || fret > 24 || shape.FindNoteOnCourse(course)) continue;
        auto* n = new nNotes;
        n->course = static_cast<BYTE>(course);
        n->pitch = static_cast<BYTE>(std::clamp(tab.GetOpenPitch(course) + 23 + fret, 1, 127));
        n->staffPitch = static_cast<BYTE>(std::clamp(key.PitchToStep(n->pitch), 0, 255));
        shape.notes.Add(n);
    }
    if (shape.notes.IsEmpty()) return false;
    shape.notes.SortByCourse();
    auto same = [&](const nChord& c) {
        if (c.notes.GetSize() != shape.notes.GetSize()) return false;
        for (const nNotes* n : shape.notes.items()) {
            const nNotes* o = c.FindNoteOnCourse(n->course);
            if (!o || o->pitch != n->pitch) return false;
        }
        return true;
    };
    CAlfabeto& chart = tab.m_alfabeto;
    WORD letter = 0;
    for (int k = 0; k < chart.GetCount() && !letter; ++k)
        if (const nChord* c = chart.GetChord(k); c && same(*c))
            if (const CMetaEvent* e = c->events.FindType(CAlfabeto::kLetterType)) letter = static_cast<WORD>(e->value1);
    if (!letter) {
        letter = chart.ProposeLetter();
        if (letter == CAlfabeto::kPlusLetter) return false;
        chart.m_chordName = name;
        chart.AssignLetter(letter, shape);
    }
    if (letter < 'A' || letter > 'Z') return false;
    at.events.RemoveType(MetaType::AlfabetoChart);
    // The letter is stored as an index from 0, so 'C' becomes 2.
    at.events.Add(new CMetaEvent(MetaType::AlfabetoChart, name, letter - 'A', 0, 0));
    return true;
}
