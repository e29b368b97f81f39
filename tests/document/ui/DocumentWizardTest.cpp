// The new-document wizard as a user steps through it: the book page, the
// section page with instruments from the instrument database, Finish and
// Cancel, a section added to an open document, and templates saved and
// loaded from the book page.
#include "document/ui/DocumentWizard.h"
#include "document/doc/PellarkDoc.h"
#include "document/settings/InstrumentTemplates.h"
#include "document/ui/DocumentDialogs.h"
#include "framework/core/Archive.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "framework/ui/QtStrings.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/score/Score.h"
#include "support/InstrumentDatabase.h"
#include "support/ModalDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using support::kBaroqueLute;
using support::kBaroqueTuning;

// A fixture that gives each test a temporary folder with its own instrument database and points
// the document's wizard hook at the real dialog. The hooks are static and outlive a test, so what
// SetUp and the test bodies install has to be taken out again in TearDown.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is made, so this comes ahead of
        // anything that could open a dialog.
        modal::EnsureApp();
        ASSERT_TRUE(folder.isValid());
        database = folder.filePath("CorvinDatabase.plki").toStdString();
        // The database is written before its path is handed over, so that whoever follows the path
        // finds a file there. Despite its name, SetApplicationPath is given the path of the file
        // and not of the folder.
        support::WriteInstrumentDatabase(database);
        CInstrumentTemplates::SetApplicationPath(database);
        // The document opens its wizard through this hook. With the dialog behind it,
        // OnNewDocument and RunDocumentWizard block until a test closes the wizard, and what the
        // dialog returned decides their result.
        CPellarkDoc::SetDocumentWizard([](CPellarkDoc& doc) { return RunDocumentWizardDialog(doc); });
    }
    // Runs after the test body has ended. Some tests install functions that capture their locals
    // by reference, so the dialog hooks must be emptied here before a later test could call into
    // variables that are gone.
    void TearDown() override
    {
        CPellarkDoc::SetDocumentWizard({});
        CInstrumentTemplates::SetApplicationPath({});
        InstalledDocumentDialogs() = {};
    }
    static void Click(QWidget& w, const QString& name)
    {
        QTest::mouseClick(modal::Control<QPushButton>(w, name), Qt::LeftButton);
    }
    // Looks the name up as a line edit first and as a spin box second, so one helper serves both
    // kinds of field. A failed ASSERT leaves only this helper; the calling test runs on with the
    // failure recorded.
    static void Type(QWidget& w, const QString& name, const QString& text)
    {
        QWidget* field = FindControl<QLineEdit>(&w, name);
        if (!field) field = FindControl<QSpinBox>(&w, name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        // Selecting the old contents makes the typed keys replace them. Without it a 3 typed into
        // a field that shows 4 would join the 4 instead of taking its place.
        if (auto* spin = qobject_cast<QSpinBox*>(field)) spin->selectAll();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
        QTest::keyClicks(field, text);
    }
    // A check box or radio button pressed with the space bar.
    static void Press(QWidget& w, const QString& name)
    {
        // QAbstractButton is the common base of check boxes and radio buttons. Space toggles a
        // check box, so pressing one that is already checked would clear it, whereas a radio
        // button just becomes the chosen one.
        auto* button = modal::Control<QAbstractButton>(w, name);
        ASSERT_NE(button, nullptr);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // Picks an entry of a drop list by typing its first letters.
    static void Pick(QWidget& w, const QString& list, const QString& start)
    {
        auto* combo = modal::Control<QComboBox>(w, list);
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Keys typed in quick succession add up to one search prefix in a Qt drop list, so "13"
        // looks for an entry that begins with 13, not for a 1 and then a 3.
        QTest::keyClicks(combo, start);
    }

    // Removes the directory with its contents when the fixture is destroyed, which is after
    // TearDown has cleared the path that points into it.
    QTemporaryDir folder;
    std::string database;
};

// Fills in both pages through the keyboard and mouse, then compares the finished document with
// what was typed, field by field.
TEST_F(Wizard, ANewDocumentGetsTheLuteTuningTitleAndMetrePicked)
{
    CPellarkDoc doc;
    bool shown = false;
    // The steps are set up before OnNewDocument because that call does not return while the wizard
    // is open. They run inside it and must end by closing the dialog. The shown flag proves
    // afterwards that they ran at all.
    modal::WhenShown<CDocumentWizard>([&](CDocumentWizard& w) {
        shown = true;
        EXPECT_EQ(w.windowTitle(), "New Corvin document wizard");
        EXPECT_EQ(w.GetActivePage()->windowTitle(), "Book generation wizard");
        EXPECT_TRUE(modal::Control<QPushButton>(w, "Load document template")->isVisible());
        EXPECT_TRUE(UnnamedControls(&w).empty());
        Type(w, "Book Title", "Pieces for the baroque lute");
        Type(w, "Book Author", "S. L. Weiss");
        Press(w, "Print title page");
        EXPECT_TRUE(modal::Control<QCheckBox>(w, "Print title page")->isChecked());
        // Toggling the check box must leave the text already typed on the page alone.
        EXPECT_EQ(modal::Control<QLineEdit>(w, "Book Title")->text(), "Pieces for the baroque lute");
        Click(w, "Next");
        ASSERT_EQ(w.GetActivePage()->windowTitle(), "Section wizard");
        // Asked a second time because the section page has controls of its own, and the helpers of
        // this fixture find controls by name.
        EXPECT_TRUE(UnnamedControls(&w).empty());
        Pick(w, "Instrument 1", "13");
        EXPECT_EQ(modal::Control<QComboBox>(w, "Instrument 1")->currentText(), kBaroqueLute);
        Type(w, "Name", "Courante");
        Type(w, "Signature", "3");
        Type(w, "Signature denominator", "4");
        // One alteration together with Bemol must come out as a key of one flat: GetCount gives 1
        // and IsFlats is true below.
        Type(w, "Clef alterations", "1");
        Press(w, "Bemol");
        Click(w, "Finish");
    });
    // The result is 1 after Finish and 0 after Cancel.
    ASSERT_EQ(doc.OnNewDocument(), 1);
    EXPECT_TRUE(shown);
    ASSERT_EQ(doc.m_sections.GetSize(), 1);
    EXPECT_EQ(doc.m_sections.m_current, 0);
    const CSystemArray& section = *doc.m_sections.GetAt(0);
    EXPECT_EQ(section.m_titleBlock.m_text, CString("Courante"));
    EXPECT_EQ(section.m_metreNumerator, 3);
    EXPECT_EQ(section.m_metreDenominator, 4);
    EXPECT_EQ(section.m_key.GetCount(), 1);
    EXPECT_TRUE(section.m_key.IsFlats());
    ASSERT_EQ(section.m_definitions.GetSize(), 1);
    const CInstrumentDlg& lute = *section.GetDefinition(0);
    EXPECT_EQ(lute.GetName(), CString(kBaroqueLute));
    EXPECT_EQ(lute.m_tab.GetCourseCount(), 13);
    // The expected pitches are parsed from the tuning text rather than listed here, then compared
    // for courses 0 to 12, so a single wrong course is named in the failure.
    nTuning expected;
    ASSERT_TRUE(expected.Parse(CString(kBaroqueTuning)));
    for (int c = 0; c < 13; ++c) EXPECT_EQ(lute.m_tab.GetOpenPitch(c), expected.GetOpenPitch(c)) << "course " << c;
    // Drawn as French tablature: a tablature staff in the French style.
    EXPECT_EQ(lute.m_tab.m_style, CTabInstrument::styleFrench);
    ASSERT_GT(lute.GetStaffCount(), 0);
    EXPECT_NE(lute.GetStaff(0)->m_tablature, 0);
    // Every system has the lute's part.
    ASSERT_GT(section.GetSize(), 0);
    // The elements of a section are its systems. A new section starts with exactly m_stavesPerPage
    // of them, and with one instrument picked each system holds one part.
    EXPECT_EQ(section.GetSize(), section.m_stavesPerPage);
    for (const CStaveArray* system : section) EXPECT_EQ(system->GetSize(), 1);
    // The book page went into the document's title page.
    EXPECT_EQ(doc.m_settings.m_titlePage.m_mainTitle.m_text, CString("Pieces for the baroque lute"));
    EXPECT_EQ(doc.m_settings.m_titlePage.m_author.m_text, CString("S. L. Weiss"));
    EXPECT_TRUE(doc.m_settings.m_titlePage.m_titlePageFlags & CTitlePage::kPrintTitlePage);
}

// On the second page an instrument is already chosen when Cancel comes, so this also checks that a
// choice made so far leaves no section behind.
TEST_F(Wizard, CancelOnEitherPageMakesNoDocument)
{
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        CPellarkDoc doc;
        modal::WhenShown<CDocumentWizard>([page](CDocumentWizard& w) {
            if (page == 1) {
                Click(w, "Next");
                Pick(w, "Instrument 1", "13");
            }
            Click(w, "Cancel");
        });
        EXPECT_EQ(doc.OnNewDocument(), 0);
        EXPECT_EQ(doc.m_sections.GetSize(), 0);
    }
}

