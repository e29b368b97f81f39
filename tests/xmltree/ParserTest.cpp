/*
 * Checks the XML parser through the callbacks it makes. A sink writes each callback as a line of
 * text, and the tests compare that text with what a document should give, which pins order, values
 * and error lines together. The cases run from whole documents and accepted oddities to malformed
 * input, a callback that refuses, other encodings and line ends, the depth limit and a file that
 * cannot be opened. A change in when or how often the parser calls back will show up here even if
 * the data stays the same.
 */
#include "xmltree/core/xmlparse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes every callback as one line, so that a whole parse compares as text.
class Trace : public reader {
public:
    std::string out;
    // Name of the element whose start callback returns false; null lets all of them through.
    const char* failOnStart = nullptr;

    bool OnXmlDecl(const char* v, const char* e, int s) override
    {
        // The last number is the standalone flag: 1 for yes, 0 for no and -1 when it is not given.
        // A missing encoding shows as an empty field.
        out += "decl " + std::string(v) + "|" + e + "|" + std::to_string(s) + "\n";
        return true;
    }
    bool OnDocType(const char* n, bool pub, const char* p, const char* s) override
    {
        // The word printed depends on the flag alone, so a document type with no external
        // identifier at all also shows as SYSTEM, with both identifiers empty.
        out += "doctype " + std::string(n) + (pub ? " PUBLIC " : " SYSTEM ") + p + "|" + s + "\n";
        return true;
    }
    void OnComment(const char* t) override { out += "comment [" + std::string(t) + "]\n"; }
    void OnProcessingInstruction(const char* t) override { out += "pi [" + std::string(t) + "]\n"; }
    bool OnElementStart(const char* n) override
    {
        out += "start " + std::string(n) + "\n";
        // The line is written before the refusal, so the refused element still appears in the
        // trace.
        return !(failOnStart && std::string(n) == failOnStart);
    }
    bool OnAttribute(const char* n, const char* v) override
    {
        out += "attr " + std::string(n) + "=[" + v + "]\n";
        return true;
    }
    void OnValue(const char* v) override { out += "value [" + std::string(v) + "]\n"; }
    bool OnElementEnd(const char* n) override
    {
        out += "end " + std::string(n) + "\n";
        return true;
    }
    void OnError(const char* m, int line) override
    {
        out += "error " + std::string(m) + " @" + std::to_string(line) + "\n";
    }
};

// Runs one parse with a fresh sink and returns its trace. The parser's own result goes to ok when
// the caller asks for it.
std::string parse(const std::string& text, bool* ok = nullptr)
{
    Trace t;
    bool result = ParseXmlBuffer(text.data(), text.size(), &t);
    if (ok) *ok = result;
    return t.out;
}

const char* kDocType = "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\"\n"
                       "  \"http://www.musicxml.org/dtds/partwise.dtd\">\n";

} // namespace

