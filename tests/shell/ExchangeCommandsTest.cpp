// The imports and exports of the File menu as a user runs them: the menu
// item found by its name, the file dialogs and option dialogs answered, and
// the written file compared with what plktool writes; a failed import or
// export leaves the document and the files on disk as they were.
#include "WindowFixtures.h"
#include "document/ui/DocumentWizard.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/Files.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/ShellServices.h"
#include "interchange/guitarpro/GuitarProDoc.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "interchange/tabtext/TabImport.h"
#include "midi/import/MidiImport.h"
#include "model/export/SectionDump.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "shell/dialogs/TabPropertiesDlg.h"
#include "support/OnePartScore.h"
#include "support/Patience.h"
#include "support/PlktoolRun.h"
#include "support/XmlLint.h"
#include "view/pages/PrintLoop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

const char* const kCorpus = CORVIN_CORPUS_DIR;

std::string Slurp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void Spill(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

using window::DocumentBytes;
using window::FindMenuItem;
using window::SameBytes;

QMenu* FileMenu(CCorvinTabApp& app)
{
    for (QAction* top : app.MainFrame()->menuBar()->actions())
        if (QString(top->text()).remove('&') == "File") return top->menu();
    return nullptr;
}

std::string Tool(const std::string& args)
{
    const fixtures::ToolRun r = fixtures::RunPlktool(PLKTOOL_PATH, args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
    return r.out;
}

std::string Q(const QString& path)
{
    return fixtures::ShellQuote(path.toStdString());
}

// The application with a saved two-section document open, or the document given.
struct OpenApp {
    explicit OpenApp(const QString& document = {})
    {
        Profile::Settings().clear();
        Profile::Flush();
        path = document.isEmpty() ? QString::fromStdString(window::SaveDocument(dir, "suite.plk", {3, 2})) : document;
        ok = app.InitInstance({"corvintab", "--no-splash", path});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        app.m_xmlFolder = dir.path();
        app.m_midiFolder = dir.path();
        // The window lays the document out once it is shown.
        QTest::qWait(50);
    }
    // Runs the menu item named name; false when no menu has one.
    bool Run(const QString& name)
    {
        QAction* item = nullptr;
        for (QAction* top : app.MainFrame()->menuBar()->actions())
            if (!item && top->menu()) item = FindMenuItem(top->menu(), name);
        if (!item) return false;
        app.Router().UpdateActions();
        EXPECT_TRUE(item->isEnabled()) << name.toStdString();
        item->trigger();
        return true;
    }
    QString Out(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString path;
    window::ScriptedPrompts prompts;
    window::RecordingShell shell;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
};

} // namespace

TEST(ExchangeCommands, EveryExportWritesWhatPlktoolWrites)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    ASSERT_NE(a.doc, nullptr);
    a.app.m_brailleColumns = DumpPage().columns;
    a.app.m_brailleLines = DumpPage().lines;
    const std::string plk = Q(a.path);
    struct Case {
        QString item;
        QString file;
        std::string tool; // plktool's arguments after the document; "OUT" the reference
        std::function<void()> dialog;
    } cases[] = {
        {"MusicXML section", "section.xml", "musicxml IN OUT 1", {}},
        {"Export to CorvinXML", "own.xml", "ownxml IN OUT", {}},
        {"Export to Braille", "braille.txt", "braille IN OUT", {}},
        {"Create MIDI file", "section.mid", "midi IN OUT", {}},
        {"Export as PDF", "pages.pdf", "pdf IN OUT", {}},
        {"Export to Ardel Tolvane tab format", "all.tab", "tab IN OUT",
         [] {
             modal::WhenShown<CTabPropertiesDlg>([](CTabPropertiesDlg& d) {
                 EXPECT_EQ(d.windowTitle(), "Tab formatting options");
                 EXPECT_TRUE(UnnamedControls(&d).empty());
                 modal::Control<QCheckBox>(d, "Export all sections")->click();
                 d.accept();
             });
         }},
    };
    const std::string before = DocumentBytes(*a.doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        const QString out = a.Out(c.file);
        a.prompts.files = {out};
        a.shell.opened.clear();
        if (c.dialog) c.dialog();
        ASSERT_TRUE(a.Run(c.item));
        ASSERT_TRUE(QFileInfo(out).isFile());
        const QString reference = a.Out("reference-" + c.file);
        std::string args = c.tool;
        args.replace(args.find("IN"), 2, plk);
        args.replace(args.find("OUT"), 3, Q(reference));
        Tool(args);
        if (c.file.endsWith(".pdf")) {
            // The window's pages set one text a little lower than the
            // tool's do: the words are compared.
            if (std::system("command -v pdftotext > /dev/null 2>&1") == 0) {
                const fixtures::ToolRun window = fixtures::RunCommand("pdftotext -layout " + Q(out) + " -", false);
                EXPECT_EQ(window.status, 0);
                EXPECT_EQ(window.out, fixtures::RunCommand("pdftotext -layout " + Q(reference) + " -", false).out);
            }
        } else {
            EXPECT_TRUE(SameBytes(Slurp(out), Slurp(reference)));
        }
        // The tab file goes to the typesetter instead, which is not set here.
        if (!c.file.endsWith(".tab") && !c.file.endsWith(".pdf")) EXPECT_EQ(a.shell.opened, std::vector<QString>{out});
        if (c.file.endsWith(".xml") && XmlLintAvailable())
            EXPECT_TRUE(XmlLintAccepts(out.toStdString())) << XmlLintMessage();
        // The project's own readers take the files back.
        if (c.file.endsWith(".mid")) {
            MidiImport reader;
            EXPECT_TRUE(reader.Open(out.toStdString())) << reader.Error().ToUtf8();
            EXPECT_EQ(reader.TrackCount(), 2);
        }
        if (c.file.endsWith(".tab")) {
            std::vector<std::unique_ptr<CSystemArray>> read;
            std::string error;
            EXPECT_TRUE(TabImport::ReadTabText(Slurp(out), *a.doc->GetCurrentSection(), read, &error)) << error;
            EXPECT_EQ(read.size(), 2u);
        }
        const std::string schema = std::string(kCorpus) + "/musicxml-2.0-schema/musicxml.xsd";
        if (c.item == "MusicXML section" && XmlLintAvailable() && fs::exists(schema)) {
            const fixtures::ToolRun lint =
                fixtures::RunCommand("xmllint --noout --nonet --schema " + fixtures::ShellQuote(schema) + " " + Q(out));
            EXPECT_EQ(lint.status, 0) << lint.out;
        }
    }
    EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
    EXPECT_FALSE(a.doc->IsModified());
}

TEST(ExchangeCommands, AFailedOrCancelledExportLeavesTheDocumentAndTheFilesAsTheyWere)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    // A target that cannot be written: a folder of that name, with a file in it.
    const QString blocked = a.Out("blocked.out");
    ASSERT_TRUE(QDir().mkpath(blocked));
    Spill(blocked + "/kept.txt", "kept");
    const std::string before = DocumentBytes(*a.doc);
    struct Case {
        QString item;
        const char* message;
    } cases[] = {
        {"MusicXML section", "Cannot open file"},
        {"Export to CorvinXML", "Cannot open file"},
        {"Export to Braille", "Cannot open file"},
        {"Create MIDI file", "Cannot open file for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        // Cancelled: nothing asked further, nothing written.
        a.prompts.messages.clear();
        a.prompts.files.clear();
        ASSERT_TRUE(a.Run(c.item));
        EXPECT_TRUE(a.prompts.messages.empty());
        a.prompts.files = {blocked};
        a.shell.opened.clear();
        ASSERT_TRUE(a.Run(c.item));
        ASSERT_EQ(a.prompts.messages.size(), 1u);
        EXPECT_EQ(a.prompts.messages[0].rfind(c.message, 0), 0u) << a.prompts.messages[0];
        EXPECT_TRUE(a.shell.opened.empty());
        EXPECT_EQ(Slurp(blocked + "/kept.txt"), "kept");
    }
    // The tab options cancelled: no file.
    a.prompts.files = {a.Out("cancelled.tab")};
    modal::WhenShown<CTabPropertiesDlg>([](CTabPropertiesDlg& d) { d.reject(); });
    ASSERT_TRUE(a.Run("Export to Ardel Tolvane tab format"));
    EXPECT_FALSE(QFileInfo::exists(a.Out("cancelled.tab")));
    EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
    EXPECT_FALSE(a.doc->IsModified());
}

TEST(ExchangeCommands, EverySectionBecomesAMidiFileNamedAfterTheDocument)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const QString midi = a.Out("midi");
    ASSERT_TRUE(QDir().mkpath(midi));
    a.app.m_midiFolder = midi;
    ASSERT_TRUE(a.Run("Export all sections to MIDI"));
    EXPECT_EQ(QDir(midi).entryList(QDir::Files), (QStringList{"suite_1.mid", "suite_2.mid"}));
    Tool("midi " + Q(a.path) + " " + Q(a.Out("first.mid")));
    EXPECT_EQ(Slurp(midi + "/suite_1.mid"), Slurp(a.Out("first.mid")));
    EXPECT_NE(Slurp(midi + "/suite_2.mid"), Slurp(a.Out("first.mid")));
    EXPECT_EQ(a.doc->m_sections.m_current, 0);
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") == 0) {
        const fixtures::ToolRun py =
            fixtures::RunCommand("/usr/bin/python3 -c \"import mido; print(len(mido.MidiFile('" +
                                 (midi + "/suite_2.mid").toStdString() + "').tracks))\"");
        EXPECT_EQ(py.out, "2\n");
    }
    // A missing export folder: beside the document.
    a.app.m_midiFolder = a.Out("gone");
    ASSERT_TRUE(a.Run("Export all sections to MIDI"));
    EXPECT_TRUE(QFileInfo(a.Out("suite_2.mid")).isFile());
}