// The first run of the wizard makes the section that serves as the model; the second run, through
// RunDocumentWizard, must add to the open document instead of starting it afresh.
TEST_F(Wizard, TheNewSectionPageAddsASectionLikeTheCurrentOne)
{
    CPellarkDoc doc;
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        Click(w, "Next");
        Pick(w, "Instrument 1", "13");
        Click(w, "Finish");
    });
    ASSERT_EQ(doc.OnNewDocument(), 1);

    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        EXPECT_EQ(w.windowTitle(), "Add new section wizard");
        // Templates are offered for a new document but not while a section is being added to an
        // open one.
        EXPECT_FALSE(modal::Control<QPushButton>(w, "Load document template")->isVisible());
        Click(w, "Next");
        // Modelled on the current section: its lute in row 1 and fresh headings.
        EXPECT_EQ(modal::Control<QComboBox>(w, "Instrument 1")->currentText(), kBaroqueLute);
        EXPECT_EQ(modal::Control<QLineEdit>(w, "Name")->text(), "Section title");
        // The same instrument in a second row is a second, independent part.
        Pick(w, "Instrument 2", "13");
        Type(w, "Name", "Gigue");
        Type(w, "Tempo", "140");
        Type(w, "per page", "6");
        Click(w, "Finish");
    });
    ASSERT_EQ(doc.RunDocumentWizard(), 1);
    ASSERT_EQ(doc.m_sections.GetSize(), 2);
    // The added section becomes the current one.
    EXPECT_EQ(doc.m_sections.m_current, 1);
    const CSystemArray& added = *doc.m_sections.GetAt(1);
    EXPECT_EQ(added.m_titleBlock.m_text, CString("Gigue"));
    // No author was typed, so the page's own heading text is stored.
    EXPECT_EQ(added.m_authorBlock.m_text, CString("Section author"));
    EXPECT_EQ(added.TempoBpm(), 140);
    // The number typed in "per page" has two effects: the new section gets 6 systems, and the
    // document's page settings take 6 as well.
    EXPECT_EQ(added.GetSize(), 6);
    EXPECT_EQ(doc.m_settings.m_pageSettings.m_systemsPerPage, 6);
    ASSERT_EQ(added.m_definitions.GetSize(), 2);
    // Both rows name the same instrument, so equal names prove nothing; different addresses show
    // that changing one part cannot change the other.
    EXPECT_NE(added.GetDefinition(0), added.GetDefinition(1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(added.GetDefinition(i)->GetName(), CString(kBaroqueLute));
        EXPECT_EQ(added.GetDefinition(i)->GetStaff(0)->m_spacingBelow, 3);
    }
    for (const CStaveArray* system : added) EXPECT_EQ(system->GetSize(), 2);
    // The first section is as it was.
    EXPECT_EQ(doc.m_sections.GetAt(0)->m_definitions.GetSize(), 1);

    // Cancelled, nothing is added.
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) { Click(w, "Cancel"); });
    EXPECT_EQ(doc.RunDocumentWizard(), 0);
    EXPECT_EQ(doc.m_sections.GetSize(), 2);
}