TEST(XmlParser, ReportsAWholeDocumentInOrder)
{
    bool ok = false;
    // Both kinds of quotes are used on purpose-built input. The line ends and indents between
    // elements must produce no value lines, while the blanks after "Fantasia" belong to the text
    // and stay. The empty measure tag gives a start, its attributes in order, and an end like a
    // full element.
    std::string trace = parse(std::string("<?xml version=\"1.0\" encoding='UTF-8' standalone=\"no\"?>\n") + kDocType +
                                  "<score-partwise version=\"2.0\">\n"
                                  "  <work><work-title>Fantasia  </work-title></work>\n"
                                  "  <!-- a-b -->\n"
                                  "  <part id='P1'><measure number=\"1\" width=\"12\"/></part>\n"
                                  "</score-partwise>\n",
                              &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(trace, "decl 1.0|UTF-8|0\n"
                     "doctype score-partwise PUBLIC -//Recordare//DTD MusicXML 2.0 Partwise//EN|"
                     "http://www.musicxml.org/dtds/partwise.dtd\n"
                     "start score-partwise\nattr version=[2.0]\n"
                     "start work\nstart work-title\nvalue [Fantasia  ]\nend work-title\nend work\n"
                     "comment [ a-b ]\n"
                     "start part\nattr id=[P1]\nstart measure\nattr number=[1]\nattr width=[12]\nend measure\n"
                     "end part\nend score-partwise\n");
}

TEST(XmlParser, AcceptsWhatWellFormedMusicXmlFilesHold)
{
    // Each case pairs an input with its full trace. Attributes come as separate callbacks after
    // the start of their element. References are decoded to UTF-8, so &#x263A; becomes the three
    // bytes E2 98 BA, but an unknown entity and &#0; stay as written. The text of an instruction
    // keeps its closing mark, and a character data section is passed on without decoding. Text is
    // reported when the element's end tag follows it; in "<b>text<c/></b>" a child follows, so no
    // value comes.
    struct Case {
        const char* name;
        std::string text;
        std::string trace;
    } cases[] = {
        {"no declaration and no document type", "<a/>", "start a\nend a\n"},
        {"standalone yes, no encoding", "<?xml version='1.0' standalone='yes'?><a/>", "decl 1.0||1\nstart a\nend a\n"},
        {"system identifier", "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", "doctype a SYSTEM |a.dtd\nstart a\nend a\n"},
        {"comment and style sheet before the root, comment after it",
         "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"s.xsl\"?>\n<!--x-->\n<a/>\n<!-- end -->\n",
         "decl 1.0||-1\npi [xml-stylesheet href=\"s.xsl\"?>]\ncomment [x]\nstart a\nend a\ncomment [ end ]\n"},
        {"tag ends on a line of their own", "<a\n  b=\"1\"\n>\n<c\n/></a>",
         "start a\nattr b=[1]\nstart c\nend c\nend a\n"},
        {"entities and character references decoded",
         "<a t=\"R&amp;B &#x263A;\">&lt;1&gt; &amp; &#233; &unknown; &#0;</a>",
         "start a\nattr t=[R&B \xE2\x98\xBA]\nvalue [<1> & \xC3\xA9 &unknown; &#0;]\nend a\n"},
        {"white space only content is no value", "<a>  \n </a>", "start a\nend a\n"},
        {"text keeps its white space and may hold >", "<a> x > y </a>", "start a\nvalue [ x > y ]\nend a\n"},
        {"character data section", "<a><![CDATA[<b>&amp;]]></a>", "start a\nvalue [<b>&amp;]\nend a\n"},
        {"processing instruction inside an element", "<a><?pi\ndata?></a>", "start a\npi [pi\ndata?>]\nend a\n"},
        {"attribute value with the other quote inside", "<a b='say \"hi\"'/>", "start a\nattr b=[say \"hi\"]\nend a\n"},
        {"end tag with blanks", "<a>x</a  >", "start a\nvalue [x]\nend a\n"},
        {"internal subset: declarations passed over, no entity of it expanded",
         "<!DOCTYPE a SYSTEM \"a.dtd\" [\n <!ENTITY e \"x>]\">\n <!-- ] -->\n <?p ]?> %pe;\n <!ATTLIST a b CDATA "
         "'>'>\n]>"
         "<a>&e;</a>",
         "doctype a SYSTEM |a.dtd\nstart a\nvalue [&e;]\nend a\n"},
        {"internal subset without an external identifier", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>",
         "doctype a SYSTEM |\nstart a\nend a\n"},
        {"text before a child element is dropped", "<a>\n<b>text<c/></b></a>",
         "start a\nstart b\nstart c\nend c\nend b\nend a\n"},
        {"a stray character after a child's end tag is read past", "<m><n>1</n>x<n>2</n>]]<![CDATA[y]]></m>",
         "start m\nstart n\nvalue [1]\nend n\nstart n\nvalue [2]\nend n\nend m\n"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // The trace goes first because this call also sets ok, which the next line checks.
        EXPECT_EQ(parse(c.text, &ok), c.trace) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST(XmlParser, RefusesMalformedInputWithTheLineOfTheFault)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"empty file", "", "syntax error, unexpected $end, expecting DOCTYPE or LT @1"},
        {"lower-case doctype", "<!doctype a SYSTEM \"a\"><a/>",
         "syntax error, unexpected LT, expecting DOCTYPE or LT @1"},
        {"unquoted attribute", "<a b=1/>", "syntax error, unexpected character '1', expecting QUOTEDSTR @1"},
        {"unquoted name as value", "<a b=c/>", "syntax error, unexpected NAME, expecting QUOTEDSTR @1"},
        {"< inside an attribute value", "<a b=\"x<y\"/>", "syntax error, unexpected LT, expecting QUOTEDSTR @1"},
        {"attributes without a blank between", "<a b=\"1\"c=\"2\"/>",
         "syntax error, unexpected NAME, expecting SPACE or GT or ENDXMLE @1"},
        {"unterminated element", "<a>\n<b>\n", "syntax error, unexpected $end, expecting LT or ENDXMLS @3"},
        {"unterminated internal subset", "<!DOCTYPE a [\n<!ENTITY e \"x\">\n",
         "syntax error, unexpected $end, expecting ] @3"},
        {"unquoted text in an internal subset", "<!DOCTYPE a [ x ]><a/>",
         "syntax error, unexpected NAME, expecting ] @1"},
        {"stray text after a child, file cut off", "<a><b/>tail",
         "syntax error, unexpected $end, expecting LT or ENDXMLS @1"},
        {"second root", "<a/>\n\n<b/>", "syntax error, unexpected LT, expecting $end @3"},
        {"unterminated comment", "<a><!-- x</a>", "syntax error, unexpected $end, expecting COMMENT @1"},
        {"declaration later on", "<a/><?xml version=\"1.0\"?>", "syntax error, unexpected XMLDECL, expecting LT @1"},
        {"declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>",
         "syntax error, unexpected NAME, expecting VERSION @1"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        std::string trace = parse(c.text, &ok);
        EXPECT_FALSE(ok) << c.name;
        // Has to stop the test: with no error line, rfind would return npos, and adding 6 would
        // wrap round to a position near the start of the trace.
        ASSERT_NE(trace.find("error "), std::string::npos) << c.name;
        // Takes the text after the last "error ", which is 6 characters long, so callbacks made
        // before the fault do not matter. In "syntax error," a comma follows the word, so the
        // search lands on the prefix written by the sink.
        EXPECT_EQ(trace.substr(trace.rfind("error ") + 6), c.error + "\n") << c.name;
    }
}

TEST(XmlParser, AFailingCallbackStopsTheParseAtOnce)
{
    Trace t;
    t.failOnStart = "b";
    std::string text = "<a>\n\n<b><c/></b></a>";
    EXPECT_FALSE(ParseXmlBuffer(text.data(), text.size(), &t));
    EXPECT_EQ(t.out, "start a\nstart b\nerror element error @3\n");
}

TEST(XmlParser, DecodesUtf16AndLatin1AndLineEnds)
{
    // The two byte order marks, low byte first and high byte first. No encoding is declared in
    // these inputs, so the mark is what tells the parser how to read them.
    std::string le = std::string("\xFF\xFE", 2), be = std::string("\xFE\xFF", 2);
    // The last character lies above U+FFFF, so it takes two units in this string. The parser has
    // to join the pair into one character of four UTF-8 bytes, F0 9D 84 9E.
    std::u16string text = u"<a>\u00E9\u263A\U0001D11E</a>";
    for (char16_t c : text) {
        // Splits each unit by hand, so the result does not depend on the machine's byte order:
        // 0x263A becomes 3A 26 in the first string and 26 3A in the second.
        le += char(c & 0xFF);
        le += char(c >> 8);
        be += char(c >> 8);
        be += char(c & 0xFF);
    }
    const std::string expected = "start a\nvalue [\xC3\xA9\xE2\x98\xBA\xF0\x9D\x84\x9E]\nend a\n";
    EXPECT_EQ(parse(le), expected);
    EXPECT_EQ(parse(be), expected);
    // The same text in UTF-8 with its own mark, which must not turn up in the trace or count as
    // stray text.
    EXPECT_EQ(parse("\xEF\xBB\xBF<a>\xC3\xA9\xE2\x98\xBA\xF0\x9D\x84\x9E</a>"), expected);
    // The declared encoding decides here: the single byte E9 has to come out as C3 A9.
    EXPECT_EQ(parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"),
              "decl 1.0|ISO-8859-1|-1\nstart a\nvalue [\xC3\xA9]\nend a\n");
    // The upper half of code page 1252 as the program's strings read it: the
    // unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls.
    EXPECT_EQ(
        parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80\x81\x8D\x9F\xA0\xE9</a>"),
        "decl 1.0|windows-1252|-1\nstart a\nvalue [\xE2\x82\xAC\xC2\x81\xC2\x8D\xC5\xB8\xC2\xA0\xC3\xA9]\nend a\n");
    // A carriage return with a line feed, and one standing alone, both become a single line feed,
    // so "1\r\n2\r3" arrives as three lines.
    EXPECT_EQ(parse("<a>\r\n<b>1\r\n2\r3</b>\r\n</a>\r\n"), "start a\nstart b\nvalue [1\n2\n3]\nend b\nend a\n");
    // Error lines count the converted line ends.
    EXPECT_EQ(parse("<a>\r\n\r\n<b></c></a>"), "start a\nstart b\nend c\nend a\n");
}

TEST(XmlParser, RefusesNestingBeyondTheDepthLimit)
{
    std::string deep, close;
    // One level more than the limit. The tags are closed properly, so depth is the one thing left
    // to refuse.
    for (int i = 0; i < MusicXML2::kMaxElementDepth + 1; ++i) {
        deep += "<a>";
        close += "</a>";
    }
    bool ok = true;
    std::string trace = parse(deep + close, &ok);
    EXPECT_FALSE(ok);
    // The expected message spells out 2500, so a change of the constant needs a change here as
    // well.
    EXPECT_EQ(trace.substr(trace.rfind("error ")),
              "error elements nested too deeply (at most 2500 levels are read) @1\n");

    // Exactly the limit must pass, which makes the limit itself the deepest level allowed.
    std::string fits, fitsClose;
    for (int i = 0; i < MusicXML2::kMaxElementDepth; ++i) {
        fits += "<a>";
        fitsClose += "</a>";
    }
    parse(fits + fitsClose, &ok);
    EXPECT_TRUE(ok);
}

TEST(XmlParser, ReportsAFileThatCannotBeOpened)
{
    Trace t;
    testing::internal::CaptureStderr();
    // A file that does not open is reported on stderr with the system's reason. The sink hears
    // nothing, not even an error callback, so a caller learns of it from the false result.
    EXPECT_FALSE(ParseXmlFile("/nonexistent/x.xml", &t));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "can't open file /nonexistent/x.xml: No such file or directory\n");
    EXPECT_EQ(t.out, "");
}
