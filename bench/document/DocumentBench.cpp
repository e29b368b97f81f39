// Opening and saving a document of 40 sections with 30 systems each, every
// system holding a bar of chords.
#include "document/doc/PellarkDoc.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

struct Fixture {
    CInstrumentDlg def;
    std::string path;
    Fixture()
    {
        def.AddStaff();
        CInstrumentDlg::SetDefaultProvider([this] { return &def; });
        path = (std::filesystem::temp_directory_path() / ("corvin-bench-" + std::to_string(::getpid()) + ".plk")).string();
        CPellarkDoc doc;
        for (int s = 0; s < 40; ++s) {
            auto* section = new CSystemArray;
            while (section->GetSize() < 30) section->AddSystem(0);
            section->GetDefinition(0)->SetName(CString("Lute"));
            for (CStaveArray* system : *section) {
                nChordArray& voice = system->GetAt(0)->m_voice1;
                for (int c = 0; c < 16; ++c) {
                    auto* chord = new nChord;
                    chord->rhythm = 3;
                    chord->notes.SetNote(40 + c % 12, c % 6, 20 + c % 7, true);
                    chord->notes.SetNote(52 + c % 5, (c + 2) % 6, 27 + c % 5, true);
                    voice.Add(chord);
                }
            }
            doc.m_sections.Add(section);
        }
        doc.OnSaveDocument(path);
    }
    ~Fixture()
    {
        std::filesystem::remove(path);
        CInstrumentDlg::SetDefaultProvider(nullptr);
    }
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

void BM_OpenDocument(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        CPellarkDoc doc;
        if (!doc.OnOpenDocument(f.path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.m_sections.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.path)));
}

void BM_SaveDocument(benchmark::State& state)
{
    Fixture& f = TheFixture();
    CPellarkDoc doc;
    doc.OnOpenDocument(f.path);
    const std::string out = f.path + ".out";
    for (auto _ : state)
        if (!doc.OnSaveDocument(out)) state.SkipWithError("save failed");
    std::filesystem::remove(out);
}

} // namespace

BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);
