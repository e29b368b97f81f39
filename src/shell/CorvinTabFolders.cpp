// The user's folders and the profile values the application keeps.
#include "shell/CorvinTabApp.h"

#include "document/settings/InstrumentTemplates.h"
#include "framework/core/Prompt.h"
#include "framework/ui/Folders.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "view/draw/GraphicUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Settles which folders the application works in and carries its settings between the profile, the
// application's fields and the options file. InitFolders has to run before LoadOptions, because
// the documents root it finds is the base of the default paths. LoadOptions reads the profile, has
// CreateDefaultOptions make a first set when no options file is recorded, and otherwise may move
// the root to where the recorded file lies. SaveOptions writes the options file and puts a few
// display values in the profile, under the keys LoadOptions reads.
const QString kSection = Profile::kSection;
const QString kOptionsName = CSessionOptionsDlg::kFileName;

QString WithSlash(QString path)
{
    // An empty path stays empty, since a lone slash would name the root of the file system.
    // "/data" becomes "/data/" and "/data/" is left as it is, so a name can be appended directly.
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    return path;
}

} // namespace

void CCorvinTabApp::InitFolders()
{
    m_programFolder = Folders::Program();
    if (!ResolveDocumentsRoot()) m_documentsRoot = m_programFolder;
}

bool CCorvinTabApp::ResolveDocumentsRoot()
{
    const QString stored = Profile::GetString(kSection, "ApplicationDataPath");
    // A stored folder that is gone, or is no directory, is passed over as if nothing had been
    // stored.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        m_documentsRoot = WithSlash(stored);
        return true;
    }
    // A missing folder is made where the user's documents are; only when
    // that cannot be done does the user choose another.
    QString root = WithSlash(Folders::Documents()) + "CorvinFiles/";
    if (!Folders::Ensure(root)) {
        ShowMessage(CString("CorvinFiles directory not found: This may be caused by a falty installation.\nPlease "
                            "select a folder to store your Corvin documents"));
        const QString chosen =
            UiPrompts().FolderName(nullptr,
                                   "Please select the root folder to store your Corvin documents and "
                                   "utilities.\nThe default directory for a default installation should be: My "
                                   "Documents\\CorvinFiles",
                                   root);
        // Without a usable choice neither m_documentsRoot nor the profile is changed, and
        // InitFolders supplies the root.
        if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return false;
        root = WithSlash(chosen);
    }
    m_documentsRoot = root;
    Profile::WriteString(kSection, "ApplicationDataPath", root);
    return true;
}

// The path in the profile wins over the default under the documents root. If it is missing and
// cannot be made, the root itself is returned, but the profile keeps the stored path, so the next
// load tries it again.
QString CCorvinTabApp::CheckDirectory(const QString& key, const QString& subfolder)
{
    const QString path = Profile::GetString(kSection, key, m_documentsRoot + subfolder);
    if (QFileInfo(path).isDir() || Folders::Ensure(path)) return path;
    ShowMessage(ToCString("WARNING: The directory " + path +
                          " does not exist!\nThis can affect negatively the performance of the program.\nPlease "
                          "consider reinstalling CorvinTab."));
    return m_documentsRoot;
}

void CCorvinTabApp::CreateDefaultOptions()
{
    // The paths are recorded before the test for an existing file, so that a file already there
    // also gets its profile entries. SaveOptions below depends on this too: it looks up
    // OptionsFilePath in the profile.
    m_optionsFile = m_documentsRoot + kOptionsName;
    Profile::WriteString(kSection, "OptionsFilePath", m_optionsFile);
    m_templatesFolder = m_documentsRoot + "Templates";
    m_instrumentDatabase = m_templatesFolder + "/CorvinDatabase.plki";
    m_xmlFolder = m_documentsRoot + "XML";
    m_options.m_xmlPath = ToCString(m_xmlFolder);
    Profile::WriteString(kSection, "XMLPath", m_xmlFolder);
    Profile::WriteString(kSection, "TemplatesPath", m_templatesFolder);
    Profile::WriteString(kSection, "InstrumentDatabasePath", m_instrumentDatabase);
    // An options file that is already there is the user's: it is read, not replaced.
    if (QFile::exists(m_optionsFile)) return;
    // The default instrument has to be in place before SaveOptions writes the first options file.
    m_options.ResetDefaultInstrument();
    SaveOptions();
    ShowMessage(CString("Please take a minute to review important options in the Preferences dialog \nunder the File "
                        "menu after the program starts"),
                CString("Welcome to Corvin!"));
}

