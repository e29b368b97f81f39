/*
 * Draws a five-octave piano and turns a click on it into a MIDI pitch, then docks it below a
 * command toolbar. KeyAt() is the hit test shared by the mouse handlers: moving uses it to choose
 * the cursor, pressing uses it to record the key and call the callback set with SetEnterPitch().
 * Painting works out the key rectangles separately from the same constants, so a change of
 * geometry has to be made in both places.
 */
#include "shell/panes/KeyboardBar.h"

#include "shell/panes/Palettes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace piano {

namespace {
// Semitones above F of the seven white keys F, G, A, B, C, D, E.
constexpr int kStep[7] = {0, 2, 4, 6, 7, 9, 11};
// Black keys follow the white keys 0, 1, 2, 4 and 5 of an octave.
constexpr int kBlackSlots[5] = {0, 1, 2, 4, 5};
// Left edge of a black key within its octave. Slot 0 starts at 15 and runs to 32 inclusive, lying
// across the border between the white keys at 23.
constexpr int kBlackStart(int slot)
{
    return 15 + slot * kWhiteKey;
}
} // namespace

int KeyAt(int x, int y)
{
    if (x < kLeft || x >= kRight || y < kTop || y > kBottom) return -1;
    const int dx = x - kLeft;
    // One geometry for both kinds of key: the octave of the white key under
    // the point, so no band at an octave's edge reads an octave off.
    const int white = dx / kWhiteKey;
    const int octave = white / 7;
    // The white key's note is the starting guess. The offset 6 makes the leftmost key 0 + 6 + 23 =
    // 29, which is F1.
    int note = kStep[white % 7] + 6;
    if (y < kBlackBottom) {
        const int r = dx - octave * kOctave;
        for (int slot : kBlackSlots)
            if (r >= kBlackStart(slot) && r <= kBlackStart(slot) + kBlackKey) {
                // A black key is a semitone above the white key of its slot, not of the white key
                // under the point: at 30 pixels the white key is 1 (G), but slot 0 wins and gives
                // F sharp, 30.
                note = kStep[slot] + 7;
                break;
            }
    }
    return (12 * octave + note + 23) & 0xFF;
}

} // namespace piano

CPianoKey::CPianoKey(QWidget* parent) : QWidget(parent)
{
    setObjectName("PianoKeys");
    setAccessibleName("Piano keyboard");
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    setMouseTracking(true);
    setMinimumSize(sizeHint());
}

QSize CPianoKey::sizeHint() const
{
    return {piano::kRight + 7, piano::kBottom + 7};
}

void CPianoKey::paintEvent(QPaintEvent*)
{
    using namespace piano;
    QPainter p(this);
    // The bar's patterned background.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(rect(), QBrush(palette().color(QPalette::Mid), Qt::Dense7Pattern));
    const int keys = kOctaves * 7;
    for (int i = 0; i < keys; ++i) {
        const QRect key(kLeft + i * kWhiteKey, kTop, kWhiteKey, kBottom - kTop);
        p.fillRect(key, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(key.adjusted(0, 0, -1, -1));
    }
    for (int octave = 0; octave < kOctaves; ++octave)
        for (int slot : {0, 1, 2, 4, 5}) {
            // Repeats kBlackStart() and the slot list of KeyAt(); if they differ, clicks no longer
            // match the picture.
            const int x = kLeft + octave * kOctave + 15 + slot * kWhiteKey;
            p.fillRect(QRect(x, kTop, kBlackKey + 1, kBlackBottom - kTop), Qt::black);
        }
}

void CPianoKey::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (piano::KeyAt(at.x(), at.y()) >= 0)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void CPianoKey::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    const int pitch = e->button() == Qt::LeftButton ? piano::KeyAt(at.x(), at.y()) : -1;
    if (pitch >= 0) {
        // Counts from pitch 23, a B, so C is note 1 here: pitch 60 leaves 37, which is octave 3,
        // note 1.
        m_octave = (pitch - 23) / 12;
        m_note = pitch - 23 - 12 * m_octave;
        if (m_enter) m_enter(pitch);
    }
    QWidget::mousePressEvent(e);
}

CMyKeyboardBar::CMyKeyboardBar(CommandRouter& router, QWidget* parent) : QDockWidget("Keyboard console", parent)
{
    setObjectName("KeyboardConsole");
    setAccessibleName("Keyboard console");
    setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_console = new CPalettesToolBar("Keyboard console", body);
    m_console->AddPlace(router, "Keyboard console");
    m_piano = new CPianoKey(body);
    layout->addWidget(m_console);
    layout->addWidget(m_piano, 1);
    setWidget(body);
}
