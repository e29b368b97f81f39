#include "framework/core/PointerIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const void* At(std::uintptr_t a)
{
    return reinterpret_cast<const void*>(a);
}

// Addresses as blocks of pooled objects lie: dense runs at a fixed stride in
// many 64 KiB regions, regions a power of two apart, and the first region.
TEST(PointerIndex, FindsEveryNumberAtStridesAcrossRegions)
{
    struct Run {
        std::uintptr_t start;
        std::uintptr_t stride;
        int count;
    };
    const Run runs[] = {
        {0x10, 24, 2000},              // region 0
        {0x7f0000010040, 24, 2700},    // a full block of small objects
        {0x7f0000020040, 136, 480},    // the next region, larger objects
        {0x7f0001010040, 24, 2700},    // 16 MiB further: the same low bits
        {0x7f1000010040, 24, 2700},    // far away: the same low bits again
        {0x55550000a000, 65536, 3000}, // one object in each of many regions
        {0x555600000008, 8, 5000},     // 8-byte objects
    };
    CPointerIndex index;
    std::vector<std::pair<const void*, DWORD>> stored;
    DWORD next = 1;
    for (const Run& r : runs)
        for (int i = 0; i < r.count; ++i) {
            const void* p = At(r.start + r.stride * static_cast<std::uintptr_t>(i));
            ASSERT_EQ(index.Find(p), 0u);
            index.Insert(p, next);
            stored.emplace_back(p, next++);
        }
    EXPECT_EQ(index.Size(), stored.size());
    for (const auto& [p, number] : stored) ASSERT_EQ(index.Find(p), number) << p;
    // Neighbours of stored addresses were never stored.
    for (const Run& r : runs) {
        EXPECT_EQ(index.Find(At(r.start + 4)), 0u);
        EXPECT_EQ(index.Find(At(r.start + r.stride * static_cast<std::uintptr_t>(r.count))), 0u);
    }
}

TEST(PointerIndex, AddGivesThePlaceOfANumber)
{
    CPointerIndex index;
    DWORD* place = index.Add(At(0x1000));
    EXPECT_EQ(*place, 0u);
    *place = 42;
    EXPECT_EQ(*index.Add(At(0x1000)), 42u);
    EXPECT_EQ(index.Find(At(0x1000)), 42u);
    EXPECT_EQ(index.Size(), 1u);
}

} // namespace
