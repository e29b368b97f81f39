/*
 * Checks how documents are saved and loaded: through an archive over a byte vector, through files
 * on disk and, when PLKTOOL_PATH is defined, through the command-line tool. Helpers build the
 * bytes of a good document or of one that loads with two warnings, and several tests alter such
 * bytes before reading them back. Tests that look at messages create a prompt object before they
 * read, since it records what the load reports. The tool tests compare exit status, output streams
 * and the files written.
 */
#include "document/doc/PellarkDoc.h"
#include "document/settings/SessionOptions.h"
#include "framework/core/Files.h"
#include "framework/core/LoadMessages.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/FontSubstitution.h"

#include "support/OnePartScore.h"
#include "support/RecordingPrompt.h"
#include "support/ScoreBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using fixtures::RecordingPrompt;

// An existing directory is accepted as it is, with the files of earlier runs still in it.
fs::path OutDir(const char* name)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "document-files" / name;
    fs::create_directories(dir);
    return dir;
}

// A document with music, an instrument with its ornament table, fonts and a
// key: every kind of class record a saved file holds.
std::vector<BYTE> SavedDocument()
{
    CPellarkDoc doc;
    auto* section = new CSystemArray;
    scorebuild::Build(*section, {"a b.h | c d", "r e.e f.e |"}, {"g r |"});
    doc.m_sections.Add(section);
    doc.m_sections.m_current = 0;
    std::vector<BYTE> bytes;
    CArchive ar(CArchive::store, bytes);
    doc.Serialize(ar);
    return bytes;
}

// A document that opens with two warnings: a system without its part makes
// the update after loading fail, and a byte follows the document.
std::vector<BYTE> TwoWarnings()
{
    CPellarkDoc source;
    auto* section = new CSystemArray;
    scorebuild::Build(*section, {"a |", "b |"});
    section->GetAt(1)->RemoveAll();
    source.m_sections.Add(section);
    std::vector<BYTE> bytes;
    {
        // The block ends the archive before the stray byte is pushed, so nothing the archive
        // writes can come after that byte.
        CArchive ar(CArchive::store, bytes);
        source.Serialize(ar);
    }
    bytes.push_back(9);
    return bytes;
}

// Every new-class record (0xFFFF, schema, name length, name) whose name is a
// registered class: a false match would need a class name among the data.
std::map<std::string, WORD> ClassRecords(const std::vector<BYTE>& b)
{
    std::map<std::string, WORD> found;
    // The bound leaves six bytes from i on, the whole fixed part of a record, so the reads below
    // stay inside the buffer.
    for (size_t i = 0; i + 6 <= b.size(); ++i) {
        if (b[i] != 0xFF || b[i + 1] != 0xFF) continue;
        // Both numbers are stored low byte first: FF FF 01 00 06 00 is schema 1 with a name of 6
        // bytes, such as nChord.
        const WORD schema = static_cast<WORD>(b[i + 2] | b[i + 3] << 8);
        const WORD len = static_cast<WORD>(b[i + 4] | b[i + 5] << 8);
        // The length is checked against the end of the buffer before the name is built from it, as
        // any FF FF among the data gets this far.
        if (len == 0 || len >= 64 || i + 6 + len > b.size()) continue;
        const std::string name(reinterpret_cast<const char*>(&b[i + 6]), len);
        // A name found twice keeps the schema of its later record.
        if (CRuntimeClass::FromName(name)) found[name] = schema;
    }
    return found;
}

} // namespace

TEST(DocumentFiles, EveryClassRecordOfASavedDocumentHasSchemaZero)
{
    const auto records = ClassRecords(SavedDocument());
    // The names are looked for first: with an empty map the schema loop below would pass without
    // checking anything.
    for (const char* expected :
         {"CSystemArray", "CStaveArray", "CInstrument", "nChord", "nNotes", "CInstrumentDlg", "COrnamentProps"})
        EXPECT_TRUE(records.count(expected)) << expected << " not found among the class records";
    for (const auto& [name, schema] : records) EXPECT_EQ(schema, 0) << name;
}

