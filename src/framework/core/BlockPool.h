#pragma once
// Objects of one size taken from blocks of 64 KiB instead of one heap
// allocation each: a document holds hundreds of thousands of chords and
// notes, and making and freeing them one by one was most of the time of an
// open. Each object is still freed on its own (editing deletes chords and
// notes singly); the pages of a block emptied go back to the system.
//
// The pool of a type (Of<T>) lasts as long as the program and keeps a few
// slots for each thread, so that making or freeing an object takes no lock:
// the lock is taken once for a batch of slots taken from the blocks or given
// back to them. An object may be freed on any thread (a document read on a
// worker is closed on the editing thread): its slot goes to the freeing
// thread's slots, and from there back to its block; a thread that ends gives
// back the slots it kept. A pool made by itself locks for every object.
//
// Under AddressSanitizer every object is a heap allocation of its own, so
// that the sanitizer still sees each use after free and each leak.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CORVIN_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVIN_BLOCK_POOL_OFF 1
#endif
#endif

class CObjectArena;

namespace corvin_detail {
template <class T> struct LastingPool;
struct ThreadSlots;
extern thread_local constinit CObjectArena* t_arena __attribute__((tls_model("initial-exec")));
} // namespace corvin_detail

class CBlockPool {
public:
    static constexpr size_t kBlockBytes = size_t(1) << 16;

    constexpr CBlockPool(size_t slotBytes, size_t alignment)
        : m_slotBytes(RoundUp(slotBytes < sizeof(void*) ? sizeof(void*) : slotBytes, alignment)),
          m_firstSlot(RoundUp(sizeof(Block), alignment)), m_slotsPerBlock((kBlockBytes - m_firstSlot) / m_slotBytes)
    {
    }

    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;
    // Gives back the block kept empty. Every object must have been freed.
    ~CBlockPool();

    void* Allocate();
    // p came from Allocate of some pool.
    static void Free(void* p);
    // p came from Allocate of this pool.
    void Release(void* p);

    // Blocks this pool holds now, for tests and benchmarks.
    size_t BlockCount() const { return m_blocks.load(std::memory_order_relaxed); }

    // The pool of objects of type T; never destroyed, so that objects freed
    // while the program ends still find it.
    template <class T> static CBlockPool& Of();

    // Class-specific allocation for T: T declares
    //   static void* operator new(size_t n) { return CBlockPool::New<T>(n); }
    //   static void operator delete(void* p, size_t n) { CBlockPool::Delete<T>(p, n); }
    // A derived class of another size gets a heap allocation of its own.
    template <class T> static void* New(size_t n);
    template <class T> static void Delete(void* p, [[maybe_unused]] size_t n)
    {
        if (!p) return;
#ifndef CORVIN_BLOCK_POOL_OFF
        if (n == sizeof(T)) {
            // An arena's objects go all at once.
            if (!BlockOf(p)->pool) return;
            return Of<T>().Release(p);
        }
#endif
        ::operator delete(p);
    }

private:
    template <class T> friend struct corvin_detail::LastingPool;
    friend struct corvin_detail::ThreadSlots;
    friend class CObjectArena;

    struct Block {
        CBlockPool* pool; // null for a block of an arena
        Block* prev;      // in the pool's list of blocks with room
        Block* next;
        void* freeSlots; // slots freed since, linked through their first word
        size_t used;     // slots handed out and not freed
        size_t fresh;    // slots never handed out start here
        bool listed;
    };

    static constexpr size_t RoundUp(size_t n, size_t a)
    {
        return (n + a - 1) / a * a;
    }
    void Link(Block* b);
    void Unlink(Block* b);
    static Block* BlockOf(void* p)
    {
        return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
    }
    void Lock();
    void Unlock()
    {
        m_lock.store(false, std::memory_order_release);
    }
    // Under the lock: one slot taken from the blocks (null when the heap has
    // no block), and one given back (the block it empties when one is kept
    // already, to be freed after the lock).
    void* TakeLocked();
    Block* GiveBackLocked(void* p);
    void FreeBlock(Block* b);
    // The thread's slots of a lasting pool: taken from the blocks when they
    // run out, and half given back when they are full.
    void* AllocateSlow();
    void ReleaseSlow(void* p);
    int SlotsIndex();
    void GiveBack(void* const* slots, size_t count);

    size_t m_slotBytes;
    size_t m_firstSlot;
    size_t m_slotsPerBlock;
    Block* m_withRoom = nullptr;
    Block* m_spare = nullptr; // one empty block kept, so that one object made and freed again and again does not
                              // take and give back a block each time
    std::atomic<size_t> m_blocks{0};
    std::atomic<bool> m_lock{false};
    bool m_lasting = false;
    // The place of this pool in every thread's slots; a lasting pool left
    // without one (too many) locks for every object, as a pool by itself does.
    static constexpr int kNoPlaceYet = -1;
    static constexpr int kNoPlace = -2;
    std::atomic<int> m_slotsIndex{kNoPlaceYet};
};

namespace corvin_detail {
template <class T> struct LastingPool {
    constexpr LastingPool() : pool(sizeof(T), alignof(T)) { pool.m_lasting = true; }
    ~LastingPool() {} // the pool is not destroyed
    union {
        CBlockPool pool;
    };
};
} // namespace corvin_detail

template <class T> CBlockPool& CBlockPool::Of()
{
    static constinit corvin_detail::LastingPool<T> lasting;
    return lasting.pool;
}

// While an arena is in use on a thread, every object a pool makes there is
// cut from the arena's blocks one after another, and freeing one does
// nothing: the reader of a large file makes and frees one part of it at a
// time, and the memory of each part serves the next at the cost of moving a
// pointer, in the cache of the thread that uses it. Every object made in it
// must be destroyed before Reset() or the arena's end; none may outlive the
// part it belongs to. Under AddressSanitizer the arena is not used.
class CObjectArena {
public:
    CObjectArena() = default;
    ~CObjectArena();
    CObjectArena(const CObjectArena&) = delete;
    CObjectArena& operator=(const CObjectArena&) = delete;

    // Its blocks serve again from the first.
    void Reset();

    // The pools of this thread take from the arena while one lives.
    class Use {
    public:
        explicit Use(CObjectArena& arena) : m_outer(corvin_detail::t_arena) { corvin_detail::t_arena = &arena; }
        ~Use() { corvin_detail::t_arena = m_outer; }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        CObjectArena* m_outer;
    };

    void* Allocate(size_t n, size_t alignment)
    {
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m_next) + alignment - 1) & ~(alignment - 1);
        if (at + n > reinterpret_cast<std::uintptr_t>(m_end)) return AllocateSlow(n, alignment);
        m_next = reinterpret_cast<char*>(at + n);
        return reinterpret_cast<char*>(at);
    }

private:
    void* AllocateSlow(size_t n, size_t alignment);
    void** m_blocks = nullptr; // the blocks, in the order they serve
    size_t m_count = 0;
    size_t m_room = 0;
    size_t m_current = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

template <class T> void* CBlockPool::New(size_t n)
{
#ifndef CORVIN_BLOCK_POOL_OFF
    if (n == sizeof(T)) {
        if (CObjectArena* arena = corvin_detail::t_arena) return arena->Allocate(n, alignof(T));
        return Of<T>().Allocate();
    }
#endif
    return ::operator new(n);
}
