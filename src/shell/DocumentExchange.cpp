// The document's imports and exports as the window runs them: the file is
// asked for, the library's reader or writer does the work, and the written
// file goes to the desktop's program for its kind.
#include "document/doc/BuiltDocument.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "interchange/abc/AbcImport.h"
#include "interchange/braille/BrailleTab.h"
#include "interchange/ft2/Ft2Import.h"
#include "interchange/guitarpro/GuitarProDoc.h"
#include "interchange/musicxml/MusicXmlDocument.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "interchange/ownxml/OwnXmlDocument.h"
#include "interchange/tabrite/TabriteImport.h"
#include "interchange/tabtext/TabImport.h"
#include "interchange/tabtext/TabText.h"
#include "library/ui/FileFinderDlg.h"
#include "midi/section/SectionMidi.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "shell/dialogs/MidiPlaylist.h"
#include "shell/dialogs/TabPropertiesDlg.h"
#include "view/pages/LineFitting.h"
#include "view/pages/TitlePageDraw.h"
#include "view/ui/SectionListBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <optional>

namespace {

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// The wait cursor for the life of the object.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // destructor supplies it on early returns and exceptions as well.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The folder a document's files go to by default: the document's own, else
// the given one.
QString DocumentFolder(const CPellarkDoc& doc, const QString& otherwise)
{
    const QString path = QString::fromStdString(doc.GetPathName());
    // The folder comes without a closing slash, so callers add "/" before a file name.
    return path.isEmpty() ? otherwise : QFileInfo(path).absolutePath();
}

// The document's file name without its extension ("Untitled" when never saved).
QString DocumentStem(const CPellarkDoc& doc)
{
    const QString path = QString::fromStdString(doc.GetPathName());
    // Only the last extension is dropped: "suite.v2.plk" gives "suite.v2".
    return path.isEmpty() ? QString("Untitled") : QFileInfo(path).completeBaseName();
}

// The base of the MIDI files of every section: no ".plk" or ".mid", blanks
// as "_", nothing from the first "." or accented e on.
QString MidiBaseName(QString title)
{
    // The extensions go first, so that their dots do not count as the cut below. "My Piece.plk"
    // becomes "My_Piece".
    title.remove(".plk").remove(".mid").replace(' ', '_');
    // "Op.3 Suite" is cut to "Op" and "Café Suite.plk" to "Caf"; without a match the whole title
    // is kept.
    const int cut = title.indexOf(QRegularExpression(QString::fromUtf8("[.\u00e9\u00e8\u00ea]")));
    return cut < 0 ? title : title.left(cut);
}

// Each path of files in turn, with a progress dialog the user may stop.
void ForEachWithProgress(const QStringList& files, QWidget* parent, const std::function<void(const QString&)>& work)
{
    QProgressDialog progress("Importing...", "Stop", 0, int(files.size()), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    for (int i = 0; i < files.size(); ++i) {
        // For a modal dialog setValue also processes pending events, which is how a click on Stop
        // gets noticed. It must therefore come before the test of wasCanceled.
        progress.setValue(i);
        progress.setLabelText("Importing " + QFileInfo(files[i]).fileName());
        // Stopping takes effect between two files: the current one is finished first, and what was
        // imported so far stays.
        if (progress.wasCanceled()) break;
        work(files[i]);
    }
    // Reaching the maximum closes the dialog, after a stop as well as after the last file.
    progress.setValue(int(files.size()));
}

} // namespace

QWidget* CDocumentController::Parent() const
{
    // Null when there is no application or no main frame; the dialogs then open without a parent.
    return m_app ? m_app->MainFrame() : nullptr;
}

bool CDocumentController::ChooseFile(const char* pattern, const char* title, std::string& path) const
{
    QString chosen = QString::fromStdString(path);
    // Needs the application, which the import commands ensure with HasApplication. The path passed
    // in is the proposal, and it is replaced only when the user accepts a file.
    if (!m_app->PromptOpenFileName(chosen, title, DocumentFolder(m_doc, m_app->m_documentsRoot), pattern)) return false;
    path = Utf8(chosen);
    return true;
}

void CDocumentController::ShowImported()
{
    // The first system is selected before the views are updated, so that they draw the new
    // position. The router is asked last to refresh its commands, since an import can change which
    // of them are enabled.
    m_doc.SelectSystem(0);
    m_doc.UpdateAllViews(nullptr);
    RefillSectionList(m_doc);
    m_app->Router().ScheduleUpdate();
}

// --- Exports -------------------------------------------------------------------

void CDocumentController::OnExportSectionMusicXml()
{
    // path serves as the proposal and then receives the user's choice, here and in the other
    // exports.
    QString path = m_app->m_xmlFolder + "/" + QString::fromStdString(m_doc.ProposedMusicXmlFileName()) + ".xml";
    if (!m_app->PromptSaveFileName(path, "Create an XML file", path, "*.xml")) return;
    bool written = false;
    {
        // The inner block ends the wait cursor before the written file is opened in another
        // program.
        WaitCursor wait;
        written = ExportDocumentMusicXml(m_doc, Utf8(path), m_doc.m_sections.m_current);
    }
    if (written) Shell().Open(ToCString(path));
}

void CDocumentController::OnExportXml()
{
    QString path = m_app->m_xmlFolder + "/" + DocumentStem(m_doc) + ".xml";
    if (!m_app->PromptSaveFileName(path, "Create an XML file", path, "*.xml")) return;
    std::string error;
    bool written = false;
    {
        // The block closes before the message below, so the user does not meet a message box under
        // a wait cursor.
        WaitCursor wait;
        written = ExportOwnXml(m_doc, Utf8(path), &error);
    }
    if (!written) {
        ShowMessage(CString("Cannot open file"));
        return;
    }
    Shell().Open(ToCString(path));
}

void CDocumentController::OnExportTabFormat()
{
    QString path = DocumentFolder(m_doc, m_app->m_documentsRoot) + "/" + DocumentStem(m_doc) + ".tab";
    if (!m_app->PromptSaveFileName(path, "Save document in A.T. tab format", path, "*.tab")) return;
    const QString title = m_app->DocumentTitle(&m_doc);
    // The title goes up to its first dot, so "Suite.plk" proposes "Suite". Without a dot indexOf
    // gives -1, for which left returns the whole string.
    CTabPropertiesDlg options(title.left(title.indexOf('.')), Parent());
    if (options.exec() != QDialog::Accepted) return;
    std::string error, leftOut;
    // A successful export may still have left something out. leftOut then holds the text to show,
    // and the file is opened all the same.
    if (!ExportTabFormat(m_doc, options.Properties(), Utf8(path), &error, &leftOut)) {
        ShowMessage(CString("Cannot write the tab file: ") + CString(error));
        return;
    }
    if (!leftOut.empty()) ShowMessage(CString::FromUtf8(leftOut));
    m_app->RunTabProgram(path);
}

void CDocumentController::OnExportBraille()
{
    // The file the user's text viewer shows: title and section (from 0).
    QString path = DocumentFolder(m_doc, m_app->m_documentsRoot) + "/" +
                   QString("%1_%2.txt").arg(DocumentStem(m_doc)).arg(m_doc.m_sections.m_current);
    if (!m_app->PromptSaveFileName(path, "Export to Braille", path, "*.txt")) return;
    std::string error;
    if (!ExportBraille(m_doc, Utf8(path), DumpPage{m_app->m_brailleColumns, m_app->m_brailleLines}, &error)) {
        ShowMessage(CString("Cannot open file"));
        return;
    }
    Shell().Open(ToCString(path));
}

void CDocumentController::OnCreateMidiFile()
{
    const std::string proposed = m_doc.ProposedMidiFileName();
    // Without a proposed name the prompt gets just the MIDI folder with its slash, so it starts
    // there with no file name.
    QString path = proposed.empty() ? m_app->m_midiFolder + "/" : QString::fromStdString(proposed);
    if (!m_app->PromptSaveFileName(path, "Select a MIDI file name", path, "*.mid")) return;
    if (m_doc.WriteMidiFile(Utf8(path))) Shell().Open(ToCString(path));
}

void CDocumentController::OnExportAllSectionsMidi()
{
    QString folder = m_app->m_midiFolder;
    // The MIDI folder may be unset or gone; the document's own folder then takes its place, and
    // the documents root if the document was never saved.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = DocumentFolder(m_doc, m_app->m_documentsRoot);
    const QString base = MidiBaseName(m_app->DocumentTitle(&m_doc));
    // The files written are listed in the frame's play list.
    CMidiPlaylist* playlist = m_app->MainFrame() ? m_app->MainFrame()->OnMidiPlayList() : nullptr;
    // The list is given the document before the loop adds entries to it.
    if (playlist) playlist->SetDocument(&m_doc);
    WaitCursor wait;
    for (int i = 0; i < m_doc.m_sections.GetSize(); ++i) {
        CSystemArray* section = m_doc.m_sections.GetAt(i);
        if (!section) continue;
        // The number is the section's place counted from 1, and a null section still uses up its
        // number. With base "Suite", sections 1 and 3 present and 2 null, the files are
        // Suite_1.mid and Suite_3.mid.
        const QString path = QString("%1/%2_%3.mid").arg(folder, base).arg(i + 1);
        if (playlist) playlist->AddEntry(ToQString(m_doc.m_sections.GetSectionLabel(i)), path);
        // Made anew for each section, so one failure leaves no text behind for the next.
        CString error;
        // A file that cannot be written is told; the other sections still are.
        if (!WriteSectionMidiFile(*section, m_doc.m_settings.m_titleBlock.m_text, m_doc.m_settings.m_authorBlock.m_text,
                                  Utf8(path), error))
            ShowMessage(CString("Cannot open file for writing") + CString("\n") + ToCString(path));
    }
}

void CDocumentController::OnZipDocument()
{
    // ZipDocument gets this variable, and what it holds afterwards is opened as the zip file. An
    // unsaved document has no path and so nothing to zip.
    QString path = QString::fromStdString(m_doc.GetPathName());
    if (path.isEmpty()) {
        ShowMessage(CString("Save the document before it is zipped"));
        return;
    }
    if (!m_app->ZipDocument(path)) {
        ShowMessage(CString("Failed to create zip file!"));
        return;
    }
    Shell().Open(ToCString(path));
}

void CDocumentController::OnSendMail()
{
    // Starts as the document's path and is used as the path of the zip file once ZipDocument has
    // succeeded.
    QString zip = QString::fromStdString(m_doc.GetPathName());
    if (zip.isEmpty()) {
        ShowMessage(CString("Save the document before it is sent"));
        return;
    }
    if (!m_app->ZipDocument(zip)) return;
    // The desktop's mail program composes; the path is one argument, never
    // part of a command line.
    const QString mailer = QStandardPaths::findExecutable("xdg-email");
    // The program runs detached, so success means only that it was started. When it cannot be, the
    // message names the zip file so that the user can attach it by hand.
    if (mailer.isEmpty() || !QProcess::startDetached(mailer, {"--attach", zip}))
        ShowMessage(CString("Cannot send mail: the desktop's mail program (xdg-email) cannot be started.\nThe zip "
                            "file is ") +
                    ToCString(zip));
}

void CDocumentController::OnViewPdf()
{
    CString& pdf = m_doc.m_settings.m_pdfFile;
    // A file that has gone from its place is asked for again, as if none
    // were kept.
    const QString kept = ToQString(pdf);
    // A web address is taken as it is, without a test that it can be reached; only a local path
    // must name an existing file. A folder does not pass isFile.
    if (!kept.isEmpty() && (kept.startsWith("http://") || kept.startsWith("https://") || QFileInfo(kept).isFile())) {
        Shell().Open(pdf);
        return;
    }
    QString chosen;
    if (!m_app->PromptOpenFile(chosen, "pdf")) return;
    // pdf is a reference into the settings, so this assignment stores the choice in the document.
    // The handler returns nothing, hence the explicit modified flag that follows.
    pdf = ToCString(chosen);
    // A setting of the document: kept when it is saved.
    m_doc.SetModifiedFlag();
}

void CDocumentController::OnPlayThruTimidity()
{
    const QString player = m_app->GetMidiToWavPath();
    if (player.isEmpty()) {
        ShowMessage(CString("Cannot find Timidity path"));
        return;
    }
    // The player's own folder is seldom writable here: the file goes to the
    // program's cache.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Qt names the cache folder but does not promise that it exists, and writing into a missing
    // folder would fail.
    QDir().mkpath(folder);
    // The name is fixed, so playing again uses the same file and the cache does not fill up.
    const QString file = folder + "/output.mid";
    if (!m_doc.WriteMidiFile(Utf8(file))) return;
    if (!QProcess::startDetached(player, {file}))
        ShowMessage(CString("Cannot start the MIDI player ") + ToCString(player));
}

bool CDocumentController::OnLoadTableOfContents()
{
    // The contents are built from the section list, so it is refilled first; an old list would
    // give outdated entries.
    m_doc.FillSectionList();
    CTitlePage& title = m_doc.m_settings.m_titlePage;
    WriteRTFContents(title, m_doc.m_sectionList);
    return CRichTextDlg::EditPreface(title.m_contentsRtf, Parent()) != 0;
}

bool CDocumentController::OnViewSectionFacsimiles()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    // Cancelling the dialog returns before the facsimile list is refilled, unlike
    // OnAddFacsimileImage, which refills it either way.
    if (!section || !EditFacsimileLinks(section->m_facsimiles, Parent())) return false;
    RefillFacsimileList(m_doc);
    return true;
}