TEST(DocumentFiles, RecordsOfSchemaOneFromEarlierSavesStillLoad)
{
    // Earlier saves wrote schema 1 for the ornament, font, key and alfabeto
    // classes; such files open and save back with schema 0.
    std::vector<BYTE> bytes = SavedDocument();
    const std::string name = "COrnamentProps";
    int patched = 0;
    // Searches for the raw record instead of parsing the file: the marker, the low byte of the
    // length (14 for this name) and the name itself. Only the low byte of the schema is set, which
    // turns 0 into 1.
    for (size_t i = 0; i + 6 + name.size() <= bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xFF && bytes[i + 4] == name.size() &&
            std::memcmp(&bytes[i + 6], name.data(), name.size()) == 0) {
            bytes[i + 2] = 1;
            ++patched;
        }
    // Without a patched record the load below would prove nothing about schema 1.
    ASSERT_GT(patched, 0);
    RecordingPrompt prompt;
    CPellarkDoc doc;
    ASSERT_TRUE(doc.ReadDocument(bytes.data(), bytes.size(), "schema-one"));
    EXPECT_TRUE(prompt.messages.empty()) << prompt.All();
    std::vector<BYTE> saved;
    CArchive ar(CArchive::store, saved);
    doc.Serialize(ar);
    // at() throws when the class record is missing, so a save that dropped the ornaments fails
    // here too.
    EXPECT_EQ(ClassRecords(saved).at(name), 0);
}

TEST(DocumentFiles, ASlotReferringBackToAnotherSlotsChordLoadsWithACopy)
{
    // A file may store a chord once and refer back to it from a later slot.
    std::vector<BYTE> bytes;
    {
        CPellarkDoc doc;
        auto* section = new CSystemArray;
        scorebuild::Build(*section, {"a b |"});
        doc.m_sections.Add(section);
        nChordArray& voice = section->GetAt(0)->GetAt(0)->m_voice1;
        nChord* a = voice.GetAt(0);
        // The chord gets a second note, an event and extra flags, so that the comparison after
        // loading notices whichever of them a copy leaves out.
        a->notes.SetNote(64, 1, 2, true);
        a->events.Add(new CMetaEvent);
        a->events.GetAt(0)->type = MetaType::ClefChange;
        a->extraFlags = 0x21;
        // The same pointer goes into slots 0 and 2. The archive meets the object a second time and
        // writes a reference to it in place of its contents.
        voice.InsertAt(2, a);
        CArchive ar(CArchive::store, bytes);
        doc.Serialize(ar);
        voice.Detach(2); // the voice holds a twice: one owner deletes it
    }
    RecordingPrompt prompt;
    CPellarkDoc doc;
    ASSERT_TRUE(doc.ReadDocument(bytes.data(), bytes.size(), "back-reference")) << prompt.All();
    const nChordArray& voice = doc.m_sections.GetAt(0)->GetAt(0)->GetAt(0)->m_voice1;
    ASSERT_EQ(scorebuild::Text(voice), "a b a |");
    const nChord* first = voice.GetAt(0);
    const nChord* second = voice.GetAt(2);
    // Two slots with one pointer would read correctly but have the chord deleted twice, so the
    // addresses are compared before the contents.
    ASSERT_NE(first, second);
    EXPECT_EQ(second->flags, first->flags);
    EXPECT_EQ(second->rhythm, first->rhythm);
    EXPECT_EQ(second->extraFlags, 0x21);
    ASSERT_EQ(second->notes.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        // The copy has to be deep: the notes, and the events further down, are separate objects
        // with equal values, not pointers shared between the chords.
        EXPECT_NE(second->notes.GetAt(i), first->notes.GetAt(i));
        EXPECT_EQ(second->notes.GetAt(i)->pitch, first->notes.GetAt(i)->pitch);
        EXPECT_EQ(second->notes.GetAt(i)->course, first->notes.GetAt(i)->course);
    }
    ASSERT_EQ(second->events.GetSize(), 1);
    EXPECT_NE(second->events.GetAt(0), first->events.GetAt(0));
    EXPECT_EQ(second->events.GetAt(0)->type, MetaType::ClefChange);
}

