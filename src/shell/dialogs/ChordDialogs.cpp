/*
 * Splits packed words into dialog members and packs them again for chord effects and grace-note
 * figures, and edits the string rows of a chord. The first two dialogs share one path: Load fills
 * the members from the word, OnInitDialog shows them, OnOK reads the controls back, and Effect or
 * Store builds the new word. Load therefore has to run before the dialog is shown. The chord
 * properties dialog has no such word: it holds a reference to the chord, and its OnOK writes into
 * the chord's notes itself. The functions that run a dialog hand nothing back when it is
 * cancelled.
 */
#include "shell/dialogs/ChordDialogs.h"

#include "framework/ui/QtStrings.h"
#include "model/chords/Chord.h"
#include "model/chords/KeyAdapter.h"
#include "model/chords/MetaEvent.h"
#include "model/instruments/TabInstrument.h"
#include "shell/dialogs/DialogFields.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/MetaEventEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace dialogfields;

namespace {

QCheckBox* AddBox(QBoxLayout* layout, QWidget* parent, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    // Trimmed because a caption may carry a blank at its end, as the tablature flag's does.
    box->setAccessibleName(text.trimmed());
    layout->addWidget(box);
    return box;
}

// Effect word: direction in bits 0-1 (2 up), speed 2-3, steps 4-7, type
// 8-11, right alignment bit 12, hidden bit 13.
constexpr unsigned kRight = 4096, kHidden = 8192;

// A signed nibble: n when bit 3 is clear, else -(n & 7).
int FromNibble(unsigned n)
{
    // The mask lets callers pass a shifted word with higher bits still in it. 3 gives 3, 10
    // (binary 1010) gives -2, and 8, a sign without a magnitude, gives 0.
    n &= 15;
    return (n & 8) ? -static_cast<int>(n & 7) : static_cast<int>(n);
}
unsigned ToNibble(int v)
{
    // Three bits hold the magnitude, so a value outside -7..7 would spill into the sign bit or the
    // next field. -2 becomes 8 | 2 = 10, which FromNibble turns back into -2.
    v = std::clamp(v, -7, 7);
    return v < 0 ? 8u | static_cast<unsigned>(-v) : static_cast<unsigned>(v);
}

// Options of a grace-note figure in value 3: the signs in bits 0-5, the
// note value in bits 16-19, the start offset in 24-27, the key in 28-31.
constexpr unsigned kLigature = 0x01, kAbove = 0x02, kTernary = 0x04, kDownStem = 0x08, kTabFlag = 0x10,
                   kStraight = 0x20, kOptionBits = 0x3F | 0xF0000 | 0xFF000000;

// Indexed by the row of the ornament list, so the order here and the order of the captions in the
// CGraceNotesDlg constructor have to stay the same. A new ornament needs an entry in both and a
// higher kGraceCodeCount.
constexpr int kGraceCodes[] = {1, 2, 36, 4, 6, 38, 7, 33, 34, 39, 8, 9};
constexpr int kGraceCodeCount = 12;

} // namespace

// ---- "Chord effect" ----------------------------------------------------------

CChordEffectDlg::CChordEffectDlg(QWidget* parent) : CDialogBg(1071, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Chord effect");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The row number is the type stored in bits 8-11, so entries can't be reordered without
    // changing the meaning of stored words. The field has room for 0 to 15, the list for 0 to 6;
    // OnInitDialog shows a higher type as the last row.
    m_typeBox = AddCombo(form, this,
                         "Effect type:", {"Strum", "Slide", "Tremolo", "Portamento", "Arpeggio", "Accent", "Breath"});
    m_speedBox = AddCombo(form, this, "Speed:", {"Whole", "Half", "Third", "Quarter"});
    m_stepsBox = AddSpin(form, this, "Steps:", 0, 15);
    m_alignmentBox = AddCombo(form, this, "Alignment:", {"Left", "Right"});
    layout->addLayout(form);
    m_upBox = AddBox(layout, this, "Up");
    m_visibleBox = AddBox(layout, this, "Visible");
    AddOkCancel(layout);
}

