/*
 * Lets the user edit a tuning course by course, as text or from a preset, and play it. Course
 * edits and Modify write straight into the referenced tuning, and Refresh then redraws the course
 * labels from it. The presets fill the text field and go through Modify as well. The number of
 * tablature lines in the spin box is different: it waits there until done() stores it on OK.
 * Cancel undoes nothing here, so the caller must work on a copy.
 */
#include "model/ui/InstrumentTuningDlg.h"

#include "framework/ui/QtStrings.h"
#include "model/instruments/Tuning.h"
#include "model/ui/InstrumentSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QPushButton* Button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // Enter never presses a button of this dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// The constructor makes one button for each entry and passes its index to ApplyStandard, so the
// order here is also the button order. Each text goes through Parse like typed input.
const std::array<InstrumentTuningDlg::Standard, 6>& InstrumentTuningDlg::Standards()
{
    static const std::array<Standard, 6> standards = {{
        {"Guitar", "EBGDAE", 6},
        {"Lute in G", "GDAFCGFEDCBbAGF", 6},
        {"Baroque lute", "FDAFDAGFEDCBA", 6},
        {"Theorbo", "A-1E-1BGDAGFEDCBAGFE", 6},
        {"Mandolin", "E+1A+1DG", 4},
        {"Gamba", "DAECGD", 6},
    }};
    return standards;
}

InstrumentTuningDlg::InstrumentTuningDlg(nTuning& tuning, int program, QWidget* parent)
    : CDialogBg(685, parent, kBitmapPattern, RGB(240, 240, 240)), m_tuning(tuning), m_program(program)
{
    setWindowTitle("Instrument tuning");
    auto* layout = new QVBoxLayout(this);

    auto* courses = new QGroupBox("Courses", this);
    auto* grid = new QGridLayout(courses);
    for (int i = 0; i < kCourses; ++i) {
        QPushButton* button = Button(QString::number(i + 1), courses);
        // The index is captured by value because the lambda runs long after the loop has ended.
        connect(button, &QPushButton::clicked, this, [this, i] { EditCourse(i); });
        m_buttons[size_t(i)] = button;
        // Eight courses to a column pair, button left and label right: i = 9 (button "10") lands
        // in row 1, columns 2 and 3.
        grid->addWidget(button, i % 8, (i / 8) * 2);
        m_courses[size_t(i)] = new QLabel(courses);
        m_courses[size_t(i)]->setAccessibleName(QString("Course %1").arg(i + 1));
        grid->addWidget(m_courses[size_t(i)], i % 8, (i / 8) * 2 + 1);
    }
    layout->addWidget(courses);
    layout->addWidget(new QLabel("Middle C = C5 (MIDI = 60)", this));

    auto* form = new QFormLayout;
    auto* textRow = new QHBoxLayout;
    m_text = new QLineEdit(this);
    m_text->setAccessibleName("Tuning");
    textRow->addWidget(m_text, 1);
    QPushButton* modify = Button("Modify", this);
    textRow->addWidget(modify);
    form->addRow("Tuning:", textRow);
    m_lines = new QSpinBox(this);
    m_lines->setRange(3, 12);
    form->addRow("Tablature lines:", m_lines);
    m_tempo = new QSpinBox(this);
    m_tempo->setRange(10, 300);
    m_tempo->setValue(120);
    form->addRow("Tempo:", m_tempo);
    layout->addLayout(form);

    m_reverse = new QCheckBox("Reverse direction", this);
    m_lower = new QCheckBox("415 tuning (1/2 step down)", this);
    layout->addWidget(m_reverse);
    layout->addWidget(m_lower);
    auto* playRow = new QHBoxLayout;
    QPushButton* play = Button("PLAY", this);
    QPushButton* stop = Button("Stop", this);
    playRow->addWidget(play);
    playRow->addWidget(stop);
    playRow->addStretch(1);
    layout->addLayout(playRow);

    auto* standards = new QGroupBox("Standard tunings", this);
    auto* standardRow = new QHBoxLayout(standards);
    for (int i = 0; i < int(Standards().size()); ++i) {
        QPushButton* b = Button(Standards()[size_t(i)].caption, standards);
        connect(b, &QPushButton::clicked, this, [this, i] { ApplyStandard(i); });
        standardRow->addWidget(b);
    }
    layout->addWidget(standards);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The box creates its own buttons, which don't pass through Button(), so auto-default is
    // cleared here too.
    for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(modify, &QPushButton::clicked, this, &InstrumentTuningDlg::Modify);
    connect(play, &QPushButton::clicked, this, &InstrumentTuningDlg::Play);
    connect(stop, &QPushButton::clicked, this, &InstrumentTuningDlg::Stop);

    // The spin box clamps to its range, so a count outside 3 to 12 shows as the nearest limit.
    m_lines->setValue(m_tuning.GetLineCourses());
    m_text->setText(ToQString(m_tuning.Format()));
    Refresh();
}