TEST(DocumentFiles, SpacesAfterABarLineBelongToTheVoiceThatLoadsThem)
{
    // "Insert static space" after a bar line puts a chord of class 24 into
    // every voice. Each voice's copy is its own: the voice that loads one
    // deletes it with the rest (the leak checker of the sanitizer run sees
    // one left behind), and "Remove static spaces" deletes it too.
    std::vector<BYTE> bytes;
    {
        CPellarkDoc doc;
        auto* section = new CSystemArray;
        scorebuild::Build(*section, {"a | b |"}, {"c | d |"});
        doc.m_sections.Add(section);
        // Slot 0 is the first chord and slot 1 the bar line, so index 2 is the place right after
        // the bar in both voices.
        ASSERT_EQ(section->InsertEventInAllParts(0, 2, true), 1);
        CArchive ar(CArchive::store, bytes);
        doc.Serialize(ar);
    }
    RecordingPrompt prompt;
    // The bytes are loaded afresh in each pass. The first leaves the spaces for the voices to
    // delete along with their other chords, the second has the staff operation delete them.
    for (bool removeSpaces : {false, true}) {
        CPellarkDoc doc;
        ASSERT_TRUE(doc.ReadDocument(bytes.data(), bytes.size(), "spaces")) << prompt.All();
        CInstrument& part = *doc.m_sections.GetAt(0)->GetAt(0)->GetAt(0);
        for (const nChordArray* v : {&part.m_voice1, &part.m_voice2}) {
            ASSERT_GT(v->GetSize(), 2);
            ASSERT_NE(v->GetAt(2), nullptr);
            EXPECT_EQ(v->GetAt(2)->flags, 386);
        }
        if (removeSpaces) {
            // The array is given the addresses of the loaded part's own voices, so the operation
            // changes those and the part can be examined directly afterwards.
            CVoicesArray voices;
            voices.Add(&part.m_voice1);
            voices.Add(&part.m_voice2);
            voices.ApplyStaffOperation(StaffOperation::kRemoveStaticSpaces);
            EXPECT_EQ(part.m_voice1.GetAt(2), nullptr);
            EXPECT_EQ(part.m_voice2.GetAt(2), nullptr);
        }
    }
}

TEST(DocumentFiles, ForeignFilesAreRefusedAsNotADocument)
{
    // Contents with zero bytes need an explicit length, or the string would end at the first zero.
    // The literals are split after a hex escape where the next character is itself a hex digit:
    // "\x18" followed directly by F would be read as one longer escape.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"empty", std::string()},
        {"xml", "<?xml version=\"1.0\"?>\n<score-partwise/>\n"},
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"guitarpro", std::string("\x18"
                                  "FICHIER GUITAR PRO v5.00",
                                  25) +
                          std::string(40, '\0')},
        // A wide string that is not the signature, then a version far in the future.
        {"other-signature", std::string("\xFF\xFE\xFF\x03"
                                        "A\0B\0C\0"
                                        "\xFF\xFE\xFF\x02"
                                        "9\0"
                                        "9\0",
                                        18)},
    };
    for (const auto& [name, content] : files) {
        // Names the failing content in the output, as the same checks run for all of them.
        SCOPED_TRACE(name);
        RecordingPrompt prompt;
        CPellarkDoc doc;
        EXPECT_FALSE(doc.ReadDocument(reinterpret_cast<const BYTE*>(content.data()), content.size(), name));
        ASSERT_EQ(prompt.messages.size(), 1u) << prompt.All();
        EXPECT_NE(prompt.messages[0].find("not a CorvinTab document"), std::string::npos) << prompt.All();
        // The last content carries version 99 after its foreign signature. The answer must still
        // be about the signature, so the version may not be judged first.
        EXPECT_EQ(prompt.messages[0].find("more recent"), std::string::npos) << prompt.All();
        // WasRefused stays false although ReadDocument failed, so the two do not answer the same
        // question.
        EXPECT_FALSE(doc.WasRefused());
    }
}

