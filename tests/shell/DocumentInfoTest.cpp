// The document information dialog, the title page settings and the text
// block settings, from their commands, as a user fills them in.
#include "AppFixture.h"
#include "DialogInput.h"
#include "framework/ui/CommandIds.h"
#include "shell/dialogs/DocumentInfoDlg.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "shell/dialogs/TitlePageDlg.h"
#include "shell/dialogs/TrackTextDlg.h"
#include "support/ModalDialogs.h"
#include "support/PlktoolRun.h"
#include "view/pages/qt/QtPageServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace input;
using window::ScriptedPrompts;

// One section of two systems, open as from the command line.
struct StartedApp : window::OpenApp {
    StartedApp() : OpenApp("book.plk", {2}, 1) {}
};

// Returns the text of the named line edit, or an empty string when the lookup gives null, so a
// comparison with a non-empty text fails as an ordinary expectation instead of crashing inside the
// running dialog.
QString Shown(QWidget& dialog, const QString& name)
{
    auto* e = modal::Control<QLineEdit>(dialog, name);
    return e ? e->text() : QString();
}

// Every control the user sees has a name (the dialog is running, so it is
// not shown and hidden again here).
void ExpectNamed(QDialog& d)
{
    // ADD_FAILURE does not stop the loop, so one run lists all the unnamed controls by class.
    // Controls hidden within the dialog are passed over.
    for (QWidget* w : UnnamedControls(&d))
        if (w->isVisibleTo(&d)) ADD_FAILURE() << d.windowTitle().toStdString() << ": " << w->metaObject()->className();
}

// The command blocks while its dialog is open, so the user's part is registered first with
// WhenShown and runs from inside Execute. The results are then checked twice: on the live
// settings, and on a second document loaded from the saved file.
TEST(DocumentInformation, EachTextGoesIntoItsBlockWithTheBlocksSettingsAndSurvivesReopening)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    // A reference into the document, not a copy, so the checks after the command see what the
    // dialog stored.
    CDocumentSettings& settings = s.doc->m_settings;
    settings.m_titleBlock.m_text = u"Old title";
    // Scripted answers are used up in the order the buttons are pressed: Path takes the folder,
    // then the PDF button and the XML button take the two files. Changing the order of the presses
    // means changing this list too.
    s.prompts.files = {"/music/pictures", "/music/book.pdf", "/music/table.xml"};
    modal::WhenShown<CDocumentInfoDlg>([](CDocumentInfoDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Document information");
        ExpectNamed(d);
        // Just the prefix is compared, so a new version number does not break the test.
        EXPECT_TRUE(d.findChild<QLabel*>("version")->text().startsWith("Corvin version: "));
        EXPECT_EQ(Shown(d, "Title"), "Old title");
        Type(d, "Title", "Varietie of Lute-Lessons");
        Type(d, "Author", "Robert Dowland");
        Type(d, "Sources & Notes", "London, 1610");
        Type(d, "Header/Comments", "Fantasies");
        Type(d, "Entabulated by", "R. D.");
        Type(d, "Copyright", "public domain");
        // The block's own settings start from the text typed so far.
        modal::WhenShown<CTrackTextDlg>([](CTrackTextDlg& t) {
            EXPECT_EQ(t.windowTitle(), "Track text settings");
            EXPECT_EQ(modal::Control<QPlainTextEdit>(t, "Text")->toPlainText(), "Varietie of Lute-Lessons");
            // The block starts out visible, so switching the border on should give kVisible |
            // kBorder, and the X typed next becomes m_position.x.
            Toggle(t, "Border");
            Type(t, "X", "250");
            Press(t, "OK");
        });
        // The press opens the nested dialog and returns when that has closed, so its handler has
        // to be registered before this line.
        Press(d, "Title block settings");
        Press(d, "Path");
        Press(d, "Choose PDF file");
        Press(d, "Choose XML table file");
        EXPECT_EQ(Shown(d, "Images directory"), "/music/pictures");
        Press(d, "OK");
    });
    ASSERT_TRUE(s.app.Router().Execute(cmd::kDocumentSettings));
    EXPECT_TRUE(s.doc->IsModified());
    // The folder prompt's caption is still the last one recorded, although two file choices came
    // after it.
    EXPECT_EQ(s.prompts.captions.back(), "Get image directory");

    // Shared by both rounds, so whatever the dialog stores must also come back unchanged from the
    // file.
    const auto check = [](const CDocumentSettings& d) {
        EXPECT_EQ(d.m_titleBlock.m_text, CString(u"Varietie of Lute-Lessons"));
        EXPECT_EQ(d.m_authorBlock.m_text, CString(u"Robert Dowland"));
        EXPECT_EQ(d.m_sourcesBlock.m_text, CString(u"London, 1610"));
        EXPECT_EQ(d.m_headerBlock.m_text, CString(u"Fantasies"));
        EXPECT_EQ(d.m_entabulatorBlock.m_text, CString(u"R. D."));
        EXPECT_EQ(d.m_copyrightBlock.m_text, CString(u"public domain"));
        EXPECT_EQ(d.m_titleBlock.m_flags, DWORD(CTrackText::kVisible | CTrackText::kBorder));
        EXPECT_EQ(d.m_titleBlock.m_position.x, 250);
        EXPECT_EQ(d.m_imagesFolder, CString(u"/music/pictures"));
        EXPECT_EQ(d.m_pdfFile, CString(u"/music/book.pdf"));
        EXPECT_EQ(d.m_xmlTableFile, CString(u"/music/table.xml"));
    };
    check(settings);
    const std::string saved = s.dir.filePath("again.plk").toStdString();
    ASSERT_TRUE(s.doc->OnSaveDocument(saved));
    // A fresh document has none of the entered values, so what the second check finds must have
    // been read from disk.
    CPellarkDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    check(again.m_settings);
}

