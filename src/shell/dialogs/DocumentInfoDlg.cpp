/*
 * Shows a document's texts and file paths in one dialog and works directly on the settings it is
 * given. Opening copies the text blocks into the settings' plain texts and those into the edits;
 * OK goes the same way back. In between, the handlers that touch an edited value call ReadControls
 * first and WriteControls last, so that a nested dialog starts from what has been typed and its
 * result shows up in the edits. The settings therefore change before OK is pressed, which is why
 * the paths are saved at the start for reject.
 */
#include "shell/dialogs/DocumentInfoDlg.h"

#include "document/doc/PellarkDoc.h"
#include "document/ui/DocumentDialogs.h"
#include "framework/core/Version.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/TitlePrompt.h"
#include "framework/ui/UiPrompts.h"
#include "shell/dialogs/DialogFields.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "shell/dialogs/TitlePageDlg.h"
#include "shell/dialogs/TrackTextDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using dialogfields::FromQt;
using dialogfields::ToQt;

namespace {

// An edit on a form row, with buttons after it; the edit is named by the
// caption without its colon.
QLineEdit* AddRow(QFormLayout* form, QWidget* parent, const QString& caption,
                  std::initializer_list<std::pair<QString, QString>> buttons, std::vector<QPushButton*>* made)
{
    auto* edit = new QLineEdit(parent);
    QString name = caption;
    // A double ampersand stands for a visible one and a single one marks a shortcut key. The
    // double ones are parked as \x01 while the single ones are dropped, so "Sources && Notes:" is
    // named "Sources & Notes".
    name.replace("&&", "\x01").remove('&').replace("\x01", "&");
    edit->setAccessibleName(name.remove(':').trimmed());
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    // Here name is the button's own accessible name and hides the edit's. It is needed because
    // several buttons share the text "...".
    for (const auto& [text, name] : buttons) {
        auto* button = new QPushButton(text, parent);
        button->setAccessibleName(name);
        row->addWidget(button);
        made->push_back(button);
    }
    form->addRow(caption, row);
    return edit;
}

} // namespace

