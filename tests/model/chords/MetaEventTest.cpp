// Meta-event records: their stored layout, the upgrades of old events and
// the list operations.
#include "TestSupport.h"

#include "framework/core/Version.h"

#include <gtest/gtest.h>

namespace {

// Checks how single meta events are read, upgraded, stored and edited, and how a list of them
// adds, updates, copies and removes entries. The archive tests build record bytes with EventHead,
// append a location where the version stores one, and pass them to LoadEvent, which reads one
// event under the given version and can report the bytes left over. The list and editing tests
// mostly build events directly. The callback set through SetMetaEventEditor is shared state that
// outlives a call, so a test that installs one resets it to null before it ends.
CMetaEvent LoadEvent(const char16_t* version, const Bytes& bytes, size_t* left = nullptr)
{
    ArchiveVersionScope scope(version);
    CArchive ar(bytes.data(), bytes.size());
    CMetaEvent e;
    e.Serialize(ar);
    if (left) *left = ar.BytesRemaining();
    // Return the local itself: a copy such as CMetaEvent b(a) drops the stored rectangles, and the
    // location tests read them from this result.
    return e;
}

// Writes the part shared by the versions tested here: text, a one-byte type, then three 32-bit
// values. The writer is returned so that a caller can chain two rectangles and four offset values
// before taking .b.
ByteWriter EventHead(const std::u16string& text, int type, int v1, int v2, int v3)
{
    ByteWriter w;
    w.str(text).u8(type).i32(v1).i32(v2).i32(v3);
    return w;
}

struct EventCase {
    const char16_t* version;
    Bytes bytes;
    int type, v1, v2, v3;
    const char* text;
};

TEST(MetaEventArchive, ReadsEveryGateAndUpgradesOldEvents)
{
    // In the third legato row -4 * 16 / 7 is -9 and the expected low digit is 0, so c = 6 * 16 + 0
    // = 0x60. An upgraded legato with text ends with 3 in values 2 and 3, one without text with 0,
    // and the text is empty afterwards. For dynamics, action 13 gives 180 in the low half and 13 -
    // 11 = 2 in the high half.
    const EventCase cases[] = {
        // Location is stored after 9.15 only.
        {u"9.15", EventHead(u"la", 0, 0x0300, 2, 0).b, 0, 0x0300, 2, 0, "la"},
        // Before 8.6 a legato's line heights move into value 1:
        // a = 7 * 16 / 7 = 16 -> 15, b = 3 * 16 / 7 = 6, c = 6 * 16 + 15 = 0x6F.
        {u"8.5", EventHead(u"x", 6, 0, 7, 3).b, 6, 0x6F6F00, 3, 3, ""},
        {u"8.5", EventHead(u"", 6, 0, 7, 3).b, 6, 0x6F6F00, 0, 0, ""},
        {u"8.5", EventHead(u"x", 6, 0, -4, 3).b, 6, 0x606000, 3, 3, ""},
        {u"8.6", EventHead(u"x", 6, 0, 7, 3).b, 6, 0, 7, 3, "x"},
        // Old extended actions and captions keep their step in value 1.
        {u"8.5", EventHead(u"", 12, 9, 9, 1).b, 12, 3 << 16, 0, 0, ""},
        {u"8.5", EventHead(u"t", 5, 9, 9, 2).b, 5, 9 << 16, 0, 0, "t"},
        // At every version extended actions 11 and up are dynamics.
        {u"9.15", EventHead(u"", 12, 0, 0, 11).b, 34, 0, 0, 160, ""},
        {u"9.15", EventHead(u"", 12, 0, 0, 13).b, 34, 0, 0, 180 | (2 << 16), ""},
        {u"9.15", EventHead(u"", 12, 0, 0, 10).b, 12, 0, 0, 10, ""},
        // A time signature without values is an empty caption.
        {u"9.15", EventHead(u"4/4", 1, 0, 0, 0).b, 5, 0, 0, 0, ""},
        {u"9.15", EventHead(u"", 1, 1, 3, 4).b, 1, 1, 3, 4, ""},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8() + " type " + std::to_string(c.type));
        // Starts non-zero so that the check for 0 depends on what LoadEvent reports. Nothing left
        // over means the gate consumed the whole record, for example without looking for a
        // location at 9.15.
        size_t left = 99;
        const CMetaEvent e = LoadEvent(c.version, c.bytes, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.value1, c.v1);
        EXPECT_EQ(e.value2, c.v2);
        EXPECT_EQ(e.value3, c.v3);
        EXPECT_EQ(e.text, CString(c.text));
    }
}

