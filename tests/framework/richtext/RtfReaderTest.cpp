// Hand-written RTF of each feature, read into the expected text and formats.
#include "RichTextTestSupport.h"

#include "framework/richtext/RtfPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextCursor>

using namespace rttest;
using richtext::ReadRtf;

namespace {

// Each test gets a new fixture and so a new doc. Read may be called several times in one test,
// since a read replaces what the document held before.
class RtfReader : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    std::string Read(std::string_view rtf)
    {
        auto r = ReadRtf(Wide(rtf), doc);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The dump is still returned, so a failed read also shows what the document held.
        EXPECT_TRUE(r.ok) << Utf8(r.error);
        return Dump(doc);
    }
    QTextDocument doc;
};

// Opens the outer group and leaves it open: Doc adds the closing brace, while tests of cut text
// use the header as it is. Font 0 is the default. The colour table starts with an empty entry, so
// \cf1 is red and \highlight2 is blue.
const char* kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}"
                      "{\\f1\\froman Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

std::string Doc(const std::string& body)
{
    return kHeader + body + "}";
}

TEST_F(RtfReader, CharacterFormatsFontsSizesAndColours)
{
    // One space after a control word only ends the word, so the second of two spaces is text and
    // shows as a run of its own. \fs counts half points: \fs40 gives 20, and 12 is the size when
    // none is set. The closing \par leaves an empty last paragraph.
    EXPECT_EQ(Read(Doc("\\viewkind4\\uc1\\pard\\b Bold\\b0  \\i it\\i0  \\ul u\\ulnone  \\strike s\\strike0 "
                       "{\\f1\\fs40 big} \\cf1 red\\cf0  \\highlight2 hi\\highlight0\\par")),
              "P l: [Bold|Arial,12,b] [ |Arial,12] [it|Arial,12,i] [ |Arial,12] [u|Arial,12,u] [ |Arial,12] "
              "[s|Arial,12,s] [big|Times New Roman,20] [ |Arial,12] [red|Arial,12,fg#ff0000] "
              "[ |Arial,12] [hi|Arial,12,bg#0000ff]\n"
              "P l:\n");
}

TEST_F(RtfReader, PlainResetsAndGroupsRestoreFormats)
{
    // The closing brace takes away only the underline set inside the group. \plain then drops
    // bold, italic and the size, so 15 points (\fs30) falls back to 12.
    EXPECT_EQ(Read(Doc("\\b\\i\\fs30 {\\ul a}b\\plain c")), "P l: [a|Arial,15,b,i,u] [b|Arial,15,b,i] [c|Arial,12]\n");
}

TEST_F(RtfReader, AlignmentIndentsSpacingAndTabs)
{
    // Lengths are twips, 1440 to the inch, and come out at 96 units to the inch, so they are
    // divided by 15: \li720 gives 48, \fi-360 gives -24 and \tx4320 gives 288. \tqr applies to the
    // next \tx only, which makes the second tab type 1, right aligned. Each \pard clears the
    // settings of the paragraph before.
    EXPECT_EQ(Read(Doc("\\pard\\qc centre\\par\\pard\\qr right\\par\\pard\\qj just\\par"
                       "\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 ind\\par"
                       "\\pard\\tx1440\\tqr\\tx4320 a\\tab b\\tab c")),
              "P c: [centre|Arial,12]\n"
              "P r: [right|Arial,12]\n"
              "P j: [just|Arial,12]\n"
              "P l ind(48,24,-24) sp(8,16): [ind|Arial,12]\n"
              "P l tab0@96 tab1@288: [a\tb\tc|Arial,12]\n");
}

TEST_F(RtfReader, EscapesInCodePage1252AndUnicode)
{
    struct Case {
        const char* body;
        const char* text;
    } cases[] = {
        {"\\'e9t\\'e9", "été"},
        {"\\'B7 \\'80 \\'93q\\'94", "· € “q”"},
        {"\\u8364?x", "€x"},               // fallback skipped
        {"\\uc2\\u1046\\'3f\\'3fy", "Жy"}, // two fallback bytes
        {"\\uc0\\u1046 z", "Жz"},
        {"\\u-3913?", "\xef\x82\xb7"}, // negative values wrap to U+F0B7
        {"a\\\\b\\{c\\}", "a\\b{c}"},
        {"x\\~y\\_z", "x\xc2\xa0y\xe2\x80\x91z"},
        {"\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet", "—–‘’“”•"},
    };
    for (const Case& c : cases) {
        // A document per case, so no case can pass on the text of the one before.
        QTextDocument d;
        ASSERT_TRUE(ReadRtf(Wide(Doc(c.body)), d).ok) << c.body;
        EXPECT_EQ(Utf8(d.toRawText()), c.text) << c.body;
    }
}

