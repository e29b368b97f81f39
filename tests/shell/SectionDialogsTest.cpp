// The section properties dialog from its command, and the window's editor
// of meta-events, as a user meets them in the running program.
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "model/chords/MetaEvent.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/MidiPlaylist.h"
#include "shell/dialogs/SectionDlg.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace input;
using window::ScriptedPrompts;

// Members are built in the order declared and destroyed in reverse, so the prompts and the shell
// exist before the application starts and outlast it, and the folder goes last. The document
// pointer is borrowed from the application and must not be used after it.
struct StartedApp {
    // A constructor cannot use the ASSERT macros, since they return from the function, so a failed
    // save or start leaves ok false. Tests check ok first and then doc, which stays null if the
    // application started without a document.
    StartedApp()
    {
        path = dir.filePath("suite.plk").toStdString();
        // Two entries in the list give a document of two sections, which the tests of the Global
        // button and of the playlist rely on.
        if (!window::SaveDocumentAt(path, {3, 2})) return;
        ok = app.InitInstance({"corvintab", "--no-splash", QString::fromStdString(path)});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
    }
    QTemporaryDir dir;
    std::string path;
    ScriptedPrompts prompts;
    window::RecordingShell shell;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
};

// Starts from values that differ from those typed later, so a field that is not shown, or not
// written back, makes a check fail. The section is held by reference and read again after the
// command has run.
TEST(SectionProperties, TheCommandShowsTheSectionAndOKWritesItBack)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    CSystemArray& section = *s.doc->GetCurrentSection();
    section.m_titleBlock.m_text = u"Pavan";
    // The top byte holds the position of the note in the "Tempo note" list and the low part the
    // tempo. Position 4 is dotted_quarter, so with 60 the word is 0x0400003C.
    section.m_tempoWord = (4u << 24) | 60u;
    section.m_metreNumerator = 3;
    section.m_metreDenominator = 2;
    section.m_stavesPerPage = 9;
    // The script is set up before the command is executed, because the dialog is worked while
    // Execute is still running.
    modal::WhenShown<CSectionDlg>([](CSectionDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Section properties");
        EXPECT_EQ(Shown(d, "Title"), "Pavan");
        EXPECT_EQ(SpinValue(d, "Tempo"), 60);
        EXPECT_EQ(Shown(d, "Tempo note"), "dotted_quarter");
        EXPECT_EQ(SpinValue(d, "Beats per bar"), 3);
        EXPECT_EQ(SpinValue(d, "Beat value"), 2);
        EXPECT_EQ(SpinValue(d, "Staves per page"), 9);
        Type(d, "Title", "Galliard");
        Type(d, "Author", "John Dowland");
        Type(d, "Tempo", "72");
        Choose(d, "Tempo note", "half");
        Type(d, "Beats per bar", "6");
        Type(d, "Beat value", "4");
        Toggle(d, "Sharp");
        Type(d, "Number of alterations", "2");
        Choose(d, "Mode", "Dorian");
        Type(d, "Left offset", "-4");
        Toggle(d, "Insert page break after");
        Toggle(d, "Do not include in table of contents");
        Press(d, "OK");
    });
    ASSERT_TRUE(s.app.Router().Execute(cmd::kSectionProperties));
    EXPECT_EQ(section.m_titleBlock.m_text, CString(u"Galliard"));
    EXPECT_EQ(section.m_authorBlock.m_text, CString(u"John Dowland"));
    // "half" is at position 1 in the list, so the new word is 0x01000048, with 72 in the low part.
    EXPECT_EQ(section.m_tempoWord, (1u << 24) | 72u);
    EXPECT_EQ(section.m_metreNumerator, 6);
    EXPECT_EQ(section.m_metreDenominator, 4);
    EXPECT_FALSE(section.m_key.IsFlats());
    EXPECT_EQ(section.m_key.GetCount(), 2);
    // The mode is kept as its list position times 256. Dorian is second in the list, at position
    // 1, which gives 256.
    EXPECT_EQ(section.m_key.m_modeWord, 1 * 256);
    EXPECT_EQ(section.m_leftOffset, -4);
    // The two boxes toggled in the script account for the two bits, 0x10 and 0x01; no other flag
    // may be set along the way.
    EXPECT_EQ(section.m_flags, 0x11u);
    // The script leaves this control alone, so the 9 set at the start has to come through OK
    // unchanged.
    EXPECT_EQ(section.m_stavesPerPage, 9);
    // The new key is not kept in the section alone: OK also passes it to the section's instrument
    // definitions.
    for (CInstrumentDlg* d : section.m_definitions) EXPECT_EQ(d->m_key.GetCount(), 2);
    EXPECT_TRUE(s.doc->IsModified());
}

