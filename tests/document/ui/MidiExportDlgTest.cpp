// The document's MIDI export settings in their dialog, as a user fills it:
// typed text and number stored after OK, nothing after Cancel, and the
// fields enabled by the record's switches.
#include "document/ui/MidiExportDlg.h"
#include "document/settings/MidiExportSettings.h"
#include "support/ModalDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// Empties the field with select-all and Backspace before typing. For a spin box this matters
// because the new digits would otherwise be judged together with the old ones.
void TypeOver(QWidget* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void Press(QWidget& dialog, const QString& button)
{
    QTest::mouseClick(modal::Control<QPushButton>(dialog, button), Qt::LeftButton);
}

} // namespace

TEST(MidiExportDialog, OkStoresTheTypedTextAndNumberAndCancelNothing)
{
    modal::EnsureApp();
    CMIDIExportDlg settings;
    settings.m_text = "old";
    // Entry 3 of the values is the one that the Number field shows and changes.
    settings.m_values[3] = 12;
    {
        // The dialog works on the caller's settings, so the result is read from them after the
        // dialog has been destroyed at the end of this block.
        CMidiExportSettingsDlg dialog(settings);
        modal::WhenShown<CMidiExportSettingsDlg>([](CMidiExportSettingsDlg& d) {
            EXPECT_EQ(modal::Control<QLineEdit>(d, "Text")->text(), "old");
            auto* number = modal::Control<QSpinBox>(d, "Number");
            EXPECT_EQ(number->value(), 12);
            TypeOver(modal::Control<QLineEdit>(d, "Text"), "Pavan for two lutes");
            // 75 is past the range: the spin takes the 7 only.
            TypeOver(number, "75");
            EXPECT_EQ(number->value(), 7);
            // Both digits are taken this time, as 5 and 59 are within the range. The first step up
            // reaches 60 and the second changes nothing.
            TypeOver(number, "59");
            QTest::keyClick(number, Qt::Key_Up);
            QTest::keyClick(number, Qt::Key_Up); // stops at 60
            Press(d, "OK");
        });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
    }
    EXPECT_EQ(settings.m_text, CString("Pavan for two lutes"));
    EXPECT_EQ(settings.m_values[3], 60);

    // The whole array is kept, not just entry 3, so that a Cancel that touched some other value
    // would be noticed too.
    std::vector<int> before(std::begin(settings.m_values), std::end(settings.m_values));
    {
        CMidiExportSettingsDlg dialog(settings);
        modal::WhenShown<CMidiExportSettingsDlg>([](CMidiExportSettingsDlg& d) {
            // Both fields are changed before Cancel, so unchanged settings afterwards mean that
            // neither edit was stored.
            TypeOver(modal::Control<QLineEdit>(d, "Text"), "changed");
            TypeOver(modal::Control<QSpinBox>(d, "Number"), "3");
            Press(d, "Cancel");
        });
        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    }
    EXPECT_EQ(settings.m_text, CString("Pavan for two lutes"));
    EXPECT_EQ(std::vector<int>(std::begin(settings.m_values), std::end(settings.m_values)), before);
}

TEST(MidiExportDialog, TheRecordsSwitchesEnableTheFieldsAndEveryControlIsNamed)
{
    modal::EnsureApp();
    struct Case {
        int second, seventh;
        bool text, secondField;
    };
    // The text field is enabled while entry 1 is 0, and the second field with its button while
    // entry 6 is not 0. The two rules are independent, so the four cases cover each combination.
    // The values 2 and 5 show that a switch is on for numbers other than 1 as well.
    for (const Case c :
         {Case{0, 0, true, false}, Case{1, 0, false, false}, Case{0, 5, true, true}, Case{2, 1, false, true}}) {
        CMIDIExportDlg settings;
        settings.m_values[1] = c.second;
        settings.m_values[6] = c.seventh;
        CMidiExportSettingsDlg dialog(settings);
        modal::WhenShown<CMidiExportSettingsDlg>([c](CMidiExportSettingsDlg& d) {
            EXPECT_EQ(modal::Control<QLineEdit>(d, "Text")->isEnabled(), c.text) << c.second << c.seventh;
            EXPECT_EQ(modal::Control<QLineEdit>(d, "Second field")->isEnabled(), c.secondField);
            EXPECT_EQ(modal::Control<QPushButton>(d, "Second field button")->isEnabled(), c.secondField);
            // The number depends on neither switch and is enabled in all four cases.
            EXPECT_TRUE(modal::Control<QSpinBox>(d, "Number")->isEnabled());
            Press(d, "OK");
        });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
        // OK changes neither switch.
        EXPECT_EQ(settings.m_values[1], c.second);
        EXPECT_EQ(settings.m_values[6], c.seventh);
    }
    // Default settings are enough here, as the check concerns the names of the controls and not
    // their state.
    CMIDIExportDlg settings;
    CMidiExportSettingsDlg dialog(settings);
    modal::ExpectEveryControlNamed(dialog);
}
