// The MIDI page of an instrument and its "Midi controllers" dialog, filled
// in as a user does: OK stores the values, Cancel changes nothing, the
// defaults and the patch choice.
#include "midi/ui/MidiControlsDlg.h"
#include "midi/ui/PatchDialog.h"
#include "model/score/Score.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using modal::EnsureApp;
using modal::WhenShown;

// Needs a void return because ASSERT_NE leaves only this helper, so a missing box is reported and
// the calling test goes on. The old text is selected first, so that the typed digits replace it
// instead of joining it. The digits pass through the box's own input check one key at a time,
// which setValue would skip.
void Type(QSpinBox* box, int value)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

// A check box toggled with the space bar.
void Toggle(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Start values for every test here. The echo and bourdon fields differ from what the OK test
// enters, so a field the dialog failed to write back would show. Programs count from 0 while the
// patch texts count from 1: m_echoProgram 25 appears as "26. ..." and m_program 24 as "25. ...".
MIDIControllers Sample()
{
    MIDIControllers m;
    m.m_echoEnabled = 0;
    m.m_echoVolume = 60;
    m.m_echoDelay = 3;
    m.m_echoChannel = 8;
    m.m_echoOctave = 0;
    m.m_echoProgram = 25;
    m.m_bourdonOctave = 0;
    m.m_bourdonBeginString = 4;
    m.m_bourdonVelocity = 40;
    m.m_bourdonDelay = 2;
    m.m_bourdonChannel = 6;
    m.m_volume = 100;
    m.m_program = 24;
    return m;
}

// Compares the stored form, so a single check covers whatever the settings write to an archive.
// The casts are there because SaveObjectToMemory is handed a non-const reference.
bool SameBytes(const MIDIControllers& a, const MIDIControllers& b)
{
    return SaveObjectToMemory(const_cast<MIDIControllers&>(a)) == SaveObjectToMemory(const_cast<MIDIControllers&>(b));
}

} // namespace

// Both passes make the same edits, and only the last step differs. Cancel thereby has a full set
// of changes to discard, the patch chosen in the nested dialog included.
TEST(MoreMidiControls, OkStoresTheEchoAndBourdonValuesAndCancelNothing)
{
    EnsureApp();
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        MIDIControllers m = Sample();
        const MIDIControllers before = m;
        // The handler is set up before EditMoreMidiControls is called, since that call does not
        // return until the dialog is closed. The edits therefore have to happen inside the
        // handler.
        WhenShown<CMoreMidiControlsDlg>([ok](CMoreMidiControlsDlg& d) {
            EXPECT_EQ(d.windowTitle(), "Midi controllers");
            EXPECT_TRUE(UnnamedControls(&d).empty());
            EXPECT_EQ(FindControl<QLineEdit>(&d, "Patch")->text(), "26. Acoustic Guitar (steel)");
            Toggle(FindControl<QCheckBox>(&d, "Enable echo"));
            Toggle(FindControl<QCheckBox>(&d, "Enable octave"));
            Type(FindControl<QSpinBox>(&d, "Echo channel"), 12);
            Type(FindControl<QSpinBox>(&d, "Octave"), -1);
            Type(FindControl<QSpinBox>(&d, "Begin string"), 9);
            Type(FindControl<QSpinBox>(&d, "Velocity"), 99);
            Type(FindControl<QSpinBox>(&d, "Bourdon delay"), 70); // past its 64
            Type(FindControl<QSpinBox>(&d, "Bourdon channel"), 3);
            auto* delay = FindControl<QSlider>(&d, "Echo delay");
            delay->setFocus();
            // End moves a slider to its maximum and Home to its minimum, so the test expects 12
            // for the echo delay and 0 for the volume without setting numbers.
            QTest::keyClick(delay, Qt::Key_End);
            auto* volume = FindControl<QSlider>(&d, "Volume");
            volume->setFocus();
            QTest::keyClick(volume, Qt::Key_Home);
            // The echo's patch, chosen in the General MIDI list.
            WhenShown<CGM_PatchDlg>([](CGM_PatchDlg& patch) {
                patch.List()->setCurrentRow(40);
                patch.accept();
            });
            // The click opens the patch list on top of this dialog, so the handler for the list
            // has to be in place already. Row 40 of the list is program 40, shown as "41. Violin".
            QTest::mouseClick(FindControl<QPushButton>(&d, "Choose the echo patch"), Qt::LeftButton);
            EXPECT_EQ(FindControl<QLineEdit>(&d, "Patch")->text(), "41. Violin");
            // Closes the dialog as the last step. The result comes back from EditMoreMidiControls
            // as true for OK and false for Cancel.
            ok ? d.accept() : d.reject();
        });
        EXPECT_EQ(EditMoreMidiControls(m), ok);
        if (!ok) {
            EXPECT_TRUE(SameBytes(m, before));
            continue;
        }
        EXPECT_EQ(m.m_echoEnabled, 1);
        EXPECT_EQ(m.m_bourdonOctave, 1);
        EXPECT_EQ(m.m_echoChannel, 12);
        EXPECT_EQ(m.m_echoOctave, -1);
        EXPECT_EQ(m.m_bourdonBeginString, 9);
        EXPECT_EQ(m.m_bourdonVelocity, 99);
        EXPECT_EQ(m.m_bourdonDelay, 7) << "typed past its range"; // "70" stops at "7"
        EXPECT_EQ(m.m_bourdonChannel, 3);
        EXPECT_EQ(m.m_echoDelay, 12);
        EXPECT_EQ(m.m_echoVolume, 0);
        EXPECT_EQ(m.m_echoProgram, 40);
        // Nothing but the echo and bourdon values.
        EXPECT_EQ(m.m_volume, 100);
        EXPECT_EQ(m.m_program, 24);
    }
}

