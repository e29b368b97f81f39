// Storing and loading a memory archive of a million small objects.
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"

#include <benchmark/benchmark.h>

namespace {

class BenchItem : public CObject {
    DECLARE_SERIAL(BenchItem)
public:
    // Serves storing and loading alike, so the order a, b, c is the record's layout in both
    // directions.
    void Serialize(CArchive& ar) override { ar.Value(a).Value(b).Value(c); }
    int a = 1;
    WORD b = 2;
    BYTE c = 3;
};
IMPLEMENT_SERIAL(BenchItem, CObject, 0)

constexpr int kObjects = 1'000'000;

struct Graph {
    CObjectArray<BenchItem> items;
    Graph()
    {
        for (int i = 0; i < kObjects; ++i) items.Add(new BenchItem);
    }
};

void BM_StoreMillionObjects(benchmark::State& state)
{
    Graph g;
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<BYTE> out;
        // Room for 12,000,000 bytes is taken at once, so the vector does not reallocate and copy
        // during the store unless the output outgrows it.
        out.reserve(12 * kObjects);
        CArchive ar(CArchive::store, out);
        g.items.Serialize(ar);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // The size from the last iteration stands for all of them, since each stores the same graph.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LoadMillionObjects(benchmark::State& state)
{
    Graph g;
    std::vector<BYTE> data;
    {
        // The inner scope ends the storing archive before the timed loop reads data.
        CArchive ar(CArchive::store, data);
        g.items.Serialize(ar);
    }
    for (auto _ : state) {
        CArchive ar(data.data(), data.size());
        // Made and destroyed within the iteration, so the time covers the array's destruction as
        // well as the loading.
        CObjectArray<BenchItem> loaded;
        loaded.Serialize(ar);
        benchmark::DoNotOptimize(loaded.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(BM_StoreMillionObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMillionObjects)->Unit(benchmark::kMillisecond);
