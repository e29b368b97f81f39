/*
 * Edits the layout options, picture, label and text box of one system. EditSystemOptions copies
 * the system's values and blocks into the dialog, runs it and writes the results back after OK.
 * Inside the dialog, values go from the blocks to the members and on to the controls in
 * OnInitDialog, and OnOK reads the controls back into the members. The block pointers must
 * therefore be set before the dialog is initialised, and they must outlive it.
 */
#include "shell/dialogs/SegOffsetDlg.h"

#include "document/ui/DocumentDialogs.h"
#include "document/ui/RichTextDlg.h"
#include "framework/ui/QtStrings.h"
#include "model/score/Score.h"
#include "shell/dialogs/DialogFields.h"
#include "view/draw/GraphicUtil.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

using dialogfields::AddSpin;

namespace {

// A text block edited with the installed block editor, from and back into edit.
void EditBlockText(QWidget* parent, QLineEdit* edit, CTrackText* block)
{
    // Without an installed editor or a block there is nothing to run, and the field keeps its
    // text.
    const auto& run = InstalledDocumentDialogs().editTextBlock;
    if (!run || !block) return;
    // The block first takes what is typed in the field, so the editor starts from the text on
    // screen. The field is updated only if the editor returns true.
    block->m_text = ToCString(edit->text());
    if (run(parent, *block)) edit->setText(ToQString(block->m_text));
}

} // namespace

