/*
 * Exercises writing a document's music to a MIDI file and importing such a file as a new section.
 * The tests build small documents in memory, write them under the build folder and judge the
 * result by the track count in the file header or by the notes found after import. Failures are
 * checked through the messages shown, the files left on disk and the number of sections.
 */
#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"

#include "support/DefaultInstrument.h"

#include "support/TempCacheFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// Installs itself as the program's prompt for its lifetime, recording messages and answering OK at
// once. The destructor sets the prompt to null instead of restoring an earlier one, so two of
// these must not be nested.
class CountingPrompt : public IPrompt {
public:
    CountingPrompt() { SetPrompt(this); }
    ~CountingPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        messages.push_back(text.ToUtf8());
        return kAnswerOk;
    }
    std::vector<std::string> messages;
};

fs::path Dir()
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "doc-midi";
    fs::create_directories(dir);
    return dir;
}

// A MIDI header keeps its track count big-endian in bytes 10 and 11, so 0 and 3 give 3. A file too
// short for that gives -1.
int TrackCount(const std::vector<BYTE>& file)
{
    return file.size() >= 12 ? file[10] << 8 | file[11] : -1;
}

TEST(DocumentMidi, TracksOfUnmutedInstrumentsAndTheProposedName)
{
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    CSystemArray& s = *doc.GetCurrentSection();
    s.AddInstrument(new CInstrumentDlg);
    CInstrument& part = *s.GetSystem(0)->GetAt(0);
    nChord* chord = part.GetChordAtCursor(true);
    chord->rhythm = 2;
    // Only the first instrument gets a note, yet the second still counts as a track.
    chord->notes.SetNote(60, 0, 30, true);
    const std::string path = (Dir() / "two.mid").string();
    ASSERT_TRUE(doc.WriteMidiFile(path));
    EXPECT_EQ(TrackCount(ReadWholeFile(path)), 3); // the header track and two parts
    for (int i = 0; i < 2; ++i) s.GetDefinition(i)->ToggleMidiSwitch(MidiSwitch::Mute);
    ASSERT_TRUE(doc.WriteMidiFile(path));
    EXPECT_EQ(TrackCount(ReadWholeFile(path)), 1); // all muted: the header track only

    // Without a saved path there is nothing to derive a name from; after saving, the document's
    // folder and base name are used with .mid.
    EXPECT_EQ(doc.ProposedMidiFileName(), "");
    ASSERT_TRUE(doc.OnSaveDocument((Dir() / "x.plk").string()));
    EXPECT_EQ(doc.ProposedMidiFileName(), (Dir() / "x.mid").string());

    CountingPrompt prompt;
    EXPECT_FALSE(doc.WriteMidiFile((Dir() / "no" / "such" / "dir.mid").string()));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Cannot open file for writing"}));

    // A write that fails part way leaves the file that was there.
    const std::vector<BYTE> before = ReadWholeFile(path);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Even a header-only file needs 22 bytes, 14 for the file header and 8 for the track's, so
    // writing must hit this limit. Only the soft limit is lowered, which lets it be raised again
    // afterwards.
    small.rlim_cur = 20;
    // The default action of SIGXFSZ ends the process; when it is ignored, the write fails with an
    // error instead.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept until the limit is lifted, because the limit would also hit files the
    // test framework writes.
    const bool written = doc.WriteMidiFile(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST(DocumentMidi, AnImportedFileBecomesTheNextSection)
{
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    CInstrument& part = *doc.GetCurrentSection()->GetSystem(0)->GetAt(0);
    for (int i = 0; i < 4; ++i) {
        // The cursor moves before the chord is fetched, so the four notes land in four separate
        // columns.
        part.GetCurrentStave()->m_cursor.x = i;
        nChord* chord = part.GetChordAtCursor(true);
        chord->rhythm = 2;
        chord->notes.SetNote(55 + 2 * i, 0, 28 + i, true);
    }
    const std::string path = (Dir() / "four.mid").string();
    ASSERT_TRUE(doc.WriteMidiFile(path));
    MidiImport imp;
    ASSERT_TRUE(imp.Open(path)) << imp.Error();
    std::vector<int> rows;
    for (int i = 0; i < imp.TrackCount(); ++i) rows.push_back(imp.InitialRowState(i));
    ASSERT_TRUE(doc.ImportMidiSection(imp, rows, 0));
    ASSERT_EQ(doc.m_sections.GetSize(), 2);
    EXPECT_EQ(doc.m_sections.m_current, 1);
    EXPECT_TRUE(doc.IsModified());
    // Voice slots without a chord are null and count as 0.
    int notes = 0;
    for (CStaveArray* system : *doc.GetCurrentSection())
        for (CInstrument* p : *system)
            for (nChord* c : p->m_voice1) notes += c ? c->notes.GetSize() : 0;
    EXPECT_EQ(notes, 4);

    CountingPrompt prompt;
    // State 1 in each row leaves no track to import, and the document must not gain an empty
    // section.
    EXPECT_FALSE(doc.ImportMidiSection(imp, std::vector<int>(rows.size(), 1), 0));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"No data available for import in selected tracks"}));
    EXPECT_EQ(doc.m_sections.GetSize(), 2);
}

} // namespace