namespace {

// Files of each import, made by plktool from the open document or written here.
struct ImportCase {
    QString item;
    QString file;
    std::string bytes; // the file's content
    std::string damagedMessage;
    bool wizard = false;
};

} // namespace

TEST(ExchangeCommands, EveryImportAddsItsSectionAndADamagedFileChangesNothing)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    Tool("musicxml " + Q(a.path) + " " + Q(a.Out("score.xml")) + " 2");
    Tool("tab " + Q(a.path) + " " + Q(a.Out("piece.tab")) + " 2");
    std::vector<ImportCase> cases = {
        {"Import MusicXML file", "score.xml", Slurp(a.Out("score.xml")), MusicXMLImport::kUnreadable},
        {"Import abc file", "tune.abc", "X:1\nT:Branle\nM:2/4\nL:1/8\nK:G\nGABc|d2d2|\n", "a tune without K:"},
        {"Import Ardel Tolvane tab file", "piece.tab", Slurp(a.Out("piece.tab")),
         "Error encountered while processing file", true},
    };
    const QString gp = QString(kCorpus) + "/guitarpro4/bends.gp4";
    if (QFileInfo(gp).isFile())
        cases.push_back({"Import GuitarPro", "bends.gp4", Slurp(gp), GuitarProDoc::kUnreadable});
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        const QString file = a.Out("in-" + c.file);
        Spill(file, c.bytes);
        const int sections = a.doc->m_sections.GetSize();
        a.doc->SetModifiedFlag(false);

        // Cancelled: nothing changes.
        a.prompts.files.clear();
        ASSERT_TRUE(a.Run(c.item));
        EXPECT_EQ(a.doc->m_sections.GetSize(), sections);

        a.prompts.files = {file};
        a.prompts.messages.clear();
        if (c.wizard) window::FinishNextWizard();
        ASSERT_TRUE(a.Run(c.item));
        EXPECT_TRUE(a.prompts.messages.empty()) << a.prompts.messages.front();
        ASSERT_EQ(a.doc->m_sections.GetSize(), sections + 1);
        EXPECT_EQ(a.doc->m_sections.m_current, sections);
        EXPECT_GT(a.doc->GetCurrentSection()->GetSize(), 0);
        EXPECT_TRUE(a.doc->IsModified());

        // The file cut short: its message, and the document as it was.
        const std::string before = DocumentBytes(*a.doc);
        const QString damaged = a.Out("damaged-" + c.file);
        Spill(damaged, c.bytes.substr(0, c.bytes.size() / 3) + "\x01\x02\xff garbage");
        a.prompts.files = {damaged};
        a.prompts.messages.clear();
        a.doc->SetModifiedFlag(false);
        if (c.wizard) window::FinishNextWizard();
        ASSERT_TRUE(a.Run(c.item));
        ASSERT_FALSE(a.prompts.messages.empty());
        EXPECT_NE(a.prompts.messages.front().find(c.damagedMessage), std::string::npos) << a.prompts.messages.front();
        // The wait cursor went with the reading.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
        EXPECT_FALSE(a.doc->IsModified());
    }
}

