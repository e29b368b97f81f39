// The tuning dialog: its courses and text, the standard tunings, PLAY and
// Stop through the shared preview player, and Enter that closes nothing.
#include "model/ui/InstrumentTuningDlg.h"
#include "framework/midiout/MidiStream.h"
#include "midi/player/PreviewPlayer.h"
#include "model/instruments/Tuning.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void EnsureApp()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "model_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QPushButton* FindButton(QWidget& dialog, const QString& caption)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

class TuningDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetPreviewDevices([this](int, CString&) {
            auto s = std::make_unique<midiout::MidiStream>(sink, std::make_shared<midiout::ManualClock>());
            return s;
        });
        InstallTuningPreview();
        ASSERT_TRUE(tuning.Parse(CString("EBGDAE")));
    }
    void TearDown() override
    {
        DestroySharedPreviewPlayer();
        nTuning::SetPreviewPlayer(nullptr);
        SetPreviewDevices(nullptr);
    }
    // The keys of the note-ons sent so far.
    std::vector<int> KeysOn() const
    {
        std::vector<int> keys;
        for (const auto& e : sink->Entries())
            if (e.message != 0xFFFFFFFFu && (e.message & 0xF0) == 0x90 && ((e.message >> 16) & 0x7F) != 0)
                keys.push_back(int(e.message >> 8) & 0x7F);
        return keys;
    }
    std::shared_ptr<midiout::RecordingSink> sink = std::make_shared<midiout::RecordingSink>();
    nTuning tuning;
};

TEST_F(TuningDialog, ShowsTheCoursesAndTakesStandardAndTypedTunings)
{
    InstrumentTuningDlg dialog(tuning, 24);
    EXPECT_EQ(dialog.windowTitle(), "Instrument tuning");
    EXPECT_EQ(dialog.TuningText()->text(), "EBGDAE");
    EXPECT_EQ(dialog.CourseText(0)->text().toStdString(), tuning.GetCourseText(0).ToUtf8());
    EXPECT_FALSE(dialog.CourseText(0)->text().isEmpty());
    EXPECT_TRUE(dialog.CourseText(6)->text().isEmpty());
    EXPECT_EQ(dialog.Lines()->minimum(), 3);
    EXPECT_EQ(dialog.Lines()->maximum(), 12);
    EXPECT_EQ(dialog.Tempo()->minimum(), 10);
    EXPECT_EQ(dialog.Tempo()->maximum(), 300);

    struct Case {
        const char* button;
        int courses, lines;
    } cases[] = {{"Lute in G", 14, 6}, {"Mandolin", 4, 4}, {"Theorbo", 16, 6}, {"Guitar", 6, 6}};
    for (const Case& c : cases) {
        QPushButton* b = FindButton(dialog, c.button);
        ASSERT_TRUE(b) << c.button;
        b->click();
        EXPECT_EQ(tuning.GetCourseCount(), c.courses) << c.button;
        EXPECT_EQ(dialog.Lines()->value(), c.lines) << c.button;
        EXPECT_FALSE(dialog.CourseText(c.courses - 1)->text().isEmpty()) << c.button;
        if (c.courses < InstrumentTuningDlg::kCourses)
            EXPECT_TRUE(dialog.CourseText(c.courses)->text().isEmpty()) << c.button;
    }
    dialog.TuningText()->setText("GDAFCG");
    FindButton(dialog, "Modify")->click();
    EXPECT_EQ(tuning.Format(), "GDAFCG");
    EXPECT_EQ(dialog.CourseText(5)->text().toStdString(), tuning.GetCourseText(5).ToUtf8());
}

TEST_F(TuningDialog, PlayAndStopGoThroughTheSharedPreview)
{
    auto dialog = std::make_unique<InstrumentTuningDlg>(tuning, 24);
    dialog->Reverse()->setChecked(true);
    dialog->LowerTuning()->setChecked(true);
    FindButton(*dialog, "PLAY")->click();
    ASSERT_TRUE(HasSharedPreviewPlayer());
    // Reversed and a semitone down: the sixth course (E, MIDI 40) first, as 39.
    for (int i = 0; i < 200 && KeysOn().empty(); ++i) QTest::qWait(5);
    ASSERT_FALSE(KeysOn().empty());
    EXPECT_EQ(KeysOn().front(), tuning.GetOpenMidi(5) - 1);
    FindButton(*dialog, "Stop")->click();
    EXPECT_FALSE(HasSharedPreviewPlayer());

    // Playing again and closing the dialog stops the preview too.
    FindButton(*dialog, "PLAY")->click();
    EXPECT_TRUE(HasSharedPreviewPlayer());
    dialog.reset();
    EXPECT_FALSE(HasSharedPreviewPlayer());
}

TEST_F(TuningDialog, EnterClosesNothingAndOkKeepsTheLines)
{
    InstrumentTuningDlg dialog(tuning, 24);
    dialog.show();
    dialog.TuningText()->setFocus();
    QTest::keyClick(dialog.TuningText(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    dialog.Lines()->setValue(8);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(tuning.GetLineCourses(), 8);
}

} // namespace
