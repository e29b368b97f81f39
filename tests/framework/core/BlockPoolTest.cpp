#include "framework/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(BlockPool, SlotsAreDistinctAlignedAndReused)
{
    CBlockPool pool(24, 8);
    const size_t perBlock = (CBlockPool::kBlockBytes - 64) / 24; // about, the header aside
    std::vector<void*> live;
    std::set<void*> seen;
    for (size_t i = 0; i < 3 * perBlock; ++i) {
        void* p = pool.Allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        ASSERT_TRUE(seen.insert(p).second) << "slot handed out twice";
        std::memset(p, 0xA5, 24); // the whole slot is the caller's
        live.push_back(p);
    }
    EXPECT_GE(pool.BlockCount(), 3u);
    for (size_t i = 0; i < live.size(); i += 2) CBlockPool::Free(live[i]);
    // Freed slots come back before any new block is taken.
    const size_t blocks = pool.BlockCount();
    std::set<void*> freed;
    for (size_t i = 0; i < live.size(); i += 2) freed.insert(live[i]);
    for (size_t i = 0; i < live.size(); i += 2) {
        void* p = pool.Allocate();
        EXPECT_TRUE(freed.count(p)) << "a new slot while freed ones were left";
        live[i] = p;
    }
    EXPECT_EQ(pool.BlockCount(), blocks);
    for (void* p : live) CBlockPool::Free(p);
    // Emptied blocks go back to the heap; one is kept for the next object.
    EXPECT_LE(pool.BlockCount(), 1u);
}

TEST(BlockPool, ObjectsMadeAndFreedInTurnKeepOneBlock)
{
    CBlockPool pool(136, 8);
    for (int i = 0; i < 100000; ++i) CBlockPool::Free(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), 1u);
}

struct Pooled {
    static void* operator new(size_t n) { return CBlockPool::New<Pooled>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<Pooled>(p, n); }
    virtual ~Pooled() = default;
    int value = 1;
};
struct Larger : Pooled {
    double more[4] = {1, 2, 3, 4};
};

TEST(BlockPool, ClassAllocationServesDerivedClassesOfAnotherSize)
{
    // A derived class that is larger than the pool's slots has a heap
    // allocation of its own, and deleting it through the base is sound.
    std::vector<Pooled*> objects;
    for (int i = 0; i < 1000; ++i) objects.push_back(i % 3 ? new Pooled : new Larger);
    for (Pooled* p : objects) {
        p->value = 7;
        if (auto* l = dynamic_cast<Larger*>(p)) l->more[3] = 8;
    }
    for (Pooled* p : objects) delete p;
    Pooled* null = nullptr;
    delete null;
}

} // namespace
