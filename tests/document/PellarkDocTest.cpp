/*
 * Drives CPellarkDoc through whole documents and templates: opening, upgrading, refusing, saving,
 * undo, notation and staff counts. DocumentAt builds the bytes of a file of a chosen version; a
 * test loads them, compares fields and prompts, and often stores the document again for a byte
 * comparison. The archive version, the prompt, the active page settings and the event editor are
 * shared by the whole process, so tests check that the version is the program's again and put back
 * what they set. A RecordingPrompt has to be declared before the call whose messages it collects.
 */
#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "model/commands/SectionCommands.h"
#include "model/score/StaffCounts.h"

#include "Fixtures.h"
#include "support/DefaultInstrument.h"
#include "support/RecordingPrompt.h"
#include "support/SectionFixtures.h"
#include "support/TabSections.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

// A folder for one test, removed with its contents when the object goes. The process number and
// the test's name keep parallel runs and other tests out of it. It can be made only while a test
// is running, since GoogleTest has no current test at other times.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("corvin-doc-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    // Gives the path of a name in the folder and creates nothing, so tests also use it for files
    // that must be missing.
    std::string File(const char* name) const { return (path / name).string(); }
};

// A whole ".plk" file of version v: signature, version, settings, sections.
// The document's title and comments fonts are those of the section's blocks
// with positive heights, as loading makes them.
Bytes DocumentAt(const std::string& v, int denominator = 4)
{
    // The order is that of the file: signature, version, settings, sections. The version has to be
    // the same in all four calls, because each block is laid out by it.
    Bytes b = Str("Pellark");
    Put(b, Str(v));
    CPageDlg fonts;
    // Passing the font's own record back through SetLogFont brings it to the form a load leaves it
    // in. Without this the title and comments fonts would differ when the document is stored
    // again, and the byte comparisons would fail.
    dfLogFont sectionFont = CTrackText().m_font;
    sectionFont.SetLogFont(sectionFont.m_lf);
    fonts.m_fonts[CPageDlg::kTitles] = sectionFont;
    fonts.m_fonts[CPageDlg::kComments] = sectionFont;
    Put(b, SettingsAt(v, fonts));
    Put(b, SectionsBlockAt(v, denominator));
    return b;
}

// Serialize is called directly, without the file and prompt handling of OnOpenDocument, so an
// archive error would reach the test as an exception.
TEST(Document, CurrentFileReadsAndStoresByteForByte)
{
    const Bytes file = DocumentAt("9.7.5.4");
    CPellarkDoc doc;
    {
        CArchive ar(file.data(), file.size());
        doc.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    }
    ASSERT_EQ(doc.m_sections.GetSize(), 1);
    EXPECT_EQ(doc.GetCurrentSection()->m_titleBlock.m_text, "Pavan");
    EXPECT_EQ(doc.m_settings.m_titleBlock.m_text, "T");
    // The loaded picture always shows its caption in mode 3; everything else
    // is stored exactly as read.
    doc.m_settings.m_titlePage.m_picture.m_captionPosition = 2;
    EXPECT_EQ(FirstDifference(Store(doc), file), "");
    EXPECT_EQ(GetArchiveVersion(), CString("9.7.5.4"));
}