bool CDocumentController::OnAddFacsimileImage()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section) return false;
    const bool changed = EditFacsimileLinks(section->m_facsimiles, Parent());
    RefillFacsimileList(m_doc);
    return changed;
}

bool CDocumentController::OnAddFacsimileUrl()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section || !AddUrlLink(section->m_facsimiles, Parent())) return false;
    RefillFacsimileList(m_doc);
    return true;
}

bool CDocumentController::OnManageFacsimiles()
{
    // These links belong to the title page, so no current section is needed and the section's
    // facsimile list is not refilled.
    return EditFacsimileLinks(m_doc.m_settings.m_titlePage.m_facsimiles, Parent());
}

namespace {

// Finds the setting behind a print command, in either the title page or the page settings. The
// toggle and the check mark both go through it, so a new print option needs one case here and an
// id within the registered range. An unlisted id gives null.
int* PrintOption(CPellarkDoc& doc, int id)
{
    CTitlePage& title = doc.m_settings.m_titlePage;
    CPageDlg& page = doc.m_settings.m_pageSettings;
    switch (id) {
    case cmd::kPrintAllSections: return &page.m_printAllSections;
    case cmd::kPrintPreface: return &title.m_printPreface;
    case cmd::kPrintContents: return &title.m_contentsFlags;
    case cmd::kContentsTwoColumns: return &title.m_twoColumns;
    case cmd::kPrintTitlePage: return &title.m_titlePageFlags;
    case cmd::kPrintFacsimiles: return &page.m_printFacsimiles;
    case cmd::kPrintSectionComments: return &page.m_printSectionComments;
    default: return nullptr;
    }
}

} // namespace

