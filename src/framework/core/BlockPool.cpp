#include "framework/core/BlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/mman.h>

namespace {

// Slots a thread keeps for each lasting pool, and how many go to or come
// from the blocks at once.
constexpr size_t kKeptSlots = 64;
constexpr size_t kBatch = kKeptSlots / 2;
// Lasting pools that get slots on every thread; any further one locks for
// every object.
constexpr int kMaxLastingPools = 16;

std::atomic<CBlockPool*> g_lastingPools[kMaxLastingPools];
std::atomic<int> g_lastingPoolsTaken{0};

struct KeptSlots {
    void* slots[kKeptSlots];
    size_t count;
    size_t limit; // 0 until the thread's slots are in use, and again once they are given back
};

// Plain data, so that reaching it needs no guard; ThreadSlots below gives
// the slots back when the thread ends. The library is loaded with the
// program, never opened later, so its thread data can be reached at a fixed
// offset without a call.
#define CORVIN_FIXED_TLS __attribute__((tls_model("initial-exec")))
CORVIN_FIXED_TLS thread_local KeptSlots t_kept[kMaxLastingPools];
CORVIN_FIXED_TLS thread_local bool t_keptGivenBack = false;

// Blocks are cut from regions of address space mapped 32 MiB at a time, not
// taken from the heap one by one: an aligned heap block of 64 KiB cost a
// mapping of twice its size, a page of its own for the heap's header (6%
// more memory) and a system call. A region takes memory only as its blocks
// are used. A block given back is kept for the next pool that needs one; the
// pages of the last few stay, so that a reader that frees each part of a
// file before it makes the next takes no fresh pages, and those of the
// others go back to the system.
class BlockSource {
public:
    static constexpr size_t kRegionBytes = size_t(32) << 20;
    static constexpr size_t kWarmBlocks = 64;

    void* Take()
    {
        Lock();
        void* b = m_warm;
        if (b) {
            m_warm = *static_cast<void**>(b);
            --m_warmCount;
        } else if ((b = m_free)) {
            m_free = *static_cast<void**>(b);
        } else {
            if (m_fresh == m_end && !MapRegion()) {
                Unlock();
                return nullptr;
            }
            b = m_fresh;
            m_fresh += CBlockPool::kBlockBytes;
        }
        Unlock();
        return b;
    }

    void Give(void* b)
    {
        Lock();
        if (m_warmCount < kWarmBlocks) {
            *static_cast<void**>(b) = m_warm;
            m_warm = b;
            ++m_warmCount;
            Unlock();
            return;
        }
        Unlock();
        // The first page keeps the link; the rest comes back zeroed when the
        // block is used again.
        constexpr size_t kPage = 4096;
        ::madvise(static_cast<char*>(b) + kPage, CBlockPool::kBlockBytes - kPage, MADV_DONTNEED);
        Lock();
        *static_cast<void**>(b) = m_free;
        m_free = b;
        Unlock();
    }

private:
    bool MapRegion()
    {
        // Mapped a block longer, then cut to blocks on their alignment.
        constexpr size_t kAlign = CBlockPool::kBlockBytes;
        const size_t span = kRegionBytes + kAlign;
        void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        char* const start = static_cast<char*>(p);
        char* const aligned =
            reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kAlign - 1) & ~(kAlign - 1));
        if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
        char* const end = aligned + kRegionBytes;
        if (start + span > end) ::munmap(end, static_cast<size_t>(start + span - end));
        m_fresh = aligned;
        m_end = end;
        return true;
    }

    void Lock()
    {
        while (m_lock.exchange(true, std::memory_order_acquire))
            while (m_lock.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void Unlock() { m_lock.store(false, std::memory_order_release); }

    std::atomic<bool> m_lock{false};
    char* m_fresh = nullptr;
    char* m_end = nullptr;
    void* m_free = nullptr;
    void* m_warm = nullptr;
    size_t m_warmCount = 0;
};

// Constant-initialized and never destroyed: blocks are given back while
// the program ends.
constinit BlockSource g_blocks;

} // namespace