// The prompts' answers reach the dialog's fields but must not reach the document until OK. Seeded
// values for the author and the PDF path show that Cancel leaves them alone, and the image folder
// must stay empty.
TEST(DocumentInformation, CancelKeepsTextsAndPathsEvenAfterTheButtonsTookThem)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    CDocumentSettings& settings = s.doc->m_settings;
    settings.m_authorBlock.m_text = u"Kept";
    settings.m_pdfFile = u"/kept.pdf";
    s.prompts.files = {"http://example.org/pictures", "/lost.pdf"};
    modal::WhenShown<CDocumentInfoDlg>([](CDocumentInfoDlg& d) {
        Type(d, "Author", "Lost");
        Press(d, "URL");
        Press(d, "Choose PDF file");
        // Proves that the dialog took the address. Without this, the empty m_imagesFolder at the
        // end could just mean that the button did nothing.
        EXPECT_EQ(Shown(d, "Images directory"), "http://example.org/pictures");
        // The title page's facsimile links are a button away.
        bool listed = false;
        // The reference to listed stays valid because the handler runs during the press below,
        // while this callback is still active. Rejecting the list hands control back to the outer
        // dialog.
        modal::WhenShown<CFacsimileLinksDlg>([&listed](CFacsimileLinksDlg& f) {
            listed = true;
            f.reject();
        });
        Press(d, "Facsimile list");
        EXPECT_TRUE(listed);
        Press(d, "Cancel");
    });
    // The command may return either result after Cancel. This fails only when it returns true and
    // the document is modified as well.
    EXPECT_FALSE(s.app.Router().Execute(cmd::kDocumentSettings) && s.doc->IsModified());
    EXPECT_EQ(s.prompts.captions.back(), "Enter the full URL, including the http prefix:");
    EXPECT_EQ(settings.m_authorBlock.m_text, CString(u"Kept"));
    EXPECT_EQ(settings.m_pdfFile, CString(u"/kept.pdf"));
    EXPECT_TRUE(settings.m_imagesFolder.IsEmpty());
    EXPECT_FALSE(s.doc->IsModified());
}

