/*
 * Compares the markup written for a single meta event with the expected text, type by type. Types
 * with an element of their own go through Written, which also checks that the writer is left
 * balanced and with no attributes waiting. Legato is the exception and is tested apart: it writes
 * no element but leaves attributes in the writer, and the next element written picks them up.
 */
#include "model/export/MetaEventXml.h"
#include "framework/xmlwriter/XMLWriter.h"

#include "support/XmlMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::Markup;

// Builds one event and returns its markup. The two checks inside make it unfit for legato events,
// which leave attributes pending on purpose.
std::string Written(int type, const char* text, int v1, int v2, int v3)
{
    XMLWriter w;
    w.OpenInMemory();
    CMetaEvent e(type, CString(text), v1, v2, v3);
    WriteMetaEventXml(e, w);
    EXPECT_EQ(w.GetDepth(), 0);
    EXPECT_TRUE(w.GetPendingAttributes().IsEmpty());
    return Markup(w.GetText());
}

// For type 2 the letter comes from the low bits of the first value, not from the text: 65 is A,
// 0x7FFF0000 | 66 is still B, and 0x10000 leaves no character. For type 15 the third value picks
// the wedge, with 1 giving a crescendo and 0 or -3 a diminuendo.
TEST(MetaEventXml, ElementsByType)
{
    struct Case {
        int type;
        const char* text;
        int v1, v2, v3;
        const char* xml;
    } cases[] = {
        {0, "la", 0, 0, 0, R"(<lyric default-y="-80" number="1"><syllabic>single</syllabic><text>la</text></lyric>)"},
        {0, "a<b&c", 7, 7, 7,
         R"(<lyric default-y="-80" number="1"><syllabic>single</syllabic><text>a&lt;b&amp;c</text></lyric>)"},
        {2, "", 65, 0, 0, "<alfabeto>A</alfabeto>"},
        {2, "ignored", 0x7FFF0000 | 66, 0, 0, "<alfabeto>B</alfabeto>"},
        {2, "", 91, 0, 0, "<alfabeto>[</alfabeto>"},
        {2, "", 0x10000, 0, 0, "<alfabeto></alfabeto>"},
        {5, "Allemande", 0, 0, 0,
         R"(<direction placement="above"><direction-type><words default-y="26" font-size="9">Allemande</words></direction-type></direction>)"},
        {8, "6 4", 0, 0, 0,
         R"(<direction placement="above"><direction-type><words default-y="26" font-size="12" font-style="italic">6 4</words></direction-type></direction>)"},
        {15, "", 0, 0, 1,
         R"(<direction placement="above"><direction-type><wedge default-y="21" spread="0" type="crescendo"/></direction-type><h-steps>2</h-steps></direction>)"},
        {15, "", 5, 5, 0,
         R"(<direction placement="above"><direction-type><wedge default-y="21" spread="0" type="diminuendo"/></direction-type><h-steps>2</h-steps></direction>)"},
        {15, "", 0, 0, -3,
         R"(<direction placement="above"><direction-type><wedge default-y="21" spread="0" type="diminuendo"/></direction-type><h-steps>2</h-steps></direction>)"},
        {18, "", 0, 0, 0, R"(<notations><fermata type="upright"/></notations>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Written(c.type, c.text, c.v1, c.v2, c.v3), c.xml);
    }
}

TEST(MetaEventXml, OtherTypesWriteNothing)
{
    for (int type : {1, 3, 4, 7, 9, 10, 12, 14, 16, 17, 19, 34, 36, 48, 50, 255}) {
        SCOPED_TRACE(type);
        // The text and all three values are filled in, so an empty result can only be due to the
        // type.
        EXPECT_EQ(Written(type, "text", 65, 1, 1), "");
    }
}

TEST(MetaEventXml, LegatoLeavesItsAttributesForTheNextElement)
{
    struct Case {
        // Unsigned because 0xF0000001 does not fit a signed int; it is cast when the event is
        // built. In 0x0A850000 the low half of the top byte is A, hence wavy, and 0x85 is the sign
        // bit plus 5, hence -5.
        unsigned v1;
        int v2;
        const char* next;
    } cases[] = {
        {0u, 0, R"(<note line-style="straight" vertical_steps="0" horizontal_steps="0" curvature="0"/>)"},
        // Bits 24-27 make the line wavy; byte 2 is sign and magnitude.
        {0x0A850000u, 12, R"(<note line-style="wavy" vertical_steps="-5" horizontal_steps="1" curvature="12"/>)"},
        {0x00050000u, -4, R"(<note line-style="straight" vertical_steps="5" horizontal_steps="1" curvature="-4"/>)"},
        // Bits above 27 do not make it wavy.
        {0xF0000001u, 1, R"(<note line-style="straight" vertical_steps="0" horizontal_steps="1" curvature="1"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        XMLWriter w;
        w.OpenInMemory();
        CMetaEvent e(MetaType::Legato, CString(), static_cast<int>(c.v1), c.v2, 0);
        WriteMetaEventXml(e, w);
        EXPECT_EQ(Markup(w.GetText()), "");
        EXPECT_EQ(w.GetPendingAttributes().GetSize(), 4);
        // Any element will do here. It must be written after the event, since its start tag is
        // what takes up the four waiting attributes.
        w.WriteEmptyElement(u"note");
        EXPECT_EQ(Markup(w.GetText()), c.next);
    }
}

} // namespace