// The octave is a signed value: -1 must come back as -1 when the dialog is built from stored
// settings, not only when it is typed in.
TEST(MoreMidiControls, AnEchoOctaveBelowIsShownAgain)
{
    EnsureApp();
    MIDIControllers m = Sample();
    m.m_echoOctave = -1;
    CMoreMidiControlsDlg d(m);
    d.show();
    EXPECT_EQ(FindControl<QSpinBox>(&d, "Octave")->value(), -1);
}

TEST(MidiPage, ExchangeFillsThePageAndOkWritesItBack)
{
    EnsureApp();
    MIDIControllers m = Sample();
    m.m_transposition = -3;
    m.m_mute = 1;
    m.m_dynamicAmplitude = 150; // out of the slider's range: shown at its end
    MIDIControlsDlg page(&m);
    // The page must be shown before the visibility check on "Release", because every widget of an
    // unshown window counts as not visible and the check would pass for no reason.
    page.show();
    EXPECT_TRUE(UnnamedControls(&page).empty());
    EXPECT_EQ(FindControl<QLineEdit>(&page, "MIDI Patch")->text(), "25. Acoustic Guitar (nylon)");
    EXPECT_EQ(FindControl<QSpinBox>(&page, "Transpose by")->value(), -3);
    EXPECT_TRUE(FindControl<QCheckBox>(&page, "Mute")->isChecked());
    EXPECT_EQ(FindControl<QSlider>(&page, "Volume")->value(), 100);
    EXPECT_EQ(FindControl<QSlider>(&page, "Dynamic amplitude")->value(), 100);
    EXPECT_FALSE(FindControl<QSlider>(&page, "Release")->isVisible());

    // A slider and its edit show one value.
    auto* pan = FindControl<QSlider>(&page, "Pan position");
    pan->setFocus();
    QTest::keyClick(pan, Qt::Key_End);
    // The link is tested both ways: the slider moves the edit for the pan, and typing in the edit
    // moves the slider for the reverb.
    EXPECT_EQ(FindControl<QSpinBox>(&page, "Pan position value")->value(), 127);
    Type(FindControl<QSpinBox>(&page, "Reverb value"), 77);
    EXPECT_EQ(FindControl<QSlider>(&page, "Reverb")->value(), 77);
    Type(FindControl<QSpinBox>(&page, "Transpose by"), 12);
    // Mute starts at 1, so one toggle must end in 0, while the hold pedal goes the other way and
    // ends in 1.
    Toggle(FindControl<QCheckBox>(&page, "Mute"));
    Toggle(FindControl<QCheckBox>(&page, "Hold pedal"));
    auto* bass = FindControl<QSlider>(&page, "Bass/Treble");
    bass->setFocus();
    QTest::keyClick(bass, Qt::Key_Home);
    // Until the sheet takes the page's values, the settings stay as they were.
    EXPECT_EQ(m.m_pan, 64);
    // With false, Exchange copies from the controls into the settings the page points to. Controls
    // nobody touched write back what they showed, so the volume stays 100.
    page.Exchange(false);
    EXPECT_EQ(m.m_pan, 127);
    EXPECT_EQ(m.m_reverb, 77);
    EXPECT_EQ(m.m_transposition, 12);
    EXPECT_EQ(m.m_mute, 0);
    EXPECT_EQ(m.m_holdPedal, 1);
    EXPECT_EQ(m.m_bassTreble, -64);
    EXPECT_EQ(m.m_volume, 100);
}

