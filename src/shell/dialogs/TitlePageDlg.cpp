/*
 * Plain value members stand between the title page and the widgets. EditTitlePageSettings unpacks
 * the page into them and runs the dialog, WriteControls shows them, ReadControls takes them back
 * on OK, and only an accepted dialog is packed into the page again. The buttons that open further
 * editors hand over the page's own objects instead of copies. Whenever a button changes a member,
 * it reads all controls first and writes them all afterwards, so that text typed meanwhile is
 * kept.
 */
#include "shell/dialogs/TitlePageDlg.h"

#include "document/settings/TitlePage.h"
#include "document/ui/DocumentDialogs.h"
#include "document/ui/RichTextDlg.h"
#include "shell/dialogs/DialogFields.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "shell/dialogs/TrackTextDlg.h"
#include "view/pages/TrackTextDraw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using dialogfields::FromQt;
using dialogfields::ToQt;

// Builds the controls without their values, which OnInitDialog shows later. The page is kept as a
// plain pointer and not owned, so it must outlive the dialog.
CTitlePageDlg::CTitlePageDlg(CTitlePage* page, QWidget* parent)
    : CDialogBg(723, parent, kBitmapPattern, RGB(240, 240, 240)), m_page(page)
{
    setWindowTitle("Title page & print settings");
    auto* layout = new QVBoxLayout(this);
    // A button given no name is announced by its own text. The "..." buttons need one, as their
    // captions are all alike.
    const auto button = [this](const QString& text, const QString& name, auto action) {
        auto* b = new QPushButton(text, this);
        if (!name.isEmpty()) b->setAccessibleName(name);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };

    auto* image = new QGroupBox("Title page image", this);
    auto* imageForm = new QFormLayout(image);
    auto* fileRow = new QHBoxLayout;
    m_pictureEdit = new QLineEdit(image);
    m_pictureEdit->setAccessibleName("Title page image");
    fileRow->addWidget(m_pictureEdit, 1);
    fileRow->addWidget(button("...", "Choose title page image", [this] { ChoosePicture(); }));
    // The controls are read first because WriteControls rewrites every field: without that, a
    // title typed but not yet taken over would fall back to its old text.
    fileRow->addWidget(button("CLEAR", "", [this] {
        ReadControls();
        m_pictureFile.Empty();
        m_percent = 100;
        WriteControls();
    }));
    imageForm->addRow(fileRow);
    m_percentSpin = new QSpinBox(image);
    // The spin box forces values into this range. A page with a scale of 150 shows 100, and 100 is
    // what OK stores.
    m_percentSpin->setRange(10, 100);
    imageForm->addRow("Percentage of original size:", m_percentSpin);
    layout->addWidget(image);

    auto* texts = new QFormLayout;
    // The edit is passed as a reference to the member pointer, so the call itself fills in the
    // member. The helper captures locals by reference and may be used only inside the constructor,
    // while the actions handed to it capture just the dialog and live on with the buttons.
    const auto textRow = [&](const QString& caption, QLineEdit*& edit, const QString& name, auto action) {
        edit = new QLineEdit(this);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button("...", name, action));
        texts->addRow(caption, row);
        edit->setAccessibleName(caption);
    };
    textRow("MainTitle", m_titleEdit, "Main title settings", [this] { EditBlock(m_page->m_mainTitle, m_mainTitle); });
    textRow("Author", m_authorEdit, "Author settings", [this] { EditBlock(m_page->m_author, m_author); });
    textRow("Publisher", m_publisherEdit, "Publisher settings",
            [this] { EditBlock(m_page->m_publisher, m_publisher); });
    textRow("Table header and font", m_headerEdit, "Table header settings",
            [this] { EditBlock(m_page->m_contentsHeader, m_contentsHeader); });
    m_frame = new QComboBox(this);
    m_frame->addItems({"none", "rectangle", "double rectangle", "triple rectangle"});
    texts->addRow("Title page frame", m_frame);
    layout->addLayout(texts);

    auto* checks = new QGridLayout;
    int n = 0;
    const auto check = [&](QCheckBox*& box, const QString& caption) {
        box = new QCheckBox(caption, this);
        // Fills two columns row by row: the fourth box has n = 3 and lands in row 1, column 1. The
        // order of the calls below is therefore the layout.
        checks->addWidget(box, n / 2, n % 2);
        ++n;
    };
    check(m_titleBox, "Print title page");
    check(m_contentsBox, "Print table of contents");
    check(m_dateBox, "Print date stamp");
    check(m_columnsBox, "Contents in 2 columns");
    check(m_prefaceBox, "Print preface");
    check(m_numbersBox, "Include page numbers");
    check(m_indexBox, "Print Section Index Positions");
    check(m_rtfBox, "Use RTF format");
    // The caption ends in blanks, so the accessible name is given separately without them.
    check(m_excludeBox, "Exclude document metadata   ");
    m_excludeBox->setAccessibleName("Exclude document metadata");
    layout->addLayout(checks);
    connect(m_contentsBox, &QCheckBox::clicked, this, [this] { EnableContents(); });

    auto* more = new QHBoxLayout;
    more->addWidget(button("Facsimile list", "", [this] {
        if (m_page) EditFacsimileLinks(m_page->m_facsimiles, this);
    }));
    more->addWidget(button("Edit preface", "", [this] {
        if (m_page) CRichTextDlg::EditPreface(m_page->m_preface, this);
    }));
    more->addWidget(button("Edit formatted title ", "Edit formatted title", [this] {
        if (m_page) CRichTextDlg::EditRichText(m_page->m_formattedTitle, this);
    }));
    layout->addLayout(more);
    AddOkCancel(layout);
}