CDocumentInfoDlg::CDocumentInfoDlg(CDocumentSettings& settings, CPellarkDoc* doc, QWidget* parent)
    : CDialogBg(716, parent, kBitmapPattern, RGB(240, 240, 240)), m_settings(settings), m_doc(doc)
{
    setWindowTitle("Document information");
    auto* layout = new QVBoxLayout(this);
    // Collects the buttons in the order in which the rows are added, and the connections below
    // pick them by index. A new button in an earlier row shifts the indexes after it; rows with an
    // empty list add none.
    std::vector<QPushButton*> b;

    auto* description = new QGroupBox("Description", this);
    auto* form = new QFormLayout(description);
    m_title = AddRow(form, description, "Title:", {{"...", "Title block settings"}}, &b);
    m_author = AddRow(form, description, "Author:", {{"...", "Author block settings"}}, &b);
    m_sources = AddRow(form, description, "Sources && Notes:", {{"...", "Sources block settings"}}, &b);
    m_header = AddRow(form, description, "Header/Comments", {{"...", "Header block settings"}}, &b);
    m_entabulator = AddRow(form, description, "Entabulated by: ", {}, &b);
    m_copyright = AddRow(form, description, "Copyright:", {}, &b);
    layout->addWidget(description);
    // The handlers capture only this, as b is gone once the constructor returns. Each pairs a
    // block with the plain text that belongs to it.
    connect(b[0], &QPushButton::clicked, this, [this] { EditBlock(m_settings.m_titleBlock, m_settings.m_title); });
    connect(b[1], &QPushButton::clicked, this, [this] { EditBlock(m_settings.m_authorBlock, m_settings.m_author); });
    connect(b[2], &QPushButton::clicked, this, [this] { EditBlock(m_settings.m_sourcesBlock, m_settings.m_sources); });
    connect(b[3], &QPushButton::clicked, this, [this] { EditBlock(m_settings.m_headerBlock, m_settings.m_header); });

    auto* related = new QGroupBox("Related documents", this);
    auto* files = new QFormLayout(related);
    // Indexes start again at 0 for this group. The images row adds two buttons, so the PDF button
    // is b[2] and the XML button b[3].
    b.clear();
    m_images = AddRow(files, related, "Images directory", {{"Path", "Path"}, {"URL", "URL"}}, &b);
    m_pdf = AddRow(files, related, "PDF File:", {{"...", "Choose PDF file"}}, &b);
    m_xmlTable = AddRow(files, related, "XML Table file", {{"...", "Choose XML table file"}}, &b);
    layout->addWidget(related);
    connect(b[0], &QPushButton::clicked, this, [this] { PickImagesFolder(); });
    connect(b[1], &QPushButton::clicked, this, [this] { EnterImagesUrl(); });
    connect(b[2], &QPushButton::clicked, this, [this] { BrowseFile(m_settings.m_pdfFile, "pdf"); });
    connect(b[3], &QPushButton::clicked, this, [this] { BrowseFile(m_settings.m_xmlTableFile, "xml"); });

    auto* version = new QLabel(this);
    // The name is how OnInitDialog finds the label again, since no member points to it. Its text
    // can't be set here: m_versionText is filled in after construction.
    version->setObjectName("version");
    layout->addWidget(version);

    auto* more = new QHBoxLayout;
    auto* titlePage = new QPushButton("Title page", this);
    auto* facsimiles = new QPushButton("Facsimile list", this);
    auto* pageSettings = new QPushButton("Page settings", this);
    for (QPushButton* button : {titlePage, facsimiles, pageSettings}) more->addWidget(button);
    layout->addLayout(more);
    // The title page and facsimile data have no edits in this dialog, so these two handlers need
    // no ReadControls or WriteControls.
    connect(titlePage, &QPushButton::clicked, this, [this] { EditTitlePageSettings(m_settings.m_titlePage, this); });
    connect(facsimiles, &QPushButton::clicked, this,
            [this] { EditFacsimileLinks(m_settings.m_titlePage.m_facsimiles, this); });
    // Page settings run through an installed function that may be empty, and the dialog may have
    // been built without a document. The button needs both; the handler fetches the function again
    // and repeats the test at the time of the click.
    const auto& page = InstalledDocumentDialogs().pageSettings;
    pageSettings->setEnabled(m_doc && bool(page));
    connect(pageSettings, &QPushButton::clicked, this, [this] {
        const auto& run = InstalledDocumentDialogs().pageSettings;
        if (m_doc && run) run(this, *m_doc);
    });
    AddOkCancel(layout);
}

void CDocumentInfoDlg::OnInitDialog()
{
    // Comes before WriteControls, which shows the plain texts and not the blocks.
    m_settings.CopyBlocksToTexts();
    // Saved before a button can change them. The order is folder, PDF, XML table, and reject
    // relies on it.
    m_savedPaths = {m_settings.m_imagesFolder, m_settings.m_pdfFile, m_settings.m_xmlTableFile};
    if (auto* version = findChild<QLabel*>("version")) version->setText(m_versionText);
    WriteControls();
}

bool CDocumentInfoDlg::OnOK()
{
    // The edits have to reach the plain texts before those are copied into the blocks; the other
    // way round, the blocks would miss what was typed since the last button.
    ReadControls();
    m_settings.CopyTextsToBlocks();
    return true;
}

// The buttons take the edits' values as they go; Cancel gives the stored
// paths back, so that nothing is kept of a cancelled dialog but what a
// block's own settings dialog stored.
void CDocumentInfoDlg::reject()
{
    m_settings.m_imagesFolder = m_savedPaths[0];
    m_settings.m_pdfFile = m_savedPaths[1];
    m_settings.m_xmlTableFile = m_savedPaths[2];
    CDialogBg::reject();
}