// Example: 0x0236 has direction 2, speed 1, steps 3 and type 2, so it loads as an upward, visible
// "Tremolo" of speed "Half" with 3 steps.
void CChordEffectDlg::Load(WORD effect)
{
    const unsigned w = effect;
    m_type = static_cast<int>((w >> 8) & 15);
    m_speed = static_cast<int>((w >> 2) & 3);
    m_steps = static_cast<int>((w >> 4) & 15);
    m_up = (w & 3) == 2;
    m_visible = (w & kHidden) == 0;
    // "Left" comes only from a strum (type 0) that has a direction and a clear bit 12. For the
    // other types the members say "Right" whatever bit 12 holds, and Effect then sets that bit.
    m_alignment = (m_type == 0 && (w & 3) != 0 && (w & kRight) == 0) ? 0 : 1;
}

WORD CChordEffectDlg::Effect() const
{
    // The sum works as an OR as long as each member fits its field; steps of 16 would add 256 and
    // so raise the type by one. Direction is written as 2 or 1, so a word loaded with direction 0
    // comes back with 1.
    unsigned w = static_cast<unsigned>(m_type) * 256 + static_cast<unsigned>(m_steps) * 16 +
                 static_cast<unsigned>(m_speed) * 4 + (m_up ? 2 : 1);
    if (!m_visible) w += kHidden;
    if (m_alignment == 1) w += kRight;
    return static_cast<WORD>(w);
}

void CChordEffectDlg::OnInitDialog()
{
    SetIndex(m_typeBox, std::clamp(m_type, 0, m_typeBox->count() - 1));
    SetIndex(m_speedBox, std::clamp(m_speed, 0, 3));
    m_stepsBox->setValue(std::clamp(m_steps, 0, 15));
    SetIndex(m_alignmentBox, std::clamp(m_alignment, 0, 1));
    m_upBox->setChecked(m_up != 0);
    m_visibleBox->setChecked(m_visible != 0);
}

bool CChordEffectDlg::OnOK()
{
    // A combo without a selection reports -1, which would make the sum in Effect borrow from other
    // fields; it is taken as 0 instead.
    m_type = std::max(m_typeBox->currentIndex(), 0);
    m_speed = std::max(m_speedBox->currentIndex(), 0);
    m_steps = m_stepsBox->value();
    m_alignment = std::max(m_alignmentBox->currentIndex(), 0);
    m_up = m_upBox->isChecked();
    m_visible = m_visibleBox->isChecked();
    return true;
}

// ---- "Grace notes group" -----------------------------------------------------

const int* CGraceNotesDlg::TypeCodes()
{
    // The pointer carries no length: the table has kGraceCodeCount entries, and there is no end
    // marker.
    return kGraceCodes;
}

