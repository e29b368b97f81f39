/*
 * Checks the object archive byte by byte: small serial classes are stored, compared with bytes
 * written by hand, loaded, and stored again to the same bytes. Classes and objects draw their
 * numbers from one count that starts at 1. A class is written by name once and by number
 * afterwards, and an object met again is written as its number alone. Later tests send the same
 * data through sinks, sources and swapped scratch, where the bytes must not change, and feed in
 * damaged data that must end in a particular exception. ForgetObjects ends a part: classes stay
 * known, objects do not.
 */
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"

#include <gtest/gtest.h>

using Bytes = std::vector<BYTE>;

// A graph node with both kinds of link: kids are owned and freed with the node, while peer only
// points at an object that belongs elsewhere. Storing and loading must go through the members in
// the same order.
class TNode : public CObject {
    DECLARE_SERIAL(TNode)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << value;
            // If the peer has been stored already, or is being stored around this node, only its
            // number is written. A peer not met before would be written whole here, and
            // ReadObjectRef on the load side refuses that, so a peer must come earlier in the
            // graph.
            ar.WriteObject(peer);
        } else {
            ar >> value;
            // Reads a reference without taking ownership: it accepts null or the number of a known
            // object, and a new object in this place is malformed.
            peer = ar.ReadObjectRef(nullptr);
        }
        kids.Serialize(ar);
    }
    int value = 0;
    CObject* peer = nullptr;
    // Deleting a root therefore frees the whole tree below it.
    CObjectArray<CObject> kids;
};
IMPLEMENT_SERIAL(TNode, CObject, 0)

class TLeaf : public CObject {
    DECLARE_SERIAL(TLeaf)
public:
    // Value works in both directions, so no test of IsStoring is needed.
    void Serialize(CArchive& ar) override { ar.Value(w); }
    WORD w = 0;
};
// The schema number 3 is written after the new-class mark, as the bytes 3, 0 before the name
// length in the expected data. The other classes here use 0.
IMPLEMENT_SERIAL(TLeaf, CObject, 3)

// Objects that only their list stores, and a holder of such a list.
class TOnce : public CObject {
    DECLARE_SERIAL(TOnce)
public:
    // The flag must not alter the format. Such objects still take a number each, which a later
    // test checks with a reference to an object stored after them.
    static constexpr bool kOwnedOnlyByItsList = true;
    void Serialize(CArchive& ar) override { ar.Value(w); }
    WORD w = 0;
};
IMPLEMENT_SERIAL(TOnce, CObject, 0)

class TOnceList : public CObject {
    DECLARE_SERIAL(TOnceList)
public:
    void Serialize(CArchive& ar) override { items.Serialize(ar); }
    CObjectArray<TOnce> items;
};
IMPLEMENT_SERIAL(TOnceList, CObject, 0)

namespace {

// A store into a Bytes object needs no Flush; only the stores through a sink below have to be
// flushed.
Bytes StoreRoot(const CObject* root)
{
    Bytes out;
    CArchive ar(CArchive::store, out);
    ar << root;
    return out;
}

// The caller owns the returned root. Reading through a TNode pointer also checks the class, and
// the remaining count shows that the load used up the data exactly.
TNode* LoadRoot(const Bytes& b)
{
    CArchive ar(b.data(), b.size());
    TNode* root = nullptr;
    ar >> root;
    EXPECT_EQ(ar.BytesRemaining(), 0u);
    return root;
}

// Joins pieces so that expected data can be laid out with one object or member group per line.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A class met for the first time: the mark 0xFFFF, schema 0, the name length 5 and the name, with
// numbers stored low byte first. At the start of an archive this makes the class number 1 and the
// object that follows number 2.
const Bytes kNewTNode = {0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00, 'T', 'N', 'o', 'd', 'e'};

TEST(ArchiveObjects, SmallGraphMatchesHandWrittenBytes)
{
    auto* root = new TNode;
    root->value = 7;
    auto* a = new TNode;
    a->value = 8;
    a->peer = root; // back-reference to an object already stored
    root->kids.Add(a);
    root->kids.Add(nullptr);
    const Bytes expected = Cat({kNewTNode,
                                {7, 0, 0, 0, 0, 0, 2, 0},             // value, null peer, two kids
                                {0x01, 0x80, 8, 0, 0, 0, 2, 0, 0, 0}, // class 1 again, peer = object 2
                                {0, 0}});                             // null kid
    // Frees root and, through its kids, a. The peer of a points back at root without owning it, so
    // nothing is freed twice.
    std::unique_ptr<TNode> owner(root);
    EXPECT_EQ(StoreRoot(root), expected);

    std::unique_ptr<TNode> back(LoadRoot(expected));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, 7);
    ASSERT_EQ(back->kids.GetSize(), 2);
    auto* kid = dynamic_cast<TNode*>(back->kids[0]);
    ASSERT_TRUE(kid);
    EXPECT_EQ(kid->value, 8);
    // The reference to object 2 is met while object 2 is still being loaded, so an object has to
    // be entered under its number before its own contents are read.
    EXPECT_EQ(kid->peer, back.get());
    EXPECT_EQ(back->kids[1], nullptr);
    EXPECT_EQ(StoreRoot(back.get()), expected);
}