void CCorvinTabApp::SaveOptions()
{
    const QString path = Profile::GetString(kSection, "OptionsFilePath", m_documentsRoot + kOptionsName);
    CString message;
    // A failed write is reported, but the profile values below are still stored.
    if (!m_options.SaveOptionsFile(path.toStdString(), &message))
        ShowMessage(ToCString("Unable to create options settings file " + path));
    m_patternedBackgrounds = m_options.m_patternedBackgrounds;
    Profile::WriteInt(kSection, "AllowBitmaps", m_options.m_patternedBackgrounds);
    Profile::WriteInt(kSection, "ScreenBkColor", static_cast<int>(m_options.m_screenColor));
    Profile::WriteInt(kSection, "PageBkColor", static_cast<int>(m_options.m_pageColor));
    Profile::WriteInt(kSection, "DefaultZoom", m_options.m_defaultZoom);
    Profile::WriteInt(kSection, "ViewTrackers", m_options.m_viewTrackers);
}

int CCorvinTabApp::LoadOptions()
{
    // Each read names a default, so an empty profile still gives a full set, such as a zoom of
    // 100. The two Braille sizes fall back to what their fields already hold.
    m_patternedBackgrounds = Profile::GetInt(kSection, "AllowBitmaps", 0);
    m_tabTypesetterPath = Profile::GetString(kSection, "TabDosPath", "./");
    m_options.m_screenColor = static_cast<COLORREF>(Profile::GetInt(kSection, "ScreenBkColor", 0xF5F5F5));
    m_options.m_pageColor = static_cast<COLORREF>(Profile::GetInt(kSection, "PageBkColor", 0xFFFFFF));
    m_options.m_defaultZoom = Profile::GetInt(kSection, "DefaultZoom", 100);
    m_options.m_smallFont = ToCString(Profile::GetString(kSection, "SmallFont", "Calibri"));
    m_brailleLines = Profile::GetInt(kSection, "BrailleLines", m_brailleLines);
    m_brailleColumns = Profile::GetInt(kSection, "BrailleColumns", m_brailleColumns);
    m_options.m_viewTrackers = Profile::GetInt(kSection, "ViewTrackers", 1);
    m_alfabetoInputMode = Profile::GetInt(kSection, "AlfabetoInputMode", 1521);

    // With the root "/home/u/CorvinFiles/" and a recorded options file in "/data/old", the root
    // becomes "/data/old/", and a MIDI folder without a profile entry is then looked for at
    // "/data/old/MIDI". This must be settled before the CheckDirectory calls below, which build
    // their defaults from the root.
    const QString expected = m_documentsRoot + kOptionsName;
    m_optionsFile = Profile::GetString(kSection, "OptionsFilePath");
    if (m_optionsFile.isEmpty()) {
        CreateDefaultOptions();
    } else if (m_optionsFile != expected) {
        // The options file keeps the documents root it was made in.
        m_documentsRoot = WithSlash(QFileInfo(m_optionsFile).absolutePath());
    }
    m_xmlFolder = CheckDirectory("XMLPath", "XML");
    // The instrument database is a file; it is made when first saved.
    m_instrumentDatabase =
        Profile::GetString(kSection, "InstrumentDatabasePath", m_documentsRoot + "Templates/CorvinDatabase.plki");
    m_templatesFolder = CheckDirectory("TemplatesPath", "Templates");
    CInstrumentTemplates::SetApplicationPath(m_instrumentDatabase.toStdString());
    m_backgroundsFolder = CheckDirectory("Backgrounds", "Backgrounds");
    m_imagesFolder = CheckDirectory("Images", "Images");
    m_collectionsFolder = CheckDirectory("Collections", "Collections");
    m_midiFolder = CheckDirectory("MIDI", "MIDI");
    m_sectionSnapshotFile = Folders::CreateTempFile("plkt");
    m_scratchFile = Folders::CreateTempFile("plks");

    CString message;
    // On failure the function returns 0 with a default instrument set. The page texture, the undo
    // depth and the recorded options path then keep their earlier values.
    if (!m_options.LoadOptionsFile(m_optionsFile.toStdString(), &message)) {
        m_options.ResetDefaultInstrument();
        return 0;
    }
    // A load that succeeds can still have something to tell the user.
    if (!message.IsEmpty()) ShowMessage(message);
    // A texture that cannot be read leaves the page plain.
    m_pageTexture.DeleteObject();
    if (!m_options.m_paperTexture.IsEmpty()) GraphicUtil::LoadBitmapFile(m_options.m_paperTexture, m_pageTexture);
    // The absolute form is stored so that the entry does not depend on the working folder of the
    // next start.
    Profile::WriteString(kSection, "OptionsFilePath", QFileInfo(m_optionsFile).absoluteFilePath());
    m_undoDepth = m_options.m_undoDepth;
    return 1;
}