CGraceNotesDlg::CGraceNotesDlg(QWidget* parent) : CDialogBg(1073, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Grace notes group");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_typeBox = AddCombo(form, this, "Ornament type:",
                         {"Appogiatura", "Mordent", QString::fromUtf8("Coulé (shleifer)"), "Trill",
                          "Double appogiatura", "Roulade", "Long mordent", QString::fromUtf8("3 note coulé"),
                          "Gruppetto", "Base gruppetto", "Trillo", "Slide"});
    // The range is what a signed nibble can hold, so ToNibble has nothing to cut off; the key
    // rotations below have the same limits.
    m_offsetBox = AddSpin(form, this, "Start position offset:", -7, 7);
    m_flagBox = AddCombo(
        form, this, "Flag value:", {"Half note", "Quarter note", " 8th note", "16th note", "32d note", "64th note"});
    m_rotationsBox = AddSpin(form, this, "Key rotations:", -7, 7);
    m_keyText = new QLabel(this);
    m_keyText->setAccessibleName("Key");
    form->addRow("Key:", m_keyText);
    layout->addLayout(form);
    m_descendingBox = AddBox(layout, this, "Descending");
    m_ligatureBox = AddBox(layout, this, "Draw ligature");
    m_aboveBox = AddBox(layout, this, "Ligature above notes");
    m_straightBox = AddBox(layout, this, "Straight ligature");
    m_ternaryBox = AddBox(layout, this, "Ternary group");
    m_downBox = AddBox(layout, this, "Downward stem");
    m_tabFlagBox = AddBox(layout, this, "Show tablature flag ");
    m_deleteBox = AddBox(layout, this, "Delete me");
    AddOkCancel(layout);
    // Keeps the key text in step with the spin box. The signal comes only when the value changes,
    // so OnInitDialog also calls ShowKey itself.
    connect(m_rotationsBox, &QSpinBox::valueChanged, this, [this] { ShowKey(); });
}

void CGraceNotesDlg::Load(const CMetaEvent& e)
{
    // Unsigned, so that the shifts bring in no sign bits. Example: 0x9A030001 gives a ligature,
    // flag index 3 ("16th note"), offset -2 from nibble A and rotations -1, one flat, from nibble
    // 9.
    const unsigned v3 = static_cast<unsigned>(e.value3);
    m_code = e.value2;
    m_ligature = (v3 & kLigature) != 0;
    m_above = (v3 & kAbove) != 0;
    m_ternary = (v3 & kTernary) != 0;
    m_downStem = (v3 & kDownStem) != 0;
    m_tabFlag = (v3 & kTabFlag) != 0;
    m_straight = (v3 & kStraight) != 0;
    // The nibble can give -7 to 7 but the flag list has rows 0 to 5, so 6 and 7 become 5 and
    // negative values 0.
    m_flagIndex = std::clamp(FromNibble(v3 >> 16), 0, 5);
    m_offset = FromNibble(v3 >> 24);
    m_rotations = FromNibble(v3 >> 28);
}

void CGraceNotesDlg::Store(CMetaEvent& e) const
{
    // Only the option bits are cleared. Bits 6-15 and 20-23 belong to no member here and pass
    // through unchanged, which is why Store needs the event's old value 3 and can't start from
    // zero.
    unsigned v3 = static_cast<unsigned>(e.value3) & ~static_cast<unsigned>(kOptionBits);
    v3 |= (m_ligature ? kLigature : 0) | (m_above ? kAbove : 0) | (m_ternary ? kTernary : 0) |
          (m_downStem ? kDownStem : 0) | (m_tabFlag ? kTabFlag : 0) | (m_straight ? kStraight : 0);
    v3 |= ToNibble(m_flagIndex) << 16 | ToNibble(m_offset) << 24 | ToNibble(m_rotations) << 28;
    e.value2 = m_code;
    e.value3 = static_cast<int>(v3);
}

void CGraceNotesDlg::OnInitDialog()
{
    // The highest table code is 39, so 39 + 64 = 103 is the highest descending one. Code 102 is 38
    // + 64: row 5, "Roulade", descending. A code that matches no row leaves m_listIndex and
    // m_descending as they were, by default the first row and not descending.
    if (m_code >= 1 && m_code <= 103) {
        const int base = m_code > 64 ? m_code - 64 : m_code;
        for (int i = 0; i < kGraceCodeCount; ++i)
            if (kGraceCodes[i] == base) {
                m_listIndex = i;
                m_descending = m_code > 64;
            }
    }
    SetIndex(m_typeBox, m_listIndex);
    m_descendingBox->setChecked(m_descending != 0);
    m_offsetBox->setValue(std::clamp(m_offset, -7, 7));
    SetIndex(m_flagBox, std::clamp(m_flagIndex, 0, 5));
    m_rotationsBox->setValue(std::clamp(m_rotations, -7, 7));
    m_ligatureBox->setChecked(m_ligature != 0);
    m_aboveBox->setChecked(m_above != 0);
    m_straightBox->setChecked(m_straight != 0);
    m_ternaryBox->setChecked(m_ternary != 0);
    m_downBox->setChecked(m_downStem != 0);
    m_tabFlagBox->setChecked(m_tabFlag != 0);
    m_deleteBox->setChecked(m_deleteMe != 0);
    // Needed for a rotation of 0: the spin box already holds 0, so setting it sends no signal and
    // the label would stay empty.
    ShowKey();
}

