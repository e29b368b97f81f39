/*
 * Builds six small dialogs for score editing commands and turns pitches into note names. Each
 * constructor makes the controls and links their signals, OnInitDialog copies the public members
 * into the controls, and OnOK copies the controls back, so values have to be in the members before
 * OnInitDialog runs. Only COctaveDlg can refuse its input by returning false from OnOK.
 * MidiNoteName and SpellPitch share one name table and both count octaves as pitch / 12; the first
 * gives text for display, the second the separate parts of a list record.
 */
#include "shell/dialogs/EditingDialogs.h"

#include "document/settings/PageSettings.h"
#include "framework/core/Prompt.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "model/instruments/TabInstrument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
// Indexed by pitch % 12, starting at C. Each name is one letter with at most one sign after it,
// which SpellPitch relies on when it takes the name apart.
constexpr const char* kNoteNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
} // namespace

// A negative pitch gives an empty string, because its remainder could not index the table. For 70
// the remainder is 10 and the quotient 5, so the result is "Bb5".
QString MidiNoteName(int midi)
{
    if (midi < 0) return {};
    return QString("%1%2").arg(kNoteNames[midi % 12]).arg(midi / 12);
}

// Returns 0 for a negative pitch too, and the record is left as it was. The array is never grown
// here, so the caller sizes it first. Pitch 70 is stored as 'B', octave 5, 'b' and 47.
int SpellPitch(int pitch, size_t index, std::vector<SpelledPitch>& records)
{
    // An index equal to the count is past the end as well.
    if (index >= records.size() || pitch < 0) return 0;
    const char* name = kNoteNames[pitch % 12];
    SpelledPitch& r = records[index];
    r.letter = name[0];
    r.octave = static_cast<unsigned char>(pitch / 12);
    // A natural's name ends after its letter, so name[1] is the terminating zero and a blank is
    // stored instead.
    r.accidental = name[1] != 0 ? name[1] : ' ';
    // The model's scale lies 23 below MIDI, so 60 becomes 37. CBourdonTuningDlg::ShowCourse adds
    // the same 23 on the way back.
    r.stored = static_cast<unsigned char>(pitch - 23);
    return 1;
}

