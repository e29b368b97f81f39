// The page settings dialog, print set-up, the page commands and the font
// dialogs as a user drives them from the File menu: values typed and chosen,
// OK or Cancel, and the document's page settings and printed pages after.
#include "WindowFixtures.h"
#include "document/ui/PageSettingsDlg.h"
#include "framework/core/MulDiv.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/Profile.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "support/ModalDialogs.h"
#include "support/PlktoolRun.h"
#include "view/pages/qt/QtPageServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

const QString kLayout = "Page layout";

QMenu* FileMenu(CCorvinTabApp& app)
{
    for (QAction* top : app.MainFrame()->menuBar()->actions())
        if (QString(top->text()).remove('&') == "File") return top->menu();
    return nullptr;
}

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
    explicit PageApp(int systems = 6)
    {
        path = QString::fromStdString(window::SaveDocument(dir, "pages.plk", {systems}));
        ok = app.InitInstance({"corvintab", "--no-splash", path});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        QTest::qWait(50);
    }
    // Runs command id through its File menu item.
    void Run(int id)
    {
        QAction* item = app.Router().Action(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(MenuItems(FileMenu(app)).count(item)) << id;
        app.Router().UpdateActions();
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    CPageDlg& Page() { return doc->m_settings.m_pageSettings; }
    std::string Pdf(const QString& name)
    {
        std::string error;
        const std::string out = dir.filePath(name).toStdString();
        EXPECT_GT(PrintDocumentToPdf(*doc, out, error), 0) << error;
        return out;
    }

    QTemporaryDir dir;
    QString path;
    window::ScriptedPrompts prompts;
    window::RecordingShell shell;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
};

// Types value into a spin box as a user does: all selected, then the digits.
void Type(QSpinBox* spin, int value)
{
    ASSERT_NE(spin, nullptr);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
}

void Toggle(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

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
    QTest::keyClick(slider, Qt::Key_Home);
    while (slider->value() < value) QTest::keyClick(slider, Qt::Key_Right);
}

void Choose(QComboBox* combo, int index)
{
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

std::string DocumentBytes(CPellarkDoc& doc)
{
    std::vector<BYTE> bytes;
    {
        CArchive ar(CArchive::store, bytes);
        doc.Serialize(ar);
        ar.Flush();
    }
    return std::string(bytes.begin(), bytes.end());
}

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
    return QString("%1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
}

struct Box {
    double xMin = -1, yMin = -1;
};
// Where the first word of the page-numbers' text lies on page `page`.
Box WordBox(const std::string& pdf, int page, const QString& word)
{
    const std::string html = fixtures::RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                                  std::to_string(page) + " " + fixtures::ShellQuote(pdf) + " -")
                                 .out;
    const auto m = QRegularExpression("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>" + word + "</word>")
                       .match(QString::fromStdString(html));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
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
    const Spin spins[] = {{"Systems per page", 1, 15, 8},
                          {"Blanks between sections", 0, 5, 1},
                          {"Columns", 20, 120, 32},
                          {"Lines", 12, 50, 25},
                          {"Top", 0, 500, 250},
                          {"Left", 0, 500, 150},
                          {"Right", 0, 500, 100},
                          {"Bottom", 0, 500, 150},
                          {"Horizontal cursor", 0, 9999, 100}};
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
        Press(d, "Cancel");
    });
    a.Run(cmd::kPageLayout);
    EXPECT_TRUE(shown);
}

