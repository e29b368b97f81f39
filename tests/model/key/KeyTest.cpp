#include "model/key/Key.h"

#include "framework/core/Version.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Step/pitch mapping and signs: (count, flats, minor) key, then one query.
struct MappingCase {
    int count;
    bool flats;
    int step; // StepToPitch(step) == pitch
    int pitch;
    int spelledOn; // PitchToStep(queryPitch)
    int queryPitch;
    BYTE written; // GetAccidentalSign(step, written) == sign
    char sign;
};

TEST(KeyMapping, StepsPitchesAndSigns)
{
    const MappingCase cases[] = {
        // New key: C major, flats side.
        {0, true, 35, 60, 35, 61, 60, 0},
        {0, true, 35, 60, 37, 63, 61, '#'},
        {0, false, 35, 60, 35, 61, 59, 'b'},
        {0, false, 35, 60, 37, 63, 58, 'z'},
        {0, false, 35, 60, 37, 64, 62, 'x'},
        // Three sharps: F of octave 5 is F sharp; F natural needs a natural.
        {3, false, 38, 66, 38, 66, 65, 'n'},
        {3, false, 38, 66, 38, 66, 67, 'x'},
        {3, false, 38, 66, 38, 66, 68, 0}, // beyond a double sharp
        // Two flats: B flat needs nothing, B natural a natural.
        {2, true, 41, 70, 41, 70, 70, 0},
        {2, true, 41, 70, 41, 70, 71, 'n'},
        {2, true, 41, 70, 41, 71, 69, 'z'},
        // Six flats: pitch class 4 is F flat, C flat is spelled on B.
        {6, true, 38, 65, 38, 64, 64, 'b'},
        {6, true, 34, 58, 34, 59, 59, 'n'},
        // Seven sharps: B sharp is written on B, but pitch 12 is read back as C.
        {7, false, 6, 12, 7, 12, 11, 'n'},
        // A jump of three semitones has no sign.
        {0, true, 35, 60, 35, 60, 63, 0},
        // Negative steps and pitches stay on the right octave.
        {0, true, -1, -1, -1, -1, 0, 0},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.flats ? "b step " : "# step ") << c.step << " query "
                                        << c.queryPitch);
        CKey key(c.count, c.flats);
        EXPECT_EQ(key.StepToPitch(c.step), c.pitch);
        EXPECT_EQ(key.PitchToStep(c.queryPitch), c.spelledOn);
        EXPECT_EQ(key.GetAccidentalSign(c.step, c.written), c.sign);
    }
}

TEST(KeyMapping, CMajorSpellsBlackKeysAsNamed)
{
    // C#, Eb, F#, G#, Bb: on C, E, F, G, B of octave 5.
    const int expected[12] = {35, 35, 36, 37, 37, 38, 38, 39, 39, 40, 41, 41};
    for (bool flats : {true, false})
        for (int pc = 0; pc < 12; ++pc) {
            SCOPED_TRACE(testing::Message() << flats << " " << pc);
            EXPECT_EQ(CKey(0, flats).PitchToStep(60 + pc), expected[pc]);
        }
}

// Every step maps to a pitch that the key spells back on that step (up to
// five accidentals; beyond, C flat, E sharp and B sharp are read as B, F, C).
TEST(KeyMapping, StepToPitchRoundTripsInEveryKey)
{
    for (bool flats : {true, false})
        for (int count = 0; count <= 5; ++count) {
            CKey key(count, flats);
            for (int step = 14; step < 63; ++step) {
                SCOPED_TRACE(testing::Message() << count << flats << " step " << step);
                EXPECT_EQ(key.PitchToStep(key.StepToPitch(step)), step);
                EXPECT_EQ(key.StepToPitch(step + 7), key.StepToPitch(step) + 12);
                EXPECT_EQ(key.GetAccidentalSign(step, static_cast<BYTE>(key.StepToPitch(step))), 0);
            }
        }
}

TEST(KeyMapping, KeyAccidentalsFollowTheOrderOfSigns)
{
    // Steps C D E F G A B.
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0, 0, 0}), [] {
        std::vector<int> v;
        for (int s = 0; s < 7; ++s) v.push_back(CKey(2, false).GetKeyAccidental(s));
        return v;
    }());
    EXPECT_EQ((std::vector<int>{0, -1, -1, 0, 0, -1, -1}), [] {
        std::vector<int> v;
        for (int s = 0; s < 7; ++s) v.push_back(CKey(4, true).GetKeyAccidental(s));
        return v;
    }());
    EXPECT_EQ(CKey(7, true).GetKeyAccidental(3), -1);
    EXPECT_EQ(CKey(0, false).GetKeyAccidental(3), 0);
    // A count from a damaged file is used as the nearest valid one.
    EXPECT_EQ(CKey(40, false).StepToPitch(35), CKey(7, false).StepToPitch(35));
}

TEST(KeyNames, NamesDescriptionsAndTonic)
{
    struct Case {
        int count;
        bool flats;
        int mode;
        const char16_t* name;
        const char16_t* description;
        int tonic;
    };
    const Case cases[] = {
        {0, true, 0, u"C/Am", u"C", CKey::tonicNone},
        {0, false, 1, u"C/Am", u"Am", CKey::tonicNone},
        {6, false, 0, u"F#/D#m", u"F# [6#]", CKey::tonicSharp},
        {6, true, 0, u"F#/D#m", u"F# [6b]", CKey::tonicSharp},
        {2, true, 1, u"Bb/Gm", u"Gm [2b]", CKey::tonicNone},
        {5, true, 1, u"Db/Bbm", u"Bbm [5b]", CKey::tonicFlat},
        {3, false, 0, u"A/F#m", u"A [3#]", CKey::tonicNone},
        {1, true, 0, u"F/Dm", u"F [1b]", CKey::tonicNone},
        // Only bit 0 of the mode word chooses the minor name.
        {1, false, 0x200, u"G/Em", u"G [1#]", CKey::tonicNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name));
        CKey key(c.count, c.flats, c.mode);
        key.m_tonicAccidental = 99;
        EXPECT_EQ(key.GetKeyName(), CString(c.name));
        EXPECT_EQ(key.GetDescription(), CString(c.description));
        EXPECT_EQ(key.m_tonicAccidental, c.tonic);
    }
}