TEST(MetaEventArchive, LocationFollowsTheValuesFrom916AndStoresIdentically)
{
    // A rectangle is left, top, right, bottom; after the two rectangles come x and y of offset 1,
    // then of offset 2. The location's numbers all differ, so swapped fields would show.
    const Bytes b =
        EventHead(u"cap", 5, 0x20100, 4, 0).rect(1, 2, 3, 4).rect(5, 6, 7, 8).i32(-100).i32(-300).i32(9).i32(10).b;
    size_t left = 99;
    const CMetaEvent e = LoadEvent(u"9.16", b, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(e.location.StoredRect(0).right, 3);
    EXPECT_EQ(e.location.StoredRect(1).bottom, 8);
    EXPECT_EQ(e.location.offset1.y, -300);
    EXPECT_EQ(e.location.offset2.x, 9);

    Bytes out;
    CArchive ar(CArchive::store, out);
    const_cast<CMetaEvent&>(e).Serialize(ar);
    EXPECT_EQ(out, b);

    // A location cut short is an end-of-file error.
    const Bytes cut(b.begin(), b.end() - 4);
    // The four bytes dropped are the y of offset 2, so everything before it still reads and the
    // very last value is the one that fails.
    EXPECT_THROW(LoadEvent(u"9.16", cut), CArchiveException);
}

TEST(MetaEvent, CopyTakesOffsetsButNotRectangles)
{
    const CMetaEvent a =
        LoadEvent(u"9.16", EventHead(u"t", 5, 1, 2, 3).rect(1, 1, 9, 9).rect(0, 0, 0, 0).i32(4).i32(5).i32(0).i32(0).b);
    // Proves that the source has a non-zero rectangle; otherwise the 0 expected in the copy would
    // show nothing.
    ASSERT_EQ(a.location.StoredRect(0).right, 9);
    CMetaEvent b(a);
    EXPECT_EQ(b.text, CString("t"));
    EXPECT_EQ(b.value3, 3);
    EXPECT_EQ(b.location.offset1.y, 5);
    EXPECT_EQ(b.location.StoredRect(0).right, 0);
}

TEST(MetaEvent, VerticalStepsAreSignAndMagnitude)
{
    CMetaEvent e(0, CString(), static_cast<int>(0xFF0000AAu), 0, 0);
    // Index 0 lives in byte 1 and index 1 in byte 2, with bit 7 as the sign: -3 is 0x80 | 3 =
    // 0x83.
    e.SetVerticalStep(-3, 0);
    // Byte 0 kept, byte 1 = 0x83, byte 3 cleared.
    EXPECT_EQ(static_cast<unsigned>(e.value1), 0x000083AAu);
    // 200 is 0xC8, and & 0x7F leaves 0x48, so the step reads back as 72. Byte 1 keeps the -3 set
    // before.
    e.SetVerticalStep(200, 1); // magnitude is masked to 7 bits
    EXPECT_EQ(static_cast<unsigned>(e.value1), 0x004883AAu);
    EXPECT_EQ(e.GetVerticalStep(0), -3);
    EXPECT_EQ(e.GetVerticalStep(1), 0x48);
}

TEST(EventLocation, MoveOffsetScalesByZoom)
{
    EventLocation loc;
    // A zoom of 0 is refused before anything moves. The exact offsets after the next call, 20 *
    // 100 / 200 = 10 and -10 * 100 / 200 = -5, confirm that this one added nothing.
    EXPECT_EQ(loc.MoveOffset(0, CSize(20, -10), 0), 0);
    ASSERT_EQ(loc.MoveOffset(0, CSize(20, -10), 200), 1);
    EXPECT_EQ(loc.offset1.x, 10);
    EXPECT_EQ(loc.offset1.y, -5);
    EXPECT_EQ(loc.offset2, CPoint());
}

TEST(MetaEventArray, SetEventUpdatesOnlyTheFirstOfItsType)
{
    CMetaEventArray list;
    list.Add(new CMetaEvent(0, CString("a"), 0, 0, 0));
    list.Add(new CMetaEvent(0, CString("b"), 0, 0, 0));
    CMetaEvent* e = list.SetEvent(0, CString("z"), 1, 2, 3);
    EXPECT_EQ(e, list[0]);
    EXPECT_EQ(list[0]->text, CString("z"));
    EXPECT_EQ(list[1]->text, CString("b"));
    // No event of type 16 exists yet, so this call appends one and returns it, where the call
    // above returned the entry it overwrote.
    CMetaEvent* added = list.SetEvent(16, CString("C"), 0, 0, 0);
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(added->type, 16);
}

TEST(MetaEventArray, RemoveTypeAndRemoveLinkedTakeAdjacentMatches)
{
    CMetaEventArray list;
    // Two matches side by side catch a loop that steps on after a removal and so skips the entry
    // that moved into the gap.
    for (int t : {48, 48, 5, 48}) list.Add(new CMetaEvent(t, CString(), 0, 0, 0));
    EXPECT_EQ(list.RemoveType(48), 3);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0]->type, 5);

    nNotes note;
    note.staffPitch = 30;
    nNotes other;
    other.staffPitch = 31;
    CMetaEventArray linked;
    // A type 38 event is matched by the staff step in the upper 16 bits of value 1, here 30 as in
    // note.staffPitch, while the type 25 event is matched by its linkedNote pointer. The event
    // with step 31 must survive.
    linked.Add(new CMetaEvent(38, CString(), 30 << 16, 0, 0));
    linked.Add(new CMetaEvent(38, CString(), 30 << 16, 0, 0));
    auto* glyph = new CMetaEvent(25, CString(), 0, 0, 0);
    glyph->linkedNote = &note;
    linked.Add(glyph);
    linked.Add(new CMetaEvent(38, CString(), 31 << 16, 0, 0));
    EXPECT_EQ(linked.RemoveLinked(&note), 3);
    ASSERT_EQ(linked.GetSize(), 1);
    EXPECT_EQ(static_cast<unsigned>(linked[0]->value1) >> 16, 31u);
}

