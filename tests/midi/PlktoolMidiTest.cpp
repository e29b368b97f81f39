// The developer tool's midi and render commands over a saved document.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "midi/import/MidiImport.h"

#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

// Each command under test runs as a child process of this built program, so the tests see only its
// exit status, its output and the files it leaves.
const std::string kTool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";

using Result = fixtures::ToolRun;
using fixtures::RunCommand;

// Arguments go in as one ready-made string, so the caller puts the spaces between a command, its
// paths and its options.
Result Tool(const std::string& args)
{
    return RunCommand(kTool + " " + args);
}

nChord* Quarter(int pitch)
{
    auto* c = new nChord;
    c->rhythm = 3;
    auto* n = new nNotes;
    n->pitch = static_cast<BYTE>(pitch);
    c->notes.Add(n);
    return c;
}

// Gives each test a scratch directory and a saved piece to hand to the tool. The piece has one
// part and four bars of two quarters, and the expected counts, durations and out-of-range
// arguments below follow from that shape.
class PlktoolMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here returns before dir is set, and TearDown relies on that to know there is
        // nothing to remove.
        if (!fs::exists(kTool)) GTEST_SKIP() << "plktool not built at " << kTool;
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::path(CORVIN_BUILD_DIR) / ("plktool-midi-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Eight quarters at 120 a minute: four seconds.
        CPellarkDoc doc;
        // No test saves to new.plk. Opening that path has to succeed all the same and give a
        // document whose first system already has a part to fill.
        ASSERT_TRUE(doc.OnOpenDocument((dir / "new.plk").string()));
        CSystemArray* s = doc.GetCurrentSection();
        s->m_tempoWord = 120;
        // Two quarters to a bar turns the eight quarters into four bars, so bar 3 starts after two
        // seconds. The play test depends on this.
        s->m_metreNumerator = 2;
        nChordArray& v = s->GetSystem(0)->GetAt(0)->m_voice1;
        // Pitches climb from 60 to 67, one chord for each quarter.
        for (int i = 0; i < 8; ++i) v.Add(Quarter(60 + i));
        plk = (dir / "piece.plk").string();
        ASSERT_TRUE(doc.OnSaveDocument(plk));
    }
    void TearDown() override
    {
        // An empty path means SetUp skipped before choosing a directory.
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
    std::string plk;
};

TEST_F(PlktoolMidi, WritesTheCurrentSection)
{
    const std::string mid = (dir / "out.mid").string();
    const Result r = Tool("midi " + plk + " " + mid);
    ASSERT_EQ(r.status, 0) << r.out;
    MidiImport im;
    ASSERT_TRUE(im.Open(mid)) << im.Error().ToUtf8();
    // Track 0 carries the title, as the next test reads it, and the single part's notes are in
    // track 1.
    ASSERT_EQ(im.TrackCount(), 2);
    int ons = 0;
    // The comparison adds 1 for a note-on and 0 for other kinds, so the release of a note isn't
    // counted as a second note.
    for (const strMidiNote* e : im.Track(1).notes) ons += e->kind == kMidiImportOn;
    EXPECT_EQ(ons, 8);
    EXPECT_EQ(im.Track(1).tempo, 120);
}

TEST_F(PlktoolMidi, TitleWithAccentsReadsBackInOtherPrograms)
{
    // The import fails, and the test is skipped, when either the interpreter or the mido module is
    // absent.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0) GTEST_SKIP() << "python3-mido missing";
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(plk));
    // The title as the document stores it: its title block.
    doc.m_settings.m_titleBlock.m_text = CString(u"Pavane \u00e0 4");
    const std::string titled = (dir / "pavane.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(titled));
    const std::string mid = (dir / "pavane.mid").string();
    const Result r = Tool("midi " + titled + " " + mid);
    ASSERT_EQ(r.status, 0) << r.out;
    // The file carries no encoding of its own: readers are told UTF-8.
    const Result py = RunCommand("/usr/bin/python3 -c \"import mido; print(mido.MidiFile('" + mid +
                                 "', charset='utf-8').tracks[0].name)\"");
    // The newline at the end comes from Python's print, not from the title.
    EXPECT_EQ(py.out, "Pavane \u00e0 4\n");
}

