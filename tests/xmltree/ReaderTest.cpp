/*
 * Feeds XML text and files to xmlreader and checks the typed tree, the declaration, the document
 * type and the exact messages. Most tests go through read(), which parses a string with a new
 * reader and captures standard error around it, so that a warning and a refusal can both be
 * compared word for word. The tests of ReadFile call the reader directly, and the last one
 * overrides its error hook to collect the messages.
 */
#include "xmltree/core/xmlreader.h"
#include "xmltree/elements/factory.h"

#include "support/OddInputs.h"

#include <gtest/gtest.h>

#include <string>

using namespace MusicXML2;

namespace {

// A refused text leaves file null and the reason in errors; a text read with warnings sets both,
// so tests have to look at each.
struct Read {
    SXMLFile file;
    std::string errors;
};

Read read(const std::string& text)
{
    xmlreader r;
    // Capture starts before the parse and is ended after it on the one path through here.
    // Googletest allows only one capture of standard error at a time, so a caller must not have
    // its own running.
    testing::internal::CaptureStderr();
    Read out;
    out.file = r.ReadBuffer(text.data(), text.size());
    out.errors = testing::internal::GetCapturedStderr();
    return out;
}

} // namespace

TEST(XmlReader, BuildsTheTypedTreeWithDeclarationAndDocumentType)
{
    Read r = read("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\" "
                  "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                  "<score-partwise>\n"
                  "  <part id=\"P1\">\n"
                  "    <measure number=\"1\" number=\"2\">\n"
                  "      <note><pitch><step>C</step></pitch><duration>4</duration></note>\n"
                  "      <!-- two -->\n"
                  "      <clef/>\n"
                  "    </measure>\n"
                  "  </part>\n"
                  "</score-partwise>\n");
    ASSERT_TRUE(r.file) << r.errors;
    EXPECT_EQ(r.errors, "");
    ASSERT_NE(r.file->getXMLDecl(), nullptr);
    EXPECT_EQ(r.file->getXMLDecl()->getVersion(), "1.0");
    EXPECT_EQ(r.file->getXMLDecl()->getEncoding(), "UTF-8");
    EXPECT_EQ(r.file->getXMLDecl()->getStandalone(), 1);
    ASSERT_NE(r.file->getDocType(), nullptr);
    EXPECT_EQ(r.file->getDocType()->getStartElement(), "score-partwise");
    EXPECT_TRUE(r.file->getDocType()->getPublic());
    EXPECT_EQ(r.file->getDocType()->getPubLit(), "-//Recordare//DTD MusicXML 2.0 Partwise//EN");
    EXPECT_EQ(r.file->getDocType()->getSysLit(), "http://www.musicxml.org/dtds/partwise.dtd");

    Sxmlelement root = r.file->Elements();
    EXPECT_EQ(root->getType(), k_score_partwise);
    Sxmlelement measure = root->elements[0]->elements[0];
    EXPECT_EQ(measure->getType(), k_measure);
    // The measure carries number twice, as 1 and as 2. Both attributes are kept, and the lookup by
    // name gives the first.
    ASSERT_EQ(measure->attributes().size(), 2u);
    EXPECT_EQ(measure->GetAttributeIntValue("number", 0), 1);
    // The three children are the note, the comment and the clef: the line breaks and indentation
    // between them make no nodes.
    ASSERT_EQ(measure->Size(), 3);
    EXPECT_EQ(measure->elements[0]->getType(), k_note);
    EXPECT_EQ(measure->elements[1]->getType(), k_comment);
    EXPECT_EQ(measure->elements[1]->getValue(), " two ");
    EXPECT_EQ(measure->elements[2]->getType(), k_clef);
    EXPECT_TRUE(measure->elements[2]->Empty());
    // The duration sits inside the note, not directly under the measure, so this lookup has to
    // search deeper than the children.
    EXPECT_EQ(measure->GetIntValue(k_duration, 0), 4);
    EXPECT_EQ((*root->Find(k_step))->getValue(), "C");
}

TEST(XmlReader, ReadsAFileWithoutDocumentTypeOrDeclaration)
{
    Read r = read("<score-partwise version=\"4.0\"><part-list/></score-partwise>");
    ASSERT_TRUE(r.file) << r.errors;
    EXPECT_EQ(r.file->getXMLDecl(), nullptr);
    EXPECT_EQ(r.file->getDocType(), nullptr);
    EXPECT_EQ(r.file->Elements()->getType(), k_score_partwise);
}

