/*
 * Decodes Guitar Pro 3, 4 and 5 files from memory into the song held by gp_import. import() resets
 * the object and runs a Parser over the bytes, front to back through the single offset m_pos.
 * Fields have no index, so even unwanted ones must be read or skipped in file order, or everything
 * after them is misread. Measure headers come first, then tracks, then the beats measure by
 * measure across the tracks; lyrics are spread last, over the finished beats. A bad value or short
 * file throws ReadFailure, which import() turns into a failure kind, a message and an emptied
 * song.
 */
#include "interchange/guitarpro/GpImport.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <memory>
#include <ostream>

namespace corvin::gp {

namespace {

// Limits for damaged and hostile files; real files stay far below them.
constexpr int kMaxStringBytes = 65536;
constexpr int kMaxNotices = 1000;
constexpr int kMaxMeasures = 4096;
constexpr int kMaxTracks = 128;
constexpr int kMaxBeatsPerVoice = 512;
constexpr int kMaxBendPoints = 64;
// Bounds the memory a file can make us hold, whatever its counts say.
constexpr std::size_t kMaxBeatsInSong = 500000;
constexpr std::size_t kMaxNotesInSong = 1000000;
constexpr int kMaxTraceLines = 20000;

// Not derived from std::exception, so only a handler naming this type catches it; import() has
// that handler.
struct ReadFailure {
    gp_failure kind;
    std::string message;
};

[[noreturn]] void Throw(gp_failure kind, std::string message)
{
    throw ReadFailure{kind, std::move(message)};
}

// The arguments are passed as long long, so formats must use %lld or %llx. Unused trailing
// arguments do no harm, and text past 159 characters is cut.
std::string Fmt(const char* fmt, long long a, long long b = 0, long long c = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Maps the number of notes in a tuplet to the song's code, with 3 and 6 sharing code 1. An unknown
// number becomes 0 and does not fail the file.
int TupletCode(int n)
{
    switch (n) {
    case 3:
    case 6: return 1;
    case 5: return 2;
    case 7: return 3;
    case 9: return 4;
    case 11: return 5;
    case 13: return 6;
    default: return 0; // 10, 12 and unknown values
    }
}

// Lowest ending named by a version 5 ending mask, 0 when none.
int LowestEnding(int mask)
{
    // Bit 0 stands for ending 1, so mask 0x06 names endings 2 and 3 and gives 2.
    for (int i = 0; i < 8; ++i)
        if (mask & (1 << i)) return i + 1;
    return 0;
}

// numerator and denominator are nonzero only where the measure itself states them; timeNumerator
// and timeDenominator hold the time in force, carried on from the measure before.
struct Header {
    unsigned flags = 0;
    int numerator = 0, denominator = 0;
    int timeNumerator = 4, timeDenominator = 4;
    int repeatCount = 0;
    int alternative = 0;
    int key = 0;
    std::string marker;
};

// Borrows the bytes, the result object and the trace stream, so all three must outlive it. One
// Parser reads one file: its offset, totals and last frets are not reset between runs.
class Parser {
public:
    Parser(const std::uint8_t* data, std::size_t size, gp_import& out, std::ostream* trace)
        : m_p(data), m_n(size), m_out(out), m_trace(trace)
    {
    }

    void Run();
    // Set before the version is checked, so that it is still there for import() after a refusal.
    std::string version;
    std::size_t unread = 0;

private:
    // Primitives: every read checks that its bytes remain.
    std::size_t Remaining() const { return m_n - m_pos; }
    // m_pos never passes m_n, so Remaining() cannot wrap round. Comparing against it also avoids
    // adding k to the offset, which could overflow.
    void Need(std::size_t k, const char* what)
    {
        if (k > Remaining())
            Throw(gp_failure::read_error, std::string("file ends inside ") + what +
                                              Fmt(" at offset %lld (%lld bytes needed, %lld left)", (long long)m_pos,
                                                  (long long)k, (long long)Remaining()));
    }
    void Skip(std::size_t k, const char* what)
    {
        Need(k, what);
        m_pos += k;
    }
    int Byte(const char* what)
    {
        Need(1, what);
        return m_p[m_pos++];
    }
    // The byte is taken as signed, so 0xFF reads as -1.
    int SByte(const char* what) { return static_cast<std::int8_t>(Byte(what)); }
    bool Bool(const char* what) { return Byte(what) != 0; }
    int Short(const char* what)
    {
        Need(2, what);
        const int v = LoadLE<std::int16_t>(m_p + m_pos);
        m_pos += 2;
        return v;
    }
    int Int(const char* what)
    {
        Need(4, what);
        const int v = LoadLE<std::int32_t>(m_p + m_pos);
        m_pos += 4;
        return v;
    }
    // A count whose records would not fit in what remains is a truncated file.
    void NeedRecords(long long count, std::size_t minBytes, const char* what)
    {
        // minBytes is the smallest size a record can have, so passing this test does not promise
        // that the records fit; each read still checks. A negative count passes, so callers test
        // the sign first.
        if (count > 0 && static_cast<unsigned long long>(count) * minBytes > Remaining())
            Throw(gp_failure::read_error, std::string("file too short for ") + what +
                                              Fmt(" at offset %lld (count %lld)", (long long)m_pos, count));
    }
    // The offset named in the message is the read position, which already lies past the bad value.
    [[noreturn]] void Insane(const char* what, long long value)
    {
        Throw(gp_failure::sanity,
              std::string(what) + Fmt(" out of range: %lld at offset %lld", value, (long long)m_pos));
    }

    std::string FixedString(int field, const char* what);
    std::string IntString(const char* what);
    std::string IntByteString(const char* what);

    void ReadSongInfo();
    void ReadLyrics();
    void ReadHeaders(int measures);
    void ReadTracks(int tracks);
    void ReadMeasures();
    void ReadBeat(gp_track& track, int bar, int voice);
    std::string ReadChord(std::vector<int>& frets);
    void ReadBeatEffects(bool& naturalHarmonic);
    int ReadBend();
    void ReadMixTable();
    void ReadNote(gp_note& note, int voice);
    void ReadNoteEffects(gp_note& note);
    void AssignLyrics();
    // Does nothing without a stream. After kMaxTraceLines lines it writes one closing note and
    // stays silent.
    void Trace(const std::string& line)
    {
        if (m_trace && m_traceLines < kMaxTraceLines) {
            *m_trace << line << '\n';
            if (++m_traceLines == kMaxTraceLines) *m_trace << "(trace cut short)\n";
        }
    }

    bool V3() const { return m_major == 3; }
    bool V4() const { return m_major == 4; }
    bool V5() const { return m_major == 5; }

    const std::uint8_t* m_p;
    std::size_t m_n;
    std::size_t m_pos = 0;
    gp_import& m_out;
    std::ostream* m_trace;
    int m_traceLines = 0;

    int m_major = 0;
    // Set together with major version 5, for the extra fields that 5.10 stores.
    bool m_v510 = false;
    // The key in force before the first measure header states one.
    int m_songKey = 0;
    // Programs for 4 ports of 16 channels, indexed from 0.
    int m_programs[64] = {};
    int m_lyricsTrack = 0;
    int m_lyricsMeasure[5] = {};
    std::string m_lyricsText[5];
    std::vector<Header> m_headers;
    // Totals over all tracks and voices, held against the song limits as the beats and notes are
    // read.
    std::size_t m_beatsInSong = 0;
    std::size_t m_notesInSong = 0;
    // Last fret per track, voice and string: tied notes continue it.
    std::vector<std::array<std::array<int, 7>, 2>> m_lastFret;
    // Set by ReadMeasures before it reads a track's beats; ReadNote uses it to find the track's
    // row in m_lastFret.
    std::size_t m_track = 0;
};

// A length byte followed by a field of constant size. The offset moves by the whole field: a
// 40-byte name of 5 letters takes 41 bytes.
std::string Parser::FixedString(int field, const char* what)
{
    int len = Byte(what);
    if (len > field) Insane(what, len);
    Need(field, what);
    std::string s(reinterpret_cast<const char*>(m_p + m_pos), len);
    m_pos += field;
    return s;
}

// A four-byte length and then the text, which may be empty. The bytes are kept as stored, with no
// change of encoding.
std::string Parser::IntString(const char* what)
{
    int n = Int(what);
    if (n < 0 || n > kMaxStringBytes) Insane(what, n);
    Need(n, what);
    std::string s(reinterpret_cast<const char*>(m_p + m_pos), n);
    m_pos += n;
    return s;
}

// The four-byte count covers a length byte and the text after it, so the least valid count is 1. A
// count of 6 with length byte 5 gives five characters.
std::string Parser::IntByteString(const char* what)
{
    int n = Int(what);
    if (n < 1 || n > kMaxStringBytes) Insane(what, n);
    Need(n, what);
    int len = m_p[m_pos];
    int body = n - 1;
    // A byte cannot state a length above 255, so a longer body is taken whole. Otherwise the
    // smaller length wins, which keeps a wrong length byte from reading past the record.
    int take = body > 255 ? body : std::min(len, body);
    std::string s(reinterpret_cast<const char*>(m_p + m_pos + 1), take);
    m_pos += n;
    return s;
}

void Parser::Run()
{
    // Newer formats are not of this family at all.
    if (m_n >= 4 && (std::memcmp(m_p, "BCFZ", 4) == 0 || std::memcmp(m_p, "PK\x03\x04", 4) == 0))
        Throw(gp_failure::bad_version, "not a Guitar Pro 3, 4 or 5 file (a later Guitar Pro format)");
    if (m_n == 0) Throw(gp_failure::read_error, "the file is empty");
    int len = m_p[0];
    // Tested before the 31 bytes are required, so a short file of another kind is reported as an
    // unknown version and not as cut off.
    if (len > 30) Throw(gp_failure::bad_version, "unknown version text");
    Need(31, "the version text");
    version.assign(reinterpret_cast<const char*>(m_p + 1), len);
    // The version block is a length byte and 30 bytes of text, whatever length is in use.
    m_pos = 31;
    if (version == "FICHIER GUITAR PRO v3.00")
        m_major = 3;
    else if (version == "FICHIER GUITAR PRO v4.00" || version == "FICHIER GUITAR PRO v4.06" ||
             version == "FICHIER GUITAR PRO L4.06")
        m_major = 4;
    else if (version == "FICHIER GUITAR PRO v5.00")
        m_major = 5;
    else if (version == "FICHIER GUITAR PRO v5.10") {
        m_major = 5;
        m_v510 = true;
    } else {
        std::string shown;
        // Unprintable bytes become "?" so the message can be shown.
        for (char c : version) shown += (c >= 32 && c < 127) ? c : '?';
        Throw(gp_failure::bad_version, "unknown version text \"" + shown + "\"");
    }
    Trace("version " + version);

    ReadSongInfo();
    int notices = Int("the notice count");
    if (notices < 0 || notices > kMaxNotices) Insane("notice count", notices);
    NeedRecords(notices, 5, "the notice lines");
    // The notice lines are not kept; reading them only moves the offset.
    for (int i = 0; i < notices; ++i) IntByteString("a notice line");
    // Version 5 has no song-wide switch here; it stores a triplet feel with each measure header.
    if (!V5()) Bool("the triplet feel");
    if (!V3()) ReadLyrics();
    if (m_v510) Skip(19, "the master effect");
    if (V5()) {
        Skip(30, "the page setup");
        for (int i = 0; i < 10; ++i) IntByteString("a page setup template");
        IntByteString("the tempo name");
    }
    int tempo = Int("the tempo");
    if (m_v510) Bool("the hide-tempo switch");
    // The clamp keeps a damaged key within seven flats and seven sharps without refusing the file.
    m_songKey = std::clamp(Int("the key"), -7, 7);
    if (!V3()) SByte("the octave");
    Trace(Fmt("tempo %lld key %lld", tempo, m_songKey));
    Need(768, "the MIDI channel table");
    // Each record is a four-byte program and eight skipped bytes, so 64 of them fill the 768 bytes
    // tested above. A program of -1 is stored as 0.
    for (int i = 0; i < 64; ++i) {
        m_programs[i] = std::clamp(Int("a channel program"), 0, 127);
        Skip(8, "a channel record");
    }
    if (V5()) {
        Skip(38, "the musical directions");
        Int("the master reverb");
    }
    int measures = Int("the measure count");
    if (measures < 1 || measures > kMaxMeasures) Insane("measure count", measures);
    int tracks = Int("the track count");
    // A song without tracks has its own failure kind, so zero is tested apart from the range.
    if (tracks == 0) Throw(gp_failure::no_tracks, "No tracks found!");
    if (tracks < 0 || tracks > kMaxTracks) Insane("track count", tracks);
    Trace(Fmt("measures %lld tracks %lld at offset %lld", measures, tracks, (long long)m_pos));
    m_out.bar_count = measures;
    m_out.track_count = tracks;

    // The order matters twice over: it is the order of the file, and ReadTracks sizes each track's
    // bars from the headers, ReadMeasures fills those bars, and AssignLyrics needs their beats.
    ReadHeaders(measures);
    ReadTracks(tracks);
    ReadMeasures();
    AssignLyrics();

    // Four zero bytes at the end of a version 3 or 4 file are accepted silently. Other leftovers
    // are counted in unread but do not fail the import.
    std::size_t rest = Remaining();
    bool trailingZeros =
        !V5() && rest == 4 && std::all_of(m_p + m_pos, m_p + m_n, [](std::uint8_t b) { return b == 0; });
    if (rest != 0 && !trailingZeros) {
        unread = rest;
        Trace(Fmt("%lld bytes after the last measure ignored", (long long)rest));
    }
    Trace("read complete");
}

void Parser::ReadSongInfo()
{
    auto& info = m_out.song.info;
    info["TITLE"] = IntByteString("the title");
    info["SUBTITLE"] = IntByteString("the subtitle");
    info["ARTIST"] = IntByteString("the artist");
    info["ALBUM"] = IntByteString("the album");
    if (V5()) {
        std::string words = IntByteString("the words credit");
        std::string music = IntByteString("the music credit");
        // The composer is the music credit; a song that names only a lyricist keeps that.
        info["COMPOSER"] = music.empty() ? words : music;
    } else {
        info["COMPOSER"] = IntByteString("the author");
    }
    info["COPYRIGHT"] = IntByteString("the copyright");
    info["TRANSCRIBER"] = IntByteString("the transcriber");
    info["INSTRUCTIONS"] = IntByteString("the instructions");
    Trace("title \"" + info["TITLE"] + "\"");
}

// Keeps all five lines with their starting measures until AssignLyrics runs, because the notes
// they belong to are not read yet.
void Parser::ReadLyrics()
{
    m_lyricsTrack = Int("the lyrics track");
    for (int i = 0; i < 5; ++i) {
        m_lyricsMeasure[i] = Int("a lyrics line's measure");
        m_lyricsText[i] = IntString("a lyrics line");
    }
}

void Parser::ReadHeaders(int measures)
{
    // The smallest header is one flag byte, or four bytes in version 5: flags, ending mask,
    // triplet feel and padding.
    NeedRecords(measures, V5() ? 4 : 1, "the measure headers");
    m_headers.resize(measures);
    Header prev;
    prev.key = m_songKey;
    for (int m = 0; m < measures; ++m) {
        Header h;
        h.timeNumerator = prev.timeNumerator;
        h.timeDenominator = prev.timeDenominator;
        h.key = prev.key;
        h.flags = Byte("a measure header");
        // A value out of range leaves the time as it was. After 4/4, a lone numerator byte of 3
        // gives numerator 3, denominator 0 and a time in force of 3/4.
        if (h.flags & kBarNumerator) {
            int v = Byte("a time numerator");
            if (v >= 1 && v <= 32) h.numerator = h.timeNumerator = v;
        }
        if (h.flags & kBarDenominator) {
            int v = Byte("a time denominator");
            if (v == 1 || v == 2 || v == 4 || v == 8 || v == 16 || v == 32) h.denominator = h.timeDenominator = v;
        }
        // A stored 1 in version 4 and a stored 2 in version 5 both give a repeat count of 2.
        if (h.flags & kBarRepeatEnd) {
            int v = Byte("a repeat count");
            // Stored as repeats before version 5, as passes from then on.
            h.repeatCount = V5() ? v : v + 1;
        }
        // Before version 5 the ending is a plain number at this place; version 5 stores a mask
        // further on, after the marker and key.
        if (!V5() && (h.flags & kBarAlternative)) h.alternative = Byte("an alternative ending");
        if (h.flags & kBarMarker) {
            h.marker = IntByteString("a marker name");
            Skip(4, "a marker colour");
        }
        if (h.flags & kBarKey) {
            h.key = std::clamp(SByte("a key signature"), -7, 7);
            Byte("a key mode");
        }
        if (V5()) {
            // Four bytes in total, whether one or both parts of the time are stated.
            if (h.flags & (kBarNumerator | kBarDenominator)) Skip(4, "the beam groups");
            // The mask byte is present in every version 5 header, so it is read even when the flag
            // says to ignore it.
            int mask = Byte("an alternative ending mask");
            if (h.flags & kBarAlternative) h.alternative = LowestEnding(mask);
            Byte("a triplet feel");
            Byte("a measure header's padding");
        }
        Trace(Fmt("header %lld flags 0x%02llx time %lld", m + 1, h.flags, h.timeNumerator) +
              Fmt("/%lld key %lld", h.timeDenominator, h.key));
        m_headers[m] = h;
        prev = h;
    }
}

void Parser::ReadTracks(int tracks)
{
    // The sizes are those of a track with empty strings. Versions 3 and 4 take 98 bytes, version 5
    // adds 45 to make 143, and 5.10 adds 4 for the equalizer and 5 for each of two empty strings
    // to make 157.
    NeedRecords(tracks, V5() ? (m_v510 ? 157 : 143) : 98, "the track records");
    m_out.song.tracks.resize(tracks);
    for (int t = 0; t < tracks; ++t) {
        gp_track& track = m_out.song.tracks[t];
        Byte("a track's flags");
        track.name = FixedString(40, "a track name");
        int strings = Int("a string count");
        if (strings < 1 || strings > 7) Insane("string count", strings);
        track.strings = strings;
        int pitches[7];
        // Seven tunings are stored whatever the string count. Those beyond the count are read to
        // keep the place but are neither checked nor used.
        for (int i = 0; i < 7; ++i) pitches[i] = Int("a string tuning");
        for (int i = 0; i < strings; ++i)
            if (pitches[i] < 0 || pitches[i] > 127) Insane("string tuning", pitches[i]);
        // Stored highest string first.
        track.tuning.assign(std::make_reverse_iterator(pitches + strings), std::make_reverse_iterator(pitches));
        int port = Int("a MIDI port");
        if (port < 1 || port > 4) Insane("MIDI port", port);
        int channel = Int("a MIDI channel");
        if (channel < 1 || channel > 16) Insane("MIDI channel", channel);
        int effectChannel = Int("an effect channel");
        if (effectChannel < 1 || effectChannel > 16) Insane("effect channel", effectChannel);
        track.channel = channel;
        // The checks above keep the index within 0 to 63: port 2 with channel 3 gives 18.
        track.program = m_programs[(port - 1) * 16 + (channel - 1)];
        Int("a fret count");
        Int("a capo");
        Skip(4, "a track colour");
        if (V5()) {
            Skip(45, "a track's display and sound settings");
            if (m_v510) {
                Skip(4, "a track equalizer");
                IntByteString("a track effect name");
                IntByteString("a track effect category");
            }
        }
        track.voices = V5() ? 2 : 1;
        // One bar for each header, so ReadMeasures can index the bars by measure number.
        track.bars.resize(m_headers.size());
        Trace(Fmt("track %lld: %lld strings, channel %lld", t + 1, strings, channel) + " \"" + track.name + "\"");
    }
}

void Parser::ReadMeasures()
{
    auto& tracks = m_out.song.tracks;
    int voices = V5() ? 2 : 1;
    // A measure needs at least one four-byte beat count, or in version 5 a padding byte and two
    // counts, which makes 9.
    NeedRecords(static_cast<long long>(m_headers.size()) * tracks.size(), V5() ? 9 : 4, "the measures");
    // Starts every string at fret 0, which a tied note takes when nothing came before it.
    m_lastFret.assign(tracks.size(), {});
    for (std::size_t m = 0; m < m_headers.size(); ++m) {
        const Header& h = m_headers[m];
        // Each measure is stored for all the tracks in turn before the next measure begins, so the
        // track must be the inner loop.
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            gp_track& track = tracks[t];
            m_track = t;
            gp_bar& bar = track.bars[m];
            bar.flags = h.flags;
            bar.numerator = h.numerator;
            bar.denominator = h.denominator;
            bar.time_numerator = h.timeNumerator;
            bar.time_denominator = h.timeDenominator;
            bar.marker = h.marker;
            bar.key = h.key;
            bar.repeat_count = h.repeatCount;
            bar.alternative = h.alternative;
            bar.double_bar = (h.flags & kBarDoubleBar) != 0;
            if (V5()) Byte("a measure's padding");
            for (int v = 0; v < voices; ++v) {
                int beats = Int("a beat count");
                if (beats < 0 || beats > kMaxBeatsPerVoice) Insane("beat count", beats);
                // The shortest beat has a flag byte, a duration and a string mask; version 5 adds
                // two bytes of display flags.
                NeedRecords(beats, V5() ? 5 : 3, "the beats");
                m_beatsInSong += beats;
                if (m_beatsInSong > kMaxBeatsInSong) Insane("number of beats in the song", (long long)m_beatsInSong);
                // A track's beats lie in one vector, voice after voice within each bar. The bar
                // keeps a start index and a count, which stay valid as the vector grows.
                bar.voice_first_beat[v] = static_cast<int>(track.beats.size());
                bar.voice_beat_count[v] = beats;
                for (int b = 0; b < beats; ++b) ReadBeat(track, static_cast<int>(m), v);
            }
            // first_beat and beat_count repeat the range of the first voice.
            bar.first_beat = bar.voice_first_beat[0];
            bar.beat_count = bar.voice_beat_count[0];
        }
    }
}

void Parser::ReadBeat(gp_track& track, int bar, int voice)
{
    // The reference stays valid because nothing else is appended to the track's beats during this
    // call.
    gp_beat& beat = track.beats.emplace_back();
    beat.bar = bar;
    beat.voice = voice;
    int flags = Byte("a beat");
    if (flags & 0x40) {
        int status = Byte("a beat status");
        // Status values other than 0 and 2 count as normal.
        beat.status = status == 0 ? gp_status::empty : status == 2 ? gp_status::rest : gp_status::normal;
    }
    int duration = SByte("a beat duration");
    if (duration < -2 || duration > 4) Insane("beat duration", duration);
    // Shifts the stored range -2 to 4 up to 1 to 7.
    beat.duration = duration + 3;
    if (flags & 0x01) beat.flags |= kBeatDotted;
    if (flags & 0x20) beat.tuplet = TupletCode(Int("a tuplet"));
    if (flags & 0x02) beat.chord_name = ReadChord(beat.chord_frets);
    if (flags & 0x04) IntByteString("a beat text");
    // Only version 3 marks natural harmonics on the beat, and the mark is then put on each note.
    // Later versions leave this false and mark single notes.
    bool naturalHarmonic = false;
    if (flags & 0x08) ReadBeatEffects(naturalHarmonic);
    if (flags & 0x10) ReadMixTable();
    int mask = Byte("a string mask");
    // The highest bit is the first string, so a mask of 0x60 gives strings 0 and 1. Notes are
    // stored in that order, hence the loop from bit 6 down.
    for (int bit = 6; bit >= 0; --bit) {
        if (!(mask & (1 << bit))) continue;
        gp_note note;
        note.string = 6 - bit;
        ReadNote(note, voice);
        if (note.string >= track.strings) continue; // damage: read to stay aligned, then drop
        if (++m_notesInSong > kMaxNotesInSong) Insane("number of notes in the song", (long long)m_notesInSong);
        if (naturalHarmonic) note.flags |= kNoteNaturalHarmonic;
        // One tied note marks the whole beat, and AssignLyrics then gives it no syllable.
        if (note.flags & kNoteTied) beat.flags |= kBeatTied;
        beat.notes.push_back(std::move(note));
    }
    if (V5()) {
        // Bit 0x0800 announces one more byte, which must be read before the next beat begins.
        int more = Short("a beat's display flags");
        if (more & 0x0800) Byte("a beam break");
    }
}

// Returns the name and fills frets through three layouts: the short format 0, the version 3
// diagram and the later one. The number of frets depends on the layout and not on the track, so it
// may exceed the track's strings.
std::string Parser::ReadChord(std::vector<int>& frets)
{
    // The fret of each string from the first, -1 where it is not played.
    auto readFrets = [&](int strings) {
        frets.clear();
        for (int i = 0; i < strings; ++i) frets.push_back(Int("a chord's fret"));
    };
    int format = Byte("a chord diagram");
    if (format == 0) {
        std::string name = IntByteString("a chord name");
        int firstFret = Int("a chord's first fret");
        // A first fret of 0 means no frets follow, so only the name is kept.
        if (firstFret != 0) readFrets(6);
        return name;
    }
    // The length of another format is unknown, so reading could not go on in step.
    if (format != 1) Insane("chord diagram format", format);
    if (V3()) {
        Skip(25, "a chord diagram");
        std::string name = FixedString(22, "a chord name");
        Skip(12, "a chord's alterations");
        Int("a chord's first fret");
        readFrets(6);
        Skip(36, "a chord's barres and omissions");
        return name;
    }
    Skip(16, "a chord diagram");
    std::string name = FixedString(22, "a chord name");
    Skip(3, "a chord's alterations");
    Int("a chord's first fret");
    readFrets(7);
    Skip(32, "a chord's barres, omissions and fingering");
    return name;
}

// Version 3 has one flag byte with its own meanings; later versions have two.
void Parser::ReadBeatEffects(bool& naturalHarmonic)
{
    if (V3()) {
        int flags = Byte("beat effects");
        naturalHarmonic = (flags & 0x04) != 0;
        if (flags & 0x20) {
            Byte("a tremolo bar or tapping");
            Int("a tremolo bar depth");
        }
        if (flags & 0x40) Skip(2, "a stroke");
        return;
    }
    int first = Byte("beat effects");
    int second = Byte("beat effects");
    // The tests alternate between the two flag bytes because the data follows in this order.
    // Grouping them by byte would lose the place.
    if (first & 0x20) SByte("tapping, slapping or popping");
    // The bend is read only to pass over it; its result is not kept for the beat.
    if (second & 0x04) ReadBend();
    if (first & 0x40) Skip(2, "a stroke");
    if (second & 0x02) SByte("a pick stroke");
}

// Returns the point value furthest from zero with its sign kept, or 0 without points: values 0,
// 100 and -150 give -150. Of two equally far values the earlier stays.
int Parser::ReadBend()
{
    SByte("a bend type");
    Int("a bend value");
    int points = Int("a bend point count");
    if (points < 0 || points > kMaxBendPoints) Insane("bend point count", points);
    NeedRecords(points, 9, "the bend points");
    int largest = 0;
    for (int i = 0; i < points; ++i) {
        Int("a bend point position");
        int value = Int("a bend point value");
        Byte("a bend point vibrato");
        // Widened before abs, since the lowest int has no positive counterpart.
        if (std::abs(static_cast<long long>(value)) > std::abs(static_cast<long long>(largest))) largest = value;
    }
    return largest;
}

// Nothing of the mix table is kept; the work lies in finding its length, which depends on the
// version and on the values read.
void Parser::ReadMixTable()
{
    SByte("a mix table instrument");
    if (V5()) Skip(16, "a mix table sound");
    // The levels are held until the tempo is read, because their transition bytes come after it. A
    // level of -1 has no transition byte, so levels 12, -1, -1, -1, -1, -1 are followed by a
    // single one.
    int levels[6];
    for (int& l : levels) l = SByte("a mix table level");
    if (V5()) IntByteString("a mix table tempo name");
    int tempo = Int("a mix table tempo");
    for (int l : levels)
        if (l != -1) Byte("a mix table transition");
    // A tempo of -1 likewise has no transition byte and, in 5.10, no hide switch.
    if (tempo != -1) {
        Byte("a tempo transition");
        if (m_v510) Bool("a hide-tempo switch");
    }
    if (!V3()) Byte("the mix table's all-tracks flags");
    if (V5()) SByte("a wah-wah");
    if (m_v510) {
        IntByteString("a mix table effect name");
        IntByteString("a mix table effect category");
    }
}

void Parser::ReadNote(gp_note& note, int voice)
{
    int flags = Byte("a note");
    // Type 1 and fret 0 stand when flag 0x20 is off and neither is stored.
    int type = 1;
    int fret = 0;
    if (flags & 0x20) {
        type = Byte("a note type");
        if (type < 1 || type > 3) Insane("note type", type);
    }
    if (!V5() && (flags & 0x01)) {
        int d = SByte("a note duration");
        int t = SByte("a note tuplet");
        // The value goes above the low four bits and the tuplet code into them: duration 0 with a
        // triplet gives (3 << 4) + 1 = 49. A duration out of range sets no attribute, but both
        // bytes are consumed.
        if (d >= -2 && d <= 4) note.attributes[kAttrDuration] = ((d + 3) << 4) + TupletCode(t);
    }
    if (flags & 0x10) {
        int dyn = SByte("a note dynamic");
        // A dynamic outside 1 to 8 becomes 6; without the flag the attribute is not set.
        note.attributes[kAttrDynamic] = (dyn >= 1 && dyn <= 8) ? dyn : 6;
    }
    // The same flag as for the type, tested again because duration and dynamic lie between the two
    // in the file.
    if (flags & 0x20) fret = SByte("a fret");
    if (flags & 0x80) {
        int left = SByte("a left-hand finger");
        int right = SByte("a right-hand finger");
        // A finger outside 0 to 4, such as -1, leaves the attribute unset.
        if (left >= 0 && left <= 4) note.attributes[kAttrLeftFinger] = left;
        if (right >= 0 && right <= 4) note.attributes[kAttrRightFinger] = right;
    }
    if (V5()) {
        if (flags & 0x01) Skip(8, "a note's duration percent");
        Byte("a note's extra flags");
    }
    // Two separate flags end in the same accent.
    if (flags & (0x02 | 0x40)) note.flags |= kNoteAccent;
    fret = std::clamp(fret, 0, 99);
    // Kept apart for each voice, so a tie in one does not pick up a fret from the other. The array
    // has room for seven strings, so a note that ReadBeat later drops stays in bounds too.
    int& last = m_lastFret[m_track][voice][note.string];
    if (type == 2) {
        // The stored fret of a tied note is unreliable; it continues the last one.
        note.flags |= kNoteTied;
        fret = last;
    } else if (type == 3) {
        note.flags |= kNoteDead;
    }
    note.fret = fret;
    // Written for tied and dead notes as well, so a run of ties after fret 5 stays at 5.
    last = fret;
    if (flags & 0x08) ReadNoteEffects(note);
}

void Parser::ReadNoteEffects(gp_note& note)
{
    int first = Byte("note effects");
    // Version 3 has no second flag byte, so the later tests see 0.
    int second = V3() ? 0 : Byte("note effects");
    if (first & 0x01) note.attributes[kAttrBend] = ReadBend();
    if (first & 0x02) note.flags |= kNoteHammer;
    // In later versions a slide comes from the second flag byte with a kind of its own, so this
    // bit is ignored there.
    if (V3() && (first & 0x04)) note.flags |= kNoteSlide;
    if (first & 0x08) note.flags |= kNoteLetRing;
    if (first & 0x10) {
        // Version 5 stores this fret unsigned and follows it with four more bytes in place of
        // three. Only the fret is kept.
        int graceFret = V5() ? Byte("a grace note") : SByte("a grace note");
        Skip(V5() ? 4 : 3, "a grace note");
        note.attributes[kAttrGrace] = std::clamp(graceFret, 0, 99);
    }
    if (V3()) return;
    if (second & 0x01) note.flags |= kNoteStaccato;
    if (second & 0x02) note.flags |= kNotePalmMute;
    if (second & 0x04) {
        Byte("a tremolo picking");
        note.flags |= kNoteTremoloPicking;
    }
    if (second & 0x08) {
        // A kind of 0 means no slide even though the flag is set.
        if (Byte("a slide") != 0) note.flags |= kNoteSlide;
    }
    if (second & 0x10) {
        int kind = Byte("a harmonic");
        if (V5()) {
            // In version 5 the kind decides how many bytes follow: three for 2, one for 3, none
            // for the others. An unknown kind would lose the place, so it is refused; version 4
            // stores nothing more and accepts any value.
            if (kind < 1 || kind > 5) Insane("harmonic kind", kind);
            if (kind == 2) Skip(3, "an artificial harmonic");
            if (kind == 3) Skip(1, "a tapped harmonic");
        }
        // The other kinds are read but leave no mark on the note.
        if (kind == 1) note.flags |= kNoteNaturalHarmonic;
    }
    if (second & 0x20) {
        int other = SByte("a trill");
        SByte("a trill speed");
        note.attributes[kAttrTrill] = std::clamp(other, 0, 99);
    }
}

// Spreads the lyrics line over the notes of the lyrics track, one syllable
// per beat that sounds a new note, from the line's starting measure on.
void Parser::AssignLyrics()
{
    auto& tracks = m_out.song.tracks;
    // The track number counts from 1. Version 3 files have no lyrics and leave it at 0, so they
    // return here.
    if (m_lyricsTrack < 1 || m_lyricsTrack > static_cast<int>(tracks.size())) return;
    // Only the first line that is not blank is used.
    int line = -1;
    for (int i = 0; i < 5; ++i)
        if (m_lyricsText[i].find_first_not_of(" \t\r\n") != std::string::npos) {
            line = i;
            break;
        }
    if (line < 0) return;

    std::vector<std::string> syllables;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) syllables.push_back(current);
        current.clear();
    };
    // "Hel-lo my+love" gives "Hel-", "lo" and "my love": a hyphen stays with its syllable and ends
    // it.
    for (char c : m_lyricsText[line]) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            flush();
        else if (c == '-') {
            current += c;
            flush();
        } else
            current += (c == '+') ? ' ' : c; // "+" joins two words on one beat
    }
    flush();

    gp_track& track = tracks[m_lyricsTrack - 1];
    // Turns the measure, counted from 1, into an index. The upper bound is at least 1, since Run
    // refuses a song without measures.
    int start = std::clamp(m_lyricsMeasure[line], 1, static_cast<int>(track.bars.size())) - 1;
    std::size_t next = 0;
    for (std::size_t m = start; m < track.bars.size() && next < syllables.size(); ++m) {
        const gp_bar& bar = track.bars[m];
        // Only the first voice carries lyrics. Syllables left over after the last note are
        // dropped.
        for (int b = 0; b < bar.voice_beat_count[0] && next < syllables.size(); ++b) {
            gp_beat& beat = track.beats[bar.voice_first_beat[0] + b];
            if (beat.status != gp_status::normal || beat.notes.empty() || (beat.flags & kBeatTied)) continue;
            beat.lyric = syllables[next++];
        }
    }
}

} // namespace