TEST(TrackTextSettings, ChecksRangesAndAHiddenBlockKeepsNoOtherFlag)
{
    // No application fixture is used here, and Qt widgets cannot be created before a QApplication
    // exists.
    modal::EnsureApp();
    CTrackText block;
    block.m_text = u"Fantasia";
    // Three flags are set, and the dialog then clears just Visible. The expected result is 0, not
    // kShaded | kCentered, because hiding a block drops its other flags too.
    block.m_flags = CTrackText::kVisible | CTrackText::kShaded | CTrackText::kCentered;
    block.m_position = CPoint(-30, 40);
    block.m_font.m_sizeAdjust = 6;
    modal::WhenShown<CTrackTextDlg>([](CTrackTextDlg& t) {
        ExpectNamed(t);
        // A block left of its origin shows 0; the fine size shows its value.
        EXPECT_EQ(Shown(t, "X"), "0");
        EXPECT_EQ(Shown(t, "Y"), "40");
        EXPECT_EQ(SliderValue(t, "Micro tuning"), 6);
        auto* slider = modal::Control<QSlider>(t, "Micro tuning");
        EXPECT_EQ(slider->minimum(), -20);
        EXPECT_EQ(slider->maximum(), 20);
        EXPECT_EQ(slider->tickInterval(), 4);
        // Positions beyond 10000 are not taken.
        Type(t, "Y", "123456");
        // The sixth digit does not get in, so five are left in the field. They are replaced by 70
        // before OK.
        EXPECT_EQ(Shown(t, "Y"), "12345");
        Type(t, "Y", "70");
        Toggle(t, "Visible");
        Press(t, "OK");
    });
    ASSERT_TRUE(EditTrackText(block));
    EXPECT_EQ(block.m_flags, 0u);
    // X was -30, was shown as 0 and is stored as 0, so OK moves a block that lay left of its
    // origin even though nobody touched X.
    EXPECT_EQ(block.m_position, CPoint(0, 70));
    EXPECT_EQ(block.m_font.m_sizeAdjust, 6);

    // A full copy lets IsSameAs compare the whole block after Cancel instead of a few chosen
    // members.
    const CTrackText before = block;
    modal::WhenShown<CTrackTextDlg>([](CTrackTextDlg& t) {
        Type(t, "Text", "Lost");
        Toggle(t, "Visible");
        Press(t, "Cancel");
    });
    EXPECT_FALSE(EditTrackText(block));
    EXPECT_TRUE(block.IsSameAs(before));
}

