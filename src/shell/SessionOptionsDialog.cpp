/*
 * Builds the session options dialog and moves values between its widgets and the options object
 * owned by the application. The constructor only creates the widgets; OnInitDialog then brings the
 * application's current paths into the options, fills the fields and lists the MIDI ports.
 * UpdateData copies in both directions: true saves the fields to the options, false loads them
 * back. Handlers that change an option shown in a field save first, then change it, then load, so
 * that text typed elsewhere survives the reload. They work on the application's own options, not
 * on a copy.
 */
#include "shell/SessionOptionsDialog.h"

#include "document/ui/DocumentDialogs.h"
#include "framework/core/Prompt.h"
#include "framework/midiout/MidiDevices.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "shell/CorvinTabApp.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The static inside the function is made on first use and shared by all dialogs. While it is
// empty, OnInitDialog lists the system's own MIDI ports.
CSessionOptionsDialog::DeviceNames& DeviceNamesSource()
{
    static CSessionOptionsDialog::DeviceNames names;
    return names;
}

// Adds a closing slash where there is none, since file names are appended to the result directly:
// "/music" becomes "/music/", and "/music/" stays. An empty path stays empty, as a lone slash
// would mean the root of the file system.
QString WithSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    return path;
}

} // namespace

void CSessionOptionsDialog::SetDeviceNames(DeviceNames names)
{
    // The source is read in OnInitDialog, so it has to be set before a dialog is initialised to
    // have an effect on it. Setting an empty function brings the system's own list back.
    DeviceNamesSource() = std::move(names);
}