const char* FailureName(gp_failure f)
{
    switch (f) {
    case gp_failure::none: return "none";
    case gp_failure::bad_version: return "unknown version";
    case gp_failure::no_tracks: return "no tracks";
    case gp_failure::sanity: return "value out of range";
    case gp_failure::read_error: return "read error";
    }
    return "?";
}

gp_import::gp_import()
{
    Reset();
}
gp_import::~gp_import() = default;

void gp_import::Reset()
{
    bar_count = 0;
    track_count = 0;
    song = gp_song{};
    // Indexing creates an empty entry for each key, so all eight exist even after a failed import.
    for (const char* key :
         {"TITLE", "SUBTITLE", "COMPOSER", "ARTIST", "ALBUM", "COPYRIGHT", "TRANSCRIBER", "INSTRUCTIONS"})
        song.info[key];
    m_failure = gp_failure::none;
    m_message.clear();
    m_version.clear();
    m_unread = 0;
}

std::string gp_import::TracePath()
{
    return UserCacheFile("gp_debug.txt");
}

bool gp_import::import(const std::string& path)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxFileBytes);
    } catch (const CFileException& e) {
        // The overload below has not run yet, so the previous song must be cleared here.
        Reset();
        m_failure = gp_failure::read_error;
        m_message = e.what();
        return false;
    }
    return import(bytes.data(), bytes.size());
}

