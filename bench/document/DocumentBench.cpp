// Opening, closing and saving documents of 40 and 320 sections with 30
// systems each, every system holding a bar of chords; the heap a large one
// takes open; the update after an edit.
#include "BenchDocument.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/BlockPool.h"
#include "model/chords/Chord.h"
#include "model/chords/MetaEvent.h"
#include "model/instruments/Pedal.h"
#include "model/ornaments/OrnamentTable.h"
#include "model/score/Score.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

struct Fixture {
    CInstrumentDlg def;
    std::string path;
    explicit Fixture(int sections)
    {
        def.AddStaff();
        CInstrumentDlg::SetDefaultProvider([this] { return &def; });
        path = (std::filesystem::temp_directory_path() /
                ("corvin-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sections) + ".plk"))
                   .string();
        benchdoc::WriteDocument(sections, path);
    }
    ~Fixture()
    {
        std::filesystem::remove(path);
        CInstrumentDlg::SetDefaultProvider(nullptr);
    }
};

Fixture& TheFixture(int sections)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[sections];
    if (!f) f = std::make_unique<Fixture>(sections);
    return *f;
}

// Opening alone: the document is made before the clock runs and closed
// after it stops (closing is measured by itself below).
void BM_OpenDocument(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CPellarkDoc>();
        state.ResumeTiming();
        if (!doc->OnOpenDocument(f.path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc->m_sections.GetSize());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.path)));
}

// Closing an open document: every chord, note and list freed.
void BM_CloseDocument(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CPellarkDoc>();
        if (!doc->OnOpenDocument(f.path)) state.SkipWithError("open failed");
        state.ResumeTiming();
        doc.reset();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.path)));
}

void BM_SaveDocument(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    CPellarkDoc doc;
    doc.OnOpenDocument(f.path);
    const std::string out = f.path + ".out";
    for (auto _ : state)
        if (!doc.OnSaveDocument(out)) state.SkipWithError("save failed");
    std::filesystem::remove(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.path)));
}

// Reading a section at a time, each section freed before the next is read,
// as plktool's info and resave do: the memory of one section serves the
// next, so a large file takes no fresh pages after its first section.
void BM_ReadBySection(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    CPellarkDoc doc;
    for (auto _ : state) {
        long chords = 0;
        const auto read = doc.ReadBySection(f.path, [&](CSystemArray& section, int) {
            for (const CStaveArray* system : section) chords += system->GetAt(0)->m_voice1.GetSize();
        });
        if (read != CPellarkDoc::SectionRead::read) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(chords);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.path)));
}

void BM_ResaveBySection(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    CPellarkDoc doc;
    const std::string out = f.path + ".resaved";
    for (auto _ : state)
        if (doc.ResaveBySection(f.path, out) != CPellarkDoc::SectionRead::read) state.SkipWithError("resave failed");
    std::filesystem::remove(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.path)));
}

// The blocks of the pools a document's records come from. They are mapped
// apart from the C library's heap, whose own count does not see them.
size_t PoolBytes()
{
    const size_t blocks = CBlockPool::Of<nChord>().BlockCount() + CBlockPool::Of<nNotes>().BlockCount() +
                          CBlockPool::Of<CMetaEvent>().BlockCount() + CBlockPool::Of<CPedal>().BlockCount() +
                          CBlockPool::Of<COrnamentProps>().BlockCount() + CBlockPool::Of<CBar>().BlockCount() +
                          CBlockPool::Of<CInstrument>().BlockCount() + CBlockPool::Of<CStaveArray>().BlockCount();
    return blocks * CBlockPool::kBlockBytes;
}

// Memory in use while the document is open, per byte of its file: the
// heap's bytes (its large blocks, which the C library maps on their own,
// included) and the pools' blocks.
size_t HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_OpenDocumentHeap(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    double perByte = 0, poolShare = 0;
    for (auto _ : state) {
        const size_t heapBefore = HeapBytes(), poolsBefore = PoolBytes();
        auto doc = std::make_unique<CPellarkDoc>();
        doc->OnOpenDocument(f.path);
        const double heap = static_cast<double>(HeapBytes()) - static_cast<double>(heapBefore);
        const double pools = static_cast<double>(PoolBytes()) - static_cast<double>(poolsBefore);
        perByte = (heap + pools) / static_cast<double>(std::filesystem::file_size(f.path));
        poolShare = pools / (heap + pools);
    }
    state.counters["heap_bytes_per_file_byte"] = perByte;
    state.counters["pool_share"] = poolShare;
}

// One edit's update of the views: a chord of the current section changes
// and the document tells its views (none here), its staves' counts settled.
void BM_UpdateAfterAnEdit(benchmark::State& state)
{
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    CPellarkDoc doc;
    if (!doc.OnOpenDocument(f.path)) {
        state.SkipWithError("open failed");
        return;
    }
    nChord* chord = doc.GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1.GetAt(0);
    for (auto _ : state) {
        chord->rhythm = chord->rhythm == 3 ? 4 : 3;
        doc.SetModifiedAndUpdate(0);
    }
}

} // namespace

BENCHMARK(BM_OpenDocument)->Arg(40)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseDocument)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Arg(40)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateAfterAnEdit)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBySection)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResaveBySection)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocumentHeap)->Arg(320)->Iterations(1)->Unit(benchmark::kMillisecond);