TEST_F(PlktoolMidi, RendersTheCurrentSection)
{
    const std::string wav = (dir / "out.wav").string();
    const Result r = Tool("render " + plk + " " + wav);
    ASSERT_EQ(r.status, 0) << r.out;
    // Eight quarters of half a second each make exactly four seconds of music.
    EXPECT_NE(r.out.find("4.000 s"), std::string::npos) << r.out;
    // 44,100 frames of 4 bytes over 4 seconds are 705,600 bytes. The WAV header comes on top, so
    // even a render with no tail is larger than this.
    EXPECT_GT(fs::file_size(wav), 44100u * 4 * 4); // 16-bit stereo, four seconds at least
}

// The peak level of a WAV file in dBFS, as sox reports it; 1 when unknown.
double PeakDb(const std::string& wav)
{
    // sox writes its statistics to the error stream, so that is merged into the output that gets
    // searched.
    const Result r = RunCommand("sox " + wav + " -n stats 2>&1");
    const size_t at = r.out.find("Pk lev dB");
    // The value 1 lies above the caller's upper limit of -1 dBFS, so a report that can't be read
    // fails the test instead of passing as a level.
    if (at == std::string::npos) return 1;
    // The label is 9 characters long. stod skips the blanks after it and stops at the end of the
    // first number, which is the overall figure when sox also prints one for each channel.
    return std::stod(r.out.substr(at + 9));
}

// A lone soft note and loud six-note chords in four parts both come out at
// a level to listen to, and neither clips.
TEST_F(PlktoolMidi, RenderedLevelIsAudibleAndNeverClips)
{
    if (std::system("command -v sox >/dev/null") != 0) GTEST_SKIP() << "sox missing";
    struct Case {
        const char* name;
        int parts, notesPerChord, volume;
    };
    // The two extremes are one note at volume 30 and 4 parts of 6 notes, 24 notes at once, at
    // volume 127. One pair of limits has to fit both.
    for (const Case& c : {Case{"soft", 1, 1, 30}, Case{"tutti", 4, 6, 127}}) {
        SCOPED_TRACE(c.name);
        CPellarkDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument((dir / "new.plk").string()));
        CSystemArray* s = doc.GetCurrentSection();
        s->m_tempoWord = 120;
        // A new document already has its first part, so counting starts at 1: the soft case adds
        // none and the tutti case adds three.
        for (int p = 1; p < c.parts; ++p) s->AddInstrument(new CInstrumentDlg);
        for (int p = 0; p < c.parts; ++p) {
            s->GetDefinition(p)->m_midi.m_volume = static_cast<BYTE>(c.volume);
            s->GetDefinition(p)->m_midi.m_expression = 127;
            nChordArray& v = s->GetSystem(0)->GetAt(p)->m_voice1;
            for (int k = 0; k < 4; ++k) {
                nChord* chord = Quarter(36 + 12 * p);
                // The chord's first note came from Quarter, so this adds the other five. Part 0
                // gets 36, 44, 48, 52, 56 and 60, and each further part lies 12 higher, up to 96
                // in part 3.
                for (int n = 1; n < c.notesPerChord; ++n) {
                    auto* note = new nNotes;
                    note->pitch = static_cast<BYTE>(40 + 12 * p + 4 * n);
                    chord->notes.Add(note);
                }
                v.Add(chord);
            }
        }
        const std::string plkPath = (dir / (std::string(c.name) + ".plk")).string();
        ASSERT_TRUE(doc.OnSaveDocument(plkPath));
        const std::string wav = (dir / (std::string(c.name) + ".wav")).string();
        const Result r = Tool("render " + plkPath + " " + wav);
        ASSERT_EQ(r.status, 0) << r.out;
        const double peak = PeakDb(wav);
        // The lower limit catches a render too quiet to hear. The upper one leaves 1 dB below full
        // scale and also rejects PeakDb's value for an unknown level.
        EXPECT_GE(peak, -12.0);
        EXPECT_LE(peak, -1.0);
    }
}