bool gp_import::import(const std::uint8_t* data, std::size_t size)
{
    Reset();
    // Destroyed in reverse order: the stream, then its buffer, which can still flush, and then the
    // file it writes to.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> traceFile(nullptr, &std::fclose);
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> traceBuffer;
    std::unique_ptr<std::ostream> trace;
    if (m_tracing) {
        std::string tracePath = TracePath();
        if (!tracePath.empty()) {
            EnsureParentFolder(tracePath);
            traceFile.reset(OpenOwnFile(tracePath));
            // If the trace file cannot be opened, trace stays null and the import goes on without
            // it.
            if (traceFile) {
                traceBuffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(traceFile.get(), std::ios::out);
                trace = std::make_unique<std::ostream>(traceBuffer.get());
            }
        }
    }
    if (size > kMaxFileBytes) {
        m_failure = gp_failure::read_error;
        m_message = "the file is too large for a Guitar Pro file";
        return false;
    }
    Parser parser(data, size, *this, trace.get());
    try {
        parser.Run();
    } catch (const ReadFailure& f) {
        std::string version = parser.version;
        // Drops the partly read song. The version text is put back afterwards, so a refused file
        // can still report it.
        Reset();
        m_version = version;
        m_failure = f.kind;
        m_message = f.message;
        if (trace) *trace << "failed: " << f.message << '\n';
        return false;
    } catch (const std::bad_alloc&) {
        // Reached when a vector or string cannot grow; here the version text stays empty.
        Reset();
        m_failure = gp_failure::sanity;
        m_message = "the file asks for more memory than is available";
        return false;
    }
    m_version = parser.version;
    // Bytes left unread do not turn success into failure; their number is only recorded.
    m_unread = parser.unread;
    return true;
}

} // namespace corvin::gp
