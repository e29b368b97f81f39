/*
 * Lets the user edit the chart that ties letters to chords in a tablature instrument. Edits go to
 * a private copy, m_instrument; the grid at the top draws a second copy of its own, so an edit
 * must be followed by Refresh, which copies the data down again and tells the owner. Candidate
 * chords are built into the lower grid's instrument and reach the edited chart when one is double
 * clicked. SetInstrument has to run before the handlers have a chart to work on. EditChart wraps
 * this for a modal run and copies the result back after OK.
 */
#include "view/ui/ChordChartDlg.h"

#include "framework/core/Prompt.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "model/chords/Chord.h"
#include "model/chords/MetaEvent.h"
#include "model/ui/FontChooser.h"
#include "view/ui/ChordCharts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the one chord properties callback shared by all dialogs. As a local static it is
// constructed on first use, so it can be installed at any time, and it stays empty until then.
CChordChartDlg::ChordProperties& PropertiesDialog()
{
    static CChordChartDlg::ChordProperties dialog;
    return dialog;
}

// The position in this list is the kind number handed to BuildNamedChord, and the combo box is
// filled in the same order, so entries can't be moved on their own.
constexpr const char* kKinds[CChordChartDlg::kKindCount] = {"5",  "4",   "6",  "7m",  "9", "7M",
                                                            "9-", "4+6", "5+", "sus", "4s"};
// One candidate for each semitone of an octave. Two variants of twelve take 24 of the 27 cells.
constexpr int kCandidateCount = 12;
// The chart's cells: 'A' to '+' in three rows of nine.
constexpr int kChartColumns = 9, kChartRows = 3;
constexpr int kCellWidth = 60, kCellHeight = 80;

void WarningBeep()
{
    QApplication::beep();
}

// Finds the event that carries the chord's letter; its value3 holds the asterisk in bit 0. Null
// when the chord has no such event.
CMetaEvent* LetterEvent(nChord& chord)
{
    return chord.events.FindType(CAlfabeto::kLetterType);
}

} // namespace

void CChordChartDlg::SetChordProperties(ChordProperties dialog)
{
    PropertiesDialog() = std::move(dialog);
}

// Without an installed callback this returns false, which callers treat like Cancel.
bool CChordChartDlg::RunChordProperties(QWidget* parent, nChord& chord, const CTabInstrument& instrument,
                                        const CString& title, bool& asterisked)
{
    return PropertiesDialog() && PropertiesDialog()(parent, chord, instrument, title, asterisked);
}

// Builds all widgets once. They are children of the dialog, which deletes them, so the raw
// pointers kept in members need no cleanup.
CChordChartDlg::CChordChartDlg(QWidget* parent)
    : CDialogBg(714, parent, kBitmapPattern, 0xf0f0f0), m_instrument(std::make_unique<CTabInstrument>())
{
    setWindowTitle("Manage alfabeto charts  ");
    auto* layout = new QVBoxLayout(this);

    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel("Doucle click to insert:", this));
    // The order matters: ReadMode adds the button's index to kModeChord, so these captions must
    // follow the order of the three mode constants.
    const char* const captions[3] = {"a chord", "a chart", "an alfabeto symbol"};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(captions[i], this);
        modes->addWidget(m_modes[i]);
    }
    modes->addStretch();
    layout->addLayout(modes);

    m_chart = new CStaticChordChart(this);
    m_chart->setAccessibleName("Alfabeto chart");
    m_chart->SetGrid(kChartColumns, kChartRows);
    // 9 x 60 by 3 x 80 gives 540 by 240 pixels, which divides into whole cells with nothing left
    // over.
    m_chart->setFixedSize(kChartColumns * kCellWidth, kChartRows * kCellHeight);
    // The chart also reports a plain selection; that code is ignored here because the handlers
    // read the selection when they need it.
    m_chart->SetNotify([this](int code, CStaticChordChart&) {
        if (code == CStaticChordChart::kNotifyDoubleClick) OnChartDoubleClick();
    });
    layout->addWidget(m_chart);

    auto* buttons = new QGridLayout;
    const auto button = [this, buttons](const char* caption, int row, int column, void (CChordChartDlg::*run)()) {
        auto* b = new QPushButton(caption, this);
        // Push buttons in a dialog are auto-default, so without this Enter could trigger one of
        // these actions.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        buttons->addWidget(b, row, column);
        return b;
    };
    button("Auto fill", 0, 0, &CChordChartDlg::OnAutoFill);
    m_kind = new QComboBox(this);
    m_kind->setAccessibleName("Chord kind");
    for (const char* kind : kKinds) m_kind->addItem(kind);
    buttons->addWidget(m_kind, 0, 1);
    m_skipThird = new QCheckBox("skip a third", this);
    buttons->addWidget(m_skipThird, 0, 2);
    button("+/-", 0, 3, &CChordChartDlg::OnToggleCandidates);
    button("Font", 0, 4, &CChordChartDlg::OnFont);
    button("Rename chord", 1, 0, &CChordChartDlg::OnRename);
    button("Delete chord", 1, 1, &CChordChartDlg::OnDelete);
    button("Clear all", 1, 2, &CChordChartDlg::OnClearAll);
    button("Load common chords", 1, 3, &CChordChartDlg::OnLoadCommon);
    button("Asterisk alfabeto", 1, 4, &CChordChartDlg::OnAsterisk);
    button("Edit chord", 1, 5, &CChordChartDlg::OnEditChord);
    layout->addLayout(buttons);

    m_candidates = new CStaticChordChart(this);
    m_candidates->setAccessibleName("Candidate chords");
    // With the flag set a double click arrives as kNotifyCandidate, which assigns the chord
    // instead of inserting it into the score.
    m_candidates->SetDoubleClickFlag(true);
    m_candidates->SetGrid(kChartColumns, kChartRows);
    m_candidates->setFixedSize(kChartColumns * kCellWidth, kChartRows * kCellHeight);
    m_candidates->SetNotify([this](int code, CStaticChordChart&) {
        if (code == CStaticChordChart::kNotifyCandidate) OnCandidateChosen();
    });
    m_candidates->hide();
    layout->addWidget(m_candidates);
    layout->addStretch();

    // activated and clicked fire for the user's actions and not for setCurrentIndex, so
    // OnInitDialog can preset the combo box without building candidates.
    connect(m_kind, &QComboBox::activated, this, [this] { OnAutoFill(); });
    connect(m_skipThird, &QCheckBox::clicked, this, [this] { OnAutoFill(); });
}

