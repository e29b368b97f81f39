// The plain text read without a document must be the text of the document
// the same RTF makes, refusals and their messages included.
#include "RichTextTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace rttest;

namespace {

namespace fs = std::filesystem;

// Left open like a cut text; Doc closes it. Fonts 2 and 3 carry Greek and Cyrillic charsets for
// the code page cases. The unnamed namespace keeps these names apart from the same ones in other
// test sources.
const char* kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f2\\fcharset161 Greek;}"
                      "{\\f3\\fcharset204 Cyrillic;}}{\\colortbl ;\\red255\\green0\\blue0;}";

std::string Doc(const std::string& body)
{
    return kHeader + body + "}";
}

// What one way of reading gave: its verdict and message together with the text it left, so both
// ways can be compared field by field.
struct Read {
    richtext::RtfReadResult result;
    QString text;
};

// Through a document, as the editor and the pages read.
Read ThroughDocument(std::string_view rtf, bool file)
{
    QTextDocument doc;
    Read r;
    // The byte reader refuses a text whose last group is open, the other accepts it, so the flag
    // decides the result for cut input.
    r.result = file ? richtext::ReadRtfBytes(rtf, doc) : richtext::ReadRtf(Wide(rtf), doc);
    // Taken after a refusal as well, since what is left behind then is part of the comparison.
    r.text = richtext::PlainText(doc);
    return r;
}

Read Straight(std::string_view rtf, bool file)
{
    Read r;
    // Filled beforehand, so a refused read has to clear the text to match the document, and an
    // accepted one has to replace it rather than append.
    r.text = QStringLiteral("left over");
    r.result = file ? richtext::ReadRtfBytesText(rtf, r.text) : richtext::ReadRtfText(Wide(rtf), r.text);
    return r;
}

void ExpectSame(std::string_view rtf, bool file, const std::string& what)
{
    Read doc = ThroughDocument(rtf, file), plain = Straight(rtf, file);
    // Neither way is taken as right in itself: a failure says that the two differ, and the name
    // tells for which input.
    EXPECT_EQ(plain.result.ok, doc.result.ok) << what;
    EXPECT_EQ(Utf8(plain.result.error), Utf8(doc.result.error)) << what;
    EXPECT_EQ(Utf8(plain.text), Utf8(doc.text)) << what;
}

class RtfText : public ::testing::Test {
protected:
    // The document side needs the application for its fonts and layout.
    void SetUp() override { EnsureApp(); }
};

TEST_F(RtfText, MatchesTheDocumentsText)
{
    // No expected text is written down, because the document's own text is the measure. A feature
    // that changes how paragraphs, tables or pictures are placed in the document needs a case
    // here, or the two readers may drift apart unnoticed.
    struct Case {
        const char* what;
        std::string rtf;
    } cases[] = {
        {"unicode with skips", Doc("a\\u937?b\\uc2\\u937 xyc\\uc0\\u8364 d{\\uc3\\u945 abc}\\u946 ?e")},
        {"negative and paired unicode", Doc("\\u-3913?\\u-10179?\\u-8704?z")},
        {"hex escapes", Doc("Caf\\'e9 \\'80\\'zz\\'4")},
        {"code pages", Doc("\\ansicpg1251 \\'c0 {\\f2\\'e1}{\\f3\\'c1}\\'e9")},
        {"ignored groups", Doc("{\\*\\generator x}{\\*\\unknown y}z{\\info{\\title T}}{\\header h}w")},
        {"symbols", Doc("a\\~b\\-c\\_d\\{e\\}\\\\f\\tab g\\emdash\\bullet\\lquote\\rdblquote")},
        {"line ends", Doc("a\\line b\\par c\\\n d\\\r\ne\\page f\\sect g")},
        {"line ends in characters",
         Doc("\\uc0 a\\u10 b\\u13 c\\u13\\u10 d{\\b\\u13}\\u10 e\\u8232 f\\u8233 g\\u160 h\\u13")},
        {"frame characters", Doc("\\uc0 a\\u64976 b\\u64977 c\\u65532 d\\u0 e\\u64976\\trowd\\cellx9\\intbl x\\cell")},
        {"control bytes", Doc("a\x01\x1f\tb")},
        {"empty paragraphs", Doc("\\par\\par a\\par\\par")},
        {"table", Doc("x\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard y")},
        {"table first", Doc("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard y\\par")},
        {"table after text", Doc("abc\\trowd\\cellx1000\\intbl def\\cell\\row\\pard after")},
        {"table after empty paragraphs", Doc("x\\par\\par\\trowd\\cellx1000\\pard\\intbl a\\cell\\row")},
        {"tables back to back",
         Doc("before\\par\\trowd\\cellx1500\\pard\\intbl a\\cell\\row\\trowd\\cellx1500\\pard\\intbl b\\cell\\row"
             "\\pard\\par\\trowd\\cellx1500\\pard\\intbl c\\page d\\cell\\row\\pard after")},
        {"table after table", Doc("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard"
                                  "\\trowd\\cellx1000\\pard\\intbl b\\cell\\row\\pard c")},
        {"paragraph after table", Doc("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\par"
                                      "\\trowd\\cellx1000\\pard\\intbl b\\cell\\row")},
        {"cells beyond their bounds", Doc("\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell c\\cell\\row"
                                          "\\intbl d\\cell\\row\\pard e")},
        {"empty cells and rows", Doc("\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl\\cell x\\cell\\cell\\row"
                                     "\\intbl\\cell\\row\\intbl y\\cell\\row")},
        {"paragraphs in cells", Doc("\\trowd\\cellx1000\\pard\\intbl a\\par b\\line c\\cell\\row")},
        {"cell without table", Doc("a\\cell b\\par c")},
        {"table unterminated", Doc("x\\par\\trowd\\cellx1000\\pard\\intbl a\\cell b")},
        {"page break before table", Doc("x\\page\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard z")},
        {"pictures", Doc("a{\\pict\\pngblip\\picw10\\pich10 0011}b\\par{\\pict\\wmetafile8 zz}\\par"
                         "\\trowd\\cellx1000\\pard\\intbl{\\pict\\dibitem0 00}\\cell\\row")},
        {"picture in an empty paragraph before a table",
         Doc("x\\par{\\pict\\pngblip 00}\\trowd\\cellx1000\\pard\\intbl a\\cell\\row")},
        {"lists", Doc("{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}one\\par two\\par\\pard"
                      "{\\*\\pn\\pnlvlbody\\pndec}first\\par")},
        {"fields and objects", Doc("see {\\field{\\*\\fldinst{HYPERLINK \"http://x\"}}{\\fldrslt{\\ul link}}} "
                                   "{\\object\\objemb{\\*\\objdata 414243}{\\result{r}}}.")},
        {"formats", Doc("\\b bold\\b0 {\\i it}\\cf1 red\\fs48 big\\super s\\nosupersub\\plain p")},
        {"binary data", Doc("a\\bin3 xyzb{\\pict\\pngblip\\bin99999 abc")},
        {"empty text", "{\\rtf1}"},
        {"header alone", kHeader},
        {"not RTF", "plain text"},
        {"cut in a group", Doc("\\pard First\\par {\\b Sec").substr(0, 70)},
        {"open at the end", std::string(kHeader) + "\\pard text\\par more"},
        {"deep nesting", Doc(std::string(3000, '{') + "x" + std::string(3000, '}'))},
    };
    for (const Case& c : cases) {
        // Both ways of calling are run on every case. Those that end with an open group are
        // accepted as stored text and refused as a file, which covers the messages too.
        ExpectSame(c.rtf, false, c.what);
        ExpectSame(c.rtf, true, std::string(c.what) + " (file)");
    }
}