TEST_F(RtfReader, BytesAreReadInTheCodePageOfTheirFontOrText)
{
    // A font's \fcharset decides how its bytes are read; without one the \ansicpg of the text
    // applies. In the first case \'e9 is read as 1252 before and after the group, while the
    // Cyrillic font inside it turns CF F0 E8 into three Cyrillic letters. The Greek case names no
    // font in its body, so the charset must also work through \deff0.
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial CYR;}}\\'e9{\\f1 "
         "\\'cf\\'f0\\'e8}\\'e9}",
         "éПриé"},
        {"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\'b9\\'9c\\'e6}", "ąść"},
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset161 Arial Greek;}}\\'c1\\'e8}", "Αθ"},
        {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 MS Mincho;}}\\'e9}", "é"}, // two-byte pages stay 1252
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadRtf(Wide(c.rtf), doc).ok) << c.rtf;
        EXPECT_EQ(Utf8(doc.toRawText()), c.text) << c.rtf;
    }
}

TEST_F(RtfReader, CharactersAboveByteRangePassIntact)
{
    // A builder that pasted a title in raw: the Greek letter is no byte.
    std::u16string rtf = Wide(Doc("Title: "));
    // Inserted before the closing brace that Doc added, so the letters belong to the text. Wide
    // cannot make them, as it yields nothing above U+00FF.
    rtf.insert(rtf.size() - 1, u"\u03A9\u03C1\u03B1");
    ASSERT_TRUE(ReadRtf(rtf, doc).ok);
    EXPECT_EQ(Utf8(richtext::PlainText(doc)), "Title: Ωρα");
}

TEST_F(RtfReader, ToleratesMissingAndExtraClosingBraces)
{
    // As the contents builder leaves it: no final brace, ends with a page break.
    EXPECT_EQ(Read(std::string(kHeader) + "\\pard one\\par\\sect\\page\\par"), "P l: [one|Arial,12]\n"
                                                                               "P l pagebreak:\n"
                                                                               "P l:\n");
    // The first closing brace ends the outer group and with it the text: the further braces and
    // the b after them are ignored.
    EXPECT_EQ(Read(Doc("a}}} b")), "P l: [a|Arial,12]\n");
    // Two inner groups and the outer one are still open at the end; the text read so far is kept
    // with its formats.
    EXPECT_EQ(Read(std::string(kHeader) + "{\\b x{\\i y"), "P l: [x|Arial,12,b] [y|Arial,12,b,i]\n");
}

TEST_F(RtfReader, PageBreakStartsTheNextParagraphOnANewPage)
{
    // \page ends the paragraph it stands in, and the break is stored on the next one as a page
    // break before it.
    EXPECT_EQ(Read(Doc("a\\page b")), "P l: [a|Arial,12]\nP l pagebreak: [b|Arial,12]\n");
}

TEST_F(RtfReader, SkipsDestinationsThatAreNotText)
{
    // The comma operator runs Read for its effect on doc and then passes doc to PlainText. An
    // unknown word loses only itself, so the text after it shows, while an unknown group marked
    // with \* is dropped whole.
    EXPECT_EQ(Utf8(richtext::PlainText((Read(Doc("{\\*\\generator Riched20 10.0;}{\\info{\\title T}{\\author A}}"
                                                 "{\\stylesheet{\\s0 Normal;}}{\\*\\unknowndest hidden}"
                                                 "{\\header head}\\unknownword shown{\\footnote note}")),
                                        doc))),
              "shown");
}

TEST_F(RtfReader, OldStyleBulletsBecomeAList)
{
    // The section-comments line: the \pard before \par must not drop the bullet.
    EXPECT_EQ(Read(Doc("{\\par\\b\\f0\\fs14 \\par \\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0"
                       "{\\pntxtb\\'B7}} Section 1: Intro \\b\\pard \\par}"
                       "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'B7}}one\\par"
                       "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'B7}}two\\par"
                       "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}first")),
              "P l:\n"
              "P l:\n"
              "P l bullet: [ Section 1: Intro |Arial,7,b]\n"
              "P l bullet: [one|Arial,12]\n"
              "P l bullet: [two|Arial,12]\n"
              "P l numbered: [first|Arial,12]\n");
    // Blocks count from 0: two empty paragraphs and the section line come first, so 3 is "one" and
    // 4 is "two".
    QTextBlock b = doc.findBlockByNumber(3);
    ASSERT_TRUE(b.textList());
    EXPECT_EQ(b.textList(), doc.findBlockByNumber(4).textList()); // one list, not one per item
}

