/*
 * Runs the document library against real files in a scratch folder: group files, saved documents,
 * contents tables, web packages and zip archives are written, then read back or handed to outside
 * tools. A test makes its TempDir first, and where message boxes may come up it also installs an
 * AnsweringPrompt, which is the program's prompt while it lives. MakeDocument supplies saved
 * documents, and the Database fixture adds a root, a group folder and a recycler that records
 * paths instead of deleting. XML results are read through XPath, which needs xmllint on the
 * machine, and archives are tested with unzip.
 */
#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "library/ContentsTable.h"
#include "library/CorvinDatabase.h"
#include "library/DocumentFinder.h"
#include "library/DocumentGroup.h"
#include "library/WebExport.h"
#include "library/ZipWriterApi.h"
#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"
#include "support/XmlLint.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace library;

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

// The process id and the test name keep parallel runs apart. The name is taken from the running
// test, so this can't be made outside one, and a second TempDir in the same test would be the same
// folder and empty it.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("corvin-library-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir()
    {
        // Leftovers of an earlier run with the same process id would spoil tests that list files
        // or expect a name to be free. Removing a path that isn't there is no error.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// Answers every message box with a fixed answer and keeps the texts.
class AnsweringPrompt : public IPrompt {
public:
    // Installs itself for the whole program. A second one simply takes over, and the destructor
    // sets no prompt at all rather than the one before, so an outer prompt is not back in force
    // after an inner one ends.
    explicit AnsweringPrompt(int answer = kAnswerOk) : m_answer(answer) { SetPrompt(this); }
    ~AnsweringPrompt() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int) override
    {
        // The text is kept before the answer is given, so the size of messages is the number of
        // boxes shown so far.
        messages.push_back(text.ToUtf8());
        return m_answer;
    }
    std::vector<std::string> messages;

private:
    int m_answer;
};