// Numbers from 0x7FFF up do not fit the short forms. They are written as the mark 0x7FFF followed
// by 32 bits, where the top bit tells a class from an object.
TEST(ArchiveObjects, NumbersPast0x7FFFUseTheLongForms)
{
    auto root = std::make_unique<TNode>();
    const int kids = 0x8000; // objects 3 .. 0x8002
    for (int i = 0; i < kids; ++i) root->kids.Add(new TNode);
    auto* leaf1 = new TLeaf; // new class 0x8003, object 0x8004
    leaf1->w = 0x1234;
    auto* leaf2 = new TLeaf; // class 0x8003 again, object 0x8005
    auto* last = new TNode;  // peer: object 0x8002
    last->peer = root->kids[kids - 1];
    root->kids.Add(leaf1);
    root->kids.Add(leaf2);
    root->kids.Add(last);

    const Bytes stored = StoreRoot(root.get());
    // Only the end is written out by hand. For leaf2 the four bytes after the mark give
    // 0x80008003, the class bit plus class 0x8003. The last node still uses the short 0x8001, as
    // its class is number 1, but its peer needs the long form for 0x8002.
    const Bytes tail = Cat({{0xFF, 0xFF, 0x03, 0x00, 0x05, 0x00, 'T', 'L', 'e', 'a', 'f', 0x34, 0x12},
                            {0xFF, 0x7F, 0x03, 0x80, 0x00, 0x80, 0x00, 0x00},
                            {0x01, 0x80, 0, 0, 0, 0, 0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00, 0, 0}});
    // Without this the subtraction below could point before the start of the stored bytes.
    ASSERT_GT(stored.size(), tail.size());
    EXPECT_EQ(Bytes(stored.end() - static_cast<long>(tail.size()), stored.end()), tail);

    std::unique_ptr<TNode> back(LoadRoot(stored));
    ASSERT_EQ(back->kids.GetSize(), kids + 3);
    // The leaves and the last node follow the 0x8000 plain kids, so leaf1 is at index kids and
    // last at kids + 2.
    EXPECT_EQ(static_cast<TLeaf*>(back->kids[kids])->w, 0x1234);
    EXPECT_EQ(static_cast<TNode*>(back->kids[kids + 2])->peer, back->kids[kids - 1]);
    EXPECT_EQ(StoreRoot(back.get()), stored);
}