TEST_F(Wizard, TemplatesSavedFromTheBookPageKeepTheTypedTitleAndLoadBack)
{
    const QString templ = folder.filePath("suite");
    // The save path is given without an extension, and the file is later found as suite.pkt, so
    // saving adds the ending. The load path below has to carry it already.
    InstalledDocumentDialogs().saveTemplatePath = [&](QWidget*) { return ToCString(templ); };
    InstalledDocumentDialogs().chooseTemplate = [&](QWidget*) { return ToCString(templ + ".pkt"); };
    CPellarkDoc doc;
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        Type(w, "Book Title", "My suite");
        Click(w, "Next");
        Pick(w, "Instrument 1", "13");
        // The instrument is picked before going back to save, so that the template holds a choice
        // made on the other page. Loading it below must bring the lute back.
        Click(w, "Back");
        Click(w, "Save as document template");
        Click(w, "Next");
        Click(w, "Finish");
    });
    ASSERT_EQ(doc.OnNewDocument(), 1);
    // The typed title stays with this document. The template does not carry it: loaded below, it
    // shows "Template title" in the same field.
    EXPECT_EQ(doc.m_settings.m_titlePage.m_mainTitle.m_text, CString("My suite"));
    ASSERT_TRUE(QFileInfo::exists(templ + ".pkt"));

    // A new document from the template, its book fields left empty.
    CPellarkDoc other;
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        Click(w, "Load document template");
        EXPECT_EQ(modal::Control<QLineEdit>(w, "Book Title")->text(), "Template title");
        Click(w, "Next");
        EXPECT_EQ(modal::Control<QComboBox>(w, "Instrument 1")->currentText(), kBaroqueLute);
        Click(w, "Finish");
    });
    ASSERT_EQ(other.OnNewDocument(), 1);
    EXPECT_EQ(other.m_settings.m_titlePage.m_mainTitle.m_text, CString("Template title"));
    // This heading belongs to the document settings and is separate from the main title on the
    // title page checked above.
    EXPECT_EQ(other.m_settings.m_titleBlock.m_text, CString("Document title"));
    const CSystemArray& section = *other.m_sections.GetAt(0);
    ASSERT_EQ(section.m_definitions.GetSize(), 1);
    EXPECT_EQ(section.GetDefinition(0)->m_tab.GetCourseCount(), 13);
}