TEST(DocumentFiles, BytesAfterTheDocumentAreReportedAndTheFileStaysUntouched)
{
    const fs::path path = OutDir("tail") / "tail.plk";
    std::vector<BYTE> bytes = SavedDocument();
    const size_t documentBytes = bytes.size();
    // Seven extra bytes, the number that both the message and UnreadBytes have to give. The open
    // still succeeds, because the document in front of them is complete.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7});
    WriteFileAtomically(path.string(), bytes);

    RecordingPrompt prompt;
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.string()));
    ASSERT_EQ(prompt.messages.size(), 1u) << prompt.All();
    EXPECT_NE(prompt.messages[0].find("7 bytes after the end of the document were not read"), std::string::npos)
        << prompt.All();
    EXPECT_EQ(doc.UnreadBytes(), 7u);
    // What was read is kept, and nothing ties the document to the damaged file.
    ASSERT_EQ(doc.m_sections.GetSize(), 1);
    EXPECT_GT(doc.m_sections.GetAt(0)->GetSize(), 0);
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_EQ(ReadWholeFile(path.string()).size(), documentBytes + 7);

    // A clean file read afterwards into the same document is bound again.
    const fs::path clean = OutDir("tail") / "clean.plk";
    // Cutting the vector back to the length noted earlier removes exactly the appended tail. The
    // same document object is used again to show that the first open leaves no state which would
    // keep it unbound.
    bytes.resize(documentBytes);
    WriteFileAtomically(clean.string(), bytes);
    // The prompt keeps what it has recorded, so the earlier warning has to go before an empty list
    // can mean a quiet load.
    prompt.messages.clear();
    ASSERT_TRUE(doc.OnOpenDocument(clean.string()));
    EXPECT_TRUE(prompt.messages.empty()) << prompt.All();
    EXPECT_EQ(doc.GetPathName(), clean.string());
}

TEST(DocumentFiles, NewSectionsTakeTheSessionDefaultInstrumentWithItsStaves)
{
    // The provider is shared by the whole process and is put back at the end, so that later tests
    // do not get a Theorbo in their new sections.
    const auto before = CInstrumentDlg::GetDefaultProvider();
    CSessionOptionsDlg options;
    options.DefaultInstrument().SetName(CString("Theorbo"));
    options.InstallDefaultInstrument();
    // Built after the provider is installed, since it is the constructor that fetches the first
    // definition.
    CSystemArray section;
    ASSERT_EQ(section.m_definitions.GetSize(), 1);
    EXPECT_EQ(section.m_definitions.GetAt(0)->GetName(), CString("Theorbo"));
    EXPECT_GT(section.m_definitions.GetAt(0)->GetStaffCount(), 0);
    CInstrumentDlg::SetDefaultProvider(before);
}

#ifdef PLKTOOL_PATH
namespace {

// What one run of the tool left behind. The status is -1 when the tool could not be started
// through the pipe or did not exit by itself.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool through the shell and waits for it. The pipe carries only standard output, so
// standard error goes to a file that is read afterwards. The arguments are put into the command
// without quoting, so a path in them must have no spaces.
ToolRun Tool(const std::string& args)
{
    static int runs = 0;
    // The process number separates test programs running at the same time, the counter the runs
    // within one of them.
    const fs::path errFile = OutDir("tool") / ("stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    const std::string command = std::string(PLKTOOL_PATH) + " " + args + " 2>" + errFile.string();
    std::FILE* pipe = popen(command.c_str(), "r");
    ToolRun r{-1, {}, {}};
    if (!pipe) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
    // Waits for the tool to end, so the error file is complete when it is read. The loop above has
    // emptied the pipe by then, so the tool is not left blocked on a full one.
    const int status = pclose(pipe);
    // A tool killed by a signal has no exit status; -1 matches none of the values the tests
    // expect.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<BYTE> err = ReadWholeFile(errFile.string());
    r.err.assign(err.begin(), err.end());
    return r;
}

} // namespace

TEST(PlktoolDocument, NewInfoResaveAndJsonDump)
{
    const fs::path dir = OutDir("tool");
    const std::string made = (dir / "new.plk").string();
    ToolRun r = Tool("new " + made);
    ASSERT_EQ(r.status, 0) << r.err;

    r = Tool("info " + made);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("signature: Pellark\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("version: 9.7.5.4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sections: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bytes: " + std::to_string(fs::file_size(made)) + "\n"), std::string::npos) << r.out;

    // The new section's instrument has courses and a tuning.
    r = Tool("dump --json " + made);
    ASSERT_EQ(r.status, 0) << r.err;
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and not just that the text occurs.
    EXPECT_EQ(r.out.rfind("{\"sections\":[{\"title\":\"New section\",\"metre\":[4,4]", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"tuning\":["), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"courses\":0"), std::string::npos) << r.out;

    // A document opened from a saved file saves to the same bytes again.
    const std::string once = (dir / "once.plk").string(), twice = (dir / "twice.plk").string(),
                      thrice = (dir / "thrice.plk").string();
    {
        CPellarkDoc doc;
        auto* section = new CSystemArray;
        scorebuild::Build(*section, {"a b.h | c d", "r e.e f.e |"}, {"g r |"});
        // A note no course of the instrument plays, as staff notation holds it.
        for (nChord* c : section->GetAt(0)->GetAt(0)->m_voice2)
            if (c && c->IsOrdinary() && !c->notes.IsEmpty()) {
                // Only the first ordinary chord with a note is changed. The dump at the end of the
                // test must show this note with a null course and its pitch, 77.
                c->notes.GetAt(0)->course = 40;
                c->notes.GetAt(0)->pitch = 77;
                break;
            }
        doc.m_sections.Add(section);
        ASSERT_TRUE(doc.OnSaveDocument(once));
    }
    // The first file comes from a document built in memory, the second from one that was opened.
    // The comparison is therefore between the second and the third, which both went through a
    // load.
    ASSERT_EQ(Tool("resave " + once + " " + twice).status, 0);
    ASSERT_EQ(Tool("resave " + twice + " " + thrice).status, 0);
    EXPECT_EQ(ReadWholeFile(twice), ReadWholeFile(thrice));

    r = Tool("dump --json " + once);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"kind\":\"chord\",\"rhythm\":2,\"notes\":[{\"course\":0,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"pitch\":60}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"kind\":\"bar\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"kind\":\"rest\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"course\":null,\"pitch\":77}"), std::string::npos) << r.out;
}