TEST(ArchiveObjects, AStoreThroughASinkGivesTheSameBytesInPieces)
{
    // Objects with back references, a string and a block longer than the
    // smaller buffers, so that values, strings and blocks meet buffer ends.
    auto root = std::make_unique<TNode>();
    for (int i = 0; i < 3000; ++i) {
        auto* kid = new TNode;
        kid->value = i;
        // Every seventh node has a null peer, so null references and back references both occur
        // among the kids.
        kid->peer = i % 7 ? root.get() : nullptr;
        root->kids.Add(kid);
        if (i % 5 == 0) root->kids.Add(new TLeaf);
    }
    const Bytes block(5000, 0xA5);
    // The same sequence is stored each time, first into a Bytes object as the reference and then
    // through a sink with each buffer size.
    auto storeAll = [&](CArchive& ar) {
        ar << root.get() << CString(std::u16string(3000, u'x')) << 0x12345678u;
        ar.Write(block.data(), block.size());
        ar << static_cast<BYTE>(1);
    };
    Bytes whole;
    {
        CArchive ar(CArchive::store, whole);
        storeAll(ar);
        EXPECT_EQ(ar.BytesStored(), whole.size());
    }
    for (size_t buffer : {size_t(64), size_t(1000), CArchive::kSinkBuffer}) {
        SCOPED_TRACE(buffer);
        Bytes joined;
        size_t largest = 0;
        // The sink gathers the pieces and notes the longest one.
        CArchive ar(
            [&](const BYTE* data, size_t n) {
                joined.insert(joined.end(), data, data + n);
                largest = std::max(largest, n);
            },
            buffer);
        storeAll(ar);
        // Checked before the flush, so the count must include bytes that still wait in the buffer.
        EXPECT_EQ(ar.BytesStored(), whole.size());
        // The last bytes may stay in the buffer until Flush, so the pieces can be compared only
        // after it.
        ar.Flush();
        ar.Flush(); // nothing buffered: no empty piece, nothing twice
        EXPECT_EQ(joined, whole);
        // The block of 5000 bytes is longer than the two smaller buffers and must reach the sink
        // in several pieces there.
        EXPECT_LE(largest, buffer);
    }
}

TEST(ArchiveObjects, ALoadFromASourceReadsWhatTheWholeBytesHoldInPieces)
{
    // Values, long and short strings of both widths, a block and objects
    // with back references, so that each meets a window's end somewhere.
    auto root = std::make_unique<TNode>();
    for (int i = 0; i < 2000; ++i) {
        auto* kid = new TNode;
        kid->value = i;
        kid->peer = i % 3 ? root.get() : nullptr;
        root->kids.Add(kid);
    }
    const Bytes block(3000, 0x5A);
    std::string narrow(700, 'n');
    Bytes stored;
    {
        CArchive ar(CArchive::store, stored);
        ar << root.get() << CString(std::u16string(900, u'w')) << 0x12345678u;
        // Stored as a narrow string but read back below with the same operator as the wide one, so
        // the width has to be known from the stored form itself.
        ar.WriteNarrowString(narrow);
        ar.Write(block.data(), block.size());
        ar << static_cast<BYTE>(7);
    }
    for (size_t window : {size_t(64), size_t(1000), CArchive::kSourceWindow}) {
        SCOPED_TRACE(window);
        size_t at = 0, largest = 0;
        // The archive is told the total size but gets the bytes on request. A request for 1000
        // bytes is answered with at most 963, so it must go by the returned count and ask again
        // for the rest.
        CArchive ar(
            [&](BYTE* into, size_t n) {
                // Never more than asked, and sometimes less, as a file may give.
                const size_t k = std::min({n, stored.size() - at, n > 100 ? n - 37 : n});
                std::memcpy(into, stored.data() + at, k);
                at += k;
                largest = std::max(largest, n);
                return k;
            },
            stored.size(), window);
        CObject* obj = nullptr;
        ar >> obj;
        std::unique_ptr<TNode> back(static_cast<TNode*>(obj));
        CString wide, fromNarrow;
        DWORD d = 0;
        // Values carry no type mark, so they must be read in exactly the order in which they were
        // stored.
        ar >> wide >> d >> fromNarrow;
        Bytes readBlock(block.size());
        ar.ReadExact(readBlock.data(), readBlock.size());
        // The position counts what has been read out of the archive, not what the window has
        // already fetched from the source. One byte is left at this point.
        EXPECT_EQ(ar.GetPosition(), stored.size() - 1);
        EXPECT_EQ(ar.BytesRemaining(), 1u);
        BYTE last = 0;
        ar >> last;
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        EXPECT_EQ(StoreRoot(back.get()), StoreRoot(root.get()));
        EXPECT_EQ(wide, CString(std::u16string(900, u'w')));
        EXPECT_EQ(d, 0x12345678u);
        EXPECT_EQ(fromNarrow, CString(narrow.c_str()));
        EXPECT_EQ(readBlock, block);
        EXPECT_EQ(last, 7);
        EXPECT_THROW(ar >> last, CArchiveException);
        // The window grows only for a value longer than itself.
        EXPECT_LE(largest, std::max(window, size_t(900 * 2)));
    }
}