TEST(KeyNames, NoteLetters)
{
    const char letters[] = "CCDEEFFGGABB";
    const int alterations[] = {0, 1, 0, -1, 0, 0, 1, 0, 1, 0, -1, 0};
    for (int pitch : {0, 60, 120, -12}) {
        for (int pc = 0; pc < 12; ++pc) {
            int alteration = 7;
            EXPECT_EQ(CKey::GetNoteLetter(pitch + pc, alteration), letters[pc]);
            EXPECT_EQ(alteration, alterations[pc]);
        }
    }
}

TEST(KeySpelling, WrittenSignsAgainstTheKey)
{
    // C major: C#/Db (61) is spelled sharp, Eb (63) flat.
    const CKey c(0, true);
    EXPECT_FALSE(c.NeedsAccidental('#', 35, 61));
    EXPECT_TRUE(c.NeedsAccidental('&', 35, 61));
    EXPECT_TRUE(c.NeedsAccidental('b', 35, 61));
    EXPECT_TRUE(c.NeedsAccidental('#', 37, 63));
    EXPECT_TRUE(c.NeedsAccidental('s', 37, 63));
    EXPECT_FALSE(c.NeedsAccidental('b', 37, 63));
    EXPECT_FALSE(c.NeedsAccidental('n', 37, 63));
    // The minor table spells the minor third above the major tonic sharp.
    CKey minor(0, true, 1);
    EXPECT_FALSE(minor.NeedsAccidental('#', 37, 63));
    EXPECT_TRUE(minor.NeedsAccidental('b', 37, 63));
    // In two flats (tonic B flat) the interval 3 is D flat.
    EXPECT_EQ(CKey(2, true).GetSpellingCorrection(61), -1);
    EXPECT_EQ(CKey(2, true).GetSpellingCorrection(70), 0);
}

TEST(KeySpelling, TransposedKeysFollowTheCircleOfFifths)
{
    struct Case {
        int count;
        bool flats;
        int transposition;
        int newCount;
        bool newFlats;
    };
    const Case cases[] = {
        {2, false, 3, 1, true},                          // D + 3 = F
        {0, true, 1, 5, true},                           // C + 1 = Db
        {0, true, 6, 6, false},                          // C + 6 = F#
        {0, true, -1, 5, false},                         // C - 1 = B
        {5, true, 0, 5, true},                           // unchanged
        {6, true, 0, 6, true},    {6, true, 2, 4, true}, // Gb + 2 = Ab
        {5, true, 12, 5, true},                          // Db, an octave up
        {7, false, 1, 2, false},                         // C# + 1 = D
        {7, true, -12, 5, false},                        // Cb is B
        {1, false, -7, 0, true},                         // G - 7 = C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.flats ? "b " : "# ") << c.transposition);
        CKey key(c.count, c.flats);
        key.m_transposition = 5;
        key.m_modeWord = 1;
        const CKey t = key.GetTransposedKey(c.transposition);
        EXPECT_EQ(t.GetCount(), c.newCount);
        EXPECT_EQ(t.IsFlats(), c.newFlats);
        EXPECT_EQ(t.m_transposition, 5);
        EXPECT_EQ(t.m_modeWord, 1);
    }
}

Bytes KeyBytes(bool withTonic)
{
    Bytes b = {3, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0x01, 0x02, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    if (withTonic)
        for (BYTE x : {2, 0, 0, 0}) b.push_back(x);
    return b;
}

CKey SampleKey()
{
    CKey key(3, false, 0x201);
    key.m_keyNameIndex = 9;
    key.m_transposition = -2;
    key.m_keyValue2 = 7;
    key.m_tonicAccidental = 2;
    return key;
}

TEST(KeyArchive, LayoutAndVersionGate)
{
    CKey key = SampleKey();
    key.m_unarchived[0] = 5;
    Bytes stored;
    {
        CArchive ar(CArchive::store, stored);
        key.Serialize(ar);
    }
    EXPECT_EQ(stored, KeyBytes(true));

    struct Case {
        const char* version;
        bool withTonic;
        int tonic;
    };
    for (const Case& c :
         {Case{"6.2", false, 0}, Case{"6.1", false, 0}, Case{"6.21", true, 2}, Case{"9.7.5.4", true, 2}}) {
        SCOPED_TRACE(c.version);
        ArchiveVersionScope scope{CString(c.version)};
        const Bytes bytes = KeyBytes(c.withTonic);
        CArchive in(bytes.data(), bytes.size());
        CKey loaded;
        loaded.Serialize(in);
        EXPECT_EQ(in.BytesRemaining(), 0u);
        CKey expected = SampleKey();
        expected.m_tonicAccidental = c.tonic;
        EXPECT_EQ(loaded, expected);
        EXPECT_EQ(loaded.m_unarchived[0], 0);
    }
}

TEST(KeyArchive, TruncatedRecordIsRefused)
{
    Bytes bytes = KeyBytes(true);
    bytes.erase(bytes.end() - 2, bytes.end());
    CArchive in(bytes.data(), bytes.size());
    CKey loaded;
    EXPECT_THROW(loaded.Serialize(in), CArchiveException);
}

} // namespace
