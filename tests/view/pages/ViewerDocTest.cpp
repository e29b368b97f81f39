// The facsimile picture document: opening, saving and clearing cached pictures.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "framework/core/Prompt.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "view/pages/PLViewerDoc.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Installs itself as the program's prompt for as long as it lives, so a test declares it before
// the document calls that may ask something. Two must not overlap: the first destroyed leaves no
// prompt set for the other.
class Answers : public IPrompt {
public:
    Answers() { SetPrompt(this); }
    ~Answers() override { SetPrompt(nullptr); }
    // Keeps the text and returns at once, so no test waits on a dialog. Unless a test changes the
    // answer, it is yes.
    int MessageBox(const CString& text, const CString&, int) override
    {
        shown.push_back(text.ToUtf8());
        return answer;
    }
    CString ChooseFileToSave(const CString& title, const CString&, const CString& filter) override
    {
        asked.push_back(title.ToUtf8() + " " + filter.ToUtf8());
        return chosen;
    }
    std::vector<std::string> shown;
    std::vector<std::string> asked; // the save questions: title and filter
    int answer = kAnswerYes;
    CString chosen; // the save question's answer
};

// Emptied on each call, so a picture left by an earlier run cannot satisfy a check that a file
// exists. Tests need different names, or one would wipe the other's files.
fs::path Dir(const std::string& name)
{
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "test-output" / "viewer-doc" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

CString U(const fs::path& p)
{
    return CString::FromUtf8(p.string());
}

TEST(ViewerDoc, AFileOfNoKnownFormatIsRefusedWithTheDecodersMessage)
{
    const fs::path d = Dir("unknown");
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is loaded.
    std::ofstream(d / "x.jpg") << "not a picture at all";
    Answers answers;
    CPLViewerDoc doc;
    EXPECT_FALSE(doc.LoadImage(U(d / "x.jpg")));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_TRUE(doc.GetImagePath().IsEmpty());
}

TEST(ViewerDoc, SavesTrueColourPicturesAsJpegOrTiffOnly)
{
    const fs::path d = Dir("save");
    pagesfixture::WritePicture(d / "in.png", 40, 30);
    Answers answers;
    CPLViewerDoc doc;
    ASSERT_TRUE(doc.LoadImage(U(d / "in.png")));
    ASSERT_EQ(doc.GetBitmap()->GetBitsPerPixel(), 32);
    for (const char* name : {"out.jpg", "out.TIF", "out.png"}) {
        // Cleared each round so that the count below belongs to this save alone; the save
        // questions are left to add up to three.
        answers.shown.clear();
        answers.chosen = U(d / name);
        doc.SaveImage();
        const bool written = fs::exists(d / name);
        // The upper-case "out.TIF" must be written too: the extension's case does not matter.
        EXPECT_EQ(written, std::string(name) != "out.png") << name;
        // A name the program cannot write is said so, not passed over.
        EXPECT_EQ(answers.shown.size(), written ? 0u : 1u) << name;
    }
    ASSERT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(answers.asked[0], "Save image JPEG File (*.jpg)|*.jpg|TIFF File (*.tif)|*.tif|");
}

TEST(ViewerDoc, OnlyAPictureInsideTheCacheFolderIsDeleted)
{
    const fs::path d = Dir("cache");
    fs::create_directories(d / "cache");
    fs::create_directories(d / "cache2");
    for (const char* f : {"cache/a.png", "cache2/b.png", "c.png"}) pagesfixture::WritePicture(d / f, 8, 8);
    struct Case {
        std::string picture;
        bool deleted;
    } cases[] = {
        {"cache2/b.png", false},   // a sibling whose name begins the same
        {"cache/../c.png", false}, // out of the folder by ".."
        {"cache/a.png", true},
    };
    for (const Case& c : cases) {
        Answers answers;
        CPLViewerDoc doc;
        // Joining paths does not resolve "..", so "cache/../c.png" reaches the document still
        // beginning with the cache folder's own path.
        ASSERT_TRUE(doc.LoadImage(U(d / c.picture)));
        doc.ClearCachedImage(U(d / "cache"));
        EXPECT_EQ(!fs::exists(d / c.picture), c.deleted) << c.picture;
        ASSERT_FALSE(answers.shown.empty());
        // Only the last message counts: it must carry the refusal exactly when the picture stays.
        EXPECT_EQ(answers.shown.back().find("NOT a cached file") != std::string::npos, !c.deleted) << c.picture;
    }
}

} // namespace
