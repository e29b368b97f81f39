/*
 * Builds nine dialogs that edit the properties of single score events, from legato lines and time
 * signatures to hyperlinks and dynamics. The constructors make the controls, OnInitDialog loads
 * the public members into them, and OnOK stores the controls in the members and returns true.
 * Choices from a list are kept as positions, so the order of the entries is part of the data. Two
 * values do not wait for OnOK: the time signature's font and the volume of a dynamic are written
 * as soon as the user picks them.
 */
#include "shell/dialogs/EventDialogs.h"

#include "framework/ui/QtStrings.h"
#include "model/fonts/FontRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using dialogfields::AddCombo;
using dialogfields::AddSlider;
using dialogfields::AddSpin;
using dialogfields::SetIndex;

namespace {

// A separate accessible name serves captions whose visible text holds something that should not be
// read out, such as a doubled ampersand or a closing colon.
QCheckBox* AddCheck(QBoxLayout* layout, QWidget* parent, const QString& text, const QString& name = {})
{
    auto* box = new QCheckBox(text, parent);
    if (!name.isEmpty()) box->setAccessibleName(name);
    layout->addWidget(box);
    return box;
}

} // namespace

// ---- Legato ----------------------------------------------------------------

LegatoDlg::LegatoDlg(QWidget* parent) : CDialogBg(731, parent, kBitmapSmallPattern, RGB(250, 250, 250))
{
    setWindowTitle("Legato control");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_begin = AddSlider(form, this, "Begin line:", Qt::Vertical, -7, 7, 1);
    m_ending = AddSlider(form, this, "Ending line:", Qt::Vertical, -7, 7, 1);
    m_stepsSlider = AddSlider(form, this, "Number of horizontal steps:", Qt::Horizontal, 0, 64, 4);
    m_depthSlider = AddSlider(form, this, "Curve depth:", Qt::Horizontal, -36, 36, 4);
    m_textEdit = new QLineEdit(this);
    form->addRow("Text:", m_textEdit);
    layout->addLayout(form);
    m_wavyBox = AddCheck(layout, this, "Wavy");
    m_deleteBox = AddCheck(layout, this, "Delete me!");
    m_undoBox = AddCheck(layout, this, "Undo offset");
    AddOkCancel(layout);
}

void LegatoDlg::OnInitDialog()
{
    // Both lines come in on a scale from 0 to 14 with 7 in the middle and are moved to the
    // sliders' -7 to 7, so 10 is shown as 3. OnOK stores them on the shown scale.
    m_beginLine -= 7;
    m_endingLine -= 7;
    m_begin.SetValue(std::clamp(m_beginLine, -7, 7));
    m_ending.SetValue(std::clamp(m_endingLine, -7, 7));
    // Clamping keeps the number within the slider's range from the constructor, so 80 steps are
    // shown as 64.
    m_stepsSlider.SetValue(std::clamp(m_steps, 0, 64));
    m_depthSlider.SetValue(std::clamp(m_depth, -36, 36));
    m_textEdit->setText(ToQString(m_text));
    m_wavyBox->setChecked(m_wavy != 0);
    m_deleteBox->setChecked(m_deleteMe != 0);
    m_undoBox->setChecked(m_undoOffset != 0);
}

bool LegatoDlg::OnOK()
{
    m_beginLine = m_begin.Value();
    m_endingLine = m_ending.Value();
    m_steps = m_stepsSlider.Value();
    m_depth = m_depthSlider.Value();
    m_text = ToCString(m_textEdit->text());
    m_wavy = m_wavyBox->isChecked();
    m_deleteMe = m_deleteBox->isChecked();
    m_undoOffset = m_undoBox->isChecked();
    return true;
}

// ---- Time signature ----------------------------------------------------------

