// The rich-text editor on the preface and the lyrics, caption and footnote
// editor, driven as a user types into them.
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/richtext/ui/RichTextEditor.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/LyricsDlg.h"
#include "support/ModalDialogs.h"
#include "support/PlktoolRun.h"
#include "support/ScoreBuilder.h"
#include "view/pages/PrintLoop.h"
#include "view/pages/qt/QtPageServices.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using window::ScriptedPrompts;

// Runs act inside the next T that opens and rejects the dialog if act has left it open. Without
// that, a failed step would leave the blocking exec() waiting for ever. Call it before the line
// that opens the dialog, because that line does not return until the dialog is closed.
template <class T> void WhenShown(std::function<void(T&)> act)
{
    // act is captured by copy: the dialog opens after this function has returned, when a reference
    // to the parameter would dangle.
    modal::WhenShown<T>([act](T& d) {
        act(d);
        // OK or Cancel has already hidden the dialog by now. Rejecting it again would replace an
        // Accepted result with Rejected, so only a dialog still on screen is closed here.
        if (d.isVisible()) d.reject();
    });
}

// Clicks the named button with the mouse, so a disabled button takes no click, as for a user. The
// ASSERT ends this helper alone; the calling test goes on after it.
void Press(QWidget& dialog, const QString& button)
{
    QPushButton* b = modal::Control<QPushButton>(dialog, button);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the tool button that belongs to the action instead of triggering the action itself, so
// the test also fails when the action is missing from the toolbar and widgetForAction returns
// null.
void RunToolbar(CRichTextEditor& editor, int id)
{
    QToolBar* bar = editor.ToolBar();
    QWidget* button = bar->widgetForAction(editor.Action(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(PrefaceEditor, TypedStylesABulletListAndAPictureAreStoredSavedAndPrinted)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    const QString png = dir.filePath("seal.png");
    ASSERT_TRUE(picture.save(png));
    // The file that the Insert image command will be given when it asks for one. It must be set
    // before the dialog runs, as the picture is chosen from inside it.
    prompts.files = {png};

    CPellarkDoc doc;
    CRTFPreface& preface = doc.m_settings.m_titlePage.m_preface;
    // Capturing by reference works because the lambda runs within EditPreface below, while these
    // locals are still alive.
    WhenShown<CRichTextDlg>([&](CRichTextDlg& d) {
        CRichTextEditor& editor = *d.Editor();
        QTextEdit* edit = modal::Control<QTextEdit>(d, "Rich text");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Each style is switched on before its words and off again after them. With nothing
        // selected the switch applies to what is typed next, so the three runs carry one style
        // each.
        RunToolbar(editor, CRichTextEditor::ID_BOLD);
        QTest::keyClicks(edit, "Fantasias ");
        RunToolbar(editor, CRichTextEditor::ID_BOLD);
        RunToolbar(editor, CRichTextEditor::ID_ITALIC);
        QTest::keyClicks(edit, "for the lute ");
        RunToolbar(editor, CRichTextEditor::ID_ITALIC);
        RunToolbar(editor, CRichTextEditor::ID_UNDERLINE);
        QTest::keyClicks(edit, "newly engraved");
        RunToolbar(editor, CRichTextEditor::ID_UNDERLINE);
        // Ends the styled line first, so that the bullets start on a paragraph of their own and do
        // not take in the line above.
        QTest::keyClick(edit, Qt::Key_Return);
        RunToolbar(editor, CRichTextEditor::ID_BULLETS);
        QTest::keyClicks(edit, "first book");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "second book");
        // Opens a third paragraph, still bulleted. Switching the bullets off there ends the list
        // at two items and puts the picture outside it.
        QTest::keyClick(edit, Qt::Key_Return);
        RunToolbar(editor, CRichTextEditor::ID_BULLETS);
        RunToolbar(editor, CRichTextEditor::ID_INSERT_IMAGE);
        Press(d, "OK");
    });
    // Returns 1 when OK has stored the text; a cancelled or read-only edit returns 0, as the next
    // test shows.
    ASSERT_EQ(CRichTextDlg::EditPreface(preface), 1);
    const std::string rtf = preface.m_rtf.ToUtf8();
    for (const char* part : {"\\b", "\\i", "\\ul", "Fantasias", "second book", "\\pict"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part;

    // Saved and opened again with the same text, and printed with every word.
    doc.m_settings.m_titlePage.m_printPreface = 1;
    const std::string path = dir.filePath("book.plk").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CPellarkDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.m_settings.m_titlePage.m_preface.m_rtf, preface.m_rtf);
    std::string error;
    const std::string pdf = dir.filePath("book.pdf").toStdString();
    again.m_settings.m_pageSettings.m_printAllSections = 1;
    // A result of zero or less means that nothing was printed, and error then gives the reason.
    ASSERT_GT(PrintDocumentToPdf(again, pdf, error), 0) << error;
    // The "-" makes pdftotext write to standard output. The words are looked for one by one, since
    // line breaks and spacing in the extracted text need not match what was typed.
    const std::string text = fixtures::RunCommand("pdftotext " + fixtures::ShellQuote(pdf) + " -").out;
    for (const char* word : {"Fantasias", "lute", "engraved", "book", "second"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    // The -list table has one row for each picture, with "image" in its type column. The heading
    // does not contain that word, so finding it means a picture was embedded.
    const auto images = fixtures::RunCommand("pdfimages -list " + fixtures::ShellQuote(pdf));
    EXPECT_NE(images.out.find("image"), std::string::npos) << images.out;
}

// Three dialogs are run in turn on the same preface, so each round starts from the text the one
// before left: cancelled, accepted with a broken picture, then read-only.
TEST(PrefaceEditor, CancelAReadOnlyPrefaceAndAPictureThatDoesNotDecodeChangeNothing)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    CRTFPreface preface;
    preface.m_rtf = u"{\\rtf1 kept}";
    WhenShown<CRichTextDlg>([&](CRichTextDlg& d) {
        QTest::keyClicks(modal::Control<QTextEdit>(d, "Rich text"), "more");
        Press(d, "Cancel");
    });
    EXPECT_EQ(CRichTextDlg::EditPreface(preface), 0);
    // Compares the source text itself, so the test would also fail if Cancel stored the same words
    // written out again as different RTF.
    EXPECT_EQ(preface.m_rtf, CString(u"{\\rtf1 kept}"));

    const QString bad = dir.filePath("broken.png");
    {
        // The inner block closes the file at its end, which flushes the bytes to disk before the
        // editor tries to read them.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG not really");
    }
    prompts.files = {bad};
    WhenShown<CRichTextDlg>([&](CRichTextDlg& d) {
        RunToolbar(*d.Editor(), CRichTextEditor::ID_INSERT_IMAGE);
        Press(d, "OK");
    });
    // A picture that cannot be read does not spoil the edit: OK still stores the text and returns
    // 1. The user gets exactly one message, and no \pict group reaches the preface.
    EXPECT_EQ(CRichTextDlg::EditPreface(preface), 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("is not a picture that can be read"), std::string::npos);
    EXPECT_EQ(preface.m_rtf.ToUtf8().find("\\pict"), std::string::npos);

    preface.m_readOnly = 1;
    // Taken afresh, because OK in the round above stored the editor's own RTF and the text may no
    // longer equal the literal at the top.
    const CString before = preface.m_rtf;
    WhenShown<CRichTextDlg>([&](CRichTextDlg& d) {
        EXPECT_TRUE(modal::Control<QTextEdit>(d, "Rich text")->isReadOnly());
        Press(d, "OK");
    });
    // OK on a read-only preface counts as no change, so the result is 0, just as for Cancel.
    EXPECT_EQ(CRichTextDlg::EditPreface(preface), 0);
    EXPECT_EQ(preface.m_rtf, before);
}

class LyricsEditor : public ::testing::Test {
protected:
    // Gives ten entries: chords at 0 to 2, a bar line at 3, chords at 4 to 7, a bar line at 8 and
    // the last chord at 9. The tests use these indexes, so a change to the string moves their
    // expected values. Each test gets a fresh voice.
    void SetUp() override { scorebuild::Fill(section, voice, "a b c | d e f g | h"); }
    CSystemArray section;
    nChordArray voice;
    ScriptedPrompts prompts;

    // Returns "-" for an entry with no lyric event. An event with empty text would give an empty
    // string instead, so the two cases stay apart.
    std::string LyricAt(int i) const
    {
        const CMetaEvent* e = voice.GetAt(i)->events.FindType(MetaType::Lyric);
        return e ? e->text.ToUtf8() : std::string("-");
    }
    // Replaces what is in the box. Without the select-all and Backspace the keys would be added to
    // the text already shown for that chord.
    void Type(QWidget& d, const QString& text)
    {
        QPlainTextEdit* edit = modal::Control<QPlainTextEdit>(d, "Text");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(LyricsEditor, SyllablesTypedChordByChordAreStoredOnThoseChords)
{
    CLyricsDlg dialog(CLyricsDlg::kLyrics, &voice, 0);
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        EXPECT_FALSE(modal::Control<QPushButton>(d, "<< Previous chord")->isEnabled());
        const char* syllables[] = {"Flow", "my", "tears", "fall", "from", "your", "springs", "Ex+iled"};
        for (int i = 0; i < 8; ++i) {
            Type(d, syllables[i]);
            // Eight chords need only seven steps; the last syllable is stored by OK.
            if (i < 7) Press(d, "Next chord >>");
        }
        // At the last chord the button is off.
        EXPECT_FALSE(modal::Control<QPushButton>(d, "Next chord >>")->isEnabled());
        Press(d, "OK");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // Bar lines take no lyric; "+" is a line break.
    const std::vector<std::string> expected = {"Flow", "my",   "tears",   "-", "fall",
                                               "from", "your", "springs", "-", "Ex\riled"};
    // Walks the entries of the voice, bar lines included, so a syllable stored one place off shows
    // up. "fall", the fourth syllable, must be at index 4, as index 3 is a bar line.
    for (int i = 0; i < voice.GetSize(); ++i) EXPECT_EQ(LyricAt(i), expected[size_t(i)]) << i;
}

// Two ways of leaving a chord are tried: forwards with an empty box, then backwards with a typed
// one. Neither may leave an event behind.
TEST_F(LyricsEditor, GoingBackLosesTheTypedSyllableAndAnEmptyTextMakesNoEvent)
{
    CLyricsDlg dialog(CLyricsDlg::kLyrics, &voice, 0);
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        Press(d, "Next chord >>"); // nothing typed: no event on chord 0
        Type(d, "lost");
        Press(d, "<< Previous chord");
        EXPECT_EQ(d.Cursor(), 0);
        Press(d, "Cancel");
    });
    // The result is not checked, as the dialog is always cancelled here; what counts is the voice
    // afterwards.
    dialog.exec();
    EXPECT_EQ(LyricAt(0), "-");
    EXPECT_EQ(LyricAt(1), "-");
}

TEST_F(LyricsEditor, ALineIsHandedToTheFollowingChordsAndClearAllEmptiesTheVoice)
{
    CLyricsDlg dialog(CLyricsDlg::kLyrics, &voice, 0);
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        // Three words for the first three chords, 0 to 2. The cursor stays on chord 0, and its box
        // then shows only the first word, with "+" after it.
        Type(d, "Come a way");
        Press(d, "Process line");
        EXPECT_EQ(d.Cursor(), 0);
        EXPECT_EQ(modal::Control<QPlainTextEdit>(d, "Text")->toPlainText(), "Come+");
        Press(d, "Cancel");
    });
    dialog.exec();
    // The dialog was cancelled, yet the syllables are there: Process line writes to the voice at
    // once, and Cancel does not take them back.
    EXPECT_NE(LyricAt(0), "-");
    EXPECT_NE(LyricAt(2), "-");
    // Starts at chord 2 to show that Clear all works on the whole voice and not just from the
    // cursor onwards.
    CLyricsDlg clear(CLyricsDlg::kLyrics, &voice, 2);
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        Press(d, "Clear all");
        Press(d, "Cancel");
    });
    clear.exec();
    for (const nChord* c : voice) EXPECT_TRUE(c->events.IsEmpty());
}

