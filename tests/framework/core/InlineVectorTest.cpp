/*
 * Plays one list of edits on each small vector type and on a std::vector in step, and compares the
 * two after every edit. The std::vector is the reference, so no expected contents are written down
 * by hand. After each edit the vector as it stands is also copied, moved and assigned, which tries
 * those operations at every size the list passes through. Two further tests check what the
 * comparison cannot see: object size, capacity and where the values lie.
 */
#include "framework/core/InlineVector.h"
#include "framework/core/CompactVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Small = CInlineVector<int>;

template <class Small> void ExpectSame(const Small& s, const std::vector<int>& v)
{
    // ASSERT_EQ leaves only this helper when the sizes differ; the caller carries on with its next
    // check.
    ASSERT_EQ(s.size(), v.size());
    EXPECT_EQ(s.empty(), v.empty());
    EXPECT_TRUE(std::equal(s.begin(), s.end(), v.begin(), v.end()));
}

template <class T> class SmallVectors : public ::testing::Test {
};
using SmallVectorTypes = ::testing::Types<CInlineVector<int>, CCompactVector<int>>;
TYPED_TEST_SUITE(SmallVectors, SmallVectorTypes);

// The same edits on the small vector and on a std::vector, across the step
// from the two values in place to the heap and back (for the vector kept in
// place) and from no values to some and back.
TYPED_TEST(SmallVectors, EditAsAStdVector)
{
    using Small = TypeParam;
    struct Step {
        const char* what;
        std::function<void(Small&)> small;
        std::function<void(std::vector<int>&)> plain;
    };
    // Each step builds on the values the earlier ones left, so the order matters: 0 1 2 3 4 5
    // becomes 0 1 9 2 3 4 5, then 1 9 2 3 4 5, 1 4 5 and 1 4 before the resize fills up to seven
    // with 4s.
    const Step steps[] = {
        {"push 1", [](Small& s) { s.push_back(1); }, [](std::vector<int>& v) { v.push_back(1); }},
        {"push 2", [](Small& s) { s.push_back(2); }, [](std::vector<int>& v) { v.push_back(2); }},
        {"insert at front", [](Small& s) { s.insert(s.begin(), 0); },
         [](std::vector<int>& v) { v.insert(v.begin(), 0); }},
        {"push 3, 4, 5",
         [](Small& s) {
             for (int i = 3; i < 6; ++i) s.push_back(i);
         },
         [](std::vector<int>& v) {
             for (int i = 3; i < 6; ++i) v.push_back(i);
         }},
        {"insert in the middle", [](Small& s) { s.insert(s.begin() + 2, 9); },
         [](std::vector<int>& v) { v.insert(v.begin() + 2, 9); }},
        {"erase the first", [](Small& s) { s.erase(s.begin()); }, [](std::vector<int>& v) { v.erase(v.begin()); }},
        {"erase a range", [](Small& s) { s.erase(s.begin() + 1, s.begin() + 4); },
         [](std::vector<int>& v) { v.erase(v.begin() + 1, v.begin() + 4); }},
        {"erase the last", [](Small& s) { s.erase(s.end() - 1); }, [](std::vector<int>& v) { v.erase(v.end() - 1); }},
        {"resize up", [](Small& s) { s.resize(7, 4); }, [](std::vector<int>& v) { v.resize(7, 4); }},
        {"assign two", [](Small& s) { s.assign(2, 8); }, [](std::vector<int>& v) { v.assign(2, 8); }},
        {"clear", [](Small& s) { s.clear(); }, [](std::vector<int>& v) { v.clear(); }},
        {"push again", [](Small& s) { s.push_back(6); }, [](std::vector<int>& v) { v.push_back(6); }},
    };
    Small s;
    std::vector<int> v;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.small(s);
        step.plain(v);
        ExpectSame(s, v);
        // Copies and moves of the vector as it stands keep every value.
        Small copy(s);
        ExpectSame(copy, v);
        Small moved(std::move(copy));
        ExpectSame(moved, v);
        // A moved-from vector must be empty and usable again, which is more than the standard
        // promises for types in general.
        ExpectSame(copy, {});
        copy.push_back(42);
        ExpectSame(copy, {42});
        copy = moved;
        ExpectSame(copy, v);
        Small assigned;
        assigned.push_back(7);
        // The target already holds a 7, so the move has to drop old values as well as take new
        // ones.
        assigned = std::move(moved);
        ExpectSame(assigned, v);
        // Assigning a vector to itself must not release or clear the values before they are read.
        assigned = static_cast<const Small&>(assigned);
        ExpectSame(assigned, v);
    }
}

TEST(InlineVector, TwoInPlaceTakeNoMoreRoomThanAStdVector)
{
    static_assert(sizeof(CInlineVector<void*>) == sizeof(std::vector<void*>));
    Small s;
    s.push_back(1);
    s.push_back(2);
    EXPECT_EQ(s.capacity(), 2u);
    const int* inPlace = s.data();
    // The values lie in place if their address falls between the start of the object and its end.
    // The third push exceeds the capacity of 2, so inPlace is not used after it.
    EXPECT_TRUE(inPlace >= reinterpret_cast<const int*>(&s) && inPlace < reinterpret_cast<const int*>(&s + 1));
    s.push_back(3);
    EXPECT_GE(s.capacity(), 3u);
    EXPECT_EQ(s[2], 3);
}

} // namespace

TEST(CompactVector, TakesOnePointerAndNoHeapWhileEmpty)
{
    // One pointer leaves no room in the object for a size or a capacity beside it.
    static_assert(sizeof(CCompactVector<void*>) == sizeof(void*));
    CCompactVector<int> v;
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.begin(), v.end());
    v.assign(std::size_t(0), 5);
    v.resize(0);
    EXPECT_EQ(v.capacity(), 0u) << "nothing asked for room";
    v.push_back(1);
    EXPECT_EQ(v.size(), 1u);
    CCompactVector<int> moved(std::move(v));
    // The move must leave null behind, the same state as a vector that was never filled.
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(moved[0], 1);
}