CChordChartDlg::~CChordChartDlg() = default;

void CChordChartDlg::OnInitDialog()
{
    m_modes[0]->setChecked(true);
    m_kind->setCurrentIndex(0);
}

// Cancel leaves the instrument untouched because the dialog works on its own copy. After OK the
// alfabeto alone is copied back, and the result of CopyTo becomes the answer.
bool CChordChartDlg::EditChart(QWidget* parent, CTabInstrument& instrument)
{
    CChordChartDlg dialog(parent);
    dialog.SetInstrument(instrument);
    if (dialog.DoModal() != QDialog::Accepted) return false;
    return dialog.Instrument().m_alfabeto.CopyTo(instrument.m_alfabeto) != 0;
}

void CChordChartDlg::SetInstrument(const CTabInstrument& source)
{
    // Assign copies from the object it is called on into its argument, so this fills the dialog's
    // instrument from source.
    source.Assign(*m_instrument);
    m_chart->SetInstrument(m_instrument.get());
}

// Turns the checked button into its mode number, for example the third button into 1521 + 2 =
// 1523. With no button checked the previous value stays.
int CChordChartDlg::ReadMode()
{
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked()) m_mode = kModeChord + i;
    return m_mode;
}

BYTE CChordChartDlg::LetterIndex() const
{
    return m_chart->GetSelection();
}

bool CChordChartDlg::CandidatesShown() const
{
    // isHidden reports the explicit hide state, so the answer is right even before the dialog
    // itself is on screen, when isVisible would be false for all children.
    return !m_candidates->isHidden();
}

// The pointer leads into the dialog's own instrument, not the chart's copy, so changes through it
// are lasting. Null when no cell is selected or the letter has no chord.
nChord* CChordChartDlg::SelectedChord() const
{
    const char16_t letter = m_chart->SelectedLetter();
    return letter ? m_instrument->m_alfabeto.FindChordByLetter(letter) : nullptr;
}

void CChordChartDlg::Refresh(bool keepSelection)
{
    // Read first, because SetInstrument clears the selection.
    const BYTE selected = m_chart->GetSelection();
    m_chart->SetInstrument(m_instrument.get());
    if (keepSelection) m_chart->SetSelection(selected);
    // Comes last, so a listener that looks at the chart sees the new chords and the final
    // selection.
    if (m_changed) m_changed(*m_instrument);
}

void CChordChartDlg::OnChartDoubleClick()
{
    // The owner's insert callback may ask for Mode(), so the buttons are read before it runs.
    ReadMode();
    if (m_insert) m_insert();
}

// Rebuilds the candidates from scratch for the chosen kind. The roots start two semitones above
// the lowest open string and rise by one: with a lowest pitch of 43 they run from 45 to 56. The
// second pass asks for the other variant of the same twelve chords. A chord that can't be built
// leaves its cell empty.
void CChordChartDlg::OnAutoFill()
{
    const int kind = std::clamp(m_kind->currentIndex(), 0, kKindCount - 1);
    const bool skipThird = m_skipThird->isChecked();
    CAlfabeto& candidates = m_candidates->Instrument().m_alfabeto;
    candidates.m_chords.RemoveAll();
    int lowest = 127;
    for (int c = 0; c < m_instrument->GetCourseCount(); ++c) lowest = std::min(lowest, m_instrument->GetOpenPitch(c));
    // The chord builder counts roots from A two below the scale's pitches.
    for (int variant = 0; variant < 2; ++variant)
        for (int i = 0; i < kCandidateCount; ++i)
            if (auto chord = m_instrument->BuildNamedChord(lowest + 2 + i, kind, variant != 0, skipThird)) {
                // The first variant takes A to L, the second M to X: variant 1 with i = 3 gives
                // 'A' + 12 + 3 = 'P'. The letter depends on i alone, so a missing chord does not
                // shift the others.
                const WORD letter = static_cast<WORD>(u'A' + variant * kCandidateCount + i);
                candidates.m_chordName = chord->text;
                candidates.AssignLetter(letter, *chord);
            }
    // The candidates are drawn with the instrument's courses.
    m_instrument->CopyLayout(m_candidates->Instrument());
    m_candidates->Instrument().GetTuning().Assign(m_instrument->GetTuning());
    m_candidates->ClearSelection();
    // Opens the panel when it is closed; an open one must be left alone, since the call is a
    // toggle.
    if (!CandidatesShown()) OnToggleCandidates();
    m_candidates->update();
}