TEST_F(PlktoolMidi, AFailedRenderLeavesTheFileThatWasThere)
{
    const std::string wav = (dir / "kept.wav").string();
    WriteFileAtomically(wav, std::vector<BYTE>{'o', 'l', 'd'});
    // Counted after the old file is in place, so an equal count later means that nothing was added
    // beside it.
    const auto files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    // The variable is set for this one child process only. It names a file that doesn't exist in
    // the scratch directory, which makes the render fail.
    const Result r =
        RunCommand("CORVIN_SOUNDFONT=" + (dir / "none.sf2").string() + " " + kTool + " render " + plk + " " + wav);
    EXPECT_EQ(r.status, 1);
    // Exactly one newline means the failure is told in a single line.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_EQ(ReadWholeFile(wav, 100), (std::vector<BYTE>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), files) << "a temporary file stayed";
}

TEST_F(PlktoolMidi, MusicLongerThanAWavHoldsIsRefusedBeforeAnythingIsWritten)
{
    // 1,600 quarters at the slowest tempo: more than seven hours.
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((dir / "new.plk").string()));
    CSystemArray* s = doc.GetCurrentSection();
    // A MIDI tempo can't state a quarter longer than about 16.8 seconds. Even at that limit 1,600
    // quarters last about 7.5 hours, while the 32-bit size of a WAV ends at about 6.8 hours of
    // 16-bit stereo at 44,100 Hz.
    s->m_tempoWord = 1;
    nChordArray& v = s->GetSystem(0)->GetAt(0)->m_voice1;
    // The pitch wraps every 12 notes, from 60 to 71, so a long piece stays within the range of a
    // MIDI key.
    for (int i = 0; i < 1600; ++i) v.Add(Quarter(60 + i % 12));
    const std::string slow = (dir / "slow.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(slow));
    const std::string wav = (dir / "slow.wav").string();
    const Result r = Tool("render " + slow + " " + wav);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find(wav + ": the music lasts "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("longer than a WAV file holds"), std::string::npos) << r.out;
    // The refusal has to come before the output is created, so not even an empty file may be
    // there.
    EXPECT_FALSE(fs::exists(wav));
}

TEST_F(PlktoolMidi, ARefusedDocumentIsOneLineWithItsReason)
{
    const std::string folder = (dir / "folder.plk").string();
    fs::create_directories(folder);
    const std::string fifo = (dir / "fifo.plk").string();
    // Nothing writes to this pipe, so a command that simply opened it for reading would block and
    // the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string junk = (dir / "junk.plk").string();
    WriteFileAtomically(junk, std::vector<BYTE>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'k'});
    // The reason is the text expected straight after the file name and a colon. An empty one, as
    // for junk.plk, accepts any wording there.
    struct Case {
        std::string file, reason;
    } cases[] = {
        {(dir / "missing.plk").string(), "No such file or directory"},
        {folder, "is a directory"},
        {fifo, "is a pipe, not a file"},
        {junk, ""},
    };
    // Four files with three commands each give twelve runs, and midi, render and play must all
    // refuse in the same form.
    for (const Case& c : cases)
        for (const std::string& command : {"midi " + c.file + " " + (dir / "o.mid").string(),
                                           "render " + c.file + " " + (dir / "o.wav").string(), "play " + c.file}) {
            const Result r = Tool(command);
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << command << ": " << r.out;
            EXPECT_NE(r.out.find(c.file + ": " + c.reason), std::string::npos) << command << ": " << r.out;
        }
}