// The defaults arrive in two stages. The click writes the echo and bourdon values, which have no
// controls on this page, straight into the settings; the page's own controls are only reset on
// screen, so m_mute remains 1 until Exchange(false).
TEST(MidiPage, DefaultsResetThePageAndTheEchoAndBourdonValues)
{
    EnsureApp();
    MIDIControllers m = Sample();
    m.m_echoEnabled = 1;
    m.m_echoChannel = 3;
    m.m_bourdonOctave = 1;
    m.m_mute = 1;
    m.m_program = 70;
    MIDIControlsDlg page(&m);
    page.show();
    QTest::mouseClick(FindControl<QPushButton>(&page, "Defaults"), Qt::LeftButton);
    // The echo and bourdon values at once; the rest when the page is taken.
    EXPECT_EQ(m.m_echoEnabled, 0);
    EXPECT_EQ(m.m_echoChannel, 10);
    EXPECT_EQ(m.m_bourdonOctave, 0);
    EXPECT_EQ(m.m_bourdonVelocity, 0);
    EXPECT_EQ(m.m_mute, 1);
    EXPECT_EQ(FindControl<QSlider>(&page, "Volume")->value(), 120);
    EXPECT_EQ(FindControl<QSlider>(&page, "Sustain")->value(), 8);
    EXPECT_EQ(FindControl<QLineEdit>(&page, "MIDI Patch")->text(), "25. Acoustic Guitar (nylon)");
    page.Exchange(false);
    EXPECT_EQ(m.m_mute, 0);
    EXPECT_EQ(m.m_program, 24);
    EXPECT_EQ(m.m_reverb, 40);
    EXPECT_EQ(m.m_playOrnaments, 1);
}

// The two buttons differ in when they take effect. A chosen patch stays on the page until
// Exchange(false), which stores both the number 105 and the text "106. Banjo". The echo dialog
// changes the settings as soon as it is accepted.
TEST(MidiPage, ThePatchButtonAndTheEchoButtonOpenTheirDialogs)
{
    EnsureApp();
    MIDIControllers m = Sample();
    MIDIControlsDlg page(&m);
    page.show();
    WhenShown<CGM_PatchDlg>([](CGM_PatchDlg& patch) {
        EXPECT_EQ(patch.SelectedProgram(), 24);
        patch.List()->setCurrentRow(105);
        patch.accept();
    });
    QTest::mouseClick(FindControl<QPushButton>(&page, "Choose the MIDI patch"), Qt::LeftButton);
    EXPECT_EQ(FindControl<QLineEdit>(&page, "MIDI Patch")->text(), "106. Banjo");
    EXPECT_EQ(m.m_program, 24);
    page.Exchange(false);
    EXPECT_EQ(m.m_program, 105);
    EXPECT_EQ(m.m_patchName.ToUtf8(), "106. Banjo");

    WhenShown<CMoreMidiControlsDlg>([](CMoreMidiControlsDlg& d) {
        Toggle(FindControl<QCheckBox>(&d, "Enable echo"));
        d.accept();
    });
    QTest::mouseClick(FindControl<QPushButton>(&page, "Echo & Diapasons"), Qt::LeftButton);
    EXPECT_EQ(m.m_echoEnabled, 1);
}