// What the tool makes in memory (a new document, an import) is saved as it
// stands after an open: resaving it changes no byte.
TEST(PlktoolDocument, ANewOrImportedDocumentResavesToTheSameBytes)
{
    const fs::path dir = OutDir("steady");
    const std::string xml = (dir / "flute.xml").string(), abc = (dir / "tune.abc").string();
    const std::string score = fixtures::kOnePartScore;
    WriteFileAtomically(xml, std::vector<BYTE>(score.begin(), score.end()));
    const std::string tune = "X:1\nT:Branle\nM:2/4\nL:1/8\nK:G\nGABc|d2d2|\n";
    WriteFileAtomically(abc, std::vector<BYTE>(tune.begin(), tune.end()));
    // A MIDI file of the score, from a saved import of it.
    const std::string opened = (dir / "opened.plk").string(), mid = (dir / "flute.mid").string();
    // The tool makes the input of the MIDI case itself: the score is imported, saved and then
    // exported. Both steps are asserted, as that case has no file to read without them.
    ASSERT_EQ(Tool("import-musicxml " + xml + " " + opened).status, 0);
    ASSERT_EQ(Tool("midi " + opened + " " + mid).status, 0);
    // Pairs of a command and its input. The empty input of "new" leaves only the output path on
    // the command line.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"new", ""}, {"import-musicxml", xml}, {"import-abc", abc}, {"import-midi", mid}};
    const std::string corpus = CORVIN_CORPUS_DIR;
    // The corpus files are optional: those that are absent add no case, and the four cases above
    // run in any event.
    for (const char* file : {"/guitarpro4/bends.gp4", "/guitarpro5/chords.gp5"})
        if (fs::is_regular_file(corpus + file)) cases.emplace_back("import-gp", corpus + file);
    if (fs::is_regular_file(corpus + "/musicxml-testsuite/01a-Pitches-Pitches.xml"))
        cases.emplace_back("import-musicxml", corpus + "/musicxml-testsuite/01a-Pitches-Pitches.xml");
    int n = 0;
    for (const auto& [command, in] : cases) {
        SCOPED_TRACE(command + " " + in);
        const std::string made = (dir / ("made" + std::to_string(++n) + ".plk")).string();
        const std::string resaved = (dir / ("resaved" + std::to_string(n) + ".plk")).string();
        ToolRun r = Tool(command + (in.empty() ? "" : " " + in) + " " + made);
        ASSERT_EQ(r.status, 0) << r.err;
        r = Tool("resave " + made + " " + resaved);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<BYTE> first = ReadWholeFile(made), second = ReadWholeFile(resaved);
        // The sizes are compared on their own so that a failure shows both lengths, where the
        // comparison of the bytes only says that they differ.
        EXPECT_EQ(first.size(), second.size());
        EXPECT_TRUE(first == second);
    }
}