bool CDocumentController::OnPrintOption(int id)
{
    // Any nonzero value counts as on: 6 turns to 0, and the next call makes it 1.
    int* value = PrintOption(m_doc, id);
    if (!value) return false;
    // Other bits of a flags word are not kept.
    *value = *value == 0 ? 1 : 0;
    return true;
}

bool CDocumentController::IsPrintOptionOn(int id) const
{
    const int* value = PrintOption(m_doc, id);
    return value && *value != 0;
}

// --- Imports -------------------------------------------------------------------

void CDocumentController::ImportWithChooser(ChooserImport import)
{
    // The wait cursor from the choice of the file to the end of the reading,
    // whatever way the reading ends.
    std::optional<WaitCursor> wait;
    // The count before the import is also the index of the first section it adds, which tells
    // SettleBuiltDocument where the new ones begin.
    const int before = m_doc.m_sections.GetSize();
    // The importer calls this function when it wants its file. The cursor changes only after a
    // file was accepted, so the prompt itself shows the normal one. wait is captured by reference
    // because it must outlive the call and last through the reading.
    const int added = import(m_doc, [this, &wait](const char* pattern, const char* title, std::string& path) {
        if (!ChooseFile(pattern, title, path)) return false;
        wait.emplace();
        return true;
    });
    // The lines take the bars their lyrics leave room for on the printed page.
    if (added)
        if (CSystemArray* section = m_doc.GetCurrentSection())
            FitLinesToPage(m_doc, *section, CSystemArray::kImportLineLength);
    if (added) SettleBuiltDocument(m_doc, before);
    // The reading is over, so the cursor is restored here and not only at the end of the function,
    // after the views have been redrawn.
    wait.reset();
    if (added) ShowImported();
}