// The dialog's height changes by the panel's fixed height, 240 pixels, so the rest of the layout
// keeps its size when the panel opens or closes.
void CChordChartDlg::OnToggleCandidates()
{
    const int h = m_candidates->height();
    if (CandidatesShown()) {
        m_candidates->hide();
        resize(width(), height() - h);
    } else {
        m_candidates->show();
        resize(width(), height() + h);
    }
}

void CChordChartDlg::OnFont()
{
    if (ChooseFont(m_instrument->m_alfabeto.m_font, this)) Refresh(true);
}

void CChordChartDlg::OnRename()
{
    // The pointer is taken before the prompt and used after it, which relies on the modal prompt
    // leaving the chart alone.
    nChord* chord = SelectedChord();
    if (!chord) {
        WarningBeep();
        return;
    }
    QString name = ToQString(chord->text);
    if (!UiPrompts().GetText(this, "Enter a new chord name:", name)) return;
    chord->text = ToCString(name);
    Refresh();
}

// Confirmation comes before the check for a selection, so the question appears even with nothing
// selected and a beep follows a yes.
void CChordChartDlg::OnDelete()
{
    if (ShowMessage("OK to delete chord from alfabeto?", "Please confirm deletion", kPromptYesNo) != kAnswerYes) return;
    const char16_t letter = m_chart->SelectedLetter();
    int index = 0;
    // This overload also returns the chord's position in m_chords, which DeleteAt needs.
    if (!letter || !m_instrument->m_alfabeto.FindChordByLetter(letter, index)) {
        WarningBeep();
        return;
    }
    m_instrument->m_alfabeto.m_chords.DeleteAt(index);
    Refresh();
}

void CChordChartDlg::OnClearAll()
{
    if (ShowMessage("OK to clear all alfabeto definitions?", "Please confirm deletion", kPromptYesNo) != kAnswerYes)
        return;
    m_instrument->m_alfabeto.m_chords.RemoveAll();
    Refresh();
}

void CChordChartDlg::OnLoadCommon()
{
    // An empty chart has nothing to lose, so the question is skipped.
    if (m_instrument->m_alfabeto.GetCount() > 0 &&
        ShowMessage("OK to clear all alfabeto definitions?", "Please confirm you wnat to replace all definitions",
                    kPromptYesNo) != kAnswerYes)
        return;
    m_instrument->GenerateAlfabetoChart();
    Refresh();
}

void CChordChartDlg::OnAsterisk()
{
    nChord* chord = SelectedChord();
    if (!chord) {
        WarningBeep();
        return;
    }
    CMetaEvent* e = LetterEvent(*chord);
    if (!e) return;
    // Flips bit 0 and leaves the other bits alone: 5 becomes 4 and 4 becomes 5.
    e->value3 ^= 1;
    Refresh();
}

// The callback edits the chord in place; the asterisk travels separately as a bool and is written
// back to the letter's event after acceptance.
void CChordChartDlg::OnEditChord()
{
    nChord* chord = SelectedChord();
    CMetaEvent* e = chord ? LetterEvent(*chord) : nullptr;
    if (!chord) {
        QApplication::beep();
        return;
    }
    // A chord without its letter's event edits with the star off.
    bool asterisked = e && (e->value3 & 1) != 0;
    if (!RunChordProperties(this, *chord, *m_instrument, CString(Letter()), asterisked)) return;
    // Clears bit 0, then sets it from the answer, so the other bits of value3 survive.
    if (e) e->value3 = (e->value3 & ~1) | (asterisked ? 1 : 0);
    Refresh(true);
}

// Needs a selection in both grids: the candidate below and the target letter above. The chord
// belongs to the candidates' instrument, so assigning it to the edited chart does not disturb its
// source.
void CChordChartDlg::OnCandidateChosen()
{
    const char16_t candidate = m_candidates->SelectedLetter();
    const nChord* chord = candidate ? m_candidates->Instrument().m_alfabeto.FindChordByLetter(candidate) : nullptr;
    const char16_t letter = m_chart->SelectedLetter();
    if (!chord || !letter) {
        WarningBeep();
        return;
    }
    m_instrument->m_alfabeto.m_chordName = chord->text;
    if (!m_instrument->m_alfabeto.AssignLetter(letter, *chord)) return;
    Refresh(true);
}