TEST(PlktoolDocument, WarningsGiveStatusTwoAndRefusalsOneLine)
{
    const fs::path dir = OutDir("tool");
    const std::string tail = (dir / "tail.plk").string();
    std::vector<BYTE> bytes = SavedDocument();
    bytes.push_back(0);
    WriteFileAtomically(tail, bytes);
    // The commands end in a space because the path is appended directly. All three open the file,
    // so each has to report the one stray byte in the same way.
    for (const char* command : {"dump --json ", "dump ", "info "}) {
        ToolRun r = Tool(command + tail);
        EXPECT_EQ(r.status, 2) << command << r.err;
        // Comparing the whole stream also proves that the warning is printed once and that nothing
        // else is.
        EXPECT_EQ(r.err, "plktool: " + tail + ": 1 bytes after the end of the document were not read\n");
    }
    // Two warnings share the line, in the order found.
    const std::string two = (dir / "two.plk").string();
    WriteFileAtomically(two, TwoWarnings());
    ToolRun warned = Tool("info " + two);
    EXPECT_EQ(warned.status, 2) << warned.err;
    // The tool puts its name and the path in front once and joins the warnings with a semicolon.
    // The path appears a second time because the warning about the stray byte already contains it.
    EXPECT_EQ(warned.err, "plktool: " + two + ": Error setting instruments; " + two +
                              ": 1 bytes after the end of the document were not read\n");
    const std::string empty = (dir / "empty.plk").string();
    WriteFileAtomically(empty, std::vector<BYTE>());
    // The first two fail on the content of the file and the last two on reading it at all, with
    // the operating system's reason. All of them give status 1, apart from the 2 of a document
    // that opened with warnings.
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"dump " + empty, "not a CorvinTab document"},
        {"resave " + empty + " " + (dir / "never.plk").string(), "not a CorvinTab document"},
        {"info " + dir.string(), "is a directory"},
        {"dump " + (dir / "missing.plk").string(), "No such file or directory"},
    };
    for (const auto& [args, reason] : refusals) {
        ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    }
    // The refused resave must not have created its output: the input is judged before anything is
    // written.
    EXPECT_FALSE(fs::exists(dir / "never.plk"));
}
#endif

TEST(DocumentFiles, FacesThatCannotBeDrawnFallBackAfterLoadingAndStandInsKeepTheirNames)
{
    // Windows faces with an installed stand-in count as installed and keep
    // their stored names; an unknown face falls back.
    EXPECT_TRUE(IsFaceInstalled(CString("Arial")));
    EXPECT_TRUE(IsFaceInstalled(CString("Times New Roman")));
    EXPECT_TRUE(IsFaceInstalled(CString("CorvinNotation")));
    EXPECT_TRUE(IsFaceInstalled(CString("CV_Orlevant")));
    EXPECT_FALSE(IsFaceInstalled(CString("No Such Face 4711")));
    EXPECT_FALSE(IsFaceInstalled(CString()));

    CPellarkDoc doc;
    auto* section = new CSystemArray;
    doc.m_sections.Add(section);
    CInstrumentDlg* d = section->GetDefinition(0);
    d->m_tab.m_tabFont.m_lf.SetFaceName(u"No Such Face 4711");
    // A marker next to the face name: it must survive the fallback, which may replace the name but
    // not the rest of the font record.
    d->m_tab.m_tabFont.m_block1[1] = 37;
    doc.m_settings.m_titleBlock.m_font.m_lf.SetFaceName(u"No Such Face 4711");
    doc.m_settings.m_authorBlock.m_font.m_lf.SetFaceName(u"Arial");
    doc.m_settings.m_headerBlock.m_font.m_lf.SetFaceName(u"No Such Face 4711");
    std::vector<BYTE> bytes;
    {
        CArchive ar(CArchive::store, bytes);
        doc.Serialize(ar);
    }
    // The same bytes are loaded both ways. Without a main window the stored names stay, so loading
    // and saving there does not change a document's fonts; with one the tablature font falls back
    // to CV_Orlevant.
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "with a main window" : "without one");
        CPellarkDoc loaded;
        loaded.SetHasMainWindow(window);
        ASSERT_TRUE(loaded.ReadDocument(bytes.data(), bytes.size(), "fonts"));
        const dfLogFont& tab = loaded.m_sections.GetAt(0)->GetDefinition(0)->m_tab.m_tabFont;
        EXPECT_EQ(tab.GetFaceName(), CString(window ? "CV_Orlevant" : "No Such Face 4711"));
        EXPECT_EQ(tab.m_block1[1], 37);
        // The title keeps the unknown name exactly when there is no window. Which face replaces it
        // otherwise is left open here.
        EXPECT_EQ(loaded.m_settings.m_titleBlock.m_font.GetFaceName() == CString("No Such Face 4711"), !window);
        EXPECT_EQ(loaded.m_settings.m_authorBlock.m_font.GetFaceName(), CString("Arial"));
        // The header block's font is not checked.
        EXPECT_EQ(loaded.m_settings.m_headerBlock.m_font.GetFaceName(), CString("No Such Face 4711"));
    }
}