void CDocumentInfoDlg::ReadControls()
{
    // Covers the same nine fields as WriteControls. A field left out here would lose its typed
    // text at the next button, when WriteControls puts the older value back into the edit.
    m_settings.m_author = FromQt(m_author->text());
    m_settings.m_title = FromQt(m_title->text());
    m_settings.m_sources = FromQt(m_sources->text());
    m_settings.m_entabulator = FromQt(m_entabulator->text());
    m_settings.m_copyright = FromQt(m_copyright->text());
    m_settings.m_header = FromQt(m_header->text());
    m_settings.m_imagesFolder = FromQt(m_images->text());
    m_settings.m_pdfFile = FromQt(m_pdf->text());
    m_settings.m_xmlTableFile = FromQt(m_xmlTable->text());
}

void CDocumentInfoDlg::WriteControls()
{
    m_author->setText(ToQt(m_settings.m_author));
    m_title->setText(ToQt(m_settings.m_title));
    m_sources->setText(ToQt(m_settings.m_sources));
    m_entabulator->setText(ToQt(m_settings.m_entabulator));
    m_copyright->setText(ToQt(m_settings.m_copyright));
    m_header->setText(ToQt(m_settings.m_header));
    m_images->setText(ToQt(m_settings.m_imagesFolder));
    m_pdf->setText(ToQt(m_settings.m_pdfFile));
    m_xmlTable->setText(ToQt(m_settings.m_xmlTableFile));
}

// The block's settings dialog on the text typed so far; what is changed
// there stays in the block even when this dialog is cancelled.
void CDocumentInfoDlg::EditBlock(CTrackText& block, CString& text)
{
    // The text parameter refers to a member of m_settings, so this call also brings it up to date
    // before it is copied into the block. Afterwards the block's text is copied back, so that the
    // edit shows what the nested dialog left there.
    ReadControls();
    block.m_text = text;
    EditTrackText(block, this);
    text = block.m_text;
    WriteControls();
}

void CDocumentInfoDlg::PickImagesFolder()
{
    ReadControls();
    const QString chosen = UiPrompts().FolderName(this, "Get image directory", ToQt(m_settings.m_imagesFolder));
    // An empty result keeps the folder as it was.
    if (!chosen.isEmpty()) m_settings.m_imagesFolder = FromQt(chosen);
    WriteControls();
}

void CDocumentInfoDlg::EnterImagesUrl()
{
    ReadControls();
    // The address goes into the same member as the folder, so the later of the two choices
    // replaces the earlier. Unlike the folder prompt, an accepted empty answer is stored and
    // clears the field.
    TitlePrompt prompt(this);
    prompt.m_prompt = "Enter the full URL, including the http prefix:";
    prompt.m_answer = ToQt(m_settings.m_imagesFolder);
    if (prompt.DoModal()) m_settings.m_imagesFolder = FromQt(prompt.m_answer);
    WriteControls();
}

void CDocumentInfoDlg::BrowseFile(CString& path, const QString& extension)
{
    // The path parameter is a member of m_settings, so after this call it holds the typed path,
    // which the file prompt then gets to start from. The extension "pdf" makes the filter "*.pdf".
    ReadControls();
    const QString chosen = UiPrompts().OpenFileName(this, QString(), ToQt(path), "*." + extension);
    if (!chosen.isEmpty()) path = FromQt(chosen);
    WriteControls();
}

bool RunDocumentInformation(CPellarkDoc& doc, QWidget* parent)
{
    // The dialog gets the document's own settings, not a copy. The version text has to be set
    // before DoModal, as OnInitDialog puts it into the label.
    CDocumentInfoDlg dialog(doc.m_settings, &doc, parent);
    dialog.m_versionText = "Corvin version: " + ToQString(GetArchiveVersion());
    return dialog.DoModal() == QDialog::Accepted;
}