// Each widget gets a parent and each inner layout is added to an outer one, so Qt deletes them
// with the dialog. The application is held by reference and must outlive the dialog.
CSessionOptionsDialog::CSessionOptionsDialog(CCorvinTabApp& app, QWidget* parent)
    : CDialogBg(708, parent, 0, RGB(240, 240, 240)), m_app(app)
{
    setWindowTitle("Session options");
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto button = [this](const QString& caption, QWidget* parent, void (CSessionOptionsDialog::*handler)(),
                         const QString& name = {}) {
        auto* b = new QPushButton(caption, parent);
        // Several buttons show only "...", so those get a name of their own by which assistive
        // tools can tell them apart.
        if (!name.isEmpty()) b->setAccessibleName(name);
        // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter typed in a
        // field could then press one of these instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };

    auto* appearance = new QGroupBox("Appearance", this);
    auto* look = new QGridLayout(appearance);
    m_useTexture = new QCheckBox("Use paper texture", appearance);
    look->addWidget(m_useTexture, 0, 0, 1, 3);
    auto* textureLabel = new QLabel("Paper texture:", appearance);
    m_texture = new QLineEdit(appearance);
    textureLabel->setBuddy(m_texture);
    look->addWidget(textureLabel, 1, 0);
    look->addWidget(m_texture, 1, 1);
    look->addWidget(button("...", appearance, &CSessionOptionsDialog::OnChooseTexture, "Choose paper texture"), 1, 2);
    m_patterned = new QCheckBox("Use dialog bitmap backgrounds", appearance);
    look->addWidget(m_patterned, 2, 0, 1, 3);
    look->addWidget(button("Screen background", appearance, &CSessionOptionsDialog::OnScreenColour), 3, 0);
    look->addWidget(button("Page color", appearance, &CSessionOptionsDialog::OnPageColour), 3, 1);
    auto* zoomLabel = new QLabel("Default Zoom", appearance);
    m_zoom = new QSpinBox(appearance);
    // The spin box holds values to this range. A stored zoom of 60 would show as 75, and the next
    // save would store 75.
    m_zoom->setRange(75, 150);
    m_zoom->setSuffix(" %");
    zoomLabel->setBuddy(m_zoom);
    look->addWidget(zoomLabel, 4, 0);
    look->addWidget(m_zoom, 4, 1);
    m_trackers = new QCheckBox("View system trackers", appearance);
    look->addWidget(m_trackers, 5, 0, 1, 3);
    look->addWidget(button("Default instrument settings", appearance, &CSessionOptionsDialog::OnDefaultInstrument), 6,
                    0);
    look->addWidget(button("Default Title font", appearance, &CSessionOptionsDialog::OnTitleFont), 6, 1);
    left->addWidget(appearance);

    auto* sound = new QGroupBox("Sound", this);
    auto* soundForm = new QFormLayout(sound);
    m_midiOut = new QComboBox(sound);
    soundForm->addRow("MIDI Out Port:", m_midiOut);
    left->addWidget(sound);

    auto* behaviour = new QGroupBox("Behavior", this);
    auto* behaviourForm = new QFormLayout(behaviour);
    m_openLast = new QCheckBox("Open last document", behaviour);
    behaviourForm->addRow(m_openLast);
    m_undo = new QSpinBox(behaviour);
    m_undo->setRange(0, CSessionOptionsDlg::kMaxUndoDepth);
    behaviourForm->addRow("Maximum Undo depth:", m_undo);
    left->addWidget(behaviour);
    left->addStretch(1);
    columns->addLayout(left);

    auto* paths = new QGroupBox("Directory paths", this);
    auto* grid = new QGridLayout(paths);
    int row = 0;
    // Adds a row whose value can be selected and copied but not typed over; only its button
    // changes it. The label comes in as a reference to a member pointer, so that OnInitDialog can
    // set its text later. Both helpers advance the same row counter, so the order of the calls is
    // the order on screen.
    auto shown = [&](const QString& caption, QLabel*& label, void (CSessionOptionsDialog::*handler)(),
                     const QString& buttonCaption, const QString& name) {
        grid->addWidget(new QLabel(caption, paths), row, 0);
        label = new QLabel(paths);
        label->setAccessibleName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 1);
        grid->addWidget(button(buttonCaption, paths, handler), row, 2);
        ++row;
    };
    // The counterpart for paths that can be typed as well as chosen. These fields take part in
    // UpdateData, which the labels made by the helper above do not.
    auto field = [&](const QString& caption, QLineEdit*& edit, void (CSessionOptionsDialog::*handler)(),
                     const QString& buttonName) {
        auto* label = new QLabel(caption, paths);
        edit = new QLineEdit(paths);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button("...", paths, handler, buttonName), row, 2);
        ++row;
    };
    shown("Corvin files path", m_root, &CSessionOptionsDialog::OnResetRoot, "Reset...", "Documents root");
    shown("Instrument database", m_database, &CSessionOptionsDialog::OnLoadInstrumentDatabase, "Load...",
          "Instrument database file");
    field("MIDI2Wave program", m_midiToWav, &CSessionOptionsDialog::OnSetMidiToWav, "Choose MIDI2Wave program");
    field("XML directory path", m_xmlPath, &CSessionOptionsDialog::OnSetXmlPath, "Choose XML directory path");
    field("Tab program", m_typesetter, &CSessionOptionsDialog::OnSetTypesetter, "Choose tab program");
    field("Document templates path", m_templatesPath, &CSessionOptionsDialog::OnSetTemplatesPath,
          "Choose document templates path");
    grid->setColumnStretch(1, 1);
    // Six rows have been added by now, so row is 6, an empty row below the last. It takes up the
    // spare height and keeps the others together at the top.
    grid->setRowStretch(row, 1);
    columns->addWidget(paths, 1);
    layout->addLayout(columns);
    AddOkCancel(layout);
}

void CSessionOptionsDialog::OnInitDialog()
{
    CSessionOptionsDlg& o = m_app.m_options;
    // UpdateData(false) reads only the options, so the values the application holds itself are
    // copied there first. Without this the fields could show paths that are no longer in use.
    o.m_midiToWavPath = ToCString(m_app.m_midiToWavPath);
    o.m_xmlPath = ToCString(m_app.m_xmlFolder);
    o.m_typesetterPath = ToCString(m_app.m_tabTypesetterPath);
    o.m_templatesPath = ToCString(m_app.m_templatesFolder);
    o.m_patternedBackgrounds = m_app.m_patternedBackgrounds;
    UpdateData(false);
    // These two labels are outside UpdateData and are set directly from the application.
    m_database->setText(m_app.m_instrumentDatabase);
    m_root->setText(m_app.m_documentsRoot);
    m_midiOut->clear();
    std::vector<std::string> names;
    if (DeviceNamesSource()) {
        names = DeviceNamesSource()();
    } else {
        for (const midiout::MidiOutputDevice& d : midiout::ListOutputDevices()) names.push_back(d.name);
    }
    for (const std::string& name : names) m_midiOut->addItem(QString::fromStdString(name));
    // The device is stored as its position in the list. If 3 is stored and only two ports are
    // found, the index becomes -1 and nothing is selected; UpdateData(true) then keeps the stored
    // 3, ready for when the port is back.
    m_midiOut->setCurrentIndex(o.m_midiDevice < int(names.size()) ? o.m_midiDevice : -1);
}

