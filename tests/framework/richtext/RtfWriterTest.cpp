// What the writer makes of each feature reads back unchanged, and other
// programs' RTF (pandoc's) reads with its text and emphasis.
#include "RichTextTestSupport.h"

#include "framework/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace rttest;
using richtext::ReadRtf;
using richtext::ReadRtfBytes;
using richtext::WriteRtf;

namespace {

// Qt needs an application object before fonts and documents are used, so it is made before every
// test, and Pandoc's SetUp calls this one too.
class RtfWriter : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
};

// Left unclosed on purpose: each use appends a body and the final "}". The colour table starts
// with an empty entry, so \cf1 is red and \cf2 blue, while \cf0 goes back to the default colour.
const char* kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
                      "{\\f2\\fnil\\fcharset2 Symbol;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// One fixture per feature; each must survive write and read unchanged.
const char* kFixtures[] = {
    "\\b Bold\\b0  \\i it\\i0  \\ul u\\ulnone  \\strike s\\strike0  {\\f1\\fs40 big} \\cf1 red\\cf0  "
    "\\highlight2 hi\\highlight0 {\\super 2}\\par",
    "\\pard\\qc centre\\par\\pard\\qr right\\par\\pard\\qj just\\par\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 ind",
    "\\pard\\tx1440\\tqr\\tx4320 a\\tab b\\tab c\\line d",
    "\\'e9t\\'e9 \\u8364? \\u1046? a\\\\b\\{c\\} x\\~y",
    "one\\page two\\par\\page\\par three",
    "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'B7}}one\\par"
    "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'B7}}two\\par"
    "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}first\\par"
    "{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}second\\par\\pard after",
    "before\\par\\trowd\\cellx3000\\cellx4000\n\\pard\\intbl \\i Prelude\\i0 \\cell\\pard\\intbl p. 3\\cell\\row\n"
    "\\pard\\intbl Fugue\\par second line\\cell\\pard\\intbl \\cell\\row\n\\pard after",
    "\\trowd\\cellx2000\n\\pard\\intbl first\\cell\\row\n\\pard",
    "see {\\field{\\*\\fldinst HYPERLINK \"http://example.org/q?a=1\"}{\\fldrslt \\ul link}} end",
    "\\fs16 small\\par\\fs48\\par\\fs24 normal",
};

TEST_F(RtfWriter, EveryFeatureReadsBackUnchanged)
{
    // Each body goes RTF to document, to RTF, to document again. The two documents are compared
    // rather than the two RTF texts, because the writer may word the same formatting differently
    // from the fixture.
    for (const char* body : kFixtures) {
        QTextDocument first, second, third;
        ASSERT_TRUE(ReadRtf(Wide(std::string(kHeader) + body + "}"), first).ok) << body;
        std::string written = WriteRtf(first);
        // The unsigned type matters: where plain char is signed, a byte of 0x80 or more would be
        // negative and pass this check.
        for (unsigned char c : written) ASSERT_LT(c, 0x80) << "not ASCII: " << written;
        ASSERT_TRUE(ReadRtfBytes(written, second).ok) << written;
        EXPECT_EQ(Dump(second), Dump(first)) << body << "\n" << written;
        // And the writer is stable: a second round changes nothing.
        EXPECT_EQ(WriteRtf(second), written) << body;
    }
}

