#pragma once
// The "Keyboard console" pane: the caret and chord commands otherwise typed
// on the keyboard as a toolbar, and a piano keyboard on which a click
// enters a note of that pitch at the caret of the active score view.
#include <QDockWidget>
#include <QWidget>

#include <functional>

class CommandRouter;
class CPalettesToolBar;

// The piano's geometry in pixels of the bar: five octaves of seven white
// keys from F1, each white key 23 pixels wide, so that an octave is 161.
namespace piano {
inline constexpr int kLeft = 7, kTop = 22, kBottom = 95;
inline constexpr int kWhiteKey = 23, kOctave = 7 * kWhiteKey, kOctaves = 5;
inline constexpr int kRight = kLeft + kOctaves * kOctave;
inline constexpr int kBlackKey = 17;
// Black keys reach down to this y.
inline constexpr int kBlackBottom = 7 + 60;
// The MIDI note of the key at a point of the bar; -1 outside the keys.
int KeyAt(int x, int y);
} // namespace piano

class CPianoKey : public QWidget {
public:
    using EnterPitch = std::function<void(int pitch)>;
    explicit CPianoKey(QWidget* parent = nullptr);
    void SetEnterPitch(EnterPitch enter) { m_enter = std::move(enter); }
    // The last key hit: note within the octave and the octave; -1 before any.
    int LastNote() const { return m_note; }
    int LastOctave() const { return m_octave; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int m_note = -1, m_octave = -1;
    EnterPitch m_enter;
};

class CMyKeyboardBar : public QDockWidget {
public:
    explicit CMyKeyboardBar(CommandRouter& router, QWidget* parent = nullptr);
    CPianoKey* Piano() const { return m_piano; }
    CPalettesToolBar* Console() const { return m_console; }

private:
    CPianoKey* m_piano = nullptr;
    CPalettesToolBar* m_console = nullptr;
};
