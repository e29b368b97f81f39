// The editor widget: its toolbar commands change the text the way the RTF
// written back shows, and its files follow the "txt" rule.
#include "framework/richtext/ui/RichTextEditor.h"
#include "framework/richtext/RtfReader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Drives CRichTextEditor the way a user or caller would: commands go through RunCommand, files
// through SaveFile and OpenFile, and results are read from the widget, the clipboard or the RTF it
// writes. Each test gets a new editor holding two short paragraphs, while one QApplication, made
// on first need and never deleted, serves them all. Formatting is mostly checked on a second
// document parsed from the written RTF, so a change that shows in the widget but is lost in
// writing still fails.
void EnsureApp()
{
    if (QApplication::instance()) return;
    // QApplication keeps a reference to argc and the argv pointer for as long as it lives, so
    // these must outlast this function.
    static int argc = 1;
    static char name[] = "richtext_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        editor = std::make_unique<CRichTextEditor>();
        // An ASSERT in SetUp keeps the test body from running if the starting text can't be
        // loaded.
        ASSERT_TRUE(
            editor->SetRTF(CString("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard first line\\par second line}")));
    }
    // What a caller reads back, read again.
    std::unique_ptr<QTextDocument> Back()
    {
        auto doc = std::make_unique<QTextDocument>();
        // The parse must succeed too, so each caller also checks that the editor writes RTF its
        // own reader accepts.
        EXPECT_TRUE(richtext::ReadRtf(editor->GetRTF().str(), *doc).ok);
        return doc;
    }
    void SelectAll()
    {
        QTextCursor c(editor->Edit()->document());
        c.select(QTextCursor::Document);
        // The cursor made above is separate from the widget's own; without setting it, the
        // commands would see no selection.
        editor->Edit()->setTextCursor(c);
    }
    std::unique_ptr<CRichTextEditor> editor;
};

TEST_F(Editor, ToolbarHasTheCommandsInOrderWithTheirPrompts)
{
    std::vector<int> ids;
    // Separators are recorded as 0, so one comparison covers the order of the commands and their
    // grouping.
    for (QAction* a : editor->ToolBar()->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{33271, 0, 33267, 33268, 33269, 33270, 0, 33262, 33263, 33264, 33265, 0, 33266,
                                     1568, 1566, 34006, 34007}));
    EXPECT_EQ(editor->Action(33266)->statusTip(), "Insert image");
    EXPECT_EQ(editor->Action(33266)->toolTip(), "Insert a bmp image");
    EXPECT_EQ(editor->Action(33262)->toolTip(), "Center text");
}