CSegOffsetDlg::CSegOffsetDlg(QWidget* parent) : CDialogBg(722, parent, kBitmapPattern, RGB(255, 255, 250))
{
    setWindowTitle("System options");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_leftBox = AddSpin(form, this, "Left indentation:", 0, 20);
    m_rightBox = AddSpin(form, this, "Right indentation:", 0, 20);
    auto* nameRow = new QHBoxLayout;
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setAccessibleName("Name");
    auto* editName = new QPushButton("...", this);
    editName->setAccessibleName("Edit name");
    nameRow->addWidget(m_nameEdit, 1);
    nameRow->addWidget(editName);
    form->addRow("Name:", nameRow);
    auto* pathRow = new QHBoxLayout;
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setReadOnly(true);
    m_pathEdit->setAccessibleName("File path");
    auto* get = new QPushButton("get!", this);
    pathRow->addWidget(m_pathEdit, 1);
    pathRow->addWidget(get);
    form->addRow("File path:", pathRow);
    m_sizeBox = AddSpin(form, this, "Percentage of original size:", 10, 100);
    auto* captionRow = new QHBoxLayout;
    m_captionEdit = new QLineEdit(this);
    m_captionEdit->setAccessibleName("Caption");
    auto* editCaption = new QPushButton("...", this);
    editCaption->setAccessibleName("Edit caption");
    captionRow->addWidget(m_captionEdit, 1);
    captionRow->addWidget(editCaption);
    form->addRow("Caption:", captionRow);
    layout->addLayout(form);
    auto* alignments = new QHBoxLayout;
    const char* names[3] = {"Top left", "Bottom left", "Centered"};
    // The buttons share one parent, so Qt keeps at most one of them checked. Their order matters:
    // the index in m_align is the value stored as the caption position.
    for (int i = 0; i < 3; ++i) {
        m_align[i] = new QRadioButton(names[i], this);
        alignments->addWidget(m_align[i]);
    }
    layout->addLayout(alignments);
    auto* checks = new QGridLayout;
    m_namesBox = new QCheckBox("Print instruments names", this);
    m_tuningBox = new QCheckBox("Print instrument tuning", this);
    m_hideBox = new QCheckBox("Hide system", this);
    m_restartBox = new QCheckBox("Restart bar numbering sequence", this);
    m_bracketBox = new QCheckBox("No system bracket", this);
    checks->addWidget(m_namesBox, 0, 0);
    checks->addWidget(m_tuningBox, 0, 1);
    checks->addWidget(m_hideBox, 1, 0);
    checks->addWidget(m_restartBox, 1, 1);
    checks->addWidget(m_bracketBox, 2, 0);
    layout->addLayout(checks);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton("Clear all", this);
    auto* formatted = new QPushButton("Formatted text box", this);
    buttons->addWidget(clear);
    buttons->addWidget(formatted);
    layout->addLayout(buttons);
    AddOkCancel(layout);
    // The "..." buttons need the installed block editor and are disabled without it.
    const bool blocks = bool(InstalledDocumentDialogs().editTextBlock);
    editName->setEnabled(blocks);
    editCaption->setEnabled(blocks);
    connect(get, &QPushButton::clicked, this, [this] { OnGetPicture(); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(editCaption, &QPushButton::clicked, this, [this] { OnEditCaption(); });
    connect(editName, &QPushButton::clicked, this, [this] { OnEditName(); });
    connect(formatted, &QPushButton::clicked, this, [this] { OnFormattedText(); });
}

// Values from the picture and name blocks replace those in the members; where a block is null, the
// member's own value is shown.
void CSegOffsetDlg::OnInitDialog()
{
    if (m_nameBlock) m_name = m_nameBlock->m_text;
    if (m_picture) {
        m_path = m_picture->m_fileName;
        m_size = m_picture->m_pictureScale;
        m_alignment = m_picture->m_captionPosition;
        m_caption = m_picture->m_text;
    }
    // A position outside 0 to 2 falls back to the first button: a stored 5 shows "Top left", and
    // OK then saves 0.
    m_align[m_alignment >= 0 && m_alignment < 3 ? m_alignment : 0]->setChecked(true);
    m_pathEdit->setText(ToQString(m_path));
    m_sizeBox->setValue(m_size);
    m_leftBox->setValue(m_leftIndent);
    m_rightBox->setValue(m_rightIndent);
    m_namesBox->setChecked(m_printNames != 0);
    m_captionEdit->setText(ToQString(m_caption));
    m_hideBox->setChecked(m_hide != 0);
    m_nameEdit->setText(ToQString(m_name));
    m_restartBox->setChecked(m_restart != 0);
    m_tuningBox->setChecked(m_printTuning != 0);
    m_bracketBox->setChecked(m_noBracket != 0);
}

void CSegOffsetDlg::OnGetPicture()
{
    const CString path = GraphicUtil::BrowseImageFile();
    // An empty result leaves the present path in place.
    if (!path.IsEmpty()) m_pathEdit->setText(ToQString(path));
}

// Changes only the controls and a flag, so nothing is lost until OK. The name, the caption and the
// check boxes stay as they are. The flag is not reset, so a picture chosen afterwards has its
// placement cleared too.
void CSegOffsetDlg::OnClearAll()
{
    m_pathEdit->clear();
    m_clearPlacement = true;
    m_sizeBox->setValue(100);
    m_align[0]->setChecked(true);
    m_leftBox->setValue(0);
    m_rightBox->setValue(0);
}

void CSegOffsetDlg::OnEditCaption()
{
    EditBlockText(this, m_captionEdit, m_picture);
}

void CSegOffsetDlg::OnEditName()
{
    EditBlockText(this, m_nameEdit, m_nameBlock);
}

// Writes the result into m_textBlock as soon as the inner editor is accepted, without waiting for
// this dialog's OK. Cancel can still drop it because EditSystemOptions passes in a copy.
void CSegOffsetDlg::OnFormattedText()
{
    if (!m_textBlock) return;
    CRichTextDlg editor(this);
    editor.m_rtf = m_textBlock->m_text;
    if (editor.exec() != QDialog::Accepted) return;
    // An empty text box is no text box.
    m_textBlock->m_text = editor.m_textLength == 0 ? CString() : editor.m_rtf;
}

bool CSegOffsetDlg::OnOK()
{
    // Makes each spin box take in text still being typed before its value is read.
    for (QSpinBox* box : {m_sizeBox, m_leftBox, m_rightBox}) box->interpretText();
    for (int i = 0; i < 3; ++i)
        if (m_align[i]->isChecked()) m_alignment = i;
    m_path = ToCString(m_pathEdit->text());
    m_size = m_sizeBox->value();
    m_leftIndent = m_leftBox->value();
    m_rightIndent = m_rightBox->value();
    m_printNames = m_namesBox->isChecked();
    m_caption = ToCString(m_captionEdit->text());
    m_hide = m_hideBox->isChecked();
    m_name = ToCString(m_nameEdit->text());
    m_restart = m_restartBox->isChecked();
    m_printTuning = m_tuningBox->isChecked();
    m_noBracket = m_bracketBox->isChecked();
    return true;
}

int EditSystemOptions(QWidget* parent, CStaveArray& system, CTrackText& nameBlock)
{
    // The dialog works on copies of the blocks: Cancel leaves the system's own.
    DIBornament picture = std::as_const(system).Picture();
    // as_const picks the const accessors for reading. The non-const ones, used below for writing,
    // give the system blocks of its own.
    CRTFTrackText text = std::as_const(system).RichText();
    nameBlock.m_text = system.m_label;
    CTrackText name = nameBlock;
    CSegOffsetDlg d(parent);
    d.m_picture = &picture;
    d.m_textBlock = &text;
    d.m_nameBlock = &name;
    d.m_hide = system.m_skip;
    // Two switches share m_layoutC1: bit 0 for names and bit 1 for tuning. A value of 2 gives 2 &
    // 1 = 0 for names and (2 >> 1) & 1 = 1 for tuning.
    d.m_printNames = system.m_layoutC1 & 1;
    d.m_printTuning = (system.m_layoutC1 >> 1) & 1;
    d.m_leftIndent = system.m_layoutC2;
    d.m_rightIndent = system.m_layoutC3;
    d.m_restart = system.m_restart;
    d.m_noBracket = system.m_systemOption;
    // Leaves before the first write to the system, so the edited copies are simply dropped.
    if (d.exec() != QDialog::Accepted) return 0;
    system.m_skip = d.m_hide;
    // Packs the switches the way they were read: names and tuning both on give 1 | 2 = 3.
    system.m_layoutC1 = (d.m_printNames ? 1 : 0) | (d.m_printTuning ? 2 : 0);
    system.m_layoutC2 = d.m_leftIndent;
    system.m_layoutC3 = d.m_rightIndent;
    system.m_restart = d.m_restart;
    system.m_systemOption = d.m_noBracket;
    // OnOK fills only the dialog's members, so the picture copy takes its path, size, position and
    // caption here. Whatever else the block editor changed in the copy is kept.
    picture.m_fileName = d.m_path;
    picture.m_pictureScale = d.m_size;
    picture.m_captionPosition = d.m_alignment;
    picture.m_text = d.m_caption;
    // Has to come before the comparison below, so that a cleared placement alone also counts as a
    // change.
    if (d.m_clearPlacement) {
        picture.m_pictureRect = CRect();
        picture.m_offset = picture.m_origin = picture.m_position = CPoint();
    }
    // A system takes blocks of its own only when one changed.
    if (!std::as_const(system).Picture().IsSameAs(picture)) system.Picture() = picture;
    if (!std::as_const(system).RichText().IsSameAs(text)) system.RichText() = text;
    system.m_label = d.m_name;
    // The whole copy goes back first, to keep what the block editor changed besides the text. The
    // text then comes from the name field, which may have been edited after that editor closed.
    nameBlock = name;
    nameBlock.m_text = d.m_name;
    return 1;
}