TEST(MetaEventArray, CopyEventToFallsBackFromCaptionToOrnamentGlyph)
{
    CMetaEventArray src, dst;
    EXPECT_EQ(src.CopyEventTo(5, dst), nullptr);
    src.Add(new CMetaEvent(7, CString("CVOrnament"), 67, 0, 70));
    CMetaEvent* found = src.CopyEventTo(5, dst);
    // The result points at the event in the source list, not at the new copy in dst. Type 9 below
    // has no such fallback and gives null.
    EXPECT_EQ(found, src[0]);
    ASSERT_EQ(dst.GetSize(), 1);
    EXPECT_EQ(dst[0]->value1, 67);
    EXPECT_EQ(src.CopyEventTo(9, dst), nullptr);
}

TEST(MetaEventArray, SetLinkEventTogglesGlyphsAndHonoursCancel)
{
    CMetaEventArray list;
    CMetaEvent* e = nullptr;
    // Works with no editor installed, since type 18 needs no dialog. Repeating the same call
    // removes the glyph and still returns true, so success has to be told from removal by the null
    // in e.
    EXPECT_TRUE(list.SetLinkEvent(18, 0, 1, &e));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_TRUE(list.SetLinkEvent(18, 0, 1, &e));
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(list.IsEmpty());

    // An editor result of 0 means cancel: the call returns false and the new event does not stay
    // in the list.
    SetMetaEventEditor([](CMetaEvent&, int) { return 0; });
    EXPECT_FALSE(list.SetLinkEvent(32, 0, 7, &e));
    EXPECT_TRUE(list.IsEmpty());

    SetMetaEventEditor([](CMetaEvent&, int) { return 1; });
    EXPECT_TRUE(list.SetLinkEvent(12, 0, 7, &e));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value1, 0x50200);
    SetMetaEventEditor(nullptr);
}