void CGraceNotesDlg::ShowKey()
{
    // The sign picks the word and the number is shown without it: 2 gives "2 sharps", -3 gives "3
    // flats", and 0 counts as flats.
    const int r = m_rotationsBox->value();
    m_keyText->setText(QString("%1 %2").arg(std::abs(r)).arg(r > 0 ? "sharps" : "flats"));
}

bool CGraceNotesDlg::OnOK()
{
    m_listIndex = m_typeBox->currentIndex();
    m_descending = m_descendingBox->isChecked();
    m_offset = m_offsetBox->value();
    m_flagIndex = std::max(m_flagBox->currentIndex(), 0);
    m_rotations = m_rotationsBox->value();
    m_ligature = m_ligatureBox->isChecked();
    m_above = m_aboveBox->isChecked();
    m_straight = m_straightBox->isChecked();
    m_ternary = m_ternaryBox->isChecked();
    m_downStem = m_downBox->isChecked();
    m_tabFlag = m_tabFlagBox->isChecked();
    m_deleteMe = m_deleteBox->isChecked();
    // Reverses the lookup in OnInitDialog: row 5 with "Descending" checked gives 38 + 64 = 102.
    // m_listIndex may be -1 here, as it is read without a lower limit; the range test then keeps
    // it out of the table and the code becomes 0.
    m_code = m_listIndex >= 0 && m_listIndex < kGraceCodeCount ? kGraceCodes[m_listIndex] + (m_descending ? 64 : 0) : 0;
    return true;
}

// ---- Event editors -----------------------------------------------------------

int EditGraceNotesEvent(CMetaEvent& e, int, const MetaEditContext& cx)
{
    // Returns 1 when the event was changed and 0 on Cancel, which leaves it untouched. "Delete me"
    // wins over the other fields: the event is only marked as Deleted, with its values left as
    // they are, and nothing is removed from a list here.
    CGraceNotesDlg d(cx.parent);
    d.Load(e);
    if (d.DoModal() != QDialog::Accepted) return 0;
    if (d.m_deleteMe) {
        e.type = MetaType::Deleted;
        return 1;
    }
    d.Store(e);
    return 1;
}

// ---- "Chord Properties" ------------------------------------------------------

namespace {

// One caption for each of the kStrings rows. The spin boxes take their accessible names from these
// by cutting off the last character, so each has to end in its colon.
const char* const kStringNames[] = {
    "1st string:", "2nd string:", "3rd string:", "4th string:", "5th string:", "6th string:"};

// The model's pitch code of a fret on a course.
int FretPitch(const CTabInstrument& instrument, int course, int fret)
{
    // OnInitDialog does this sum backwards to get the fret from a stored pitch, so the 23 must be
    // the same in both places. With an open pitch of 17, fret 2 gives 42, and 42 - 17 - 23 gives 2
    // again.
    return instrument.GetOpenPitch(course) + fret + 23;
}

} // namespace