namespace {

QCheckBox* AddCheck(QBoxLayout* layout, QWidget* parent, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    layout->addWidget(box);
    return box;
}

// The field is read-only because its text follows the pitch box beside it. Four characters hold
// the longest name in the MIDI range, such as "F#10" for 126.
QLineEdit* AddNameEdit(QFormLayout* form, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMaxLength(4);
    form->addRow("Note name:", edit);
    return edit;
}

// The range message of a value the dialog refuses.
void RefuseRange(QSpinBox* box, int minimum, int maximum)
{
    // The selection made after the message lets the next typed digits replace the refused number.
    ShowMessage(ToCString(QString("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum)));
    box->setFocus();
    box->selectAll();
}

} // namespace

// ---- Transpose -------------------------------------------------------------

CTransposeDlg::CTransposeDlg(QWidget* parent) : CDialogBg(741, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Transpose");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_stepsBox = AddSpin(form, this, "Half steps:", -12, 12);
    layout->addLayout(form);
    m_adjustBox = AddCheck(layout, this, "Adjust tablature fingerings");
    AddOkCancel(layout);
}

void CTransposeDlg::OnInitDialog()
{
    // Every start begins at no transposition, whatever the member held before, while the tablature
    // choice is taken over from m_adjustTablature.
    m_halfSteps = 0;
    m_stepsBox->setValue(0);
    m_adjustBox->setChecked(m_adjustTablature != 0);
}

bool CTransposeDlg::OnOK()
{
    // Takes in text still being typed, so that value() matches what the field shows.
    m_stepsBox->interpretText();
    m_halfSteps = m_stepsBox->value();
    m_adjustTablature = m_adjustBox->isChecked();
    return true;
}

// ---- Octave ------------------------------------------------------------------

COctaveDlg::COctaveDlg(QWidget* parent) : CDialogBg(754, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Transpose notes by one octave");
    auto* layout = new QVBoxLayout(this);
    m_above = new QRadioButton("above", this);
    m_below = new QRadioButton("below", this);
    layout->addWidget(m_above);
    layout->addWidget(m_below);
    auto* form = new QFormLayout;
    // The box starts at 8 although OnOK accepts nothing below 12, so 8 to 11 can be entered and
    // are then refused with a message.
    m_midiBox = AddSpin(form, this, "MIDI value:", kLowestShown, 127);
    m_nameEdit = AddNameEdit(form, this);
    layout->addLayout(form);
    AddOkCancel(layout);
    connect(m_midiBox, &QSpinBox::valueChanged, this, [this](int v) { m_nameEdit->setText(MidiNoteName(v)); });
}

void COctaveDlg::OnInitDialog()
{
    (m_direction ? m_below : m_above)->setChecked(true);
    m_midiBox->setValue(m_midi);
    // Set directly because valueChanged is not sent when the box already holds the value. Reading
    // the box rather than m_midi names the pitch after it was limited to the range: 5 is raised to
    // 8 and shown as "Ab0".
    m_nameEdit->setText(MidiNoteName(m_midiBox->value()));
}

bool COctaveDlg::OnOK()
{
    m_midiBox->interpretText();
    // The check comes before any member is written, so a refused value such as 10 leaves
    // direction, pitch and name unchanged.
    if (m_midiBox->value() < kLowestTaken) {
        RefuseRange(m_midiBox, kLowestTaken, 127);
        return false;
    }
    // The two radio buttons have the same parent and exclude each other, so testing one is enough.
    m_direction = m_below->isChecked() ? 1 : 0;
    m_midi = m_midiBox->value();
    m_noteName = m_nameEdit->text();
    return true;
}

// ---- Bourdon tuning --------------------------------------------------------------

CBourdonTuningDlg::CBourdonTuningDlg(const CTabInstrument* instrument, QWidget* parent)
    : CDialogBg(771, parent, 0, RGB(240, 240, 240)), m_instrument(instrument)
{
    setWindowTitle("Modify string tuning");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The list stays empty until OnInitDialog fills it from the instrument.
    m_courseBox = AddCombo(form, this, "Course:", {});
    m_midiBox = AddSpin(form, this, "MIDI value:", 8, 127);
    m_nameEdit = AddNameEdit(form, this);
    layout->addLayout(form);
    m_allBox = AddCheck(layout, this, "Apply change to all sections in document");
    AddOkCancel(layout);
    connect(m_midiBox, &QSpinBox::valueChanged, this, [this](int v) { m_nameEdit->setText(MidiNoteName(v)); });
    connect(m_courseBox, &QComboBox::currentIndexChanged, this, [this](int i) { ShowCourse(i); });
}

// Loads the open pitch of a course into the pitch box, replacing what was typed for the course
// before it, so one run of the dialog changes one course. Without an instrument, or with an index
// outside its courses such as the -1 of an empty list, nothing changes.
void CBourdonTuningDlg::ShowCourse(int course)
{
    if (!m_instrument || course < 0 || course >= m_instrument->GetCourseCount()) return;
    // GetOpenPitch is on the model's scale, 23 below MIDI, so an open pitch of 37 shows as 60.
    m_midiBox->setValue(m_instrument->GetOpenPitch(course) + 23);
    m_nameEdit->setText(MidiNoteName(m_midiBox->value()));
}

void CBourdonTuningDlg::OnInitDialog()
{
    // These values last only when there is no instrument or it has no courses; otherwise the first
    // course's pitch takes their place below.
    m_midiBox->setValue(m_midi);
    m_nameEdit->setText(MidiNoteName(m_midi));
    m_allBox->setChecked(m_allSections != 0);
    if (!m_instrument) return;
    const nTuning& tuning = m_instrument->GetTuning();
    for (int i = 0; i < m_instrument->GetCourseCount(); ++i)
        m_courseBox->addItem(QString("%1: %2").arg(i + 1).arg(ToQString(tuning.GetCourseText(i))));
    if (m_courseBox->count() > 0) {
        m_courseBox->setCurrentIndex(0);
        // Called directly because the first added item has already made index 0 current, so
        // setCurrentIndex(0) sends no signal.
        ShowCourse(0);
    }
}

bool CBourdonTuningDlg::OnOK()
{
    m_midiBox->interpretText();
    // Counted from 0, while the list numbers its courses from 1; -1 when the list is empty. The
    // pitch stored next remains a MIDI number.
    m_course = m_courseBox->currentIndex();
    m_midi = m_midiBox->value();
    m_allSections = m_allBox->isChecked();
    m_noteName = m_nameEdit->text();
    return true;
}

// ---- Voice split ---------------------------------------------------------------------

CAnalyzeVoicesDlg::CAnalyzeVoicesDlg(QWidget* parent) : CDialogBg(753, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Parse voices ");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_splitBox = AddSpin(form, this, "Default split point:", 0, 127);
    m_rangeBox = AddSpin(form, this, "High voice maximum range:", 0, 12);
    m_splitName = new QLabel(this);
    // The label sits in the form without a caption, so this name is what identifies it to
    // assistive tools.
    m_splitName->setAccessibleName("Split pitch name");
    form->addRow(m_splitName);
    layout->addLayout(form);
    AddOkCancel(layout);
    connect(m_splitBox, &QSpinBox::valueChanged, this, [this](int v) { m_splitName->setText(MidiNoteName(v)); });
}

void CAnalyzeVoicesDlg::OnInitDialog()
{
    m_splitBox->setValue(m_splitPoint);
    m_rangeBox->setValue(m_highRange);
    // Names the pitch even when setValue changed nothing and so sent no signal.
    m_splitName->setText(MidiNoteName(m_splitBox->value()));
}

bool CAnalyzeVoicesDlg::OnOK()
{
    m_splitBox->interpretText();
    m_rangeBox->interpretText();
    m_splitPoint = m_splitBox->value();
    m_highRange = m_rangeBox->value();
    return true;
}

// ---- Slur ------------------------------------------------------------------------------

CSlurControlDlg::CSlurControlDlg(QWidget* parent) : CDialogBg(354, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Slur control");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_horizontalSlider = AddSlider(form, this, "Horizontal intervals:", Qt::Horizontal, 1, 8, 1);
    // Positions run from 0 to 14 and the offset of -7 makes them show as -7 to 7.
    m_verticalSlider = AddSlider(form, this, "Vertical intervals:", Qt::Horizontal, 0, 14, 1, -7);
    // m_type is the position in this list, so changing the order changes what an existing value
    // selects.
    m_typeBox = AddCombo(form, this, "Type:",
                         {"Simple curve", "Pull", "Hammer", "Slide", "Tenuto", "Bend up", "Bend down", "Straight line",
                          "Tied note", "Curly brakcet", "Square bracket", "Transparent note", "Dotted line"});
    layout->addLayout(form);
    m_aboveBox = AddCheck(layout, this, "Slur above notes");
    m_downBox = AddCheck(layout, this, "Downwards direction");
    AddOkCancel(layout);
}

void CSlurControlDlg::OnInitDialog()
{
    m_horizontalSlider.SetValue(std::clamp(m_horizontal, 1, 8));
    // SetValue takes the shown number, so the stored 0 to 14 is shifted first: 10 is shown as 3.
    m_verticalSlider.SetValue(std::clamp(m_vertical, 0, 14) - 7);
    SetIndex(m_typeBox, m_type);
    m_aboveBox->setChecked(m_above != 0);
    m_downBox->setChecked(m_downwards != 0);
}

bool CSlurControlDlg::OnOK()
{
    m_horizontal = m_horizontalSlider.Value();
    // Reads the raw position instead of the shown value, which keeps m_vertical on its 0 to 14
    // scale; a slider showing 3 gives 10 again.
    m_vertical = m_verticalSlider.slider->value();
    m_type = m_typeBox->currentIndex();
    m_above = m_aboveBox->isChecked();
    m_downwards = m_downBox->isChecked();
    return true;
}

// ---- Page formatting ----------------------------------------------------------------------

CReformatPageDlg::CReformatPageDlg(QWidget* parent) : CDialogBg(450, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Page formatting");
    auto* layout = new QVBoxLayout(this);
    m_reformatBox = AddCheck(layout, this, "Reformat staves");
    auto* form = new QFormLayout;
    m_spacingSlider = AddSlider(form, this, "Average spacing:", Qt::Horizontal, 15, 300, 5);
    m_stavesSlider = AddSlider(form, this, "Staves per page:", Qt::Horizontal, 1, 12, 1);
    // The position is the stored alignment: 0 left, 1 right, 2 center. The members' defaults
    // therefore put the title in the center, the author right and the comments left.
    const QStringList sides = {"Left", "Right", "Center"};
    m_titleBox = AddCombo(form, this, "Title:", sides);
    m_authorBox = AddCombo(form, this, "Author:", sides);
    m_commentsBox = AddCombo(form, this, "Comments:", sides);
    layout->addLayout(form);
    m_allBox = AddCheck(layout, this, "Reformat all sections");
    auto* pageFormat = new QPushButton("Page format", this);
    layout->addWidget(pageFormat);
    AddOkCancel(layout);
    connect(m_reformatBox, &QCheckBox::toggled, this, [this] { EnableSliders(); });
    connect(pageFormat, &QPushButton::clicked, this, [this] { OnPageFormat(); });
}

void CReformatPageDlg::EnableSliders()
{
    const bool on = m_reformatBox->isChecked();
    m_spacingSlider.slider->setEnabled(on);
    m_stavesSlider.slider->setEnabled(on);
}

// Does nothing unless the command has set m_page. The paper choice goes to that object from here
// and takes no part in OnOK.
void CReformatPageDlg::OnPageFormat()
{
    // The paper the pages are printed and reflowed on, as print set-up keeps it.
    if (m_page) ChoosePrinterPaper(this, m_page->m_printerLandscape, m_page->m_paperSize);
}

void CReformatPageDlg::OnInitDialog()
{
    // The limits repeat the slider's own range from the constructor, and the two have to be
    // changed together.
    m_spacingSlider.SetValue(std::clamp(m_spacing, 15, 300));
    m_stavesSlider.SetValue(std::clamp(m_stavesPerPage, 1, 12));
    SetIndex(m_titleBox, m_titleAlignment);
    SetIndex(m_authorBox, m_authorAlignment);
    SetIndex(m_commentsBox, m_commentsAlignment);
    m_reformatBox->setChecked(m_reformatStaves != 0);
    m_allBox->setChecked(m_allSections != 0);
    // Needed because toggled is not sent when the box already had the wanted state; an unticked
    // box would otherwise leave the sliders enabled.
    EnableSliders();
}

bool CReformatPageDlg::OnOK()
{
    // Spacing and staves are returned even while their sliders are disabled, so m_reformatStaves
    // tells whether they are meant to apply.
    m_spacing = m_spacingSlider.Value();
    m_stavesPerPage = m_stavesSlider.Value();
    m_titleAlignment = m_titleBox->currentIndex();
    m_authorAlignment = m_authorBox->currentIndex();
    m_commentsAlignment = m_commentsBox->currentIndex();
    m_reformatStaves = m_reformatBox->isChecked();
    m_allSections = m_allBox->isChecked();
    return true;
}
