/*
 * Pins down the exact bytes the XML writer produces, first in memory and then in files. Attributes
 * are collected before a tag and go out with the next start tag or empty element, while a stack of
 * open elements sets the indentation and checks the closing labels. The escaping tests cover text
 * and attribute values separately, since their rules differ. The file tests check closing, failed
 * opens and failed writes, and use xmllint as an independent reader where it is installed.
 */
#include "framework/xmlwriter/XMLWriter.h"

#include "support/XmlLint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Output in memory and in files starts with this line, so the expected texts are built on it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

TEST(XMLWriterLayout, StartTagsEmptyElementsAndCloses)
{
    XMLWriter w;
    w.OpenInMemory();
    // Attributes may come before any element is open. They wait in order, and the next start tag
    // takes both.
    w.AddIntAttribute(u"size", 2);
    w.AddAttribute(u"class", u"Italian Baroque");
    w.OpenElement(u"alfabeto");
    // The alfabeto tag has already been written, so this attribute goes to the empty element that
    // follows.
    w.AddAttribute(u"face", u"Arial");
    w.WriteEmptyElement(u"alfabeto-font");
    w.OpenElementWithAttribute(u"alfabeto-chord", u"identifier", u"A");
    w.WriteEmptyElement(u"string");
    w.CloseElement(u"alfabeto-chord");
    w.WriteElement(u"name", u"x");
    w.WriteIntElement(u"count", -7);
    w.CloseElement(u"alfabeto");
    // A start tag is left without a line break. A nested OpenElement adds the break first, but an
    // empty element does not, so alfabeto-font stands on its parent's line and a blank line
    // follows it. Empty elements are indented by the number of open elements, other elements by
    // one more: with two open, string gets two tabs.
    EXPECT_EQ(w.GetText(), kDeclaration + "\t<alfabeto size=\"2\" class=\"Italian Baroque\" >"
                                          "\t<alfabeto-font face=\"Arial\"  />\n"
                                          "\n\t\t<alfabeto-chord identifier=\"A\" >"
                                          "\t\t<string  />\n"
                                          // an empty element leaves the start tag "open": no indent
                                          "</alfabeto-chord>\n"
                                          "\t\t<name>x</name>\n"
                                          "\t\t<count>-7</count>\n"
                                          "\t</alfabeto>\n");
    // After the last close the stack is empty and no attribute is left waiting for a later tag.
    EXPECT_EQ(w.GetDepth(), 0);
    EXPECT_EQ(w.GetLastClosed(), CString("alfabeto"));
    EXPECT_TRUE(w.GetPendingAttributes().IsEmpty());
}

TEST(XMLWriterLayout, ClosingChecks)
{
    XMLWriter w;
    w.OpenInMemory();
    // Closing with nothing open writes an XML comment in place of an end tag.
    w.CloseElement(u"score");
    EXPECT_EQ(w.GetText(), kDeclaration + "<!--Error in closing node list sequence: stack empty!-->");

    XMLWriter m;
    m.OpenInMemory();
    m.OpenElement(u"part");
    m.OpenElement(u"measure");
    // The label given to CloseElement is only a check. The mismatch is noted in a comment, yet
    // measure, the element really open, is closed under its own name. Without a label, as in the
    // next call, there is no check.
    m.CloseElement(u"note");
    m.CloseElement();
    EXPECT_EQ(m.GetText(), kDeclaration + "\t<part>\n\t\t<measure>"
                                          "\n<!-- Mismatched closing labels: measure #Expecting note-->\n"
                                          "</measure>\n"
                                          "\t</part>\n");
}

TEST(XMLWriterLayout, CloseAllAndWordsDirection)
{
    XMLWriter w(u"MusicXML");
    EXPECT_TRUE(w.IsFormat(u"MusicXML"));
    EXPECT_FALSE(w.IsFormat(u"CorvinTabXML"));
    w.OpenInMemory();
    w.OpenElement(u"measure");
    // The empty last argument leaves out the font-style attribute, as the first words element in
    // the expected text shows.
    w.WriteWordsDirection(u"Fine", u"above", 26, 9, u"");
    w.WriteWordsDirection(u"6", u"below", 26, 12, u"italic");
    // Raw text goes out as it is, with no escaping, indentation or line break.
    w.WriteRaw("<!-- raw -->");
    w.CloseAllElements();
    EXPECT_EQ(w.GetText(), kDeclaration +
                               "\t<measure>\n"
                               "\t\t<direction placement=\"above\" >\n"
                               "\t\t\t<direction-type>\n"
                               "\t\t\t\t<words default-y=\"26\" font-size=\"9\" >Fine</words>\n"
                               "\t\t\t</direction-type>\n"
                               "\t\t</direction>\n"
                               "\t\t<direction placement=\"below\" >\n"
                               "\t\t\t<direction-type>\n"
                               "\t\t\t\t<words default-y=\"26\" font-size=\"12\" font-style=\"italic\" >6</words>\n"
                               "\t\t\t</direction-type>\n"
                               "\t\t</direction>\n"
                               "<!-- raw -->"
                               "\t</measure>\n");
}