// The versions lie around the gates. 7.29 still takes its staves per page from the page settings
// and 7.3 keeps the section's 6; 6.57 has no images folder, as that item is written only above
// 6.57; the line thickness is raised to 3 below 7.85.
TEST(Document, OlderFilesOpenWithTheirUpgrades)
{
    struct Case {
        const char* version;
        int stavesPerPage; // the page settings' 9 when upgraded, else the section's own
        const char* images;
        int thickness;
    } cases[] = {
        {"6.3", 9, "", 3},        {"6.57", 9, "", 3},          {"7.29", 9, "images", 3},    {"7.3", 6, "images", 3},
        {"7.85", 6, "images", 4}, {"9.6.7.5", 6, "images", 4}, {"9.7.0.0", 6, "images", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const Bytes file = DocumentAt(c.version);
        CPellarkDoc doc;
        CArchive ar(file.data(), file.size());
        doc.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        // The file's version counts only while it is being read. Were it left in place, the Store
        // below would write the old layout.
        EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
        ASSERT_EQ(doc.m_sections.GetSize(), 1);
        EXPECT_EQ(doc.GetCurrentSection()->m_stavesPerPage, c.stavesPerPage);
        EXPECT_EQ(doc.m_settings.m_imagesFolder, c.images);
        EXPECT_EQ(doc.m_settings.m_pageSettings.m_tabLineThickness, c.thickness);
        // Saved again, the file carries the program's version.
        const Bytes again = Store(doc);
        const Bytes version = Str("9.7.5.4");
        // The signature takes 4 + 2 x 7 = 18 bytes, so the version string starts at byte 18.
        EXPECT_EQ(Bytes(again.begin() + 18, again.begin() + 18 + static_cast<long>(version.size())), version);
    }
}

TEST(Document, AnOlderFileChangesOnlyByItsLoadSteps)
{
    // Each older file, loaded and saved, must store what the current file
    // stores once the listed changes are made to it: every change a load
    // makes is in this table, and nothing else differs. Items an older file
    // lacks keep the values a new document has.
    const CPageDlg page;
    // New objects that supply the default values. The changes below capture them by reference, so
    // they must live as long as the table.
    const CTitlePage title;
    const CDocumentSettings settings;
    const CSystemArray section;
    const CStaveArray system;
    // One step of a load: the versions it applies to and the same change made by hand to a current
    // document. The text names it in a failure message.
    struct Change {
        const char* what;
        std::function<bool(const std::string& v)> applies;
        std::function<void(CPellarkDoc& doc)> make;
    };
    // Builds the test "older than l", which leaves l itself out; atMost below includes it. The two
    // match the fixture's gates: an item written at ">=" a version is missing below it, and an
    // item written at ">" is missing at that version too.
    auto below = [](const char* l) {
        return [l](const std::string& v) { return CompareVersion(CString(v), CString(l)) < 0; };
    };
    auto atMost = [](const char* l) {
        return [l](const std::string& v) { return CompareVersion(CString(v), CString(l)) <= 0; };
    };
    // A load step added to the program needs an entry here, and one with the wrong boundary shows
    // at the versions next to it. Entries may overlap: for 7.29 nearly the whole table applies.
    const std::vector<Change> changes = {
        {"the title picture shows its caption below it", [](const std::string&) { return true; },
         [](CPellarkDoc& d) { d.m_settings.m_titlePage.m_picture.m_captionPosition = 3; }},
        {"staves per page come from the page settings before 7.3", below("7.3"),
         [](CPellarkDoc& d) { d.GetCurrentSection()->m_stavesPerPage = d.m_settings.m_pageSettings.m_systemsPerPage; }},
        {"no bar number offset before 7.36", below("7.36"),
         [&](CPellarkDoc& d) { d.GetCurrentSection()->m_barNumberOffset = section.m_barNumberOffset; }},
        {"no new page switch before 7.1", below("7.1"),
         [&](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_newPageOnNewSection = page.m_newPageOnNewSection; }},
        {"no bracket switch before 7.12", below("7.12"),
         [&](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_bracketSystems = page.m_bracketSystems; }},
        {"no title switch before 7.4", below("7.4"),
         [&](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_doNotPrintTitles = page.m_doNotPrintTitles; }},
        {"tablature lines are 0.15 mm before 7.85", below("7.85"),
         [](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_tabLineThickness = 3; }},
        {"no side margins before 8.1", below("8.1"),
         [&](CPellarkDoc& d) {
             d.m_settings.m_pageSettings.m_leftMargin = page.m_leftMargin;
             d.m_settings.m_pageSettings.m_rightMargin = page.m_rightMargin;
         }},
        {"no MIDI repeats before 8.3", below("8.3"),
         [&](CPellarkDoc& d) { d.GetCurrentSection()->m_midiRepeats = section.m_midiRepeats; }},
        {"no page number placement up to 9.166", atMost("9.166"),
         [&](CPellarkDoc& d) {
             d.m_settings.m_pageSettings.m_pageNumberPlacement = page.m_pageNumberPlacement;
             d.m_settings.m_pageSettings.m_pageNumberText = page.m_pageNumberText;
         }},
        {"no system label before 9.175", below("9.175"),
         [&](CPellarkDoc& d) { d.GetCurrentSection()->GetAt(0)->m_label = system.m_label; }},
        {"no printer orientation nor section MIDI file up to 9.22", atMost("9.22"),
         [&](CPellarkDoc& d) {
             d.m_settings.m_pageSettings.m_printerLandscape = page.m_printerLandscape;
             d.GetCurrentSection()->m_midiFile = section.m_midiFile;
         }},
        {"no PDF and XML files before 9.27", below("9.27"),
         [&](CPellarkDoc& d) {
             d.m_settings.m_pdfFile = settings.m_pdfFile;
             d.m_settings.m_xmlTableFile = settings.m_xmlTableFile;
         }},
        {"no document page offset before 9.42", below("9.42"),
         [&](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_documentPageOffset = page.m_documentPageOffset; }},
        {"no system text up to 9.51", atMost("9.51"),
         [&](CPellarkDoc& d) { d.GetCurrentSection()->GetAt(0)->Text().m_text = system.Text().m_text; }},
        {"no bottom margin, bar number word or facsimile switch before 9.6.5.7", below("9.6.5.7"),
         [&](CPellarkDoc& d) {
             CPageDlg& p = d.m_settings.m_pageSettings;
             p.m_bottomMargin = page.m_bottomMargin;
             p.m_everyFifthBarNumber = page.m_everyFifthBarNumber;
             p.m_barNumberHeight = page.m_barNumberHeight;
             p.m_outlineBarNumbers = page.m_outlineBarNumbers;
             p.m_printFacsimiles = page.m_printFacsimiles;
         }},
        {"no section flags up to 9.6.5.7", atMost("9.6.5.7"),
         [&](CPellarkDoc& d) { d.GetCurrentSection()->m_flags = section.m_flags; }},
        {"no system restarts before 9.6.5.9", below("9.6.5.9"),
         [&](CPellarkDoc& d) {
             d.GetCurrentSection()->GetAt(0)->m_restart = system.m_restart;
             d.GetCurrentSection()->GetAt(0)->m_systemOption = system.m_systemOption;
         }},
        {"no page numbers in the contents up to 9.6.5.9", atMost("9.6.5.9"),
         [&](CPellarkDoc& d) { d.m_settings.m_titlePage.m_includePageNumbers = title.m_includePageNumbers; }},
        {"no page number switch before 9.6.7.0", below("9.6.7.0"),
         [&](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_doNotPrintPageNumbers = page.m_doNotPrintPageNumbers; }},
        {"no colour syntax nor first-page-number switch before 9.6.8.0", below("9.6.8.0"),
         [&](CPellarkDoc& d) {
             d.m_settings.m_pageSettings.m_colorSyntax = page.m_colorSyntax;
             d.m_settings.m_pageSettings.m_skipFirstPageNumber = page.m_skipFirstPageNumber;
         }},
        {"no paper size before 9.7.0", below("9.7.0"),
         [&](CPellarkDoc& d) { d.m_settings.m_pageSettings.m_paperSize = page.m_paperSize; }},
        {"no comments word nor coloured voices before 9.7.2.0", below("9.7.2.0"),
         [&](CPellarkDoc& d) {
             CPageDlg& p = d.m_settings.m_pageSettings;
             p.m_printSectionComments = page.m_printSectionComments;
             p.m_commentsAtEnd = page.m_commentsAtEnd;
             p.m_spareFlag = page.m_spareFlag;
             p.m_coloredVoices = page.m_coloredVoices;
         }},
        {"no facsimile captions on the title page before 9.7.0.0", below("9.7.0.0"),
         [](CPellarkDoc& d) { d.m_settings.m_titlePage.m_facsimiles.m_captions.SetAt(0, CString()); }},
        {"no section index positions up to 9.7.2.1", atMost("9.7.2.1"),
         [&](CPellarkDoc& d) { d.m_settings.m_titlePage.m_sectionIndexPositions = title.m_sectionIndexPositions; }},
        {"the section's left offset is 0 before 9.7.3.1", below("9.7.3.1"),
         [](CPellarkDoc& d) { d.GetCurrentSection()->m_leftOffset = 0; }},
        {"a half-note metre's tempo counts half notes after 9.7.4.0 up to 9.7.5.0",
         [](const std::string& v) {
             return CompareVersion(CString(v), CString("9.7.4.0")) > 0 &&
                    CompareVersion(CString(v), CString("9.7.5.0")) <= 0;
         },
         [](CPellarkDoc& d) { d.GetCurrentSection()->m_tempoWord |= 1u << 12; }},
    };
    // Reads a document and expects no message at all. The prompt is made first so that it receives
    // whatever the load says. A failed ASSERT leaves this lambda but not the test, so the
    // comparisons after it still run.
    auto load = [](const Bytes& file, CPellarkDoc& doc) {
        RecordingPrompt prompt;
        ASSERT_TRUE(doc.ReadDocument(file.data(), file.size(), "older.plk"));
        EXPECT_TRUE(prompt.messages.empty()) << prompt.All();
    };
    // The facts of the current file as stored, before any load step.
    auto stored = [&](CPellarkDoc& doc) {
        // The second argument makes the metre a half-note one, which the tempo step needs in order
        // to show. Setting the caption mode back to 2 undoes the one change that even a current
        // file gets, so that the table's first entry can make it again.
        load(DocumentAt("9.7.5.4", 2), doc);
        doc.m_settings.m_titlePage.m_picture.m_captionPosition = 2;
    };
    // The list takes versions on and beside the boundaries. They compare as strings, so 9.2 comes
    // after 9.166.
    for (const char* v : {"7.29",    "7.3",     "7.85",    "8.0",     "8.3",     "9.166",   "9.2",
                          "9.6.5.7", "9.6.5.9", "9.6.7.5", "9.6.8.0", "9.7.0.0", "9.7.2.1", "9.7.2.2",
                          "9.7.3.0", "9.7.3.1", "9.7.4.0", "9.7.4.5", "9.7.5.0", "9.7.5.1", "9.7.5.4"}) {
        SCOPED_TRACE(v);
        CPellarkDoc older;
        load(DocumentAt(v, 2), older);
        const Bytes saved = Store(older);
        CPellarkDoc expected;
        stored(expected);
        std::string made;
        // The expected document starts as the current file and receives each change that applies
        // to v. The names are collected so that a failure shows which steps were taken into
        // account.
        for (const Change& c : changes)
            if (c.applies(v)) {
                c.make(expected);
                made += std::string(c.what) + "; ";
            }
        // Both sides are stored in the program's layout, so a field that a load changes without an
        // entry in the table appears here as a byte difference.
        EXPECT_EQ(FirstDifference(Store(expected), saved), "") << "changes made: " << made;
        // Saved once, the document is at the program's version and stays as it is.
        CPellarkDoc again;
        // A second load must find nothing left to upgrade; a step that was applied again to its
        // own result would show here.
        load(saved, again);
        EXPECT_EQ(FirstDifference(Store(again), saved), "");
    }
}

TEST(Document, VersionsCompareAsStringsAfterTheSignature)
{
    struct Case {
        const char* signature;
        const char* version;
        bool refused;
        int stavesPerPage; // 9 from the page settings when upgraded
    } cases[] = {
        {"Pellark", "10.0", false, 9}, // below "6.x" as a string: an old file
        {"Pellark", "7.25", false, 9}, {"Pellark", "7.30", false, 6},
        {"Pellark", "9.8", true, 0},   {"Pellark", "9.7.5.5", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signature) + " " + c.version);
        Bytes file = Str(c.signature);
        const Bytes rest = DocumentAt(c.version);
        // The fixture's own signature is cut off and the case's signature put in its place; the
        // rest of the file is kept as it is.
        Put(file, Bytes(rest.begin() + static_cast<long>(Str("Pellark").size()), rest.end()));
        RecordingPrompt prompt;
        CPellarkDoc doc;
        CArchive ar(file.data(), file.size());
        doc.Serialize(ar);
        EXPECT_EQ(doc.WasRefused(), c.refused);
        EXPECT_EQ(prompt.messages.size(), c.refused ? 1u : 0u);
        // A refused document still has one section, so code that asks for the current section
        // finds one.
        ASSERT_EQ(doc.m_sections.GetSize(), 1);
        // The remaining checks are for files that were read to the end.
        if (c.refused) continue;
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        EXPECT_EQ(doc.GetCurrentSection()->m_stavesPerPage, c.stavesPerPage);
    }
}

