/*
 * Provides an undo button that can undo several steps at once and a zoom combo box, both acting
 * through the CommandRouter. Opening the button's menu builds a fresh CUndoBar. Moving the mouse
 * over it selects the rows from the top down to the pointer, and releasing the button there passes
 * their count back to CUndoButton, which closes the menu and repeats the command.
 */
#include "framework/ui/UndoZoomBars.h"

#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

CUndoBar::CUndoBar(const QStringList& actions, std::function<void(int count)> chosen, QWidget* parent)
    : QWidget(parent), m_chosen(std::move(chosen))
{
    setFixedSize(kSize);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    v->setSpacing(5);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setFrameShape(QFrame::StyledPanel);
    m_list->setFrameShadow(QFrame::Sunken);
    m_list->setAccessibleName("Actions");
    m_list->addItems(actions);
    m_list->setMouseTracking(true);
    // Mouse events arrive at the viewport, not the list, so tracking and the filter go there.
    // Without tracking, moves would be reported only while a button is held.
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    v->addWidget(m_list, 1);
    m_caption = new QLabel(this);
    m_caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAccessibleName("Actions chosen");
    v->addWidget(m_caption);
}

QString CUndoBar::CaptionText() const
{
    return m_caption->text();
}

// row counts from 0: row 2 selects rows 0 to 2 and shows "Undo 3 Actions".
void CUndoBar::PointAt(int row)
{
    for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setSelected(i <= row);
    // The wording has no singular form.
    m_caption->setText(QString::asprintf("Undo %d Actions", row + 1));
    m_caption->repaint();
}

bool CUndoBar::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_list->viewport()) return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress ||
        e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        QListWidgetItem* item = m_list->itemAt(m->position().toPoint());
        // Off the rows a move is swallowed, so the last selection and caption stay; presses and
        // releases go on to the list.
        if (!item) return e->type() == QEvent::MouseMove;
        const int row = m_list->row(item);
        if (e->type() == QEvent::MouseButtonRelease) {
            if (m_chosen) m_chosen(row + 1);
        } else {
            PointAt(row);
        }
        // The list's own selection handling would toggle items.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

CUndoButton::CUndoButton(CommandRouter& router, int command, std::function<QStringList()> steps, QWidget* parent)
    : QToolButton(parent), m_router(router), m_command(command), m_steps(std::move(steps))
{
    if (QAction* real = router.Action(command)) setDefaultAction(real);
    setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(this);
    setMenu(menu);
    // The list is made afresh each time the popup opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Clearing deletes the previous widget action, and the bar it owns goes with it.
        menu->clear();
        m_chosen = 0;
        auto* holder = new QWidgetAction(menu);
        m_bar = new CUndoBar(m_steps ? m_steps() : QStringList(), [this](int count) { Choose(count); });
        holder->setDefaultWidget(m_bar);
        menu->addAction(holder);
    });
    // The bar itself lasts until the next clear; dropping the pointer here keeps it from outliving
    // the bar.
    connect(menu, &QMenu::aboutToHide, this, [this] { m_bar = nullptr; });
}

// The state is asked again before each step, so a choice of 5 stops after 3 if the command is
// disabled by then.
void CUndoButton::Choose(int count)
{
    m_chosen = count;
    if (QMenu* popup = menu()) popup->close();
    // One step at a time through the command, as the button itself runs it.
    for (int i = 0; i < count && m_router.QueryState(m_command).IsEnabled(); ++i)
        if (!m_router.Execute(m_command)) break;
}

CZoomComboButton::CZoomComboButton(CommandRouter& router, QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setObjectName("ZoomComboBox");
    setAccessibleName("Zoom Combo Box");
    for (int percent : kZoomComboPercentages) addItem(QString::asprintf("%d%c", percent, '%'));
    setCurrentIndex(kZoomComboFirstIndex);
    // activated fires for the user's choice, not for setCurrentIndex, so building the box runs no
    // command. The index is stored first because Execute carries only the command id. The router
    // is captured by reference and must outlive the box.
    connect(this, &QComboBox::activated, this, [this, &router](int index) {
        router.SetControlValue(cmd::kZoomCombo, index);
        router.Execute(cmd::kZoomCombo);
    });
}
