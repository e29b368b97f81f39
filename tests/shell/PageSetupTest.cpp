// The page settings dialog, print set-up, the page commands and the font
// dialogs as a user drives them from the File menu: values typed and chosen,
// OK or Cancel, and the document's page settings and printed pages after.
#include "WindowFixtures.h"
#include "document/ui/PageSettingsDlg.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/Profile.h"
#include "model/chords/MetaEvent.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "support/ModalDialogs.h"
#include "support/PlktoolRun.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PageSheet.h"
#include "view/pages/PrintLoop.h"
#include "view/pages/qt/QtPageServices.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

const QString kLayout = "Page layout";

// Matches a top-level menu by its text with the mnemonic ampersand removed, so "&File" counts as
// "File". Gives null when no menu has that name; MenuItems does not check for that, so the menu
// bar has to be built before Run or the menu test uses the result.
QMenu* FileMenu(CCorvinTabApp& app)
{
    for (QAction* top : app.MainFrame()->menuBar()->actions())
        if (QString(top->text()).remove('&') == "File") return top->menu();
    return nullptr;
}

// Walks submenus recursively and collects the actions at the ends. An action that opens a submenu
// is replaced by what that submenu holds, so a command counts as being in the File menu at
// whatever depth it lies.
std::set<QAction*> MenuItems(QMenu* menu)
{
    std::set<QAction*> items;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            const auto sub = MenuItems(a->menu());
            items.insert(sub.begin(), sub.end());
        } else {
            items.insert(a);
        }
    }
    return items;
}

