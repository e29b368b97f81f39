// "Session options" as a user works it: every control shows the options
// file's value, OK writes what was changed (and it takes effect), Cancel
// writes nothing; the default instrument, the root reset and the window.
#include "WindowFixtures.h"
#include "document/settings/SessionOptions.h"
#include "framework/core/Files.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "library/ui/InstrumentTemplatesDlg.h"
#include "midi/player/MidiOutStream.h"
#include "shell/CorvinTabApp.h"
#include "shell/InstrumentList.h"
#include "shell/MainFrame.h"
#include "shell/SessionOptionsDialog.h"
#include "support/InstrumentDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both the fixture's application and the second one in the next-start test are started with this
// list. It names no document, so anything open after a start came from the profile.
QStringList Args()
{
    return {"corvintab", "--no-splash"};
}

// Works a button or check box as a keyboard user would: focus, then Space, which flips a check box
// from whatever state it is in. The ASSERT returns from this helper only, so a missing control is
// recorded as a failure while the caller runs on.
void Press(QWidget& w, const QString& name)
{
    auto* button = modal::Control<QAbstractButton>(w, name);
    ASSERT_NE(button, nullptr);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// Replaces the number in a spin box. No Enter follows, so the callers count on the dialog's OK
// taking the number as typed.
void Type(QWidget& w, const QString& name, const QString& text)
{
    auto* spin = FindControl<QSpinBox>(&w, name);
    ASSERT_NE(spin, nullptr) << name.toStdString();
    // With the old number selected, the first key replaces it. Otherwise "12" would be typed into
    // the "30" already there.
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

// Runs a real application on an options file and profile written just before it starts. The
// application object is built along with the fixture, before SetUp, so these values reach it
// through InitInstance or later reads.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The profile is shared by the whole process, so values left by an earlier test must go
        // first.
        Profile::Settings().clear();
        options = root.path() + "/PellarkProfile.ini";
        // The tests compare with these exact numbers. Both states of a check box occur here, one
        // option being 0 and another 1, so a dialog that ignored the file would be noticed.
        CSessionOptionsDlg saved;
        saved.m_openLastDocument = 0;
        saved.m_undoDepth = 30;
        saved.m_midiDevice = 1;
        saved.m_usePaperTexture = 1;
        saved.m_paperTexture = ToCString(root.path() + "/paper.bmp");
        ASSERT_TRUE(saved.SaveOptionsFile(options.toStdString()));
        Profile::WriteString(Profile::kSection, "OptionsFilePath", options);
        Profile::WriteString(Profile::kSection, "ApplicationDataPath", root.path());
        Profile::WriteInt(Profile::kSection, "DefaultZoom", 120);
        Profile::WriteInt(Profile::kSection, "ViewTrackers", 0);
        // A fixed list makes the port tests independent of the machine's MIDI hardware. Positions
        // count from 0, so device 1 saved above is "Port A" and "Port B" is 2.
        CSessionOptionsDialog::SetDeviceNames([] {
            return std::vector<std::string>{"Synthesizer", "Port A", "Port B"};
        });
        // Must come last, after the file and the profile entries that point to it. A fatal failure
        // here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(app.InitInstance(Args()));
    }
    // The device list is set through a static call and would otherwise outlive this fixture.
    void TearDown() override { CSessionOptionsDialog::SetDeviceNames({}); }

    std::vector<BYTE> OptionsBytes() const { return ReadWholeFile(options.toStdString()); }

    // Members are destroyed in reverse order, so the folder and the scripted prompts are still
    // there while the application shuts down. Keep app last.
    QTemporaryDir root;
    QString options;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
};