TEST_F(PlktoolMidi, PlaysOnePartFromABarIntoAWav)
{
    const std::string wav = (dir / "play.wav").string();
    // Bars 3 and 4: four quarters, two seconds.
    const Result r = Tool("play " + plk + " --part 1 --from 3 --wav " + wav);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2.000 s of music"), std::string::npos) << r.out;
    // The size the tool prints must match the finished file on disk, header included.
    EXPECT_NE(r.out.find(std::to_string(fs::file_size(wav)) + " bytes"), std::string::npos) << r.out;
    EXPECT_GT(fs::file_size(wav), 44100u * 4 * 2);
    // The piece has one part and four bars, so part 2 and bar 9 are out of range, and x is not a
    // bar number.
    for (const std::string& args : {"play " + plk + " --part 2 --wav " + wav, "play " + plk + " --from 9 --wav " + wav,
                                    "play " + plk + " --from x"}) {
        const Result bad = Tool(args);
        EXPECT_EQ(bad.status, 1) << args;
        EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << args << ": " << bad.out;
    }
}

TEST_F(PlktoolMidi, ImportsAWrittenFileIntoADocument)
{
    const std::string mid = (dir / "out.mid").string();
    ASSERT_EQ(Tool("midi " + plk + " " + mid).status, 0);
    const std::string back = (dir / "back.plk").string();
    const Result r = Tool("import-midi " + mid + " " + back);
    ASSERT_EQ(r.status, 0) << r.out;
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(back));
    int notes = 0;
    // The import may spread the music over several systems, so the count runs through them all.
    // Empty slots and chords that aren't ordinary add nothing.
    for (CStaveArray* system : *doc.GetCurrentSection())
        for (nChord* c : system->GetAt(0)->m_voice1) notes += c && c->IsOrdinary() ? c->notes.GetSize() : 0;
    EXPECT_EQ(notes, 8);
    // The first command has a further argument, 3, after the two paths. The second offers a saved
    // document where a MIDI file belongs.
    for (const std::string& args : {"import-midi " + mid + " " + back + " 3", "import-midi " + plk + " " + back}) {
        const Result bad = Tool(args);
        EXPECT_EQ(bad.status, 1) << args;
        EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << args << ": " << bad.out;
    }
}

TEST_F(PlktoolMidi, TheImportsFirstSystemOpensWithTheTimeSignature)
{
    const std::string mid = (dir / "metre.mid").string();
    ASSERT_EQ(Tool("midi " + plk + " " + mid).status, 0);
    const std::string back = (dir / "metre.plk").string();
    ASSERT_EQ(Tool("import-midi " + mid + " " + back).status, 0);
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(back));
    const CSystemArray& s = *doc.GetCurrentSection();
    ASSERT_GT(s.GetSize(), 0);
    // Each part of the first system must carry the time signature on its first chord, and its
    // values must agree with the metre stored in the imported section.
    for (const CInstrument* part : *s.GetAt(0)) {
        ASSERT_GT(part->m_voice1.GetSize(), 0);
        const CMetaEvent* metre = part->m_voice1.GetAt(0)->events.FindType(MetaType::TimeSignature);
        ASSERT_NE(metre, nullptr);
        EXPECT_EQ(metre->value2, s.m_metreNumerator);
        EXPECT_EQ(metre->value3, s.m_metreDenominator);
    }
}

TEST_F(PlktoolMidi, BadInputFailsWithOneLine)
{
    // In turn: no arguments, a missing input, an output directory that doesn't exist, and a
    // missing input for render.
    for (const std::string& args : {std::string("midi"), "midi " + (dir / "missing.plk").string() + " x.mid",
                                    "midi " + plk + " " + (dir / "no/such/dir/x.mid").string(),
                                    "render " + (dir / "missing.plk").string() + " x.wav"}) {
        const Result r = Tool(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
    }
}

} // namespace