CTimeSignatureDlg::CTimeSignatureDlg(QWidget* parent) : CDialogBg(734, parent, kBitmapPattern, RGB(230, 230, 230))
{
    setWindowTitle("Time signature");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_beatsBox = AddSpin(form, this, "Beats per bar:", 1, 32);
    m_valueBox = AddSpin(form, this, "Beat value:", 1, 32);
    m_sizeSlider = AddSlider(form, this, "Relative size:", Qt::Horizontal, 50, 120, 10);
    layout->addLayout(form);
    // "&&" shows one ampersand.
    m_symbolBox = AddCheck(layout, this, "Format 4/4  && 2/2", "Format 4/4 & 2/2");
    m_visibleBox = AddCheck(layout, this, "Visible");
    m_shortBox = AddCheck(layout, this, "Numerator only (short)");
    m_shiftBox = AddCheck(layout, this, "Allow vertical shift:", "Allow vertical shift");
    m_deleteBox = AddCheck(layout, this, "Delete me");
    auto* font = new QPushButton("Signature Font", this);
    layout->addWidget(font);
    // The chosen font goes straight into the record behind m_font when the font dialog is
    // accepted, separately from this dialog's OnOK. Without a record the button does nothing.
    connect(font, &QPushButton::clicked, this, [this] {
        if (!m_font) return;
        bool ok = false;
        // Only the face name is handed over, so the font dialog does not start from the size in
        // the record.
        const QFont chosen = QFontDialog::getFont(&ok, QFont(ToQString(m_font->GetFaceName())), this, "Signature Font");
        // The record counts size in tenths of a point: 12 points are stored as 120. Just the
        // family and size are passed on, so a bold or italic choice has no effect.
        if (ok) m_font->SetFaceAndSize(ToCString(chosen.family()), chosen.pointSize() * 10);
    });
    AddOkCancel(layout);
}

void CTimeSignatureDlg::OnInitDialog()
{
    m_beatsBox->setValue(m_beats);
    m_valueBox->setValue(m_beatValue);
    // The limits match the slider's range; a size of 40 is shown as 50, and OnOK would then store
    // 50.
    m_sizeSlider.SetValue(std::clamp(m_size, 50, 120));
    m_symbolBox->setChecked(m_symbol != 0);
    m_visibleBox->setChecked(m_visible != 0);
    m_shortBox->setChecked(m_numeratorOnly != 0);
    m_shiftBox->setChecked(m_verticalShift != 0);
    m_deleteBox->setChecked(m_deleteMe != 0);
}

bool CTimeSignatureDlg::OnOK()
{
    m_beats = m_beatsBox->value();
    m_beatValue = m_valueBox->value();
    m_size = m_sizeSlider.Value();
    m_symbol = m_symbolBox->isChecked();
    m_visible = m_visibleBox->isChecked();
    m_numeratorOnly = m_shortBox->isChecked();
    m_verticalShift = m_shiftBox->isChecked();
    m_deleteMe = m_deleteBox->isChecked();
    return true;
}

// ---- Figured bass --------------------------------------------------------------

CContinuoDlg::CContinuoDlg(QWidget* parent) : CDialogBg(752, parent, kBitmapSmallPattern, RGB(230, 230, 240))
{
    setWindowTitle("Figured bass");
    auto* layout = new QVBoxLayout(this);
    m_edit = new QPlainTextEdit(this);
    m_edit->setAccessibleName("Figures");
    // Makes Tab move on to the next control instead of putting a tab character among the figures.
    m_edit->setTabChangesFocus(true);
    m_edit->setMaximumHeight(90);
    layout->addWidget(m_edit);
    for (const char* line : {"Use $ or < for bemol; # or > for sharp; % or = for becarre; ",
                             "CONTROL+ENTER to create a new line;", "! gives a high dash; 6\" a crossed 6"})
        layout->addWidget(new QLabel(line, this));
    m_aboveBox = AddCheck(layout, this, "Above staff");
    auto* form = new QFormLayout;
    m_spaceBox = AddSpin(form, this, "Added vertical space:", 0, 15);
    layout->addLayout(form);
    AddOkCancel(layout);
    // Limits the length after each change, pasted text included, by keeping the first kMaxText
    // characters. Setting the shortened text sends textChanged again, but that call finds the
    // length within the limit and stops there.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_edit->toPlainText();
        if (t.size() > kMaxText) {
            m_edit->setPlainText(t.left(kMaxText));
            // setPlainText puts the cursor at the start, so it is moved to the end for typing to
            // go on.
            m_edit->moveCursor(QTextCursor::End);
        }
    });
}

// The stored text separates lines with a carriage return, the edit field with a line feed. OnOK
// makes the opposite change.
void CContinuoDlg::OnInitDialog()
{
    QString shown = ToQString(m_text);
    // Has to come before the replacement, which creates line feeds that this would delete.
    // "4\r\n6" becomes "4\r6" and then "4\n6", one break instead of two.
    shown.remove('\n');
    shown.replace('\r', '\n');
    m_edit->setPlainText(shown);
    m_aboveBox->setChecked(m_above != 0);
    m_spaceBox->setValue(m_space);
}

bool CContinuoDlg::OnOK()
{
    QString t = m_edit->toPlainText();
    // Gives the stored form with a lone carriage return per break, so text that came in with
    // "\r\n" goes back without the line feed.
    t.replace('\n', '\r');
    m_text = ToCString(t);
    m_above = m_aboveBox->isChecked();
    m_space = m_spaceBox->value();
    return true;
}