TEST(XMLWriterEscaping, TextAndAttributeValues)
{
    struct Case {
        const char16_t* input;
        const char* text;
        const char* attribute;
    };
    // Text loses its leading white space but keeps the trailing, and each CR or LF in it becomes a
    // space, so "\r\n" gives two. In attributes tabs and line breaks become character references,
    // because an XML reader turns literal ones into spaces. Control characters that XML 1.0
    // forbids are dropped, as are U+FFFE and U+FFFF, while half a surrogate pair becomes U+FFFD.
    const Case cases[] = {
        {u"plain", "plain", "plain"},
        {u"Tom & Jerry", "Tom &amp; Jerry", "Tom &amp; Jerry"},
        {u"<b>\"q\"</b>", "&lt;b&gt;&quot;q&quot;&lt;/b&gt;", "&lt;b&gt;&quot;q&quot;&lt;/b&gt;"},
        {u"a'b", "a'b", "a'b"},
        {u"  lead and trail  ", "lead and trail  ", "  lead and trail  "},
        {u"line\r\nbreak", "line  break", "line&#13;&#10;break"},
        {u"\r\n x", "x", "&#13;&#10; x"},
        {u"tab\there", "tab\there", "tab&#9;here"},
        {u"bell\x07 gone\x1F", "bell gone", "bell gone"},
        {u"Caf\u00e9 \u039b\u03cd\u03c1\u03b1 \u7434", "Caf\xc3\xa9 \xce\x9b\xcf\x8d\xcf\x81\xce\xb1 \xe7\x90\xb4",
         "Caf\xc3\xa9 \xce\x9b\xcf\x8d\xcf\x81\xce\xb1 \xe7\x90\xb4"},
        {u"\U0001D11E clef", "\xf0\x9d\x84\x9e clef", "\xf0\x9d\x84\x9e clef"},
        {u"lone \xD834 half", "lone \xef\xbf\xbd half", "lone \xef\xbf\xbd half"},
        {u"\xFFFE\xFFFF", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.input));
        EXPECT_EQ(XMLWriter::EscapeText(CString(c.input)), c.text);
        EXPECT_EQ(XMLWriter::EscapeAttribute(CString(c.input)), c.attribute);
    }
}

TEST(XMLWriterEscaping, ElementsCarryEscapedValues)
{
    XMLWriter w;
    w.OpenInMemory();
    w.AddAttribute(u"name", u"Lute & \"Theorbo\" <G>");
    w.WriteEmptyElement(u"instrument");
    w.WriteElement(u"title", u"  Pi\u00e8ces & <Suites>");
    // The literal is split after \xa8 because the "ce" of "ces" would otherwise be read as more
    // hex digits of the escape.
    EXPECT_EQ(w.GetText(), kDeclaration + "<instrument name=\"Lute &amp; &quot;Theorbo&quot; &lt;G&gt;\"  />\n"
                                          "\t<title>Pi\xc3\xa8"
                                          "ces &amp; &lt;Suites&gt;</title>\n");
}

TEST(XMLWriterFont, FontElement)
{
    XMLWriter w;
    w.OpenInMemory();
    XMLFontInfo font;
    font.face = u"Times & Co";
    font.size = 12;
    font.weight = u"bold";
    font.italic = true;
    font.charset = u"ANSI";
    font.family = u"Roman";
    // Three different values show the order: red comes first in "#123456", so swapped channels
    // would fail.
    font.color = RGB(0x12, 0x34, 0x56);
    w.WriteFontElement(u"tab-font", font);
    EXPECT_EQ(w.GetText(), kDeclaration + "<tab-font face=\"Times &amp; Co\" size=\"12\" weight=\"bold\" "
                                          "style=\"italic\" charset=\"ANSI\" family=\"Roman\" color=\"#123456\"  />\n");
}

