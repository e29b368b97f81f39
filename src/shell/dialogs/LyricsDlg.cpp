/*
 * Edits one text in a plain edit and, for lyrics, walks the chords of a voice with it. The edit
 * shows the text of the chord at m_cursor: StoreAtCursor writes it to that chord's lyric event and
 * LoadAtCursor fetches the text for a new position. Captions and footnotes skip the walk and pass
 * their text through m_text, which ReadControls fills on OK. The voice commands change the chords
 * at once, so Cancel does not take them back.
 */
#include "shell/dialogs/LyricsDlg.h"

#include "framework/ui/QtStrings.h"
#include "model/chords/Chord.h"
#include "model/chords/ChordArray.h"
#include "model/chords/MetaEvent.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kMaxText = 250;

// Turns stored text into its one-line form: each carriage return shows as "+" and line feeds are
// dropped, so a CR LF pair gives a single "+". StoredText is the way back.
QString Shown(const CString& stored)
{
    QString s = ToQString(stored);
    s.replace('\r', '+');
    s.remove('\n');
    return s;
}

} // namespace

CLyricsDlg::CLyricsDlg(int mode, nChordArray* voice, int cursor, QWidget* parent)
    : CDialogBg(733, parent, kBitmapSmallPattern, RGB(250, 250, 250)), m_mode(mode), m_voice(voice), m_cursor(cursor)
{
    m_font.SetDefault();
    setWindowTitle("Lyrics editor");
    auto* layout = new QVBoxLayout(this);
    m_edit = new QPlainTextEdit(this);
    m_edit->setAccessibleName("Text");
    m_edit->setTabChangesFocus(true);
    layout->addWidget(m_edit);
    auto* form = new QFormLayout;
    m_spacingBox = new QSpinBox(this);
    form->addRow("Spacing:", m_spacingBox);
    layout->addLayout(form);
    auto* grid = new QGridLayout;
    m_previous = new QPushButton("<< Previous chord", this);
    m_next = new QPushButton("Next chord >>", this);
    m_process = new QPushButton("Process line", this);
    m_align = new QPushButton("Align all", this);
    m_reset = new QPushButton("Reset positions", this);
    m_clear = new QPushButton("Clear all", this);
    m_fontButton = new QPushButton("Set font style", this);
    m_borderBox = new QCheckBox("Border", this);
    m_shadedBox = new QCheckBox("Shaded", this);
    grid->addWidget(m_previous, 0, 0);
    grid->addWidget(m_next, 0, 1);
    grid->addWidget(m_process, 1, 0);
    grid->addWidget(m_align, 1, 1);
    grid->addWidget(m_reset, 2, 0);
    grid->addWidget(m_clear, 2, 1);
    grid->addWidget(m_fontButton, 3, 0);
    grid->addWidget(m_borderBox, 4, 0);
    grid->addWidget(m_shadedBox, 4, 1);
    layout->addLayout(grid);
    AddOkCancel(layout);
    connect(m_next, &QPushButton::clicked, this, [this] { OnNextChord(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { OnPreviousChord(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnResetPositions(); });
    connect(m_align, &QPushButton::clicked, this, [this] { OnAlignAll(); });
    connect(m_process, &QPushButton::clicked, this, [this] { OnProcessLine(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(m_fontButton, &QPushButton::clicked, this, [this] { ChooseFont(); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        // At most 250 characters, as the stored event takes.
        const QString t = m_edit->toPlainText();
        // setPlainText fires textChanged again, but the text is then exactly 250 characters and
        // the test stops the recursion. It also puts the caret at the start, hence the move to the
        // end.
        if (t.size() > kMaxText) {
            m_edit->setPlainText(t.left(kMaxText));
            m_edit->moveCursor(QTextCursor::End);
        }
    });
}

// Typed line breaks and "+" signs both end up as carriage returns: "a+b" and "a", Enter, "b" are
// stored alike. A literal plus sign therefore cannot be kept in the text.
CString CLyricsDlg::StoredText() const
{
    QString s = m_edit->toPlainText();
    s.replace('\n', '+');
    s.replace('+', '\r');
    return ToCString(s);
}

void CLyricsDlg::SetText(const CString& stored)
{
    m_edit->setPlainText(Shown(stored));
}

// Fits the controls to the mode. The spacing range has to be set before the value, because a spin
// box clamps a value to the range it has at that moment. Lyrics return early with the chord
// buttons live, and the other modes hide the commands that work on a voice.
void CLyricsDlg::OnInitDialog()
{
    const bool lyrics = m_mode == kLyrics;
    m_spacingBox->setRange(lyrics ? -3 : -15, lyrics ? 6 : 15);
    m_spacingBox->setValue(m_spacing);
    m_borderBox->setChecked(m_border != 0);
    m_shadedBox->setChecked(m_shaded != 0);
    if (lyrics) {
        EnableChordButtons();
        // Text handed in by the caller wins; the chord at the cursor is consulted only when there
        // is none.
        if (m_text.IsEmpty())
            LoadAtCursor();
        else
            SetText(m_text);
        return;
    }
    SetText(m_text);
    setWindowTitle(m_mode == kCaption ? "Caption editor" : "Footnote editor");
    for (QPushButton* b : {m_next, m_previous}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    if (m_mode == kFootnote) {
        m_spacingBox->setEnabled(false);
        m_spacingBox->setVisible(false);
        // Hiding the spin box leaves its row label on screen, so the label is looked up and hidden
        // separately.
        if (auto* form = findChild<QFormLayout*>())
            if (QWidget* label = form->labelForField(m_spacingBox)) label->setVisible(false);
        for (QPushButton* b : {m_align, m_reset, m_process, m_clear}) {
            b->setEnabled(false);
            b->setVisible(false);
        }
        m_edit->setMinimumWidth(m_edit->sizeHint().width() + 250);
    } else {
        // A caption is one text: the voice's own commands do not apply.
        for (QPushButton* b : {m_align, m_reset, m_process, m_clear}) b->setVisible(false);
    }
}

void CLyricsDlg::EnableChordButtons()
{
    // Without a voice the count is 0, which disables "Next chord" for any cursor from 0 up.
    const int count = m_voice ? m_voice->GetSize() : 0;
    m_next->setEnabled(m_cursor < count - 1);
    m_previous->setEnabled(m_cursor >= 1);
}

void CLyricsDlg::ReadControls()
{
    m_text = StoredText();
    m_spacing = m_spacingBox->value();
    m_border = m_borderBox->isChecked() ? 1 : 0;
    m_shaded = m_shadedBox->isChecked() ? 1 : 0;
}

// Writes the edit to the lyric of the chord at the cursor, and does nothing if the cursor is out
// of range or the chord is not an ordinary one. An existing lyric takes even an empty text, but a
// new event is made only for a text that is not empty, so walking past bare chords adds nothing to
// them.
void CLyricsDlg::StoreAtCursor()
{
    if (!m_voice || m_cursor < 0 || m_cursor >= m_voice->GetSize()) return;
    nChord* c = m_voice->GetAt(m_cursor);
    if (!c || !c->IsOrdinary()) return;
    const CString text = StoredText();
    if (CMetaEvent* lyric = c->events.FindType(MetaType::Lyric))
        lyric->text = text;
    else if (!text.IsEmpty())
        c->events.Add(new CMetaEvent(MetaType::Lyric, text, 0, 0, 0));
}

void CLyricsDlg::LoadAtCursor()
{
    const nChord* c = m_voice && m_cursor >= 0 && m_cursor < m_voice->GetSize() ? m_voice->GetAt(m_cursor) : nullptr;
    // The mode doubles as the event type to look for, so the Mode values have to match those of
    // MetaType. A chord without such an event empties the edit.
    const CMetaEvent* e = c ? c->events.FindType(m_mode) : nullptr;
    SetText(e ? e->text : CString());
}

void CLyricsDlg::OnNextChord()
{
    // The text must be stored before the cursor moves, or it would land on the wrong chord. The
    // search then skips null and non-ordinary entries; if no ordinary chord follows, the cursor
    // stays and the same chord is loaded again.
    StoreAtCursor();
    if (m_voice)
        for (int i = m_cursor + 1; i < m_voice->GetSize(); ++i)
            if (const nChord* c = m_voice->GetAt(i); c && c->IsOrdinary()) {
                m_cursor = i;
                break;
            }
    LoadAtCursor();
    EnableChordButtons();
}

void CLyricsDlg::OnPreviousChord()
{
    if (m_voice) {
        int position = m_cursor;
        m_voice->PreviousChordFrom(position);
        m_cursor = position;
    }
    LoadAtCursor();
    const int count = m_voice ? m_voice->GetSize() : 0;
    m_next->setEnabled(m_cursor < count);
    m_previous->setEnabled(m_cursor > 1);
}

void CLyricsDlg::OnResetPositions()
{
    if (!m_voice || m_mode != kLyrics) return;
    for (nChord* c : *m_voice)
        if (c && c->IsOrdinary())
            if (CMetaEvent* e = c->events.FindType(MetaType::Lyric)) e->ClearPosition();
}

// Gives every lyric of the voice the two offsets of the lyric at the cursor. Without a lyric
// there, there is no model to copy and nothing changes.
void CLyricsDlg::OnAlignAll()
{
    if (!m_voice || m_mode != kLyrics || m_cursor < 0 || m_cursor >= m_voice->GetSize()) return;
    const nChord* at = m_voice->GetAt(m_cursor);
    const CMetaEvent* model = at ? at->events.FindType(MetaType::Lyric) : nullptr;
    if (!model) return;
    const CPoint first = model->location.offset1, second = model->location.offset2;
    for (nChord* c : *m_voice)
        if (c && c->IsOrdinary())
            if (CMetaEvent* e = c->events.FindType(MetaType::Lyric)) {
                e->location.offset1 = first;
                e->location.offset2 = second;
            }
}

void CLyricsDlg::OnProcessLine()
{
    if (!m_voice) return;
    // The words are entered from the cursor on, so this must come before the cursor is reset
    // below. OnPreviousChord loads without storing, which keeps the emptied edit from overwriting
    // a lyric just entered.
    m_voice->EnterLyricWords(m_cursor, StoredText());
    m_edit->clear();
    m_cursor = 1;
    OnPreviousChord();
}

void CLyricsDlg::OnClearAll()
{
    ReadControls();
    if (m_voice)
        for (nChord* c : *m_voice) {
            if (!c) continue;
            // Runs backwards because DeleteAt shifts the later events down; going forwards would
            // skip the one after each deletion.
            for (int i = c->events.GetSize() - 1; i >= 0; --i) {
                CMetaEvent* e = c->events.GetAt(i);
                // The caller still holds a reference to this event, so it is only marked as
                // deleted and stays in the list.
                if (e && e == m_event) {
                    e->type = MetaType::Deleted;
                    e->text.Empty();
                } else {
                    c->events.DeleteAt(i);
                }
            }
        }
    // EditText in the meta-event editor takes the null link as the sign to return without writing
    // to the event.
    m_event = nullptr;
    m_edit->clear();
    OnPreviousChord();
    m_third = 0;
}

void CLyricsDlg::ChooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFont(ToQString(m_font.GetFaceName())), this, "Set font style");
    // The font record takes tenths of a point: 12 points are passed as 120.
    if (ok) m_font.SetFaceAndSize(ToCString(chosen.family()), chosen.pointSize() * 10);
}

bool CLyricsDlg::OnOK()
{
    ReadControls();
    // Only lyrics go directly to a chord. For the other modes the caller picks up m_text after the
    // dialog closes.
    if (m_mode == kLyrics) StoreAtCursor();
    return true;
}
