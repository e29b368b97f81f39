// "Import MIDI file" from the File menu: the file asked for, its tracks shown
// to choose, the chosen ones added as a section named after the file; and the
// tunings sounding through the shared preview player from start-up on.
#include "WindowFixtures.h"
#include "document/settings/InstrumentTemplates.h"
#include "framework/midiout/MidiStream.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "midi/player/PreviewPlayer.h"
#include "midi/ui/MidiTrackList.h"
#include "model/instruments/TabInstrument.h"
#include "shell/CorvinTabApp.h"
#include "shell/InstrumentList.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QStringList Args()
{
    return {"corvintab", "--no-splash"};
}

// Division 96: "Lute" plays two quarters, "Bass" one half.
const std::vector<BYTE> kFile = {
    'M',  'T', 'h',  'd', 0,    0,    0,    6,    0,    1,    0,    2,    0,    96, 'M',  'T',  'r',
    'k',  0,   0,    0,   31,   0,    0xFF, 0x03, 4,    'L',  'u',  't',  'e',  0,  0xC0, 24,   0,
    0x90, 67,  80,   96,  0x80, 67,   0,    0,    0x90, 69,   80,   96,   0x80, 69, 0,    0,    0xFF,
    0x2F, 0,   'M',  'T', 'r',  'k',  0,    0,    0,    24,   0,    0xFF, 0x03, 4,  'B',  'a',  's',
    's',  0,   0xC1, 32,  0,    0x91, 43,   80,   0x81, 0x40, 0x81, 43,   0,    0,  0xFF, 0x2F, 0,
};

// Answers the track dialog once it is shown: the bass unchecked, then OK.
void ChooseFirstTrackWhenAsked(bool& shown)
{
    // The timer is queued before the import command runs and fires inside the dialog's own modal
    // event loop, the one place a blocking dialog can be answered from. The flag is captured by
    // reference, so it must outlive the command.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = dynamic_cast<CMidiTrackList*>(QApplication::activeModalWidget());
        // With another window or none active, the flag stays false and the caller's check on it
        // fails.
        if (!dialog) return;
        shown = true;
        // Row 1 is the second track of kFile, "Bass"; row 0, "Lute", is left as the dialog set it.
        dialog->List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dialog->accept();
    });
}

TEST(ImportMidiCommand, TheChosenTracksBecomeANewSectionNamedAfterTheFile)
{
    // Stored settings outlive a test, so they are emptied before the application can read them.
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args()));
    // Arranged ahead of kFileNew, which does not return until its wizard is done with.
    window::FinishNextWizard();
    app.Router().Execute(cmd::kFileNew);
    ASSERT_EQ(app.Documents().size(), 1u);
    CPellarkDoc* doc = app.Documents()[0];
    // Later checks count from here, so they don't depend on how many sections a new document
    // starts with.
    const int sections = doc->m_sections.GetSize();

    const QString path = app.m_midiFolder + "/Branle.mid";
    {
        // The inner scope closes the file, so its bytes are flushed before the import reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(kFile.data()), qint64(kFile.size()));
    }
    // Cancelled file choice: nothing happens.
    app.Router().Execute(cmd::kImportMidiFile);
    EXPECT_EQ(doc->m_sections.GetSize(), sections);

    prompts.files = {path};
    bool shown = false;
    ChooseFirstTrackWhenAsked(shown);
    app.Router().Execute(cmd::kImportMidiFile);
    EXPECT_TRUE(shown);
    ASSERT_EQ(doc->m_sections.GetSize(), sections + 1);
    // No section is selected by the test: the import itself must have made the new one current.
    const CSystemArray& s = *doc->GetCurrentSection();
    EXPECT_EQ(s.m_commentsBlock.m_text, "MIDI FILE: Branle.mid");
    // One definition for two tracks in the file: the unchecked bass left nothing behind.
    ASSERT_EQ(s.m_definitions.GetSize(), 1);
    EXPECT_EQ(s.GetDefinition(0)->GetName(), "Lute");
    EXPECT_TRUE(doc->IsModified());

    // A file that is no MIDI file is refused with the import's message.
    const QString bad = app.m_midiFolder + "/bad.mid";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a midi file");
    }
    prompts.files = {bad};
    // Emptied so that the comparison below sees just what this refusal says.
    prompts.messages.clear();
    // No answer is queued for the track list here, so the refusal has to come before that dialog
    // would open.
    app.Router().Execute(cmd::kImportMidiFile);
    EXPECT_EQ(prompts.messages, (std::vector<std::string>{"Sorry: I cannot read this file"}));
    EXPECT_EQ(doc->m_sections.GetSize(), sections + 1);
}

TEST(ImportMidiCommand, TuningsSoundThroughTheSharedPreviewFromStartUp)
{
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    auto sink = std::make_shared<midiout::RecordingSink>();
    // Installed before the application starts, so the player made at start-up writes to the
    // recording sink and not to a real MIDI device.
    SetPreviewDevices([sink](int, CString&) {
        return std::make_unique<midiout::MidiStream>(sink, std::make_shared<midiout::ManualClock>());
    });
    // Clears a player left by an earlier test; the one found below must then come from
    // InitInstance.
    nTuning::SetPreviewPlayer(nullptr);
    {
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(Args()));
        CTabInstrument lute;
        ASSERT_TRUE(lute.SetTuningText(CString("GDAFCGF")));
        EXPECT_EQ(lute.GetTuning().PlayTuning(false, 120, 24, false), 1);
        EXPECT_TRUE(HasSharedPreviewPlayer());
    }
    // The player goes with the application.
    EXPECT_FALSE(HasSharedPreviewPlayer());
    // Both hooks are global, so they are reset to keep the recording devices out of later tests.
    nTuning::SetPreviewPlayer(nullptr);
    SetPreviewDevices(nullptr);
}

} // namespace

TEST(ImportMidiCommand, TheTrackListPicksTheDefaultInstrumentFromTheDatabase)
{
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args()));
    window::FinishNextWizard();
    app.Router().Execute(cmd::kFileNew);
    const QString path = app.m_midiFolder + "/Pick.mid";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(kFile.data()), qint64(kFile.size()));
    }
    CInstrumentTemplates database;
    database.Load(app.m_instrumentDatabase.toStdString());
    // Index 2 is read next, so at least three instruments are needed.
    ASSERT_GT(database.GetSize(), 2);
    const QString third = ToQString(database.Names()[2]);

    prompts.files = {path};
    QString shownBefore, shownAfter;
    // Capturing locals by reference works because the import command below returns only after this
    // dialog has closed.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CMidiTrackList*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shownBefore = dialog->DefaultInstrument()->text();
        // The chooser opens over the track list: the third instrument, OK.
        QTimer::singleShot(0, [] {
            if (auto* list = dynamic_cast<CInstrumentList*>(QApplication::activeModalWidget())) {
                list->List()->setCurrentRow(2);
                list->accept();
            }
        });
        // The click blocks while the chooser is open. The inner timer, queued just before, accepts
        // it, so the next line already reads the new choice.
        dialog->ChooseInstrumentButton()->click();
        shownAfter = dialog->DefaultInstrument()->text();
        // The track list is cancelled, yet the checks below expect the chosen instrument to stay
        // in the application's options.
        dialog->reject();
    });
    app.Router().Execute(cmd::kImportMidiFile);
    EXPECT_FALSE(shownBefore.isEmpty());
    EXPECT_EQ(shownAfter, third);
    ASSERT_TRUE(app.m_options.m_defaultInstrument);
    EXPECT_EQ(ToQString(app.m_options.m_defaultInstrument->GetName()), third);
}