// Binary mode keeps the line ends as they are in the file, so the comparison is byte for byte.
std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(XMLWriterFile, OpenWriteAndClose)
{
    const auto dir = std::filesystem::path(CORVIN_BUILD_DIR) / "xmlwriter-test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "out.xml";
    {
        // The inner block ends the writer's life before the file is read, as output may still be
        // buffered until then.
        XMLWriter w;
        ASSERT_TRUE(w.Open(path.string()));
        w.OpenElement(u"root");
        w.WriteElement(u"item", u"1");
        w.CloseElement(u"root");
    } // the destructor closes the file
    EXPECT_EQ(ReadFile(path), kDeclaration + "\t<root>\n\t\t<item>1</item>\n\t</root>\n");

    XMLWriter bad;
    // Opening does not create missing folders, which the last check of this test confirms.
    EXPECT_FALSE(bad.Open((dir / "no-such-folder" / "x.xml").string()));
    EXPECT_FALSE(bad.Open("/nonexistent-folder/x.xml"));
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(XMLWriterFile, LargeOutputIsWrittenWhole)
{
    const auto path = std::filesystem::path(CORVIN_BUILD_DIR) / "xmlwriter-test" / "large.xml";
    std::filesystem::create_directories(path.parent_path());
    XMLWriter w;
    ASSERT_TRUE(w.Open(path.string()));
    w.OpenElement(u"list");
    // Makes nearly 289,000 bytes, enough to fill an ordinary stream buffer many times over.
    for (int i = 0; i < 20000; ++i) w.WriteIntElement(u"n", i);
    w.CloseElement(u"list");
    EXPECT_TRUE(w.Close());
    const std::string text = ReadFile(path);
    // The last number directly before the closing tag shows that the end of the file was written.
    EXPECT_NE(text.find("\t\t<n>19999</n>\n\t</list>\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind(kDeclaration, 0), 0u);
    if (XmlLintAvailable()) {
        EXPECT_TRUE(XmlLintAccepts(path.string())) << XmlLintMessage();
    }
}

TEST(XMLWriterFile, AFullDeviceIsReportedOnClose)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    XMLWriter w;
    // On Linux this device opens normally but fails each write for lack of space. Such a short
    // text may stay in the buffer until the flush, so the result of Close is where the caller
    // learns of the loss.
    ASSERT_TRUE(w.Open("/dev/full"));
    w.WriteElement(u"a", u"b");
    EXPECT_FALSE(w.Close());
}

// No character is lost: a reader gets back every one.
TEST(XMLWriterFile, EveryCharacterReadsBack)
{
    if (!XmlLintAvailable()) GTEST_SKIP() << "xmllint is not installed";
    const auto path = std::filesystem::path(CORVIN_BUILD_DIR) / "xmlwriter-test" / "characters.xml";
    std::filesystem::create_directories(path.parent_path());
    XMLWriter w;
    ASSERT_TRUE(w.Open(path.string()));
    w.AddAttribute(u"name", u"Pi\u00e8ces \u039b\u03cd\u03c1\u03b1");
    w.OpenElement(u"root");
    w.WriteElement(u"text", u"Caf\u00e9 \u00ff \u7434 \U0001D11E");
    w.CloseElement(u"root");
    ASSERT_TRUE(w.Close());
    // The file passes through xmllint's parser, so the text compared below is what another program
    // understood and not just the bytes the writer put out.
    const std::string back = XmlLintAsUtf8(path.string());
    EXPECT_NE(back.find("name=\"Pi\xc3\xa8"
                        "ces \xce\x9b\xcf\x8d\xcf\x81\xce\xb1\""),
              std::string::npos)
        << back;
    EXPECT_NE(back.find("<text>Caf\xc3\xa9 \xc3\xbf \xe7\x90\xb4 \xf0\x9d\x84\x9e</text>"), std::string::npos) << back;
}

TEST(XMLWriterFile, DataThatLooksLikeMarkupStaysWellFormed)
{
    if (!XmlLintAvailable()) GTEST_SKIP() << "xmllint is not installed";
    const auto path = std::filesystem::path(CORVIN_BUILD_DIR) / "xmlwriter-test" / "names.xml";
    std::filesystem::create_directories(path.parent_path());
    XMLWriter w;
    ASSERT_TRUE(w.Open(path.string()));
    // Each name is used as an attribute of a start tag, as element text and as an attribute of an
    // empty element. The last one consists of forbidden control characters and comes out empty.
    const CString names[] = {u"A & B",
                             u"<script>",
                             u"say \"hi\"",
                             u"]]> --> <!--",
                             u"\u0394\u03b9\u03ac\u03bd\u03bf\u03b9\u03b1",
                             u"\u30ea\u30e5\u30fc\u30c8",
                             u"tab\tline\nend\r",
                             u"\x01\x02"};
    w.AddAttribute(u"title", names[0]);
    w.OpenElement(u"root");
    for (const CString& n : names) {
        w.AddAttribute(u"name", n);
        w.OpenElement(u"item");
        w.WriteElement(u"text", n);
        w.AddAttribute(u"label", n);
        w.WriteEmptyElement(u"empty");
        w.CloseElement(u"item");
    }
    w.CloseElement(u"root");
    ASSERT_TRUE(w.Close());
    EXPECT_TRUE(XmlLintAccepts(path.string())) << XmlLintMessage();
    const std::string text = ReadFile(path);
    // The name with comment marks must appear escaped, as &lt;!--. The writer's own notes about
    // wrong closing labels would be caught here too.
    EXPECT_EQ(text.find("<!--"), std::string::npos);
    // Greek letters are written directly as UTF-8 and not as character references.
    EXPECT_NE(text.find("name=\"\xce\x94\xce\xb9\xce\xac\xce\xbd\xce\xbf\xce\xb9\xce\xb1\""), std::string::npos);
}

} // namespace
