#pragma once
// Reader of Guitar Pro 3, 4 and 5 files (".gp3", ".gp4", ".gp5") into plain
// song, track, bar, beat and note records for the import. Headless: texts stay
// as the file's 8-bit bytes (Windows-1252 in Western files).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvin::gp {

// Effect flags of gp_note::flags.
enum : unsigned {
    kNoteTied = 0x001,
    kNoteAccent = 0x002,
    kNoteHammer = 0x004, // hammer-on or pull-off
    kNoteLetRing = 0x010,
    kNoteStaccato = 0x020,
    kNoteDead = 0x040,
    kNoteSlide = 0x080,
    kNotePalmMute = 0x100,
    kNoteNaturalHarmonic = 0x200,
    kNoteTremoloPicking = 0x800,
};

// Keys of gp_note::attributes.
enum : int {
    kAttrDuration = 1, // (duration code << 4) + tuplet code, 0x100 when dotted
    kAttrDynamic = 2,  // 1 ppp .. 8 fff
    kAttrLeftFinger = 4,
    kAttrRightFinger = 5,
    kAttrGrace = 6, // fret of the grace note (0 for a dead one)
    kAttrTrill = 7, // fret of the trill's other note
    kAttrBend = 8,  // largest pitch offset of the bend, 50 = one semitone
};

// gp_bar::flags, bit for bit the file's measure header flags.
enum : unsigned {
    kBarNumerator = 0x01,
    kBarDenominator = 0x02,
    kBarRepeatBegin = 0x04,
    kBarRepeatEnd = 0x08,
    kBarAlternative = 0x10,
    kBarMarker = 0x20,
    kBarKey = 0x40,
    kBarDoubleBar = 0x80,
};

// gp_beat::flags.
enum : unsigned {
    kBeatTied = 0x01,
    kBeatDotted = 0x02,
};

enum class gp_status { normal, empty, rest };

struct gp_note {
    int string = 0; // 0 = the highest string
    int fret = 0;
    unsigned flags = 0;
    std::map<int, int> attributes;
};

struct gp_beat {
    int bar = 0;
    int voice = 0; // 0 or 1
    unsigned flags = 0;
    int duration = 3; // 1 whole .. 7 sixty-fourth
    int tuplet = 0;   // 0 none, 1 for 3 and 6, 2 for 5, 3 for 7, 4 for 9, 5 for 11, 6 for 13
    gp_status status = gp_status::normal;
    std::string chord_name;
    std::vector<int> chord_frets; // its diagram: the fret of each string from the first, -1 not played
    std::string lyric;            // only on beats with notes that are not tied
    std::vector<gp_note> notes;   // in the file's string order
};

struct gp_bar {
    // Beats of the bar's first voice: a bar's voice 0 carries its bar lines,
    // signatures and markers. Per-voice values follow for two-voice files.
    int beat_count = 0;
    int first_beat = 0;
    int voice_beat_count[2] = {0, 0};
    int voice_first_beat[2] = {0, 0};
    unsigned flags = 0;
    int numerator = 0;      // as the bar gives it, 0 when it keeps the old one
    int denominator = 0;    // likewise
    int time_numerator = 4; // in force
    int time_denominator = 4;
    std::string marker;
    int key = 0;          // -7..7, negative = flats; the key in force
    int repeat_count = 0; // total passes of the repeat (2 = played twice)
    int alternative = 0;  // lowest alternative ending that starts here, 0 none
    bool double_bar = false;
};

struct gp_track {
    int voices = 1;  // 1 for version 3 and 4 files, 2 for version 5
    int program = 0; // 0..127
    int channel = 1; // 1..16
    int strings = 6; // 1..7
    std::string name;
    std::vector<int> tuning;    // MIDI note numbers, lowest string first
    std::vector<gp_bar> bars;   // one per bar
    std::vector<gp_beat> beats; // per bar, each voice's beats in turn
};

struct gp_song {
    // Always holds TITLE, SUBTITLE, COMPOSER, ARTIST, ALBUM, COPYRIGHT,
    // TRANSCRIBER and INSTRUCTIONS.
    std::map<std::string, std::string> info;
    std::vector<gp_track> tracks;
    int current_track = 0;
};

enum class gp_failure {
    none,
    bad_version, // not one of the accepted version texts
    no_tracks,
    sanity,     // a value outside the reader's limits
    read_error, // the file could not be read or ends too early
};

const char* FailureName(gp_failure f);

class gp_import {
public:
    gp_import();
    ~gp_import();
    gp_import(const gp_import&) = delete;
    gp_import& operator=(const gp_import&) = delete;

    // True when the whole file was read into the song; false on any failure,
    // with failure() and message() telling why.
    bool import(const std::string& path);
    bool import(const std::uint8_t* data, std::size_t size);

    // Off by default; when on, each read writes its trace to gp_debug.txt in
    // the user's cache folder.
    void set_tracing(bool on) { m_tracing = on; }
    static std::string TracePath();

    gp_failure failure() const { return m_failure; }
    const std::string& message() const { return m_message; }
    const std::string& version() const { return m_version; }
    // Bytes after the last measure that a complete file does not have.
    std::size_t unread_bytes() const { return m_unread; }

    int bar_count = 0;
    int track_count = 0;
    gp_song song;

    static constexpr std::size_t kMaxFileBytes = std::size_t(8) << 20;

private:
    void Reset();

    bool m_tracing = false;
    gp_failure m_failure = gp_failure::none;
    std::string m_message;
    std::string m_version;
    std::size_t m_unread = 0;
};

} // namespace corvin::gp
