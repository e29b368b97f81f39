/*
 * Checks how tree_browser hands the elements of a tree to a visitor. An element goes to the
 * interface for its own type if the visitor has one, otherwise to the generic interface, otherwise
 * to nobody, and its children are walked in each case. The trees come from the factory or from a
 * parsed file, walk() runs the browser over them, and the small visitor classes record what
 * reached them. The later tests check that reference counts return to their old values, even when
 * a hook throws.
 */
#include "xmltree/core/xmlreader.h"
#include "xmltree/elements/factory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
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
    // The factory makes a comment node from its name as well, so the comment interface can be
    // tested without parsing.
    measure->Push(make("comment"));
    return measure;
}

// The visitor is passed as a plain basevisitor, so the browser has to find out at run time which
// interfaces it implements.
void walk(const Sxmlelement& root, basevisitor& v)
{
    tree_browser<xmlelement> browser(&v);
    browser.Browse(root);
}

// Mixed into the visitors beside their interfaces. Calls are kept in the order they arrive, as the
// hook's label and the element's name, so one comparison checks both order and dispatch.
class Recorder {
public:
    std::vector<std::string> calls;
    void add(const char* what, const xmlelement& e) { calls.push_back(std::string(what) + " " + e.getName()); }
};

// Has no generic interface, so elements other than clef and sign leave no trace in calls.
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

// Has both kinds of interface, to show that a note reaches the typed hook and does not reach the
// generic one as well.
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

// Assigning the handle takes a reference, so the element lives on after the walk and after its
// tree.
class KeepingVisitor : public visitor<SMARTP<musicxml<k_pitch>>> {
public:
    SMARTP<musicxml<k_pitch>> kept;
    void visitStart(SMARTP<musicxml<k_pitch>>& e) override { kept = e; }
};

class ThrowingVisitor : public visitor<SMARTP<musicxml<k_note>>> {
public:
    void visitStart(SMARTP<musicxml<k_note>>&) override { throw std::runtime_error("hook"); }
};

// Reads the count inside the hook, when the references held by the walk and by the hook's own
// handle are included.
class CountingVisitor : public visitor<Sxmlelement> {
public:
    std::vector<int> counts;
    void visitStart(Sxmlelement& e) override { counts.push_back(e->refs()); }
};

// One typed interface, counting what reaches it.
template <int N> class CountsType : public visitor<SMARTP<musicxml<N>>> {
public:
    int starts = 0;
    int ends = 0;
    // Counts elements whose own type number differs from N, which shows up a dispatch that reached
    // the wrong interface even when the totals are right.
    int wrongType = 0;
    void visitStart(SMARTP<musicxml<N>>& e) override
    {
        ++starts;
        if (e->getType() != N) ++wrongType;
    }
    void visitEnd(SMARTP<musicxml<N>>&) override { ++ends; }
};

// Every element type's interface and the generic one.
template <class> class EveryTypeOf;
// Unpacks the sequence 0 to kElementTypeCount - 1 into one base per type. Type numbers start at 1,
// because 0 means an unknown element, hence I + 1.
template <int... I>
class EveryTypeOf<std::integer_sequence<int, I...>> : public CountsType<I + 1>..., public visitor<Sxmlelement> {
public:
    int generic = 0;
    void visitStart(Sxmlelement&) override { ++generic; }
    // Index: type number - 1.
    std::vector<int> starts() const { return {CountsType<I + 1>::starts...}; }
    std::vector<int> ends() const { return {CountsType<I + 1>::ends...}; }
    int wrongTypes() const { return (CountsType<I + 1>::wrongType + ...); }
};
using EveryTypeVisitor = EveryTypeOf<std::make_integer_sequence<int, kElementTypeCount>>;

} // namespace

TEST(Visitors, EveryElementKindOfAFileReachesItsOwnTypedInterface)
{
    // A comment, an instruction and one element of every other name.
    std::string text = "<score-partwise><!--c--><?pi x?>";
    // The comment and the instruction have the lowest type numbers and are in the text already, as
    // they cannot be written as tags. The root is left out because it stands around the others.
    for (int t = k_pi + 1; t <= kElementTypeCount; ++t)
        if (t != k_score_partwise) text += std::string("<") + kElementNames[t] + "/>";
    text += "</score-partwise>";
    // The process id keeps test runs that share the temporary folder from using the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("corvin-every-kind-" + std::to_string(::getpid()) + ".xml"))
            .string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    xmlreader reader;
    testing::internal::CaptureStderr();
    SXMLFile file = reader.ReadFile(path.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    // Removed before the assertion, which leaves the test when it fails and would leave the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(file) << errors;
    Sxmlelement root = file->Elements();
    ASSERT_EQ(root->elements.size(), size_t(kElementTypeCount - 1)); // and the root itself

    EveryTypeVisitor v;
    walk(root, v);
    const std::vector<int> once(kElementTypeCount, 1);
    EXPECT_EQ(v.starts(), once);
    EXPECT_EQ(v.ends(), once);
    EXPECT_EQ(v.wrongTypes(), 0);
    // Each type has its own interface here, so nothing is left for the generic one.
    EXPECT_EQ(v.generic, 0);

    // A copy takes its own hooks, not the original's.
    EveryTypeVisitor copy = v;
    walk(root, copy);
    // The copy starts with the original's counts of 1 and its own walk adds one to each. Hooks
    // still bound to the original would have raised v's counts instead.
    EXPECT_EQ(copy.starts(), std::vector<int>(kElementTypeCount, 2));
    EXPECT_EQ(v.starts(), once);
}

TEST(Visitors, TypedHooksComeInDocumentOrderAndOtherTypesAreWalkedThrough)
{
    Sxmlelement tree = sampleTree();
    ClefSignVisitor v;
    walk(tree, v);
    // Neither measure nor attributes has an interface here, yet the clef below them is found. The
    // sign's calls lie between those of its parent, the clef.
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
    // In document order the note comes fifth, after measure, attributes, clef and sign.
    EXPECT_EQ(both.calls[4], "note note");
    EXPECT_EQ(std::count(both.calls.begin(), both.calls.end(), "generic note"), 0);
    EXPECT_EQ(both.calls.size(), 8u);
    // An interface present but not overridden still takes the element.
    SilentNoteVisitor silent;
    walk(tree, silent);
    // Seven of the eight elements are recorded: the note goes to the inherited typed hook, which
    // does nothing, and does not fall back to the generic one.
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
    // The class was settled when the factory made the element, so the new name changes what is
    // recorded but not which hook is called.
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
    // Drops the last handle to the root, which frees the tree. The pitch loses its parent's
    // reference and is left with the visitor's alone.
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
    // The walk's and the hook's references have to be released while the exception unwinds; one
    // left over would keep the note alive for good.
    EXPECT_EQ(note->refs(), before);
}
