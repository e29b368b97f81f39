#pragma once
// Turns the chords of a part's voices into timed note and score records:
// which chords sound, when each note starts, how long and how loud it is,
// bourdon octaves, echoes, ornaments played as notes, bar and repeat cues.
#include "framework/core/Object.h"
#include "midi/events/MidiEvent.h"
#include "model/key/Key.h"
#include "model/ornaments/OrnamentTable.h"

class CInstrumentDlg;
class nChordArray;
class nChord;

// What event building reads of a definition's MIDI settings.
struct VoicePlaySettings {
    int pitchOffset = 0; // added to every key
    int velocity = 64;   // V of the pitch curve
    int curve = 0;       // c: how much the curve lowers low notes
    int accent = 0;      // A: metric accent amount
    bool playOrnaments = true;
    bool bourdonOctave = false;
    int bourdonStart = 0; // first course that gets an octave
    int bourdonDelay = 0;
    int bourdonVelocity = 40;
    bool echo = false;
    int echoDelay = 0;
    int echoOctave = 0;
    int echoChannel = 0;
    bool voicesOnOneChannel = false;
    bool percussion = false;
    CKey key;
    // Gives each ornament its playback count: an ornament plays in the note's
    // length divided by one more than it. Null: the whole length.
    const COrnamentTable* ornaments = nullptr;

    static VoicePlaySettings From(const CInstrumentDlg& definition);
};

// Records an ornament adds before or at its main note; returns the time by
// which the main note is delayed (0 for patterns that sound before it).
// step is the note's diatonic step, s the start tick, d the available length.
int AddOrnamentNotes(int code, int key, int course, int step, const CKey& signature, int s, int d,
                     strMidiBuffer& buffer);
// Same, every added key moved by transpose semitones (the part's pitch offset
// that its main note gets too).
int AddOrnamentNotes(int code, int key, int course, int step, const CKey& signature, int s, int d,
                     strMidiBuffer& buffer, int transpose);

// What a chord's playing parameter (its grace-note event) asks of the chord:
// the note on staff step `key` (value 1, bits 16-23) plays the ornament
// `code` (value 2) unless it has one of its own, and every note of the chord
// moves by `octaves` (value 3, bits 16-19, signed).
struct ChordPlaying {
    int key = -1;
    int code = 0;
    int octaves = 0;
    static ChordPlaying Of(const nChord& chord);
};

// Key of the diatonic step under the signature, within MIDI's range.
int StepKey(const CKey& signature, int step);

class MIDIVoiceStream : public CObject {
    DECLARE_DYNAMIC(MIDIVoiceStream)
public:
    static constexpr BYTE kBarCue = 65;
    static constexpr BYTE kRepeatCue = 37;
    static constexpr BYTE kRepeatKey = 17;

    MIDIVoiceStream() = default;

    void Setup(int channel, CInstrumentDlg* definition, int numerator, int denominator, int systemStart, bool cues);
    // Builds the part's voices (mode 1: only caretVoice, as the first voice)
    // and merges them with the cues into out, in play order, absolute times.
    // Returns the number of channels the part uses.
    int BuildPart(int mode, int channel, strMidiBuffer& out, CInstrumentDlg& definition, int caretVoice = 0,
                  int numerator = 4, int denominator = 4, int systemStart = 0, bool cues = false);
    // Same, over voice lists that the caller has built.
    int BuildVoices(const nChordArray* first, const nChordArray* second, int channel, const VoicePlaySettings& settings,
                    strMidiBuffer& out);

    void AddChordEvents(const nChordArray& voice, bool firstVoice, const VoicePlaySettings& settings);
    void AddNote(DWORD time, int key, int data, int velocity, int duration, strMidiBuffer& buffer);
    void AddScoreEvent(DWORD time, BYTE kind, int key, int value, strMidiBuffer& buffer);
    void AddTextEvent(DWORD time, const CString& text, strMidiBuffer& buffer);

    // The velocity of a key at a tick: pitch curve and metric accent.
    static int Velocity(int key, int tick, int barTicks, int beatTicks, const VoicePlaySettings& s);

    strMidiBuffer m_voice1;
    strMidiBuffer m_voice2;
    strMidiBuffer m_cues;
    strMidiBuffer m_inserts;
    int m_voiceCount = 0;
    int m_systemCounter = 0;
    bool m_cueSwitch = false;
    int m_numerator = 0, m_denominator = 0;
    int m_velocity = 64;
    CInstrumentDlg* m_definition = nullptr;

private:
    void AddChordMetaEvents(const nChord& c, DWORD t);
    void SetChannels(int channel, bool firstHasChords, bool secondHasChords, bool oneChannel);
    // A bar cue counts the bar lines passed in its system, the system's
    // opening bar line being 0; the first system has none, so its first bar
    // line is 1 too and the view finds every bar line alike.
    static constexpr int kFirstBarIndex = 1;
    int m_barIndex = kFirstBarIndex;
};

// At one tick: note-offs, then repeat cues, then the rest, so that a repeat
// copies its passage's note-offs and starts with its first notes.
void PlaceRepeatCues(strMidiBuffer& buffer);
