/*
 * Edits one string's note as a letter, an octave digit and an accidental, kept together as a
 * three-character name such as "A4#". The constructor splits the incoming name over the controls,
 * and every later change runs Recompute, which joins them again and shows the number MidiValueOf
 * gives. Play sounds that number. OK stores the joined name in m_noteName, while Clear stores an
 * empty one.
 */
#include "model/instruments/Tuning.h"
#include "model/ui/InstrumentSheet.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Semitones of the letters A to G above C.
constexpr int kLetterOffsets[7] = {9, 11, 0, 2, 4, 5, 7};

} // namespace

CStringTuningDlg::CStringTuningDlg(const CString& noteName, int string, QWidget* parent)
    : CDialogBg(686, parent, 0, RGB(240, 240, 240)), m_noteName(noteName)
{
    setWindowTitle(QString("String tuning editor: string %1").arg(string));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_letter = new QComboBox(this);
    for (const char* letter : {"A", "B", "C", "D", "E", "F", "G"}) m_letter->addItem(letter);
    form->addRow("Note:", m_letter);
    m_octave = new QSpinBox(this);
    // One digit at most: the name has a single character for the octave.
    m_octave->setRange(2, 9);
    form->addRow("Octave:", m_octave);
    m_midi = new QSpinBox(this);
    m_midi->setRange(0, 124);
    m_midi->setReadOnly(true);
    form->addRow("MIDI value:", m_midi);
    layout->addLayout(form);
    auto* accidentals = new QHBoxLayout;
    m_natural = new QRadioButton("Natural", this);
    m_sharp = new QRadioButton("Sharp", this);
    m_flat = new QRadioButton("Flat", this);
    for (QRadioButton* r : {m_natural, m_sharp, m_flat}) accidentals->addWidget(r);
    layout->addLayout(accidentals);
    auto* actions = new QHBoxLayout;
    auto* play = new QPushButton("Play", this);
    auto* clear = new QPushButton("Clear", this);
    for (QPushButton* b : {play, clear}) {
        // Keeps Enter from pressing Play or Clear when one of them has the focus.
        b->setAutoDefault(false);
        actions->addWidget(b);
    }
    layout->addLayout(actions);
    AddOkCancel(layout);

    // An empty name is a string without pitch: it starts as C2.
    CString name = m_noteName.IsEmpty() ? CString("C2 ") : m_noteName;
    while (name.GetLength() < 3) name += CString(" ");
    const std::string text = name.ToUtf8();
    // An index into the A to G list, so the fallback 2 is C.
    const int letter = text[0] >= 'A' && text[0] <= 'G' ? text[0] - 'A' : 2;
    m_letter->setCurrentIndex(letter);
    m_octave->setValue(text[1] >= '0' && text[1] <= '9' ? text[1] - '0' : 2);
    (text[2] == '#' ? m_sharp : text[2] == 'b' ? m_flat : m_natural)->setChecked(true);
    // Run once by hand, since the signals are connected only below; filling the controls above
    // therefore triggers nothing.
    Recompute();

    connect(m_letter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Recompute(); });
    connect(m_octave, qOverload<int>(&QSpinBox::valueChanged), this, [this] { Recompute(); });
    for (QRadioButton* r : {m_natural, m_sharp, m_flat})
        connect(r, &QRadioButton::toggled, this, [this] { Recompute(); });
    connect(play, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
}

// Adds the letter's offset, twelve per octave and the accidental: "B3b" gives 11 + 36 - 1 = 46. A
// name without a capital A to G and a digit gives -1; an unknown third character counts as
// natural.
int CStringTuningDlg::MidiValueOf(const CString& noteName)
{
    const std::string text = noteName.ToUtf8();
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G' || text[1] < '0' || text[1] > '9') return -1;
    const int accidental = text.size() > 2 ? (text[2] == '#' ? 1 : text[2] == 'b' ? -1 : 0) : 0;
    return kLetterOffsets[text[0] - 'A'] + (text[1] - '0') * 12 + accidental;
}

int CStringTuningDlg::MidiValue() const
{
    return m_midi->value();
}

void CStringTuningDlg::Recompute()
{
    const char accidental = m_sharp->isChecked() ? '#' : m_flat->isChecked() ? 'b' : ' ';
    // The order MidiValueOf reads: letter, octave, accidental, with a blank for natural.
    const char name[4] = {char('A' + m_letter->currentIndex()), char('0' + m_octave->value()), accidental, 0};
    m_midi->setValue(MidiValueOf(CString(name)));
}

bool CStringTuningDlg::OnOK()
{
    const char accidental = m_sharp->isChecked() ? '#' : m_flat->isChecked() ? 'b' : ' ';
    const char name[4] = {char('A' + m_letter->currentIndex()), char('0' + m_octave->value()), accidental, 0};
    m_noteName = CString(name);
    return true;
}

void CStringTuningDlg::OnPlay()
{
    // One note through the shared preview player, as a tuning of one course.
    nTuning one;
    // Takes the number on show, so a change can be heard before OK stores it.
    one.SetCourse(0, MidiValue());
    one.PlayTuning(false, 120, 0, false);
}

void CStringTuningDlg::OnClear()
{
    m_noteName = CString();
    // Closes through the base class, because OnOK would build a name from the controls again and
    // overwrite the empty one.
    QDialog::accept();
}