// Chord and instrument are kept as references and must outlive the dialog. All six rows are built
// whatever the instrument; OnInitDialog hides those it has no line courses for.
CChordProperties::CChordProperties(nChord& chord, const CTabInstrument& instrument, QWidget* parent)
    : CDialogBg(1077, parent, 0, RGB(240, 240, 240)), m_chord(chord), m_instrument(instrument)
{
    setWindowTitle("Chord Properties");
    auto* layout = new QVBoxLayout(this);
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setAccessibleName("Chord description");
    layout->addWidget(m_descriptionLabel);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kStrings; ++i) {
        auto* label = new QLabel(kStringNames[i], this);
        m_fretBoxes[i] = new QSpinBox(this);
        m_fretBoxes[i]->setRange(-1, 24);
        m_fretBoxes[i]->setAccessibleName(QString(kStringNames[i]).chopped(1));
        label->setBuddy(m_fretBoxes[i]);
        m_barreBoxes[i] = new QCheckBox("Barre", this);
        m_barreBoxes[i]->setAccessibleName(QString("Barre %1").arg(i + 1));
        m_pitchLabels[i] = new QLabel(this);
        m_pitchLabels[i]->setAccessibleName(QString("Pitch %1").arg(i + 1));
        grid->addWidget(label, i, 0);
        grid->addWidget(m_fretBoxes[i], i, 1);
        grid->addWidget(m_barreBoxes[i], i, 2);
        grid->addWidget(m_pitchLabels[i], i, 3);
        // The row number is captured by value because the loop variable is gone by the time the
        // signal arrives.
        connect(m_fretBoxes[i], &QSpinBox::valueChanged, this, [this, i](int v) { ShowFret(i, v); });
    }
    layout->addLayout(grid);
    auto* form = new QFormLayout;
    m_allowBox = AddBox(layout, this, "Allow diapason");
    // A provisional range; OnInitDialog sets the upper end from the instrument's courses.
    m_diapasonBox = AddSpin(form, this, "Diapason:", -1, 0);
    layout->addLayout(form);
    m_asteriskBox = AddBox(layout, this, "Asterixed");
    m_letterLabel = new QLabel(this);
    m_letterLabel->setAccessibleName("Chord letter");
    layout->addWidget(m_letterLabel);
    AddOkCancel(layout);
}

int CChordProperties::Strings() const
{
    // Limited to the rows that exist, so the loops over the strings stay inside the six-element
    // arrays whatever the instrument reports.
    return std::clamp(m_instrument.GetLineCourses(), 0, kStrings);
}

void CChordProperties::ShowFret(int i, int value)
{
    QSpinBox* box = m_fretBoxes[i];
    // Only the inner edit is made read only, not the spin box, so its arrows can still lead from
    // -1 back to a fret. The edit is looked up as a child because QSpinBox keeps its accessor
    // protected.
    if (QLineEdit* edit = box->findChild<QLineEdit*>()) edit->setReadOnly(value < 0);
    // The course count is tested before FretPitch asks for an open pitch, so a row past the last
    // course shows no pitch.
    if (value < 0 || i >= m_instrument.GetCourseCount()) {
        m_pitchLabels[i]->clear();
        return;
    }
    const int pitch = FretPitch(m_instrument, i, value);
    m_pitchLabels[i]->setText(QString("%1 [%2]").arg(pitch).arg(MidiNoteName(pitch)));
}

