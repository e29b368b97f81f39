/*
 * Checks the table that turns an ornament code into a figure, a kind with a short list of signed
 * offsets. The expected figures are written out by code, and the first test walks through codes 1
 * to 103, so codes without a figure are checked as well. The others cover indexes outside the
 * table and the 16-bit form of the offsets.
 */
#include "model/patterns/MusicPattern.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Figure {
    // Usually equal to the code, but code 9 shares kind 1 and code 73 shares kind 65.
    int kind;
    std::vector<int> values;
};

// Ornament code -> figure; every other code has none.
const std::map<int, Figure> kFigures = {
    {1, {1, {-1}}},
    {2, {2, {0, 1}}},
    {4, {4, {1, -1, 1}}},
    {5, {5, {-1}}},
    {6, {6, {-1, 2}}},
    {7, {7, {-1, 1, -1}}},
    {8, {8, {0, 1, -1, 1}}},
    {9, {1, {-1}}},
    {33, {33, {-1, 1, 1}}},
    {34, {34, {-1, 1, 1}}},
    {36, {36, {-2, 1}}},
    {38, {38, {-2, 1}}},
    {39, {39, {0, 1, 1, -1}}},
    {65, {65, {1}}},
    {66, {66, {0, -1}}},
    {68, {68, {-1, 1, -1}}},
    {69, {69, {1}}},
    {70, {70, {1, -2}}},
    {71, {71, {1, -1, 1}}},
    {72, {72, {0, -1, 1, -1}}},
    {73, {65, {1}}},
    {97, {97, {1, -1, -1}}},
    {98, {98, {1, -1, -1}}},
    {100, {100, {2, -1}}},
    {102, {102, {2, -1}}},
    {103, {103, {0, -1, -1, 1}}},
};

TEST(MusicPattern, FigureOfEveryCode)
{
    for (int code = 1; code <= 103; ++code) {
        SCOPED_TRACE(code);
        // Create takes an index from zero, one less than the code.
        const auto pattern = CMusicPattern::Create(code - 1);
        const auto it = kFigures.find(code);
        if (it == kFigures.end()) {
            EXPECT_EQ(pattern, nullptr);
            continue;
        }
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->GetKind(), it->second.kind);
        std::vector<int> values;
        for (int i = 0; i < pattern->GetCount(); ++i) values.push_back(pattern->GetValue(i));
        EXPECT_EQ(values, it->second.values);
    }
}

TEST(MusicPattern, IndexesOutsideTheTableGiveNone)
{
    // The last valid index is 102, for code 103.
    for (int index : {-1, 103, 255, -1000}) EXPECT_EQ(CMusicPattern::Create(index), nullptr) << index;
}

TEST(MusicPattern, NegativeOffsetsAreStoredAsSixteenBitWords)
{
    const auto pattern = CMusicPattern::Create(36 - 1);
    ASSERT_NE(pattern, nullptr);
    // -2 kept in 16 bits reads as 0xFFFE through GetWord, while GetValue gives the signed number
    // back.
    EXPECT_EQ(pattern->GetWord(0), 0xFFFE);
    EXPECT_EQ(pattern->GetWord(1), 0x0001);
    const auto down = CMusicPattern::Create(0);
    EXPECT_EQ(down->GetWord(0), 0xFFFF);
    EXPECT_EQ(down->GetValue(0), -1);
    // Code 1 has a single offset, so index 1 is already past the end.
    EXPECT_THROW(down->GetValue(1), CInvalidArgException);
}

} // namespace
