/*
 * Checks the bytes that the MIDI file writer produces, from the file header to the notes of each
 * part. The constructor writes the header and a first track with the title and author, and each
 * WriteTrack call appends one more track. The tests therefore find their data by offset, or by
 * searching for the tempo event that comes just before the notes. One test also passes a finished
 * file to outside programs and skips those that are not installed.
 */
#include "midi/file/MidiFileWriter.h"
#include "framework/core/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Bytes = std::vector<BYTE>;

strMidiNote* Ev(BYTE kind, DWORD time, BYTE key, BYTE velocity = 80)
{
    return new strMidiNote(kind, time, key, velocity);
}

// The range from + n must lie within the vector; the iterators are not checked against its end.
Bytes Slice(const Bytes& b, size_t from, size_t n)
{
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

TEST(MidiFileWriter, HeaderAndFirstTrackBytes)
{
    // Texts are UTF-8, as other programs read them: the e acute is two bytes.
    MidiFileWriter w(2, CString("Ab"), CString(u"\u00e9"));
    // The header declares format 1, three tracks (the title track and two parts) and 192 ticks a
    // quarter. The track length 39 is the sum of its four events: 6 for the name, 14 and 15 for
    // the texts and 4 for the end of track.
    const Bytes expected = {'M', 'T', 'h', 'd', 0,   0,   0,   6,    0,    1,   0,    3,    0,    192,  'M',  'T',
                            'r', 'k', 0,   0,   0,   39,  0,   0xFF, 0x03, 2,   'A',  'b',  0,    0xFF, 0x01, 10,
                            'T', 'i', 't', 'l', 'e', ' ', '=', ' ',  'A',  'b', 0,    0xFF, 0x01, 11,   'A',  'u',
                            't', 'h', 'o', 'r', ' ', '=', ' ', 0xC3, 0xA9, 0,   0xFF, 0x2F, 0};
    EXPECT_EQ(w.Bytes(), expected);
}

TEST(MidiFileWriter, TrackLayoutRepeatsAndLength)
{
    MidiFileWriter w(1, CString(), CString());
    // The first track is already written here, so the next one starts at the current end of the
    // bytes.
    const size_t trackStart = w.Bytes().size();
    MidiSectionInfo section;
    section.numerator = 3;
    section.denominator = 8;
    section.tempoWord = 60 | (1u << 24); // 60 half notes a minute
    section.keyAccidentals = -2;
    MidiTrackSettings s;
    s.name = "Lute";
    s.program = 24;
    strMidiBuffer events;
    events.Add(Ev(kMidiNoteOn, 0, 60));
    // The order of adding matters at tick 96: the note-off stands before the repeat sign and so
    // belongs to the repeated passage, while the next note-on stands after it.
    events.Add(Ev(kMidiNoteOff, 96, 60));
    events.Add(Ev(kMidiPositionCue, 96, 17, 2)); // repeat end, no start: from the beginning
    events.Add(Ev(kMidiNoteOn, 96, 62));
    events.Add(Ev(kMidiNoteOff, 192, 62));
    w.WriteTrack(section, s, 0, events);
    const Bytes& b = w.Bytes();
    size_t p = trackStart;
    EXPECT_EQ(Slice(b, p, 4), (Bytes{'M', 'T', 'r', 'k'}));
    // The length is big-endian and counts everything after its own four bytes, the end-of-track
    // event included.
    const DWORD length = DWORD(b[p + 4]) << 24 | DWORD(b[p + 5]) << 16 | DWORD(b[p + 6]) << 8 | b[p + 7];
    EXPECT_EQ(length, b.size() - (p + 8));
    p += 8;
    EXPECT_EQ(Slice(b, p, 4), (Bytes{0, 0xFF, 0, 0}));
    // A time signature stores its denominator as a power of two, so 8 is written as 3.
    EXPECT_EQ(Slice(b, p + 4, 8), (Bytes{0, 0xFF, 0x58, 4, 3, 3, 24, 8}));
    // The number of accidentals is a signed byte: two flats, -2, become 0xFE.
    EXPECT_EQ(Slice(b, p + 12, 6), (Bytes{0, 0xFF, 0x59, 2, 0xFE, 0}));
    EXPECT_EQ(Slice(b, p + 18, 8), (Bytes{0, 0xFF, 0x03, 4, 'L', 'u', 't', 'e'}));
    EXPECT_EQ(Slice(b, p + 26, 6), (Bytes{0, 0xB0, 121, 0, 0, 0xC0}));
    // 60 half notes a minute is 120 quarters: 500000 microseconds a quarter.
    const Bytes tempo = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20};
    // Searching for the tempo event keeps the note check independent of whatever controllers the
    // writer puts between the program change and the tempo.
    auto it = std::search(b.begin() + static_cast<long>(p), b.end(), tempo.begin(), tempo.end());
    ASSERT_NE(it, b.end());
    const size_t events0 = static_cast<size_t>(it - b.begin()) + tempo.size();
    // Each delta of 0x60 is 96 ticks, and note-offs go out with velocity 32, not the 80 of the
    // event. After the last note come all notes off (123) and reset controllers (121).
    const Bytes body = {0, 0x90, 60,  80, 0x60, 0x80, 60,  32, // the passage
                        0, 0x90, 60,  80, 0x60, 0x80, 60,  32, // written again at the sign
                        0, 0x90, 62,  80, 0x60, 0x80, 62,  32, // then the rest, later by its length
                        0, 0xB0, 123, 0,  0,    0xB0, 121, 0,  0, 0xFF, 0x2F, 0};
    EXPECT_EQ(Slice(b, events0, b.size() - events0), body);
}

