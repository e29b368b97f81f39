/*
 * Edits the properties of one section of a document. The dialog works on a copy, m_values:
 * RunSectionProperties sets it, OnInitDialog loads the controls from it and OnOK reads them back,
 * so these values reach the section only after OK. The "..." buttons, the comments page and
 * "Global" work directly on the section or the document instead and do not wait for OK. Section
 * and document may each be null, in which case the buttons that need them are disabled.
 */
#include "shell/dialogs/SectionDlg.h"

#include "document/doc/PellarkDoc.h"
#include "document/ui/DocumentDialogs.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/Prompt.h"
#include "shell/dialogs/DialogFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using dialogfields::AddCombo;
using dialogfields::AddSpin;
using dialogfields::SetIndex;

namespace {

const auto Q = dialogfields::ToQt;
const auto C = dialogfields::FromQt;

// Title fields are line edits and the comments a plain text edit, two Qt classes without a common
// text interface. These two helpers let EditBlock treat them alike; another kind of widget reads
// as empty and ignores a new text.
QString TextOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    return {};
}

void SetTextOf(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
}

} // namespace

CSectionDlg::CSectionDlg(CSystemArray* section, CPellarkDoc* doc, QWidget* parent)
    : CDialogBg(698, parent, kBitmapPattern, RGB(240, 240, 240)), m_section(section), m_doc(doc)
{
    setWindowTitle("Section properties");
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* texts = new QFormLayout;
    auto* music = new QFormLayout;
    columns->addLayout(texts);
    columns->addLayout(music);
    layout->addLayout(columns);

    // A text with its "..." button, which edits the matching block.
    const auto textRow = [&](const QString& caption, QWidget* edit, const QString& button,
                             CTrackText CSystemArray::*block) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* more = new QPushButton("...", this);
        more->setAccessibleName(button);
        row->addWidget(more);
        texts->addRow(caption, row);
        edit->setAccessibleName(QString(caption).remove(':'));
        // The click handler dereferences m_section, so this button must stay disabled without one.
        // The check runs once, while the dialog is built, so the text block editor has to be
        // installed before that.
        const bool canEdit = m_section && bool(InstalledDocumentDialogs().editTextBlock);
        more->setEnabled(canEdit);
        // edit and block are captured by value because they are gone by the time of a click. The
        // block is a pointer to a member, resolved against the section only then.
        connect(more, &QPushButton::clicked, this, [this, edit, block] { EditBlock(edit, m_section->*block); });
    };
    m_title = new QLineEdit(this);
    textRow("Title:", m_title, "Title text", &CSystemArray::m_titleBlock);
    m_author = new QLineEdit(this);
    textRow("Author:", m_author, "Author text", &CSystemArray::m_authorBlock);
    m_comments = new QPlainTextEdit(this);
    // Tab moves on to the next field here as it does in the line edits, instead of being typed
    // into the comments.
    m_comments->setTabChangesFocus(true);
    m_comments->setMaximumHeight(70);
    textRow("Comments:", m_comments, "Comments text", &CSystemArray::m_commentsBlock);
    m_endText = new QLineEdit(this);
    textRow("End text:", m_endText, "End text text", &CSystemArray::m_endTextBlock);

    m_tempo = AddSpin(music, this, "Tempo:", 0, 4095);
    // The position in the list is the number stored in the section: "dotted_half" is 5. The same
    // holds for the other lists, so a name inserted in between would change what existing sections
    // mean.
    m_tempoNote = AddCombo(
        music, this, "Tempo note:",
        {"quarter", "half", "eighth", "round", "dotted_quarter", "dotted_half", "dotted_eighth", "dotted_round"});
    m_movement = AddCombo(music, this,
                          "Movement:", {"Presto", "Allegro", "Allegretto", "Andante", "Moderato", "Largo", "Lento"});
    m_mode = AddCombo(music, this, "Mode:",
                      {"Ionian [Major]", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian [minor]", "Locrian"});
    m_beats = AddSpin(music, this, "Beats per bar:", 1, 32);
    m_beatValue = AddSpin(music, this, "Beat value:", 1, 32);
    auto* signs = new QHBoxLayout;
    m_flat = new QRadioButton("Flat", this);
    m_sharp = new QRadioButton("Sharp", this);
    signs->addWidget(m_flat);
    signs->addWidget(m_sharp);
    music->addRow(signs);
    m_alterations = AddSpin(music, this, "Number of alterations:", 0, 7);
    m_keyLetter = AddCombo(music, this, "Key:", {"C", "D", "E", "F", "G", "A", "B"});
    m_keyAccidental = AddCombo(music, this, "Key accidental:", {"", "b", "#"});
    m_minor = new QCheckBox("Mel. minor", this);
    music->addRow(m_minor);
    m_leftOffset = AddSpin(texts, this, "Left offset:", -10, 10);
    m_barOffset = AddSpin(texts, this, "Bar number offset:", 0, 127);
    m_staves = AddSpin(texts, this, "Staves per page:", 1, 24);

    auto* checks = new QGridLayout;
    m_midiRepeats = new QCheckBox("Midi Repeats On", this);
    m_resetOffsets = new QCheckBox("Reset all sections offset", this);
    m_pageBreak = new QCheckBox("Insert page break after", this);
    m_noContents = new QCheckBox("Do not include in table of contents", this);
    checks->addWidget(m_midiRepeats, 0, 0);
    checks->addWidget(m_resetOffsets, 0, 1);
    checks->addWidget(m_pageBreak, 1, 0);
    checks->addWidget(m_noContents, 1, 1);
    layout->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    auto* facsimiles = new QPushButton("Facsimile list", this);
    auto* global = new QPushButton("Global", this);
    auto* commentsPage = new QPushButton("Comments page", this);
    // The facsimile list has no dialog of its own yet.
    facsimiles->setEnabled(false);
    global->setEnabled(m_doc != nullptr);
    // The handler below uses m_section without a check and relies on this button being disabled
    // when there is none.
    commentsPage->setEnabled(m_section != nullptr);
    buttons->addWidget(facsimiles);
    buttons->addWidget(global);
    buttons->addWidget(commentsPage);
    layout->addLayout(buttons);
    AddOkCancel(layout);
    connect(global, &QPushButton::clicked, this, [this] { ApplyAuthorToAllSections(); });
    connect(commentsPage, &QPushButton::clicked, this,
            [this] { CRichTextDlg::EditPreface(m_section->m_preface, this); });
}

void CSectionDlg::EditBlock(QWidget* edit, CTrackText& block)
{
    const auto& run = InstalledDocumentDialogs().editTextBlock;
    if (!run) return;
    // The block takes the field's current text first, so the editor opens on what the user has
    // just typed rather than on the section's older text. When the edit is accepted, the result
    // goes back into the field, from which OnOK will read it.
    block.m_text = C(TextOf(edit));
    if (run(this, block)) SetTextOf(edit, Q(block.m_text));
}

void CSectionDlg::ApplyAuthorToAllSections()
{
    if (!m_doc) return;
    if (ShowMessage(u"Apply this author to all sections?", CString(), kPromptYesNo) != kAnswerYes) return;
    // The author comes from the field as it stands, so it need not have been confirmed with OK.
    // Only the text of each author block is replaced; whatever else the block holds stays with its
    // section.
    const CString author = C(m_author->text());
    for (CSystemArray* s : m_doc->m_sections)
        if (s) s->m_authorBlock.m_text = author;
}

void CSectionDlg::OnInitDialog()
{
    const SectionProperties& v = m_values;
    m_title->setText(Q(v.title));
    m_author->setText(Q(v.author));
    m_comments->setPlainText(Q(v.comments));
    m_endText->setText(Q(v.endText));
    // Spin boxes bring a value outside their range to the nearest end, and OK then stores that: a
    // tempo of 5000 would come back as 4095.
    m_tempo->setValue(v.tempo);
    SetIndex(m_tempoNote, v.tempoUnit);
    SetIndex(m_movement, v.movementWord);
    SetIndex(m_mode, v.modeIndex);
    m_beats->setValue(v.numerator);
    m_beatValue->setValue(v.denominator);
    (v.flats ? m_flat : m_sharp)->setChecked(true);
    m_alterations->setValue(v.accidentals);
    SetIndex(m_keyLetter, v.keyNameIndex);
    SetIndex(m_keyAccidental, v.tonicAccidental);
    m_minor->setChecked(v.minor);
    m_leftOffset->setValue(v.leftOffset);
    m_barOffset->setValue(v.barNumberOffset);
    m_staves->setValue(v.stavesPerPage);
    m_midiRepeats->setChecked(v.midiRepeats != 0);
    // This choice concerns all sections, so it is kept beside m_values and not among the
    // properties of this one.
    m_resetOffsets->setChecked(m_resetAllOffsets != 0);
    m_pageBreak->setChecked(v.pageBreakAfter);
    m_noContents->setChecked(v.excludeFromContents);
}

void CSectionDlg::ReadControls()
{
    SectionProperties& v = m_values;
    // A number still being typed may not have become the box's value yet, for instance when Enter
    // presses OK. Interpreting the text first makes value() below return what the user sees.
    for (QSpinBox* box : {m_tempo, m_beats, m_beatValue, m_alterations, m_leftOffset, m_barOffset, m_staves})
        box->interpretText();
    v.title = C(m_title->text());
    v.author = C(m_author->text());
    v.comments = C(m_comments->toPlainText());
    v.endText = C(m_endText->text());
    v.tempo = m_tempo->value();
    // A list left without a choice keeps what the section had.
    if (m_tempoNote->currentIndex() >= 0) v.tempoUnit = m_tempoNote->currentIndex();
    if (m_movement->currentIndex() >= 0) v.movementWord = m_movement->currentIndex();
    if (m_mode->currentIndex() >= 0) v.modeIndex = m_mode->currentIndex();
    v.numerator = m_beats->value();
    v.denominator = m_beatValue->value();
    // The two buttons exclude each other, so the state of "Flat" alone decides; "Sharp" is checked
    // whenever it is false.
    v.flats = m_flat->isChecked();
    v.accidentals = m_alterations->value();
    v.keyNameIndex = m_keyLetter->currentIndex();
    v.tonicAccidental = m_keyAccidental->currentIndex();
    v.minor = m_minor->isChecked();
    v.leftOffset = m_leftOffset->value();
    v.barNumberOffset = m_barOffset->value();
    v.stavesPerPage = m_staves->value();
    v.midiRepeats = m_midiRepeats->isChecked() ? 1 : 0;
    v.pageBreakAfter = m_pageBreak->isChecked();
    v.excludeFromContents = m_noContents->isChecked();
    m_resetAllOffsets = m_resetOffsets->isChecked();
}

bool CSectionDlg::OnOK()
{
    ReadControls();
    return true;
}

// EditSectionProperties supplies the values and calls the function given here to have them edited.
// The result is true when it reports a nonzero outcome.
bool RunSectionProperties(QWidget* parent, CSystemArray& section, CPellarkDoc& doc, bool& resetAllOffsets)
{
    return EditSectionProperties(
               section,
               [&](SectionProperties& values, bool& reset) {
                   CSectionDlg dialog(&section, &doc, parent);
                   // The values must be in place before exec, since the controls are loaded from
                   // them when the dialog opens.
                   dialog.m_values = values;
                   // On Cancel neither values nor reset is touched, and false tells the caller
                   // that there is nothing to take over.
                   if (dialog.exec() != QDialog::Accepted) return false;
                   values = dialog.m_values;
                   reset = dialog.m_resetAllOffsets != 0;
                   return true;
               },
               resetAllOffsets) != 0;
}
