// The one prompt service without a user interface: every question gets the
// answer its dialog's default button would give, and its text goes to
// standard error so that a headless run still says what it would have asked.
#include "framework/core/Prompt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Prompt, HeadlessQuestionsGetTheDefaultAnswerAndTheirTextOnStandardError)
{
    SetPrompt(nullptr);
    struct Case {
        int buttons;
        int answer;
    };
    for (const Case c : {Case{kPromptOk, kAnswerOk}, Case{kPromptOkCancel, kAnswerOk}, Case{kPromptYesNo, kAnswerNo},
                         Case{kPromptYesNoCancel, kAnswerNo}}) {
        testing::internal::CaptureStderr();
        const int answer = ShowMessage(CString("Delete the cached image a.png?"), CString("CorvinTab"), c.buttons);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "CorvinTab: Delete the cached image a.png?\n");
        EXPECT_EQ(answer, c.answer) << c.buttons;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage(CString("Invalid meta event")), kAnswerOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid meta event\n");

    // A file question is cancelled: nothing is opened or written.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Prompt().ChooseFileToOpen(CString("Open"), CString(), CString("All Files (*.*)|*.*||")).IsEmpty());
    EXPECT_TRUE(Prompt().ChooseFileToSave(CString("Save image"), CString("/tmp"), CString("JPEG|*.jpg|")).IsEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Open: no file chosen\nSave image: no file chosen\n");
}

TEST(Prompt, AnInstalledPromptAnswersEveryQuestionUntilItIsTakenAway)
{
    struct Answers : IPrompt {
        int MessageBox(const CString& text, const CString&, int) override
        {
            last = text.ToUtf8();
            return kAnswerYes;
        }
        CString ChooseFileToOpen(const CString&, const CString&, const CString&) override { return CString("a.jpg"); }
        std::string last;
    } answers;
    SetPrompt(&answers);
    EXPECT_EQ(ShowMessage(CString("Replace?"), CString(), kPromptYesNo), kAnswerYes);
    EXPECT_EQ(answers.last, "Replace?");
    EXPECT_EQ(Prompt().ChooseFileToOpen(CString("Open"), CString(), CString()).ToUtf8(), "a.jpg");
    // A question the prompt does not answer itself is cancelled, silently.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Prompt().ChooseFileToSave(CString("Save image"), CString(), CString()).IsEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SetPrompt(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage(CString("Replace?"), CString(), kPromptYesNo), kAnswerNo);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Replace?\n");
}

} // namespace