TEST(ArchiveObjects, ALoadFromASourceThatEndsEarlyIsTheEndOfTheFile)
{
    Bytes stored;
    {
        CArchive ar(CArchive::store, stored);
        ar << CString(std::u16string(300, u'x')) << 1u;
    }
    // The file said it had these bytes and then had fewer.
    size_t at = 0;
    // Cutting 3 bytes leaves the string whole and just one of the four bytes of the last number.
    // The string must still load, and the number must fail.
    const size_t shrunk = stored.size() - 3;
    CArchive ar(
        [&](BYTE* into, size_t n) {
            // Once the shortened data is used up this returns 0, although the size given to the
            // archive promises more.
            const size_t k = std::min(n, shrunk - at);
            std::memcpy(into, stored.data() + at, k);
            at += k;
            return k;
        },
        stored.size(), 64);
    CString s;
    DWORD d = 0;
    ASSERT_NO_THROW(ar >> s);
    EXPECT_EQ(s.GetLength(), 300);
    // Caught by hand rather than with EXPECT_THROW because the cause is checked as well.
    try {
        ar >> d;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(ArchiveObjects, ObjectsOnlyTheirListStoresAreNumberedLikeAnyOther)
{
    // root: kids = a list of two such objects, a node that refers back to
    // the list and one that refers back to that node, whose number must
    // count the two.
    auto root = std::make_unique<TNode>();
    // The order of the three kids matters, since a peer can refer only to something stored before
    // it.
    auto* list = new TOnceList;
    for (WORD w : {0x1111, 0x2222}) {
        auto* o = new TOnce;
        o->w = w;
        list->items.Add(o);
    }
    auto* last = new TNode;
    last->peer = list;
    auto* third = new TNode;
    third->peer = last;
    root->kids.Add(list);
    root->kids.Add(last);
    root->kids.Add(third);
    // The count runs over classes and objects alike: the list is object 4, its item class 5, the
    // items 6 and 7, and so the node after the list is 8. If the items took no numbers, that node
    // would be 6 and the last reference would be wrong.
    const Bytes expected = Cat({kNewTNode, // class 1, object 2
                                {0, 0, 0, 0, 0, 0, 3, 0},
                                {0xFF, 0xFF, 0, 0, 9, 0, 'T', 'O', 'n', 'c', 'e', 'L', 'i', 's', 't'}, // 3, 4
                                {2, 0, 0xFF, 0xFF, 0, 0, 5, 0, 'T', 'O', 'n', 'c', 'e', 0x11, 0x11},   // 5, 6
                                {0x05, 0x80, 0x22, 0x22},                                              // object 7
                                {0x01, 0x80, 0, 0, 0, 0, 0x04, 0x00, 0, 0},   // object 8, peer = object 4
                                {0x01, 0x80, 0, 0, 0, 0, 0x08, 0x00, 0, 0}}); // peer = object 8
    EXPECT_EQ(StoreRoot(root.get()), expected);
    std::unique_ptr<TNode> back(LoadRoot(expected));
    ASSERT_EQ(back->kids.GetSize(), 3);
    EXPECT_EQ(static_cast<TNode*>(back->kids[1])->peer, back->kids[0]);
    EXPECT_EQ(static_cast<TNode*>(back->kids[2])->peer, back->kids[1]);
    EXPECT_EQ(static_cast<TOnceList*>(back->kids[0])->items[1]->w, 0x2222);
    EXPECT_EQ(StoreRoot(back.get()), expected);
}

TEST(ArchiveObjects, BadGraphsEndInArchiveException)
{
    // A complete node with value 0, a null peer and no kids: four bytes, two and two.
    const Bytes tnodeBody = {0, 0, 0, 0, 0, 0, 0, 0};
    // All 64 bytes of the name are present, so the load cannot fail merely because the data ends.
    Bytes longName = {0xFF, 0xFF, 0, 0, 64, 0};
    longName.insert(longName.end(), 64, 'A');
    // In the rows that start with kNewTNode the class is number 1 and the root number 2. So 0x0001
    // as a peer names a class, and 0x8002 as a class names an object. In "object owned twice" the
    // first kid becomes object 3 and the second kid is the number 3 again, which would give one
    // object two owners. The last row claims a huge number of kids and must be refused for the
    // count itself.
    struct Case {
        const char* name;
        Bytes bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"unknown class name", {0xFF, 0xFF, 0, 0, 3, 0, 'Z', 'z', 'z'}, CArchiveException::badClass},
        {"class name of 64 bytes", longName, CArchiveException::badClass},
        {"unknown class number", {0x05, 0x80}, CArchiveException::badIndex},
        {"unknown object number", {0x09, 0x00}, CArchiveException::badIndex},
        {"object number that is a class", Cat({kNewTNode, {0, 0, 0, 0, 0x01, 0x00, 0, 0}}),
         CArchiveException::badIndex},
        {"class number that is an object", Cat({kNewTNode, {0, 0, 0, 0, 0, 0, 1, 0, 0x02, 0x80}}),
         CArchiveException::badIndex},
        {"big unknown object number", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, CArchiveException::badIndex},
        {"wrong class for the reader",
         {0xFF, 0xFF, 3, 0, 5, 0, 'T', 'L', 'e', 'a', 'f', 0, 0},
         CArchiveException::badClass},
        {"object owned twice", Cat({kNewTNode, {0, 0, 0, 0, 0, 0, 2, 0}, {0x01, 0x80}, tnodeBody, {0x03, 0x00}}),
         CArchiveException::malformed},
        {"object owning itself", Cat({kNewTNode, {0, 0, 0, 0, 0, 0, 1, 0, 0x02, 0x00}}), CArchiveException::malformed},
        {"plain reference holding a new object", Cat({kNewTNode, {0, 0, 0, 0, 0x01, 0x80}}),
         CArchiveException::malformed},
        {"truncated member", Cat({kNewTNode, {1, 0}}), CArchiveException::endOfFile},
        {"kid count beyond the data", Cat({kNewTNode, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}),
         CArchiveException::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive ar(c.bytes.data(), c.bytes.size());
        TNode* root = nullptr;
        try {
            ar >> root;
            // Reached only if bad data was accepted; the graph is freed before FAIL leaves the
            // test.
            delete root;
            FAIL() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << e.what();
        }
    }
}

// Loading goes one call deeper for each nested kid, so unlimited nesting in the data would use up
// the stack. A level takes 10 bytes, and 100000 of them make about a million bytes of input.
TEST(ArchiveObjects, DeepNestingIsRefusedNotOverflowed)
{
    // Each level: class reference, value, null peer, one kid.
    Bytes b = kNewTNode;
    b.insert(b.end(), {0, 0, 0, 0, 0, 0, 1, 0});
    for (int i = 0; i < 100000; ++i) b.insert(b.end(), {0x01, 0x80, 0, 0, 0, 0, 0, 0, 1, 0});
    CArchive ar(b.data(), b.size());
    TNode* root = nullptr;
    try {
        ar >> root;
        delete root;
        FAIL() << "loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::malformed);
    }
}

TEST(ArchiveObjects, RegistryCreatesByName)
{
    // Loading depends on this lookup, since a stored class is known by its name. An unknown name
    // gives null, which the caller has to check.
    const CRuntimeClass* rc = CRuntimeClass::FromName("TLeaf");
    ASSERT_EQ(rc, RUNTIME_CLASS(TLeaf));
    EXPECT_EQ(rc->m_wSchema, 3);
    std::unique_ptr<CObject> obj(rc->CreateObject());
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(TLeaf)));
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(obj->IsKindOf(RUNTIME_CLASS(TNode)));
    EXPECT_EQ(CRuntimeClass::FromName("Nothing"), nullptr);
}

