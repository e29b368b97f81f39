// The notes of an ABC tune as abc2midi plays them and as the import reads
// them: the same pitches at the same onsets for the same lengths.
#include "interchange/abc/AbcImport.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "model/score/Score.h"
#include "support/PlktoolRun.h"
#include "support/RecordingPrompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A sounding note on a grid coarse enough for both sources. FromMidi and FromSection reduce their
// own ticks to it, and the test then compares the two lists.
struct Played {
    long onset;  // in 1/24 of a quarter
    long length; // likewise
    int pitch;   // MIDI
    bool operator<(const Played& o) const
    {
        // Pitch comes before length, so the notes of a chord line up by pitch in both lists,
        // whatever order the MIDI events or the chord's slots had.
        return std::tie(onset, pitch, length) < std::tie(o.onset, o.pitch, o.length);
    }
    bool operator==(const Played& o) const = default;
};

std::string Show(const std::vector<Played>& notes)
{
    std::ostringstream o;
    for (const Played& n : notes) o << n.pitch << "@" << n.onset << ":" << n.length << " ";
    return o.str();
}

// abc2midi starts each note a tick late; a grid of 1/24 quarter (20 of its
// 480 ticks) takes that away while keeping triplets and thirty-seconds apart.
std::vector<Played> FromMidi(const std::string& csv)
{
    std::vector<Played> notes;
    // At most one note per pitch is open at a time; its entry is removed when the note ends, so a
    // further end of the same pitch adds nothing.
    std::map<int, long> on; // pitch -> start tick
    long division = 480;
    std::istringstream in(csv);
    std::string line;
    // Onsets are rounded down, which removes the late tick: 481*24/480 gives 24. The lambda holds
    // division by reference, so the value from the Header record applies to the notes that follow
    // it.
    auto grid = [&](long tick) { return tick * 24 / division; };
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');) f.push_back(x.substr(x.find_first_not_of(' ')));
        if (f.size() >= 6 && f[2] == "Header") division = std::stol(f[5]);
        if (f.size() < 6 || (f[2] != "Note_on_c" && f[2] != "Note_off_c")) continue;
        const long tick = std::stol(f[1]);
        const int pitch = std::stoi(f[4]);
        // In MIDI a note-on with velocity 0 ends the note, so it has to take the same path as a
        // note-off.
        const bool starts = f[2] == "Note_on_c" && std::stoi(f[5]) > 0;
        if (starts) {
            on[pitch] = tick;
        } else if (auto it = on.find(pitch); it != on.end()) {
            const long begin = grid(it->second);
            // The end is rounded to the nearest step, unlike the onset: an end at tick 479 gives
            // (11496+240)/480 = 24, where rounding down would give 23 and a note one step short.
            notes.push_back({begin, (tick * 24 + division / 2) / division - begin, pitch});
            on.erase(it);
        }
    }
    // Notes were added in the order in which they ended, so they must be sorted before a
    // comparison by onset.
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The first part of the imported section, a tied note joined to the one it
// continues, as abc2midi plays it.
std::vector<Played> FromSection(const CSystemArray& s)
{
    std::vector<Played> notes;
    // An index and not a pointer, because the vector may move its elements as it grows.
    std::map<int, size_t> last; // pitch -> index of its latest note
    long at = 0;                // in ticks of 192 a quarter
    for (const CStaveArray* system : s)
        for (const nChord* c : system->GetAt(0)->m_voice1) {
            if (!c || !c->IsOrdinary()) continue;
            const long ticks = c->DurationTicks();
            for (const nNotes* n : c->notes) {
                auto it = last.find(n->pitch);
                // A note is joined when it carries the tie link and the latest note of its pitch
                // ends exactly here. In c4- | c2 of the second tune the first c starts at 96 and
                // lasts 48, the second starts at 144, and one note of length 72 remains.
                if (n->links == 0x800 && it != last.end() &&
                    notes[it->second].onset + notes[it->second].length == at / 8) {
                    notes[it->second].length += ticks / 8;
                    // The index in last keeps pointing at the lengthened note, so a chain of
                    // several ties grows the same entry.
                    continue;
                }
                last[n->pitch] = notes.size();
                notes.push_back({at / 8, ticks / 8, n->pitch});
            }
            // Time advances after the chord's notes are placed, so they share an onset. A slot
            // without notes, such as a rest, still takes up its length.
            at += ticks;
        }
    std::sort(notes.begin(), notes.end());
    return notes;
}

