#pragma once
// The music of one MusicXML part: chords as notes (pitch, duration, beams,
// ties, tablature string and fret), bass courses of a tablature staff as
// words below the staff, bar lines as barlines and measure breaks, and the
// metre and key changes of the voice. A measure is opened only when music
// follows its bar line, so no part ends with an empty measure and a system
// break starts no measure of its own.
#include "interchange/notations/NoteNotations.h"
#include "model/instruments/TabInstrument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class XMLWriter;

// MusicXML durations count 96 divisions per quarter note, half the model's ticks.
constexpr int kMusicXmlDivisions = 96;

class MusicXmlPartWriter {
public:
    explicit MusicXmlPartWriter(XMLWriter& writer) : m_w(writer) {}

    // Starts a measure for a new section: head writes what opens it
    // (attributes, tempo). A section after the first starts a new page.
    // tab is the definition's tablature instrument (null for a part without
    // music in the section); tablature is the staff's notation choice.
    void BeginSection(const CTabInstrument* tab, bool tablature, const std::function<void()>& head);
    // The first voice makes the measures; a second voice with notes goes
    // into each measure after a backup to its start.
    void WriteVoiceMusicXml(const std::vector<const nChord*>& voice, const std::vector<const nChord*>& second = {});
    // Closes the last measure.
    void Finish();

    // Whole-measure rests of the given lengths (divisions), for a part that
    // has no music in a section.
    void WriteRestMeasures(const std::vector<int>& lengths);
    // Lengths in divisions of the measures written since the last BeginSection.
    const std::vector<int>& SectionMeasures() const { return m_sectionMeasures; }
    // Where the measures since the last BeginSection end, in ticks from its start.
    const std::vector<long long>& SectionMeasureEnds() const { return m_sectionEnds; }

    void WriteChordMusicXml(const nChord& chord, const SlurPlan& slurs, size_t index);
    void WriteBarlineXml(const nChord& chord);

private:
    struct Left {
        bool pending = false;
        std::u16string style;
        bool red = false;
        bool forward = false;
    };
    struct Change {
        bool key = false, time = false;
        int fifths = 0, beats = 0, beatType = 0;
    };
    // Per slot of a voice.
    struct Marks {
        std::vector<std::vector<std::u16string>> beams;
        std::vector<std::vector<int>> tieStarts;  // pitches tied into the next chord
        std::vector<std::vector<int>> tieStops;   // pitches tied from the chord before
        std::vector<std::vector<int>> slideStops; // notes a slide of the chord before ends on
    };
    // The second voice of the section being written.
    struct Second {
        std::vector<const nChord*> voice;
        std::vector<long long> onsets; // ticks from the section's start, per slot
        std::vector<int> measures;     // the measure of the section each slot goes to, -1 none
        std::vector<bool> inMeasure;   // per measure: the voice has chords in it
        Marks marks;
        std::unique_ptr<SlurPlan> slurs;
        size_t next = 0; // the first slot not yet written
    };
    // Opens the next measure when a bar line asked for one.
    void Content();
    void OpenMeasure();
    // last: no measure follows in this section.
    void CloseMeasure(bool last);
    void WriteLeftBarline(const Left& left, const char16_t* location);
    void WriteChange(const Change& change);
    void WriteRightBarline(bool backward);
    void NoteChange(const nChord& chord);
    void PrepareVoice(const std::vector<const nChord*>& voice, Marks& marks);
    void PrepareSecond(const std::vector<const nChord*>& first, const std::vector<const nChord*>& second);
    // The second voice's chords of the open measure (every one left when last).
    void WriteSecondVoice(bool last);
    // The notes of a chord, or its rest; voice 0 writes no voice element.
    void WriteChordNotes(const nChord& chord, int duration, const SlurPlan& slurs, const Marks& marks, size_t index,
                         int voice);
    int TakeDivisions(int ticks);
    void WriteRhythm(const nChord& chord);
    void WriteNoteEvents(const nChord& chord);
    // The tie (sound) or tied (notation) elements of a note.
    void WriteTies(const char16_t* element, bool stop, bool start);

    XMLWriter& m_w;
    const CTabInstrument* m_tab = nullptr;
    bool m_tablature = false;
    bool m_open = false;
    bool m_breakPending = false;
    bool m_newSystem = false;
    bool m_newPage = false;
    bool m_started = false;
    int m_number = 0;
    int m_measureDivisions = 0; // written in the open measure
    long long m_ticks = 0;      // since the part began
    Left m_left;
    Change m_change;
    std::vector<int> m_sectionMeasures;
    std::vector<long long> m_sectionEnds;
    long long m_sectionStart = 0; // ticks
    Marks m_marks;                // of the first voice
    Second m_second;
};

// Pitch spelling by pitch class: step letter and alteration.
void SpellPitch(int pitch, char16_t& step, int& alter, int& octave);