// The application with one saved section of `systems` systems open.
struct PageApp {
    // Writes the document to the temporary directory first and then hands its path to the
    // application as a command-line argument, so the document is opened as at a normal start. The
    // vector has one entry per section, each with the same number of systems: (6, 2) gives two
    // sections of six. doc stays null unless start-up succeeds with a document open, which is why
    // the tests check ok before using it. The short wait lets pending window events run.
    explicit PageApp(int systems = 6, int sections = 1)
    {
        path = QString::fromStdString(
            window::SaveDocument(dir, "pages.plk", std::vector<int>(static_cast<size_t>(sections), systems)));
        ok = app.InitInstance({"corvintab", "--no-splash", path});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        QTest::qWait(50);
    }
    // Runs command id through its File menu item.
    void Run(int id)
    {
        // A failed ASSERT in here leaves Run alone; the calling test goes on with its next line. A
        // command that opens a modal dialog holds trigger() until the dialog closes, so the
        // handler that answers the dialog has to be registered before Run is called.
        QAction* item = app.Router().Action(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(MenuItems(FileMenu(app)).count(item)) << id;
        // The enabled state is refreshed for the current document before it is checked, since a
        // user could not pick a greyed item from the menu.
        app.Router().UpdateActions();
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    // A reference into the open document's own settings, not a copy, so a value read through it
    // after a command is the one the document now holds.
    CPageDlg& Page() { return doc->m_settings.m_pageSettings; }
    // Prints the open document as it stands at this moment, so two calls around a command give a
    // before and an after. A failed print is reported but the path is still returned, and the
    // readers below then find nothing in it.
    std::string Pdf(const QString& name)
    {
        std::string error;
        const std::string out = dir.filePath(name).toStdString();
        EXPECT_GT(PrintDocumentToPdf(*doc, out, error), 0) << error;
        return out;
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // application goes while the prompts, the shell and the directory with its open file still
    // exist. On the way in, the prompts and the shell are likewise in place before the application
    // is constructed.
    QTemporaryDir dir;
    QString path;
    window::ScriptedPrompts prompts;
    window::RecordingShell shell;
    CCorvinTabApp app;
    bool ok = false;
    // Borrowed from the application's document list and not deleted here.
    CPellarkDoc* doc = nullptr;
};

// Types value into a spin box as a user does: all selected, then the digits.
void Type(QSpinBox* spin, int value)
{
    ASSERT_NE(spin, nullptr);
    spin->setFocus();
    // Selecting everything first makes the digits replace the old number. Without it, typing 2
    // into a box showing 8 would add a digit to the 8 instead of giving 2.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
}

// Space flips the box, so the result depends on its state before: "Bracket systems" opens checked
// and ends at 0, while "Outline numbers" opens clear and ends at 1.
void Toggle(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Sends a real mouse click, so a disabled button stays without effect as it would for a user. If
// the button is not found, the ASSERT ends this helper and not the test's handler.
void Press(QWidget& dialog, const QString& name)
{
    QPushButton* b = modal::Control<QPushButton>(dialog, name);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Moves a slider with the keyboard to value.
void Slide(QSlider* slider, int value)
{
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    // Home goes to the minimum, so the loop below needs Right presses alone to climb to the value.
    // The value must not lie above the slider's maximum: the slider would stop there and the loop
    // would not end.
    QTest::keyClick(slider, Qt::Key_Home);
    while (slider->value() < value) QTest::keyClick(slider, Qt::Key_Right);
}

void Choose(QComboBox* combo, int index)
{
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    // Starts from the first entry whatever was selected, then goes down one entry per press, so
    // index is zero-based: 5 means five presses and the sixth entry. An index past the end stays
    // on the last entry.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// Reads the page count from pdfinfo's report. The answer is -1 when the line is missing, as with
// an unreadable file, and so cannot be mistaken for a real count.
int PdfPages(const std::string& pdf)
{
    const std::string info = fixtures::RunCommand("pdfinfo " + fixtures::ShellQuote(pdf)).out;
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "W x H" in points of the first page.
QString PdfPageSize(const std::string& pdf)
{
    const std::string info = fixtures::RunCommand("pdfinfo " + fixtures::ShellQuote(pdf)).out;
    const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(QString::fromStdString(info));
    if (!m.hasMatch()) return {};
    // Rounded to whole points so that the result can be compared as text: A4 is 595.28 by 841.89
    // points and gives "595 x 842". A report without a page size gives an empty string instead.
    return QString("%1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
}

// Position and size in points, measured from the top left corner of the page, so y grows
// downwards. The -1 values mean that the word was not found; tests check a width or height to be
// above 0 before they compare positions.
struct Box {
    double xMin = -1, yMin = -1, width = -1, height = -1;
};
// Where the first word of the page-numbers' text lies on page `page`.
Box WordBox(const std::string& pdf, int page, const QString& word)
{
    // The same number as first and last page limits the output to one page, counted from 1. The
    // closing dash sends the result to standard output, where RunCommand collects it.
    const std::string html = fixtures::RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                                  std::to_string(page) + " " + fixtures::ShellQuote(pdf) + " -")
                                 .out;
    // The word becomes part of the pattern, so it should be plain letters. It must fill the whole
    // word element, and the first match on the page is the one returned; a text that occurs once
    // therefore gives a clear answer.
    const auto m = QRegularExpression("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                      "yMax=\"([\\d.]+)\">" +
                                      word + "</word>")
                       .match(QString::fromStdString(html));
    if (!m.hasMatch()) return {};
    const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
    // pdftotext reports the corners, so the size comes from subtraction: xMin 100 and xMax 140
    // give a width of 40.
    return {x, y, m.captured(3).toDouble() - x, m.captured(4).toDouble() - y};
}

} // namespace

TEST(PageSettingsDialog, EveryControlOpensWithItsRangeAndTheDocumentsValue)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    struct Spin {
        const char* name;
        int minimum, maximum, value;
    };
    // Each row gives the control's name, its smallest and largest value and the value shown for
    // the document the fixture saves. The names are lookup keys and have to match the dialog's own
    // exactly.
    const Spin spins[] = {{"Systems per page", 1, 15, 8},
                          {"Blanks between sections", 0, 5, 1},
                          {"Columns", 20, 120, 32},
                          {"Lines", 12, 50, 25},
                          {"Top", 0, 500, 250},
                          {"Left", 0, 500, 150},
                          {"Right", 0, 500, 100},
                          {"Bottom", 0, 500, 150},
                          {"Horizontal cursor", 0, 9999, 100}};
    // The cursor's slider covers 15 to 300 while its spin box takes 0 to 9999. The two show the
    // same value here, 100, but a number typed in the box can lie outside what the slider can
    // show.
    const Spin sliders[] = {
        {"Horizontal cursor slider", 15, 300, 100}, {"Tab lines thickness", 1, 5, 2}, {"Bar number height", 0, 7, 0}};
    const std::pair<const char*, bool> boxes[] = {{"Do not print page numbers", false},
                                                  {"Skip fist page number", false},
                                                  {"Print every 5th bar number", false},
                                                  {"Outline numbers", false},
                                                  {"Print all sections", false},
                                                  {"Alternate margins", false},
                                                  {"New page on new section", false},
                                                  {"Proportional spacing", false},
                                                  {"Print facsimiles", true},
                                                  {"Vertical justification", true},
                                                  {"Do not print titles", false},
                                                  {"Bracket systems", true},
                                                  {"Print section comments", false},
                                                  {"Print section comments at end of document", false}};
    // All the checks sit inside the handler. If the command opened no dialog they would be skipped
    // without a failure, so this flag is tested after Run.
    bool shown = false;
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), "Page settings");
        for (const Spin& s : spins) {
            QSpinBox* spin = modal::Control<QSpinBox>(d, s.name);
            if (!spin) continue;
            EXPECT_EQ(spin->minimum(), s.minimum) << s.name;
            EXPECT_EQ(spin->maximum(), s.maximum) << s.name;
            EXPECT_EQ(spin->value(), s.value) << s.name;
        }
        for (const Spin& s : sliders) {
            QSlider* slider = modal::Control<QSlider>(d, s.name);
            if (!slider) continue;
            EXPECT_EQ(slider->minimum(), s.minimum) << s.name;
            EXPECT_EQ(slider->maximum(), s.maximum) << s.name;
            EXPECT_EQ(slider->value(), s.value) << s.name;
        }
        for (const auto& [name, checked] : boxes) {
            QCheckBox* box = modal::Control<QCheckBox>(d, name);
            if (box) EXPECT_EQ(box->isChecked(), checked) << name;
        }
        QComboBox* placement = modal::Control<QComboBox>(d, "Alignment");
        if (placement) {
            // The list index is what the document stores as the page number placement, so the
            // order of the entries matters. The count and both ends pin it down here, and the next
            // test picks index 5 for the top right.
            ASSERT_EQ(placement->count(), 8);
            EXPECT_EQ(placement->currentText(), "Bottom center");
            EXPECT_EQ(placement->itemText(0), "Alternate top");
            EXPECT_EQ(placement->itemText(7), "Bottom right");
        }
        EXPECT_TRUE(modal::Control<QRadioButton>(d, "Portrait")->isChecked());
        for (const char* button : {"Page number font", "Bar number font", "Set page sizes and orientation",
                                   "Document fonts", "OK", "Cancel"})
            modal::Control<QPushButton>(d, button);
        EXPECT_TRUE(UnnamedControls(&d).empty());
        // The dialog is modal: until it is closed, Run does not return to the test.
        Press(d, "Cancel");
    });
    a.Run(cmd::kPageLayout);
    EXPECT_TRUE(shown);
}

TEST(PageSettingsDialog, TypedValuesAreKeptDrawnSavedAndOpenedAgain)
{
    PageApp a(6);
    ASSERT_TRUE(a.ok);
    // The starting point for the page count further down: six systems fit on one page at eight a
    // page.
    EXPECT_EQ(PdfPages(a.Pdf("before.pdf")), 1);
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        // Each number typed differs from the one the dialog opens with, such as 8 systems to 2 and
        // a left margin of 150 to 400, so a control whose value was not taken over shows up in the
        // checks below.
        Type(modal::Control<QSpinBox>(d, "Systems per page"), 2);
        Type(modal::Control<QSpinBox>(d, "Blanks between sections"), 3);
        Type(modal::Control<QSpinBox>(d, "Left"), 400);
        Type(modal::Control<QSpinBox>(d, "Top"), 120);
        Type(modal::Control<QSpinBox>(d, "Columns"), 40);
        Type(modal::Control<QSpinBox>(d, "Lines"), 30);
        QLineEdit* text = modal::Control<QLineEdit>(d, "Text");
        ASSERT_NE(text, nullptr);
        text->setFocus();
        // The percent sign is replaced by the page number when printed, so page 2 is searched for
        // "Folio 2 of" below. The keys add to what the field holds, and the exact comparison
        // afterwards shows that it began empty.
        QTest::keyClicks(text, "Folio % of the book");
        Choose(modal::Control<QComboBox>(d, "Alignment"), 5); // Top right
        Toggle(modal::Control<QCheckBox>(d, "Outline numbers"));
        Toggle(modal::Control<QCheckBox>(d, "Proportional spacing"));
        Toggle(modal::Control<QCheckBox>(d, "Bracket systems"));
        Slide(modal::Control<QSlider>(d, "Bar number height"), 3);
        Slide(modal::Control<QSlider>(d, "Tab lines thickness"), 4);
        Press(d, "OK");
    });
    a.Run(cmd::kPageLayout);
    CPageDlg& p = a.Page();
    EXPECT_EQ(p.m_systemsPerPage, 2);
    EXPECT_EQ(p.m_blanksBetweenSections, 3);
    EXPECT_EQ(p.m_leftMargin, 400);
    EXPECT_EQ(p.m_topMargin, 120);
    EXPECT_EQ(p.m_brailleColumns, 40);
    EXPECT_EQ(p.m_brailleLines, 30);
    EXPECT_EQ(p.m_pageNumberText.ToUtf8(), "Folio % of the book");
    EXPECT_EQ(p.m_pageNumberPlacement, 5);
    EXPECT_EQ(p.m_outlineBarNumbers, 1);
    EXPECT_EQ(p.m_proportionalSpacing, 1);
    EXPECT_EQ(p.m_proportionalShown, 1);
    EXPECT_EQ(p.m_bracketSystems, 0);
    EXPECT_EQ(p.m_barNumberHeight, 3);
    EXPECT_EQ(p.m_tabLineThickness, 4);
    EXPECT_TRUE(a.doc->IsModified());
    // The application's Braille values and the profile, by their names.
    EXPECT_EQ(a.app.m_brailleColumns, 30);
    EXPECT_EQ(a.app.m_brailleLines, 40);
    EXPECT_EQ(Profile::GetInt(Profile::kSection, "BrailleColumns", 0), 30);
    EXPECT_EQ(Profile::GetInt(Profile::kSection, "BrailleLines", 0), 40);

    // Six systems two a page; the number at the top right; the text area
    // inside the new margins.
    const std::string pdf = a.Pdf("after.pdf");
    EXPECT_EQ(PdfPages(pdf), 3);
    // Page 2 is looked at, so the number found there has to be its own. On a sheet of 595 by 842
    // points, the word must begin right of 297.5 and above 210.5, which is the right half of the
    // top quarter.
    const Box folio = WordBox(pdf, 2, "Folio");
    EXPECT_GT(folio.xMin, 595 / 2.0);
    EXPECT_GE(folio.yMin, 0);
    EXPECT_LT(folio.yMin, 842 / 4.0);
    EXPECT_NE(fixtures::RunCommand("pdftotext -f 2 -l 2 " + fixtures::ShellQuote(pdf) + " -").out.find("Folio 2 of"),
              std::string::npos);
    {
        // The text area of the last page printed, as the job lays it out.
        CRecordingDC printer(600, 600, true, CSize(4960, 7016));
        CPrintJob job(*a.doc, printer);
        // PrintPage counts pages from 1, so PageCount() names the last page. SheetGeometry() is
        // shared state that holds the layout of the sheet handled last, so it has to be read after
        // this call.
        job.PrintPage(job.PageCount());
        // Margins are stored in tenths of a millimetre and 254 of them make an inch. A left margin
        // of 400 is thus about 945 dots at 600 per inch, and a top margin of 120 about 283.
        EXPECT_EQ(SheetGeometry().textArea.left, MulDiv(400, 600, 254));
        EXPECT_EQ(SheetGeometry().textArea.top, MulDiv(120, 600, 254));
    }

    const std::string path = a.dir.filePath("kept.plk").toStdString();
    ASSERT_TRUE(a.doc->OnSaveDocument(path));
    // A second document object reads the file, so the values compared next come from what was
    // saved and not from the first document's memory.
    CPellarkDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    const CPageDlg& q = again.m_settings.m_pageSettings;
    EXPECT_EQ(q.m_systemsPerPage, 2);
    EXPECT_EQ(q.m_blanksBetweenSections, 3);
    EXPECT_EQ(q.m_leftMargin, 400);
    EXPECT_EQ(q.m_topMargin, 120);
    EXPECT_EQ(q.m_pageNumberText, p.m_pageNumberText);
    EXPECT_EQ(q.m_pageNumberPlacement, 5);
    EXPECT_EQ(q.m_outlineBarNumbers, 1);
    EXPECT_EQ(q.m_proportionalSpacing, 1);
    EXPECT_EQ(q.m_bracketSystems, 0);
    EXPECT_EQ(q.m_barNumberHeight, 3);
    EXPECT_EQ(q.m_tabLineThickness, 4);
}

