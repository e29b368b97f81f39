/*
 * Checks the XML that document settings produce for MusicXML and for the program's own format.
 * Each test fills a settings object, lets one of its write methods run inside a root element in
 * memory, and searches the resulting text for expected fragments. One test also saves its results
 * to disk and has xmllint parse them. The date formatting is tested separately with a fixed day.
 */
#include "document/settings/DocumentSettings.h"
#include "support/XmlLint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

// Wraps the fragment that body writes in one root element, which makes it a complete document that
// xmllint can parse. The format name goes to the writer and decides which dialect the settings
// methods produce.
std::string Write(const CDocumentSettings& s, const char* format, const char* root,
                  const std::function<void(XMLWriter&)>& body)
{
    XMLWriter w{CString(format)};
    w.OpenInMemory();
    w.OpenElement(CString(root));
    body(w);
    w.CloseElement(CString(root));
    (void)s;
    return w.GetText();
}

// Finds one contiguous piece, so an expectation with several attributes also fixes their order and
// spacing.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The texts hold markup characters, quotes and a non-ASCII letter to exercise escaping and
// encoding. One path uses backslashes and the other slashes, so both kinds of separator get split.
CDocumentSettings Sample()
{
    CDocumentSettings s;
    s.m_titleBlock.m_text = "Lessons & <Airs>";
    s.m_authorBlock.m_text = CString(u"J. Dowland \u00e9");
    s.m_entabulatorBlock.m_text = "Ed.";
    s.m_sourcesBlock.m_text = "MS \"A\"";
    s.m_copyrightBlock.m_text = "(c)";
    s.m_pdfFile = "C:\\scores\\lessons.pdf";
    s.m_xmlTableFile = "/home/u/table.xml";
    return s;
}

TEST(DocumentXml, MusicXmlHeader)
{
    CDocumentSettings s = Sample();
    std::string x = Write(s, "MusicXML", "score-partwise", [&](XMLWriter& w) { s.WriteMusicXmlIdentification(w); });
    EXPECT_TRUE(Has(x, "<movement-title>Lessons &amp; &lt;Airs&gt;</movement-title>")) << x;
    EXPECT_TRUE(Has(x, "<software>Corvin Version 9.7.5.4</software>"));
    EXPECT_TRUE(Has(x, "<supports attribute=\"new-system\" element=\"print\" type=\"yes\" value=\"yes\"/>"));
    EXPECT_TRUE(Has(x, "<millimeters>7.2319</millimeters>"));
    EXPECT_TRUE(Has(x, "<lyric-font font-family=\"Times New Roman\" font-size=\"10\" name=\"verse\""));
    EXPECT_FALSE(Has(x, "credit")); // no header text
    s.m_headerBlock.m_text = "Book I";
    // The composer entry is still expected below although the author text is now empty.
    s.m_authorBlock.m_text.Empty();
    x = Write(s, "MusicXML", "score-partwise", [&](XMLWriter& w) { s.WriteMusicXmlIdentification(w); });
    EXPECT_TRUE(Has(x, "default-x=\"1124\" default-y=\"1393\" font-size=\"12\" font-weight=\"bold\" halign=\"right\" "
                       "justify=\"center\" valign=\"top\""))
        << x;
    EXPECT_TRUE(Has(x, "type=\"composer\""));
    // MusicXML takes the date as yyyy-mm-dd, the own formats the long text.
    EXPECT_TRUE(std::regex_search(x, std::regex("<encoding-date>[0-9]{4}-[0-9]{2}-[0-9]{2}</encoding-date>"))) << x;
    // Other formats carry no support lines.
    x = Write(s, "CorvinTabXML", "x", [&](XMLWriter& w) { s.WriteXmlEncoding(w); });
    EXPECT_FALSE(Has(x, "supports"));
    EXPECT_TRUE(
        std::regex_search(x, std::regex("<encoding-date>[A-Za-z]+, [A-Za-z]+ [0-9]{2}, [0-9]{4}</encoding-date>")))
        << x;
}