TEST_F(RtfWriter, PicturesAreWrittenAsPngAndKeepTheirSize)
{
    // The bitmap is 4x3 but shown at 40x30, so pixel size and display size cannot be confused. The
    // one odd pixel sits in the last corner, where a flipped or cut image would lose it.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    img.setPixel(3, 2, qRgb(255, 0, 255));
    QTextDocument doc;
    // The pixels live in the document's resources under a URL, and the image format below refers
    // to them by that same name.
    doc.addResource(QTextDocument::ImageResource, QUrl("mem:1"), img);
    QTextCursor c(&doc);
    c.insertText("x");
    QTextImageFormat f;
    f.setName("mem:1");
    f.setWidth(40);
    f.setHeight(30);
    c.insertImage(f);
    std::string rtf = WriteRtf(doc);
    // picw and pich count bitmap pixels, while the goal sizes are in twips at 15 to a pixel: 40
    // gives 600 and 30 gives 450.
    EXPECT_NE(rtf.find("{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450"), std::string::npos) << rtf;
    QTextDocument back;
    ASSERT_TRUE(ReadRtfBytes(rtf, back).ok);
    // The bytes ef bf bc are U+FFFC, the character Qt keeps in the text where an inline image
    // stands.
    EXPECT_EQ(Dump(back), "P l: [x|" + Utf8(doc.defaultFont().family()) + ",12] [\xef\xbf\xbc|" +
                              Utf8(doc.defaultFont().family()) + ",12,img 40x30]\n");
    QImage again;
    // The resource name is taken from the image's own format, since the reader need not reuse
    // "mem:1".
    for (auto it = back.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            again = back.resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
                        .value<QImage>();
    // This has to hold before the pixel check, as reading (3, 2) is valid only in an image of at
    // least 4x3.
    ASSERT_EQ(again.size(), QSize(4, 3));
    EXPECT_EQ(again.pixel(3, 2), qRgb(255, 0, 255));
}

TEST_F(RtfWriter, EscapesTextForHandBuiltRtf)
{
    struct Case {
        QString text;
        std::string rtf;
    } cases[] = {
        {"plain", "plain"},
        {"a\\b{c}", "a\\\\b\\{c\\}"},
        {"tab\there", "tab\\tab here"},
        {QString::fromUtf8("é€"), "\\u233\\'3f\\u8364\\'3f"},
        {QString::fromUtf8("\xef\x82\xb7"), "\\u-3913\\'3f"},
        {QString::fromUtf8("Ω"), "\\u937\\'3f"},
    };
    for (const Case& c : cases) EXPECT_EQ(richtext::EscapeRtfText(c.text), c.rtf) << Utf8(c.text);
    // What the builders paste in reads back as the same text.
    QString title = QString::fromUtf8("Suite {No. 1} in \\ é minor – Ωδή");
    QTextDocument doc;
    // The title holds braces and a backslash, which would open groups or start control words if
    // they were pasted in unescaped.
    ASSERT_TRUE(ReadRtf(Wide("{\\rtf1\\ansi " + richtext::EscapeRtfText(title) + "}"), doc).ok);
    EXPECT_EQ(richtext::PlainText(doc), title);
}

// pandoc is an independent RTF reader and writer.
class Pandoc : public RtfWriter {
protected:
    // This override hides the base version, so it must call it. The skip returns from SetUp, and
    // gtest then leaves out the test body.
    void SetUp() override
    {
        RtfWriter::SetUp();
        pandoc = QStandardPaths::findExecutable("pandoc");
        if (pandoc.isEmpty()) GTEST_SKIP() << "pandoc is not installed";
        ASSERT_TRUE(dir.isValid());
    }
    // Feeds the input to pandoc's standard input and returns what it prints. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QByteArray Run(const QStringList& args, const QByteArray& input)
    {
        QProcess p;
        p.start(pandoc, args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        // Pandoc reads its input up to the end of the stream, so without this it would wait until
        // the timeout of 60 seconds.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    QString pandoc;
    QTemporaryDir dir;
};

// Collapses runs of white space and drops blank lines, so "a\n\n b  c" gives "a" and "b c".
QStringList Paragraphs(const QString& text)
{
    QStringList out;
    for (QString line : text.split('\n')) {
        line = line.simplified();
        if (!line.isEmpty()) out << line;
    }
    return out;
}

TEST_F(Pandoc, ItsRtfReadsWithTextParagraphsAndEmphasis)
{
    // The four backslashes are two in the markdown, which is its escape for one. That is why the
    // expected third paragraph has a single backslash.
    QByteArray md = "# A Title\n\n"
                    "First paragraph with *emphasis* and **strong** words.\n\n"
                    "Second paragraph: caf\xc3\xa9, \xe2\x82\xac, \xce\xa9 and {braces} \\\\ backslash.\n\n"
                    "- item one\n- item two\n";
    // With -s pandoc writes a complete document with its header, and without it only a fragment
    // that would not start with {\rtf1.
    QByteArray rtf = Run({"-s", "-f", "markdown", "-t", "rtf"}, md);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    QTextDocument doc;
    ASSERT_TRUE(ReadRtfBytes(rtf.toStdString(), doc).ok);
    QStringList paras = Paragraphs(richtext::PlainText(doc));
    ASSERT_GE(paras.size(), 5) << Utf8(paras.join("|"));
    EXPECT_EQ(paras[0], "A Title");
    EXPECT_EQ(paras[1], "First paragraph with emphasis and strong words.");
    EXPECT_EQ(paras[2], QString::fromUtf8("Second paragraph: café, €, Ω and {braces} \\ backslash."));
    // Only the end is compared, since a list marker may stand before the item's text.
    EXPECT_TRUE(paras[3].endsWith("item one")) << Utf8(paras[3]);
    EXPECT_TRUE(paras[4].endsWith("item two")) << Utf8(paras[4]);

    // All three start false, so a run that is missing or split differently fails the test as well.
    bool italic = false, bold = false, plainWords = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextCharFormat f = it.fragment().charFormat();
            QString t = it.fragment().text();
            // A fragment is a run of one format, so an exact match also shows that the emphasis
            // stops at the word's edges.
            if (t == "emphasis") italic = f.fontItalic() && f.fontWeight() < QFont::DemiBold;
            if (t == "strong") bold = f.fontWeight() >= QFont::DemiBold && !f.fontItalic();
            // The words after "strong" must be plain again, which shows that bold was switched
            // off.
            if (t.contains("words.")) plainWords = !f.fontItalic() && f.fontWeight() < QFont::DemiBold;
        }
    EXPECT_TRUE(italic);
    EXPECT_TRUE(bold);
    EXPECT_TRUE(plainWords);
}

TEST_F(Pandoc, ReadsWhatTheWriterWritesWithTheSameText)
{
    std::string body = "\\pard\\qc\\b Title \\{1\\}\\b0\\par\\pard Some \\i italic\\i0  and \\b bold\\b0  text, "
                       "\\'e9t\\'e9 \\u8364? \\u937? a\\\\b.\\par Second paragraph\\par"
                       "\\trowd\\cellx3000\\cellx4000\n\\pard\\intbl Prelude\\cell\\pard\\intbl p. 3\\cell\\row\n"
                       "\\pard Last.";
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(Wide(std::string(kHeader) + body + "}"), doc).ok);
    QByteArray plain = Run({"-f", "rtf", "-t", "plain", "--wrap=none"}, QByteArray::fromStdString(WriteRtf(doc)));
    // Line breaks become spaces on both sides, so the text and its order are compared but not how
    // each program divides it into lines.
    QString ours = Paragraphs(richtext::PlainText(doc)).join(' ');
    QString theirs = Paragraphs(QString::fromUtf8(plain)).join(' ');
    theirs.remove(QRegularExpression("[-+=]{3,}")); // the table's rules
    theirs.remove(QLatin1Char('|'));
    // Taking out the rules and bars leaves gaps, which simplified() closes before the comparison.
    EXPECT_EQ(Utf8(theirs.simplified()), Utf8(ours.simplified()));

    // The plain output carries no emphasis, so a second conversion to markdown shows whether
    // italic and bold got through.
    QByteArray md = Run({"-f", "rtf", "-t", "markdown"}, QByteArray::fromStdString(WriteRtf(doc)));
    EXPECT_TRUE(md.contains("*italic*")) << md.toStdString();
    EXPECT_TRUE(md.contains("**bold**")) << md.toStdString();
}

} // namespace