// ---- Clef change -----------------------------------------------------------------

CClefChange::CClefChange(QWidget* parent) : CDialogBg(766, parent, kBitmapSmallPattern, RGB(240, 240, 240))
{
    setWindowTitle("Clef change dialog");
    auto* layout = new QVBoxLayout(this);
    auto* clefForm = new QFormLayout;
    m_clefBox = AddCombo(clefForm, this, "Clef:", {"G8 clef", "G clef", "F clef", "C clef"});
    m_raiseBox = AddSpin(clefForm, this, "Raise clef by:", -12, 12);
    layout->addLayout(clefForm);
    m_clefCheck = AddCheck(layout, this, "Insert clef");
    auto* signs = new QHBoxLayout;
    // The two sign buttons share this dialog as parent and exclude each other, which is why OnOK
    // reads only the sharp one.
    m_flat = new QRadioButton("Bemol", this);
    m_sharpButton = new QRadioButton("Sharp", this);
    signs->addWidget(m_flat);
    signs->addWidget(m_sharpButton);
    layout->addLayout(signs);
    auto* keyForm = new QFormLayout;
    // The number of alterations and the key named below are separate values; neither is worked out
    // from the other here.
    m_alterationsBox = AddSpin(keyForm, this, "Number of alterations:", 0, 7);
    m_letterBox = AddCombo(keyForm, this, "Key:", {"C", "D", "E", "F", "G", "A", "B"});
    // Stored by position: 0 for no sign, 1 for flat, 2 for sharp. B flat minor is thus letter 6,
    // accidental 1 and the minor box ticked.
    m_accidentalBox = AddCombo(keyForm, this, "Key accidental:", {"", "b", "#"});
    layout->addLayout(keyForm);
    m_minorBox = AddCheck(layout, this, "minor");
    m_keyCheck = AddCheck(layout, this, "Insert key");
    AddOkCancel(layout);
}

void CClefChange::OnInitDialog()
{
    SetIndex(m_clefBox, m_clef);
    m_raiseBox->setValue(m_raise);
    (m_sharp ? m_sharpButton : m_flat)->setChecked(true);
    m_alterationsBox->setValue(m_alterations);
    SetIndex(m_letterBox, m_keyLetter);
    SetIndex(m_accidentalBox, m_keyAccidental);
    m_minorBox->setChecked(m_minor != 0);
    m_clefCheck->setChecked(m_insertClef != 0);
    m_keyCheck->setChecked(m_insertKey != 0);
}

// All values are returned whichever boxes are ticked. m_insertClef and m_insertKey are independent
// and tell the caller which half to use, so both, one or neither may apply.
bool CClefChange::OnOK()
{
    m_clef = m_clefBox->currentIndex();
    m_raise = m_raiseBox->value();
    m_sharp = m_sharpButton->isChecked();
    m_alterations = m_alterationsBox->value();
    m_keyLetter = m_letterBox->currentIndex();
    m_keyAccidental = m_accidentalBox->currentIndex();
    m_minor = m_minorBox->isChecked();
    m_insertClef = m_clefCheck->isChecked();
    m_insertKey = m_keyCheck->isChecked();
    return true;
}

// ---- Extended action ----------------------------------------------------------------

const QStringList& CEndingDlg::TypeNames()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. m_type is a position in this list, 3 for a trill, and new names belong at the
    // end if existing values are to keep their meaning.
    static const QStringList names = {"Ending",    "Free text",         "String number", "Trill",
                                      "Barré [C]", "Half barré [1/2C]", "Arm",           "H.",
                                      "Ped.",      "Wavy line",         "Curved line"};
    return names;
}

CEndingDlg::CEndingDlg(QWidget* parent) : CDialogBg(697, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Extended action dialog");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_textEdit = new QLineEdit(this);
    form->addRow("Text", m_textEdit);
    m_topBox = AddSpin(form, this, "Top position:", 0, 12);
    m_lengthBox = AddSpin(form, this, "Horizontal bar length:", 0, 96);
    // The shared list is used here so that the entries shown and the numbers in m_type cannot
    // drift apart.
    m_typeBox = AddCombo(form, this, "Type", TypeNames());
    layout->addLayout(form);
    AddOkCancel(layout);
}

void CEndingDlg::OnInitDialog()
{
    m_textEdit->setText(ToQString(m_text));
    m_topBox->setValue(m_top);
    m_lengthBox->setValue(m_length);
    SetIndex(m_typeBox, m_type);
}