void CTitlePageDlg::OnInitDialog()
{
    WriteControls();
}

bool CTitlePageDlg::OnOK()
{
    ReadControls();
    return true;
}

// Counterpart of WriteControls. A new control has to be added to both, or its state is lost
// whenever CLEAR, a picture choice or a text block editor makes the round trip through the
// members.
void CTitlePageDlg::ReadControls()
{
    m_pictureFile = FromQt(m_pictureEdit->text());
    m_percent = m_percentSpin->value();
    m_printTitlePage = m_titleBox->isChecked();
    m_printContents = m_contentsBox->isChecked();
    m_printDate = m_dateBox->isChecked();
    m_mainTitle = FromQt(m_titleEdit->text());
    m_author = FromQt(m_authorEdit->text());
    m_publisher = FromQt(m_publisherEdit->text());
    // The frame is stored as its position in the combo box, 0 for "none" up to 3 for "triple
    // rectangle", so the order of the items must stay as it is. With nothing selected it is -1.
    m_frameKind = m_frame->currentIndex();
    m_contentsHeader = FromQt(m_headerEdit->text());
    m_twoColumns = m_columnsBox->isChecked();
    m_printPreface = m_prefaceBox->isChecked();
    m_pageNumbers = m_numbersBox->isChecked();
    m_indexPositions = m_indexBox->isChecked();
    m_rtf = m_rtfBox->isChecked();
    m_excludeMetadata = m_excludeBox->isChecked();
}

void CTitlePageDlg::WriteControls()
{
    m_pictureEdit->setText(ToQt(m_pictureFile));
    m_percentSpin->setValue(m_percent);
    m_titleBox->setChecked(m_printTitlePage);
    m_contentsBox->setChecked(m_printContents);
    m_dateBox->setChecked(m_printDate);
    m_titleEdit->setText(ToQt(m_mainTitle));
    m_authorEdit->setText(ToQt(m_author));
    m_publisherEdit->setText(ToQt(m_publisher));
    dialogfields::SetIndex(m_frame, m_frameKind);
    m_headerEdit->setText(ToQt(m_contentsHeader));
    m_columnsBox->setChecked(m_twoColumns);
    m_prefaceBox->setChecked(m_printPreface);
    m_numbersBox->setChecked(m_pageNumbers);
    m_indexBox->setChecked(m_indexPositions);
    m_rtfBox->setChecked(m_rtf);
    m_excludeBox->setChecked(m_excludeMetadata);
}

// Opens the full editor for one text block and keeps its line in this dialog in step. The text
// parameter refers to one of the dialog's members, so ReadControls also refreshes it with what was
// just typed, and that goes into the block before the editor opens. After Cancel in the editor the
// block still holds that typed text, so copying it back changes nothing.
void CTitlePageDlg::EditBlock(CTrackText& block, CString& text)
{
    if (!m_page) return;
    ReadControls();
    block.m_text = text;
    EditTrackText(block, this);
    text = block.m_text;
    WriteControls();
}