struct corvin_detail::ThreadSlots {
    bool armed = false;
    ~ThreadSlots()
    {
        t_keptGivenBack = true;
        for (int i = 0; i < kMaxLastingPools; ++i) {
            KeptSlots& kept = t_kept[i];
            kept.limit = 0;
            if (kept.count == 0) continue;
            // The thread took its slots after the pool had its place.
            g_lastingPools[i].load(std::memory_order_acquire)->GiveBack(kept.slots, kept.count);
            kept.count = 0;
        }
    }
};

namespace {
thread_local corvin_detail::ThreadSlots t_threadSlots;
}

void CBlockPool::Lock()
{
    // Taken once for a batch of slots, or for every object of a pool made by
    // itself: nearly never contended.
    while (m_lock.exchange(true, std::memory_order_acquire))
        while (m_lock.load(std::memory_order_relaxed)) std::this_thread::yield();
}

CBlockPool::~CBlockPool()
{
    if (m_spare) g_blocks.Give(m_spare);
}

void CBlockPool::Link(Block* b)
{
    b->prev = nullptr;
    b->next = m_withRoom;
    if (m_withRoom) m_withRoom->prev = b;
    m_withRoom = b;
    b->listed = true;
}

void CBlockPool::Unlink(Block* b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        m_withRoom = b->next;
    if (b->next) b->next->prev = b->prev;
    b->prev = b->next = nullptr;
    b->listed = false;
}

void* CBlockPool::TakeLocked()
{
    Block* b = m_withRoom;
    if (!b) {
        b = m_spare;
        m_spare = nullptr;
        if (!b) {
            b = static_cast<Block*>(g_blocks.Take());
            if (!b) return nullptr;
            m_blocks.fetch_add(1, std::memory_order_relaxed);
        }
        *b = Block{this, nullptr, nullptr, nullptr, 0, 0, false};
        Link(b);
    }
    void* p;
    if (b->freeSlots) {
        p = b->freeSlots;
        b->freeSlots = *static_cast<void**>(p);
    } else {
        p = reinterpret_cast<char*>(b) + m_firstSlot + b->fresh * m_slotBytes;
        ++b->fresh;
    }
    ++b->used;
    if (!b->freeSlots && b->fresh == m_slotsPerBlock) Unlink(b);
    return p;
}

CBlockPool::Block* CBlockPool::GiveBackLocked(void* p)
{
    Block* b = BlockOf(p);
    *static_cast<void**>(p) = b->freeSlots;
    b->freeSlots = p;
    --b->used;
    if (b->used == 0) {
        if (b->listed) Unlink(b);
        if (m_spare) return b;
        m_spare = b;
    } else if (!b->listed) {
        Link(b);
    }
    return nullptr;
}

void CBlockPool::FreeBlock(Block* b)
{
    m_blocks.fetch_sub(1, std::memory_order_relaxed);
    g_blocks.Give(b);
}

void CBlockPool::GiveBack(void* const* slots, size_t count)
{
    // Blocks emptied go back to the heap after the lock.
    Block* release[kKeptSlots];
    size_t released = 0;
    while (count) {
        const size_t n = count < kKeptSlots ? count : kKeptSlots;
        Lock();
        for (size_t i = 0; i < n; ++i)
            if (Block* b = GiveBackLocked(slots[i])) release[released++] = b;
        Unlock();
        for (size_t i = 0; i < released; ++i) FreeBlock(release[i]);
        released = 0;
        slots += n;
        count -= n;
    }
}

int CBlockPool::SlotsIndex()
{
    int index = m_slotsIndex.load(std::memory_order_acquire);
    if (index != kNoPlaceYet || !m_lasting) return index;
    Lock();
    index = m_slotsIndex.load(std::memory_order_relaxed);
    if (index == kNoPlaceYet) {
        index = g_lastingPoolsTaken.fetch_add(1, std::memory_order_relaxed);
        if (index < kMaxLastingPools)
            g_lastingPools[index].store(this, std::memory_order_release);
        else
            index = kNoPlace;
        m_slotsIndex.store(index, std::memory_order_release);
    }
    Unlock();
    return index;
}