TEST(Document, NewerFileIsRefusedAndLeftAlone)
{
    TempDir dir;
    const std::string path = dir.File("newer.plk");
    Bytes file = Str("Pellark");
    Put(file, Str("9.8"));
    // Filler that is no valid settings block. The refusal must come from the version alone: the
    // test expects the update message and no message about damage.
    Put(file, Bytes(40, 0x55));
    WriteFileAtomically(path, file);
    RecordingPrompt prompt;
    CPellarkDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(prompt.messages.size(), 1u);
    // The recorded text is the caption, a bar and the message.
    EXPECT_EQ(prompt.messages[0],
              "Please update to the latest version of Corvin|This document was created with a more recent version of "
              "the program\nand cannot be read by this outdated copy.\nPlease update! ");
    EXPECT_TRUE(doc.WasRefused());
    EXPECT_EQ(doc.m_sections.GetSize(), 1); // one empty section
    // The document does not take the path of a file it refused, and the file keeps its bytes.
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
    EXPECT_EQ(ReadWholeFile(path), file);
}

TEST(Document, DamagedFilesGiveAMessageAndStayUntouched)
{
    TempDir dir;
    const Bytes good = DocumentAt("9.7.5.4");
    // Changes a letter in a class name stored in the file, so that the archive meets a class it
    // cannot create. The settings before it stay whole, which makes the failure come late in the
    // load.
    Bytes unknownClass = good;
    const auto at =
        std::search(unknownClass.begin(), unknownClass.end(), std::begin("CStaveArray"), std::end("CStaveArray") - 1);
    ASSERT_NE(at, unknownClass.end());
    *at = 'X';
    // The cases fail at different depths: at once for the empty file and the 0xFF bytes, part way
    // for the half file and the unknown class, and at the very end for the file one byte short.
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"empty", {}},
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"unknown class", unknownClass},
        {"not a document", Bytes(100, 0xFF)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = dir.File("damaged.plk");
        WriteFileAtomically(path, bytes);
        RecordingPrompt prompt;
        CPellarkDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        // Exactly one message for each file, however deep in the load the error arises.
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_NE(prompt.messages[0].find("Cannot read the document"), std::string::npos);
        EXPECT_TRUE(doc.GetPathName().empty());
        // The load fails while the file's version is in force, so this shows that the version is
        // put back on the error path as well.
        EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
        EXPECT_EQ(ReadWholeFile(path), bytes);
    }
}

TEST(Document, ASectionWithAnEmptyDefinitionPlaceIsRefused)
{
    // Found by fuzzing: the section loaded, and every later rebuild of its
    // voices failed on the missing definition.
    const std::string path = std::string(CORVIN_SOURCE_DIR) + "/fuzz/document/seeds/empty_definition_slot.plk";
    RecordingPrompt prompt;
    CPellarkDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("an instrument definition is missing"), std::string::npos);
    // The damaged section is not kept; the document is left with a single section, as after any
    // refused file here.
    EXPECT_EQ(doc.m_sections.GetSize(), 1);
}

TEST(Document, AnEmptyPlaceInTheSectionListIsDropped)
{
    // Found by fuzzing: the empty place became the current section.
    const std::string path = std::string(CORVIN_SOURCE_DIR) + "/fuzz/document/seeds/empty_section_place.plk";
    std::vector<BYTE> bytes = ReadWholeFile(path);
    // The fuzzer also damaged the signature's last letter; mend it so that
    // the section list is what gets read.
    ASSERT_GT(bytes.size(), 0x12u);
    // The signature is stored after 4 bytes of header, two bytes a letter with the low byte first.
    // The seventh letter is therefore at 4 + 2 x 6 = 16, which is 0x10, with its high byte at
    // 0x11.
    bytes[0x10] = 'k';
    bytes[0x11] = 0;
    RecordingPrompt prompt;
    CPellarkDoc doc;
    // ReadDocument takes the mended bytes from memory, so the seed file on disk is not changed.
    ASSERT_TRUE(doc.ReadDocument(bytes.data(), bytes.size(), path));
    ASSERT_GE(doc.m_sections.GetSize(), 1);
    for (const CSystemArray* s : doc.m_sections) EXPECT_NE(s, nullptr);
    EXPECT_NE(doc.GetCurrentSection(), nullptr);
}

