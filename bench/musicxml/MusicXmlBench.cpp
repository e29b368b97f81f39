// The MusicXML export of a document of 40 sections with 30 systems each
// (four bars of two-note quarter chords on a tablature staff in every system),
// beside MuseScore 3 converting that same score from MusicXML to MusicXML,
// measured in the same run.
#include "document/doc/PellarkDoc.h"

#include "../MuseScoreJob.h"
#include "interchange/musicxml/MusicXmlDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds one document of 19,200 two-note chords and times its export, then times a MuseScore
// process reading the exported file. Both benchmarks share one fixture, its temporary directory
// and score.xml in it. They are registered in the order they depend on each other: the export
// leaves its mean time in g_exportSeconds, and the conversion divides by it to report a ratio.
struct Fixture {
    CInstrumentDlg def;
    CPellarkDoc doc;
    fs::path dir;
    Fixture()
    {
        def.AddStaff()->m_tablature = 1;
        CInstrumentDlg::SetDefaultProvider([this] { return &def; });
        // The process id keeps runs at the same time out of each other's directory, which the
        // destructor deletes whole.
        dir = fs::temp_directory_path() / ("corvin-musicxml-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        doc.m_sections.RemoveAll();
        for (int s = 0; s < 40; ++s) {
            auto* section = new CSystemArray;
            while (section->GetSize() < 30) section->AddSystem(0);
            section->GetDefinition(0)->SetName(CString("Lute"));
            const CTabInstrument& tab = section->GetDefinition(0)->m_tab;
            for (CStaveArray* system : *section) {
                nChordArray& voice = system->GetAt(0)->m_voice1;
                for (int c = 0; c < 16; ++c) {
                    auto* chord = new nChord;
                    chord->rhythm = 3;
                    // The two courses stay within 0 to 5 and always differ: c = 5 gives 5 and 1.
                    for (int course : {c % 6, (c + 2) % 6}) {
                        auto* n = new nNotes;
                        n->course = static_cast<BYTE>(course);
                        n->pitch = static_cast<BYTE>(tab.GetOpenPitch(course) + 23 + c % 5);
                        chord->notes.Add(n);
                    }
                    voice.Add(chord);
                    // A bar line follows chords 3, 7, 11 and 15, so four quarters fill each bar
                    // and the voice ends on a bar line.
                    if (c % 4 == 3) {
                        auto* bar = new nChord;
                        bar->flags = nChord::kPlainBar;
                        voice.Add(bar);
                    }
                }
            }
            doc.m_sections.Add(section);
        }
    }
    ~Fixture()
    {
        fs::remove_all(dir);
        // The provider captured this fixture, so it is cleared before the definition it returns is
        // destroyed.
        CInstrumentDlg::SetDefaultProvider(nullptr);
    }
};

Fixture& TheFixture()
{
    // Built on the first call, which both benchmarks make before their loops, so the building is
    // not timed.
    static Fixture f;
    return f;
}

// Mean seconds of one export; 0 means that no export has been timed yet.
double g_exportSeconds = 0;

void BM_ExportMusicXml(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const std::string out = (f.dir / "score.xml").string();
    std::size_t passes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!ExportDocumentMusicXml(f.doc, out, -1)) state.SkipWithError("export failed");
        ++passes;
    }
    g_exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
    state.SetBytesProcessed(static_cast<int64_t>(passes * fs::file_size(out)));
}
BENCHMARK(BM_ExportMusicXml)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MuseScoreConvertMusicXml(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const fs::path in = f.dir / "score.xml";
    // Covers a run where a filter left the export benchmark out. This export is not timed, so
    // g_exportSeconds stays 0 and no ratio is reported.
    if (!fs::exists(in)) ExportDocumentMusicXml(f.doc, in.string(), -1);
    if (std::system("command -v mscore3 >/dev/null 2>&1") != 0) {
        state.SkipWithError("mscore3 not found");
        return;
    }
    const std::string cmd = "QT_QPA_PLATFORM=offscreen mscore3 -o '" + (f.dir / "back.musicxml").string() + "' '" +
                            in.string() + "' >/dev/null 2>&1";
    std::size_t passes = 0;
    const double seconds = benchjob::TimeCommand(state, cmd, passes);
    // Both sides are seconds per pass: 6 s over 3 passes against an export of 0.5 s gives 4.
    if (passes > 0 && g_exportSeconds > 0) state.counters["times_our_export"] = seconds / passes / g_exportSeconds;
}
BENCHMARK(BM_MuseScoreConvertMusicXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
