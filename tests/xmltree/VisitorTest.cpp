#include "xmltree/elements/factory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace MusicXML2;

namespace {

Sxmlelement make(const std::string& name)
{
    return factory::instance().create(name);
}

// measure > (attributes > clef > sign), (note > pitch, notations), comment
Sxmlelement sampleTree()
{
    Sxmlelement measure = make("measure");
    Sxmlelement attributes = make("attributes");
    Sxmlelement clef = make("clef");
    clef->Push(make("sign"));
    attributes->Push(clef);
    measure->Push(attributes);
    Sxmlelement note = make("note");
    note->Push(make("pitch"));
    note->Push(make("notations"));
    measure->Push(note);
    measure->Push(make("comment"));
    return measure;
}

void walk(const Sxmlelement& root, basevisitor& v)
{
    tree_browser<xmlelement> browser(&v);
    browser.Browse(root);
}

class Recorder {
public:
    std::vector<std::string> calls;
    void add(const char* what, const xmlelement& e) { calls.push_back(std::string(what) + " " + e.getName()); }
};

class ClefSignVisitor : public visitor<SMARTP<musicxml<k_clef>>>,
                        public visitor<SMARTP<musicxml<k_sign>>>,
                        public Recorder {
public:
    void visitStart(SMARTP<musicxml<k_clef>>& e) override { add("start", *e); }
    void visitEnd(SMARTP<musicxml<k_clef>>& e) override { add("end", *e); }
    void visitStart(SMARTP<musicxml<k_sign>>& e) override { add("start", *e); }
    void visitEnd(SMARTP<musicxml<k_sign>>& e) override { add("end", *e); }
};

class GenericVisitor : public visitor<Sxmlelement>, public Recorder {
public:
    void visitStart(Sxmlelement& e) override { add("generic", *e); }
};

class NoteAndGenericVisitor : public visitor<SMARTP<musicxml<k_note>>>, public visitor<Sxmlelement>, public Recorder {
public:
    void visitStart(SMARTP<musicxml<k_note>>& e) override { add("note", *e); }
    void visitStart(Sxmlelement& e) override { add("generic", *e); }
};

// Derives from the note interface without overriding it.
class SilentNoteVisitor : public visitor<SMARTP<musicxml<k_note>>>, public visitor<Sxmlelement>, public Recorder {
public:
    void visitStart(Sxmlelement& e) override { add("generic", *e); }
};

class NothingVisitor : public basevisitor {};

class CommentVisitor : public visitor<SMARTP<musicxml<k_comment>>>, public Recorder {
public:
    void visitStart(SMARTP<musicxml<k_comment>>& e) override { add("start", *e); }
};

class KeepingVisitor : public visitor<SMARTP<musicxml<k_pitch>>> {
public:
    SMARTP<musicxml<k_pitch>> kept;
    void visitStart(SMARTP<musicxml<k_pitch>>& e) override { kept = e; }
};

class ThrowingVisitor : public visitor<SMARTP<musicxml<k_note>>> {
public:
    void visitStart(SMARTP<musicxml<k_note>>&) override { throw std::runtime_error("hook"); }
};

class CountingVisitor : public visitor<Sxmlelement> {
public:
    std::vector<int> counts;
    void visitStart(Sxmlelement& e) override { counts.push_back(e->refs()); }
};

} // namespace

TEST(Visitors, TypedHooksComeInDocumentOrderAndOtherTypesAreWalkedThrough)
{
    Sxmlelement tree = sampleTree();
    ClefSignVisitor v;
    walk(tree, v);
    EXPECT_EQ(v.calls, (std::vector<std::string>{"start clef", "start sign", "end sign", "end clef"}));
}

TEST(Visitors, GenericInterfaceGetsEveryElementUnlessATypedOneMatches)
{
    Sxmlelement tree = sampleTree();
    GenericVisitor g;
    walk(tree, g);
    EXPECT_EQ(g.calls,
              (std::vector<std::string>{"generic measure", "generic attributes", "generic clef", "generic sign",
                                        "generic note", "generic pitch", "generic notations", "generic comment"}));
    NoteAndGenericVisitor both;
    walk(tree, both);
    EXPECT_EQ(both.calls[4], "note note");
    EXPECT_EQ(std::count(both.calls.begin(), both.calls.end(), "generic note"), 0);
    EXPECT_EQ(both.calls.size(), 8u);
    // An interface present but not overridden still takes the element.
    SilentNoteVisitor silent;
    walk(tree, silent);
    EXPECT_EQ(silent.calls.size(), 7u);
    EXPECT_EQ(std::count(silent.calls.begin(), silent.calls.end(), "generic note"), 0);
}

TEST(Visitors, AVisitorWithoutInterfacesSeesNothingAndCountsStayAsTheyWere)
{
    Sxmlelement tree = sampleTree();
    Sxmlelement note = tree->elements[1];
    int before = note->refs();
    NothingVisitor nothing;
    walk(tree, nothing);
    EXPECT_EQ(note->refs(), before);

    CountingVisitor counting;
    walk(tree, counting);
    // Each element is held by its parent, the walk and the hook's handle.
    EXPECT_EQ(counting.counts[1], 3);
    EXPECT_EQ(note->refs(), before);
}

TEST(Visitors, CommentNodesHaveTheirOwnInterface)
{
    Sxmlelement tree = sampleTree();
    CommentVisitor v;
    walk(tree, v);
    EXPECT_EQ(v.calls, std::vector<std::string>{"start comment"});
}

TEST(Visitors, DispatchFollowsTheClassNotTheName)
{
    Sxmlelement note = make("note");
    note->SetName("renamed");
    NoteAndGenericVisitor v;
    walk(note, v);
    EXPECT_EQ(v.calls, std::vector<std::string>{"note renamed"});
}

TEST(Visitors, AKeptHandleOutlivesTheTree)
{
    Sxmlelement tree = sampleTree();
    KeepingVisitor v;
    walk(tree, v);
    tree = nullptr;
    ASSERT_TRUE(v.kept);
    EXPECT_EQ(v.kept->refs(), 1);
    EXPECT_EQ(v.kept->getName(), "pitch");
}

TEST(Visitors, AThrowingHookLeavesTheCountAndPassesTheException)
{
    Sxmlelement tree = sampleTree();
    Sxmlelement note = tree->elements[1];
    int before = note->refs();
    ThrowingVisitor v;
    EXPECT_THROW(walk(tree, v), std::runtime_error);
    EXPECT_EQ(note->refs(), before);
}