// What xmllint's XPath gives for the file, without its line end.
std::string XPath(const std::string& file, const std::string& expression)
{
    // Both arguments are quoted for the shell, since the expressions hold brackets, quotes and
    // spaces.
    std::string out =
        fixtures::RunCommand("xmllint --xpath " + fixtures::ShellQuote(expression) + " " + fixtures::ShellQuote(file))
            .out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// A saved document with a title, an author and sections of the given titles.
std::string MakeDocument(const std::string& path, const std::string& title, const std::vector<std::string>& sections)
{
    CPellarkDoc doc;
    doc.m_settings.m_title = CString::FromUtf8(title);
    doc.m_settings.m_titleBlock.m_text = CString::FromUtf8(title);
    doc.m_settings.m_authorBlock.m_text = u"Anon.";
    for (size_t i = 0; i < sections.size(); ++i) {
        // A new document may already hold sections. Those are filled first and a section is added
        // where the index goes past them, so the titles keep their order without an untitled
        // section in front.
        if (i >= static_cast<size_t>(doc.m_sections.GetSize())) doc.m_sections.Add(new CSystemArray);
        doc.m_sections.GetAt(static_cast<int>(i))->m_titleBlock.m_text = CString::FromUtf8(sections[i]);
    }
    // Tests name folders that don't exist yet, such as Collections/Lute, and saving needs them in
    // place.
    fs::create_directories(fs::path(path).parent_path());
    // EXPECT and not ASSERT, because gtest's ASSERT can't be used in a function that returns a
    // value. The path comes back even when saving failed.
    EXPECT_TRUE(doc.OnSaveDocument(path)) << path;
    return path;
}

TEST(RoamingPaths, ResolveAndMakeAgainstTheRoot)
{
    struct Case {
        const char* stored;
        const char* root;
        const char* resolved;
    } cases[] = {
        {"ROAMINGDIR/Collections/Lute/a.plk", "/home/u/CorvinFiles", "/home/u/CorvinFiles/Collections/Lute/a.plk"},
        {"ROAMINGDIR\\Collections\\Lute\\a.plk", "/home/u/CorvinFiles/", "/home/u/CorvinFiles/Collections/Lute/a.plk"},
        {"ROAMINGDIR", "/r", "/r"},
        {"/elsewhere/b.plk", "/r", "/elsewhere/b.plk"},
    };
    // The cases cover backslashes turned into slashes, a root that ends in a slash without
    // doubling it, the bare marker giving the root itself, and a path without the marker passing
    // unchanged.
    for (const Case& c : cases) EXPECT_EQ(ResolveRoamingPath(c.stored, c.root), c.resolved) << c.stored;
    EXPECT_EQ(MakeRoamingPath("/home/u/CorvinFiles/Collections/a.plk", "/home/u/CorvinFiles"),
              "ROAMINGDIR/Collections/a.plk");
    // A folder whose name only begins like the root is not under it.
    EXPECT_EQ(MakeRoamingPath("/home/u/CorvinFiles2/a.plk", "/home/u/CorvinFiles"), "/home/u/CorvinFiles2/a.plk");
    // With an empty root nothing counts as under it. A plain prefix test would match here, as
    // every string begins with the empty one.
    EXPECT_EQ(MakeRoamingPath("/x/a.plk", ""), "/x/a.plk");
}

TEST(GroupFile, ComesBackAsWrittenWithAwkwardTexts)
{
    TempDir dir;
    DocumentGroup g;
    // The group file is text with a record to a line and tabs between fields, so a raw tab, line
    // break or backslash in a title would split or change the record unless it is escaped on
    // writing and undone on reading.
    g.title = "Lute\tbooks \\ and\nmore";
    g.folder = "ROAMINGDIR/Collections/Lute";
    g.page = "ROAMINGDIR/Collections/Lute/index.html";
    g.documents.push_back(
        {"ROAMINGDIR/Collections/Lute/a.plk", "Fantasia", "Dowland", {{"Preludio", "", 0}, {"Gagliarda", "Anon.", 3}}});
    // A document with empty texts and no sections must still come back as the second entry, at its
    // own path.
    g.documents.push_back({"/abs/b.plk", "", "", {}});
    std::string error;
    ASSERT_TRUE(WriteGroupFile(dir.File("g.cvdb"), g, &error)) << error;
    DocumentGroup back;
    ASSERT_TRUE(ReadGroupFile(dir.File("g.cvdb"), back, &error)) << error;
    EXPECT_EQ(back.title, g.title);
    EXPECT_EQ(back.folder, g.folder);
    EXPECT_EQ(back.page, g.page);
    // The sizes are asserted before anything is indexed, so a short result ends the test rather
    // than reading past the end.
    ASSERT_EQ(back.documents.size(), 2u);
    EXPECT_EQ(back.documents[0].title, "Fantasia");
    ASSERT_EQ(back.documents[0].sections.size(), 2u);
    EXPECT_EQ(back.documents[0].sections[1].title, "Gagliarda");
    EXPECT_EQ(back.documents[0].sections[1].firstPage, 3);
    EXPECT_EQ(back.documents[1].path, "/abs/b.plk");
}

TEST(GroupFile, RefusesWhatIsNotAGroupAndLeavesItAlone)
{
    TempDir dir;
    std::string error;
    DocumentGroup g;
    EXPECT_FALSE(ReadGroupFile(dir.File("missing.cvdb"), g, &error));
    EXPECT_NE(error.find("missing.cvdb"), std::string::npos);
    const std::string other = dir.File("other.cvdb");
    // The first line is not the group heading, so the file is refused as foreign.
    std::ofstream(other) << "PK\x03\x04 something else";
    EXPECT_FALSE(ReadGroupFile(other, g, &error));
    EXPECT_EQ(error, other + ": not a document group file");
    const std::string damaged = dir.File("damaged.cvdb");
    // Heading and title are good and the third line is no known record. That gives the other
    // message, damaged, so the two kinds of failure can be told apart.
    std::ofstream(damaged) << "CorvinTab document group 1\ntitle\tT\nwhat is this\n";
    EXPECT_FALSE(ReadGroupFile(damaged, g, &error));
    EXPECT_EQ(error, damaged + ": the group file is damaged");
    EXPECT_EQ(g.title, "T"); // what could be read is kept
}

class Database : public ::testing::Test {
protected:
    // The order of these members matters: root and groups are built from dir, and db from both,
    // and members are initialised in the order they are declared.
    TempDir dir;
    std::string root = dir.File("CorvinFiles");
    std::string groups = dir.File("CorvinFiles/XML");
    CCorvinDatabase db{root, groups};
    std::vector<std::string> recycled;
    void SetUp() override
    {
        // Stands in for the trash: it notes the path and reports success, but the file stays on
        // disk.
        db.SetRecycler([this](const std::string& p) {
            recycled.push_back(p);
            return true;
        });
    }
};

TEST_F(Database, AGroupGrowsRefusesADuplicateShrinksAndIsRenamed)
{
    const std::string a = MakeDocument(root + "/Collections/Lute/a.plk", "Book A", {"One", "Two"});
    const std::string b = MakeDocument(root + "/Collections/Lute/b.plk", "Book B", {"Three"});
    const std::string c = MakeDocument(dir.File("outside/c.plk"), "Book C", {"Four"});
    // Cancel is chosen for the first removal further down. Adding documents must not ask anything,
    // which the empty message list shows.
    AnsweringPrompt prompt(kAnswerCancel);
    ASSERT_TRUE(db.CreateGroup("lute", "Lute books"));
    for (const std::string& p : {a, b, c}) {
        CPellarkDoc doc;
        ASSERT_TRUE(LoadDocumentQuietly(p, doc, nullptr));
        EXPECT_EQ(db.AddDocument(EntryFromDocument(doc, p)), 1);
    }
    EXPECT_TRUE(prompt.messages.empty());
    // The same file again, named another way.
    EXPECT_EQ(db.AddDocument({root + "/Collections/Lute/../Lute/a.plk", "", "", {}}), 0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "This document is already in the group. Cannot proceed.");

    // A second database on the same folders sees just what is on disk, so it proves that creating
    // and adding were written at once, without a call to save.
    CCorvinDatabase again(root, groups);
    ASSERT_EQ(again.GroupFiles(), std::vector<std::string>{"lute.cvdb"});
    ASSERT_EQ(again.LoadGroup("lute.cvdb"), 1);
    ASSERT_EQ(again.Group().documents.size(), 3u);
    // A document under the root is stored relative to it, so the root can move. The one outside is
    // stored by its full canonical path.
    EXPECT_EQ(again.Group().documents[0].path, "ROAMINGDIR/Collections/Lute/a.plk");
    EXPECT_EQ(again.Group().documents[2].path, fs::weakly_canonical(c).string());
    EXPECT_EQ(again.Group().documents[0].sections.size(), 2u);
    // DocumentPath turns the stored form back into a full path. Index 3 is one past the last of
    // three documents and gives an empty string.
    EXPECT_EQ(again.DocumentPath(1), fs::weakly_canonical(b).string());
    EXPECT_EQ(again.DocumentPath(3), "");

    // Removing offers the trash: Cancel keeps the file, OK sends it.
    prompt.messages.clear();
    // Cancel refuses just the trash: the document still leaves the group, and b moves up to index
    // 0.
    ASSERT_TRUE(db.RemoveDocument(0));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(recycled.empty());
    // Takes over from the prompt that answers Cancel. Index 0 is now b, so b is the path the
    // recycler must see.
    AnsweringPrompt yes(kAnswerOk);
    ASSERT_TRUE(db.RemoveDocument(0));
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled[0], fs::weakly_canonical(b).string());
    // One document is left, so index 5 is out of range and is refused.
    EXPECT_FALSE(db.RemoveDocument(5));

    ASSERT_TRUE(db.RenameGroup("Lute, revised"));
    // The second database still holds the group as it first loaded it and must load again to see
    // the removals and the new title.
    ASSERT_EQ(again.LoadGroup("lute.cvdb"), 1);
    EXPECT_EQ(again.Group().title, "Lute, revised");
    ASSERT_EQ(again.Group().documents.size(), 1u);
    EXPECT_EQ(again.Group().documents[0].title, "Book C");
}