// "Do not print titles" turned on in the dialog: the window's pages are the
// printed ones again, the first page holding the systems the headings
// made room for, and no heading shows.
TEST(PageSettingsDialog, WithoutTitlesTheWindowsPagesAreThePrintedOnes)
{
    PageApp a(40);
    ASSERT_TRUE(a.ok);
    CSystemArray& s = *a.doc->GetCurrentSection();
    // Six lines of comments take height from the first page, so fewer systems fit under the
    // headings. The text is set directly on the section, and the views are told afterwards so that
    // the layout follows.
    s.m_commentsBlock.m_text = "A first line of comments\na second\na third\na fourth\na fifth\na sixth";
    a.doc->UpdateAllViews(nullptr);
    QTest::qWait(50);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    // Pages count from 0 here, so this is the first system of the second page, and its index
    // equals the number of systems on the first page. A larger number after the command means that
    // more music fits there.
    const int secondBefore = a.doc->FirstSystemOfPage(1);
    // Prints the document anew at each call and reads the first page alone, so the result reflects
    // the settings at that moment.
    const auto firstPageText = [&](const QString& name) {
        return fixtures::RunCommand("pdftotext -f 1 -l 1 " + fixtures::ShellQuote(a.Pdf(name)) + " -").out;
    };
    EXPECT_NE(firstPageText("titled.pdf").find("comments"), std::string::npos);
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        Toggle(modal::Control<QCheckBox>(d, "Do not print titles"));
        Press(d, "OK");
    });
    a.Run(cmd::kPageLayout);
    EXPECT_EQ(a.Page().m_doNotPrintTitles, 1);
    QTest::qWait(50);
    EXPECT_GT(a.doc->FirstSystemOfPage(1), secondBefore) << "the headings' room goes to the music";
    // The PDF is counted by pdfinfo and the window by its view, two separate counts that have to
    // agree once the titles are gone.
    EXPECT_EQ(PdfPages(a.Pdf("untitled.pdf")), view->GetPageCount());
    EXPECT_EQ(firstPageText("untitled.pdf").find("comments"), std::string::npos);
    // The screen's first page draws no heading either.
    CRecordingDC screen(96, 96, false, CSize(1200, 1600));
    DrawDocumentPage(*a.doc, screen, 0);
    EXPECT_EQ(screen.Joined().find("comments"), std::string::npos);
}