TEST(PageSettingsDialog, TypedValuesAreKeptDrawnSavedAndOpenedAgain)
{
    PageApp a(6);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(PdfPages(a.Pdf("before.pdf")), 1);
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        Type(modal::Control<QSpinBox>(d, "Systems per page"), 2);
        Type(modal::Control<QSpinBox>(d, "Blanks between sections"), 3);
        Type(modal::Control<QSpinBox>(d, "Left"), 400);
        Type(modal::Control<QSpinBox>(d, "Top"), 120);
        Type(modal::Control<QSpinBox>(d, "Columns"), 40);
        Type(modal::Control<QSpinBox>(d, "Lines"), 30);
        QLineEdit* text = modal::Control<QLineEdit>(d, "Text");
        ASSERT_NE(text, nullptr);
        text->setFocus();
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
    const Box folio = WordBox(pdf, 2, "Folio");
    EXPECT_GT(folio.xMin, 595 / 2.0);
    EXPECT_GE(folio.yMin, 0);
    EXPECT_LT(folio.yMin, 842 / 4.0);
    EXPECT_NE(fixtures::RunCommand("pdftotext -f 2 -l 2 " + fixtures::ShellQuote(pdf) + " -").out.find("Folio 2 of"),
              std::string::npos);
    EXPECT_EQ(p.m_textArea.left, MulDiv(400, 600, 254));
    EXPECT_EQ(p.m_textArea.top, MulDiv(120, 600, 254));

    const std::string path = a.dir.filePath("kept.plk").toStdString();
    ASSERT_TRUE(a.doc->OnSaveDocument(path));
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

TEST(PageSettingsDialog, CancelAndRefusedValuesChangeNothing)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    const std::string before = DocumentBytes(*a.doc);
    // Typed values, a font chosen and a refused OK, then Cancel.
    modal::WhenShown<CPageSettingsDlg>([&](CPageSettingsDlg& d) {
        Type(modal::Control<QSpinBox>(d, "Systems per page"), 3);
        Toggle(modal::Control<QCheckBox>(d, "Proportional spacing"));
        Type(modal::Control<QSpinBox>(d, "Blanks between sections"), 5);
        Press(d, "OK");
        EXPECT_TRUE(d.isVisible());
        ASSERT_FALSE(a.prompts.messages.empty());
        EXPECT_EQ(a.prompts.messages.back(), "Please enter an integer between 0 and 4.");
        modal::WhenShown<QFontDialog>([](QFontDialog& f) {
            f.setCurrentFont(QFont("DejaVu Serif", 17));
            f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Type(modal::Control<QSpinBox>(d, "Blanks between sections"), 2);
        Press(d, "Bar number font");
        Press(d, "Cancel");
    });
    a.Run(cmd::kPageLayout);
    EXPECT_EQ(DocumentBytes(*a.doc), before);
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
    const Case cases[] = {{"A4", true, 9, "842 x 595"}, {"Letter", false, 1, "612 x 792"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        modal::WhenShown<QPageSetupDialog>([&](QPageSetupDialog& d) {
            QComboBox* size = d.findChild<QComboBox*>("pageSizeCombo");
            ASSERT_NE(size, nullptr);
            const int index = size->findText(c.paper, Qt::MatchStartsWith);
            ASSERT_GE(index, 0);
            size->setFocus();
            QTest::keyClick(size, Qt::Key_Home);
            for (int i = 0; i < index; ++i) QTest::keyClick(size, Qt::Key_Down);
            QRadioButton* orientation = d.findChild<QRadioButton*>(c.landscape ? "landscape" : "portrait");
            ASSERT_NE(orientation, nullptr);
            QTest::mouseClick(orientation, Qt::LeftButton, {}, QPoint(5, orientation->height() / 2));
            d.accept();
        });
        a.Run(cmd::kPrintSetup);
        EXPECT_EQ(a.Page().m_paperSize, c.code);
        EXPECT_EQ(a.Page().m_printerLandscape, c.landscape ? 1 : 0);
        const std::string pdf = a.Pdf(QString("%1.pdf").arg(c.paper));
        EXPECT_EQ(PdfPageSize(pdf), c.points);
        const std::string plk = a.dir.filePath(QString("%1.plk").arg(c.paper)).toStdString();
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
    const std::string before = DocumentBytes(*a.doc);
    modal::WhenShown<QPageSetupDialog>([&](QPageSetupDialog& d) {
        if (auto* l = d.findChild<QRadioButton*>("landscape")) l->setChecked(true);
        d.reject();
    });
    a.Run(cmd::kPrintSetup);
    EXPECT_EQ(DocumentBytes(*a.doc), before);
}

TEST(PageCommands, EveryCommandIsInTheFileMenuWithAName)
{
    PageApp a;
    ASSERT_TRUE(a.ok);
    const std::set<QAction*> items = MenuItems(FileMenu(a.app));
    for (int id : {cmd::kPageLayout, cmd::kDocumentFonts, cmd::kPrintSetup, cmd::kStavesPerPage,
                   cmd::kProportionalSpacing, cmd::kShowHiddenSystems, cmd::kSpaceAtTop}) {
        const CommandInfo* row = CommandTable::Builtin().Find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->AccessibleName().empty()) << id;
        EXPECT_TRUE(items.count(a.app.Router().Action(id))) << row->AccessibleName();
    }
}
