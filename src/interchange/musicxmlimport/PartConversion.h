#pragma once
// The conversion of a partwise element tree into the flat tag list the
// section builder reads. Each part becomes one run of tags for each of the
// two voices the model holds: "staff", the clefs, notes, rests and bar lines
// of that voice in time order (gaps filled with rests), "endstaff". Voices
// of the file that share a run are sounded together, tied where cut.
#include "interchange/musicxmlimport/CorvinElement.h"
#include "xmltree/core/xml.h"
#include "xmltree/values/rational.h"

#include <string>
#include <vector>

namespace MusicXML2 {

// One note element as the conversion reads it.
struct NoteData {
    bool rest = false, chord = false, grace = false, cue = false, measureRest = false;
    bool pitched = false;
    std::string step;
    double alter = 0;
    int octave = 4;
    std::string type;
    int dots = 0;
    int actual = 0, normal = 0;
    long long duration = -1; // divisions; -1 when absent
    int staff = 1;
    std::string voice;
    int tie = 0;                                  // StartStop values ORed: 1 start, 2 stop
    std::vector<std::pair<int, bool>> slurStarts; // number, placed below
    std::vector<int> slurStops;
    std::string accidental;
    int string = 0, fret = -1;
    bool fermata = false;
    std::string lyric;

    // octave * 12 + semitone of the written pitch; 0 for a rest.
    int Pitch() const;
};

// Import-wide state of the conversion, mirrored from what the builder does
// once per import.
struct ConversionState {
    bool metreSeen = false;
    bool tempoSeen = false;
    int tempoPart = -1, tempoRun = -1; // the run that gave the section's tempo
    int tempo = 0;                     // the tempo in force in that run
};

class xml2corvinvisitor {
public:
    // partIds: the part list's ids; a part's index in the tags is its place there.
    explicit xml2corvinvisitor(std::vector<std::string> partIds);
    void Convert(const Sxmlelement& partwise);
    const Scorvinelement& Result() const { return fList; }

private:
    std::vector<std::string> fIds;
    std::vector<bool> fDone;
    ConversionState fState;
    Scorvinelement fList;
};

// The duration code of a note tag: denominator in bits 0-7, numerator in
// bits 8-11, dots in bits 12-15, of the note's undotted length as a fraction
// of a whole note, brought into those fields.
int DurationCode(const rational& length, int dots);

} // namespace MusicXML2
