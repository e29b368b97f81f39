#pragma once
// The drop-downs of the toolbars: the Undo and Redo buttons with their list
// of steps, and the zoom combo box of the zoom bar.
#include <QComboBox>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <iterator>

class CommandRouter;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The zoom percentages of the zoom combo box, by index; the command of the
// combo box takes the percentage of the chosen index.
inline constexpr int kZoomComboPercentages[] = {75, 90, 100, 120, 140, 150, 175, 200, 300, 400, 500, 800};
inline constexpr int kZoomComboCount = static_cast<int>(std::size(kZoomComboPercentages));
inline constexpr int kZoomComboFirstIndex = 3;

// The list of a drop-down: pointing at item k selects items 0 to k and the
// caption says how many; releasing the button over an item chooses them.
class CUndoBar : public QWidget {
public:
    static constexpr QSize kSize{160, 115};
    CUndoBar(const QStringList& actions, std::function<void(int count)> chosen, QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    QString CaptionText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PointAt(int row);

    QListWidget* m_list = nullptr;
    QLabel* m_caption = nullptr;
    std::function<void(int)> m_chosen;
};

// The Undo or Redo button: a click runs the command once; its arrow opens
// the steps that the command would take back or do again, newest first,
// and choosing the k-th runs the command k times.
class CUndoButton : public QToolButton {
public:
    CUndoButton(CommandRouter& router, int command, std::function<QStringList()> steps, QWidget* parent = nullptr);
    int Command() const { return m_command; }
    // The count chosen in the last popup (0: none).
    int ChosenCount() const { return m_chosen; }
    // The popup now open, or null.
    CUndoBar* OpenBar() const { return m_bar; }

private:
    void Choose(int count);

    CommandRouter& m_router;
    int m_command;
    std::function<QStringList()> m_steps;
    CUndoBar* m_bar = nullptr;
    int m_chosen = 0;
};

// The zoom combo box: an editable drop-down of the zoom percentages, "120%"
// chosen at first; choosing an entry runs its command with the index as
// the command's control value. Typed text counts for nothing.
class CZoomComboButton : public QComboBox {
public:
    CZoomComboButton(CommandRouter& router, QWidget* parent = nullptr);
};