void CSessionOptionsDialog::UpdateData(bool save)
{
    CSessionOptionsDlg& o = m_app.m_options;
    if (save) {
        o.m_openLastDocument = m_openLast->isChecked();
        o.m_undoDepth = m_undo->value();
        // With no device listed the stored one stays.
        if (m_midiOut->currentIndex() >= 0) o.m_midiDevice = m_midiOut->currentIndex();
        o.m_usePaperTexture = m_useTexture->isChecked();
        o.m_paperTexture = ToCString(m_texture->text());
        o.m_patternedBackgrounds = m_patterned->isChecked();
        o.m_defaultZoom = m_zoom->value();
        o.m_viewTrackers = m_trackers->isChecked();
        o.m_midiToWavPath = ToCString(m_midiToWav->text());
        o.m_xmlPath = ToCString(m_xmlPath->text());
        o.m_typesetterPath = ToCString(m_typesetter->text());
        o.m_templatesPath = ToCString(m_templatesPath->text());
        return;
    }
    // The MIDI port is missing from this half on purpose of order: its list must be filled before
    // an index can be selected, which OnInitDialog does. A later reload therefore leaves the port
    // chosen in the box alone.
    m_openLast->setChecked(o.m_openLastDocument);
    m_undo->setValue(o.m_undoDepth);
    m_useTexture->setChecked(o.m_usePaperTexture);
    m_texture->setText(ToQString(o.m_paperTexture));
    m_patterned->setChecked(o.m_patternedBackgrounds);
    m_zoom->setValue(o.m_defaultZoom);
    m_trackers->setChecked(o.m_viewTrackers);
    m_midiToWav->setText(ToQString(o.m_midiToWavPath));
    m_xmlPath->setText(ToQString(o.m_xmlPath));
    m_typesetter->setText(ToQString(o.m_typesetterPath));
    m_templatesPath->setText(ToQString(o.m_templatesPath));
}

bool CSessionOptionsDialog::OnOK()
{
    // The fields are saved as they stand; no value is refused here, so the result is true in each
    // case.
    UpdateData(true);
    return true;
}

void CSessionOptionsDialog::OnChooseTexture()
{
    // What was typed stays; only the texture's field changes.
    UpdateData(true);
    const QString chosen =
        UiPrompts().OpenFileName(this, "Open a bitmap file", m_app.m_backgroundsFolder, "Bitmap files (*.bmp)");
    // An empty name means the chooser was cancelled. The fields were saved just before and still
    // agree with the options, so no reload is needed.
    if (chosen.isEmpty()) return;
    m_app.m_options.m_paperTexture = ToCString(chosen);
    UpdateData(false);
}

void CSessionOptionsDialog::OnScreenColour()
{
    // The colours have no field in the dialog, so there is nothing to save or load around the
    // picker; it is given the option itself to change.
    PickColour(m_app.m_options.m_screenColor, this);
}

void CSessionOptionsDialog::OnPageColour()
{
    PickColour(m_app.m_options.m_pageColor, this);
}

void CSessionOptionsDialog::OnDefaultInstrument()
{
    CInstrumentDlg& instrument = m_app.m_options.DefaultInstrument();
    // The sheet is a function installed from elsewhere and may be empty, so it is tested before
    // the call. It edits the default instrument of the options in place.
    if (const auto& sheet = InstalledDocumentDialogs().instrumentSheet) {
        sheet(this, instrument);
        return;
    }
    // Without the instrument sheet, one of the instrument database becomes
    // the default instrument (and is saved).
    CInstrumentDlg chosen;
    m_app.SelectInstrument(chosen);
}