TEST(MidiFileWriter, TempoConversionAndChannels)
{
    // The top byte of the word selects the beat unit and the low bits hold the rate. Unit 2 is an
    // eighth, so 120 of them make 60 quarters, or 1000000 microseconds; with unit 4, 40 beats
    // equal 60 quarters. A rate of 0 gives 0xFFFFFF, the largest value that fits the three bytes
    // of a tempo event.
    struct Case {
        DWORD word;
        std::uint32_t us;
    } cases[] = {{120, 500000},
                 {60 | (1u << 24), 500000},
                 {120 | (2u << 24), 1000000},
                 {40 | (4u << 24), 1000000},
                 {0, 0xFFFFFF},
                 {4095, 14652}};
    for (const Case& c : cases) EXPECT_EQ(MicrosecondsPerQuarter(c.word), c.us) << std::hex << c.word;
    EXPECT_EQ(TrackChannel(0, false), 0);
    EXPECT_EQ(TrackChannel(8, false), 8);
    // Channel 9 is the percussion channel of General MIDI, so parts from 9 on move up by one. Part
    // 15 would then need channel 16 and wraps to 0, while the percussion flag gives 9 whatever the
    // part.
    EXPECT_EQ(TrackChannel(9, false), 10);
    EXPECT_EQ(TrackChannel(14, false), 15);
    EXPECT_EQ(TrackChannel(15, false), 0);
    EXPECT_EQ(TrackChannel(3, true), 9);
}