TEST(XmlReader, KeepsUnknownElementsAsPlainElementsWithAWarning)
{
    Read r = read("<note>\n<symbol size=\"2\">segno</symbol>\n<rest/></note>");
    ASSERT_TRUE(r.file);
    EXPECT_EQ(r.errors, "Sxmlelement factory::create called with unknown element \"symbol\"\n");
    Sxmlelement note = r.file->Elements();
    ASSERT_EQ(note->Size(), 2);
    Sxmlelement symbol = note->elements[0];
    // Type 0 marks an element whose name the factory does not know. Its name, text and attributes
    // are still kept, so only the typed class is lost.
    EXPECT_EQ(symbol->getType(), 0);
    EXPECT_EQ(symbol->getName(), "symbol");
    EXPECT_EQ(symbol->getValue(), "segno");
    EXPECT_EQ(symbol->GetAttributeIntValue("size", 0), 2);
    EXPECT_EQ(note->elements[1]->getType(), k_rest);
}

TEST(XmlReader, WarnsOfAnUnknownNameOnceAndOfAFewNamesOnly)
{
    const std::string warning = "Sxmlelement factory::create called with unknown element ";
    // Five of the six children have unknown names, but there are only two distinct ones. Each is
    // reported once, in order of first appearance, and the repeats stay in the tree.
    Read repeated = read("<note><symbol/><glyph/><symbol/><rest/><symbol/><glyph/></note>");
    ASSERT_TRUE(repeated.file);
    EXPECT_EQ(repeated.errors, warning + "\"symbol\"\n" + warning + "\"glyph\"\n");
    EXPECT_EQ(repeated.file->Elements()->Size(), 6);

    std::string many = "<note>", expected;
    // Thirty different unknown names give warnings for the first ten, x0 to x9. The limit is on
    // messages only: all thirty elements are kept.
    for (int k = 0; k < 30; ++k) {
        many += "<x" + std::to_string(k) + "/>";
        if (k < 10) expected += warning + "\"x" + std::to_string(k) + "\"\n";
    }
    Read capped = read(many + "</note>");
    ASSERT_TRUE(capped.file);
    EXPECT_EQ(capped.errors, expected);
    EXPECT_EQ(capped.file->Elements()->Size(), 30);
    // Each read starts afresh.
    EXPECT_EQ(read("<note><symbol/></note>").errors, warning + "\"symbol\"\n");
}

TEST(XmlReader, DropsCommentsOutsideTheRootElement)
{
    // The instruction before the root goes the same way as the comments around it, while the
    // comment inside the note stays as its only child.
    Read r = read("<!-- before -->\n<?pi x?>\n<note><!--in--></note>\n<!-- after -->\n");
    ASSERT_TRUE(r.file) << r.errors;
    Sxmlelement note = r.file->Elements();
    EXPECT_EQ(note->getType(), k_note);
    ASSERT_EQ(note->Size(), 1);
    EXPECT_EQ(note->elements[0]->getValue(), "in");
}

TEST(XmlReader, YieldsNothingForAFaultyFileAndSaysWhere)
{
    Read mismatch = read("<part>\n<measure>\n</note>\n</part>");
    EXPECT_FALSE(mismatch.file);
    EXPECT_EQ(mismatch.errors, "end element error on line 3\n");

    // The parser stops at the unquoted 1 on the second line, since an attribute value has to be a
    // quoted string.
    Read syntax = read("<part>\n<measure number=1/></part>");
    EXPECT_FALSE(syntax.file);
    EXPECT_EQ(syntax.errors, "syntax error, unexpected character '1', expecting QUOTEDSTR on line 2\n");

    // A comment alone is no document: without a root element there is no file to return.
    Read onlyComment = read("<!-- nothing else -->");
    EXPECT_FALSE(onlyComment.file);

    xmlreader r;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.ReadFile("/nonexistent/score.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "can't open file /nonexistent/score.xml: No such file or directory\n");
}

// The program's import reads through ReadFile: a pipe, a device, a folder or
// a huge file is refused before anything is read.
TEST(XmlReader, RefusesWhatIsNotAPlainFileOfAScoresSize)
{
    // Takes the messages in place of the base class's hook, so that the test can check that each
    // refusal is reported exactly once.
    class keeping : public xmlreader {
    public:
        std::vector<std::string> messages;
        void OnFileError(const std::string& message) override { messages.push_back(message); }
    };
    for (const fixtures::Input& in : fixtures::Inputs("xmltree-reader")) {
        keeping r;
        EXPECT_FALSE(r.ReadFile(in.path.c_str())) << in.name;
        ASSERT_EQ(r.messages.size(), 1u) << in.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the reason may stand anywhere in the message.
        EXPECT_EQ(r.messages[0].rfind("can't open file " + in.path + ": ", 0), 0u) << r.messages[0];
        EXPECT_NE(r.messages[0].find(in.reason), std::string::npos) << r.messages[0];
    }
}
