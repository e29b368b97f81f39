#include "framework/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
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
    // Emptied blocks are given back; one is kept for the next object.
    EXPECT_LE(pool.BlockCount(), 1u);
}

// A block given back keeps only the link to the next one: the next pool
// that takes it, of another slot size, gets every slot whole.
TEST(BlockPool, BlocksGivenBackServeTheNextPoolWhole)
{
    std::set<std::uintptr_t> given;
    {
        CBlockPool first(40, 8);
        std::vector<void*> live;
        for (size_t i = 0; i < 4 * CBlockPool::kBlockBytes / 40; ++i) {
            live.push_back(first.Allocate());
            std::memset(live.back(), 0x5A, 40);
        }
        for (void* p : live) given.insert(reinterpret_cast<std::uintptr_t>(p) & ~(CBlockPool::kBlockBytes - 1));
        for (void* p : live) CBlockPool::Free(p);
    }
    CBlockPool second(104, 16);
    std::vector<unsigned char*> live;
    size_t reused = 0;
    for (size_t i = 0; i < 4 * CBlockPool::kBlockBytes / 104; ++i) {
        auto* p = static_cast<unsigned char*>(second.Allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        reused += given.count(reinterpret_cast<std::uintptr_t>(p) & ~(CBlockPool::kBlockBytes - 1));
        std::memset(p, static_cast<int>(i & 0xFF), 104);
        live.push_back(p);
    }
    EXPECT_GT(reused, 0u) << "the blocks given back were not used again";
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t k = 0; k < 104; ++k) ASSERT_EQ(live[i][k], i & 0xFF) << "slot " << i << " overlaps another";
    for (void* p : live) CBlockPool::Free(p);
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

// Objects of their own pool for each test below: the pool of a type lasts
// and keeps slots for every thread that uses it.
struct Crossing {
    unsigned char bytes[40];
};
struct Stamped {
    uint64_t words[6];
};

TEST(BlockPool, ObjectsMadeOnOneThreadAreFreedOnAnother)
{
    // A document read on a worker and closed on the editing thread: every
    // slot goes back, and the blocks with it once both threads have ended.
    CBlockPool& pool = CBlockPool::Of<Crossing>();
    const size_t count = 3 * CBlockPool::kBlockBytes / sizeof(Crossing);
    std::vector<void*> made;
    std::thread maker([&] {
        for (size_t i = 0; i < count; ++i) {
            void* p = pool.Allocate();
            std::memset(p, static_cast<int>(i & 0xFF), sizeof(Crossing));
            made.push_back(p);
        }
    });
    maker.join();
    EXPECT_GE(pool.BlockCount(), 3u);
    EXPECT_EQ(std::set<void*>(made.begin(), made.end()).size(), count) << "slot handed out twice";
    size_t damaged = 0;
    std::thread freer([&] {
        for (size_t i = 0; i < count; ++i) {
            const auto* bytes = static_cast<const unsigned char*>(made[i]);
            for (size_t b = 0; b < sizeof(Crossing); ++b) damaged += bytes[b] != (i & 0xFF);
            CBlockPool::Free(made[i]);
        }
    });
    freer.join();
    EXPECT_EQ(damaged, 0u);
    EXPECT_LE(pool.BlockCount(), 1u);

    // What this thread makes and frees later comes from the same pool.
    void* again = pool.Allocate();
    CBlockPool::Free(again);
    EXPECT_LE(pool.BlockCount(), 1u);
}

TEST(BlockPool, ThreadsMakingAndFreeingAtOnceNeverShareASlot)
{
    // Every thread stamps each object it makes and checks the stamp before
    // the object is freed, by itself or by another thread it was passed to.
    CBlockPool& pool = CBlockPool::Of<Stamped>();
    constexpr int kThreads = 4;
    constexpr uint64_t kRounds = 20000;
    std::mutex passedLock;
    std::vector<Stamped*> passed; // made on one thread, to be freed on another
    std::vector<size_t> damaged(kThreads, 0);
    auto stamp = [](uint64_t thread, uint64_t round) { return thread << 32 | round; };
    auto intact = [](const Stamped* s) {
        for (uint64_t w : s->words)
            if (w != s->words[0]) return false;
        return true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<Stamped*> live;
            for (uint64_t round = 0; round < kRounds; ++round) {
                auto* s = static_cast<Stamped*>(pool.Allocate());
                for (uint64_t& w : s->words) w = stamp(t, round);
                if (round % 3 == 0) {
                    std::lock_guard<std::mutex> hold(passedLock);
                    passed.push_back(s);
                } else {
                    live.push_back(s);
                }
                Stamped* other = nullptr;
                if (round % 5 == 0) {
                    std::lock_guard<std::mutex> hold(passedLock);
                    if (!passed.empty()) {
                        other = passed.back();
                        passed.pop_back();
                    }
                }
                if (other) {
                    damaged[t] += !intact(other);
                    CBlockPool::Free(other);
                }
                if (live.size() > 500) {
                    for (Stamped* mine : live) {
                        damaged[t] += !intact(mine) || mine->words[0] >> 32 != static_cast<uint64_t>(t);
                        CBlockPool::Free(mine);
                    }
                    live.clear();
                }
            }
            for (Stamped* mine : live) {
                damaged[t] += !intact(mine);
                CBlockPool::Free(mine);
            }
        });
    for (std::thread& t : threads) t.join();
    size_t damagedPassed = 0;
    std::thread last([&] {
        for (Stamped* s : passed) {
            damagedPassed += !intact(s);
            CBlockPool::Free(s);
        }
    });
    last.join();
    EXPECT_EQ(damagedPassed, 0u);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0u) << "thread " << t;
    // Every thread that used the pool has ended and given back its slots.
    EXPECT_LE(pool.BlockCount(), 1u);
}