TEST(PageSettingsDialog, CancelAndRefusedValuesChangeNothing)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    // The whole document in its saved form is compared, so a change to any stored setting shows
    // and not just to those touched in the dialog.
    const std::string before = window::DocumentBytes(*a.doc);
    // Typed values, a font chosen and a refused OK, then Cancel.
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        Type(modal::Control<QSpinBox>(d, "Systems per page"), 3);
        Toggle(modal::Control<QCheckBox>(d, "Proportional spacing"));
        // The spin box lets 5 be typed, since its range is 0 to 5, but OK takes 0 to 4. That makes
        // it a value that reaches the dialog's own check and is refused there.
        Type(modal::Control<QSpinBox>(d, "Blanks between sections"), 5);
        Press(d, "OK");
        // A refused OK must leave the dialog open, with the typed values still in place to be
        // corrected.
        EXPECT_TRUE(d.isVisible());
        ASSERT_FALSE(a.prompts.messages.empty());
        EXPECT_EQ(a.prompts.messages.back(), "Please enter an integer between 0 and 4.");
        // Registered before "Bar number font" is pressed, because that click opens the font dialog
        // and does not return until it is closed.
        modal::WhenShown<QFontDialog>([](QFontDialog& f) {
            f.setCurrentFont(QFont("DejaVu Serif", 17));
            f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        // A valid number again, so what keeps the document unchanged at the end is Cancel and not
        // the refusal.
        Type(modal::Control<QSpinBox>(d, "Blanks between sections"), 2);
        Press(d, "Bar number font");
        Press(d, "Cancel");
    });
    a.Run(cmd::kPageLayout);
    EXPECT_EQ(window::DocumentBytes(*a.doc), before);
    EXPECT_EQ(a.Page().m_proportionalShown, 0);
    EXPECT_EQ(a.Page().m_proportionalSpacing, 0);
    EXPECT_FALSE(a.doc->IsModified());
}

TEST(PageSettingsDialog, MovingTheHorizontalCursorDropsWhatWasTypedElsewhere)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        QSpinBox* systems = modal::Control<QSpinBox>(d, "Systems per page");
        Type(systems, 5);
        QSlider* cursor = modal::Control<QSlider>(d, "Horizontal cursor slider");
        ASSERT_NE(cursor, nullptr);
        cursor->setFocus();
        // One step to the right takes the cursor from 100 to 101. The dialog then shows the
        // document's values again in its other controls: the 5 typed for the systems has not been
        // stored, so the box goes back to 8 and OK stores 8.
        QTest::keyClick(cursor, Qt::Key_Right);
        EXPECT_EQ(systems->value(), 8);
        EXPECT_EQ(modal::Control<QSpinBox>(d, "Horizontal cursor")->value(), 101);
        Press(d, "OK");
    });
    a.Run(cmd::kPageLayout);
    EXPECT_EQ(a.Page().m_columnWidth, 101);
    EXPECT_EQ(a.Page().m_systemsPerPage, 8);
}

TEST(PrintSetup, ThePaperAndOrientationChosenAreThePagesOfThePdfAndOfPlktool)
{
    PageApp a(6);
    ASSERT_TRUE(a.ok);
    struct Case {
        const char* paper; // as the dialog lists it
        bool landscape;
        int code;
        const char* points;
    };
    // Letter is 8.5 by 11 inches, at 72 points an inch 612 by 792; A4 on its side has its width
    // and height exchanged. Both cases use the same document, so the second also has to turn
    // landscape back to portrait.
    const Case cases[] = {{"A4", true, 9, "842 x 595"}, {"Letter", false, 1, "612 x 792"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        modal::WhenShown<QPageSetupDialog>([&](QPageSetupDialog& d) {
            // These are the object names of the controls inside Qt's own page set-up dialog, which
            // has no names from this application.
            QComboBox* size = d.findChild<QComboBox*>("pageSizeCombo");
            ASSERT_NE(size, nullptr);
            // Matched by its beginning, as an entry may carry more text after the paper's name.
            // The first entry that fits is taken.
            const int index = size->findText(c.paper, Qt::MatchStartsWith);
            ASSERT_GE(index, 0);
            size->setFocus();
            QTest::keyClick(size, Qt::Key_Home);
            for (int i = 0; i < index; ++i) QTest::keyClick(size, Qt::Key_Down);
            QRadioButton* orientation = d.findChild<QRadioButton*>(c.landscape ? "landscape" : "portrait");
            ASSERT_NE(orientation, nullptr);
            // A radio button reacts to clicks on its mark and label, and the widget can be wider
            // than both. A click near the left edge lands on the mark, where one in the middle
            // could miss.
            QTest::mouseClick(orientation, Qt::LeftButton, {}, QPoint(5, orientation->height() / 2));
            d.accept();
        });
        a.Run(cmd::kPrintSetup);
        EXPECT_EQ(a.Page().m_paperSize, c.code);
        EXPECT_EQ(a.Page().m_printerLandscape, c.landscape ? 1 : 0);
        const std::string pdf = a.Pdf(QString("%1.pdf").arg(c.paper));
        EXPECT_EQ(PdfPageSize(pdf), c.points);
        const std::string plk = a.dir.filePath(QString("%1.plk").arg(c.paper)).toStdString();
        // The command-line tool is given the saved file and nothing else, so an equal page size
        // and page count show that paper and orientation travel with the document and not with the
        // running application.
        ASSERT_TRUE(a.doc->OnSaveDocument(plk));
        const std::string tool = a.dir.filePath(QString("%1-tool.pdf").arg(c.paper)).toStdString();
        const fixtures::ToolRun r =
            fixtures::RunPlktool(PLKTOOL_PATH, "pdf " + fixtures::ShellQuote(plk) + " " + fixtures::ShellQuote(tool));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(PdfPageSize(tool), c.points);
        EXPECT_EQ(PdfPages(tool), PdfPages(pdf));
    }
}

TEST(PrintSetup, CancelKeepsThePaper)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    const std::string before = window::DocumentBytes(*a.doc);
    modal::WhenShown<QPageSetupDialog>([&](QPageSetupDialog& d) {
        // The orientation is changed before the dialog is dismissed, so that equal bytes
        // afterwards mean the choice was dropped.
        if (auto* l = d.findChild<QRadioButton*>("landscape")) l->setChecked(true);
        d.reject();
    });
    a.Run(cmd::kPrintSetup);
    EXPECT_EQ(window::DocumentBytes(*a.doc), before);
}

TEST(PageCommands, EveryCommandIsInTheFileMenuWithAName)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    const std::set<QAction*> items = MenuItems(FileMenu(a.app));
    // The command table and the menu are checked together, so a command that has a row but no menu
    // item fails, and so does one with an item but no accessible name. The command for event
    // placements is not in this list; its test searches the whole menu bar.
    for (int id : {cmd::kPageLayout, cmd::kDocumentFonts, cmd::kPrintSetup, cmd::kStavesPerPage,
                   cmd::kProportionalSpacing, cmd::kShowHiddenSystems, cmd::kSpaceAtTop, cmd::kEditFormattedTitle,
                   cmd::kReformatPage, cmd::kReformatAllSections, cmd::kResetTitlesPosition, cmd::kPositionTitles}) {
        const CommandInfo* row = CommandTable::Builtin().Find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->AccessibleName().empty()) << id;
        EXPECT_TRUE(items.count(a.app.Router().Action(id))) << row->AccessibleName();
    }
}

