/*
 * Edits one text block by way of a copy. LoadFrom takes the block apart into members, OnInitDialog
 * shows them, OnOK checks the position and reads the controls back, and StoreInto writes the
 * members to the block. EditTrackText runs these in order and skips the last step unless the
 * dialog was accepted, so Cancel leaves the block untouched.
 */
#include "shell/dialogs/TrackTextDlg.h"

#include "model/ui/FontChooser.h"
#include "shell/dialogs/DialogFields.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

using dialogfields::FromQt;
using dialogfields::ToQt;

CTrackTextDlg::CTrackTextDlg(QWidget* parent) : CDialogBg(673, parent, kBitmapPattern, 0xF0FAE6)
{
    setWindowTitle("Track text settings");
    auto* layout = new QVBoxLayout(this);
    auto* textGroup = new QGroupBox("Text", this);
    auto* textLayout = new QVBoxLayout(textGroup);
    m_textEdit = new QPlainTextEdit(textGroup);
    m_textEdit->setAccessibleName("Text");
    textLayout->addWidget(m_textEdit);
    layout->addWidget(textGroup);

    auto* font = new QPushButton("Set Font", this);
    // The chooser works directly on m_font, which has no control here, so OnOK does not read it
    // back. The block gets the font only through StoreInto.
    connect(font, &QPushButton::clicked, this, [this] { ::ChooseFont(m_font, this); });
    layout->addWidget(font);

    auto* fine = new QFormLayout;
    // The limits must match the clamp in OnInitDialog.
    const dialogfields::ShownSlider slider =
        dialogfields::AddSlider(fine, this, "Micro tuning:", Qt::Horizontal, -20, 20, 4);
    m_fineSlider = slider.slider;
    m_fineShown = slider.shown;
    layout->addLayout(fine);

    auto* checks = new QHBoxLayout;
    m_visibleBox = new QCheckBox("Visible", this);
    m_borderBox = new QCheckBox("Border", this);
    m_shadedBox = new QCheckBox("Shaded", this);
    m_centeredBox = new QCheckBox("Centered", this);
    for (QCheckBox* box : {m_visibleBox, m_borderBox, m_shadedBox, m_centeredBox}) checks->addWidget(box);
    layout->addLayout(checks);

    auto* position = new QGroupBox("Position", this);
    auto* form = new QFormLayout(position);
    m_xEdit = new QLineEdit(position);
    m_yEdit = new QLineEdit(position);
    // OnOK asks these same validators again. Each belongs to its edit and is deleted with it.
    for (QLineEdit* edit : {m_xEdit, m_yEdit}) edit->setValidator(new QIntValidator(0, 10000, edit));
    form->addRow("X", m_xEdit);
    form->addRow("Y", m_yEdit);
    layout->addWidget(position);
    AddOkCancel(layout);
}

void CTrackTextDlg::LoadFrom(const CTrackText& block)
{
    m_font = block.m_font;
    m_text = block.m_text;
    m_x = block.m_position.x;
    m_y = block.m_position.y;
    m_visible = block.m_flags & CTrackText::kVisible;
    m_border = block.m_flags & CTrackText::kBorder;
    m_shaded = block.m_flags & CTrackText::kShaded;
    m_centered = block.m_flags & CTrackText::kCentered;
    m_fine = block.m_font.m_sizeAdjust;
}

void CTrackTextDlg::StoreInto(CTrackText& block) const
{
    block.m_text = m_text;
    block.m_font = m_font;
    // Must follow the font assignment, which brings along the size adjustment m_font was loaded
    // with and would overwrite the slider's value.
    block.m_font.m_sizeAdjust = m_fine;
    block.m_position = CPoint(m_x, m_y);
    block.SetFlagsFromChecks(m_visible, m_border, m_shaded, m_centered);
}

void CTrackTextDlg::OnInitDialog()
{
    m_textEdit->setPlainText(ToQt(m_text));
    m_fineSlider->setValue(std::clamp(m_fine, -20, 20));
    // Written explicitly because setValue sends no signal when the slider already stands at that
    // value, for instance at 0 in a new dialog.
    m_fineShown->setText(QString::number(m_fineSlider->value()));
    m_visibleBox->setChecked(m_visible);
    m_borderBox->setChecked(m_border);
    m_shadedBox->setChecked(m_shaded);
    m_centeredBox->setChecked(m_centered);
    // A block left of or above its origin shows 0, as the edits allow no less.
    m_xEdit->setText(QString::number(std::max(m_x, 0)));
    // OK then stores what is shown: a block at (-5, 30) appears as 0 and 30 and comes back as (0,
    // 30).
    m_yEdit->setText(QString::number(std::max(m_y, 0)));
}

// Both coordinates are checked before any member changes, so a refusal leaves the values as they
// were. An empty edit or 12000 is not acceptable and gives false.
bool CTrackTextDlg::OnOK()
{
    // validate takes the text and a cursor position by reference, hence the local copies; x and y
    // are not the coordinates.
    int x = 0, y = 0;
    QString xs = m_xEdit->text(), ys = m_yEdit->text();
    if (m_xEdit->validator()->validate(xs, x) != QValidator::Acceptable ||
        m_yEdit->validator()->validate(ys, y) != QValidator::Acceptable)
        return false;
    m_text = FromQt(m_textEdit->toPlainText());
    m_fine = m_fineSlider->value();
    m_visible = m_visibleBox->isChecked();
    m_border = m_borderBox->isChecked();
    m_shaded = m_shadedBox->isChecked();
    m_centered = m_centeredBox->isChecked();
    m_x = xs.toInt();
    m_y = ys.toInt();
    return true;
}

bool EditTrackText(CTrackText& block, QWidget* parent)
{
    CTrackTextDlg dialog(parent);
    dialog.LoadFrom(block);
    if (dialog.DoModal() != QDialog::Accepted) return false;
    dialog.StoreInto(block);
    return true;
}