TEST(AbcMidi, TheImportPlaysWhatAbc2midiPlays)
{
    if (fixtures::RunCommand("command -v abc2midi && command -v midicsv").status != 0)
        GTEST_SKIP() << "abc2midi or midicsv missing";
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "abcmidi";
    fs::create_directories(dir);
    struct Tune {
        const char* what;
        const char* abc;
    };
    const Tune tunes[] = {
        {"keys, accidentals held through the bar, octaves",
         "X:1\nM:4/4\nL:1/4\nK:G\nC c c' C, | ^F F _B =B | f F, F' f |\n"},
        {"lengths, rests, broken rhythm, triplets, ties across a bar",
         "X:1\nM:3/4\nL:1/8\nK:C\nc2 z c/c/ c>c | (3ccc c4- | c2 d<e f3/2g/ |\n"},
        {"inline key, metre and unit length, also right after a bar line",
         "X:1\nM:2/4\nL:1/4\nK:C\nc2 |[K:D] f c |[M:3/4] c3 | [L:1/8] c2 d4 |[K:F] B4 B2 |]\n"},
        {"chords with lengths after the bracket and inside it, double and final bars",
         "X:1\nM:2/4\nL:1/8\nK:Dm\n[DFA]4 | [Gd]4 || [c2e2] [df]2 |[A,4E4] |]\n"},
        {"a key field on its own line and a minor mode", "X:1\nM:6/8\nL:1/8\nK:Em\nefg a2b |\nK:Bb\nBcd e3 |]\n"},
    };
    for (const Tune& t : tunes) {
        SCOPED_TRACE(t.what);
        const fs::path abc = dir / "tune.abc";
        const fs::path mid = dir / "tune.mid";
        const std::string text = t.abc;
        // Without it abc2midi spreads a chord's notes over some ticks.
        std::string played = text;
        // The directive goes right after the X: line, into the header. It is added to the copy for
        // abc2midi; the import reads the text without it.
        played.insert(played.find('\n') + 1, "%%MIDI chordattack 0\n");
        WriteFileAtomically(abc.string(), played.data(), played.size());
        // The tunes share one file name, so a MIDI file left by the tune before must not pass for
        // the result of this run.
        fs::remove(mid);
        const fixtures::ToolRun made = fixtures::RunCommand("abc2midi " + fixtures::ShellQuote(abc.string()) + " -o " +
                                                            fixtures::ShellQuote(mid.string()));
        ASSERT_EQ(made.status, 0) << made.out;
        const fixtures::ToolRun csv = fixtures::RunCommand("midicsv " + fixtures::ShellQuote(mid.string()), false);
        ASSERT_EQ(csv.status, 0);
        const std::vector<Played> expected = FromMidi(csv.out);
        // Without this check two empty lists would count as agreement.
        ASSERT_FALSE(expected.empty()) << csv.out;

        fixtures::RecordingPrompt prompt;
        CPellarkDoc doc;
        doc.DeleteContents();
        doc.m_sections.Add(new CSystemArray);
        doc.m_sections.m_current = 0;
        CAbcImport import(&doc);
        ASSERT_GT(import.ImportText(text, "tune.abc"), 0);
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
        const std::vector<Played> got = FromSection(*doc.m_sections.GetAt(doc.m_sections.GetSize() - 1));
        // Comparing the printed form makes a failure readable: a quarter on middle C at the start
        // shows as 60@0:24.
        EXPECT_EQ(Show(got), Show(expected));
    }
}

} // namespace