// Answers message boxes and notes whether a load was still collecting.
class TimingPrompt : public IPrompt {
public:
    // Registers itself as the prompt of the whole process until it is destroyed, so a test
    // declares it before the load and has only one at a time.
    TimingPrompt() { SetPrompt(this); }
    ~TimingPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        shown.push_back(text.ToUtf8());
        // Once set, the flag is not cleared, so one check after several loads covers the messages
        // of all of them.
        if (IsCollectingLoadMessages()) shownDuringLoad = true;
        return kAnswerOk;
    }
    std::vector<std::string> shown;
    bool shownDuringLoad = false;
};

TEST(DocumentFiles, MessagesOfALoadAreCollectedAndShownAfterIt)
{
    const std::vector<BYTE> bytes = TwoWarnings();
    TimingPrompt prompt;
    CPellarkDoc doc;
    ASSERT_TRUE(doc.ReadDocument(bytes.data(), bytes.size(), "two.plk"));
    const std::vector<std::string> expected = {"Error setting instruments",
                                               "two.plk: 1 bytes after the end of the document were not read"};
    EXPECT_EQ(prompt.shown, expected);
    EXPECT_FALSE(prompt.shownDuringLoad);
    // Showing the messages does not use them up: the document still holds both for a caller that
    // asks later.
    ASSERT_EQ(doc.LoadMessages().size(), 2u);
    EXPECT_EQ(doc.LoadMessages()[0].text, "Error setting instruments");

    // A refused file's reason is the list's last entry; a clean open empties it.
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 40);
    // Cut off after 40 bytes, the document ends in the middle of its data, which is a refusal and
    // not a warning. It is read into the document that still holds the two messages of the load
    // before.
    EXPECT_FALSE(doc.ReadDocument(cut.data(), cut.size(), "cut.plk"));
    ASSERT_FALSE(doc.LoadMessages().empty());
    EXPECT_NE(doc.LoadMessages().back().text.ToUtf8().find("Cannot read the document cut.plk"), std::string::npos);
    EXPECT_FALSE(prompt.shownDuringLoad);
    // Once more the same document object, so an empty list proves that a load drops the messages
    // of the one before it.
    const std::vector<BYTE> clean = SavedDocument();
    EXPECT_TRUE(doc.ReadDocument(clean.data(), clean.size(), "clean.plk"));
    EXPECT_TRUE(doc.LoadMessages().empty());
}

TEST(DocumentFiles, LoadMessagesOutsideALoadAreShownAtOnceAndScopesNest)
{
    TimingPrompt prompt;
    // No scope exists yet, so the message goes straight to the prompt.
    ReportLoadMessage(CString("now"));
    EXPECT_EQ(prompt.shown, std::vector<std::string>{"now"});
    LoadMessageScope outer;
    ReportLoadMessage(CString("outer"));
    {
        LoadMessageScope inner;
        ReportLoadMessage(CString("inner"));
        // The innermost scope receives the message, and it holds only its own: "outer" is not in
        // its list.
        ASSERT_EQ(inner.Messages().size(), 1u);
        EXPECT_EQ(inner.Messages()[0].text, "inner");
    }
    ReportLoadMessage(CString("outer again"));
    // With the inner scope gone, collecting goes on in the outer one. Its two messages are "outer"
    // and "outer again"; the inner message was not handed up to it.
    ASSERT_EQ(outer.Messages().size(), 2u);
    EXPECT_EQ(outer.Messages()[1].text, "outer again");
    // Still only "now": neither the end of the inner scope nor the reports to the outer one
    // reached the prompt.
    EXPECT_EQ(prompt.shown.size(), 1u);
}
