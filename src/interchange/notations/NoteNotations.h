#pragma once
// The notations of one note (right- and left-hand signs, ornaments, slurs,
// slides, hammer-ons, pull-offs, bends and articulations), shared by the
// MusicXML export and the own XML export: the writer's format name picks the
// forms. Slur stops are worked out for each export and never kept in the
// document.
#include "model/chords/ChordArray.h"

#include <unordered_map>
#include <vector>

class XMLWriter;

// The end of one slur, on one note of the chord where it ends.
struct SlurStopMark {
    int noteIndex = 0; // within the stop chord
    int number = 1;
    bool above = false;
};

// The slurs of one voice: each slur field starts a slur that ends on the
// h-th ordinary chord after it (bar lines and events are not counted), on
// the note of the same index or the chord's last note when it has fewer.
class SlurPlan {
public:
    // number: how slur numbers are given; "levels" reuses the numbers 1-6
    // of slurs no longer open (MusicXML), "note index" gives index + 1.
    enum Numbering { kLevels, kNoteIndex };
    SlurPlan(const std::vector<const nChord*>& voice, Numbering numbering);

    // The number of the slur that starts on this note; 0 when none is
    // written (no slur, no chord to end on, or no free level).
    int StartNumber(const nChord* chord, int noteIndex) const;
    // The stops that belong to this note.
    std::vector<SlurStopMark> StopsOn(const nChord* chord, int noteIndex) const;

private:
    struct Key {
        const nChord* chord;
        int note;
        bool operator==(const Key& o) const { return chord == o.chord && note == o.note; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<const void*>()(k.chord) ^ size_t(k.note) * 31; }
    };
    std::unordered_map<Key, int, KeyHash> m_starts;
    std::unordered_map<const nChord*, std::vector<SlurStopMark>> m_stops;
};

// Fields of the note's technique word.
inline int SlurField(const nNotes& n)
{
    return n.links & 0xFF;
}
inline int TechniqueCode(const nNotes& n)
{
    return (n.links >> 8) & 15;
}
inline int ArticulationCode(const nNotes& n)
{
    return (n.links >> 12) & 7;
}
// Technique code of a note tied to the note of the same pitch before it.
constexpr int kTiedToPrevious = 8;

// Whether the notations writer has anything to write for the note.
bool HasNotations(const nNotes& note, const std::vector<SlurStopMark>& stops, int slurNumber);

// The note's notations element. slurNumber 0 writes no slur start.
void WriteNotationsXml(XMLWriter& writer, const nNotes& note, int noteIndex, const std::vector<SlurStopMark>& stops,
                       int slurNumber);
// The slur start, technique and articulation groups inside notations.
void WriteNoteTechnicalsXml(XMLWriter& writer, const nNotes& note, int noteIndex, int slurNumber);