TEST(ExchangeCommands, AnImportIntoTheWizardsSectionStopsWhenTheWizardIsCancelled)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    Tool("tab " + Q(a.path) + " " + Q(a.Out("piece.tab")) + " 1");
    const std::string before = DocumentBytes(*a.doc);
    for (const QString& item : {QString("Import Ardel Tolvane tab file"), QString("Import tabrite file")}) {
        SCOPED_TRACE(item.toStdString());
        a.prompts.files = {a.Out("piece.tab")};
        modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) { w.reject(); });
        ASSERT_TRUE(a.Run(item));
        EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
        EXPECT_FALSE(a.doc->IsModified());
    }
    // A tabrite file is refused, and the wizard's section goes with it.
    a.prompts.files = {a.Out("piece.tab")};
    a.prompts.messages.clear();
    window::FinishNextWizard();
    ASSERT_TRUE(a.Run("Import tabrite file"));
    ASSERT_EQ(a.prompts.messages.size(), 1u);
    EXPECT_NE(a.prompts.messages[0].find("not supported"), std::string::npos);
    EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
}

TEST(ExchangeCommands, AnImageListBecomesSectionsOfFacsimileLinksOrNothing)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const int sections = a.doc->m_sections.GetSize();
    const QString list = a.Out("images.txt");
    Spill(list, "f1r.jpg;f1v.jpg\tFrom the first book\tBranle\tFolio 1\tAnon.\n"
                "f2r.jpg\t\tGalliard\tFolio 2\tDowland\n");
    a.prompts.files = {list};
    ASSERT_TRUE(a.Run("Import image list"));
    ASSERT_EQ(a.doc->m_sections.GetSize(), sections + 2);
    const CSystemArray& first = *a.doc->m_sections.GetAt(sections);
    EXPECT_EQ(first.m_titleBlock.m_text.ToUtf8(), "Branle");
    EXPECT_EQ(first.m_commentsBlock.m_text.ToUtf8(), "From the first book");
    EXPECT_EQ(first.m_authorBlock.m_text.ToUtf8(), "Anon.");
    ASSERT_EQ(first.m_facsimiles.GetCount(), 2);
    // Last to first, each under the collection's address.
    EXPECT_TRUE(first.m_facsimiles.GetImagePath(0).ToUtf8().ends_with("/f1v.jpg"));
    EXPECT_TRUE(first.m_facsimiles.GetImagePath(1).ToUtf8().ends_with("/f1r.jpg"));
    EXPECT_EQ(first.m_facsimiles.m_captions.GetAt(0).ToUtf8(), "Folio 1");
    EXPECT_EQ(a.doc->m_sections.GetAt(sections + 1)->m_position, sections + 1);
    EXPECT_TRUE(a.doc->IsModified());

    // A line short of a field: the message names it and nothing is added.
    const std::string before = DocumentBytes(*a.doc);
    Spill(list, "a.jpg\tc\tt\tn\tauthor\nb.jpg\tc\tt\tn\n");
    a.prompts.files = {list};
    a.prompts.messages.clear();
    ASSERT_TRUE(a.Run("Import image list"));
    ASSERT_EQ(a.prompts.messages.size(), 1u);
    EXPECT_NE(a.prompts.messages[0].find("line 2"), std::string::npos) << a.prompts.messages[0];
    EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
}

TEST(ExchangeCommands, PrintOptionsToggleTheirSettingAndShowItsCheckMark)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CDocumentSettings& s = a.doc->m_settings;
    const struct {
        QString item;
        int* value;
    } cases[] = {
        {"Print all sections", &s.m_pageSettings.m_printAllSections},
        {"Print preface", &s.m_titlePage.m_printPreface},
        {"Print table of contents", &s.m_titlePage.m_contentsFlags},
        {"Contents in 2 columns", &s.m_titlePage.m_twoColumns},
        {"Print title page", &s.m_titlePage.m_titlePageFlags},
        {"Print facsimiles", &s.m_pageSettings.m_printFacsimiles},
        {"Print section comments", &s.m_pageSettings.m_printSectionComments},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        QAction* item = FindMenuItem(FileMenu(a.app), c.item);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isCheckable());
        // A flags word of other bits goes to 0, then to 1.
        *c.value = 0x11;
        a.app.Router().UpdateActions();
        EXPECT_TRUE(item->isChecked());
        ASSERT_TRUE(a.Run(c.item));
        EXPECT_EQ(*c.value, 0);
        a.app.Router().UpdateActions();
        EXPECT_FALSE(item->isChecked());
        ASSERT_TRUE(a.Run(c.item));
        EXPECT_EQ(*c.value, 1);
        a.app.Router().UpdateActions();
        EXPECT_TRUE(item->isChecked());
    }
    EXPECT_TRUE(a.doc->IsModified());
}