TEST_F(RtfReader, ContentsTableWithPageColumn)
{
    // The two-column table of contents with page numbers, as built for the title page.
    std::string rtf =
        std::string(kHeader) +
        "\\sectd\\qc\\trowd\\trgaph140\\trbrdrr\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\qc\\cellx3000\\cellx4000\n"
        "\\pard\\intbl \\i Prelude\\i0 \\cell\\pard\\intbl p. 3 \\cell\\row\n"
        "\\pard\\intbl \\i Fugue\\i0 \\cell\\pard\\intbl ... \\cell\\row\n"
        "\\pard\\intbl \\i \\i0  \\cell\\row\n"
        "\n\\pard\\fs48\\par\\pard\\fs24\\qc  \\par\\sect\\page\\par";
    // Only the first row has a \trowd; the rows after it reuse its columns and still join the same
    // table. The third row closes one cell, and its second cell is left empty. The document starts
    // with an empty paragraph because the root frame keeps a block in front of a table.
    EXPECT_EQ(Read(rtf), "P l:\n"
                         "table 3x2\n"
                         " cell0,0 P l: [Prelude|Arial,12,i]\n"
                         " cell0,1 P l: [p. 3 |Arial,12]\n"
                         " cell1,0 P l: [Fugue|Arial,12,i]\n"
                         " cell1,1 P l: [... |Arial,12]\n"
                         " cell2,0 P l: [ |Arial,12]\n"
                         " cell2,1 P l:\n"
                         "end table\n"
                         "P l:\n"
                         "P c: [ |Arial,12]\n"
                         "P c pagebreak:\n"
                         "P c:\n");
    QTextTable* t = nullptr;
    // Blocks give a null frame, which the cast passes on as null, so the loop runs on until the
    // first table.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd() && !t; ++it) t = qobject_cast<QTextTable*>(it.currentFrame());
    ASSERT_TRUE(t);
    auto widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 200.0); // 3000 twips
    // \cellx gives a right edge, not a width, so the second column is (4000 - 3000) / 15 = 66.67.
    // That has no exact binary value, hence the tolerance.
    EXPECT_NEAR(widths[1].rawValue(), 66.67, 0.01);
}

TEST_F(RtfReader, TablesBackToBackAndTextAroundThem)
{
    // Rows that follow each other directly join into one table even if each has its own \trowd;
    // the \pard\par between b and c is what starts a second table. A \page inside a cell splits
    // the cell's paragraph, but the break itself moves to the paragraph after the table.
    EXPECT_EQ(
        Read(Doc("before\\par\\trowd\\cellx1500\\pard\\intbl a\\cell\\row\\trowd\\cellx1500\\pard\\intbl b\\cell\\row"
                 "\\pard\\par\\trowd\\cellx1500\\pard\\intbl c\\page d\\cell\\row\\pard after")),
        "P l: [before|Arial,12]\n"
        "table 2x1\n"
        " cell0,0 P l: [a|Arial,12]\n"
        " cell1,0 P l: [b|Arial,12]\n"
        "end table\n"
        "P l:\n"
        "table 1x1\n"
        " cell0,0 P l: [c|Arial,12]\n"
        " cell0,0 P l: [d|Arial,12]\n"
        "end table\n"
        "P l pagebreak: [after|Arial,12]\n");
}

TEST_F(RtfReader, HyperlinkFieldShowsItsResultAsALink)
{
    // The instruction is not shown, only the result. The address is taken from between the quotes,
    // so it may hold a space. The 7 joins the run of the space before it, which shows that the
    // link format ended with its field.
    EXPECT_EQ(Read(Doc("see {\\field{\\*\\fldinst{HYPERLINK \"http://example.org/a b\"}}{\\fldrslt{\\ul link}}} "
                       "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}")),
              "P l: [see |Arial,12] [link|Arial,12,u,href=http://example.org/a b] [ 7|Arial,12]\n");
}