InstrumentTuningDlg::~InstrumentTuningDlg()
{
    Stop();
}

void InstrumentTuningDlg::Refresh()
{
    for (int i = 0; i < kCourses; ++i) {
        m_courses[size_t(i)]->setText(ToQString(m_tuning.GetCourseText(i)));
        // A course is set in order: the one after the last may be added.
        m_buttons[size_t(i)]->setEnabled(i <= m_tuning.GetCourseCount());
    }
}

// Course is zero-based, while the pitch editor gets the one-based number. An index equal to the
// course count adds a course, and the editor then starts with an empty name.
void InstrumentTuningDlg::EditCourse(int course)
{
    if (course < 0 || course >= kCourses || course > m_tuning.GetCourseCount()) return;
    CString name;
    if (course < m_tuning.GetCourseCount()) {
        const nTuning::Course c = m_tuning.GetCourse(course);
        // Builds the editor's three-character form of letter, octave digit and accidental: E, 4,
        // 'b' gives "E4b". A natural, stored as 'n', becomes a space, as in "C5 ".
        const char text[4] = {char(c.letter), char('0' + c.octave % 10), c.accidental == 'n' ? ' ' : char(c.accidental),
                              0};
        name = CString(text);
    }
    CStringTuningDlg editor(name, course + 1, this);
    if (editor.exec() != QDialog::Accepted) return;
    if (editor.NoteName().IsEmpty()) {
        // A string without pitch: only the last course can go.
        if (course == m_tuning.GetCourseCount() - 1) {
            m_tuning.CourseAt(course) = nTuning::Course{};
            m_tuning.SetCourseCount(course);
            if (m_tuning.GetLineCourses() > course) m_tuning.SetLineCourses(course);
        }
    } else {
        m_tuning.SetCourse(course, CStringTuningDlg::MidiValueOf(editor.NoteName()));
    }
    // Rewrites the field from the tuning, replacing typed text that Modify has not yet applied.
    m_text->setText(ToQString(m_tuning.Format()));
    Refresh();
}

void InstrumentTuningDlg::Modify()
{
    m_tuning.Parse(ToCString(m_text->text()));
    Refresh();
}

void InstrumentTuningDlg::Play()
{
    m_tuning.PlayTuning(m_lower->isChecked(), m_tempo->value(), m_program, m_reverse->isChecked());
}

void InstrumentTuningDlg::Stop()
{
    nTuning::StopPreview();
}

void InstrumentTuningDlg::ApplyStandard(int index)
{
    // at() throws std::out_of_range for a bad index, including a negative one, which converts to a
    // huge size_t.
    const Standard& s = Standards().at(size_t(index));
    m_text->setText(s.text);
    m_lines->setValue(s.lines);
    Modify();
}

void InstrumentTuningDlg::keyPressEvent(QKeyEvent* e)
{
    // QDialog would press the default button on Enter and could close the dialog while a tuning is
    // being typed. Other keys, Escape included, keep their usual handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Both accept() and reject() end here. The line count is stored before the base call, so it is in
// the tuning by the time exec() returns.
void InstrumentTuningDlg::done(int result)
{
    if (result == Accepted) m_tuning.SetLineCourses(m_lines->value());
    Stop();
    CDialogBg::done(result);
}
