#pragma once
// What a document holds, counted a section at a time: its sections, systems,
// chords and the notes on a course, as plktool's info prints them.
#include "model/score/Score.h"

struct SectionCounts {
    long sections = 0, systems = 0, chords = 0, notes = 0;

    void Add(const CSystemArray& section)
    {
        ++sections;
        for (const CStaveArray* system : section) {
            if (!system) continue;
            ++systems;
            for (const CInstrument* part : *system) {
                if (!part) continue;
                for (const nChordArray* voice : {&part->m_voice1, &part->m_voice2})
                    for (const nChord* c : *voice) {
                        if (!c) continue;
                        ++chords;
                        for (const nNotes* n : c->notes)
                            if (n && n->course != nNotes::kInvalidCourse) ++notes;
                    }
            }
        }
    }
};