TEST(Document, EveryTruncationAndByteChangeIsReadOrRefusedWithoutHarm)
{
    // Whatever a damaged file holds, reading it ends in a document or an
    // archive error, and the version string is the program's again.
    const Bytes good = DocumentAt("9.7.5.4");
    // Loads one damaged file into a new document. The two exceptions caught are the accepted ways
    // to fail; another type leaves the lambda and fails the test. The version is checked after
    // every load, since one that leaked would upset the loads that follow.
    auto read = [](const Bytes& file) {
        CPellarkDoc doc;
        try {
            CArchive ar(file.data(), file.size());
            doc.Serialize(ar);
        } catch (const CArchiveException&) {
        } catch (const CInvalidArgException&) {
        }
        EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
    };
    // Collects the messages of files whose damaged version string looks newer than the program's.
    // Their number is not checked.
    RecordingPrompt prompt;
    // Every length from 0 up to one byte less than the whole file.
    for (size_t n = 0; n < good.size(); ++n) read(Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    // Each byte in turn takes the values 0x00, 0x7F and 0xFF, so lengths, counts and flags are
    // tried small, large and with the top bit set. That is three loads for each byte, and the
    // running time grows with the size of the fixture.
    for (size_t i = 0; i < good.size(); ++i)
        for (BYTE value : {BYTE(0x00), BYTE(0x7F), BYTE(0xFF)}) {
            Bytes changed = good;
            changed[i] = value;
            read(changed);
        }
}

TEST(Document, OpenSaveReopenGivesIdenticalBytes)
{
    TempDir dir;
    const std::string path = dir.File("piece.plk");
    CPellarkDoc doc;
    // A path that does not exist is not an error: it opens as a new document with one section.
    ASSERT_TRUE(doc.OnOpenDocument(dir.File("missing.plk"))); // a new document with one section
    ASSERT_EQ(doc.m_sections.GetSize(), 1);
    doc.m_sections.Add(new CSystemArray);
    doc.GetCurrentSection()->m_titleBlock.m_text = CString(u"Fantasia \u00e0 4");
    // Passing true creates the chord at the cursor when there is none, which gives the section
    // some music to store.
    doc.GetCurrentInstrument()->GetChordAtCursor(true)->rhythm = 3;
    doc.m_settings.m_titleBlock.m_text = "Lute book";
    for (CSystemArray* s : doc.m_sections) s->GetDefinition(0)->SetName(CString("Lute"));
    doc.SyncSectionFormat(0);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // The bytes of the first save are read now, because the later saves go to the same path.
    const Bytes first = ReadWholeFile(path);
    CPellarkDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.m_sections.GetSize(), 2);
    EXPECT_EQ(again.GetCurrentSection()->m_titleBlock.m_text, CString(u"Fantasia \u00e0 4"));
    ASSERT_TRUE(again.OnSaveDocument(path));
    CPellarkDoc third;
    ASSERT_TRUE(third.OnOpenDocument(path));
    // Has to come before the third document saves, as that save writes over the file being
    // compared.
    const Bytes second = ReadWholeFile(path);
    ASSERT_TRUE(third.OnSaveDocument(path));
    // Loading sets the pictures' caption modes, so the file settles after
    // its first reading; from then on every save is the same.
    EXPECT_EQ(FirstDifference(ReadWholeFile(path), second), "");
    // Against the first save only the size is compared, since the caption modes set by loading
    // change values but not lengths.
    EXPECT_EQ(second.size(), first.size());
}

TEST(Document, FailedSaveLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.File("keep.plk");
    WriteFileAtomically(path, std::vector<BYTE>{1, 2, 3});
    RecordingPrompt prompt;
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    // A disk that takes no more than 100 bytes: the write fails part way.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 100;
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write returns an error instead, and that is the case under test. It must
    // be ignored before the limit is set.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept in a variable and checked after the limit and the signal handler are
    // restored, so that the test's own output is not cut by the limit.
    const bool saved = doc.OnSaveDocument(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("Cannot save the document"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(path), (std::vector<BYTE>{1, 2, 3}));
    // The folder must hold the old file and nothing else.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 1); // no temporary file left behind
    EXPECT_TRUE(doc.GetPathName().empty());
}

// Walks from the document down to the chord at the cursor. A cursor with no chord under it gives
// null, while a current system outside the section throws. With one chord in the voice, column 0
// has a chord and columns 1 and -1 have none.
TEST(Document, CurrentChainAndSectionSwitch)
{
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.Add(new CSystemArray);
    EXPECT_EQ(doc.GetCurrentChord(), nullptr);
    doc.GetCurrentInstrument()->GetChordAtCursor(true);
    EXPECT_NE(doc.GetCurrentChord(), nullptr);
    doc.GetCurrentStave()->m_cursor.x = 1;
    EXPECT_EQ(doc.GetCurrentChord(), nullptr);
    doc.GetCurrentStave()->m_cursor.x = -1;
    EXPECT_EQ(doc.GetCurrentChord(), nullptr);
    // Puts one snapshot on each list, so that the switches below can show whether they empty them.
    CSystemArray().PushUndo(doc.m_undo);
    CSystemArray().PushUndo(doc.m_redo);
    // Choosing the section that is already current keeps the undo list.
    EXPECT_EQ(doc.SetCurrentSection(0), 0);
    EXPECT_EQ(doc.m_undo.GetSize(), 1);
    // With two sections, index 2 is out of range: the call changes nothing and returns the section
    // still current.
    EXPECT_EQ(doc.SetCurrentSection(2), 0);
    // A real switch empties both lists, so the snapshots of one section cannot be undone into
    // another.
    EXPECT_EQ(doc.SetCurrentSection(1), 1);
    EXPECT_EQ(doc.m_undo.GetSize(), 0);
    EXPECT_EQ(doc.m_redo.GetSize(), 0);
    doc.GetCurrentSection()->m_currentSystem = 99;
    EXPECT_THROW(doc.GetCurrentSystem(), CInvalidArgException);
    // The redo list is given a smaller depth than the undo list: 5 gives 2.
    CPellarkDoc odd(5);
    EXPECT_EQ(odd.m_undo.m_capacity, 5);
    EXPECT_EQ(odd.m_redo.m_capacity, 2);
}

TEST(Templates, NamesRoundTripAndDamage)
{
    EXPECT_EQ(CPellarkDoc::TemplateFileName("strings"), "strings.pkt");
    EXPECT_EQ(CPellarkDoc::TemplateFileName("strings.pkt"), "strings.pkt");
    // The suffix is matched with its case, so a name in capitals gets a second one.
    EXPECT_EQ(CPellarkDoc::TemplateFileName("strings.PKT"), "strings.PKT.pkt");
    TempDir dir;
    const std::string path = dir.File("t.pkt");
    CPellarkDoc doc;
    doc.m_settings.m_pageSettings.m_systemsPerPage = 5;
    CSystemArray section;
    section.m_titleBlock.m_text = "Section title";
    section.m_authorBlock.m_text = "Section author";
    // With false as its first argument SaveTemplate writes the file; with true it reads one into
    // the section passed.
    ASSERT_TRUE(doc.SaveTemplate(false, path, section));
    const Bytes bytes = ReadWholeFile(path);
    // The file starts with a string header whose last byte is the length: "PellarkTemplate" has 15
    // characters.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xFF, 0xFE, 0xFF, 15}));

    CPellarkDoc other;
    ASSERT_TRUE(other.LoadTemplate(path));
    ASSERT_EQ(other.m_sections.GetSize(), 1);
    EXPECT_EQ(other.m_sections.GetAt(0)->m_titleBlock.m_text, "Section title");
    EXPECT_EQ(other.m_sections.GetAt(0)->m_authorBlock.m_text, "Section author");
    EXPECT_EQ(other.m_settings.m_pageSettings.m_systemsPerPage, 5);
    EXPECT_EQ(other.m_sections.GetAt(0)->m_definitions.GetSize(), 1);

    // The first third of the file holds the start of a valid template, so the failure comes after
    // the signature has been accepted.
    WriteFileAtomically(path, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 3)));
    RecordingPrompt prompt;
    EXPECT_FALSE(other.LoadTemplate(path));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"|Unable to load template"}));
    // The one section is that of the earlier load; the failed load neither removes it nor adds
    // another.
    EXPECT_EQ(other.m_sections.GetSize(), 1);
    EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
    EXPECT_FALSE(other.LoadTemplate(dir.File("none.pkt")));
}