namespace {
// The thread's slots for the pool at index, ready for use; null where the
// thread has given them back already (it is ending).
KeptSlots* ThreadKept(int index)
{
    if (index < 0 || t_keptGivenBack) return nullptr;
    KeptSlots& kept = t_kept[index];
    if (kept.limit == 0) {
        t_threadSlots.armed = true; // the slots go back when the thread ends
        kept.limit = kKeptSlots;
    }
    return &kept;
}
} // namespace

void* CBlockPool::Allocate()
{
    const int index = m_slotsIndex.load(std::memory_order_relaxed);
    if (index >= 0) {
        KeptSlots& kept = t_kept[index];
        if (kept.count) return kept.slots[--kept.count];
    }
    return AllocateSlow();
}

void* CBlockPool::AllocateSlow()
{
    KeptSlots* kept = ThreadKept(SlotsIndex());
    Lock();
    void* p = TakeLocked();
    if (p && kept) {
        // The next slots are handed out in the order the blocks give them.
        void* taken[kBatch];
        size_t n = 0;
        while (n < kBatch) {
            void* more = TakeLocked();
            if (!more) break;
            taken[n++] = more;
        }
        for (size_t i = 0; i < n; ++i) kept->slots[kept->count + i] = taken[n - 1 - i];
        kept->count += n;
    }
    Unlock();
    if (!p) throw std::bad_alloc();
    return p;
}

void CBlockPool::Release(void* p)
{
    const int index = m_slotsIndex.load(std::memory_order_relaxed);
    if (index >= 0) {
        KeptSlots& kept = t_kept[index];
        if (kept.count < kept.limit) {
            kept.slots[kept.count++] = p;
            return;
        }
    }
    ReleaseSlow(p);
}

void CBlockPool::ReleaseSlow(void* p)
{
    KeptSlots* kept = ThreadKept(SlotsIndex());
    if (!kept) return GiveBack(&p, 1);
    if (kept->count == kKeptSlots) {
        // The slots kept longest go back; the latest, likely still in the
        // cache, stay.
        GiveBack(kept->slots, kBatch);
        std::memmove(kept->slots, kept->slots + kBatch, (kKeptSlots - kBatch) * sizeof(void*));
        kept->count -= kBatch;
    }
    kept->slots[kept->count++] = p;
}

void CBlockPool::Free(void* p)
{
    if (CBlockPool* pool = BlockOf(p)->pool) pool->Release(p);
}

CORVIN_FIXED_TLS thread_local constinit CObjectArena* corvin_detail::t_arena = nullptr;

CObjectArena::~CObjectArena()
{
    for (size_t i = 0; i < m_count; ++i) g_blocks.Give(m_blocks[i]);
    std::free(m_blocks);
}

void CObjectArena::Reset()
{
    m_current = 0;
    m_next = m_end = nullptr;
    if (m_count) {
        char* b = static_cast<char*>(m_blocks[0]);
        m_next = b + sizeof(CBlockPool::Block);
        m_end = b + CBlockPool::kBlockBytes;
    }
}

void* CObjectArena::AllocateSlow(size_t n, size_t alignment)
{
    if (n + alignment + sizeof(CBlockPool::Block) > CBlockPool::kBlockBytes) throw std::bad_alloc();
    // The next block kept, or a new one.
    size_t next = m_next ? m_current + 1 : 0;
    if (next == m_count) {
        if (m_count == m_room) {
            const size_t room = m_room ? 2 * m_room : 16;
            void** grown = static_cast<void**>(std::realloc(m_blocks, room * sizeof(void*)));
            if (!grown) throw std::bad_alloc();
            m_blocks = grown;
            m_room = room;
        }
        void* b = g_blocks.Take();
        if (!b) throw std::bad_alloc();
        // No pool: what is freed here stays until the arena lets it go.
        *static_cast<CBlockPool::Block*>(b) = CBlockPool::Block{nullptr, nullptr, nullptr, nullptr, 0, 0, false};
        m_blocks[m_count++] = b;
    }
    m_current = next;
    char* const b = static_cast<char*>(m_blocks[next]);
    m_next = b + sizeof(CBlockPool::Block);
    m_end = b + CBlockPool::kBlockBytes;
    return Allocate(n, alignment);
}