bool CEndingDlg::OnOK()
{
    m_text = ToCString(m_textEdit->text());
    m_top = m_topBox->value();
    m_length = m_lengthBox->value();
    m_type = m_typeBox->currentIndex();
    return true;
}

// ---- Crescendo and rasgueado -----------------------------------------------------------

CCrescendo::CCrescendo(QWidget* parent) : CDialogBg(363, parent, kBitmapPattern, RGB(250, 250, 250))
{
    setWindowTitle("Crescendo");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_horizontalSlider = AddSlider(form, this, "Horizontal intervals:", Qt::Horizontal, 0, 32, 4);
    // Positions 0 to 60 with an offset of -30 show as -30 to 30, so position 45 reads as 15. The
    // vertical slider below covers the same range without an offset.
    m_volumeSlider = AddSlider(form, this, "MIDI volume:", Qt::Horizontal, 0, 60, 5, -30);
    m_verticalSlider = AddSlider(form, this, "Vertical intervals:", Qt::Vertical, -30, 30, 5);
    layout->addLayout(form);
    AddOkCancel(layout);
}

void CCrescendo::OnInitDialog()
{
    m_horizontalSlider.SetValue(std::clamp(m_horizontal, 0, 32));
    m_volumeSlider.SetValue(std::clamp(m_volume, -30, 30));
    m_verticalSlider.SetValue(std::clamp(m_vertical, -30, 30));
    // Mode 0 is the crescendo as the constructor built it. The test is made here rather than there
    // because m_mode is a member that the caller can set only after construction.
    if (m_mode == 0) return;
    // For other modes the same dialog becomes the rasgueado one: the volume row is hidden and the
    // vertical slider is presented as speed. Nothing turns this back, so an object that was
    // started this way keeps that look.
    setWindowTitle("Rasgueado");
    m_volumeSlider.slider->setVisible(false);
    m_volumeSlider.shown->setVisible(false);
    // The caption is hidden separately, since hiding the slider and its number would leave the
    // text standing in the form.
    if (auto* label = qobject_cast<QLabel*>(m_volumeSlider.label)) {
        label->clear();
        label->setVisible(false);
    }
    m_verticalSlider.slider->setToolTip("Speed");
}

bool CCrescendo::OnOK()
{
    m_horizontal = m_horizontalSlider.Value();
    // The hidden slider holds a clamped copy, so in the other modes m_volume is left exactly as
    // the caller gave it.
    if (m_mode == 0) m_volume = m_volumeSlider.Value();
    m_vertical = m_verticalSlider.Value();
    return true;
}

// ---- Hyperlink ---------------------------------------------------------------------------

CMetaHyperlink::CMetaHyperlink(QWidget* parent) : CDialogBg(472, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Hyperlink metaevent");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_kindBox = AddCombo(form, this, "Hyperlink type:", {"Internal to document", "PDF copy", "WEB link", "Audio file"});
    m_captionEdit = new QLineEdit(this);
    form->addRow("Caption text:", m_captionEdit);
    m_urlEdit = new QLineEdit(this);
    form->addRow("URL:", m_urlEdit);
    // The range is only a placeholder of one section; OnInitDialog widens it once the section
    // count is known.
    m_sectionSlider = AddSlider(form, this, "Section number", Qt::Horizontal, 1, 1, 2);
    m_barSlider = AddSlider(form, this, "Bar number", Qt::Horizontal, 1, 250, 4);
    layout->addLayout(form);
    m_fullUrlBox = AddCheck(layout, this, "Print full URL (PDF active links)");
    AddOkCancel(layout);
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this] { EnableForKind(); });
}

// Position 0 is the link inside the document, which needs a section and a bar; the other kinds
// need an address instead. Disabled fields keep their contents, so switching the kind back and
// forth loses nothing.
void CMetaHyperlink::EnableForKind()
{
    const bool internal = m_kindBox->currentIndex() == 0;
    m_sectionSlider.slider->setEnabled(internal);
    m_barSlider.slider->setEnabled(internal);
    m_urlEdit->setEnabled(!internal);
}

void CMetaHyperlink::OnInitDialog()
{
    // Must precede the SetValue for the section, because a slider limits its value to the current
    // maximum and would stay at 1. A count of 0 still gives a range of 1 to 1.
    m_sectionSlider.slider->setMaximum(std::max(1, m_sectionCount));
    SetIndex(m_kindBox, m_kind);
    m_captionEdit->setText(ToQString(m_caption));
    m_urlEdit->setText(ToQString(m_url));
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. With 5 sections, section 8 is shown as 5.
    m_sectionSlider.SetValue(std::clamp(m_section, 1, std::max(1, m_sectionCount)));
    m_barSlider.SetValue(std::clamp(m_bar, 1, 250));
    m_fullUrlBox->setChecked(m_fullUrl != 0);
    // Called directly because kind 0 may already be current, and then no index change is
    // signalled.
    EnableForKind();
}

