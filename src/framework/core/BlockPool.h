#pragma once
// Objects of one size taken from blocks of 64 KiB instead of one heap
// allocation each: a document holds hundreds of thousands of chords and
// notes, and making and freeing them one by one was most of the time of an
// open. Each object is still freed on its own (editing deletes chords and
// notes singly); a block goes back to the heap when its last object is freed.
//
// Under AddressSanitizer every object is a heap allocation of its own, so
// that the sanitizer still sees each use after free and each leak.
#include <atomic>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CORVIN_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVIN_BLOCK_POOL_OFF 1
#endif
#endif

class CBlockPool {
public:
    static constexpr size_t kBlockBytes = size_t(1) << 16;

    constexpr CBlockPool(size_t slotBytes, size_t alignment)
        : m_slotBytes(RoundUp(slotBytes < sizeof(void*) ? sizeof(void*) : slotBytes, alignment)),
          m_firstSlot(RoundUp(sizeof(Block), alignment))
    {
    }

    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;
    // Gives back the block kept empty. Every object must have been freed.
    ~CBlockPool();

    void* Allocate();
    // p came from Allocate of some pool.
    static void Free(void* p);

    // Blocks this pool holds now, for tests and benchmarks.
    size_t BlockCount() const { return m_blocks.load(std::memory_order_relaxed); }

    // The pool of objects of type T; never destroyed, so that objects freed
    // while the program ends still find it.
    template <class T> static CBlockPool& Of();

    // Class-specific allocation for T: T declares
    //   static void* operator new(size_t n) { return CBlockPool::New<T>(n); }
    //   static void operator delete(void* p, size_t n) { CBlockPool::Delete<T>(p, n); }
    // A derived class of another size gets a heap allocation of its own.
    template <class T> static void* New(size_t n)
    {
#ifndef CORVIN_BLOCK_POOL_OFF
        if (n == sizeof(T)) return Of<T>().Allocate();
#endif
        return ::operator new(n);
    }
    template <class T> static void Delete(void* p, [[maybe_unused]] size_t n)
    {
        if (!p) return;
#ifndef CORVIN_BLOCK_POOL_OFF
        if (n == sizeof(T)) return Free(p);
#endif
        ::operator delete(p);
    }

private:
    struct Block {
        CBlockPool* pool;
        Block* prev; // in the pool's list of blocks with room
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
    size_t SlotsPerBlock() const
    {
        return (kBlockBytes - m_firstSlot) / m_slotBytes;
    }
    void Link(Block* b);
    void Unlink(Block* b);
    void Lock();
    void Unlock()
    {
        m_lock.store(false, std::memory_order_release);
    }

    size_t m_slotBytes;
    size_t m_firstSlot;
    Block* m_withRoom = nullptr;
    Block* m_spare = nullptr; // one empty block kept, so that one object made and freed again and again does not
                              // take and give back a block each time
    std::atomic<size_t> m_blocks{0};
    std::atomic<bool> m_lock{false};
};

namespace corvin_detail {
template <class T> struct LastingPool {
    constexpr LastingPool() : pool(sizeof(T), alignof(T)) {}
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