namespace {

// Registers the answer and returns at once, so it has to be called before the click that opens the
// font dialog. Font and answer are captured by value because the handler runs after this function
// has ended. The tests call it again for each opening.
void ChooseInFontDialog(const QFont& font, bool ok)
{
    modal::WhenShown<QFontDialog>([font, ok](QFontDialog& f) {
        f.setCurrentFont(font);
        f.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

} // namespace

TEST(PageCommands, EachCommandChangesTheDocumentAndItsPages)
{
    // One command per row: before prepares the document or queues answers and may be empty, after
    // checks the result, and modified is the flag expected at the end.
    struct Row {
        int id;
        std::function<void(PageApp&)> before;
        std::function<void(PageApp&)> after;
        bool modified;
    };
    const auto section = [](PageApp& a) -> CSystemArray& { return *a.doc->GetCurrentSection(); };
    const Row rows[] = {
        {cmd::kStavesPerPage, [](PageApp& a) { a.prompts.numbers = {2}; },
         [&](PageApp& a) {
             // The scripted prompts keep what the user was asked, so caption and range can be
             // checked after the command. The queued answer was 2, which spreads six systems over
             // three pages.
             EXPECT_EQ(a.prompts.captions.back(), "Set number of staves per page for the document");
             EXPECT_EQ(a.prompts.ranges.back(), std::make_pair(1, 24));
             for (CSystemArray* s : a.doc->m_sections) EXPECT_EQ(s->m_stavesPerPage, 2);
             EXPECT_EQ(PdfPages(a.Pdf("staves.pdf")), 3);
         },
         true},
        // Cancelled: nothing but the modified flag.
        {cmd::kStavesPerPage, nullptr,
         [&](PageApp& a) {
             // No number was queued for this row, which the prompt takes as a cancel: the sections
             // keep 8 staves a page and the music stays on one page.
             for (CSystemArray* s : a.doc->m_sections) EXPECT_EQ(s->m_stavesPerPage, 8);
             EXPECT_EQ(PdfPages(a.Pdf("kept.pdf")), 1);
         },
         true},
        {cmd::kProportionalSpacing, nullptr,
         [](PageApp& a) {
             // Both values turn to 1, yet the row expects the modified flag to stay clear, unlike
             // the other rows.
             EXPECT_EQ(a.Page().m_proportionalSpacing, 1);
             EXPECT_EQ(a.Page().m_proportionalShown, 1);
             // The menu's check mark follows the document when the actions are updated, so this
             // call comes before the mark is read.
             a.app.Router().UpdateActions();
             EXPECT_TRUE(a.app.Router().Action(cmd::kProportionalSpacing)->isChecked());
         },
         false},
        {cmd::kShowHiddenSystems, [&](PageApp& a) { section(a).GetAt(1)->m_skip = section(a).GetAt(4)->m_skip = 1; },
         [&](PageApp& a) {
             // Systems 1 and 4 were hidden beforehand. They are not neighbours, so a command that
             // brought back just the first hidden one, or one run of them, would fail.
             for (CStaveArray* s : section(a)) EXPECT_EQ(s->m_skip, 0);
         },
         true},
        {cmd::kSpaceAtTop, [&](PageApp& a) { section(a).m_currentSystem = 3; },
         [&](PageApp& a) {
             // Six systems become seven. The new one goes in at index 0 with its skip mark set,
             // even though the current system was 3, and the former first system moves to index 1
             // with its contents.
             ASSERT_EQ(section(a).GetSize(), 7);
             EXPECT_EQ(section(a).m_currentSystem, 0);
             EXPECT_EQ(section(a).GetAt(0)->m_skip, 1);
             EXPECT_GT(section(a).GetAt(1)->GetSize(), 0);
             // The undo step takes it away again.
             ASSERT_TRUE(a.doc->CanUndo());
             a.doc->OnEditUndo();
             // The section is asked for again after the undo, and not through anything kept from
             // before it.
             EXPECT_EQ(a.doc->GetCurrentSection()->GetSize(), 6);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // A new application for each row, so no command sees the changes of the one before.
        PageApp a(6);
        ASSERT_TRUE(a.ok);
        if (row.before) row.before(a);
        a.Run(row.id);
        row.after(a);
        // The row for space at the top has already undone its own change in its check, so the flag
        // is not compared for it.
        if (row.id != cmd::kSpaceAtTop) EXPECT_EQ(a.doc->IsModified(), row.modified);
    }
}

TEST(PageCommands, FacsimileAddressesAreAddedAndRemovedOnlyWhenTheUserSaysYes)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    QListWidget facsimiles;
    // The list box belongs to this test and the main frame merely keeps a pointer to it. It is
    // destroyed before the application, as it was declared later, so the pointer is taken back on
    // the last line.
    a.app.MainFrame()->SetListBoxes(nullptr, &facsimiles);
    CFacsimileListDlg& links = a.doc->GetCurrentSection()->m_facsimiles;
    // Triggers a command like PageApp::Run but without asking that it be in the File menu.
    const auto run = [&a](int id) {
        QAction* item = a.app.Router().Action(id);
        ASSERT_NE(item, nullptr);
        a.app.Router().UpdateActions();
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    };
    // Cancelled: nothing added, nothing modified.
    run(cmd::kAddFacsimileUrl);
    EXPECT_EQ(links.GetCount(), 0);
    EXPECT_FALSE(a.doc->IsModified());
    EXPECT_EQ(a.prompts.captions.back(), "Enter the full URL, including the http prefix:");
    a.prompts.files = {"https://example.org/scans/f1r.jpg"};
    run(cmd::kAddFacsimileUrl);
    a.prompts.files = {"/music/scans/f1v.png"};
    run(cmd::kAddFacsimileUrl);
    ASSERT_EQ(links.GetCount(), 2);
    // Captions are kept beside the links, one for each, and both must grow and shrink together or
    // a caption would end up at another image.
    EXPECT_EQ(links.m_captions.GetSize(), 2);
    EXPECT_TRUE(a.doc->IsModified());
    ASSERT_EQ(facsimiles.count(), 2);
    // The list shows what follows the last slash of an address, while the section keeps the whole
    // of it.
    EXPECT_EQ(facsimiles.item(0)->text(), "f1r.jpg");

    // "Add facsimile image" is the section's list dialog.
    modal::WhenShown<CFacsimileLinksDlg>([](CFacsimileLinksDlg& d) {
        EXPECT_EQ(d.List()->count(), 2);
        d.reject();
    });
    run(cmd::kAddFacsimileImage);

    // Adding has set the flag; it is cleared here so that the checks below speak of the removals
    // alone.
    a.doc->SetModifiedFlag(false);
    a.prompts.answers = {kAnswerNo};
    EXPECT_FALSE(a.doc->RemoveFacsimile(1));
    EXPECT_EQ(a.prompts.messages.back(), "OK to remove this facsimile: f1v.png");
    EXPECT_EQ(links.GetCount(), 2);
    EXPECT_FALSE(a.doc->IsModified());
    a.prompts.answers = {kAnswerYes};
    EXPECT_TRUE(a.doc->RemoveFacsimile(0));
    ASSERT_EQ(links.GetCount(), 1);
    // With the first link removed, the second moves from index 1 to 0.
    EXPECT_EQ(links.GetImagePath(0).ToUtf8(), "/music/scans/f1v.png");
    EXPECT_EQ(links.m_captions.GetSize(), 1);
    EXPECT_TRUE(a.doc->IsModified());
    // One link is left, so index 1 lies just past the end and is refused with an exception.
    EXPECT_THROW(a.doc->RemoveFacsimile(1), std::invalid_argument);
    a.app.MainFrame()->SetListBoxes(nullptr, nullptr);
}

TEST(FontDialogs, AChosenFaceSizeAndStyleAreStoredGivenToTheSectionsAndPrinted)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    a.doc->GetCurrentSection()->m_titleBlock.m_text = u"Fantasia";
    a.doc->SyncSectionFormat(0);
    const std::string before = a.Pdf("before.pdf");
    // The title's size in its first font is measured before the change, as the checks at the end
    // compare the two prints and not fixed numbers.
    const Box was = WordBox(before, 1, "Fantasia");
    QFont chosen("DejaVu Serif", 20);
    chosen.setBold(true);
    chosen.setItalic(true);
    modal::WhenShown<CPageFonts>([&](CPageFonts& d) {
        QLineEdit* titles = modal::Control<QLineEdit>(d, "Titles font");
        ASSERT_NE(titles, nullptr);
        const QString was = titles->text();
        // Cancelled: the description stays.
        ChooseInFontDialog(chosen, false);
        Press(d, "Titles");
        EXPECT_EQ(titles->text(), was);
        ChooseInFontDialog(chosen, true);
        Press(d, "Titles");
        EXPECT_EQ(titles->text(), "DejaVu Serif - Size 20");
        Press(d, "OK");
    });
    a.Run(cmd::kDocumentFonts);
    const dfLogFont& titles = a.Page().m_fonts[CPageDlg::kTitles];
    EXPECT_EQ(titles.GetFaceName().ToUtf8(), "DejaVu Serif");
    // The size is kept in tenths of a point, so 20 points are stored as 200. The description in
    // the dialog names face and size; bold and italic are seen in the weight of 700 and the italic
    // flag.
    EXPECT_EQ(titles.m_size, 200);
    EXPECT_EQ(titles.m_lf.lfWeight, 700);
    EXPECT_EQ(titles.m_lf.lfItalic, 1);
    // The section's title block has a font of its own, which must follow the document's.
    EXPECT_EQ(a.doc->GetCurrentSection()->m_titleBlock.m_font.GetFaceName().ToUtf8(), "DejaVu Serif");
    // Drawn larger, in the serif's letters (an italic face measures otherwise than Arial's).
    const std::string pdf = a.Pdf("after.pdf");
    const Box is = WordBox(pdf, 1, "Fantasia");
    ASSERT_GT(was.height, 0);
    // A factor and not an exact height, since the two faces have different proportions even at the
    // same size.
    EXPECT_GT(is.height, was.height * 1.4);
    EXPECT_NE(is.width, was.width);
}

TEST(FontDialogs, TheSmallFontsFaceGoesToTheProfileOnlyWhenConfirmed)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // The profile outlasts a round of the loop, so it is emptied first; a face stored earlier
        // could otherwise pass for one stored now.
        Profile::Settings().clear();
        // Page settings on their own are enough here: no application or document is started, and
        // Calibri is the small font they begin with.
        CPageDlg page;
        ChooseInFontDialog(QFont("DejaVu Sans Mono", 9), confirm);
        EXPECT_EQ(ChooseDocumentFont(page, CPageDlg::kSmallFont, nullptr), confirm);
        EXPECT_EQ(Profile::GetString(Profile::kSection, "SmallFont"), confirm ? "DejaVu Sans Mono" : "");
        EXPECT_EQ(page.m_fonts[CPageDlg::kSmallFont].GetFaceName().ToUtf8(), confirm ? "DejaVu Sans Mono" : "Calibri");
    }
}

TEST(FontDialogs, AFontThemeReplacesTheFontsOnlyAfterTheQuestion)
{
    struct Case {
        int answer;
        const char* titles;
    };
    for (const Case& c : {Case{kAnswerCancel, "Arial"}, Case{kAnswerOk, "Linux Libertine"}}) {
        SCOPED_TRACE(c.titles);
        PageApp a;
        ASSERT_TRUE(a.ok);
        // The question comes up while the fonts dialog is still open, so its answer is queued
        // before the command runs. OK is pressed in both cases, which leaves the answer as the one
        // difference between keeping Arial and taking the theme's face.
        a.prompts.answers = {c.answer};
        modal::WhenShown<CPageFonts>([&](CPageFonts& d) {
            QComboBox* theme = modal::Control<QComboBox>(d, "Font theme");
            ASSERT_NE(theme, nullptr);
            theme->setFocus();
            // End goes to the last theme in the list, the one named in the question checked below.
            QTest::keyClick(theme, Qt::Key_End);
            QTest::keyClick(theme, Qt::Key_Space);
            Press(d, "OK");
        });
        a.Run(cmd::kDocumentFonts);
        ASSERT_FALSE(a.prompts.messages.empty());
        EXPECT_EQ(a.prompts.messages.back(), "This will replace the current fonts with the Linux Libertine serif font "
                                             "and Linux Biolinum sans serif font. Do you want to continue?");
        EXPECT_EQ(a.Page().m_fonts[CPageDlg::kTitles].GetFaceName().ToUtf8(), c.titles);
    }
}

TEST(PageCommands, TheFormattedTitlePageTextIsTypedInTheRichTextEditor)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    CString& text = a.doc->m_settings.m_titlePage.m_formattedTitle.m_text;
    // The accepted round comes first, so the cancelled one has a text to lose: "Opus one" must
    // still be there and "dropped" must not.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        modal::WhenShown<CRichTextDlg>([ok](CRichTextDlg& d) {
            QTextEdit* edit = modal::Control<QTextEdit>(d, "Rich text");
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            QTest::keyClicks(edit, ok ? "Opus one" : "dropped");
            Press(d, ok ? "OK" : "Cancel");
        });
        a.Run(cmd::kEditFormattedTitle);
        // Searched for and not compared as a whole, since rich text may be stored with markup
        // around the words typed.
        EXPECT_NE(text.ToUtf8().find("Opus one"), std::string::npos) << text.ToUtf8();
        EXPECT_EQ(text.ToUtf8().find("dropped"), std::string::npos);
        EXPECT_TRUE(a.doc->IsModified());
    }
}