// Types into three fields before Cancel, then compares the section with its earlier state and
// checks that the document is still unmodified.
TEST(SectionProperties, CancelChangesNothing)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    CSystemArray& section = *s.doc->GetCurrentSection();
    const DWORD tempo = section.m_tempoWord;
    const CString title = section.m_titleBlock.m_text;
    modal::WhenShown<CSectionDlg>([](CSectionDlg& d) {
        Type(d, "Title", "Lost");
        Type(d, "Tempo", "200");
        Type(d, "Beats per bar", "7");
        Press(d, "Cancel");
    });
    // Either result of Execute is accepted here. It is the left operand, so the command runs in
    // any case, and the check fails if it reports success with the document modified.
    EXPECT_FALSE(s.app.Router().Execute(cmd::kSectionProperties) && s.doc->IsModified());
    EXPECT_EQ(section.m_titleBlock.m_text, title);
    EXPECT_EQ(section.m_tempoWord, tempo);
    // No copy of the metre was taken; 4 is what the saved document starts with, and 7 was typed
    // over it.
    EXPECT_EQ(section.m_metreNumerator, 4);
    EXPECT_FALSE(s.doc->IsModified());
}

// The order of the lists matters as much as their texts, since the tempo note and the mode are
// stored by position: moving an entry would change the meaning of stored sections.
TEST(SectionProperties, ControlsOfferTheirRangesAndListsAndEveryOneHasAName)
{
    struct Range {
        const char* control;
        int minimum, maximum;
    };
    const Range ranges[] = {{"Beats per bar", 1, 32}, {"Beat value", 1, 32},         {"Number of alterations", 0, 7},
                            {"Left offset", -10, 10}, {"Bar number offset", 0, 127}, {"Staves per page", 1, 24}};
    // Built with two null arguments and no application, so the ranges and lists have to come from
    // the dialog itself and not from a section.
    CSectionDlg dialog(nullptr, nullptr);
    modal::WhenShown<CSectionDlg>([&](CSectionDlg& d) {
        for (const Range& r : ranges) {
            auto* box = modal::Control<QSpinBox>(d, r.control);
            if (!box) continue;
            EXPECT_EQ(box->minimum(), r.minimum) << r.control;
            EXPECT_EQ(box->maximum(), r.maximum) << r.control;
            // Types one more than the maximum, such as 33 for a limit of 32. The box may refuse a
            // keystroke or correct the number, so the check below is for at most the maximum and
            // not for an exact value.
            Type(d, r.control, QString::number(r.maximum + 1));
            // Typed text can still be pending in a spin box; this turns it into a value before
            // that value is read.
            box->interpretText();
            EXPECT_LE(box->value(), r.maximum) << r.control;
        }
        // A missing control yields an empty list, so the comparison fails with a readable
        // difference instead of using a null pointer.
        const auto items = [&](const char* name) {
            QStringList list;
            if (auto* c = modal::Control<QComboBox>(d, name))
                for (int i = 0; i < c->count(); ++i) list << c->itemText(i);
            return list;
        };
        EXPECT_EQ(items("Tempo note"), QStringList({"quarter", "half", "eighth", "round", "dotted_quarter",
                                                    "dotted_half", "dotted_eighth", "dotted_round"}));
        EXPECT_EQ(items("Movement"),
                  QStringList({"Presto", "Allegro", "Allegretto", "Andante", "Moderato", "Largo", "Lento"}));
        EXPECT_EQ(items("Mode"), QStringList({"Ionian [Major]", "Dorian", "Phrygian", "Lydian", "Mixolydian",
                                              "Aeolian [minor]", "Locrian"}));
        EXPECT_EQ(items("Key accidental"), QStringList({"", "b", "#"}));
        Press(d, "Cancel");
    });
    dialog.exec();
    // The dialog is a local object and still exists after exec returns, so its controls can be
    // searched once it has closed.
    modal::ExpectEveryControlNamed(dialog);
}