TEST(DocumentXml, DocumentPartAndSettingsElementPassXmllint)
{
    // Stands first, so without xmllint the plain text checks of this test are skipped as well.
    if (!XmlLintAvailable()) GTEST_SKIP() << "xmllint is not installed";
    CDocumentSettings s = Sample();
    PageSequencing& pages = s.m_pageSettings.m_pages;
    // The third argument matches the section index in the output. Section 0 starts at position 1
    // and section 2 at position 3; with one front page before them they get pages 1 and 3. No
    // sequence names section 1, so Galliard gets page 0.
    pages.AddSequence(0, PageSequencing::kTitlePage, 0, 0);
    pages.m_frontPageCount = 1;
    pages.AddSequence(8, PageSequencing::kSectionPage, 0, 0);
    pages.AddSequence(8, PageSequencing::kSectionPage, 0, 8);
    pages.AddSequence(8, PageSequencing::kSectionPage, 2, 0);
    std::string x = Write(s, "CorvinTabXML", "CorvinTabXML", [&](XMLWriter& w) {
        s.WriteXmlDocumentInfo(w, {CString("Pavan"), CString("Galliard"), CString(u"Fantasia \u00e0 4")});
    });
    EXPECT_TRUE(Has(x, "<section page=\"1\" index=\"0\" >Pavan</section>")) << x;
    EXPECT_TRUE(Has(x, "<section page=\"0\" index=\"1\" >Galliard</section>"));
    EXPECT_TRUE(Has(x, "<section page=\"3\" index=\"2\" >"));
    EXPECT_TRUE(Has(x, "uri=\"C:\\scores\\lessons.pdf\""));
    EXPECT_TRUE(Has(x, "type=\"transcriber\""));
    std::string y = Write(s, "CorvinTabXML", "table", [&](XMLWriter& w) { s.WriteXmlSettings(w); });
    // The path is split after its last separator: the folder keeps the trailing separator and the
    // file name becomes the element's content.
    EXPECT_TRUE(Has(y, "<XMLTableFile path=\"/home/u/\" >table.xml</XMLTableFile>")) << y;
    EXPECT_TRUE(Has(y, "<PDF_Rendition path=\"C:\\scores\\\" >lessons.pdf</PDF_Rendition>"));
    EXPECT_TRUE(Has(y, "type=\"Intabulator\""));
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output";
    fs::create_directories(dir);
    for (const auto& [name, text] : {std::pair{"docinfo.xml", x}, std::pair{"settings.xml", y}}) {
        const std::string path = (dir / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing flushes the buffered bytes, which must be on disk before xmllint opens the file
        // by its path.
        std::fclose(f);
        EXPECT_TRUE(XmlLintAccepts(path)) << XmlLintMessage();
    }
    // No paths: no attachment, file or rendition elements; attachments stays.
    s.m_pdfFile.Empty();
    s.m_xmlTableFile.Empty();
    x = Write(s, "CorvinTabXML", "x", [&](XMLWriter& w) { s.WriteXmlDocumentInfo(w, {}); });
    // The trailing space keeps this from matching the enclosing attachments element, which is
    // still written.
    EXPECT_FALSE(Has(x, "<attachment "));
    EXPECT_TRUE(Has(x, "attachments"));
    y = Write(s, "CorvinTabXML", "x", [&](XMLWriter& w) { s.WriteXmlSettings(w); });
    EXPECT_FALSE(Has(y, "XMLTableFile"));
    EXPECT_FALSE(Has(y, "PDF_Rendition"));
}

TEST(DocumentXml, DateFormat)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. The weekday is
    // not set here; it has to follow from the time value.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 6;
    t.tm_hour = 12;
    // Lets mktime work out whether daylight saving time applies in the local zone.
    t.tm_isdst = -1;
    EXPECT_EQ(CDocumentSettings::FormatXmlDate(std::mktime(&t)), "Sunday, December 06, 2026");
    EXPECT_EQ(CDocumentSettings::FormatIsoDate(std::mktime(&t)), "2026-12-06");
}

} // namespace