QByteArray PngBytes(const QImage& img)
{
    QByteArray png;
    QBuffer buf(&png);
    // The buffer writes into png and has to be open before the image is saved to it.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

// Little-endian fields written one by one.
struct Bytes {
    QByteArray b;
    // These functions return the object itself, so a whole record can be written as one chain in
    // file order.
    Bytes& u16(unsigned v)
    {
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    // Low half first: 0x00CC0020 is written as 20 00 CC 00.
    Bytes& u32(unsigned v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& raw(std::initializer_list<int> v)
    {
        for (int x : v) b.append(char(x));
        return *this;
    }
};

// A 2 x 1, 24-bit bitmap: red, then blue.
QByteArray TwoPixelDib()
{
    Bytes d;
    // The 40-byte header: its size, width 2, height 1, one plane, 24 bits a pixel, no compression
    // and 8 bytes of pixels.
    d.u32(40).u32(2).u32(1).u16(1).u16(24).u32(0).u32(8).u32(0).u32(0).u32(0).u32(0);
    // Pixels are stored blue, green, red, so 00 00 FF is red. Rows are padded to a multiple of
    // four bytes: two pixels take 6, so two zero bytes follow. The whole bitmap is 40 + 8 = 48
    // bytes.
    d.raw({0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
    return d.b;
}

// A Windows metafile that draws the bitmap with StretchDIBits.
QByteArray MetafileWithDib()
{
    QByteArray dib = TwoPixelDib();
    Bytes rec;
    // Metafile sizes count 16-bit words: 6 bytes of size and function, 4 of raster operation, 2 of
    // colour usage, 16 of coordinates and the 48 of the bitmap make 76 bytes, or 38 words.
    unsigned words = (6 + 4 + 2 + 16 + dib.size()) / 2;
    rec.u32(words).u16(0x0F43).u32(0x00CC0020).u16(0);
    // Source height, width, y and x, then the same four for the target; height comes before width.
    rec.u16(1).u16(2).u16(0).u16(0).u16(1).u16(2).u16(0).u16(0);
    rec.b.append(dib);
    Bytes wmf;
    // Header of 9 words, the drawing record of 38 and the end record of 3: 50 in all. The sizes
    // must agree with the bytes written, so a new record has to be added here too.
    unsigned total = 9 + words + 3;
    wmf.u16(1).u16(9).u16(0x0300).u32(total).u16(0).u32(words).u16(0);
    wmf.b.append(rec.b);
    wmf.u32(3).u16(0);
    return wmf.b;
}

// An enhanced metafile: its header record, StretchDIBits with the bitmap, EOF.
QByteArray EnhMetafileWithDib()
{
    QByteArray dib = TwoPixelDib();
    const unsigned bmi = 40, bits = dib.size() - 40;
    Bytes emf;
    emf.u32(1).u32(88);                      // EMR_HEADER, its size
    // Twenty fields of 4 bytes after the 8 already written make up the 88 bytes that the header
    // record states.
    for (int k = 0; k < 20; ++k) emf.u32(0); // bounds, frame, signature ... (not read)
    // The fixed part of the record is 80 bytes, so the bitmap starts at 80 and the record is 80 +
    // 48 = 128 long. The offsets below count from the start of the record, which puts the pixels
    // at 80 + 40 = 120.
    const unsigned recSize = 80 + dib.size();
    emf.u32(81).u32(recSize);                      // EMR_STRETCHDIBITS
    emf.u32(0).u32(0).u32(1).u32(0);               // bounds
    emf.u32(0).u32(0).u32(0).u32(0).u32(2).u32(1); // xDest yDest xSrc ySrc cxSrc cySrc
    emf.u32(80).u32(bmi).u32(80 + bmi).u32(bits);  // offBmi cbBmi offBits cbBits
    emf.u32(0).u32(0x00CC0020).u32(2).u32(1);      // usage, rop, cxDest, cyDest
    emf.b.append(dib);
    emf.u32(14).u32(20).u32(0).u32(0).u32(20); // EMR_EOF
    return emf.b;
}

QImage OnlyPicture(const QTextDocument& d)
{
    // Returns the first picture in document order, or a null image if there is none. The name in
    // the image format is the key under which the picture is stored as a resource.
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return d.resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
                    .value<QImage>();
    return {};
}

TEST_F(RtfReader, PicturesPngDibAndBitmapInsideMetafile)
{
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(Qt::green);
    // The goal size in twips decides the shown size, not the pixels: 900 x 600 gives 60 x 40 for a
    // picture of 3 x 2. Without a goal the pixel size is used, as for the bitmap. Scales are
    // percentages on top of the goal: 300 / 15 = 20, times 200 percent, is 40.
    struct Case {
        std::string pict;
        QRgb firstPixel;
        const char* size;
    } cases[] = {
        {"\\pngblip\\picw3\\pich2\\picwgoal900\\pichgoal600 " + PngBytes(src).toHex().toStdString(), qRgb(0, 255, 0),
         "60x40"},
        {"\\dibitem0\\picw2\\pich1 " + TwoPixelDib().toHex().toStdString(), qRgb(255, 0, 0), "2x1"},
        {"\\wmetafile8\\picw53\\pich26\\picwgoal300\\pichgoal150\\picscalex200\\picscaley100 " +
             MetafileWithDib().toHex().toStdString(),
         qRgb(255, 0, 0), "40x10"},
        {"\\emfblip\\picwgoal600\\pichgoal300 " + EnhMetafileWithDib().toHex().toStdString(), qRgb(255, 0, 0), "40x20"},
    };
    for (const Case& c : cases) {
        std::string dump = Read(Doc("a{\\pict" + c.pict + "}b"));
        EXPECT_NE(dump.find(std::string(",img ") + c.size + "]"), std::string::npos) << dump;
        QImage img = OnlyPicture(doc);
        ASSERT_FALSE(img.isNull()) << c.pict.substr(0, 40);
        EXPECT_EQ(img.pixel(0, 0), c.firstPixel);
        // PlainText leaves out the character that stands for the picture, so the letters on both
        // sides meet.
        EXPECT_EQ(Utf8(richtext::PlainText(doc)), "ab");
    }
    QImage two = richtext::DibToImage(TwoPixelDib());
    ASSERT_EQ(two.size(), QSize(2, 1));
    EXPECT_EQ(two.pixel(1, 0), qRgb(0, 0, 255));
}

TEST_F(RtfReader, ModernPictureWrapperShowsOnePictureNotItsFallback)
{
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(Qt::green);
    // The three bytes after \bin3 are the two braces and the x. They are skipped as data, so these
    // braces open and close no group, and the next brace ends \objdata. Without goal sizes the one
    // picture shows at its 3 x 2 pixels.
    EXPECT_EQ(Read(Doc("{\\*\\shppict{\\pict\\pngblip " + PngBytes(src).toHex().toStdString() +
                       "}}{\\nonshppict{\\pict\\wmetafile8 " + MetafileWithDib().toHex().toStdString() +
                       "}}{\\*\\objdata\\bin3 {}x}y")),
              "P l: [\xef\xbf\xbc|Arial,12,img 3x2] [y|Arial,12]\n");
}

TEST_F(RtfReader, UnreadablePictureGetsAPlaceholderOfItsSize)
{
    // The metafile data stops inside its header, so nothing can be drawn. The goal still gives the
    // size, 1500 / 15 = 100 by 750 / 15 = 50, and the picture keeps its place as U+FFFC.
    EXPECT_EQ(Read(Doc("{\\pict\\wmetafile8\\picwgoal1500\\pichgoal750 0100090000}")),
              "P l: [\xef\xbf\xbc|Arial,12,img 100x50]\n");
    EXPECT_FALSE(OnlyPicture(doc).isNull());
}

TEST_F(RtfReader, EmbeddedObjectsShowOnlyTheirResult)
{
    EXPECT_EQ(Utf8(richtext::PlainText((Read(Doc("x{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 414243}"
                                                 "\\objw100 hidden{\\result {shown}}}y")),
                                        doc))),
              "xshowny");
}

TEST_F(RtfReader, BinaryPictureDataNeverReadsPastTheEnd)
{
    // \bin claims far more bytes than are left, so the data runs to the end of the text and takes
    // the closing braces with it. ReadRtf accepts the groups left open.
    EXPECT_TRUE(ReadRtf(Wide(Doc("{\\pict\\pngblip\\bin99999 abc")), doc).ok);
    EXPECT_EQ(Utf8(richtext::PlainText(doc)), "");
}

TEST_F(RtfReader, DamagedLengthsAreBounded)
{
    // Lengths past 22 inches are cut there, so layout and paging stay finite.
    EXPECT_EQ(Read(Doc("\\pard\\sb12000032600000\\li-99999999\\tx99999999 x")),
              "P l ind(-2112,0,0) sp(2112,0) tab0@2112: [x|Arial,12]\n");
}

TEST_F(RtfReader, RefusesTextThatIsNotRtf)
{
    // Nothing at all, no RTF, a signature cut short, and a signature without its opening brace.
    for (const char* bad : {"", "plain words", "{\\rt", "\\rtf1 no group"}) {
        QTextCursor(&doc).insertText("kept?");
        auto r = ReadRtf(Wide(bad), doc);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST_F(RtfReader, TextCutBeforeItsContentIsTruncated)
{
    // Each text is cut before any content: after the header, inside the font table, and on a
    // backslash with no word after it. Open groups are accepted by ReadRtf only once some content
    // has been read.
    for (std::string cut : {std::string(kHeader), std::string(kHeader).substr(0, 40), std::string("{\\rtf1\\ansi\\")}) {
        auto r = ReadRtf(Wide(cut), doc);
        EXPECT_FALSE(r.ok) << cut;
        EXPECT_TRUE(r.error.contains(QStringLiteral("truncated"))) << Utf8(r.error);
    }
    // An empty text that is closed is no damage.
    EXPECT_TRUE(ReadRtf(Wide(Doc("")), doc).ok);
}

TEST_F(RtfReader, AFileCutInItsTextIsTruncatedWhereStoredTextMayStayOpen)
{
    // Its text is searched below to find the cutting points, so changing the words moves or breaks
    // the cuts.
    const std::string whole = Doc("\\pard First paragraph\\par {\\b Second} paragraph\\par\n\\pard Third\\par");
    // The table of contents the program builds ends without its brace.
    const std::string contents = kHeader + std::string("\\pard\\intbl \\i Prelude\\i0  \\cell\\row\n"
                                                       "\\pard\\fs48\\par\\pard\\fs24\\qc  \\par\\sect\\page\\par");
    struct Case {
        const char* what;
        std::string text;
        bool fileOk, storedOk;
    } cases[] = {
        {"whole", whole, true, true},
        {"in a word", whole.substr(0, whole.find("paragraph") + 4), false, true},
        {"in a group", whole.substr(0, whole.find("Second") + 3), false, true},
        {"before the last brace", whole.substr(0, whole.size() - 1), false, true},
        {"contents", contents, false, true},
    };
    for (const Case& c : cases) {
        // Old text shows that a refused file empties the document and that an accepted one
        // replaces what was there.
        QTextCursor(&doc).insertText("old");
        auto file = richtext::ReadRtfBytes(c.text, doc);
        EXPECT_EQ(file.ok, c.fileOk) << c.what;
        if (!c.fileOk) {
            EXPECT_EQ(Utf8(file.error), "The RTF text is truncated: it ends before its last group is closed.")
                << c.what;
            EXPECT_TRUE(doc.isEmpty()) << c.what; // no part of a text passes for the whole
        }
        EXPECT_EQ(ReadRtf(Wide(c.text), doc).ok, c.storedOk) << c.what;
        EXPECT_FALSE(doc.isEmpty()) << c.what;
    }
    // The document still holds the last case read, the contents.
    EXPECT_TRUE(richtext::PlainText(doc).contains(QStringLiteral("Prelude")));
}

TEST_F(RtfReader, ALaidOutDocumentHearsOfTheTextOnce)
{
    // Once a paragraph would lay the text out again each time: reading grew
    // with the square of the paragraphs.
    doc.documentLayout();
    // With a layout and a width in place, changes to the document have to be laid out, as in an
    // open editor.
    doc.setTextWidth(400);
    std::string body;
    // Every second line is bold, so neighbouring paragraphs differ in format and cannot be put in
    // as one plain run.
    for (int k = 0; k < 2000; ++k) body += k % 2 ? "\\b line\\b0\\par " : "line\\par ";
    int changes = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) { ++changes; });
    ASSERT_TRUE(ReadRtf(Wide(Doc(body)), doc).ok);
    // 2000 \par make 2000 finished paragraphs and the empty one after the last.
    EXPECT_EQ(doc.blockCount(), 2001);
    EXPECT_LE(changes, 5); // a few, not one or more a paragraph
}

TEST_F(RtfReader, DeepNestingIsBounded)
{
    // The 100000 groups are never closed. Reading must not run out of stack, and the text inside
    // the deepest one must still arrive.
    std::string deep = "{\\rtf1 ";
    for (int k = 0; k < 100000; ++k) deep += "{\\b ";
    deep += "x";
    EXPECT_TRUE(ReadRtf(Wide(deep), doc).ok);
    EXPECT_EQ(Utf8(richtext::PlainText(doc)), "x");
}

} // namespace