TEST(ArchiveObjects, OwningArrayDeletesOnClearAndDestruction)
{
    // A class inside a function cannot have static data members, so the counter of living objects
    // is a static local beside it.
    static int alive = 0;
    struct Counted : CObject {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    {
        CObjectArray<Counted> a;
        a.Add(new Counted);
        a.Add(new Counted);
        a.InsertAt(1, new Counted);
        EXPECT_EQ(alive, 3);
        // DeleteAt frees the object and takes the count from 3 to 2. Detach below also shortens
        // the array but hands the object to the caller, so the count stays at 2.
        a.DeleteAt(0);
        EXPECT_EQ(alive, 2);
        std::unique_ptr<Counted> detached(a.Detach(0));
        EXPECT_EQ(alive, 2);
        // Frees the one object still in the array. The detached one lives on, which leaves 1.
        a.RemoveAll();
        EXPECT_EQ(alive, 1);
        a.Add(new Counted);
        // With a single element the valid index is 0, and an insertion at 3 would leave a gap, so
        // both calls must throw.
        EXPECT_THROW(a.GetAt(1), CInvalidArgException);
        EXPECT_THROW(a.InsertAt(3, nullptr), CInvalidArgException);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace

// A store of parts, each freed before the next is made: an address met
// again after ForgetObjects is a new object, numbered on from the last.
TEST(ArchiveObjects, AnObjectAtAnAddressOfAForgottenPartIsStoredWhole)
{
    TLeaf leaf;
    leaf.w = 5;
    Bytes out;
    {
        CArchive ar(CArchive::store, out);
        ar << &leaf;
        // Without this call the next store of leaf would write just the number 2, and the changed
        // value 6 would be lost. The class stays known, and the count goes on at 3.
        ar.ForgetObjects();
        leaf.w = 6; // another object at the same address
        ar << &leaf << &leaf;
    }
    const Bytes expected = {0xFF, 0xFF, 3, 0, 5, 0, 'T', 'L', 'e', 'a', 'f', 5, 0, // class 1, object 2
                            0x01, 0x80, 6, 0,                                      // object 3, class by number
                            0x03, 0x00};                                           // back to object 3
    EXPECT_EQ(out, expected);
}

// The load side: the classes of a forgotten part serve later parts, a
// reference back to one of its objects raises CArchiveForgottenObject, and
// a number that was never an object stays a bad index.
TEST(ArchiveObjects, AReferenceIntoAForgottenPartIsToldApartFromABadNumber)
{
    const Bytes firstPart = {0xFF, 0xFF, 3, 0, 5, 0, 'T', 'L', 'e', 'a', 'f', 5, 0}; // class 1, object 2
    struct Case {
        const char* name;
        Bytes next;
        bool forgotten; // else a bad index
    } cases[] = {
        {"object of the forgotten part", {0x02, 0x00}, true},
        {"class number of the forgotten part as an object", {0x01, 0x00}, false},
        {"object number of the forgotten part as a class", {0x02, 0x80}, false},
        {"number never given", {0x09, 0x00}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second part names its class by the number that the first part gave it, and its
        // object is number 3. The bytes of each case then follow as one more reference.
        const Bytes bytes = Cat({firstPart, {0x01, 0x80, 6, 0}, c.next});
        CArchive ar(bytes.data(), bytes.size());
        std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
        ar.ForgetObjects();
        // Asking for TLeaf shows that the class kept from the first part still passes the class
        // check.
        std::unique_ptr<CObject> second(ar.ReadObject(RUNTIME_CLASS(TLeaf)));
        ASSERT_TRUE(second);
        EXPECT_EQ(static_cast<TLeaf*>(second.get())->w, 6);
        try {
            ar.ReadObjectRef(nullptr);
            FAIL() << "read";
        } catch (const CArchiveForgottenObject&) {
            EXPECT_TRUE(c.forgotten);
        } catch (const CArchiveException& e) {
            // A number that belongs to a class, or was never given, must not be reported as a
            // forgotten object.
            EXPECT_FALSE(c.forgotten) << e.what();
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
    }
    // An object of the part being read is still found.
    const Bytes bytes = Cat({firstPart, {0x01, 0x80, 6, 0}, {0x03, 0x00}});
    CArchive ar(bytes.data(), bytes.size());
    std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
    ar.ForgetObjects();
    std::unique_ptr<CObject> second(ar.ReadObject(nullptr));
    EXPECT_EQ(ar.ReadObjectRef(nullptr), second.get());
}

// Threads that store a part each by turns swap a scratch of their own in
// and out: the sink must get the bytes a store without scratch gives,
// whatever the buffer, with parts longer than a run, classes first met in
// later parts and back references within a part.
TEST(ArchiveObjects, AStoreThroughSwappedScratchGivesTheSameBytes)
{
    // The parts stay alive throughout, as they are stored once for the reference and again for
    // each buffer size.
    std::vector<std::unique_ptr<CObject>> parts;
    for (int p = 0; p < 7; ++p) {
        auto root = std::make_unique<TNode>();
        root->value = p;
        // Part 2 is made far larger than the rest; the others grow by 300 kids per part, from 40
        // in part 0 to 1840 in part 6.
        const int kids = p == 2 ? 20000 : 40 + 300 * p;
        for (int i = 0; i < kids; ++i) {
            auto* kid = new TNode;
            kid->value = i;
            kid->peer = i % 3 ? root.get() : nullptr;
            root->kids.Add(kid);
            // TLeaf first appears in part 1 and TOnce in part 3, so new classes turn up after
            // scratches have already been swapped and must still be numbered in one sequence.
            if (p >= 1 && i % 4 == 0) kid->kids.Add(new TLeaf);
        }
        if (p >= 3) {
            auto* list = new TOnceList;
            for (int i = 0; i < 50; ++i) list->items.Add(new TOnce);
            root->kids.Add(list);
        }
        parts.push_back(std::move(root));
    }
    // The text before the parts and the number after them are stored with no scratch swapped in,
    // so the bytes on both sides of a swap must join up in order.
    auto storeAll = [&](CArchive& ar, CArchive::StoreScratch* scratch) {
        ar << CString(u"head");
        for (size_t p = 0; p < parts.size(); ++p) {
            if (scratch) ar.SwapStoreScratch(scratch[p % 3]);
            ar << parts[p].get();
            // Objects have to be forgotten before the scratch is swapped out, because a swap is
            // refused while the archive still knows objects. Three scratches serve the seven parts
            // in turn, so each is used again.
            ar.ForgetObjects();
            if (scratch) ar.SwapStoreScratch(scratch[p % 3]);
        }
        ar << 0x12345678u;
    };
    Bytes whole;
    {
        CArchive ar(CArchive::store, whole);
        storeAll(ar, nullptr);
    }
    // Makes sure that the data is longer than three runs, as a short store would not test what
    // happens when a run fills up.
    ASSERT_GT(whole.size(), 3 * CArchive::kScratchRun);
    for (size_t buffer : {size_t(64), size_t(1000), CArchive::kSinkBuffer}) {
        SCOPED_TRACE(buffer);
        Bytes joined;
        CArchive ar([&](const BYTE* data, size_t n) { joined.insert(joined.end(), data, data + n); }, buffer);
        CArchive::StoreScratch scratch[3];
        storeAll(ar, scratch);
        EXPECT_EQ(ar.BytesStored(), whole.size());
        ar.Flush();
        EXPECT_EQ(joined, whole);
    }
}

TEST(ArchiveObjects, AScratchIsRefusedWhereItWouldChangeTheBytes)
{
    TLeaf leaf;
    CArchive::StoreScratch scratch;
    {
        // Objects still known would be stored whole again instead of by number.
        CArchive ar([](const BYTE*, size_t) {});
        ar << &leaf;
        EXPECT_THROW(ar.SwapStoreScratch(scratch), CArchiveException);
        ar.ForgetObjects();
        ar.SwapStoreScratch(scratch);
        ar << &leaf;
        // The rule holds while a scratch is swapped in as well: leaf has just been stored and is
        // known again.
        EXPECT_THROW(ar.SwapStoreScratch(scratch), CArchiveException);
    }
    Bytes out;
    CArchive ar(CArchive::store, out);
    // An archive that stores into a Bytes object refuses a scratch even before anything has been
    // stored.
    EXPECT_THROW(ar.SwapStoreScratch(scratch), CArchiveException);
}