TEST(Templates, FailedOrNewerTemplateLeavesTheSettingsAsTheyWere)
{
    TempDir dir;
    const std::string path = dir.File("t.pkt");
    CPellarkDoc doc;
    doc.m_settings.m_pageSettings.m_systemsPerPage = 5;
    doc.m_settings.m_titleBlock.m_text = "From the template";
    CSystemArray section;
    ASSERT_TRUE(doc.SaveTemplate(false, path, section));
    const Bytes bytes = ReadWholeFile(path);
    // Signature and version as written: 4 + 2 x 15 and 4 + 2 x 7 bytes.
    ASSERT_EQ(Bytes(bytes.begin(), bytes.begin() + 52), [] {
        Bytes b = Str("PellarkTemplate");
        Put(b, Str("9.7.5.4"));
        return b;
    }());

    // Swaps the 52 bytes of signature and version for the same signature with version 9.8 and
    // keeps the rest, so the version is the one reason to refuse it.
    Bytes newer = Str("PellarkTemplate");
    Put(newer, Str("9.8"));
    Put(newer, Bytes(bytes.begin() + 52, bytes.end()));
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        // The settings block is whole; the section ends early.
        {"truncated section", Bytes(bytes.begin(), bytes.end() - 2), "|Unable to load template"},
        {"newer", newer,
         "Please update to the latest version of Corvin|This document was created with a more recent version of the "
         "program\nand cannot be read by this outdated copy.\nPlease update! "},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomically(path, c.file);
        CPellarkDoc other;
        // A section that must still be alone after the failed load.
        other.m_sections.Add(new CSystemArray);
        RecordingPrompt prompt;
        EXPECT_FALSE(other.LoadTemplate(path));
        EXPECT_EQ(prompt.messages, (std::vector<std::string>{c.message}));
        EXPECT_EQ(other.m_sections.GetSize(), 1);
        // The file holds 5 and "From the template", and in the truncated case the settings have
        // been read in full before the error. Finding the defaults 8 and "" shows that settings
        // are taken over only once the whole file has been read.
        EXPECT_EQ(other.m_settings.m_pageSettings.m_systemsPerPage, 8);
        EXPECT_EQ(other.m_settings.m_titleBlock.m_text, "");
        EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
    }
}

TEST(Templates, ChosenFromTheListReadIntoTheCallersSectionOnlyWhenWhole)
{
    TempDir dir;
    const std::string path = dir.File("lute.pkt");
    CPellarkDoc doc;
    doc.m_settings.m_pageSettings.m_systemsPerPage = 5;
    CSystemArray section;
    section.m_titleBlock.m_text = "Section title";
    section.GetDefinition(0)->SetName(CString("Lute"));
    // The second instrument lets the test tell the template's two definitions from the target's
    // one.
    section.AddInstrument(new CInstrumentDlg);
    ASSERT_TRUE(doc.SaveTemplate(false, path, section));
    const Bytes bytes = ReadWholeFile(path);

    CPellarkDoc other;
    CSystemArray target;
    target.m_titleBlock.m_text = "Before";
    {
        RecordingPrompt prompt;
        // A template missing from the list gives false and no message, unlike the damaged one
        // below.
        EXPECT_FALSE(other.SaveTemplate(true, dir.File("none.pkt"), target)); // silently
        EXPECT_TRUE(prompt.messages.empty());
        // Three bytes short, so nearly the whole template is read before it fails.
        WriteFileAtomically(path, Bytes(bytes.begin(), bytes.end() - 3));
        EXPECT_FALSE(other.SaveTemplate(true, path, target));
        EXPECT_EQ(prompt.messages, (std::vector<std::string>{"|Unable to load template"}));
    }
    // The caller's section and the document's settings are unchanged by both failures; a section
    // half filled from the file would show here.
    EXPECT_EQ(target.m_titleBlock.m_text, "Before");
    EXPECT_EQ(target.m_definitions.GetSize(), 1);
    EXPECT_EQ(other.m_settings.m_pageSettings.m_systemsPerPage, 8);

    WriteFileAtomically(path, bytes);
    ASSERT_TRUE(other.SaveTemplate(true, path, target));
    EXPECT_EQ(target.m_titleBlock.m_text, "Section title");
    ASSERT_EQ(target.m_definitions.GetSize(), 2);
    EXPECT_EQ(target.GetDefinition(0)->GetName(), "Lute");
    // The system's second part must point to the target's own second definition. A pointer to the
    // definition of some other section would fail this comparison.
    EXPECT_EQ(target.GetAt(0)->GetAt(1)->m_definition, target.GetDefinition(1));
    EXPECT_EQ(other.m_settings.m_pageSettings.m_systemsPerPage, 5);
    EXPECT_EQ(other.m_sections.GetSize(), 0); // nothing appended
    EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
}