// A file read back by python3-mido: tracks, names, signatures, programs,
// controllers, notes, ticks and the length in seconds.
TEST(MidiFileWriter, ReadByMidoAndMidicsv)
{
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    MidiFileWriter w(2, CString("Fantasia"), CString("Anon"));
    MidiSectionInfo section;
    section.tempoWord = 90;
    section.keyAccidentals = 1;
    for (int part = 0; part < 2; ++part) {
        MidiTrackSettings s;
        s.name = part ? "Bass viol" : "Lute";
        s.program = part ? 42 : 24;
        s.volume = 90 + part;
        strMidiBuffer events;
        for (int i = 0; i < 8; ++i) {
            events.Add(Ev(kMidiNoteOn, DWORD(i * 192), BYTE(60 + i - 12 * part)));
            events.Add(Ev(kMidiNoteOff, DWORD(i * 192 + 192), BYTE(60 + i - 12 * part)));
        }
        events.SortByPlayOrder();
        w.WriteTrack(section, s, TrackChannel(part, false), events);
    }
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output";
    fs::create_directories(dir);
    const std::string path = (dir / "writer.mid").string();
    WriteFileAtomically(path, w.Bytes());
    const std::string script = (dir / "writer.py").string();
    // The temporary stream is destroyed at the end of this statement, which closes the script
    // before Python opens it.
    std::ofstream(script) << R"(import mido, sys
m = mido.MidiFile(sys.argv[1])
print(m.type, m.ticks_per_beat, len(m.tracks))
for t in m.tracks[1:]:
    names = [t.name]
    ts = [(x.numerator, x.denominator) for x in t if x.type == 'time_signature']
    ks = [x.key for x in t if x.type == 'key_signature']
    prog = [(x.channel, x.program) for x in t if x.type == 'program_change']
    vol = [x.value for x in t if x.type == 'control_change' and x.control == 7]
    notes = [x.note for x in t if x.type == 'note_on']
    ticks = sum(x.time for x in t)
    print(names[0], ts, ks, prog, vol, notes[0], len(notes), ticks)
print(round(m.length, 3))
)";
    const std::string cmd = "/usr/bin/python3 " + script + " " + path + " > " + (dir / "writer.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "writer.txt");
    std::stringstream got;
    got << in.rdbuf();
    // Each part has eight quarters, 8 * 192 = 1536 ticks. The second starts an octave lower, at
    // 48, and mido counts channels from 0.
    EXPECT_EQ(got.str(), "1 192 3\n"
                         "Lute [(4, 4)] ['G'] [(0, 24)] [90] 60 8 1536\n"
                         "Bass viol [(4, 4)] ['G'] [(1, 42)] [91] 48 8 1536\n"
                         "5.333\n"); // eight beats at 90 a minute
    if (std::system("which midicsv > /dev/null 2>&1") == 0) {
        const std::string csv = (dir / "writer.csv").string();
        ASSERT_EQ(std::system(("midicsv " + path + " " + csv).c_str()), 0);
        std::ifstream c(csv);
        std::string all((std::istreambuf_iterator<char>(c)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find("0, 0, Header, 1, 3, 192"), std::string::npos);
        // Here tracks count from 1, so track 2 is the lute; its last key is 60 + 7 = 67, ending at
        // tick 1536.
        EXPECT_NE(all.find("2, 1536, Note_off_c, 0, 67, 32"), std::string::npos);
        EXPECT_NE(all.find("3, 0, Program_c, 1, 42"), std::string::npos);
    }
}

} // namespace

namespace {

// The second voice's channel and the echo channel keep their notes; any
// other channel byte sounds on the part's channel.
TEST(MidiFileWriter, NotesOnTheSecondVoiceAndEchoChannels)
{
    // The part plays on channel 2, so 3 is its second voice and 7 its echo. The echo number is set
    // in every case, yet only the flag lets channel 7 through; otherwise the note falls back to
    // 0x92.
    struct Case {
        bool twoChannels, echo;
        Bytes expected; // the note events after the tempo
    } cases[] = {
        {false, false, {0, 0x92, 60, 80, 0, 0x92, 64, 80, 0, 0x92, 67, 80}},
        {true, false, {0, 0x92, 60, 80, 0, 0x93, 64, 80, 0, 0x92, 67, 80}},
        {true, true, {0, 0x92, 60, 80, 0, 0x93, 64, 80, 0, 0x97, 67, 80}},
    };
    for (const Case& c : cases) {
        MidiFileWriter w(1, CString(), CString());
        MidiTrackSettings s;
        s.voicesOnTwoChannels = c.twoChannels;
        s.secondChannel = c.echo;
        s.secondChannelNumber = 7;
        strMidiBuffer events;
        for (auto [key, channel] : {std::pair{60, 2}, std::pair{64, 3}, std::pair{67, 7}}) {
            events.Add(Ev(kMidiNoteOn, 0, static_cast<BYTE>(key)));
            // Ev takes no channel here, so it is set on the event just added, the last in the
            // buffer.
            events.GetAt(events.GetSize() - 1)->channel = static_cast<BYTE>(channel);
        }
        w.WriteTrack(MidiSectionInfo{}, s, 2, events);
        const Bytes& b = w.Bytes();
        const Bytes tempo = {0, 0xFF, 0x51, 3};
        auto it = std::search(b.begin(), b.end(), tempo.begin(), tempo.end());
        ASSERT_NE(it, b.end());
        // A tempo event takes seven bytes: the four searched for and three of value.
        const size_t from = static_cast<size_t>(it - b.begin()) + 7;
        EXPECT_EQ(Slice(b, from, c.expected.size()), c.expected) << c.twoChannels << c.echo;
    }
}

} // namespace