TEST_F(Editor, EffectsToggleOnTheSelection)
{
    SelectAll();
    struct Case {
        int id;
        bool (*has)(const QTextCharFormat&);
    } cases[] = {
        {CRichTextEditor::ID_BOLD, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {CRichTextEditor::ID_ITALIC, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {CRichTextEditor::ID_UNDERLINE, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    for (const Case& c : cases) {
        // The first run must turn the effect on and the second turn it off, with the selection
        // left as it was in between. Each fragment of both paragraphs is checked, so an effect
        // applied to only part of the selection fails.
        editor->RunCommand(c.id);
        auto on = Back();
        for (QTextBlock b = on->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_TRUE(c.has(it.fragment().charFormat())) << c.id;
        editor->RunCommand(c.id);
        auto off = Back();
        for (QTextBlock b = off->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_FALSE(c.has(it.fragment().charFormat())) << c.id;
    }
}

TEST_F(Editor, AlignmentAndBulletsApplyToTheSelectedParagraphs)
{
    // A bare cursor in the second paragraph, with nothing selected: paragraph commands must act on
    // the paragraph it stands in and leave the first one alone.
    QTextCursor c(editor->Edit()->document()->findBlockByNumber(1));
    editor->Edit()->setTextCursor(c);
    editor->RunCommand(CRichTextEditor::ID_CENTER);
    editor->RunCommand(CRichTextEditor::ID_BULLETS);
    auto doc = Back();
    EXPECT_FALSE(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(doc->findBlockByNumber(0).textList());
    ASSERT_TRUE(doc->findBlockByNumber(1).textList());
    // Bullets toggle, so a second run removes the list, while an alignment command replaces the
    // centring set before.
    editor->RunCommand(CRichTextEditor::ID_BULLETS);
    editor->RunCommand(CRichTextEditor::ID_RIGHT);
    doc = Back();
    EXPECT_FALSE(doc->findBlockByNumber(1).textList());
    EXPECT_TRUE(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignRight);
}

TEST_F(Editor, ReadOnlyTextIsNeverChangedByCommands)
{
    CString before = editor->GetRTF();
    editor->SetReadOnly(true);
    EXPECT_TRUE(editor->Edit()->isReadOnly());
    SelectAll();
    // Runs the commands directly, past the toolbar, so a greyed button alone isn't enough: the
    // commands themselves must leave the text as it was.
    for (int id :
         {CRichTextEditor::ID_BOLD, CRichTextEditor::ID_CENTER, CRichTextEditor::ID_BULLETS, CRichTextEditor::ID_PASTE})
        editor->RunCommand(id);
    EXPECT_EQ(editor->GetRTF(), before);
    EXPECT_FALSE(editor->Action(CRichTextEditor::ID_BOLD)->isEnabled());
    // Copying changes nothing, so it stays available in read-only text.
    EXPECT_TRUE(editor->Action(CRichTextEditor::ID_COPY)->isEnabled());
}

TEST_F(Editor, RefusesTextThatIsNotRtfAndKeepsWhatItHad)
{
    EXPECT_FALSE(editor->SetRTF(CString("just words")));
    EXPECT_FALSE(editor->LastError().isEmpty());
    EXPECT_EQ(editor->Edit()->toPlainText(), "first line\nsecond line");
}

TEST_F(Editor, FilesEndingInLowerCaseTxtArePlainTextOthersRtf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        bool rtf;
    } cases[] = {{"a.txt", false}, {"b.TXT", true}, {"c.rtf", true}};
    for (const Case& c : cases) {
        QString path = dir.filePath(c.name);
        ASSERT_TRUE(editor->SaveFile(path)) << c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.startsWith("{\\rtf1"), c.rtf) << c.name;
        if (!c.rtf) {
            EXPECT_EQ(bytes, "first line\nsecond line");
        }
    }
    // Opening reads them back the same way.
    QFile t(dir.filePath("in.txt"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Content that looks like RTF under a plain text name, which shows that the name decides and
    // not the first bytes. The two bytes at the end are é in UTF-8, so the decoding is checked as
    // well.
    t.write("{\\rtf1 not read as RTF}\n\xc3\xa9");
    t.close();
    ASSERT_TRUE(editor->OpenFile(dir.filePath("in.txt")));
    EXPECT_EQ(editor->Edit()->toPlainText(), QString::fromUtf8("{\\rtf1 not read as RTF}\né"));
    ASSERT_TRUE(editor->OpenFile(dir.filePath("c.rtf")));
    EXPECT_EQ(editor->Edit()->toPlainText(), "first line\nsecond line");
    EXPECT_FALSE(editor->OpenFile(dir.filePath("missing.rtf")));
    // The name becomes "a.TXTx", which was not saved above, so this open fails like the one before
    // it and the text stays.
    EXPECT_FALSE(editor->OpenFile(dir.filePath("a.txt").replace(".txt", ".TXT") + "x"));
    EXPECT_EQ(editor->Edit()->toPlainText(), "first line\nsecond line");
    // A file cut in its text, and a pipe that would block the open, are
    // refused with the reason; the text stays.
    QFile cut(dir.filePath("cut.rtf"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The closing brace is left out, so the group never ends and the reader has to report the text
    // as truncated.
    cut.write("{\\rtf1\\ansi first li");
    cut.close();
    const QString pipe = dir.filePath("pipe.rtf");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    for (const auto& [path, reason] :
         {std::pair{cut.fileName(), QString("truncated")}, std::pair{pipe, QString("is a pipe")}}) {
        EXPECT_FALSE(editor->OpenFile(path));
        // The message begins with the file's path and a colon, followed by the reason.
        EXPECT_TRUE(editor->LastError().startsWith(path + ": ")) << editor->LastError().toStdString();
        EXPECT_TRUE(editor->LastError().contains(reason)) << editor->LastError().toStdString();
        EXPECT_EQ(editor->Edit()->toPlainText(), "first line\nsecond line");
    }
}

TEST_F(Editor, InsertedBitmapIsWrittenAsAPicture)
{
    QTemporaryDir dir;
    QImage img(5, 4, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 200));
    ASSERT_TRUE(img.save(dir.filePath("p.bmp"), "BMP"));
    ASSERT_TRUE(editor->InsertImageFile(dir.filePath("p.bmp")));
    EXPECT_FALSE(editor->InsertImageFile(dir.filePath("none.bmp")));
    std::string rtf = editor->GetRTF().ToUtf8();
    // The BMP is embedded as PNG data, with the size of the 5 by 4 image in \picw and \pich.
    EXPECT_NE(rtf.find("{\\pict\\pngblip\\picw5\\pich4"), std::string::npos);
    auto doc = Back();
    // Qt puts this character in the plain text where an inline object such as an image stands, so
    // finding it shows that the picture survived the round trip.
    EXPECT_TRUE(doc->toPlainText().contains(QChar::ObjectReplacementCharacter));
}

TEST_F(Editor, CopyPutsTheSelectionsPlainTextOnTheClipboard)
{
    // A known old value, so that the first comparison can only pass if the copy really replaced
    // it.
    QApplication::clipboard()->setText("old");
    SelectAll();
    editor->RunCommand(CRichTextEditor::ID_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line");
    QTextCursor none(editor->Edit()->document());
    editor->Edit()->setTextCursor(none);
    editor->RunCommand(CRichTextEditor::ID_COPY); // nothing selected: clipboard untouched
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line");
}

TEST_F(Editor, EmptyEditHasLengthZeroEvenWithFormatting)
{
    // Bold and a font size are set but no characters follow; formatting alone must not count as
    // text.
    ASSERT_TRUE(editor->SetRTF(CString("{\\rtf1\\b\\fs40 }")));
    EXPECT_EQ(editor->GetTextLength(), 0);
}

} // namespace
