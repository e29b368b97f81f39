#pragma once
// Numbers by address, for an archive that is storing. The addresses are
// grouped by the 64 KiB region they lie in, each region with a small
// open-addressing table of its own: a store walks objects mostly in the
// order they were made, so the table in use stays in the cache, where one
// table for the whole document would miss it on nearly every lookup.
#include "framework/core/Types.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class CPointerIndex {
public:
    // The number stored for p, or 0 when there is none (numbers start at 1).
    // Not const: it remembers the region it last looked in.
    DWORD Find(const void* p)
    {
        const Table<Offset>* t = RegionOf(Address(p) >> kRegionBits, false);
        return t ? t->Find(OffsetOf(p)) : 0;
    }

    // p must be new to the index and not null; value not 0.
    void Insert(const void* p, DWORD value) { *Add(p) = value; }

    // The place of p's number, made (holding 0) when p has none, for a
    // lookup that goes on to number p; valid until the next Add.
    DWORD* Add(const void* p)
    {
        bool made = false;
        DWORD* v = RegionOf(Address(p) >> kRegionBits, true)->Add(OffsetOf(p), made);
        if (made) ++m_count;
        return v;
    }

    size_t Size() const { return m_count; }

    // Forgets every address but keeps the tables' room: a store a part at a
    // time fills them again with the next part, which mostly lies where
    // the last one did, without growing them again from nothing.
    void Clear()
    {
        for (auto& t : m_tables) t->Clear();
        m_count = 0;
    }

private:
    static constexpr int kRegionBits = 16;

    static std::uint64_t Address(const void* p)
    {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    }
    // Within its region an address is told by its offset: a slot of eight
    // bytes, not sixteen. One more, as 0 is an empty slot.
    using Offset = std::uint32_t;
    static Offset OffsetOf(const void* p)
    {
        return static_cast<Offset>(Address(p) & ((std::uint64_t(1) << kRegionBits) - 1)) + 1;
    }

    // Open addressing with linear probing, at most three quarters full and
    // grown twofold: eleven to twenty-one bytes an object (at most half full
    // and grown fourfold, a region of chords took fifty bytes a chord, most
    // of the memory a save adds to the document's). Objects lie at
    // regular strides, which a plain mask of the address crowds into a few
    // slots, and so does a single multiply for some strides (136-byte chords
    // took eleven probes an insert): a multiply, a fold and a multiply spread
    // every stride alike.
    template <class Key> class Table {
    public:
        explicit Table(size_t size = 16) { Rehash(size); }

        void Clear()
        {
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_count = 0;
        }
        DWORD Find(Key key) const
        {
            for (size_t i = Home(key);; i = (i + 1) & m_mask) {
                const Slot& s = m_slots[i];
                if (s.key == key) return s.value;
                if (!s.key) return 0;
            }
        }
        void Insert(Key key, DWORD value)
        {
            bool made = false;
            *Add(key, made) = value;
        }
        DWORD* Add(Key key, bool& made)
        {
            size_t i = Home(key);
            for (; m_slots[i].key; i = (i + 1) & m_mask)
                if (m_slots[i].key == key) return &m_slots[i].value;
            if ((m_count + 1) * 4 > m_slots.size() * 3) {
                Rehash(m_slots.size() * 2);
                for (i = Home(key); m_slots[i].key; i = (i + 1) & m_mask) {
                }
            }
            m_slots[i].key = key;
            ++m_count;
            made = true;
            return &m_slots[i].value;
        }

    private:
        struct Slot {
            Key key = 0;
            DWORD value = 0;
        };
        size_t Home(Key key) const
        {
            std::uint64_t h = std::uint64_t(key) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 32;
            return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
        }
        void Place(Key key, DWORD value)
        {
            size_t i = Home(key);
            while (m_slots[i].key) i = (i + 1) & m_mask;
            m_slots[i] = Slot{key, value};
        }
        void Rehash(size_t size)
        {
            std::vector<Slot> old(size);
            old.swap(m_slots);
            m_mask = size - 1;
            m_bits = 0;
            for (size_t s = size; s > 1; s /= 2) ++m_bits;
            for (const Slot& s : old)
                if (s.key) Place(s.key, s.value);
        }

        std::vector<Slot> m_slots;
        size_t m_mask = 0;
        int m_bits = 0;
        size_t m_count = 0;
    };

    // The table of a region; null when it has none and make is false.
    Table<Offset>* RegionOf(std::uint64_t region, bool make)
    {
        if (m_last && m_lastRegion == region) return m_last;
        DWORD k = m_regions.Find(region + 1); // region 0 would read as an empty key
        if (!k) {
            if (!make) return nullptr;
            m_tables.push_back(std::make_unique<Table<Offset>>());
            k = static_cast<DWORD>(m_tables.size());
            m_regions.Insert(region + 1, k);
        }
        m_lastRegion = region;
        m_last = m_tables[k - 1].get();
        return m_last;
    }

    Table<std::uint64_t> m_regions{64};
    std::vector<std::unique_ptr<Table<Offset>>> m_tables;
    std::uint64_t m_lastRegion = 0;
    Table<Offset>* m_last = nullptr;
    size_t m_count = 0;
};