// Collects messages instead of showing them, so that no box waits for a user. It is the installed
// prompt for as long as it lives. The destructor installs none rather than the one before, so two
// of these must not overlap.
struct Messages : IPrompt {
    Messages() { SetPrompt(this); }
    ~Messages() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        said.push_back(text.ToUtf8());
        return kAnswerOk;
    }
    std::vector<std::string> said;
};

TEST_F(Wizard, EditingAnInstrumentRunsItsSheetOnACopyAndABadRowSaysSo)
{
    Messages messages;
    // The sheet is replaced by a function that renames the instrument and accepts at once. The new
    // name then shows which object the wizard handed over.
    InstalledDocumentDialogs().instrumentSheet = [](QWidget*, CInstrumentDlg& d) {
        d.SetName(CString("My lute"));
        return true;
    };
    CPellarkDoc doc;
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        Click(w, "Next");
        Pick(w, "Instrument 1", "13");
        Click(w, "Edit instrument 1");
        // The database's own entry is left as it was.
        EXPECT_EQ(w.SectionPage().Database().GetAt(12)->GetName(), CString(kBaroqueLute));
        // Clearing the row first leaves it without an instrument, so its index is -1 when Edit is
        // pressed, and that number appears in the message checked at the end.
        Click(w, "Clear instrument 2");
        Click(w, "Edit instrument 2");
        Click(w, "Finish");
    });
    ASSERT_EQ(doc.OnNewDocument(), 1);
    EXPECT_EQ(doc.m_sections.GetAt(0)->GetDefinition(0)->GetName(), CString("My lute"));
    EXPECT_EQ(doc.m_sections.GetAt(0)->m_definitions.GetSize(), 1);
    // Comparing the whole list shows that there was exactly one message, so editing the valid row
    // 1 raised none.
    EXPECT_EQ(messages.said, std::vector<std::string>{"Instrument index invalid: -1"});
}

} // namespace