namespace {

// A program in a folder of its own that writes its arguments, one a line,
// into a file; the folder goes first on the search path while it lives.
struct FakeProgram {
    // first: what the program does before it writes its arguments (so that
    // it is done once they are seen); then: what it does after.
    explicit FakeProgram(const QString& name, const std::string& then = {}, const std::string& first = {})
    {
        path = bin.filePath(name);
        record = bin.filePath("arguments");
        Spill(path, "#!/bin/sh\n" + first + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                        record.toStdString() +
                        ".part\"\n"
                        "mv \"" +
                        record.toStdString() + ".part\" \"" + record.toStdString() + "\"\n" + then);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
    }
    ~FakeProgram() { qputenv("PATH", oldPath); }
    // The arguments it was started with, once it has run.
    QStringList Arguments()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(record); }, kPatienceMs));
        return QString::fromStdString(Slurp(record)).split('\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir bin;
    QString path, record;
    QByteArray oldPath;
};

} // namespace

TEST(ExchangeCommands, ZipAndMailSendTheDocumentAsAPackageBesideIt)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const QString zip = a.Out("suite.zip");
    ASSERT_TRUE(a.Run("Zip document"));
    ASSERT_TRUE(QFileInfo(zip).isFile());
    EXPECT_EQ(a.shell.opened, std::vector<QString>{zip});
    const fixtures::ToolRun test = fixtures::RunCommand("unzip -t " + Q(zip));
    EXPECT_EQ(test.status, 0) << test.out;
    EXPECT_EQ(fixtures::RunCommand("unzip -Z1 " + Q(zip)).out, "suite.plk\n");
    EXPECT_EQ(fixtures::RunCommand("unzip -p " + Q(zip) + " suite.plk").out, Slurp(a.path));
    QFile::remove(zip);
    {
        FakeProgram mailer("xdg-email");
        ASSERT_TRUE(a.Run("Send Mail"));
        EXPECT_EQ(mailer.Arguments(), (QStringList{"--attach", zip}));
        EXPECT_TRUE(QFileInfo(zip).isFile());
        EXPECT_EQ(QString::fromStdString(a.doc->GetPathName()), a.path);
    }
    // No mail program: one message, which says where the package is.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    a.prompts.messages.clear();
    ASSERT_TRUE(a.Run("Send Mail"));
    qputenv("PATH", path);
    ASSERT_EQ(a.prompts.messages.size(), 1u);
    EXPECT_NE(a.prompts.messages[0].find(zip.toStdString()), std::string::npos) << a.prompts.messages[0];

    // A document never saved has no file to package.
    window::FinishNextWizard();
    a.app.Router().Execute(cmd::kFileNew);
    a.prompts.messages.clear();
    a.shell.opened.clear();
    ASSERT_TRUE(a.Run("Zip document"));
    EXPECT_EQ(a.prompts.messages, (std::vector<std::string>{"Save the document before it is zipped"}));
    EXPECT_TRUE(a.shell.opened.empty());
}

TEST(ExchangeCommands, ViewPdfAsksForTheFileOnceAndThenOpensIt)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const QString pdf = a.Out("suite.pdf");
    Spill(pdf, "%PDF-1.4\n");
    a.prompts.files = {pdf};
    ASSERT_TRUE(a.Run("View PDF"));
    EXPECT_TRUE(a.shell.opened.empty());
    EXPECT_EQ(a.doc->m_settings.m_pdfFile.ToUtf8(), pdf.toStdString());
    EXPECT_TRUE(a.doc->IsModified());
    ASSERT_TRUE(a.Run("View PDF"));
    EXPECT_EQ(a.shell.opened, std::vector<QString>{pdf});

    // The file gone: asked for again instead of opened.
    QFile::remove(pdf);
    const QString moved = a.Out("moved.pdf");
    Spill(moved, "%PDF-1.4\n");
    a.prompts.files = {moved};
    a.shell.opened.clear();
    ASSERT_TRUE(a.Run("View PDF"));
    EXPECT_TRUE(a.shell.opened.empty());
    EXPECT_EQ(a.doc->m_settings.m_pdfFile.ToUtf8(), moved.toStdString());
}

TEST(ExchangeCommands, PlayMidiRenditionHandsTheSectionToThePlayer)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    // No player chosen, and the user does not go to find one.
    a.prompts.answers = {kAnswerCancel};
    a.prompts.messages.clear();
    ASSERT_TRUE(a.Run("Play MIDI rendition"));
    ASSERT_EQ(a.prompts.messages.size(), 2u);
    EXPECT_EQ(a.prompts.messages[1], "Cannot find Timidity path");

    FakeProgram player("timidity");
    a.app.m_midiToWavPath = player.path;
    ASSERT_TRUE(a.Run("Play MIDI rendition"));
    const QStringList arguments = player.Arguments();
    ASSERT_EQ(arguments.size(), 1);
    EXPECT_TRUE(arguments[0].endsWith("/output.mid"));
    Tool("midi " + Q(a.path) + " " + Q(a.Out("reference.mid")));
    EXPECT_TRUE(SameBytes(Slurp(arguments[0]), Slurp(a.Out("reference.mid"))));
}