TEST(SectionProperties, GlobalGivesTheAuthorToEverySection)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    ASSERT_EQ(s.doc->m_sections.GetSize(), 2);
    // The answer is queued before the dialog opens, ready for the question that Global leads to.
    s.prompts.answers = {kAnswerYes};
    modal::WhenShown<CSectionDlg>([](CSectionDlg& d) {
        Type(d, "Author", "Francesco da Milano");
        Press(d, "Global");
        Press(d, "OK");
    });
    ASSERT_TRUE(s.app.Router().Execute(cmd::kSectionProperties));
    // Goes through the whole document, because OK without Global is expected to concern the
    // current section, and a check of that one alone would prove nothing about Global.
    for (const CSystemArray* section : s.doc->m_sections)
        EXPECT_EQ(section->m_authorBlock.m_text, CString(u"Francesco da Milano"));
}

// The inner block sets the lifetime of the application. Within it Edit returns 1 and replaces the
// text; after it the same call on a fresh event returns 0.
TEST(WindowEditor, TheApplicationIsTheEditorOfEveryEventWhileItLives)
{
    {
        StartedApp s;
        ASSERT_TRUE(s.ok);
        CMetaEvent name(MetaType::ChordName, CString(u"D"), 0, 0, 0);
        // The prompt for a text takes its answer from the same queue as the prompts for files.
        s.prompts.files = {"Dm"};
        EXPECT_EQ(name.Edit(0), 1);
        EXPECT_EQ(name.text, CString(u"Dm"));
        // Stops the test if no prompt was recorded, as the next lines read the first entry. The
        // old name must be offered as the starting text.
        ASSERT_EQ(s.prompts.captions.size(), 1u);
        EXPECT_EQ(s.prompts.captions[0], "Enter a new chord name:");
        EXPECT_EQ(s.prompts.shown[0], "D");
    }
    // Gone with the application: nothing is shown and nothing accepted.
    CMetaEvent name(MetaType::ChordName, CString(u"D"), 0, 0, 0);
    EXPECT_EQ(name.Edit(0), 0);
}

TEST(MidiPlaylist, TheExportedSectionsAreListedAndPlayedFromTheFramesOneList)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    // Set before the export, so the files are written to the temporary folder and disappear with
    // it.
    s.app.m_midiFolder = s.dir.path();
    ASSERT_TRUE(s.app.Router().Execute(cmd::kExportAllSectionsMidi));
    // The list is not modal, so the call returns at once and the test works the window directly,
    // without a script set up beforehand.
    CMidiPlaylist* list = s.app.MainFrame()->OnMidiPlayList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isModal());
    EXPECT_EQ(list->windowTitle(), "MIDI Play list");
    ASSERT_EQ(list->Paths().size(), 2);
    auto* files = modal::Control<QListWidget>(*list, "MIDI files");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->count(), 2);
    // Rows follow the order of the sections, counted from 0: row 1 carries the label of the second
    // section.
    EXPECT_EQ(files->item(1)->text().toStdString(), s.doc->m_sections.GetSectionLabel(1).ToUtf8());

    // Nothing chosen: PLAY opens nothing; the second entry plays its file.
    Press(*list, "PLAY");
    EXPECT_TRUE(s.shell.opened.empty());
    // An item view takes its mouse events in the viewport, and visualItemRect is given in the
    // viewport's coordinates, so the click must go there.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(1)).center());
    Press(*list, "PLAY");
    ASSERT_EQ(s.shell.opened.size(), 1u);
    EXPECT_EQ(s.shell.opened[0], list->Paths()[1]);
    EXPECT_TRUE(QFileInfo::exists(list->Paths()[1]));

    // A second request shows the same list; Cancel closes and deletes it.
    EXPECT_EQ(s.app.MainFrame()->OnMidiPlayList(), list);
    // This pointer becomes null when the window is deleted, whereas list would be left dangling
    // and must not be used after Cancel.
    QPointer<CMidiPlaylist> watch(list);
    Press(*list, "Cancel");
    // Deletion by deleteLater waits for an event loop, which the test does not run here, so the
    // posted deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // The exported files are still on the disk, but the paths belonged to the closed window, so a
    // new one starts without them.
    CMidiPlaylist* empty = s.app.MainFrame()->OnMidiPlayList();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Paths().isEmpty());
    // Opened empty, it has no document to list.
    Press(*empty, "Create XHTML");
    ASSERT_FALSE(s.prompts.messages.empty());
    EXPECT_EQ(s.prompts.messages.back(), "Cannot access document");
    modal::ExpectEveryControlNamed(*empty);
}

} // namespace