TEST_F(Database, AGroupThatCannotBeReadLeavesTheLoadedOne)
{
    AnsweringPrompt prompt;
    ASSERT_TRUE(db.CreateGroup("first.cvdb", "First"));
    // The fixture doesn't make the XML folder, so the group has to be created before this file can
    // be written there.
    std::ofstream(groups + "/broken.cvdb") << "not a group";
    EXPECT_EQ(db.LoadGroup("broken.cvdb"), 0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(db.Group().title, "First");
    EXPECT_EQ(db.GroupPath(), groups + "/first.cvdb");
    // The extension is added when it is missing, so "first" and "first.cvdb" are one file, which
    // already exists. A name with a path in it is refused too: from the XML folder "../escape"
    // would land in CorvinFiles, where the next check looks.
    EXPECT_FALSE(db.CreateGroup("first", "Again"));
    EXPECT_FALSE(db.CreateGroup("../escape", "Out"));
    EXPECT_FALSE(fs::exists(dir.File("CorvinFiles/escape.cvdb")));
}

TEST_F(Database, ReindexReadsEveryDocumentAgainAndKeepsTheUnreadable)
{
    AnsweringPrompt prompt;
    const std::string a = MakeDocument(root + "/Collections/G/a.plk", "Old title", {"One"});
    ASSERT_TRUE(db.CreateGroup("g", "G"));
    // The entry is made by hand to match the file as it is now. The file is then saved again under
    // the same path, which leaves the entry out of date.
    EXPECT_EQ(db.AddDocument({a, "Old title", "", {{"One", "", -1}}}), 1);
    // Adding doesn't need the file to exist, which gives the reindexing an entry it can't read.
    EXPECT_EQ(db.AddDocument({root + "/Collections/G/gone.plk", "Gone", "", {}}), 1);
    MakeDocument(a, "New title", {"One", "Two", "Three"});
    std::vector<std::pair<int, int>> steps;
    // Returns false before touching the entry when the document won't load. On success it replaces
    // the whole entry, with the path as it was given.
    const auto reader = [](const std::string& path, DocumentEntry& e) {
        CPellarkDoc doc;
        if (!LoadDocumentQuietly(path, doc, nullptr)) return false;
        e = EntryFromDocument(doc, path);
        return true;
    };
    EXPECT_EQ(db.ReindexAllGroups(reader, [&](int done, int total) { steps.emplace_back(done, total); }), 1);
    // The total is 1 although the group holds two documents.
    EXPECT_EQ(steps.back(), std::make_pair(1, 1));
    ASSERT_EQ(db.Group().documents.size(), 2u);
    EXPECT_EQ(db.Group().documents[0].title, "New title");
    EXPECT_EQ(db.Group().documents[0].sections.size(), 3u);
    // The stored path must still have the root marker, whatever form of path the reader was given
    // and put in the entry.
    EXPECT_EQ(db.Group().documents[0].path, "ROAMINGDIR/Collections/G/a.plk");
    EXPECT_EQ(db.Group().documents[1].title, "Gone");
}

TEST(DocumentFinder, ListsDocumentsUnderTheRootOnly)
{
    TempDir dir;
    // The extension matches in either case, and it must be the last one: b.PLK is found, d.plk.bak
    // is not.
    for (const char* f : {"a.plk", "sub/b.PLK", "sub/deeper/c.plk", "sub/notes.txt", "d.plk.bak"}) {
        fs::create_directories(dir.path / fs::path(f).parent_path());
        std::ofstream(dir.path / f) << "x";
    }
    // A link back to the root. Following it would list the same documents again, or never end.
    fs::create_directory_symlink(dir.path, dir.path / "sub" / "loop");
    // Set to true so that the false checked below must have been written by the call.
    bool truncated = true;
    const auto found = FindDocumentFiles(dir.path.string(), ".plk", {}, &truncated);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(found,
              (std::vector<std::string>{dir.File("a.plk"), dir.File("sub/b.PLK"), dir.File("sub/deeper/c.plk")}));
    // A depth of 1 takes in the root and the folders directly in it. c.plk lies two folders down,
    // so it is left out and the result is marked as cut short.
    const auto shallow = FindDocumentFiles(dir.path.string(), ".plk", {1, 100}, &truncated);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(shallow.size(), 2u);
    EXPECT_TRUE(FindDocumentFiles(dir.File("missing")).empty());
}

TEST(ContentsTable, AGroupsTableListsEveryDocumentAndSection)
{
    TempDir dir;
    AnsweringPrompt prompt;
    const std::string root = dir.path.string();
    DocumentGroup g;
    // The ampersand must be escaped in the XML, or xmllint refuses the table.
    g.title = "Lute & guitar";
    MakeDocument(dir.File("one.plk"), "Book One", {"Fantasia", "Pavane"});
    MakeDocument(dir.File("sub/two.plk"), "Book Two", {"Sarabande"});
    g.documents = {{"ROAMINGDIR/one.plk", "", "", {}},
                   {"ROAMINGDIR/sub/two.plk", "", "", {}},
                   {"ROAMINGDIR/nope.plk", "", "", {}}};
    ContentsOptions options;
    // Fixed page numbers in place of a real layout: sections 0 and 1 start on pages 0 and 2. They
    // count from zero and the table from one, so the second section is expected on page 3.
    options.pager = [](CPellarkDoc& doc) {
        std::vector<int> pages;
        for (int i = 0; i < doc.m_sections.GetSize(); ++i) pages.push_back(2 * i);
        return pages;
    };
    std::string error;
    int skipped = 0;
    const std::string xml = dir.File("table.xml");
    ASSERT_TRUE(WriteGroupContents(xml, g, root, options, &error, &skipped)) << error;
    // A document that can't be read is counted and doesn't fail the table. It is still listed,
    // with an unreadable attribute in place of sections.
    EXPECT_EQ(skipped, 1);
    ASSERT_TRUE(XmlLintAvailable());
    EXPECT_TRUE(XmlLintAccepts(xml)) << XmlLintMessage();
    EXPECT_TRUE(XmlLintAccepts(dir.File(kStyleSheetName))) << XmlLintMessage();
    EXPECT_EQ(XPath(xml, "count(//Document[@sections])"), "2");
    EXPECT_EQ(XPath(xml, "count(//Section)"), "3");
    EXPECT_EQ(XPath(xml, "string(//Document[2]/@subdirectory)"), "ROAMINGDIR/sub");
    EXPECT_EQ(XPath(xml, "string((//Section)[2]/Page)"), "3");
    // The group's entries have no titles, so this one must come from the document itself.
    EXPECT_EQ(XPath(xml, "string(//Document[1]//document-title)"), "Book One");
    EXPECT_NE(XPath(xml, "string(//Document[3]/@unreadable)"), "");
    // Checked where xsltproc can be run. No style sheet is named on its command line, so the table
    // itself must point to the one written beside it.
    if (std::system("xsltproc --version > /dev/null 2>&1") == 0) {
        const auto html = fixtures::RunCommand("xsltproc " + xml);
        EXPECT_NE(html.out.find("Sarabande"), std::string::npos);
    }
}

TEST(WebExport, APackageWhosePagesLinkEveryDocumentAndItsPdf)
{
    TempDir dir;
    AnsweringPrompt prompt;
    const std::string a = MakeDocument(dir.File("src/a.plk"), "Book <A>", {"Fantasia"});
    const std::string b = MakeDocument(dir.File("src/other/a.plk"), "Book B", {"Pavane", "Galliard"});
    WebOptions options;
    options.title = "My lute pieces";
    options.zip = true;
    int pdfs = 0;
    // Writes a stub in place of a real PDF and counts the calls: two, as the missing document
    // never gets this far.
    options.pdf = [&](CPellarkDoc&, const std::string& path, std::string*) {
        ++pdfs;
        std::ofstream(path) << "%PDF-1.4\n%%EOF\n";
        return true;
    };
    WebResult result;
    std::string error;
    const std::string folder = dir.File("web");
    ASSERT_TRUE(ExportWebPackage(folder, {a, b, dir.File("src/missing.plk")}, options, &result, &error)) << error;
    EXPECT_EQ(pdfs, 2);
    EXPECT_EQ(result.skipped.size(), 1u);
    // Two documents of one name both stay in the package.
    for (const char* f : {"a.plk", "a-2.plk", "a.html", "a-2.html", "a.pdf", "a-2.pdf", "index.html", "contents.xml"})
        EXPECT_TRUE(fs::exists(fs::path(folder) / f)) << f;
    // The pages are checked as XML, so the title "Book <A>" must have been escaped in them.
    for (const std::string& f : result.written) {
        if (f.ends_with(".html") || f.ends_with(".xml") || f.ends_with(".xsl"))
            EXPECT_TRUE(XmlLintAccepts(folder + "/" + f)) << f << ": " << XmlLintMessage();
        if (f.ends_with(".plk")) {
            CPellarkDoc doc;
            EXPECT_TRUE(LoadDocumentQuietly(folder + "/" + f, doc, nullptr)) << f;
        }
    }
    // Every link of the index reaches a file of the package.
    const std::string links = XPath(folder + "/index.html", "//*[local-name()='a']/@href");
    int count = 0;
    // Takes each target from between its quotes; 6 is the length of href=". In ' href="a.html"'
    // the match is at 1 and the closing quote at 13, so the target starts at 7 and is 13 - 1 - 6 =
    // 6 characters long.
    for (size_t at = links.find("href=\""); at != std::string::npos; at = links.find("href=\"", at + 1)) {
        const size_t end = links.find('"', at + 6);
        const std::string target = links.substr(at + 6, end - at - 6);
        EXPECT_TRUE(fs::exists(fs::path(folder) / target)) << target;
        ++count;
    }
    // Without the count, an index with no links at all would pass the loop above.
    EXPECT_EQ(count, 6);
    ASSERT_FALSE(result.zipPath.empty());
    EXPECT_EQ(fixtures::RunCommand("unzip -tq " + result.zipPath).status, 0);
}

TEST(ZipWriterApi, HandlesAreCheckedAndErrorsCoded)
{
    TempDir dir;
    const std::string file = dir.File("in.txt");
    std::ofstream(file) << "content";
    EXPECT_EQ(ZipWriterAddFile(nullptr, file.c_str(), "in.txt"), kZipNoHandle);
    // Not null, but never handed out by ZipWriterCreate. The functions must tell it from a real
    // writer and give it a code of its own.
    int notAWriter = 0;
    EXPECT_EQ(ZipWriterAddFile(&notAWriter, file.c_str(), "in.txt"), kZipWrongHandle);
    EXPECT_EQ(ZipWriterClose(&notAWriter), kZipWrongHandle);
    ZipHandle zip = ZipWriterCreate(dir.File("out.zip").c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipWriterAddFile(zip, file.c_str(), "in.txt"), 0u);
    // Neither a name of 261 characters nor a missing source file can be added, and neither spoils
    // the writer: it closes without error and unzip accepts the archive.
    EXPECT_NE(ZipWriterAddFile(zip, file.c_str(), std::string(261, 'n').c_str()), 0u);
    EXPECT_NE(ZipWriterAddFile(zip, dir.File("missing").c_str(), "m.txt"), 0u);
    EXPECT_EQ(ZipWriterClose(zip), 0u);
    EXPECT_EQ(ZipWriterClose(zip), kZipWrongHandle); // closed once only
    EXPECT_EQ(fixtures::RunCommand("unzip -tq " + dir.File("out.zip")).status, 0);
    // The archive's folder must exist already. Otherwise creating fails with a null handle.
    EXPECT_EQ(ZipWriterCreate(dir.File("no/such/folder/x.zip").c_str()), nullptr);
}

} // namespace
