/*
 * Fixes the table that ties element names to type numbers, and the factory that makes elements
 * from it. The numbers run from 1 to 390 and appear again as k_ constants and as template
 * arguments, so a name inserted or moved in the table would shift the types behind them. The tests
 * check uniqueness, order, chosen entries and the types the visitors handle, then make one element
 * of each type. Names outside the table must give a null handle and one line on stderr.
 */
#include "xmltree/elements/factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

using namespace MusicXML2;

TEST(ElementTable, HoldsTheNamesInTheirFixedOrder)
{
    // Stops the test on a mismatch, since the loops below index the table up to this count.
    ASSERT_EQ(kElementTypeCount, 390);
    EXPECT_STREQ(kElementNames[1], "comment");
    EXPECT_STREQ(kElementNames[2], "pi");
    std::set<std::string> seen;
    // insert reports false in second for a name already seen, so a duplicate fails at its number.
    for (int n = 1; n <= kElementTypeCount; ++n) EXPECT_TRUE(seen.insert(kElementNames[n]).second) << n;
    // 3 to 390 in strictly increasing byte order.
    for (int n = 4; n <= kElementTypeCount; ++n)
        EXPECT_LT(std::strcmp(kElementNames[n - 1], kElementNames[n]), 0) << kElementNames[n];
    // Several spots sit where a hyphen meets a letter. In byte order the hyphen (0x2D) comes
    // before letters, so "beat-unit-dot" is 34 and "beater" 35, and "note-size" comes before
    // "notehead". A sort that ignored punctuation would order them otherwise.
    struct Spot {
        int type;
        const char* name;
    } spots[] = {{3, "accent"},
                 {23, "bar-style"},
                 {24, "barline"},
                 {34, "beat-unit-dot"},
                 {35, "beater"},
                 {49, "clef"},
                 {98, "f"},
                 {175, "measure"},
                 {190, "mf"},
                 {215, "note"},
                 {216, "note-size"},
                 {217, "notehead"},
                 {235, "p"},
                 {241, "part"},
                 {253, "per-minute"},
                 {254, "percussion"},
                 {289, "score-partwise"},
                 {298, "sfz"},
                 {315, "staff"},
                 {390, "work-title"}};
    for (const Spot& s : spots) EXPECT_STREQ(kElementNames[s.type], s.name) << s.type;
    // The constants must agree with the table positions; these two check one inside the table and
    // the last.
    EXPECT_EQ(k_score_partwise, 289);
    EXPECT_EQ(k_work_title, 390);
}

TEST(ElementTable, NumbersTheTypesTheImportVisitorsHandle)
{
    // The pieces join into one string, so each line but the last has to end in a comma to keep its
    // final item apart from the next.
    const char* typed =
        "3 accent,13 alter,22 backup,24 barline,27 bass,28 bass-alter,30 beam,32 beat-type,33 beat-unit,"
        "34 beat-unit-dot,36 beats,42 breath-mark,44 cancel,45 capo,46 chord,49 clef,50 clef-octave-change,"
        "51 coda,52 creator,57 cue,65 degree-value,70 direction,73 display-octave,74 display-step,77 divisions,"
        "79 dot,83 duration,84 dynamics,94 ending,101 fermata,107 fifths,115 forward,126 grace,139 harmony,"
        "149 instrument,151 instrument-name,159 key,164 kind,169 line,175 measure,183 metronome,"
        "194 midi-instrument,201 mode,204 movement-title,215 note,219 octave,221 octave-shift,241 part,"
        "245 part-list,246 part-name,253 per-minute,255 pitch,273 repeat,274 rest,281 root-alter,282 root-step,"
        "287 score-instrument,288 score-part,289 score-partwise,291 segno,293 senza-misura,300 sign,305 slur,"
        "309 sound,314 staccato,315 staff,316 staff-details,319 staff-lines,321 staff-tuning,322 staff-type,"
        "323 staves,324 stem,325 step,334 strong-accent,343 technical,345 tenuto,346 text,348 tie,349 tied,"
        "350 time,351 time-modification,372 type,373 unpitched,380 voice,383 wedge,387 words,389 work-number,"
        "390 work-title";
    std::stringstream in(typed);
    std::string item;
    int count = 0;
    while (std::getline(in, item, ',')) {
        // stoi stops at the blank: "13 alter" gives 13, and the text after the blank, "alter",
        // must be the name at that index.
        int n = std::stoi(item);
        EXPECT_EQ(item.substr(item.find(' ') + 1), kElementNames[n]) << n;
        ++count;
    }
    // Catches an item lost or added when the list is edited.
    EXPECT_EQ(count, 88);
}

TEST(Factory, MakesEveryTypeWithItsNameAndNumber)
{
    const factory& f = factory::instance();
    ASSERT_EQ(f.names().size(), 390u);
    for (int n = 1; n <= kElementTypeCount; ++n) {
        Sxmlelement e = f.create(kElementNames[n]);
        // Stops here on a null handle, because the next lines dereference it.
        ASSERT_TRUE(e) << n;
        EXPECT_EQ(e->getType(), n);
        EXPECT_EQ(e->getName(), kElementNames[n]);
        // The handle returned is the sole owner, so the factory keeps no reference to what it
        // makes.
        EXPECT_EQ(e->refs(), 1);
        EXPECT_EQ(f.names().at(n), kElementNames[n]);
    }
    Sxmlelement a = f.create("note"), b = f.create("note");
    // Two calls with one name give two separate elements, so changing one cannot touch the other.
    EXPECT_NE(a.get(), b.get());
    // The object's real class is the template for its number, not just a base element carrying
    // 215.
    EXPECT_NE(dynamic_cast<musicxml<215>*>(a.get()), nullptr);
}

TEST(Factory, RefusesNamesOutsideTheTableWithOneLine)
{
    // Lookup is by exact bytes: a capital letter is enough to miss, and the empty name is refused
    // like any other unknown one. The name is quoted in the message as it was given.
    struct Case {
        const char* name;
        const char* line;
    } cases[] = {
        {"Measure", "Sxmlelement factory::create called with unknown element \"Measure\"\n"},
        {"NOTE", "Sxmlelement factory::create called with unknown element \"NOTE\"\n"},
        {"", "Sxmlelement factory::create called with unknown element \"\"\n"},
        {"symbol", "Sxmlelement factory::create called with unknown element \"symbol\"\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Sxmlelement e = factory::instance().create(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        // The refusal shows as a null handle, so callers have to test the result before using it.
        EXPECT_FALSE(e);
    }
}