void CDocumentController::OnImportMusicXml()
{
    ImportWithChooser(ImportMusicXmlFile);
}

void CDocumentController::OnImportGuitarPro()
{
    ImportWithChooser(ImportGuitarProFile);
}

void CDocumentController::OnImportAbc()
{
    CAbcImport import(&m_doc);
    std::string path;
    if (!ChooseFile("*.abc", "Import abc file", path)) return;
    int added = 0;
    const int before = m_doc.m_sections.GetSize();
    {
        // Covers the reading alone; the file prompt before it and the redrawing after it have the
        // normal cursor.
        WaitCursor wait;
        added = import.ImportFile(path);
    }
    if (added <= 0) return;
    // New sections stand at the end, so size minus added is the first of them: with 2 sections
    // before and 3 tunes read, 5 - 3 = 2.
    SettleBuiltDocument(m_doc, before);
    // The first tune read is shown.
    m_doc.SetCurrentSection(m_doc.m_sections.GetSize() - added);
    ShowImported();
}

namespace {

// A tablature file into the section the new-section wizard makes; the
// document is as it was when the user cancels the wizard or the file cannot
// be read.
template <class Import> bool ImportIntoNewSection(CPellarkDoc& doc, Import import)
{
    // All three values are taken before the wizard runs, because it adds a section, makes it
    // current and may mark the document modified.
    const int current = doc.m_sections.m_current;
    const int count = doc.m_sections.GetSize();
    const bool modified = doc.IsModified();
    if (!doc.RunDocumentWizard()) return false;
    if (import()) return true;
    // Reached when the wizard succeeded but the file did not. The new section is still the current
    // one and is deleted, but only if the count really grew; otherwise a section of the user's
    // would go.
    if (doc.m_sections.GetSize() > count) doc.m_sections.DeleteSection(doc.m_sections.m_current);
    // Must follow the deletion, which still needs m_current to point at the new section.
    doc.m_sections.m_current = current;
    // Puts back the earlier flag, not simply false, so changes made before the import still ask to
    // be saved.
    doc.SetModifiedFlag(modified);
    return false;
}

} // namespace