TEST(TitlePageSettings, TheDialogWritesFlagsTextsAndFrameAndTheTextsArePrinted)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    CTitlePage& page = s.doc->m_settings.m_titlePage;
    // A scale other than 100 is needed here, otherwise the reset by CLEAR could not be seen.
    page.m_picture.m_pictureScale = 40;
    page.m_picture.m_fileName = u"/nowhere/old.png";
    modal::WhenShown<CTitlePageDlg>([](CTitlePageDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Title page & print settings");
        auto* percent = modal::Control<QSpinBox>(d, "Percentage of original size");
        EXPECT_EQ(percent->minimum(), 10);
        EXPECT_EQ(percent->maximum(), 100);
        EXPECT_EQ(percent->value(), 40);
        auto* frame = modal::Control<QComboBox>(d, "Title page frame");
        ASSERT_EQ(frame->count(), 4);
        EXPECT_EQ(frame->itemText(3), "triple rectangle");
        // CLEAR empties the picture and gives the percent back without closing.
        Press(d, "CLEAR");
        EXPECT_EQ(Shown(d, "Title page image"), "");
        EXPECT_EQ(percent->value(), 100);
        EXPECT_TRUE(d.isVisible());
        Type(d, "MainTitle", "Lachrimae");
        Type(d, "Author", "John Dowland");
        Type(d, "Publisher", "Thomas Este");
        Choose(d, "Title page frame", "double rectangle");
        Toggle(d, "Print title page");
        Toggle(d, "Exclude document metadata");
        // The contents switches follow "Print table of contents" when it is clicked.
        Press(d, "Print table of contents");
        EXPECT_TRUE(modal::Control<QCheckBox>(d, "Contents in 2 columns")->isEnabled());
        Press(d, "Print table of contents");
        EXPECT_FALSE(modal::Control<QCheckBox>(d, "Contents in 2 columns")->isEnabled());
        EXPECT_FALSE(modal::Control<QCheckBox>(d, "Include page numbers")->isEnabled());
        Toggle(d, "Use RTF format");
        Press(d, "OK");
    });
    ASSERT_TRUE(s.app.Router().Execute(cmd::kTitlePageSettings));
    EXPECT_TRUE(s.doc->IsModified());
    EXPECT_EQ(page.m_titlePageFlags, CTitlePage::kPrintTitlePage | CTitlePage::kExcludeMetadata);
    // RTF without a table of contents is no table at all.
    EXPECT_EQ(page.m_contentsFlags, 0);
    // The stored number is the list index: "triple rectangle" is item 3, and "double rectangle",
    // chosen above, is item 2.
    EXPECT_EQ(page.m_frameKind, 2);
    EXPECT_EQ(page.m_mainTitle.m_text, CString(u"Lachrimae"));
    EXPECT_EQ(page.m_publisher.m_text, CString(u"Thomas Este"));
    EXPECT_TRUE(page.m_picture.m_fileName.IsEmpty());
    EXPECT_EQ(page.m_picture.m_pictureScale, 100);
    EXPECT_EQ(page.m_picture.m_captionPosition, 3);

    std::string error;
    const std::string pdf = s.dir.filePath("book.pdf").toStdString();
    s.doc->m_settings.m_pageSettings.m_printAllSections = 1;
    // A result of zero or less ends the test with the printer's message, since there would be no
    // PDF to read the text from.
    ASSERT_GT(PrintDocumentToPdf(*s.doc, pdf, error), 0) << error;
    // The final "-" makes pdftotext write to standard output, where RunCommand picks it up.
    const std::string text = fixtures::RunCommand("pdftotext " + fixtures::ShellQuote(pdf) + " -").out;
    // Single words are searched for, so spacing and line breaks between them in the extracted text
    // do not matter.
    for (const char* word : {"Lachrimae", "Dowland", "Este"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
}

// The counterpart of the case above: with the contents switched on, the RTF choice is kept and is
// the one flag stored. A second run then changes the switch and a text, and cancels.
TEST(TitlePageSettings, RtfContentsAndCancel)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    CTitlePage& page = s.doc->m_settings.m_titlePage;
    modal::WhenShown<CTitlePageDlg>([](CTitlePageDlg& d) {
        ExpectNamed(d);
        Press(d, "Print table of contents");
        Toggle(d, "Use RTF format");
        Press(d, "OK");
    });
    ASSERT_TRUE(s.app.Router().Execute(cmd::kTitlePageSettings));
    EXPECT_EQ(page.m_contentsFlags, CTitlePage::kContentsRtf);

    // Clears the mark left by the accepted dialog, so that the last check speaks for the cancelled
    // run alone.
    s.doc->SetModifiedFlag(false);
    modal::WhenShown<CTitlePageDlg>([](CTitlePageDlg& d) {
        Type(d, "MainTitle", "Lost");
        Press(d, "Print table of contents");
        Press(d, "Cancel");
    });
    EXPECT_FALSE(s.app.Router().Execute(cmd::kTitlePageSettings) && s.doc->IsModified());
    EXPECT_EQ(page.m_contentsFlags, CTitlePage::kContentsRtf);
    EXPECT_TRUE(page.m_mainTitle.m_text.IsEmpty());
    EXPECT_FALSE(s.doc->IsModified());
}

} // namespace