TEST(MetaEvent, EditOpensTheEditorOnlyForTypesWithADialogAndNeverConfirmsWithoutOne)
{
    struct Case {
        int type;
        int which;
        bool opensEditor;
        int resultWithoutEditor;
        CPoint offset1, offset2; // after the edit; both start at (5, 5)
    };
    const CPoint untouched(5, 5);
    // Index 0 resets offset 1 and index 1 resets offset 2; the other offset must stay at (5, 5).
    const Case cases[] = {
        // Placed glyphs go back to their default place on the chosen staff.
        {17, 0, false, 1, {0, -250}, untouched},
        {17, 1, false, 1, untouched, {-200, -700}},
        {18, 0, false, 1, {0, -250}, untouched},
        {39, 1, false, 1, untouched, {-200, -700}},
        {40, 0, false, 1, {0, -250}, untouched},
        // Handled, nothing to edit.
        {19, 0, false, 1, untouched, untouched},
        {25, 0, false, 1, untouched, untouched},
        // Nothing to edit at all.
        {2, 0, false, 0, untouched, untouched},
        {10, 0, false, 0, untouched, untouched},
        {35, 0, false, 0, untouched, untouched},
        {41, 0, false, 0, untouched, untouched},
        {48, 0, false, 0, untouched, untouched},
        // Dialog types: refused while no editor shows anything.
        {0, 0, true, 0, untouched, untouched},
        {1, 0, true, 0, untouched, untouched},
        {14, 1, true, 0, untouched, untouched},
        {16, 0, true, 0, untouched, untouched},
        {34, 0, true, 0, untouched, untouched},
        {38, 0, true, 0, untouched, untouched},
    };
    for (const Case& c : cases) {
        CMetaEvent e(c.type, CString("t"), 11, 22, 33);
        e.location.offset1 = e.location.offset2 = untouched;
        // This first edit has to run with no editor installed, because it checks the result a
        // dialog type gives without one.
        EXPECT_EQ(e.Edit(c.which), c.resultWithoutEditor) << c.type;
        EXPECT_EQ(e.location.offset1, c.offset1) << c.type;
        EXPECT_EQ(e.location.offset2, c.offset2) << c.type;
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.value1, 11) << c.type;
        EXPECT_EQ(e.text, CString("t")) << c.type;

        int opened = 0;
        // The callback holds references to opened and c, which end with this pass of the loop, so
        // it must be removed before the pass is over.
        SetMetaEventEditor([&](CMetaEvent&, int which) {
            ++opened;
            EXPECT_EQ(which, c.which);
            return 1;
        });
        e.Edit(c.which);
        SetMetaEventEditor(nullptr);
        EXPECT_EQ(opened, c.opensEditor ? 1 : 0) << c.type;
    }
}

TEST(MetaEventArray, PurgeDropsDeletedAndEmptyTextEventsButKeepsTheRest)
{
    CMetaEventArray list;
    // Type 255 marks a deleted event. Type 0 goes because its text is empty, while type 9 stays
    // with empty text, so emptiness counts for some types only.
    list.Add(new CMetaEvent(255, CString(), 0, 0, 0));
    list.Add(new CMetaEvent(0, CString(), 0, 0, 0));
    list.Add(new CMetaEvent(9, CString(), 1, 0, 0));
    list.Add(new CMetaEvent(5, CString("keep"), 0, 0, 0));
    EXPECT_EQ(list.PurgeDeleted(), 2);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0]->type, 9);
    EXPECT_EQ(list[1]->type, 5);
}

TEST(MetaEvent, ClearPositionGivesPlacedGlyphsTheirFixedOffsets)
{
    // Loaded from bytes to give the glyph a non-zero rectangle, right = 3, which ClearPosition
    // must then zero.
    CMetaEvent glyph =
        LoadEvent(u"9.16", EventHead(u"", 17, 0, 0, 0).rect(1, 2, 3, 4).rect(0, 0, 0, 0).i32(0).i32(0).i32(0).i32(0).b);
    CMetaEvent text(0, CString("a"), 0, 0, 0);
    text.location.offset2 = CPoint(7, 7);
    glyph.ClearPosition();
    text.ClearPosition();
    // These offsets differ from the ones Edit restores for type 17, where offset 1 becomes (0,
    // -250) and offset 2 (-200, -700).
    EXPECT_EQ(glyph.location.offset1.x, -100);
    EXPECT_EQ(glyph.location.offset2.y, -750);
    EXPECT_EQ(glyph.location.StoredRect(0).right, 0);
    EXPECT_EQ(text.location.offset2.x, 0);
}

} // namespace