namespace {

// "Page formatting" answered: with spacing (percent) and staves the staves
// are reformatted, without them only the titles are placed.
void AnswerPageFormatting(bool ok, int spacing = 0, int staves = 0, int title = -1, int author = -1, bool all = false)
{
    // The arguments are captured by value, as the handler runs after this function has returned.
    // Zero spacing leaves the staves alone and also ignores the staves argument; for title and
    // author the value for "leave alone" is -1, because 0 is the first entry of their lists. The
    // controls are set before Cancel too, so a cancelled dialog has something to drop.
    modal::WhenShown<CReformatPageDlg>([=](CReformatPageDlg& d) {
        if (spacing) {
            Toggle(modal::Control<QCheckBox>(d, "Reformat staves"));
            Slide(modal::Control<QSlider>(d, "Average spacing"), spacing);
            Slide(modal::Control<QSlider>(d, "Staves per page"), staves);
        }
        if (title >= 0) Choose(modal::Control<QComboBox>(d, "Title"), title);
        if (author >= 0) Choose(modal::Control<QComboBox>(d, "Author"), author);
        if (all) Toggle(modal::Control<QCheckBox>(d, "Reformat all sections"));
        Press(d, ok ? "OK" : "Cancel");
    });
}

// Two different words, each a whole title, let WordBox find them apart. The comments are emptied
// so that no third heading shares the space.
void GiveTitles(CSystemArray& s)
{
    s.m_titleBlock.m_text = "Pavana";
    s.m_authorBlock.m_text = "Dowland";
    s.m_commentsBlock.m_text.Empty();
}

constexpr double kPointsPerTenthMm = 72.0 / 254.0;

} // namespace