TEST(ExchangeCommands, EveryCommandIsInItsMenuWithAName)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const int ids[] = {cmd::kExportContentsXml,
                       cmd::kExportWeb,
                       cmd::kImportAbc,
                       cmd::kImportTab,
                       cmd::kImportTabrite,
                       cmd::kExportAllSectionsMidi,
                       cmd::kPlayThruTimidity,
                       cmd::kExportBraille,
                       cmd::kExportSectionMusicXml,
                       cmd::kExportTabFormat,
                       cmd::kImportTabFolder,
                       cmd::kImportFt2File,
                       cmd::kImportFt2Folder,
                       cmd::kImportImageList,
                       cmd::kSendMail,
                       cmd::kZipDocument,
                       cmd::kExportXml,
                       cmd::kImportMusicXml,
                       cmd::kImportGuitarPro,
                       cmd::kViewPdf,
                       cmd::kLoadTableOfContents,
                       cmd::kPrintAllSections,
                       cmd::kPrintSectionComments,
                       cmd::kCreateMidiFile,
                       cmd::kPrintPreface,
                       cmd::kPrintContents,
                       cmd::kContentsTwoColumns,
                       cmd::kPrintTitlePage,
                       cmd::kPrintFacsimiles,
                       cmd::kViewSectionFacsimiles,
                       cmd::kManageFacsimiles};
    const std::set<QAction*> inMenu = window::AllMenuItems(a.app.MainFrame()->menuBar());
    for (int id : ids) {
        const CommandInfo* row = CommandTable::Builtin().Find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->AccessibleName().empty()) << id;
        EXPECT_TRUE(inMenu.count(a.app.Router().Action(id))) << row->AccessibleName();
    }
}

TEST(ExchangeCommands, AFolderOfTabFilesBecomesOneSectionEachAndAnEmptyOneAfter)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const QString folder = a.Out("tabs");
    ASSERT_TRUE(QDir().mkpath(folder + "/more"));
    Tool("tab " + Q(a.path) + " " + Q(folder + "/one.tab") + " 1");
    Tool("tab " + Q(a.path) + " " + Q(folder + "/more/two.tab") + " 2");
    const int sections = a.doc->m_sections.GetSize();
    a.prompts.files = {folder};
    window::FinishNextWizard();
    ASSERT_TRUE(a.Run("Import tab folder"));
    ASSERT_EQ(a.doc->m_sections.GetSize(), sections + 3);
    EXPECT_GT(a.doc->m_sections.GetAt(sections)->GetSize(), 0);
    EXPECT_GT(a.doc->m_sections.GetAt(sections + 1)->GetSize(), 0);
    EXPECT_EQ(a.doc->m_sections.m_current, sections + 2);
    EXPECT_TRUE(a.doc->IsModified());

    // A folder without tab files: told so, and no wizard.
    const std::string before = DocumentBytes(*a.doc);
    a.prompts.files = {folder + "/none"};
    ASSERT_TRUE(QDir().mkpath(folder + "/none"));
    a.prompts.messages.clear();
    ASSERT_TRUE(a.Run("Import tab folder"));
    EXPECT_EQ(a.prompts.messages, (std::vector<std::string>{"No tab file was found in that folder"}));
    EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
}

TEST(ExchangeCommands, Ft2FilesAreRefusedWithTheReasonAndChangeNothing)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const QString folder = a.Out("ft2");
    ASSERT_TRUE(QDir().mkpath(folder));
    Spill(folder + "/a.ft2", "ft2 bytes");
    Spill(folder + "/b.ft2", "ft2 bytes");
    const std::string before = DocumentBytes(*a.doc);
    const struct {
        QString item;
        QString answer;
        size_t messages;
    } cases[] = {{"Import ft2 file", folder + "/a.ft2", 1}, {"Open all ft2 files in folder", folder, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        a.prompts.files = {c.answer};
        a.prompts.messages.clear();
        ASSERT_TRUE(a.Run(c.item));
        ASSERT_EQ(a.prompts.messages.size(), c.messages);
        for (const std::string& m : a.prompts.messages) EXPECT_NE(m.find("not supported"), std::string::npos) << m;
        EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
    }
}

TEST(ExchangeCommands, LoadTableOfContentsListsTheSectionsForEditing)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    a.doc->m_sections.GetAt(1)->m_titleBlock.m_text = CString("Courante");
    QString shown;
    modal::WhenShown<CRichTextDlg>([&shown](CRichTextDlg& d) {
        shown = ToQString(d.m_rtf);
        d.reject();
    });
    ASSERT_TRUE(a.Run("Load table of contents"));
    EXPECT_TRUE(shown.contains("Courante")) << shown.toStdString();
}

TEST(ExchangeCommands, WhatTheDesktopsOpenerCannotOpenIsOneMessage)
{
    window::ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString tune = dir.filePath("tune.abc");
    Spill(tune, "X:1\n");
    QtShell shell;
    const auto waitForMessage = [&prompts] {
        EXPECT_TRUE(QTest::qWaitFor([&prompts] { return !prompts.messages.empty(); }, kPatienceMs));
    };
    {
        // A kind kept by a terminal program, and no terminal; it complains
        // before it records its arguments, so the complaint is in when they are.
        FakeProgram opener("xdg-open", "exit 3\n", "echo 'xdg-open: x-terminal-emulator: not found' >&2\n");
        EXPECT_TRUE(shell.Open(ToCString(tune)));
        EXPECT_EQ(opener.Arguments(), QStringList{QUrl::fromLocalFile(tune).toString()});
        waitForMessage();
        EXPECT_EQ(prompts.messages, (std::vector<std::string>{"Cannot open " + tune.toStdString() +
                                                              ": xdg-open: x-terminal-emulator: not found"}));
    }
    {
        prompts.messages.clear();
        FakeProgram opener("xdg-open");
        EXPECT_TRUE(shell.Open(ToCString(tune)));
        EXPECT_EQ(opener.Arguments().size(), 1);
        QTest::qWait(QtShell::kOpenerCheckMs + 300);
        EXPECT_TRUE(prompts.messages.empty());
    }
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    prompts.messages.clear();
    EXPECT_FALSE(shell.Open(ToCString(tune)));
    qputenv("PATH", path);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("xdg-open"), std::string::npos);
}