void CDocumentController::OnImportTab()
{
    std::string path;
    if (!ChooseFile("*.tab", "Select a A.T. tab format file", path)) return;
    TabImport import(m_doc);
    ImportIntoNewSection(m_doc, [&] { return import.Import(path); });
    // Runs after a failure too, so that the list and the views follow a section that was made and
    // removed again.
    ShowImported();
}

void CDocumentController::OnImportTabrite()
{
    std::string path;
    if (!ChooseFile("*.bjo", "Select a tabrite file", path)) return;
    TabriteImport import(&m_doc);
    // This importer returns a count; zero or less is treated as a failure and removes the new
    // section.
    ImportIntoNewSection(m_doc, [&] { return import.Import(path) > 0; });
    ShowImported();
}

void CDocumentController::OnImportTabFolder()
{
    QStringList files;
    if (!CFileFinderDlg::ChooseRootPath("*.tab", files, Parent())) return;
    if (files.isEmpty()) {
        ShowMessage(CString("No tab file was found in that folder"));
        return;
    }
    // The wizard runs once for the whole folder, and its section receives the first file.
    // Cancelling it ends the import before any file is read.
    if (!m_doc.RunDocumentWizard()) return;
    // The sections made next start with the instrument the wizard chose.
    if (const CInstrumentDlg* definition = m_doc.GetCurrentSection()->GetCurrentPartDefinition()) {
        // The options may hold no default instrument yet, so one is created on demand. CopyFrom
        // then overwrites any earlier default, and since the options are saved, the change goes
        // beyond this import.
        if (!m_app->m_options.m_defaultInstrument)
            m_app->m_options.m_defaultInstrument = std::make_unique<CInstrumentDlg>();
        m_app->m_options.m_defaultInstrument->CopyFrom(*definition);
        m_app->SaveOptions();
    }
    // Each file is read into the current section; then an empty section is appended and made
    // current as the target for the next file. Making it current is essential, as the next file
    // would otherwise go into the same section.
    ForEachWithProgress(files, Parent(), [this](const QString& file) {
        TabImport import(m_doc);
        import.Import(Utf8(file));
        auto* next = new CSystemArray;
        // The size before Add is the index the section will get: with 4 sections the new one has
        // position 4 and becomes current as 5 - 1 = 4.
        next->m_position = m_doc.m_sections.GetSize();
        m_doc.m_sections.Add(next);
        m_doc.SetCurrentSection(m_doc.m_sections.GetSize() - 1);
    });
    m_doc.SetModifiedFlag();
    ShowImported();
}