TEST(PageCommands, ReformattingReflowsTheSectionToThePageAndPlacesItsTitles)
{
    // Systems after "Page formatting" with the spacing given, and the pages printed.
    const auto reformat = [](int spacing, int& systems, int& pages) {
        // Each call starts from the same six systems in a new application. The results go out
        // through references because an ASSERT can leave only a function that returns void; after
        // such an early exit the caller's zeros remain and fail its checks.
        PageApp a(6);
        ASSERT_TRUE(a.ok);
        // This command opens the "Page formatting" dialog, whose spacing and staves are found
        // again below as the scale and as the systems per page of both the document and the
        // section.
        AnswerPageFormatting(true, spacing, 3);
        a.Run(cmd::kResetTitlesPosition);
        systems = a.doc->GetCurrentSection()->GetSize();
        pages = PdfPages(a.Pdf("reformatted.pdf"));
        EXPECT_EQ(a.Page().m_scale, spacing);
        EXPECT_EQ(a.Page().m_systemsPerPage, 3);
        EXPECT_EQ(a.doc->GetCurrentSection()->m_stavesPerPage, 3);
        EXPECT_TRUE(a.doc->IsModified());
        // One undo step gives the section's systems back.
        ASSERT_TRUE(a.doc->CanUndo());
        a.doc->OnEditUndo();
        EXPECT_EQ(a.doc->GetCurrentSection()->GetSize(), 6);
    };
    int wide = 0, widePages = 0, narrow = 0, narrowPages = 0;
    // wide takes the number of systems at 50 percent and narrow the number at 100. Closer spacing
    // needs fewer systems for the same music.
    reformat(50, wide, widePages);
    reformat(100, narrow, narrowPages);
    // Half the spacing puts twice the music on a system.
    EXPECT_GT(narrow, wide);
    EXPECT_GT(wide, 1);
    // Division rounded up at three systems a page: 6 systems give 8 / 3 = 2 pages, and 7 give 9 /
    // 3 = 3.
    EXPECT_EQ(widePages, (wide + 2) / 3);
    EXPECT_EQ(narrowPages, (narrow + 2) / 3);

    // The titles where the dialog puts them, between the margins of the printed page.
    PageApp a(6);
    ASSERT_TRUE(a.ok);
    GiveTitles(*a.doc->GetCurrentSection());
    // With no spacing given the staves are not reformatted, so the six systems remain and the
    // titles alone move.
    AnswerPageFormatting(true, 0, 0, 1, 0); // title right, author left
    a.Run(cmd::kResetTitlesPosition);
    EXPECT_EQ(a.doc->GetCurrentSection()->GetSize(), 6);
    const std::string pdf = a.Pdf("titles.pdf");
    // Takes the number before the first space: "595 x 842" gives 595.
    const double width = PdfPageSize(pdf).section(' ', 0, 0).toDouble();
    const Box title = WordBox(pdf, 1, "Pavana"), author = WordBox(pdf, 1, "Dowland");
    ASSERT_GT(title.width, 0);
    ASSERT_GT(author.width, 0);
    // A title at the right is judged by its right edge and one at the left by its left edge. With
    // margins of 100 and 150 on a sheet 595 points wide, these lie near 566.7 and 42.5; 4 points
    // are allowed either way.
    EXPECT_NEAR(title.xMin + title.width, width - a.Page().m_rightMargin * kPointsPerTenthMm, 4);
    EXPECT_NEAR(author.xMin, a.Page().m_leftMargin * kPointsPerTenthMm, 4);
    EXPECT_LT(title.yMin, author.yMin + 1);

    // "Position titles": the title centred, the author at the right, at zoom 100 on the first page.
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    // Set away from 100 first, so that the zoom found after the command is the command's doing.
    view->SetZoom(150);
    a.Run(cmd::kPositionTitles);
    EXPECT_EQ(view->GetZoom(), 100);
    EXPECT_EQ(view->GetCurrentPage(), 0);
    const std::string placed = a.Pdf("positioned.pdf");
    const Box centred = WordBox(placed, 1, "Pavana"), right = WordBox(placed, 1, "Dowland");
    const double left = a.Page().m_leftMargin * kPointsPerTenthMm;
    const double end = width - a.Page().m_rightMargin * kPointsPerTenthMm;
    // The middle is the one between the margins, not that of the sheet: (42.5 + 566.7) / 2 is
    // about 304.6, whereas half of 595 is 297.5.
    EXPECT_NEAR(centred.xMin + centred.width / 2, (left + end) / 2, 4);
    EXPECT_NEAR(right.xMin + right.width, end, 4);
}

TEST(PageCommands, ACancelledReformatChangesNoSystemButCountsAsAChange)
{
    PageApp a(6);
    ASSERT_TRUE(a.ok);
    AnswerPageFormatting(false, 50, 3);
    a.Run(cmd::kResetTitlesPosition);
    EXPECT_EQ(a.doc->GetCurrentSection()->GetSize(), 6);
    EXPECT_EQ(a.Page().m_scale, 100);
    EXPECT_EQ(a.Page().m_systemsPerPage, 8);
    EXPECT_FALSE(a.doc->CanUndo());
    // Unlike a cancelled page settings dialog, which leaves the flag clear, this command marks the
    // document as changed even though no undo step was made.
    EXPECT_TRUE(a.doc->IsModified());
}