TEST(ExchangeCommands, TheFacsimileListDialogEditsLinksAndCaptionsTogether)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    const QString picture = a.Out("f1r.png");
    Spill(picture, "not read here");
    CFacsimileListDlg& links = a.doc->GetCurrentSection()->m_facsimiles;
    links.AddLink(CString("C:\\scans\\old.jpg"));
    // Answers in order: the address typed, the picture chosen, the link edited.
    a.prompts.files = {"https://example.org/f2v.jpg", picture, "https://example.org/f3r.jpg"};
    modal::WhenShown<CFacsimileLinksDlg>([&a, picture](CFacsimileLinksDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Add digital facsimile");
        EXPECT_TRUE(UnnamedControls(&d).empty());
        QListWidget* list = d.List();
        EXPECT_EQ(list->count(), 1);
        modal::Control<QPushButton>(d, "Add HTTP Link")->click();
        modal::Control<QPushButton>(d, "Add")->click();
        ASSERT_EQ(list->count(), 3);
        // The old link goes.
        list->setCurrentRow(0);
        modal::Control<QPushButton>(d, "Delete")->click();
        ASSERT_EQ(list->count(), 2);
        // A double click edits the link under it.
        const QPoint first = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        EXPECT_EQ(list->item(0)->text(), "https://example.org/f3r.jpg");
        list->setCurrentRow(-1);
        a.prompts.messages.clear();
        modal::Control<QPushButton>(d, "Edit caption")->click();
        EXPECT_EQ(a.prompts.messages, (std::vector<std::string>{"No image selected"}));
        list->setCurrentRow(1);
        a.shell.opened.clear();
        modal::Control<QPushButton>(d, "View image")->click();
        EXPECT_EQ(a.shell.opened, std::vector<QString>{picture});
        d.accept();
    });
    ASSERT_TRUE(a.Run("Section facsimile list"));
    ASSERT_EQ(links.GetCount(), 2);
    EXPECT_EQ(links.GetImagePath(0).ToUtf8(), "https://example.org/f3r.jpg");
    EXPECT_EQ(links.GetImagePath(1).ToUtf8(), picture.toStdString());
    EXPECT_EQ(links.m_captions.GetSize(), 2);
    EXPECT_TRUE(a.doc->IsModified());
    EXPECT_TRUE(a.doc->CanUndo());

    // Cancel keeps links and captions as they were, the title page's too.
    for (const QString& item : {QString("Section facsimile list"), QString("Document facsimiles")}) {
        SCOPED_TRACE(item.toStdString());
        const std::string before = DocumentBytes(*a.doc);
        a.prompts.files = {"https://example.org/more.jpg"};
        modal::WhenShown<CFacsimileLinksDlg>([](CFacsimileLinksDlg& d) {
            modal::Control<QPushButton>(d, "Add HTTP Link")->click();
            EXPECT_EQ(d.List()->count(), d.Links().GetSize());
            d.reject();
        });
        ASSERT_TRUE(a.Run(item));
        EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), before));
    }
}

namespace {

// A one-part MusicXML score of bars of four quarters ending on a final bar
// line, the first sungBeats notes of each bar with a syllable.
std::string SungScore(int bars, const std::string& syllable, int sungBeats = 4)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"2.0\"><part-list>"
                      "<score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list><part id=\"P1\">";
    for (int m = 1; m <= bars; ++m) {
        xml += "<measure number=\"" + std::to_string(m) + "\">";
        if (m == 1)
            xml += "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                   "<clef><sign>G</sign><line>2</line></clef></attributes>";
        for (int n = 0; n < 4; ++n)
            xml += "<note><pitch><step>" + std::string(1, "CDEFGAB"[(m + n) % 7]) +
                   "</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type>" +
                   (n < sungBeats ? "<lyric><text>" + syllable + std::to_string(m) + "</text></lyric>" : "") +
                   "</note>";
        if (m == bars) xml += "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline>";
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>\n";
}

// Bars of each system of a section: its first part's bar lines, and a last unclosed bar.
std::vector<int> BarsPerSystem(const CSystemArray& s)
{
    std::vector<int> out;
    for (const CStaveArray* system : s) {
        int bars = 0;
        const nChordArray& v = system->GetAt(0)->m_voice1;
        for (const nChord* c : v) bars += c && c->IsBarLine() ? 1 : 0;
        if (!v.IsEmpty() && v.GetAt(v.GetSize() - 1) && !v.GetAt(v.GetSize() - 1)->IsBarLine()) ++bars;
        out.push_back(bars);
    }
    return out;
}

// The chords of a section's first part in order by their syllables, a bar
// a line; a system's end closes its last bar.
std::string Music(const CSystemArray& s)
{
    std::string out, bar;
    for (const CStaveArray* system : s) {
        for (const nChord* c : system->GetAt(0)->m_voice1) {
            if (c && c->IsBarLine() && !bar.empty()) {
                out += bar + "\n";
                bar.clear();
            }
            if (!c || !c->IsOrdinary()) continue;
            const CMetaEvent* lyric = c->events.FindType(MetaType::Lyric);
            bar += (bar.empty() ? "" : " ") + (lyric ? lyric->text.ToUtf8() : std::string("-"));
        }
        if (!bar.empty()) out += bar + "\n";
        bar.clear();
    }
    return out;
}

// The bytes a save writes for a section.
std::string Bytes(CSystemArray& s)
{
    const std::vector<BYTE> bytes = SaveObjectToMemory(s);
    return std::string(bytes.begin(), bytes.end());
}

// The current section replaced by the one the bytes store, as an undo step
// reads it back.
void ReadBack(CPellarkDoc& doc, const std::vector<BYTE>& bytes)
{
    std::unique_ptr<CSystemArray> s = LoadSectionFromMemory(bytes);
    ASSERT_NE(s, nullptr);
    s->m_position = doc.m_sections.m_current;
    doc.m_sections.SetAt(doc.m_sections.m_current, s.release());
    doc.UpdateAllViews(nullptr, 0);
}

// Each pair of syllables whose boxes meet on a page the document prints, one line each.
std::string SyllablesThatMeet(CPellarkDoc& doc)
{
    const CSize paper(MulDiv(2100, 600, 254), MulDiv(2970, 600, 254));
    CBoundsDC dc(600, 600, true, paper);
    CPrintJob job(doc, dc);
    std::string out;
    for (int n = 1; n <= job.PageCount(); ++n) {
        const size_t first = dc.Groups().size();
        job.PrintPage(n);
        std::vector<std::pair<std::string, CRect>> boxes;
        for (size_t i = first; i < dc.Groups().size(); ++i) {
            const CBoundsDC::Box& b = dc.Groups()[i];
            const auto* e =
                std::string(b.group.kind) == "event" ? static_cast<const CMetaEvent*>(b.group.object) : nullptr;
            if (e && e->type == MetaType::Lyric && !b.rect.IsRectEmpty()) boxes.emplace_back(e->text.ToUtf8(), b.rect);
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                CRect both;
                if (both.IntersectRect(boxes[i].second, boxes[j].second))
                    out += "page " + std::to_string(n) + ": " + boxes[i].first + " meets " + boxes[j].first + "\n";
            }
    }
    return out;
}

} // namespace

