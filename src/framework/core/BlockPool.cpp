#include "framework/core/BlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <thread>

void CBlockPool::Lock()
{
    // Objects are made and freed on the editing thread almost always: the
    // lock is nearly never contended, and a plain exchange is its whole cost.
    while (m_lock.exchange(true, std::memory_order_acquire))
        while (m_lock.load(std::memory_order_relaxed)) std::this_thread::yield();
}

CBlockPool::~CBlockPool()
{
    std::free(m_spare);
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

void* CBlockPool::Allocate()
{
    Lock();
    Block* b = m_withRoom;
    if (!b) {
        b = m_spare;
        m_spare = nullptr;
        if (!b) {
            b = static_cast<Block*>(std::aligned_alloc(kBlockBytes, kBlockBytes));
            if (!b) {
                Unlock();
                throw std::bad_alloc();
            }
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
    if (!b->freeSlots && b->fresh == SlotsPerBlock()) Unlink(b);
    Unlock();
    return p;
}

void CBlockPool::Free(void* p)
{
    auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
    CBlockPool& pool = *b->pool;
    pool.Lock();
    *static_cast<void**>(p) = b->freeSlots;
    b->freeSlots = p;
    --b->used;
    Block* release = nullptr;
    if (b->used == 0) {
        if (b->listed) pool.Unlink(b);
        if (pool.m_spare)
            release = b;
        else
            pool.m_spare = b;
    } else if (!b->listed) {
        pool.Link(b);
    }
    pool.Unlock();
    if (release) {
        pool.m_blocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(release);
    }
}