TEST(PageCommands, ReformatAllSectionsReflowsEverySectionAndKeepsTheZoom)
{
    PageApp a(6, 2);
    ASSERT_TRUE(a.ok);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    // A zoom other than 100 is needed to see the difference from "Position titles", which sets it
    // to 100.
    view->SetZoom(150);
    AnswerPageFormatting(true, 50, 4, -1, -1, true);
    a.Run(cmd::kReformatAllSections);
    EXPECT_EQ(view->GetZoom(), 150);
    ASSERT_EQ(a.doc->m_sections.GetSize(), 2);
    for (CSystemArray* s : a.doc->m_sections) {
        EXPECT_EQ(s->m_stavesPerPage, 4);
        // At half the spacing the six systems of each section fit on fewer. Both sections are
        // saved with the same number of systems, so they must also end with equal counts.
        EXPECT_LT(s->GetSize(), 6);
    }
    EXPECT_EQ(a.doc->m_sections.GetAt(0)->GetSize(), a.doc->m_sections.GetAt(1)->GetSize());
    EXPECT_TRUE(a.doc->IsModified());
}

TEST(PageCommands, ReformatPagesReflowsToThePaperHeightAsOneUndoStep)
{
    PageApp a(6);
    ASSERT_TRUE(a.ok);
    const int before = a.doc->GetCurrentSection()->GetSize();
    const std::string bytes = window::DocumentBytes(*a.doc);
    a.Run(cmd::kReformatPage);
    const int after = a.doc->GetCurrentSection()->GetSize();
    // Just a difference is asked for, as whether the systems grow or shrink in number depends on
    // how the music meets the paper.
    EXPECT_NE(after, before);
    EXPECT_TRUE(a.doc->IsModified());
    // Half the scale, twice the music on a system.
    PageApp b(6);
    ASSERT_TRUE(b.ok);
    // The scale is set directly, as this command runs without a dialog to choose it in. The first
    // application's result serves as the measure for full scale.
    b.Page().m_scale = 50;
    b.Run(cmd::kReformatPage);
    EXPECT_LT(b.doc->GetCurrentSection()->GetSize(), after);
    ASSERT_TRUE(a.doc->CanUndo());
    a.doc->OnEditUndo();
    EXPECT_EQ(a.doc->GetCurrentSection()->GetSize(), before);
}

TEST(PageCommands, EventPlacementsAreShownOnScreenOnly)
{
    PageApp a(2);
    ASSERT_TRUE(a.ok);
    CSystemArray& s = *a.doc->GetCurrentSection();
    nChord* chord = s.GetAt(0)->GetAt(0)->m_voice1.GetAt(1);
    ASSERT_NE(chord, nullptr);
    CMetaEvent* caption = new CMetaEvent(MetaType::Caption, CString("moved"), 0, 0, 0);
    // Moves the caption to a place of its own, so there is a placement for the guide to show. The
    // event is handed to the chord's list and not deleted here.
    caption->location.offset1 = CPoint(800, 1500);
    chord->events.Add(caption);
    // Pixels of the guide's line colour on the first page.
    const auto guide = [&a](bool printing) {
        // The same page is drawn into an image either as a screen or as a print, so the two counts
        // differ by that flag alone. Pixels are counted by exact colour; blended ones at the edge
        // of a line do not count.
        CImageDC image(1600, 2200, 96, printing);
        DrawDocumentPage(*a.doc, image, 0);
        int n = 0;
        const QImage& img = image.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(200, 100, 100)) ++n;
        return n;
    };
    // The count before the command shows that nothing else on the page has this colour, so the
    // pixels found later come from the guide.
    EXPECT_EQ(guide(false), 0);
    QAction* item = a.app.Router().Action(cmd::kViewEventPlacements);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(window::AllMenuItems(a.app.MainFrame()->menuBar()).count(item));
    a.app.Router().UpdateActions();
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    a.app.Router().UpdateActions();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(a.doc->IsModified());
    EXPECT_GT(guide(false), 0);
    // The switch is still on at this point, so it is the printing flag that keeps the guide off
    // the page.
    EXPECT_EQ(guide(true), 0);
    item->trigger();
    EXPECT_EQ(guide(false), 0);
}

namespace {

// In the font dialog: "Color..." and the colour given (kept or cancelled), then OK or Cancel.
void ChooseColourInFontDialog(const QColor& colour, bool keepColour, bool ok)
{
    modal::WhenShown<QFontDialog>([=](QFontDialog& f) {
        // Registered from inside the font dialog's handler and before the click on "Color",
        // because that click does not return until the colour dialog is closed. The colour is set
        // even when it will be rejected, so that the rejection has a choice to drop.
        modal::WhenShown<QColorDialog>([=](QColorDialog& c) {
            c.setCurrentColor(colour);
            if (keepColour)
                c.accept();
            else
                c.reject();
        });
        QPushButton* button = modal::Control<QPushButton>(f, "Color");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        f.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

// Counts exact matches; pixels at the edges of letters, blended with the paper, are left out. The
// result is therefore good for a lower limit but not for an exact number.
int PixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

} // namespace

TEST(FontDialogs, TheTextColourChosenInTheFontDialogIsStoredAndTheTitleDrawnInIt)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    a.doc->GetCurrentSection()->m_titleBlock.m_text = u"Fantasia";
    a.doc->SyncSectionFormat(0);
    // A reference to the stored font, so each round sees its present colour, while the line below
    // copies the colour from before the first round.
    dfLogFont& titles = a.Page().m_fonts[CPageDlg::kTitles];
    const COLORREF was = titles.m_color;
    const QColor red(200, 0, 0);
    struct Case {
        bool keepColour, ok;
        COLORREF expected;
    };
    // A colour cancelled, or a font dialog cancelled after a colour, keeps the colour.
    const Case cases[] = {{false, true, was}, {true, false, was}, {true, true, RGB(200, 0, 0)}};
    // The accepted colour has to come last: the rounds share one document, and the first two
    // expect the colour it began with. The fonts dialog itself is closed with OK in all three, so
    // what is dropped was dropped in the dialogs beneath it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepColour << c.ok);
        modal::WhenShown<CPageFonts>([&](CPageFonts& d) {
            ChooseColourInFontDialog(red, c.keepColour, c.ok);
            Press(d, "Titles");
            Press(d, "OK");
        });
        a.Run(cmd::kDocumentFonts);
        EXPECT_EQ(titles.m_color, c.expected);
    }
    // As with the face and size, the colour must reach the section's own title font, from which
    // the drawn title is then checked.
    EXPECT_EQ(a.doc->GetCurrentSection()->m_titleBlock.m_font.m_color, RGB(200, 0, 0));
    CImageDC page(1600, 2200, 96);
    DrawDocumentPage(*a.doc, page, 0);
    EXPECT_GT(PixelsOf(page.Image(), red.rgb()), 20);
}
