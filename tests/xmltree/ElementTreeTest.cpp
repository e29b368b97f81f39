/*
 * Pins the behaviour of the element tree that its users build on: reference counts, attribute
 * lookup, number conversion and the walk over descendants. The helpers make elements through the
 * factory, and some give an element a label as its value, so that a walk can be compared as a list
 * of strings. The counts matter because parents share ownership of their children with any handle
 * held outside.
 */
#include "xmltree/elements/factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MusicXML2;

namespace {

Sxmlelement make(const std::string& name)
{
    return factory::instance().create(name);
}

Sxmlattribute attr(const std::string& name, const std::string& value)
{
    Sxmlattribute a = xmlattribute::Create();
    a->SetName(name);
    a->SetValue(value);
    return a;
}

// Collects the values of the descendants in iteration order; the starting element's own value is
// not among them.
std::vector<std::string> walk(const Sxmlelement& e)
{
    std::vector<std::string> out;
    for (auto it = e->Begin(); it != e->End(); ++it) out.push_back((*it)->getValue());
    return out;
}

// The value serves as a label here, which tells apart elements of the same type in a walk.
Sxmlelement named(const std::string& name, const std::string& tag)
{
    Sxmlelement e = make(name);
    e->SetValue(tag);
    return e;
}

} // namespace

TEST(SmartPointer, CountsFollowHandlesAndSelfAssignmentKeepsThem)
{
    Sxmlelement e = make("note");
    EXPECT_EQ(e->refs(), 1);
    {
        Sxmlelement copy = e;
        EXPECT_EQ(e->refs(), 2);
        // A handle to the base type counts on the same object, so the total is three and not a
        // separate one.
        SMARTP<smartable> asBase = copy;
        EXPECT_EQ(e->refs(), 3);
    }
    EXPECT_EQ(e->refs(), 1);
    Sxmlelement& alias = e;
    // The alias makes both sides the same handle. With a count of 1, releasing the old target
    // before taking hold of the new one would destroy the element in between.
    e = alias;
    EXPECT_EQ(e->refs(), 1);

    Sxmlelement other = make("rest");
    Sxmlelement keep = other;
    e = other; // the old target (count 1) goes, the new one gains
    // Three handles: other, keep and e.
    EXPECT_EQ(other->refs(), 3);
}

TEST(ElementTree, ReleasingTheRootReleasesChildrenAndAttributes)
{
    Sxmlelement root = make("measure");
    Sxmlelement child = make("note");
    Sxmlattribute a = attr("number", "1");
    root->AddAttribute(a);
    root->Push(child);
    child->Push(make("pitch"));
    // One count for the local handle and one for the parent that holds the child.
    EXPECT_EQ(child->refs(), 2);
    EXPECT_EQ(a->refs(), 2);
    // Drops the last handle on the measure, which must give back its hold on the note and the
    // attribute. The note lives on through the local handle and keeps its pitch.
    root = nullptr;
    EXPECT_EQ(child->refs(), 1);
    EXPECT_EQ(a->refs(), 1);
    EXPECT_EQ(child->Size(), 1);
}

TEST(ElementTree, AttributesKeepOrderAndLookUpTheFirstOfAName)
{
    Sxmlelement e = make("note");
    // The result is the position of the new attribute, from zero; a repeated name is added and
    // does not replace the first.
    EXPECT_EQ(e->AddAttribute(attr("number", "3")), 0);
    EXPECT_EQ(e->AddAttribute(attr("number", "4")), 1);
    EXPECT_EQ(e->AddAttribute(attr("size", "x")), 2);
    EXPECT_EQ(e->GetAttributeValue("number"), "3");
    EXPECT_EQ(e->GetAttributeIntValue("number", 9), 3);
    // Names are compared with case.
    EXPECT_FALSE(e->GetAttribute("Number"));
    EXPECT_EQ(e->GetAttributeValue("absent"), "");
    EXPECT_EQ(e->GetAttributeIntValue("absent", 1), 1);
    EXPECT_EQ(e->GetAttributeLongValue("absent", 7L), 7L);
    EXPECT_FLOAT_EQ(e->GetAttributeFloatValue("absent", 1.5f), 1.5f);
    // Present but not a number: converted all the same.
    EXPECT_EQ(e->GetAttributeIntValue("size", 1), 0);
}

TEST(ElementTree, ValueConversionsFollowTheCLibrary)
{
    // Conversion skips leading blanks and stops at the first character that does not fit: "
    // 12abc" gives 12 and "2.5" as an integer gives 2. No digits give 0, and a number too large
    // for int ends at 2147483647.
    struct Case {
        const char* value;
        int asInt;
        float asFloat;
    } cases[] = {
        {"  12abc", 12, 12.0f}, {"abc", 0, 0.0f}, {"2.5", 2, 2.5f},
        {"-7", -7, -7.0f},      {"", 0, 0.0f},    {"99999999999", 2147483647, 99999999999.0f},
    };
    for (const Case& c : cases) {
        Sxmlelement e = make("duration");
        e->SetValue(c.value);
        EXPECT_EQ(e->ValueAsInt(), c.asInt) << c.value;
        EXPECT_FLOAT_EQ(e->ValueAsFloat(), c.asFloat) << c.value;
    }
}

TEST(ElementTree, EmptyMeansNoValueAndNoChildren)
{
    Sxmlelement e = make("step");
    EXPECT_TRUE(e->Empty());
    e->SetValue("C");
    EXPECT_FALSE(e->Empty());
    Sxmlelement p = make("pitch");
    // The pitch has no value of its own; the child alone makes it not empty.
    p->Push(make("step"));
    EXPECT_FALSE(p->Empty());
}

TEST(TreeIterator, VisitsDescendantsInPreOrderAndStaysInsideTheSubtree)
{
    Sxmlelement root = named("part", "root");
    Sxmlelement a = named("measure", "A");
    Sxmlelement b = named("measure", "B");
    a->Push(named("note", "A1"));
    a->Push(named("note", "A2"));
    // Index 1 is A2, the second child pushed, so A2a sits one level deeper and must come right
    // after A2 and before B.
    a->elements[1]->Push(named("pitch", "A2a"));
    root->Push(a);
    root->Push(b);
    EXPECT_EQ(walk(root), (std::vector<std::string>{"A", "A1", "A2", "A2a", "B"}));
    // A has a later sibling B, which its own walk never reaches.
    EXPECT_EQ(walk(a), (std::vector<std::string>{"A1", "A2", "A2a"}));
    EXPECT_EQ(b->Begin(), b->End());
}

TEST(TreeIterator, FindSkipsTheElementItselfAndGivesDefaultsWhenAbsent)
{
    Sxmlelement note = make("note");
    Sxmlelement inner = make("note");
    Sxmlelement duration = make("duration");
    duration->SetValue("48");
    inner->Push(duration);
    // The note is of the type sought, yet the search starts below it and so ends without a match.
    EXPECT_EQ(note->Find(k_note), note->End());
    EXPECT_EQ(note->GetIntValue(k_duration, -1), -1);
    note->Push(make("pitch"));
    note->Push(inner);
    auto it = note->Find(k_note);
    ASSERT_NE(it, note->End());
    // Compares addresses: the iterator must give the very element that was pushed, not a copy.
    EXPECT_EQ((*it).get(), inner.get());
    // The duration is a grandchild, inside the inner note, so the lookup covers the whole subtree
    // and not just the children.
    EXPECT_EQ(note->GetIntValue(k_duration, -1), 48);
    EXPECT_EQ(note->GetLongValue(k_duration, -1), 48);
    EXPECT_EQ(note->GetIntValue(k_voice, 5), 5);
}