TEST_F(Preferences, ControlsShowTheOptionsAndOkWritesTheChangesWhichTakeEffect)
{
    // The handler has to be waiting before ApplyOptions opens the dialog, and it must close the
    // dialog itself. ApplyOptions then returns 1 for OK and 0 for Cancel.
    modal::WhenShown<CSessionOptionsDialog>([&](CSessionOptionsDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Session options");
        EXPECT_TRUE(UnnamedControls(&d).empty());
        EXPECT_FALSE(modal::Control<QCheckBox>(d, "Open last document")->isChecked());
        EXPECT_EQ(modal::Control<QSpinBox>(d, "Maximum Undo depth")->value(), 30);
        auto* port = modal::Control<QComboBox>(d, "MIDI Out Port");
        EXPECT_EQ(port->count(), 3);
        EXPECT_EQ(port->currentText(), "Port A");
        EXPECT_TRUE(modal::Control<QCheckBox>(d, "Use paper texture")->isChecked());
        EXPECT_EQ(modal::Control<QLineEdit>(d, "Paper texture")->text(), root.path() + "/paper.bmp");
        EXPECT_FALSE(modal::Control<QCheckBox>(d, "Use dialog bitmap backgrounds")->isChecked());
        EXPECT_EQ(modal::Control<QSpinBox>(d, "Default Zoom")->value(), 120);
        EXPECT_FALSE(modal::Control<QCheckBox>(d, "View system trackers")->isChecked());
        EXPECT_EQ(modal::Control<QLabel>(d, "Documents root")->text(), app.m_documentsRoot);
        EXPECT_EQ(modal::Control<QLabel>(d, "Instrument database file")->text(), app.m_instrumentDatabase);
        EXPECT_EQ(modal::Control<QLineEdit>(d, "XML directory path")->text(), app.m_xmlFolder);
        EXPECT_EQ(modal::Control<QLineEdit>(d, "Document templates path")->text(), app.m_templatesFolder);

        // Each press flips the state checked above: open last document goes 0 to 1, paper texture
        // 1 to 0, dialog bitmaps and system trackers off to on.
        Press(d, "Open last document");
        Type(d, "Maximum Undo depth", "12");
        port->setFocus();
        // "Port A" and "Port B" share their first five characters, so only the last letter typed
        // moves the choice from 1 to 2.
        QTest::keyClicks(port, "Port B");
        Press(d, "Use paper texture");
        Press(d, "Use dialog bitmap backgrounds");
        Type(d, "Default Zoom", "90");
        Press(d, "View system trackers");
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    // Off before the dialog runs, so the same check after OK proves a change.
    EXPECT_FALSE(DialogBackgroundsOn());
    ASSERT_EQ(app.ApplyOptions(), 1);

    // The file holds the new values, read back as at the next start.
    CSessionOptionsDlg read;
    ASSERT_TRUE(read.LoadOptionsFile(options.toStdString()));
    EXPECT_EQ(read.m_openLastDocument, 1);
    EXPECT_EQ(read.m_undoDepth, 12);
    EXPECT_EQ(read.m_midiDevice, 2);
    EXPECT_EQ(read.m_usePaperTexture, 0);
    // These three are kept in the profile, not in the options file. The default of -1 tells a key
    // that was never written from a stored 0.
    EXPECT_EQ(Profile::GetInt(Profile::kSection, "AllowBitmaps", -1), 1);
    EXPECT_EQ(Profile::GetInt(Profile::kSection, "DefaultZoom", -1), 90);
    EXPECT_EQ(Profile::GetInt(Profile::kSection, "ViewTrackers", -1), 1);
    // And they take effect: dialogs, new documents' undo, the MIDI players.
    EXPECT_TRUE(DialogBackgroundsOn());
    EXPECT_EQ(app.m_undoDepth, 12);
    // cmd::kFileNew brings up a wizard, so its answer is arranged before the command runs.
    window::FinishNextWizard();
    app.Router().Execute(cmd::kFileNew);
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(app.Documents()[0]->m_undo.m_capacity, 12);
    // The redo list is expected to get half the undo depth: 12 gives 6.
    EXPECT_EQ(app.Documents()[0]->m_redo.m_capacity, 6);
    EXPECT_EQ(MidiOutStream::DefaultDeviceId(), 2);
}

TEST_F(Preferences, CancelWritesNothingAndChangesNothing)
{
    const std::vector<BYTE> before = OptionsBytes();
    modal::WhenShown<CSessionOptionsDialog>([](CSessionOptionsDialog& d) {
        Press(d, "Open last document");
        Type(d, "Maximum Undo depth", "3");
        Press(d, "Use dialog bitmap backgrounds");
        QTest::mouseClick(modal::Control<QPushButton>(d, "Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(app.ApplyOptions(), 0);
    EXPECT_EQ(OptionsBytes(), before);
    // Looks at the loaded options and at the depth in use separately, since an edit could leak
    // into either without reaching the file.
    EXPECT_EQ(app.m_options.m_openLastDocument, 0);
    EXPECT_EQ(app.m_options.m_undoDepth, 30);
    EXPECT_EQ(app.m_undoDepth, 30);
    EXPECT_FALSE(DialogBackgroundsOn());
}

TEST_F(Preferences, OpenLastDocumentSetHereOpensItAtTheNextStart)
{
    QTemporaryDir dir;
    const QString last = QString::fromStdString(window::SaveDocument(dir, "last.plk", {2}));
    app.AddToRecentFileList(last);
    modal::WhenShown<CSessionOptionsDialog>([](CSessionOptionsDialog& d) {
        Press(d, "Open last document");
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    ASSERT_EQ(app.ApplyOptions(), 1);
    // Pushes out pending profile writes before a second application reads them. The first one is
    // still alive, so nothing may wait for its shutdown.
    Profile::Flush();
    CCorvinTabApp next;
    ASSERT_TRUE(next.InitInstance(Args()));
    ASSERT_EQ(next.Documents().size(), 1u);
    // Only the file name is compared, so another spelling of the temporary folder's path does no
    // harm.
    EXPECT_EQ(QFileInfo(QString::fromStdString(next.Documents()[0]->GetPathName())).fileName(), "last.plk");
}

// Three dialogs are nested. Each inner handler is set up inside the outer one, before the click
// that opens its dialog, and that click returns only once the inner dialog has closed.
TEST_F(Preferences, TheDefaultInstrumentChosenHereStartsTheNextNewDocument)
{
    support::WriteInstrumentDatabase(app.m_instrumentDatabase.toStdString());
    modal::WhenShown<CSessionOptionsDialog>([](CSessionOptionsDialog& d) {
        // The instrument sheet on the default instrument; its "View Database"
        // takes one of the database.
        modal::WhenShown<CPropSheetBg>([](CPropSheetBg& sheet) {
            modal::WhenShown<CInstrumentTemplatesDlg>([](CInstrumentTemplatesDlg& list) {
                // The user's own lute is the last row.
                auto* names = modal::Control<QTreeWidget>(list, "Instruments");
                ASSERT_NE(names, nullptr);
                // An empty list would ask for row -1, which gives null and is caught by the next
                // check.
                QTreeWidgetItem* lute = names->topLevelItem(names->topLevelItemCount() - 1);
                ASSERT_NE(lute, nullptr);
                EXPECT_EQ(lute->text(0), support::kBaroqueLute);
                modal::ClickRow(lute);
                QTest::mouseClick(modal::Control<QPushButton>(list, "OK"), Qt::LeftButton);
            });
            QTest::mouseClick(modal::Control<QPushButton>(sheet, "View Database"), Qt::LeftButton);
            EXPECT_EQ(modal::Control<QLineEdit>(sheet, "Name")->text(), support::kBaroqueLute);
            QTest::mouseClick(modal::Control<QPushButton>(sheet, "OK"), Qt::LeftButton);
        });
        QTest::mouseClick(modal::Control<QPushButton>(d, "Default instrument settings"), Qt::LeftButton);
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    ASSERT_EQ(app.ApplyOptions(), 1);
    EXPECT_EQ(app.m_options.DefaultInstrument().GetName(), CString(support::kBaroqueLute));
    CSessionOptionsDlg read;
    ASSERT_TRUE(read.LoadOptionsFile(options.toStdString()));
    // The thirteen courses show that the tuning was stored too, not just the name.
    EXPECT_EQ(read.DefaultInstrument().m_tab.GetCourseCount(), 13);

    window::FinishNextWizard();
    app.Router().Execute(cmd::kFileNew);
    ASSERT_EQ(app.Documents().size(), 1u);
    const CSystemArray& section = *app.Documents()[0]->m_sections.GetAt(0);
    ASSERT_EQ(section.m_definitions.GetSize(), 1);
    EXPECT_EQ(section.GetDefinition(0)->GetName(), CString(support::kBaroqueLute));
    EXPECT_EQ(section.GetDefinition(0)->m_tab.GetCourseCount(), 13);
}

TEST_F(Preferences, TheRootResetAsksFirstAndCancelLeavesTheOptionsPath)
{
    QTemporaryDir other;
    struct Case {
        int answer;
        QString folder;
        QString optionsPath;
    };
    // Cancel has to come first: the OK case moves OptionsFilePath for good, and the Cancel case
    // expects it still at its starting value.
    const Case cases[] = {
        {kAnswerCancel, other.path(), options},
        {kAnswerOk, other.path(), other.path() + "/PellarkProfile.ini"},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        prompts.answers = {c.answer};
        // A folder is on offer in both cases, so an unchanged path after Cancel is due to the
        // answer and not to a lack of folder.
        prompts.files = {c.folder};
        modal::WhenShown<CSessionOptionsDialog>([](CSessionOptionsDialog& d) {
            QTest::mouseClick(modal::Control<QPushButton>(d, "Reset..."), Qt::LeftButton);
            QTest::mouseClick(modal::Control<QPushButton>(d, "Cancel"), Qt::LeftButton);
        });
        // The dialog is left by Cancel both times, hence 0. The reset writes the profile at once
        // and does not wait for the dialog's OK.
        EXPECT_EQ(app.ApplyOptions(), 0);
        ASSERT_FALSE(prompts.messages.empty());
        // 43 is the length of the expected beginning, its final space included. Change the two
        // together.
        EXPECT_EQ(prompts.messages[0].substr(0, 43), "You should probably not use this option if ");
        EXPECT_EQ(Profile::GetString(Profile::kSection, "OptionsFilePath"), c.optionsPath);
        if (c.answer == kAnswerOk) {
            EXPECT_EQ(prompts.messages.back(), "Please restart the program for your changes to take effect");
            EXPECT_EQ(Profile::GetString(Profile::kSection, "ApplicationDataPath"), other.path() + "/");
        }
    }
}

} // namespace
