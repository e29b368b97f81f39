// The track choice of a MIDI import: one row a track with its texts, tracks
// with notes checked and toggled, a track without notes never, and the grid.
#include "midi/ui/MidiTrackList.h"
#include "midi/import/MidiImport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Qt allows one application object in a process, so an existing one is reused. QApplication keeps
// a reference to argc and uses argv for as long as it lives, hence the static variables. The
// object is left alive for the tests that follow.
void EnsureApp()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "midi_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Division 96: a conductor track (tempo 100, 3/4, no notes) and two tracks
// of one note each, named "Lute" and "Bass".
const std::vector<BYTE> kFile = {
    'M', 'T', 'h',  'd',  0, 0,    0,    6,    0,    1,    0,    3,   0,    96,  'M', 'T', 'r',  'k',  0,    0,    0,
    19,  0,   0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0,    0xFF, 0x58, 4,   3,    2,   24,  8,   0,    0xFF, 0x2F, 0,    'M',
    'T', 'r', 'k',  0,    0, 0,    23,   0,    0xFF, 0x03, 4,    'L', 'u',  't', 'e', 0,   0xC0, 24,   0,    0x90, 67,
    80,  96,  0x80, 67,   0, 0,    0xFF, 0x2F, 0,    'M',  'T',  'r', 'k',  0,   0,   0,   23,   0,    0xFF, 0x03, 4,
    'B', 'a', 's',  's',  0, 0xC1, 32,   0,    0x91, 43,   80,   96,  0x81, 43,  0,   0,   0xFF, 0x2F, 0,
};

class TrackList : public ::testing::Test {
protected:
    // The application must exist before a test builds the dialog. A failed ASSERT_TRUE here keeps
    // the test body from running on an import that has read nothing.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(import.Read(kFile)) << import.Error().ToUtf8();
    }
    MidiImport import;
};

TEST_F(TrackList, ShowsTheFileAndOneRowATrack)
{
    CMidiTrackList dialog(import);
    EXPECT_EQ(dialog.windowTitle(), "Imported Midi tracks");
    EXPECT_EQ(dialog.TitleLine()->text(), "MIDI Format: 1. Time division: 96. Tracks: 3");
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->columnCount(), 10);
    const QStringList titles = {"Name",    "Instrument", "Size", "Actions", "Tempo",
                                "Channel", "Signature",  "Key",  "Patch",   "Comments"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list->headerItem()->text(i), titles[i]);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(4), "100");
    EXPECT_EQ(list->topLevelItem(0)->text(6), "3/4");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Lute");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "Bass");
    EXPECT_EQ(list->topLevelItem(2)->text(8), "32");
    // One state for each row: 0 is a track without notes, 2 a checked track and 1 an unchecked
    // one. Tracks with notes start out checked.
    EXPECT_EQ(dialog.RowStates(), (std::vector<int>{0, 2, 2}));
}

// The steps build on each other, starting from {0, 2, 2}. Space on row 1 gives {0, 1, 2}, then on
// row 2 {0, 1, 1}; row 0 changes nothing, and a second press on row 1 brings its 2 back.
TEST_F(TrackList, TracksWithNotesToggleAndTheConductorNever)
{
    CMidiTrackList dialog(import);
    dialog.show();
    QTreeWidget* list = dialog.List();
    struct Step {
        int row;
        std::vector<int> states;
    } steps[] = {
        {1, {0, 1, 2}},
        {2, {0, 1, 1}},
        {0, {0, 1, 1}}, // no notes: stays as it is
        {1, {0, 2, 1}},
    };
    for (const Step& s : steps) {
        list->setCurrentItem(list->topLevelItem(s.row));
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(dialog.RowStates(), s.states) << "row " << s.row;
    }
}

TEST_F(TrackList, TheChosenTracksAndGridReachTheImport)
{
    CMidiTrackList dialog(import);
    // Unchecking the item directly must have the same effect as the space bar, because RowStates
    // is what carries the choice to the import. The states are now {0, 2, 1}.
    dialog.List()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    dialog.SetGridExponent(3);
    EXPECT_EQ(dialog.GridExponent(), 3);
    MidiImport::Result result;
    ASSERT_TRUE(import.ImportTracks(dialog.RowStates(), result));
    // Tracks keep their position in the file, counted from 0 with the conductor included, so
    // "Lute" is 1.
    EXPECT_EQ(result.tracks, (std::vector<int>{1}));
    // The 3/4 signature stands in the conductor track and reaches the result although that track
    // cannot be chosen.
    EXPECT_EQ(result.numerator, 3);

    // Nothing checked: the import says so.
    dialog.List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(import.ImportTracks(dialog.RowStates(), result));
    EXPECT_EQ(import.Error().ToUtf8(), MidiImport::kNothingChosen);
}

} // namespace