void CTitlePageDlg::ChoosePicture()
{
    ReadControls();
    // The image browser is an installed function that may be unset. That case gives an empty name,
    // the same as no choice, and the controls then stay as they are.
    const auto& browse = InstalledDocumentDialogs().browseImage;
    const CString chosen = browse ? browse(this) : CString();
    if (chosen.IsEmpty()) return;
    m_pictureFile = chosen;
    WriteControls();
}

// Greys out the boxes that matter only for a printed table of contents. Their check marks are left
// alone and ReadControls still reads them, so the choices survive switching the contents off and
// on.
void CTitlePageDlg::EnableContents()
{
    const bool on = m_contentsBox->isChecked();
    for (QCheckBox* box : {m_columnsBox, m_numbersBox, m_indexBox}) box->setEnabled(on);
}

// The page's packed flags are spread over single switches here and put together again after OK.
bool EditTitlePageSettings(CTitlePage& page, QWidget* parent)
{
    CTitlePageDlg dialog(&page, parent);
    dialog.m_printTitlePage = page.m_titlePageFlags & CTitlePage::kPrintTitlePage;
    dialog.m_excludeMetadata = page.m_titlePageFlags & CTitlePage::kExcludeMetadata;
    dialog.m_printContents = page.m_contentsFlags & 1;
    // RTF is one particular value of the contents flags, not a bit beside the others, hence the
    // comparison with the whole field.
    dialog.m_rtf = page.m_contentsFlags == CTitlePage::kContentsRtf;
    dialog.m_printDate = page.m_printDateStamp;
    dialog.m_twoColumns = page.m_twoColumns;
    dialog.m_printPreface = page.m_printPreface;
    dialog.m_pageNumbers = page.m_includePageNumbers;
    dialog.m_indexPositions = page.m_sectionIndexPositions;
    dialog.m_frameKind = page.m_frameKind;
    // Only the texts of the four blocks pass through the members. Their fonts, positions and
    // display flags stay in the page, where EditBlock changes them.
    dialog.m_mainTitle = page.m_mainTitle.m_text;
    dialog.m_author = page.m_author.m_text;
    dialog.m_publisher = page.m_publisher.m_text;
    dialog.m_contentsHeader = page.m_contentsHeader.m_text;
    dialog.m_pictureFile = page.m_picture.m_fileName;
    dialog.m_percent = page.m_picture.m_pictureScale;
    if (dialog.DoModal() != QDialog::Accepted) return false;

    // Built anew from the two boxes, so no other bit of the old flags is carried over.
    page.m_titlePageFlags = (dialog.m_printTitlePage ? CTitlePage::kPrintTitlePage : 0) |
                            (dialog.m_excludeMetadata ? CTitlePage::kExcludeMetadata : 0);
    // Gives one of three values: 0 without contents, kContentsRtf for contents in RTF, otherwise
    // 1. A checked RTF box leaves no trace when the contents are not printed.
    page.m_contentsFlags = !dialog.m_printContents ? 0 : dialog.m_rtf ? CTitlePage::kContentsRtf : 1;
    page.m_printDateStamp = dialog.m_printDate;
    page.m_twoColumns = dialog.m_twoColumns;
    page.m_printPreface = dialog.m_printPreface;
    page.m_includePageNumbers = dialog.m_pageNumbers;
    page.m_sectionIndexPositions = dialog.m_indexPositions;
    page.m_frameKind = dialog.m_frameKind;
    page.m_mainTitle.m_text = dialog.m_mainTitle;
    page.m_author.m_text = dialog.m_author;
    page.m_publisher.m_text = dialog.m_publisher;
    page.m_contentsHeader.m_text = dialog.m_contentsHeader;
    // A picture that cannot be loaded is only noted as 0 in m_loaded: the other settings stay
    // stored and the result is still true.
    page.m_picture.m_pictureScale = dialog.m_percent;
    // Loaded again even when the name did not change: the file may have.
    page.m_picture.m_loaded = LoadPictureFile(page.m_picture, dialog.m_pictureFile) ? 1 : 0;
    page.m_picture.m_captionPosition = 3;
    return true;
}