void CChordProperties::OnInitDialog()
{
    m_description = m_chord.text;
    m_descriptionLabel->setText(ToQString(m_description));
    m_letterLabel->setText(ToQString(m_letter));
    const int strings = Strings();
    for (int i = 0; i < kStrings; ++i) {
        const bool shown = i < strings;
        m_fretBoxes[i]->setVisible(shown);
        m_fretBoxes[i]->setEnabled(shown);
        m_barreBoxes[i]->setVisible(shown);
        m_pitchLabels[i]->setVisible(shown);
        if (!shown) continue;
        const nNotes* note = m_chord.notes.FindByCourse(i).first;
        // The fret isn't stored but worked out from the pitch. A string without a note gets -1,
        // the value that OnOK reads as "no note".
        m_frets[i] = note ? note->pitch - m_instrument.GetOpenPitch(i) - 23 : -1;
        // The barre mark is the value 8 in the high four bits of the fingering: 0x83 is a barre
        // with 3 in the low bits.
        m_barre[i] = note && (note->fingering >> 4) == 8;
        // Blocks the signal so that ShowFret runs once for each row. The explicit call below is
        // needed anyway, as a box that already holds the value would send none.
        const QSignalBlocker quiet(m_fretBoxes[i]);
        m_fretBoxes[i]->setValue(std::clamp(m_frets[i], -1, 24));
        m_barreBoxes[i]->setChecked(m_barre[i] != 0);
        ShowFret(i, m_fretBoxes[i]->value());
    }
    // Courses beyond the string rows: 10 courses with 6 rows leave 4, so the range becomes -1 to
    // 4. Without such courses the box is disabled.
    const int diapasons = m_instrument.GetCourseCount() - strings;
    m_allowDiapason = diapasons > 0;
    m_allowBox->setChecked(m_allowDiapason != 0);
    m_diapasonBox->setEnabled(m_allowDiapason != 0);
    m_diapasonBox->setRange(-1, std::max(diapasons, 0));
    m_diapasonBox->setValue(m_diapason);
    m_asteriskBox->setChecked(m_asterisked != 0);
}

bool CChordProperties::OnOK()
{
    const int strings = Strings();
    for (int i = 0; i < strings; ++i) {
        m_frets[i] = m_fretBoxes[i]->value();
        m_barre[i] = m_barreBoxes[i]->isChecked();
    }
    m_allowDiapason = m_allowBox->isChecked();
    m_diapason = m_diapasonBox->value();
    m_asterisked = m_asteriskBox->isChecked();
    // The staff steps are reckoned in a default-constructed key, not in one taken from the chord.
    CKey key;
    const nKeyAdapter spelling(key);
    for (int i = 0; i < strings; ++i) {
        nNotes* note = m_chord.notes.FindByCourse(i).first;
        if (m_frets[i] < 0) {
            if (note) {
                // RemoveLinked is given the note itself, so it has to run before RemoveNote takes
                // the note out of the chord.
                m_chord.events.RemoveLinked(note);
                m_chord.notes.RemoveNote(i, true);
            }
            continue;
        }
        // Has to be tested before SetNote adds the note. It also applies when the removals for
        // earlier strings have just emptied the chord, as when its only note moves from the first
        // string to the second.
        if (m_chord.notes.IsEmpty()) m_chord.extraFlags = 0;
        const int pitch = FretPitch(m_instrument, i, m_frets[i]);
        const int step = std::clamp(spelling.PitchToStep(pitch), 0, 255);
        // A string that already has a note keeps that object, and its fields are overwritten
        // below. Where SetNote gives no note, the string is skipped and the others still go
        // through.
        if (!note) note = m_chord.notes.SetNote(pitch, i, step, true);
        if (!note) continue;
        note->pitch = static_cast<BYTE>(pitch);
        note->staffPitch = static_cast<BYTE>(step);
        // The low four bits are kept and the high four replaced: 0x03 with a barre becomes 0x83,
        // and 0x83 without one becomes 0x03.
        note->fingering = static_cast<BYTE>((note->fingering & 0x0F) | (m_barre[i] ? 0x80 : 0));
    }
    return true;
}

bool RunChordProperties(QWidget* parent, nChord& chord, const CTabInstrument& instrument, const CString& title,
                        bool& asterisked)
{
    // The chord is written only in the dialog's OnOK and the star only after acceptance, so Cancel
    // leaves both as they were. The members have to be set before DoModal, since OnInitDialog
    // shows them.
    CChordProperties d(chord, instrument, parent);
    d.m_letter = title;
    d.m_asterisked = asterisked;
    if (d.DoModal() != QDialog::Accepted) return false;
    asterisked = d.m_asterisked != 0;
    return true;
}