TEST_F(LyricsEditor, CaptionAndFootnoteEditOneTextWithTheirOwnControls)
{
    // A caption belongs to no voice, hence the null pointer. Its text goes in through m_text
    // before exec() and is read back from there after OK.
    CLyricsDlg caption(CLyricsDlg::kCaption, nullptr, 0);
    caption.m_text = u"Lento\rassai";
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Caption editor");
        // The stored line break \r is shown as "+" in the box, the reverse of what happens when a
        // lyric is stored.
        EXPECT_EQ(modal::Control<QPlainTextEdit>(d, "Text")->toPlainText(), "Lento+assai");
        EXPECT_EQ(modal::Control<QSpinBox>(d, "Spacing")->maximum(), 15);
        EXPECT_FALSE(modal::Control<QPushButton>(d, "Next chord >>")->isVisible());
        Type(d, "Adagio");
        // Clicks near the left edge, on the box itself. A check box can be wider than its label,
        // and a click in the empty space to the right would not toggle it.
        QTest::mouseClick(modal::Control<QCheckBox>(d, "Border"), Qt::LeftButton, {}, QPoint(5, 5));
        Press(d, "OK");
    });
    ASSERT_EQ(caption.exec(), QDialog::Accepted);
    EXPECT_EQ(caption.m_text, CString(u"Adagio"));
    EXPECT_EQ(caption.m_border, 1);

    CLyricsDlg footnote(CLyricsDlg::kFootnote, nullptr, 0);
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Footnote editor");
        for (const char* hidden : {"Spacing", "Align all", "Reset positions", "Process line", "Clear all",
                                   "Next chord >>", "<< Previous chord"}) {
            // A control that does not belong here may be missing or just hidden; both pass. The
            // check has to run while the dialog is open, since nothing in a closed dialog counts
            // as visible.
            QWidget* w = FindControlWidget(&d, hidden, "QWidget");
            EXPECT_TRUE(w == nullptr || !w->isVisible()) << hidden;
        }
        for (const char* shown : {"Text", "Set font style", "Border", "Shaded", "OK", "Cancel"}) {
            QWidget* w = FindControlWidget(&d, shown, "QWidget");
            EXPECT_TRUE(w && w->isVisible()) << shown;
        }
        Press(d, "Cancel");
    });
    footnote.exec();
}