// Syllables too long for lines of four bars: the window's import gives the
// score the lines the tool's import gives it, fewer bars a line than
// counting slots would.
TEST(ExchangeCommands, AnImportedScoreOfLongSyllablesTakesTheLinesOfTheToolsImport)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    Spill(a.Out("long.xml"), SungScore(24, "Sanctissima"));
    Tool("import-musicxml " + Q(a.Out("long.xml")) + " " + Q(a.Out("long.plk")));
    CPellarkDoc tool;
    ASSERT_TRUE(tool.OnOpenDocument(a.Out("long.plk").toStdString()));
    const int sections = a.doc->m_sections.GetSize();
    a.prompts.files = {a.Out("long.xml")};
    ASSERT_TRUE(a.Run("Import MusicXML file"));
    ASSERT_EQ(a.doc->m_sections.GetSize(), sections + 1);
    const std::vector<int> lines = BarsPerSystem(*a.doc->m_sections.GetAt(sections));
    EXPECT_EQ(lines, BarsPerSystem(*tool.GetCurrentSection()));
    EXPECT_GT(lines.size(), 6u) << "24 bars, four a line by their slots";
    int bars = 0;
    for (int n : lines) bars += n;
    EXPECT_EQ(bars, 24);
}

namespace {

// The words of every page of a PDF with their boxes in points, as
// pdftotext -bbox gives them, one line a word.
std::vector<std::vector<std::string>> PdfWords(const QString& pdf)
{
    const fixtures::ToolRun r = fixtures::RunCommand("pdftotext -bbox " + Q(pdf) + " -", false);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::vector<std::string>> pages;
    const QRegularExpression item("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                  "yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = item.globalMatch(QString::fromStdString(r.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == "<page ") {
            pages.emplace_back();
            continue;
        }
        if (pages.empty()) continue;
        pages.back().push_back(m.captured(5).toStdString() + " " + m.captured(1).toStdString() + "," +
                               m.captured(2).toStdString() + " " + m.captured(3).toStdString() + "," +
                               m.captured(4).toStdString());
    }
    return pages;
}

} // namespace

// An imported score of two parts, with lyrics, headings and words: the
// window's Export as PDF prints the pages plktool prints, as many of them,
// with the same words at the same places on every page.
TEST(ExchangeCommands, ExportAsPdfPrintsThePagesOfTheToolWordForWord)
{
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir scores;
    const QString xml = scores.filePath("sonata.xml"), plk = scores.filePath("sonata.plk");
    const std::string script = std::string(CORVIN_SOURCE_DIR) + "/tests/view/pages/sidebyside/make_score.py";
    ASSERT_EQ(fixtures::RunCommand("python3 " + fixtures::ShellQuote(script) + " 2 60 > " + Q(xml)).status, 0);
    Tool("import-musicxml " + Q(xml) + " " + Q(plk));
    OpenApp a(plk);
    ASSERT_TRUE(a.ok);
    ASSERT_NE(a.doc, nullptr);
    const QString window = a.Out("window.pdf"), tool = a.Out("tool.pdf");
    // Shown at a zoom of its own and scrolled on: the export prints the paper's pages all the same.
    ASSERT_TRUE(a.Run("Zoom 150%"));
    QTest::keyClick(a.app.MainFrame(), Qt::Key_PageDown);
    a.prompts.files = {window};
    ASSERT_TRUE(a.Run("Export as PDF"));
    ASSERT_TRUE(QFileInfo(window).isFile());
    Tool("pdf " + Q(plk) + " " + Q(tool));
    const auto windowPages = PdfWords(window), toolPages = PdfWords(tool);
    ASSERT_GE(toolPages.size(), 2u) << "60 bars of two parts";
    ASSERT_EQ(windowPages.size(), toolPages.size());
    for (size_t p = 0; p < toolPages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_FALSE(toolPages[p].empty());
        EXPECT_EQ(windowPages[p], toolPages[p]);
    }
}

// The commands that lay a section's lines out again (a fixed number of bars
// per system, the reformat, a paste's reflow) on an imported score: lines
// too narrow for long syllables take fewer bars, none lost, and no syllable
// meets another on the printed pages, where counting alone crowds them; a
// section of short syllables comes out byte for byte as counting lays it out.
TEST(ExchangeCommands, CommandsThatLayOutLinesAgainKeepSyllablesApartAndEveryBar)
{
    struct Case {
        const char* name;
        std::vector<QString> items;
        std::vector<int> numbers;                  // typed into the command's prompt
        std::function<void(CPellarkDoc&)> counted; // the command's layout by counting alone
        int copies;                                // how often the music is there afterwards
    } cases[] = {
        {"bars per system",
         {"Set fixed number of bars per system"},
         {4},
         [](CPellarkDoc& d) { d.GetCurrentSection()->ResetBarsPerSystem(4); },
         1},
        {"reformat",
         {"Reformat pages"},
         {},
         [](CPellarkDoc& d) {
             const CPageDlg& page = d.m_settings.m_pageSettings;
             d.ReflowToPaper(GetPrinterPageSize(page.m_printerLandscape != 0, page.m_paperSize));
         },
         1},
        {"paste voice",
         {"Copy voice", "Paste voice"},
         {},
         [](CPellarkDoc& d) {
             std::unique_ptr<CInstrumentDlg> buffer;
             ASSERT_TRUE(d.CopyVoice(buffer));
             ASSERT_TRUE(d.PasteVoice(buffer.get()));
         },
         2},
    };
    for (const Case& c : cases)
        for (const bool fits : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fits ? ", short syllables" : ", long syllables"));
            OpenApp a;
            ASSERT_TRUE(a.ok);
            Spill(a.Out("sung.xml"), fits ? SungScore(24, "la", 1) : SungScore(24, "Sanctissima"));
            a.prompts.files = {a.Out("sung.xml")};
            const int section = a.doc->m_sections.GetSize();
            ASSERT_TRUE(a.Run("Import MusicXML file"));
            ASSERT_EQ(a.doc->m_sections.m_current, section);
            const std::string once = Music(*a.doc->GetCurrentSection());
            ASSERT_EQ(std::count(once.begin(), once.end(), '\n'), 24);
            // Both layouts start from the section as a snapshot reads it back.
            ReadBack(*a.doc, SaveObjectToMemory(*a.doc->GetCurrentSection()));
            const std::vector<BYTE> start = SaveObjectToMemory(*a.doc->GetCurrentSection());