// Address, section and bar are all returned, including those disabled for the chosen kind, so the
// caller has to go by m_kind.
bool CMetaHyperlink::OnOK()
{
    m_kind = m_kindBox->currentIndex();
    m_caption = ToCString(m_captionEdit->text());
    m_url = ToCString(m_urlEdit->text());
    m_section = m_sectionSlider.Value();
    m_bar = m_barSlider.Value();
    m_fullUrl = m_fullUrlBox->isChecked();
    return true;
}

// ---- Bracket ------------------------------------------------------------------------------

CMeta_LBracketDlg::CMeta_LBracketDlg(QWidget* parent) : CDialogBg(474, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Bracket properties");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_heightSlider = AddSlider(form, this, "Bracket height", Qt::Horizontal, 1, 64, 5);
    // m_type holds the position in this list, 0 being the straight bracket and 2 the parenthesis.
    m_typeBox = AddCombo(form, this, "Type:",
                         {"Straight plain bracket", "Curly bracket", "Parenthesis", "Curved ends",
                          "Ornate square bracket", "Vertical wavy line", "L bracket", " Inverted L-bracket"});
    m_thicknessSlider = AddSlider(form, this, "Thickness", Qt::Horizontal, 1, 10, 2);
    layout->addLayout(form);
    m_leftBox = AddCheck(layout, this, "Faces left");
    AddOkCancel(layout);
}

void CMeta_LBracketDlg::OnInitDialog()
{
    // A height of 0 is raised to 1, the smallest the slider offers, and OnOK then stores that 1.
    m_heightSlider.SetValue(std::clamp(m_height, 1, 64));
    m_thicknessSlider.SetValue(std::clamp(m_thickness, 1, 10));
    SetIndex(m_typeBox, m_type);
    m_leftBox->setChecked(m_facesLeft != 0);
}

bool CMeta_LBracketDlg::OnOK()
{
    m_height = m_heightSlider.Value();
    m_thickness = m_thicknessSlider.Value();
    m_type = m_typeBox->currentIndex();
    m_facesLeft = m_leftBox->isChecked();
    return true;
}

// ---- Dynamic ---------------------------------------------------------------------------------

CDynamicCtrl::CDynamicCtrl(QWidget* parent) : CDialogBg(362, parent, kBitmapSmallPattern, RGB(240, 240, 240))
{
    setWindowTitle("Dynamic control");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_typeBox =
        AddCombo(form, this, "Type:", {"ppp.", "pp.", "p.", "mp.", "mf.", "f.", "ff.", "fff.", "fz", "sf", "pedal"});
    m_volumeSlider = AddSlider(form, this, "MIDI volume:", Qt::Vertical, 0, 127, 8);
    m_extentSlider = AddSlider(form, this, "Extent in chords:", Qt::Horizontal, 0, 64, 4);
    layout->addLayout(form);
    AddOkCancel(layout);
    // The user's moves set the volume; a dynamic's own volume may lie past
    // the slider's end and is kept as it is.
    connect(m_volumeSlider.slider, &QSlider::actionTriggered, this, [this] {
        // When actionTriggered is sent the slider's position has already moved but value() is
        // still the old one, so the position is read. SetValue calls from the code do not send
        // this signal and leave m_volume alone.
        m_volume = m_volumeSlider.slider->sliderPosition();
        m_volumeSlider.shown->setText(QString::number(m_volume));
    });
    // activated is sent only for a choice made by the user, even when the same entry is picked
    // again. Selecting the type in OnInitDialog therefore does not replace the event's volume with
    // the standard one of its type.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        m_volume = VolumeOf(index);
        m_volumeSlider.SetValue(m_volume);
    });
}

void CDynamicCtrl::OnInitDialog()
{
    SetIndex(m_typeBox, m_type);
    // Passed on without clamping, unlike the extent. With a volume of 140 the handle stops at 127
    // while m_volume remains 140 until the user moves the slider or picks a type.
    m_volumeSlider.SetValue(m_volume);
    m_extentSlider.SetValue(std::clamp(m_extent, 0, 64));
}

// The volume is not read from the slider here: m_volume is already current through the two
// connections, and the slider could only give a value cut to its range.
bool CDynamicCtrl::OnOK()
{
    m_type = m_typeBox->currentIndex();
    m_extent = m_extentSlider.Value();
    return true;
}