void CDocumentController::OnImportFt2File()
{
    std::string path;
    if (!ChooseFile("*.ft2", "Import ft2 file", path)) return;
    CFt2Import import;
    import.SetDocument(&m_doc);
    // A negative result means failure and is told by a beep only.
    if (import.Import(path) < 0) QApplication::beep();
    ShowImported();
}

void CDocumentController::OnImportFt2Folder()
{
    QStringList files;
    if (!CFileFinderDlg::ChooseRootPath("*.ft2", files, Parent())) return;
    // One importer serves the whole folder. It is reset and then given the document again for each
    // file, so that nothing is carried over from the file before. A file that fails only beeps,
    // and the loop goes on to the next.
    CFt2Import import;
    ForEachWithProgress(files, Parent(), [&](const QString& file) {
        import.Reset();
        import.SetDocument(&m_doc);
        if (import.Import(Utf8(file)) < 0) QApplication::beep();
    });
    ShowImported();
}

void CDocumentController::OnImportImageList()
{
    QString chosen;
    if (!m_app->PromptOpenFile(chosen, "txt")) return;
    std::vector<BYTE> bytes;
    try {
        // The limit is 16 shifted left by 20, or 16,777,216 bytes. An exception from the reading
        // is shown as a message, and the document stays as it was.
        bytes = ReadWholeFile(Utf8(chosen), size_t(16) << 20);
    } catch (const std::exception& e) {
        ShowMessage(CString(e.what()));
        return;
    }
    static constexpr const char* kImageFolder = "https://corvintab.org/facsimiles/";
    // Every line is read before the document is touched.
    std::vector<std::unique_ptr<CSystemArray>> sections;
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                                  .split('\n', Qt::SkipEmptyParts);
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // In files with Windows line ends the split at the newline leaves a carriage return, which
        // would end up in the last field, the author.
        if (line.endsWith('\r')) line.chop(1);
        // Trimming serves this test only. The line itself is split untrimmed, because trimming
        // would remove tabs at its ends and with them empty fields.
        if (line.trimmed().isEmpty()) continue;
        // The fields in order are the images, the comments, the title, the caption and the author;
        // further ones are ignored. Empty fields are kept and still count towards the five.
        const QStringList fields = line.split('\t');
        if (fields.size() < 5) {
            ShowMessage(ToCString(QString("%1, line %2: five fields separated by tabs are needed; nothing was "
                                          "imported")
                                      .arg(chosen)
                                      .arg(n + 1)));
            // The sections read so far are owned by the vector and freed with it, so one bad line
            // leaves the document unchanged.
            return;
        }
        auto section = std::make_unique<CSystemArray>();
        section->m_authorBlock.m_text = ToCString(fields[4]);
        section->m_titleBlock.m_text = ToCString(fields[2]);
        section->m_commentsBlock.m_text = ToCString(fields[1]);
        const QStringList images = fields[0].split(';', Qt::SkipEmptyParts);
        // The images are added from last to first, so "a;b;c" is stored as c, b, a. A caption is
        // added with each link, which keeps the two lists the same length; the images of one line
        // share that caption.
        for (int i = int(images.size()) - 1; i >= 0; --i) {
            section->m_facsimiles.m_links.Add(CString(kImageFolder) + ToCString(images[i].trimmed()));
            section->m_facsimiles.m_captions.Add(ToCString(fields[3]));
        }
        sections.push_back(std::move(section));
    }
    if (sections.empty()) {
        ShowMessage(ToCString(chosen + ": no image was listed"));
        return;
    }
    // release gives up the vector's ownership as each section goes into the document; without it
    // the section would be freed when the vector goes.
    for (auto& s : sections) m_doc.m_sections.Add(s.release());
    // Positions are written anew for the whole document so that each matches its index, the older
    // sections included.
    for (int i = 0; i < m_doc.m_sections.GetSize(); ++i)
        if (CSystemArray* s = m_doc.m_sections.GetAt(i)) s->m_position = i;
    m_doc.SetModifiedFlag();
    m_doc.UpdateAllViews(nullptr);
    // ShowImported is not used here: the new sections are appended without a new choice of section
    // or system.
    RefillSectionList(m_doc);
    m_app->Router().ScheduleUpdate();
}
