/*
 * Runs the wizard that edits a document's book settings and builds a new section. On the book
 * page, values pass through three places: UpdateControls moves them between the document and the
 * page's members, UpdateData between the members and the controls. Showing the page takes both
 * steps from the document outwards, and closing it takes them back in reverse. Handlers that open
 * another dialog first save the controls into the members, so that refreshing the page afterwards
 * loses no typing. The template handlers also work on the section held by the second page.
 */
#include "document/ui/DocumentWizard.h"

#include "document/doc/PellarkDoc.h"
#include "document/ui/DocumentDialogs.h"
#include "framework/ui/QtStrings.h"
#include "model/score/Score.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Changes the given bit and keeps the others: clearing bit 1 in 5 leaves 4, and setting it again
// gives 5.
void SetBit(int& word, int bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}

} // namespace

CDocWizardPage::CDocWizardPage() : CPropPageBg(368, kBitmapPattern)
{
    setWindowTitle("Book generation wizard");
    // The hooks are tested once, here, to enable the buttons, so they must be installed before the
    // page is constructed. The handlers test them again before each call.
    const DocumentDialogs& dialogs = InstalledDocumentDialogs();
    auto* layout = new QVBoxLayout(this);

    auto* book = new QGroupBox("Book", this);
    auto* grid = new QGridLayout(book);
    // The edit parameter is a reference to a member pointer, so each call fills in m_title,
    // m_author or m_picture. The handler outlives this constructor, so it may capture this but
    // none of the locals.
    auto row = [&](int r, const QString& caption, QLineEdit*& edit, const QString& buttonName, auto handler,
                   bool enabled) {
        auto* label = new QLabel(caption, book);
        edit = new QLineEdit(book);
        label->setBuddy(edit);
        auto* more = new QPushButton("...", book);
        more->setAccessibleName(buttonName);
        more->setEnabled(enabled);
        connect(more, &QPushButton::clicked, this, handler);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(more, r, 2);
    };
    row(
        0, "Book Title", m_title, "Book Title settings", [this] { OnEditTitleBlock(); }, bool(dialogs.editTextBlock));
    row(
        1, "Book Author", m_author, "Book Author settings", [this] { OnEditAuthorBlock(); },
        bool(dialogs.editTextBlock));
    row(
        2, "Titlepage image", m_picture, "Choose titlepage image", [this] { OnBrowseImage(); },
        bool(dialogs.browseImage));
    layout->addWidget(book);

    auto* page = new QGroupBox("Page", this);
    auto* pageLayout = new QHBoxLayout(page);
    auto* margins = new QFormLayout;
    m_left = new QSpinBox(page);
    // The spin box limits what it shows, and UpdateData reads that back: a left margin of 2500
    // would appear as 2000 and reach the document as 2000.
    m_left->setRange(0, 2000);
    m_top = new QSpinBox(page);
    m_top->setRange(0, 2000);
    margins->addRow("Left margin:", m_left);
    margins->addRow("Top margin:", m_top);
    m_alternate = new QCheckBox("Alternate margins", page);
    margins->addRow(m_alternate);
    pageLayout->addLayout(margins);
    auto* orientation = new QVBoxLayout;
    m_portrait = new QRadioButton("Portrait", page);
    m_landscape = new QRadioButton("Landscape", page);
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    auto* frameForm = new QFormLayout;
    m_frameList = new QComboBox(page);
    // The list index is stored as the frame kind, so the order of these items must match the
    // values of m_frameKind: 0 for none up to 3 for triple.
    m_frameList->addItems({"None", "Rectangle", "Double", "Triple"});
    frameForm->addRow("Frame", m_frameList);
    orientation->addLayout(frameForm);
    pageLayout->addLayout(orientation);
    layout->addWidget(page);

    auto* print = new QGroupBox("Printing", this);
    auto* printGrid = new QGridLayout(print);
    m_printTitle = new QCheckBox("Print title page", print);
    m_printToc = new QCheckBox("Print table of contents", print);
    m_printAll = new QCheckBox("Print all sections", print);
    m_newPage = new QCheckBox("New page on new section", print);
    m_proportional = new QCheckBox("Proportional spacing", print);
    printGrid->addWidget(m_printTitle, 0, 0);
    printGrid->addWidget(m_printToc, 0, 1);
    printGrid->addWidget(m_printAll, 1, 0);
    printGrid->addWidget(m_newPage, 1, 1);
    printGrid->addWidget(m_proportional, 2, 0);
    layout->addWidget(print);

    auto* buttons = new QGridLayout;
    auto button = [&](const QString& caption, auto handler, bool enabled, int r, int c) {
        auto* b = new QPushButton(caption, this);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b, r, c);
        return b;
    };
    button(
        "Section fonts", [this] { OnFonts(); }, bool(dialogs.pageFonts), 0, 0);
    button(
        "More document properties", [this] { OnMoreProperties(); }, bool(dialogs.documentSettings), 0, 1);
    button(
        "Save as document template", [this] { OnSaveTemplate(); }, bool(dialogs.saveTemplatePath), 1, 0);
    // This is the one button whose pointer is kept, because OnInitDialog decides whether it is
    // visible.
    m_loadTemplate = button(
        "Load document template", [this] { OnLoadTemplate(); }, bool(dialogs.chooseTemplate), 1, 1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void CDocWizardPage::UpdateControls(int direction)
{
    if (!m_doc) return;
    CDocumentSettings& settings = m_doc->m_settings;
    CPageDlg& p = settings.m_pageSettings;
    CTitlePage& t = settings.m_titlePage;
    if (direction == 1) {
        m_leftMargin = p.m_leftMargin;
        m_topMargin = p.m_topMargin;
        m_orientation = p.m_orientation;
        m_alternateMargins = p.m_alternateMargins;
        m_printAllSections = p.m_printAllSections;
        m_newPageOnNewSection = p.m_newPageOnNewSection;
        m_proportionalSpacing = p.m_proportionalSpacing;
        m_titlePicture = t.m_picture.m_fileName;
        m_printTitlePage = (t.m_titlePageFlags & CTitlePage::kPrintTitlePage) ? 1 : 0;
        // Takes the lowest bit alone. The way back uses SetBit, so the other contents flags
        // survive a trip through the page.
        m_printContents = t.m_contentsFlags & 1;
        m_frame = t.m_frameKind;
        m_bookTitle = t.m_mainTitle.m_text;
        m_bookAuthor = t.m_author.m_text;
        return;
    }
    p.m_leftMargin = m_leftMargin;
    p.m_topMargin = m_topMargin;
    // An orientation of -1 means that neither radio button was checked; the document then keeps
    // the value it has. A frame of -1, no list entry selected, is treated the same way below.
    if (m_orientation >= 0) p.m_orientation = m_orientation;
    p.m_alternateMargins = m_alternateMargins;
    p.m_printAllSections = m_printAllSections;
    p.m_newPageOnNewSection = m_newPageOnNewSection;
    p.m_proportionalSpacing = m_proportionalSpacing;
    p.SetOptionFromSaved(true);
    t.m_picture.m_fileName = m_titlePicture;
    SetBit(t.m_titlePageFlags, CTitlePage::kPrintTitlePage, m_printTitlePage != 0);
    SetBit(t.m_contentsFlags, 1, m_printContents != 0);
    if (m_frame >= 0) t.m_frameKind = m_frame;
    t.m_mainTitle.m_text = m_bookTitle;
    t.m_author.m_text = m_bookAuthor;
}

// Touches the members and the controls but not the document. A caller that wants the typed values
// in the document must follow UpdateData(true) with UpdateControls(0).
void CDocWizardPage::UpdateData(bool save)
{
    if (save) {
        m_alternateMargins = m_alternate->isChecked();
        m_titlePicture = ToCString(m_picture->text());
        m_leftMargin = m_left->value();
        // Portrait gives 0, landscape 1, and no choice -1, which UpdateControls does not write to
        // the document.
        m_orientation = m_portrait->isChecked() ? 0 : m_landscape->isChecked() ? 1 : -1;
        m_bookTitle = ToCString(m_title->text());
        m_bookAuthor = ToCString(m_author->text());
        m_printTitlePage = m_printTitle->isChecked();
        m_printContents = m_printToc->isChecked();
        m_frame = m_frameList->currentIndex();
        m_topMargin = m_top->value();
        m_printAllSections = m_printAll->isChecked();
        m_newPageOnNewSection = m_newPage->isChecked();
        m_proportionalSpacing = m_proportional->isChecked();
        return;
    }
    m_alternate->setChecked(m_alternateMargins);
    m_picture->setText(ToQString(m_titlePicture));
    m_left->setValue(m_leftMargin);
    m_portrait->setChecked(m_orientation == 0);
    m_landscape->setChecked(m_orientation == 1);
    m_title->setText(ToQString(m_bookTitle));
    m_author->setText(ToQString(m_bookAuthor));
    m_printTitle->setChecked(m_printTitlePage);
    m_printToc->setChecked(m_printContents);
    m_frameList->setCurrentIndex(m_frame);
    m_top->setValue(m_topMargin);
    m_printAll->setChecked(m_printAllSections);
    m_newPage->setChecked(m_newPageOnNewSection);
    m_proportional->setChecked(m_proportionalSpacing);
}

void CDocWizardPage::OnInitDialog()
{
    // The members must be filled from the document before UpdateData(false) copies them to the
    // controls; the other way round the page would show the members' initial values.
    UpdateControls(1);
    CPropPageBg::OnInitDialog();
    UpdateData(false);
    m_loadTemplate->setVisible(m_newDocument != 0);
}

bool CDocWizardPage::OnKillActive()
{
    // Leaving the page saves the controls into the members only; the document gets them in
    // OnDestroy or from a handler that calls UpdateControls(0).
    UpdateData(true);
    return true;
}

void CDocWizardPage::OnDestroy()
{
    // The book settings reach the document however the wizard ended.
    UpdateData(true);
    UpdateControls(0);
}

// Serves both title and author. The typed text goes into the document's block so that the dialog
// starts from it, and the block's text then comes back to the page. The dialog's result is not
// tested, so the page follows the block after OK and cancel alike.
void CDocWizardPage::EditBlock(bool title)
{
    const auto& edit = InstalledDocumentDialogs().editTextBlock;
    if (!edit || !m_doc) return;
    UpdateData(true);
    CTrackText& block = title ? m_doc->m_settings.m_titlePage.m_mainTitle : m_doc->m_settings.m_titlePage.m_author;
    block.m_text = title ? m_bookTitle : m_bookAuthor;
    edit(this, block);
    (title ? m_bookTitle : m_bookAuthor) = block.m_text;
    UpdateData(false);
}

void CDocWizardPage::OnEditTitleBlock()
{
    EditBlock(true);
}

void CDocWizardPage::OnEditAuthorBlock()
{
    EditBlock(false);
}

void CDocWizardPage::OnBrowseImage()
{
    const auto& browse = InstalledDocumentDialogs().browseImage;
    if (!browse) return;
    // Saves what was typed in the other fields; otherwise UpdateData(false) below would overwrite
    // it with older member values.
    UpdateData(true);
    const CString path = browse(this);
    if (path.IsEmpty()) return;
    m_titlePicture = path;
    UpdateData(false);
}

void CDocWizardPage::OnFonts()
{
    const auto& fonts = InstalledDocumentDialogs().pageFonts;
    if (fonts && m_doc) fonts(this, m_doc->m_settings.m_pageSettings);
}

void CDocWizardPage::OnMoreProperties()
{
    const auto& run = InstalledDocumentDialogs().documentSettings;
    if (!run || !m_doc) return;
    UpdateData(true);
    // The settings dialog works on the document itself, so the page's values have to be there
    // before it opens. They stay there when it is cancelled; only OK makes the page reload them.
    UpdateControls(0);
    if (run(this, *m_doc)) {
        UpdateControls(1);
        UpdateData(false);
    }
}

void CDocWizardPage::OnSaveTemplate()
{
    const auto& where = InstalledDocumentDialogs().saveTemplatePath;
    // A template needs a section to store, so nothing happens until the section page has one.
    if (!where || !m_doc || !m_sectionPage || !m_sectionPage->NewSection()) return;
    UpdateData(true);
    const CString path = where(this);
    if (path.IsEmpty()) return;
    CTitlePage& t = m_doc->m_settings.m_titlePage;
    // The template gets neutral texts in place of the book's own title and author. Both early
    // returns lie above this point, so a cancelled file choice leaves the document's texts alone.
    t.m_mainTitle.m_text = u"Template title";
    t.m_author.m_text = u"Template author";
    // The section page's own input is taken over before its section is passed to SaveTemplate, so
    // these calls must stay ahead of it.
    m_sectionPage->TakeControls();
    m_sectionPage->SyncSection(false);
    m_sectionPage->BuildSection();
    // The first argument picks the direction: false stores the template, true in OnLoadTemplate
    // reads one.
    m_doc->SaveTemplate(false, CPellarkDoc::TemplateFileName(path.ToUtf8()), *m_sectionPage->NewSection());
    // The book keeps the texts typed on the page.
    t.m_mainTitle.m_text = m_bookTitle;
    t.m_author.m_text = m_bookAuthor;
}

void CDocWizardPage::OnLoadTemplate()
{
    const auto& choose = InstalledDocumentDialogs().chooseTemplate;
    if (!choose || !m_doc || !m_sectionPage) return;
    // Captures the typed title and author before the template is read; they are compared with the
    // template's texts further down.
    UpdateData(true);
    const CString path = choose(this);
    if (path.IsEmpty()) return;
    // Reading into a separate section keeps the wizard's own one intact until the read has
    // succeeded.
    auto read = std::make_unique<CSystemArray>();
    // A template that cannot be read leaves the wizard's section as it was.
    if (!m_doc->SaveTemplate(true, path.ToUtf8(), *read)) return;
    m_sectionPage->ReplaceSection(std::make_unique<CSystemArray>(read.get()));
    CDocumentSettings& settings = m_doc->m_settings;
    // A typed text wins over the template's, and an empty field lets the template's stand: with a
    // title typed and no author, the book has the typed title and the template's author.
    if (!m_bookTitle.IsEmpty()) settings.m_titlePage.m_mainTitle.m_text = m_bookTitle;
    if (!m_bookAuthor.IsEmpty()) settings.m_titlePage.m_author.m_text = m_bookAuthor;
    settings.m_titleBlock.m_text = u"Document title";
    settings.m_authorBlock.m_text = u"Document author";
    settings.m_sourcesBlock.m_text = CString();
    settings.m_copyrightBlock.m_text = CString();
    // The page shows what the template brought, so closing it keeps that.
    UpdateControls(1);
    UpdateData(false);
}

// Creates both pages and links them before the sheet runs: UpdateControls does nothing without
// m_doc, and the template handlers return at once without m_sectionPage. Adding a section clears
// m_newDocument, which hides the load button, as loading would replace the open document's
// settings.
CDocumentWizard::CDocumentWizard(CPellarkDoc* doc, bool addSection) : CPropSheetBg(0), m_doc(doc)
{
    SetTitle(addSection ? "Add new section wizard" : "New Corvin document wizard");
    m_documentPage = new CDocWizardPage;
    m_sectionPage = new CWizardSection;
    m_documentPage->m_doc = doc;
    m_sectionPage->Attach(doc);
    AddPage(m_documentPage);
    AddPage(m_sectionPage);
    m_documentPage->m_newDocument = addSection ? 0 : 1;
    m_documentPage->m_sectionPage = m_sectionPage;
}

CSystemArray* RunDocumentWizardDialog(CPellarkDoc& doc, QWidget* parent)
{
    // A document that already has sections gets the wizard for a further one; an empty document
    // gets the new-document wizard.
    CDocumentWizard wizard(&doc, !doc.m_sections.IsEmpty());
    // In Qt, setParent without flags would turn the dialog into an embedded child widget; passing
    // its own flags keeps it a window.
    if (parent) wizard.setParent(parent, wizard.windowFlags());
    // Cancelling discards the section, but the book settings still reach the document through the
    // page's OnDestroy.
    if (wizard.DoModal() != QDialog::Accepted) return nullptr;
    // Ownership passes to the caller through the raw pointer, so the caller must delete the
    // section or store it with an owner.
    return wizard.TakeSection().release();
}