TEST_F(RtfText, MatchesTheDocumentsTextOfEveryFixture)
{
    // The build defines this macro as the root of the source tree, so the test finds its files
    // from whatever directory it is started in.
    const fs::path source(CORVIN_SOURCE_DIR);
    std::vector<fs::path> files;
    for (const fs::path& dir : {source / "tests/framework/richtext/fixtures", source / "fuzz/richtext/seeds"})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".rtf") files.push_back(e.path());
    // Without this check, folders with no RTF in them would let the test pass without comparing
    // anything.
    ASSERT_GE(files.size(), 2u);
    for (const fs::path& f : files) {
        // Binary mode keeps CR LF pairs as they are, since line ends count in RTF.
        std::ifstream in(f, std::ios::binary);
        // The extra parentheses keep this line from being read as the declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (bool file : {false, true}) ExpectSame(bytes, file, f.filename().string());
        // Cut anywhere: the same refusal or the same part of a text.
        for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 97))
            for (bool file : {false, true})
                ExpectSame(bytes.substr(0, cut), file, f.filename().string() + " cut at " + std::to_string(cut));
    }
}

TEST_F(RtfText, LinesOfParagraphsBreaksAndCells)
{
    // Fixed texts, so a mistake shared by both readers is caught as well. In the last case the
    // leading line end is the empty paragraph before the table. Its row has one defined cell but
    // closes three, so the table grows to three columns; the second row fills only the first, and
    // its two empty cells give the blank lines before e.
    struct Case {
        const char* body;
        const char* text;
    } cases[] = {
        {"a\\u937?b\\uc2\\u937 xyc", "a\u03a9b\u03a9c"},
        {"\\ansicpg1251 \\'c0 {\\f2\\'e1}{\\f3\\'c1}\\'e9", "\u0410 \u03b1\u0411\u0439"},
        // A CR LF pair inside one run is one line end, in two runs two.
        {"\\uc0 a\\u10 b\\u13 c\\u13\\u10 d{\\b\\u13}\\u10 e\\u8232 f\\u8233 g\\u160 h\\u65532 i",
         "a\nb\nc\nd\n\ne\nf\ng hi"},
        {"a\\line b\\par c\\\n d\\page f", "a\nb\nc\n d\nf"},
        {"a{\\pict\\pngblip\\picw10\\pich10 0011}b\\par{\\pict\\wmetafile8 zz}\\par x", "ab\n\nx"},
        // A table takes the place of an empty paragraph after text, not
        // after another table; a cell beyond the bounds adds a column.
        {"before\\par\\trowd\\cellx1500\\pard\\intbl a\\cell\\row\\trowd\\cellx1500\\pard\\intbl b\\cell\\row"
         "\\pard\\par\\trowd\\cellx1500\\pard\\intbl c\\page d\\cell\\row\\pard after",
         "before\na\nb\n\nc\nd\nafter"},
        {"\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell c\\cell\\row\\intbl d\\cell\\row\\pard e",
         "\na\nb\nc\nd\n\n\ne"},
    };
    for (const Case& c : cases) {
        QString text;
        // An EXPECT, so one refused case does not keep the rest from running.
        EXPECT_TRUE(richtext::ReadRtfText(Wide(Doc(c.body)), text).ok) << c.body;
        EXPECT_EQ(Utf8(text), c.text) << c.body;
    }
}

} // namespace