void CSessionOptionsDialog::OnTitleFont()
{
    UpdateData(true);
    dfLogFont& f = m_app.m_options.m_titleFont;
    QFont start(ToQString(f.GetFaceName()));
    // The size is kept in tenths of a point, so 120 starts the font dialog at 12 points. A size of
    // 0 or less leaves the default size of the QFont.
    if (f.m_size > 0) start.setPointSizeF(f.m_size / 10.0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, this, "Default Title font");
    if (!ok) return;
    // Back to tenths of a point. The 0.5 rounds to the nearest tenth, because the cast alone would
    // cut a product such as 112.9999 down to 112 where 113 is meant.
    f.SetFaceAndSize(ToCString(chosen.family()), int(chosen.pointSizeF() * 10 + 0.5));
    UpdateData(false);
}

void CSessionOptionsDialog::OnResetRoot()
{
    // Saved before any prompt, because the reload at the end writes every field again and would
    // otherwise undo what was typed.
    UpdateData(true);
    // Any answer but OK leaves here, before the profile is touched.
    if (ShowMessage(CString("You should probably not use this option if the program is functioning "
                            "properly!\nContinue anyway?"),
                    CString("Selecting a new profile path"), kPromptOkCancel) != kAnswerOk)
        return;
    Profile::WriteString(Profile::kSection, "OptionsFilePath", QString());
    const QString chosen = UiPrompts().FolderName(this, "Reset root CorvinFiles directory", m_app.m_documentsRoot);
    if (!chosen.isEmpty()) {
        // The options file is derived from the root on the next line by plain joining, so the root
        // needs its closing slash and has to be set first.
        m_app.m_documentsRoot = WithSlash(chosen);
        m_app.m_optionsFile = m_app.m_documentsRoot + CSessionOptionsDlg::kFileName;
        m_root->setText(m_app.m_optionsFile);
        Profile::WriteString(Profile::kSection, "OptionsFilePath", m_app.m_optionsFile);
        Profile::WriteString(Profile::kSection, "ApplicationDataPath", m_app.m_documentsRoot);
        ShowMessage(CString("Please restart the program for your changes to take effect"));
    }
    UpdateData(false);
}

void CSessionOptionsDialog::OnLoadInstrumentDatabase()
{
    // Only the label changes, which is not one of the fields, so the typed text needs no saving
    // around the call.
    m_database->setText(m_app.OnLoadInstrumentDatabase());
}

void CSessionOptionsDialog::OnSetMidiToWav()
{
    UpdateData(true);
    // No path is passed here, unlike in the handlers below; when the call reports success, the
    // fields are loaded again from the options.
    if (m_app.OnSetMidiToWavPath()) UpdateData(false);
}

void CSessionOptionsDialog::OnSetXmlPath()
{
    UpdateData(true);
    // The path goes in as the current setting and comes back as the chosen one. It is a local
    // copy, so a false result leaves the option unchanged.
    QString path = ToQString(m_app.m_options.m_xmlPath);
    if (!m_app.OnSetXMLPath(path)) return;
    m_app.m_options.m_xmlPath = ToCString(path);
    UpdateData(false);
}

void CSessionOptionsDialog::OnSetTypesetter()
{
    UpdateData(true);
    QString path;
    m_app.OnSetTabProgramPath(path); // cancelled: the field is emptied
    m_app.m_options.m_typesetterPath = ToCString(path);
    UpdateData(false);
}

void CSessionOptionsDialog::OnSetTemplatesPath()
{
    UpdateData(true);
    QString path = ToQString(m_app.m_options.m_templatesPath);
    if (!m_app.OnSetTemplatesPath(path)) return;
    // The templates are read from the new folder at once.
    m_app.m_templatesFolder = path;
    // The option is set along with the application's folder so that the field shows the new path
    // after the reload. The folder is also where the prompt for saving a section as a template
    // starts.
    m_app.m_options.m_templatesPath = ToCString(path);
    UpdateData(false);
}