// The folder does not exist, so the file cannot be created. The message names the full path, and
// the save does not make the folder.
TEST(Templates, ASaveThatCannotBeWrittenSaysWhy)
{
    TempDir dir;
    CPellarkDoc doc;
    CSystemArray section;
    RecordingPrompt prompt;
    EXPECT_FALSE(doc.SaveTemplate(false, dir.File("no-folder/t.pkt"), section));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("Cannot save the template " + dir.File("no-folder/t.pkt")), std::string::npos)
        << prompt.messages[0];
    EXPECT_FALSE(fs::exists(dir.File("no-folder")));
}

// A document that goes away clears the active page settings if they are its own, since the pointer
// would otherwise outlive them. It leaves those of another document alone, which is what the
// second block checks.
TEST(Document, ClosedDocumentLeavesNoActivePageSettings)
{
    CPellarkDoc kept;
    {
        CPellarkDoc closed;
        SetActivePageSettings(&closed.m_settings.m_pageSettings);
    }
    EXPECT_EQ(GetActivePageSettings(), nullptr);
    EXPECT_EQ(ActiveZoom(), 100);
    // Another document's settings stay active.
    SetActivePageSettings(&kept.m_settings.m_pageSettings);
    {
        CPellarkDoc other;
    }
    EXPECT_EQ(GetActivePageSettings(), &kept.m_settings.m_pageSettings);
    SetActivePageSettings(nullptr);
}

// A depth lowered below the snapshots held keeps only the newest of them.
TEST(Document, LoweredUndoDepthDropsTheOldestSnapshots)
{
    // One section serves for every snapshot. Its title changes between the pushes, which shows
    // that each snapshot keeps its own copy.
    CSystemArray section;
    CUndoSectionArray list(6);
    for (int i = 0; i < 6; ++i) {
        section.m_titleBlock.m_text = CString(std::to_string(i).c_str());
        ASSERT_TRUE(section.PushUndo(list));
    }
    ASSERT_EQ(list.GetSize(), 6);
    // Lowering the depth does not shorten the list by itself; the next push does. Of the six held
    // and the one pushed, two stay: "newest" at index 0 and "5", the last of the loop, at index 1.
    list.m_capacity = 2;
    section.m_titleBlock.m_text = "newest";
    ASSERT_TRUE(section.PushUndo(list));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0)->m_titleBlock.m_text, CString("newest"));
    EXPECT_EQ(list.GetAt(1)->m_titleBlock.m_text, CString("5"));
}

// A depth below zero is taken as 0 for both lists.
TEST(Document, NegativeUndoDepthKeepsNoSnapshot)
{
    CPellarkDoc doc(-4);
    EXPECT_EQ(doc.m_undo.m_capacity, 0);
    EXPECT_EQ(doc.m_redo.m_capacity, 0);
}

} // namespace

namespace {

TEST(DocumentCommands, RecalculationAndSectionTemplate)
{
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    doc.GetCurrentSection()->GetDefinition(0)->SetName(CString("Lute"));
    // A command that finds nothing to do must not mark the document as modified.
    doc.FormatAlterations(); // nothing to change in an empty section
    EXPECT_FALSE(doc.IsModified());
    // Recalculation marks the document as modified even when the section has no notes, unlike the
    // call above.
    doc.RecalculateNotation();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetCurrentSection()->GetDefinition(0)->m_voice1.IsEmpty());
    doc.RecalculateNotationForAllInstruments();

    TempDir dir;
    doc.GetCurrentSection()->m_titleBlock.m_text = "Galliard";
    // The name is given without a suffix, and the load below finds the file as "frame.pkt".
    ASSERT_TRUE(doc.SaveSectionAsTemplate(dir.File("frame")));
    CPellarkDoc other;
    ASSERT_TRUE(other.LoadTemplate(dir.File("frame.pkt")));
    CSystemArray& t = *other.m_sections.GetAt(0);
    // The template keeps the instrument but not the title "Galliard": title and author are
    // replaced by fixed texts. The number of systems is the section's staves per page, not the
    // number it had.
    EXPECT_EQ(t.m_titleBlock.m_text, "Section title");
    EXPECT_EQ(t.m_authorBlock.m_text, "Section author");
    EXPECT_EQ(t.GetDefinition(0)->GetName(), "Lute");
    EXPECT_EQ(t.GetSize(), doc.GetCurrentSection()->m_stavesPerPage);
}

} // namespace