            a.prompts.numbers.assign(c.numbers.begin(), c.numbers.end());
            for (const QString& item : c.items) ASSERT_TRUE(a.Run(item));
            std::string music;
            for (int k = 0; k < c.copies; ++k) music += once;
            EXPECT_EQ(Music(*a.doc->GetCurrentSection()), music) << "every bar and syllable in its place";
            const std::string fitted = Bytes(*a.doc->GetCurrentSection());
            EXPECT_EQ(SyllablesThatMeet(*a.doc), "");

            // The command's layout by counting slots or bars alone, from the same start.
            ReadBack(*a.doc, start);
            c.counted(*a.doc);
            if (fits)
                EXPECT_TRUE(SameBytes(fitted, Bytes(*a.doc->GetCurrentSection())));
            else
                EXPECT_NE(SyllablesThatMeet(*a.doc), "") << "counting alone crowds the long syllables";
        }
}

namespace {

// The spacing below every staff of a section: its definitions' and its parts'.
std::vector<int> StaffSpacings(const CSystemArray& section)
{
    std::vector<int> spacings;
    for (const CInstrumentDlg* d : section.m_definitions)
        for (int i = 0; d && i < d->GetStaffCount(); ++i) spacings.push_back(int(d->GetStaff(i)->m_spacingBelow));
    for (const CStaveArray* system : section)
        for (const CInstrument* part : *system)
            for (int i = 0; part && i < part->GetSize(); ++i)
                if (part->GetAt(i)) spacings.push_back(int(part->GetAt(i)->m_spacingBelow));
    return spacings;
}

} // namespace

// A section just imported is what its own store and read-back give: its
// snapshot reads back with the same staff spacing and bytes, the document
// saves what opening the saved bytes gives back, and an edit on the section
// is undone to the document's bytes exactly.
TEST(ExchangeCommands, AnEditOnAFreshImportIsUndoneToTheDocumentsBytes)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    std::vector<ImportCase> cases = {{"Import MusicXML file", "flute.xml", fixtures::kOnePartScore, {}}};
    const QString gp = QString(kCorpus) + "/guitarpro4/bends.gp4";
    if (QFileInfo(gp).isFile()) cases.push_back({"Import GuitarPro", "bends.gp4", Slurp(gp), {}});
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        const QString file = a.Out(c.file);
        Spill(file, c.bytes);
        a.prompts.files = {file};
        ASSERT_TRUE(a.Run(c.item));
        CSystemArray* section = a.doc->GetCurrentSection();
        ASSERT_GT(section->GetSize(), 0);

        const std::vector<BYTE> stored = SaveObjectToMemory(*section);
        const std::unique_ptr<CSystemArray> read = LoadSectionFromMemory(stored);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(StaffSpacings(*read), StaffSpacings(*section));
        EXPECT_TRUE(SaveObjectToMemory(*read) == stored);

        const std::string saved = DocumentBytes(*a.doc);
        CPellarkDoc reopened;
        ASSERT_TRUE(reopened.ReadDocument(reinterpret_cast<const BYTE*>(saved.data()), saved.size(), "saved"));
        EXPECT_TRUE(SameBytes(DocumentBytes(reopened), saved));

        ASSERT_TRUE(a.Run("Insert system after"));
        EXPECT_NE(DocumentBytes(*a.doc), saved);
        ASSERT_TRUE(a.Run("Undo"));
        EXPECT_TRUE(SameBytes(DocumentBytes(*a.doc), saved));
    }
}