// In the window: the lyrics command at the first chord, a syllable typed for
// each of eight chords; each lands on its chord and prints under the staff,
// below its own chord and after the one before.
TEST(LyricsInTheWindow, SyllablesTypedForEightChordsAreStoredOnThemAndPrintedUnderTheStaff)
{
    window::OpenApp a("lyrics.plk", {1}, 1);
    ASSERT_TRUE(a.ok && a.doc);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    view->GoToSystem(0);
    // The stave is asked for after the move to system 0, so it is that system's stave whose cursor
    // goes to the first chord. The command starts from there, and the syllables are counted from
    // that chord.
    view->GetCurrentStave()->m_cursor.x = 0;
    view->PlaceCaret();
    view->setFocus();

    const char* syllables[] = {"Flow", "my", "tears", "fall", "from", "your", "springs", "Exiled"};
    WhenShown<CLyricsDlg>([&](CLyricsDlg& d) {
        QPlainTextEdit* edit = modal::Control<QPlainTextEdit>(d, "Text");
        ASSERT_NE(edit, nullptr);
        for (int i = 0; i < 8; ++i) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, syllables[i]);
            if (i < 7) Press(d, "Next chord >>");
        }
        Press(d, "OK");
    });
    QAction* lyrics = nullptr;
    // The mnemonic mark is removed before comparing, so moving the "&" within "Notes" does not
    // break the search.
    for (QAction* top : a.app.MainFrame()->menuBar()->actions())
        if (top->menu() && QString(top->text()).remove('&') == "Notes")
            lyrics = window::FindMenuItem(top->menu(), "Lyrics");
    ASSERT_NE(lyrics, nullptr);
    // The enabled state is brought up to date for the new caret position before it is read.
    a.app.Router().UpdateActions();
    ASSERT_TRUE(lyrics->isEnabled());
    // Returns only when the script above has pressed OK, so the voice can be read straight after
    // it.
    lyrics->trigger();

    CClef* staff = a.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->GetAt(0);
    nChordArray& voice = a.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1;
    // Borrowed pointers into the document, also used further down as keys to find what was
    // printed. They hold as long as the voice is not edited in between.
    std::vector<std::pair<const nChord*, const CMetaEvent*>> sung;
    for (const nChord* c : voice) {
        const CMetaEvent* e = c->events.FindType(MetaType::Lyric);
        if (c->IsBarLine()) {
            EXPECT_EQ(e, nullptr) << "a bar line takes no syllable";
            continue;
        }
        // The number of pairs collected so far is also the index of the next syllable. Bar lines
        // skip this step and so use up no syllable.
        if (sung.size() < 8) {
            ASSERT_NE(e, nullptr) << "chord " << sung.size();
            EXPECT_EQ(e->text.ToUtf8(), syllables[sung.size()]);
            sung.emplace_back(c, e);
        } else {
            EXPECT_EQ(e, nullptr) << "only eight chords were given syllables";
        }
    }
    // Guards against a voice with fewer than eight chords, where the loop would end early without
    // a failure.
    ASSERT_EQ(sung.size(), 8u);
    EXPECT_TRUE(a.doc->IsModified());

    // An A4 sheet, 2100 by 2970 tenths of a millimetre, in dots at 600 per inch. An inch is 254
    // tenths, so this comes to about 4961 by 7016.
    const CSize page(MulDiv(2100, 600, 254), MulDiv(2970, 600, 254));
    CBoundsDC dc(600, 600, true, page);
    CPrintJob job(*a.doc, dc);
    ASSERT_GE(job.PageCount(), 1);
    job.PrintPage(1);
    const CBoundsDC::Box* lines = nullptr;
    for (const CBoundsDC::Box& b : dc.Groups())
        if (std::string(b.group.kind) == "lines" && b.group.object == staff) lines = &b;
    ASSERT_NE(lines, nullptr);
    // Starts at the staff's left edge, so the first syllable must begin to the right of it; each
    // later one is held against the syllable before.
    int previousLeft = lines->rect.left;
    for (const auto& [chord, lyric] : sung) {
        SCOPED_TRACE(lyric->text.ToUtf8());
        const CBoundsDC::Box* text = dc.Find(lyric);
        const CBoundsDC::Box* column = dc.Find(chord);
        ASSERT_TRUE(text && column);
        ASSERT_FALSE(text->rect.IsRectEmpty());
        // Vertical values grow downwards. For a staff from 100 to 180 the text must begin below
        // 180 but above 260, that is, within one staff height of the lowest line.
        EXPECT_GT(text->rect.top, lines->rect.bottom) << "under the staff's lowest line";
        EXPECT_LT(text->rect.top, lines->rect.bottom + lines->rect.Height()) << "and near it";
        // The text may begin up to one chord width to the left of its chord, as a centred syllable
        // does. For a chord from 500 to 540 its left edge must lie between 460 and 540.
        EXPECT_GE(text->rect.left, column->rect.left - column->rect.Width());
        EXPECT_LE(text->rect.left, column->rect.right);
        EXPECT_GT(text->rect.left, previousLeft);
        previousLeft = text->rect.left;
    }
}

TEST(TextEditors, EveryControlHasAName)
{
    nChordArray voice;
    // The dialogs are only shown, not run with exec(), so the loop goes on while they are open.
    // They have no parent and are therefore deleted by hand. voice is declared first because the
    // lyrics dialog holds its address.
    for (auto* d : std::initializer_list<QDialog*>{new CRichTextDlg, new CLyricsDlg(CLyricsDlg::kLyrics, &voice, 0)}) {
        d->show();
        QApplication::processEvents();
        // Controls that are hidden in this kind of dialog are passed over, as a user never meets
        // them. Each unnamed one is reported with its class, and the loop goes on to the rest.
        for (QWidget* w : UnnamedControls(d))
            if (w->isVisibleTo(d))
                ADD_FAILURE() << d->windowTitle().toStdString() << ": " << w->metaObject()->className();
        delete d;
    }
}

} // namespace