namespace {

// A key change to count accidentals (flats or sharps) in the middle of a voice.
struct KeyChangeCase {
    // Number of accidentals in the key before the change; the flag after it tells flats from
    // sharps. A count of 0 is C.
    int fromCount;
    bool fromFlats;
    int toCount;
    bool toFlats;
    // The same pitch is written before and after the change, so a difference in step can come only
    // from the key.
    int pitch;
    int stepBefore, stepAfter; // 0 = C .. 6 = B
};

class NotationAfterAKeyChange : public ::testing::TestWithParam<KeyChangeCase> {};

// Builds a note, a bar line with a key change and the same note again in both voices, then runs
// each command on a new document. Pitch 66 in C must be written as F sharp, step 3; after a change
// to five flats it must be G flat, step 4. The second voice has its own key change, so a key
// carried over from the end of the first would give a wrong step at its start.
TEST_P(NotationAfterAKeyChange, FollowsTheKeyInForceInEachVoice)
{
    const KeyChangeCase& k = GetParam();
    // Both commands must give the same steps; the text names the one that failed.
    const std::vector<std::pair<const char*, void (CPellarkDoc::*)()>> commands = {
        {"recalculate notation", &CPellarkDoc::RecalculateNotation},
        {"recalculate for all instruments", &CPellarkDoc::RecalculateNotationForAllInstruments}};
    for (const auto& [what, command] : commands) {
        CPellarkDoc doc;
        doc.m_sections.Add(new CSystemArray);
        CSystemArray& s = *doc.GetCurrentSection();
        s.m_key.Set(k.fromCount, k.fromFlats);
        CInstrumentDlg& d = *s.GetDefinition(0);
        // The definition has a key of its own beside the section's. Both start with the same key,
        // and the last check shows that the change inside the music did not write to the
        // definition.
        d.m_key.Set(k.fromCount, k.fromFlats);
        CInstrument& part = *s.GetAt(0)->GetAt(0);
        std::vector<nChord*> notes;
        for (nChordArray* voice : {&part.m_voice1, &part.m_voice2}) {
            for (int half = 0; half < 2; ++half) {
                if (half == 1) {
                    auto* bar = new nChord;
                    bar->flags = 1 | 8; // a bar line that changes the key
                    // The key is packed in the event's last number: 256, plus the count, plus 16
                    // for sharps. Five flats give 261 and five sharps 277.
                    bar->events.Add(
                        new CMetaEvent(MetaType::ClefChange, CString(), 0, 0, 256 + k.toCount + (k.toFlats ? 0 : 16)));
                    voice->Add(bar);
                }
                auto* c = new nChord;
                c->rhythm = 3;
                c->notes.SetNote(k.pitch, 0, 0, false);
                voice->Add(c);
                // Keeps a pointer to the note in the voice. It is read again after the command, so
                // the command has to change the chords in place.
                notes.push_back(c);
            }
        }
        (doc.*command)();
        std::vector<int> steps;
        for (const nChord* c : notes) {
            ASSERT_EQ(c->notes.GetSize(), 1) << what;
            // A staff pitch counts seven steps to the octave, so the remainder is the letter, with
            // 0 for C.
            steps.push_back(c->notes[0]->staffPitch % 7);
        }
        EXPECT_EQ(steps, (std::vector<int>{k.stepBefore, k.stepAfter, k.stepBefore, k.stepAfter})) << what;
        // The definition keeps its own key.
        EXPECT_EQ(d.m_key.GetCount(), k.fromCount) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, NotationAfterAKeyChange,
                         ::testing::Values(KeyChangeCase{0, false, 5, true, 66, 3, 4},   // C to D flat: F sharp, G flat
                                           KeyChangeCase{1, true, 5, false, 70, 6, 5},   // F to B: B flat, A sharp
                                           KeyChangeCase{3, true, 4, false, 68, 5, 4},   // E flat to E: A flat, G sharp
                                           KeyChangeCase{5, true, 3, false, 73, 1, 0})); // D flat to A: D flat, C sharp

} // namespace

namespace {

// A clef change names the part and staff it was inserted on, whether or not
// the system was ever drawn.
TEST(DocumentCommands, AClefChangeNamesItsPartAndStaffBeforeAnyDrawing)
{
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    CSystemArray& s = *doc.GetCurrentSection();
    // The new instrument becomes the second part, index 1, beside the one a new section starts
    // with.
    CInstrumentDlg* second = AddInstrumentToSection(s, new CInstrumentDlg);
    ASSERT_NE(second, nullptr);
    second->AddStaff();
    // The staff was added to the definition; this call brings it into the section's systems.
    // Without it the part would not have the second staff that is chosen below.
    ApplyInstrumentDefinition(s, *second, 1);
    CStaveArray& system = *s.GetAt(0);
    ASSERT_EQ(system.GetSize(), 2);
    ASSERT_EQ(system.GetAt(1)->GetSize(), 2);
    system.m_currentPart = 1;
    system.GetAt(1)->m_currentStaff = 1;
    // Stands in for the dialog and accepts without changing the event. The editor is shared by the
    // whole process, so it is taken away again after the insertion.
    SetMetaEventEditor([](CMetaEvent&, int) { return 1; }); // the clef dialog accepted
    doc.InsertEventChord(MetaType::ClefChange);
    SetMetaEventEditor(nullptr);
    const nChord* made = nullptr;
    // Every voice of the part is searched, as the test does not depend on which one the event went
    // to.
    for (const nChordArray* voice : system.GetAt(1)->m_voices.voices)
        for (const nChord* c : *voice)
            if (c && c->events.FindType(MetaType::ClefChange)) made = c;
    ASSERT_NE(made, nullptr);
    // Part 1 and staff 1, both counted from 0, are held in separate bytes: 0x100 + 1. As both are
    // 1, this value does not show which byte is which.
    EXPECT_EQ(made->rhythm, 0x101) << "the second part's second staff";
}

} // namespace

namespace {

// The counts a staff stores and the caret reads (its lines, its cursor rows
// and its columns) follow the music after loading, an import and an edit,
// with no page drawn: a staff of six courses on six lines, or staff
// notation's five lines and seventeen rows; one column more than the slots
// of the voice it shows.
TEST(StaffCounts, TheModelKeepsThemAfterLoadingAnImportAndAnEdit)
{
    // One way in which the counts must be brought up to date. Each is run on a new document.
    struct Step {
        const char* name;
        std::function<void(CPellarkDoc&, CSystemArray&)> run;
    };
    const Step steps[] = {
        {"load", [](CPellarkDoc&, CSystemArray& s) { ASSERT_TRUE(s.FixUpAfterLoad()); }},
        {"import", [](CPellarkDoc&, CSystemArray& s) { s.LayOutImported(0, 3); }},
        {"edit",
         [](CPellarkDoc& doc, CSystemArray& s) {
             // The chord goes into the second system, so the update has to reach further than the
             // first one.
             nChordArray& voice = s.GetAt(1)->GetAt(0)->m_voice1;
             voice.Add(tabfix::Chord(s.GetDefinition(0)->m_tab, 4, {{2, 1}}));
             doc.SetModifiedAndUpdate(0);
         }},
    };
    for (const Step& step : steps) {
        CPellarkDoc doc;
        auto* s = new CSystemArray;
        // One instrument with two staves, the first in tablature and the second in staff notation,
        // so that both rules are checked in every system.
        CInstrumentDlg* d = tabfix::Instrument(1, 6, {64, 59, 55, 50, 45, 40, 38, 36}, "Guitar");
        d->GetStaff(0)->m_tablature = 1;
        d->AddStaff()->m_tablature = 0;
        const CTabInstrument& tab = d->m_tab;
        tabfix::Build(*s, d,
                      {{tabfix::Chord(tab, 4, {{0, 0}}), tabfix::Chord(tab, 4, {{7, 0}}), tabfix::Bar(0)},
                       {tabfix::Chord(tab, 4, {{1, 2}}), tabfix::Bar(0)}});
        // The document's own sections go first, and the current index is set only after the new
        // one is in the list.
        doc.m_sections.RemoveAll();
        doc.m_sections.Add(s);
        doc.m_sections.m_current = 0;
        ASSERT_TRUE(s->FixUpAfterLoad());
        // Counts as a file of another program may hold them.
        for (CStaveArray* system : *s)
            for (CInstrument* part : *system)
                for (CClef* staff : *part) {
                    // Wrong values are put in after the first fix-up, so only the step under test
                    // can put them right.
                    staff->m_staffLines = 2;
                    staff->m_cursorLines = 3;
                    staff->m_columnCount = 99;
                }
        step.run(doc, *s);
        // Records which kinds of staff the loops met. Without it the test would also pass if one
        // kind were missing from the section.
        bool kinds[2] = {false, false};
        for (CStaveArray* system : *s)
            for (const CInstrument* part : *system) {
                for (const CClef* staff : *part) {
                    const bool tablature = staff->IsTablature();
                    kinds[tablature ? 1 : 0] = true;
                    EXPECT_EQ(staff->m_staffLines, tablature ? 6 : 5) << step.name;
                    // Tablature has two cursor rows more than its six lines.
                    EXPECT_EQ(staff->m_cursorLines, tablature ? 8 : 17) << step.name;
                    // The extra column gives the cursor a place after the last slot: three slots
                    // give four columns.
                    EXPECT_EQ(staff->m_columnCount, part->m_voice1.GetSize() + 1) << step.name;
                }
            }
        EXPECT_TRUE(kinds[0] && kinds[1]) << step.name << ": both kinds of staff";
    }
}

// Every staff's three counts, section by section.
std::vector<std::array<int, 3>> AllStaffCounts(const CPellarkDoc& doc)
{
    // The counts are listed by section, system, part and staff, so two lists from the same
    // document can be compared place by place. A staff added or removed also shows, as a different
    // length.
    std::vector<std::array<int, 3>> counts;
    for (const CSystemArray* section : doc.m_sections)
        for (const CStaveArray* system : *section)
            for (const CInstrument* part : *system)
                for (const CClef* staff : *part)
                    counts.push_back({staff->m_staffLines, staff->m_cursorLines, staff->m_columnCount});
    return counts;
}

// Answers yes to every question while it exists. Its destructor sets the prompt to null and does
// not bring back an earlier one, so it should not be used inside the life of another prompt.
class AnsweringYes : public IPrompt {
public:
    AnsweringYes() { SetPrompt(this); }
    ~AnsweringYes() override { SetPrompt(nullptr); }
    int MessageBox(const CString&, const CString&, int) override { return kAnswerYes; }
};

// The views' update settles the section an edit changed; edits that change
// other sections, and sections added, leave every staff of the document with
// the counts a settle of every section gives.
TEST(StaffCounts, AfterAnEditEverySectionHoldsTheCountsOfAFullSettle)
{
    // Adds a chord to the second system of the current section and runs the normal update after an
    // edit. That system's column count must grow by one.
    const auto lastSystemGrows = [](CPellarkDoc& doc) {
        CSystemArray& s = *doc.GetCurrentSection();
        s.GetAt(1)->GetAt(0)->m_voice1.Add(tabfix::Chord(s.GetDefinition(0)->m_tab, 4, {{2, 1}}));
        doc.SetModifiedAndUpdate(0);
    };
    struct Step {
        const char* name;
        std::function<void(CPellarkDoc&)> run;
    };
    const Step steps[] = {
        {"an edit of the first section", lastSystemGrows},
        {"an edit of the last section",
         [&](CPellarkDoc& doc) {
             // Index 3 is the last of the four sections, so an update that settled only the first
             // would fail.
             doc.m_sections.m_current = 3;
             lastSystemGrows(doc);
         }},
        {"the second of two edits undone",
         [&](CPellarkDoc& doc) {
             // The snapshot is taken between the two edits, so undoing removes the second and
             // keeps the first. The counts therefore still differ from those at the start, as the
             // check after each step requires.
             lastSystemGrows(doc);
             doc.PushUndo();
             lastSystemGrows(doc);
             doc.OnEditUndo();
             doc.UpdateAllViews(nullptr);
         }},
        {"every section given the current instrument, now percussion",
         [](CPellarkDoc& doc) {
             // Changing the style touches the definition alone; the command then has to carry it
             // to every section and settle the counts there.
             doc.GetCurrentSection()->GetDefinition(0)->m_tab.m_style = CTabInstrument::stylePercussion;
             doc.ApplyInstrumentToAllSections();
         }},
        {"a section pasted in the layout of the current one, percussion",
         [](CPellarkDoc& doc) {
             doc.GetCurrentSection()->GetDefinition(0)->m_tab.m_style = CTabInstrument::stylePercussion;
             // Settles the current section as percussion before another one is copied, so that the
             // later update has only the pasted section to bring in line.
             doc.UpdateAllViews(nullptr);
             doc.m_sections.m_current = 2;
             CUndoSectionArray buffer(4);
             doc.OnCopySection(buffer);
             doc.m_sections.m_current = 0;
             // Must exist before the paste, which asks a question; yes makes the pasted section
             // take the layout of the current one.
             AnsweringYes yes;
             doc.OnPasteSection(buffer);
             doc.UpdateAllViews(nullptr);
         }},
        {"the layout of a percussion template given to every section",
         [](CPellarkDoc& doc) {
             TempDir dir;
             // A second document writes the template, so the one under test knows the percussion
             // layout only from the file.
             CPellarkDoc maker;
             CSystemArray section;
             section.GetDefinition(0)->m_tab.m_style = CTabInstrument::stylePercussion;
             ASSERT_TRUE(maker.SaveTemplate(false, dir.File("drums.pkt"), section));
             ASSERT_TRUE(doc.ApplyTemplateFormat(dir.File("drums.pkt")));
         }},
        {"a section added after the last update",
         [](CPellarkDoc& doc) {
             auto* s = new CSystemArray;
             CInstrumentDlg* d = tabfix::Instrument(1, 6, {64, 59, 55, 50, 45, 40}, "Guitar");
             tabfix::Build(*s, d, {{tabfix::Chord(d->m_tab, 4, {{0, 0}})}});
             // A wrong count in a section that no edit has touched. The update has to find that
             // the section is new and settle it, though it is not the current one.
             s->GetAt(0)->GetAt(0)->GetAt(0)->m_columnCount = 99;
             doc.m_sections.Add(s);
             doc.UpdateAllViews(nullptr);
         }},
    };
    for (const Step& step : steps) {
        CPellarkDoc doc;
        doc.m_sections.RemoveAll();
        // Four sections whose second systems differ in length: section k has k + 1 chords and a
        // bar line. For k = 3 that is five slots and six columns, so counts taken from the wrong
        // section do not match.
        for (int k = 0; k < 4; ++k) {
            auto* s = new CSystemArray;
            CInstrumentDlg* d = tabfix::Instrument(1, 6, {64, 59, 55, 50, 45, 40, 38, 36}, "Guitar");
            d->GetStaff(0)->m_tablature = 1;
            d->AddStaff()->m_tablature = 0;
            const CTabInstrument& tab = d->m_tab;
            std::vector<nChord*> second;
            for (int c = 0; c <= k; ++c) second.push_back(tabfix::Chord(tab, 4, {{c % 6, 2}}));
            second.push_back(tabfix::Bar(0));
            tabfix::Build(*s, d, {{tabfix::Chord(tab, 4, {{0, 0}}), tabfix::Bar(0)}, second});
            ASSERT_TRUE(s->FixUpAfterLoad());
            doc.m_sections.Add(s);
        }
        doc.m_sections.m_current = 0;
        // Taken after the fix-up, when the counts are already right, so any difference later comes
        // from the step.
        const auto before = AllStaffCounts(doc);
        step.run(doc);
        const auto after = AllStaffCounts(doc);
        // A step that changed nothing would pass the last check without testing anything.
        EXPECT_NE(after, before) << step.name << ": the step changes some count";
        // Settles every section in full to get the reference. The counts left by the step were
        // saved before this, since the settle writes over them.
        for (CSystemArray* s : doc.m_sections) SettleStaffCounts(*s);
        EXPECT_EQ(after, AllStaffCounts(doc)) << step.name;
    }
}

} // namespace