struct Parted {
    static void* operator new(size_t n) { return CBlockPool::New<Parted>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<Parted>(p, n); }
    explicit Parted(int v) : value(v) {}
    int value;
    double more = 2.5;
};

TEST(BlockPool, AnArenasObjectsComeFromItsBlocksAndGoAllAtOnce)
{
#ifdef CORVIN_BLOCK_POOL_OFF
    GTEST_SKIP() << "every object is a heap allocation of its own under the sanitizer";
#endif
    CBlockPool& pool = CBlockPool::Of<Parted>();
    auto* before = new Parted(-1);
    ASSERT_EQ(pool.BlockCount(), 1u);
    CObjectArena arena;
    std::vector<Parted*> made;
    Parted* onAnotherThread = nullptr;
    {
        CObjectArena::Use use(arena);
        // More than a block's worth.
        for (int i = 0; i < 5000; ++i) made.push_back(new Parted(i));
        // An object of the pool freed meanwhile goes back to the pool.
        delete before;
        // Another thread's objects are its own pools'.
        std::thread([&] { onAnotherThread = new Parted(-2); }).join();
        // Freeing does nothing: what is made next takes a place of its own.
        delete made[10];
        made[10] = new Parted(10);
    }
    EXPECT_EQ(pool.BlockCount(), 1u) << "the arena takes no block of the pool";
    std::set<Parted*> places(made.begin(), made.end());
    EXPECT_EQ(places.size(), made.size());
    EXPECT_FALSE(places.count(onAnotherThread));
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made[i]) % alignof(Parted), 0u);
        EXPECT_EQ(made[i]->value, i);
        EXPECT_EQ(made[i]->more, 2.5);
    }
    // Out of its use, objects come from the pool again; the arena's are
    // destroyed anywhere, and its memory serves again from the start.
    auto* after = new Parted(-3);
    EXPECT_FALSE(places.count(after));
    for (Parted* p : made) delete p;
    arena.Reset();
    {
        CObjectArena::Use use(arena);
        auto* again = new Parted(0);
        EXPECT_EQ(again, made[0]);
        delete again;
    }
    delete after;
    delete onAnotherThread;
}

} // namespace
