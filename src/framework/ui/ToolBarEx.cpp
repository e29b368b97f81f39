/*
 * Builds a toolbar that the user can rearrange and float, and whose state is remembered. The full
 * button list stays in m_buttons, while m_shown holds indexes into it; button changes pass through
 * SetButtons or SetShownButtons into Rebuild, which refills the bar. The Customize dialog applies
 * button and text changes to the live toolbar and hands back the icon size at its end. A floating
 * toolbar is a child of its CFloatToolbarDlg, and m_float links the two until Dock returns the
 * toolbar to the main window, m_host.
 */
#include "framework/ui/ToolBarEx.h"

#include "framework/ui/CommandRouter.h"
#include "framework/ui/Profile.h"
#include "framework/ui/RibbonBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QIODevice>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace {

// Numbers the toolbars in construction order: the first is "ToolBarEx1", the next "ToolBarEx2".
// These names are also the settings keys, so building two toolbars in the other order would swap
// their saved states.
int g_constructed = 0;

constexpr const char* kGroup = "Settings";
// A combo box index is used directly as the option value, so the order of these texts must match
// the option constants.
const char* const kTextOptions[] = {"Show Text Labels", "Selective Text on Right", "No Text Labels"};
const char* const kIconOptions[] = {"Small Icons", "Large Icons"};

QString CommandName(const CommandRouter& router, int id)
{
    if (id == 0) return "Separator";
    const CommandInfo* info = router.Table().Find(id);
    return info ? QString::fromStdString(info->AccessibleName()) : QString::number(id);
}

} // namespace

CToolBarEx::CToolBarEx(const QString& caption, CommandRouter& router, QWidget* parent)
    : QToolBar(caption, parent), m_router(router), m_valueName(QString("ToolBarEx%1").arg(++g_constructed))
{
    setObjectName(m_valueName);
    setAccessibleName(caption);
    NameToolBarExtension(this);
}

CToolBarEx::~CToolBarEx()
{
    if (m_float) {
        // The window goes with the toolbar it holds.
        m_float->m_docking = true;
        // The window holds a reference to this toolbar and is destroyed later than it; the flag
        // keeps the window's destructor from using that reference.
        m_float->m_toolbarGone = true;
        m_float->deleteLater();
    }
}

// The next toolbar built is number 1 again; one still alive under that number would share its
// settings entry.
void CToolBarEx::StartNumberingAgain()
{
    g_constructed = 0;
}

void CToolBarEx::SetButtons(const QList<ButtonInfo>& buttons)
{
    m_buttons = buttons;
    m_shown.clear();
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].shownByDefault) m_shown.append(i);
    Rebuild();
}

void CToolBarEx::SetShownButtons(const QList<int>& ids)
{
    // Each id takes the first button of that id not yet taken, so several
    // separators stay distinct; ids the toolbar cannot show are left out.
    QList<int> shown;
    // With button ids 10, 0, 20, 0, the request 20, 0, 0, 0 gives the indexes 2, 1, 3: the third 0
    // finds no button left and is dropped.
    for (int id : ids)
        for (int i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i].id == id && !shown.contains(i)) {
                shown.append(i);
                break;
            }
    m_shown = shown;
    Rebuild();
}

QList<int> CToolBarEx::ShownButtons() const
{
    QList<int> ids;
    for (int index : m_shown) ids.append(m_buttons[index].id);
    return ids;
}

// Relies on the property that Rebuild sets. A widget without it also reads as 0, which is why id 0
// is excluded.
QWidget* CToolBarEx::ButtonWidget(int id) const
{
    for (QAction* a : actions()) {
        QWidget* w = widgetForAction(a);
        if (w && w->property("toolbarCommand").toInt() == id && id != 0) return w;
    }
    return nullptr;
}

void CToolBarEx::Rebuild()
{
    clear();
    for (int index : m_shown) {
        const int id = m_buttons[index].id;
        if (id == 0) {
            addSeparator();
            continue;
        }
        // A widget from the factory takes precedence over the router's action. An id that has
        // neither puts nothing on the bar but stays in m_shown, so it is still saved and listed.
        QAction* at = nullptr;
        if (QWidget* w = m_factory ? m_factory(id, this) : nullptr)
            at = addWidget(w);
        else if (QAction* real = m_router.Action(id))
            at = (addAction(real), real);
        if (QWidget* w = at ? widgetForAction(at) : nullptr) {
            w->setProperty("toolbarCommand", id);
            if (w->accessibleName().isEmpty()) w->setAccessibleName(CommandName(m_router, id));
        }
    }
    ApplyStyle();
}

void CToolBarEx::SetTextOptions(int option)
{
    m_textOption = option;
    ApplyStyle();
}

void CToolBarEx::SetIconOptions(int option)
{
    m_iconOption = option;
    ApplyStyle();
}

// RestoreState also lets -1 through for either option; it ends here as small icons or as icons
// without text.
void CToolBarEx::ApplyStyle()
{
    setIconSize(m_iconOption == kLargeIcons ? kLargeIconSize : kSmallIconSize);
    switch (m_textOption) {
    case kShowTextLabels: setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    case kSelectiveTextOnRight: setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
    default: setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    }
}

void CToolBarEx::Reset()
{
    SetButtons(m_buttons);
    SetTextOptions(kNoTextLabels);
    SetIconOptions(kSmallIcons);
}

// The two 32-bit options come first, then a 32-bit id for each shown button, separators as 0:
// three buttons make 8 + 12 = 20 bytes. RestoreState must read the same order and byte order.
QByteArray CToolBarEx::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(m_iconOption) << qint32(m_textOption);
    for (int index : m_shown) out << qint32(m_buttons[index].id);
    return bytes;
}

bool CToolBarEx::RestoreState(const QByteArray& state)
{
    // Eight bytes hold the options alone and restore an empty bar; 22 bytes would end inside an id
    // and are refused.
    if (state.size() < 8 || state.size() % 4 != 0) return false;
    QDataStream in(state);
    in.setByteOrder(QDataStream::LittleEndian);
    qint32 icon = 0, text = 0;
    in >> icon >> text;
    // Both options are tested before the first setter runs, so refused bytes leave the toolbar as
    // it was.
    if (icon < -1 || icon > kLargeIcons || text < -1 || text > kNoTextLabels) return false;
    QList<int> ids;
    while (!in.atEnd()) {
        qint32 id = 0;
        in >> id;
        ids.append(id);
    }
    SetShownButtons(ids);
    SetTextOptions(text);
    SetIconOptions(icon);
    return true;
}

void CToolBarEx::SaveToProfile() const
{
    QSettings& s = Profile::Settings();
    s.beginGroup(kGroup);
    s.setValue(m_valueName, SaveState());
    // isHidden() tells whether the toolbar itself was hidden, so one docked in a main window that
    // is not on screen is still saved as shown.
    s.setValue(m_valueName + "Shown", m_float ? m_float->isVisible() : !isHidden());
    if (m_float)
        s.setValue(m_valueName + "Float", m_float->pos());
    else
        s.remove(m_valueName + "Float");
    s.endGroup();
}

bool CToolBarEx::RestoreFromProfile()
{
    QSettings& s = Profile::Settings();
    s.beginGroup(kGroup);
    const QVariant state = s.value(m_valueName);
    const QVariant shown = s.value(m_valueName + "Shown");
    const QVariant floatAt = s.value(m_valueName + "Float");
    // The group is closed before the early return below, which would otherwise leave the shared
    // settings inside it.
    s.endGroup();
    if (!state.isValid() || !RestoreState(state.toByteArray())) return false;
    // FloatAt shows the window, so the saved visibility has to be applied after it.
    if (floatAt.isValid()) FloatAt(floatAt.toPoint());
    if (shown.isValid()) {
        const bool on = shown.toBool();
        m_float ? m_float->setVisible(on) : setVisible(on);
    }
    return true;
}

void CToolBarEx::Customize()
{
    CCustomizeDialog dialog(*this, window());
    dialog.exec();
    // The icon size chosen takes effect as the dialog closes.
    if (dialog.ChosenIconOption() != m_iconOption) SetIconOptions(dialog.ChosenIconOption());
    // Saved however the dialog was closed, since its changes are already on the toolbar.
    SaveToProfile();
}

void CToolBarEx::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    if (m_host)
        for (CToolBarEx* bar : m_host->findChildren<CToolBarEx*>()) {
            QAction* a = menu.addAction(bar->windowTitle());
            a->setCheckable(true);
            // Set before the connection below is made, so filling the menu does not itself show or
            // hide a toolbar.
            a->setChecked(bar->m_float ? bar->m_float->isVisible() : !bar->isHidden());
            connect(a, &QAction::toggled, bar, [bar](bool on) {
                if (bar->m_float)
                    bar->m_float->setVisible(on);
                else
                    bar->setVisible(on);
            });
        }
    if (!menu.isEmpty()) menu.addSeparator();
    connect(menu.addAction("&Customize..."), &QAction::triggered, this, &CToolBarEx::Customize);
    menu.exec(e->globalPos());
}

void CToolBarEx::FloatAt(const QPoint& screen)
{
    if (!m_float) {
        // The main window lets go of the toolbar before the new window adopts it. removeToolBar
        // also hides it, hence the show() below.
        if (m_host) m_host->removeToolBar(this);
        m_float = new CFloatToolbarDlg(*this);
    }
    m_float->move(screen);
    show();
    m_float->show();
}

void CToolBarEx::Dock()
{
    // Without a main window the toolbar stays where it floats.
    if (!m_float || !m_host) return;
    // m_float is cleared so that the toolbar counts as docked, and addToolBar takes it out of the
    // window before the window is deleted. deleteLater() is needed because Dock can run inside one
    // of the window's own event handlers.
    CFloatToolbarDlg* window = m_float;
    m_float = nullptr;
    window->m_docking = true;
    if (m_host) m_host->addToolBar(Qt::TopToolBarArea, this);
    show();
    window->deleteLater();
}

// The Customize dialog ----------------------------------------------------

CCustomizeDialog::CCustomizeDialog(CToolBarEx& toolbar, QWidget* parent)
    : QDialog(parent), m_toolbar(toolbar), m_icon(toolbar.IconOptions())
{
    setWindowTitle("Customize Toolbar - " + toolbar.windowTitle());
    setAccessibleName(windowTitle());
    auto* v = new QVBoxLayout(this);
    auto* label = new QLabel("Toolbar &buttons:", this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName("Toolbar buttons");
    label->setBuddy(m_list);
    v->addWidget(label);
    auto* h = new QHBoxLayout;
    h->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    auto* up = new QPushButton("Move &Up", this);
    auto* down = new QPushButton("Move &Down", this);
    auto* reset = new QPushButton("&Reset", this);
    for (QPushButton* b : {up, down, reset}) side->addWidget(b);
    side->addStretch(1);
    h->addLayout(side);
    v->addLayout(h);

    auto* grid = new QHBoxLayout;
    auto* textLabel = new QLabel("Te&xt options:", this);
    m_textCombo = new QComboBox(this);
    for (const char* t : kTextOptions) m_textCombo->addItem(t);
    m_textCombo->setAccessibleName("Text options");
    textLabel->setBuddy(m_textCombo);
    auto* iconLabel = new QLabel("Ico&n options:", this);
    m_iconCombo = new QComboBox(this);
    for (const char* t : kIconOptions) m_iconCombo->addItem(t);
    m_iconCombo->setAccessibleName("Icon options");
    iconLabel->setBuddy(m_iconCombo);
    m_textCombo->setCurrentIndex(toolbar.TextOptions());
    m_iconCombo->setCurrentIndex(toolbar.IconOptions());
    grid->addWidget(textLabel);
    grid->addWidget(m_textCombo);
    grid->addWidget(iconLabel);
    grid->addWidget(m_iconCombo);
    v->addLayout(grid);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    v->addWidget(box);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The text option shows at once, the icon option when the dialog closes.
    connect(m_textCombo, &QComboBox::activated, this, [this](int index) { m_toolbar.SetTextOptions(index); });
    connect(m_iconCombo, &QComboBox::activated, this, [this](int index) { m_icon = index; });
    // Building the items raises itemChanged as well; without the flag, ApplyList would write a
    // half-filled list back to the toolbar.
    connect(m_list, &QListWidget::itemChanged, this, [this] {
        if (!m_filling) ApplyList();
    });
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });
    connect(reset, &QPushButton::clicked, this, [this] {
        m_toolbar.Reset();
        m_textCombo->setCurrentIndex(CToolBarEx::kNoTextLabels);
        m_iconCombo->setCurrentIndex(CToolBarEx::kSmallIcons);
        // Setting a combo box from code does not emit activated, so m_icon is set by hand;
        // otherwise Customize would put the earlier choice back on closing.
        m_icon = CToolBarEx::kSmallIcons;
        Fill();
    });
    Fill();
}

void CCustomizeDialog::Fill()
{
    // The shown buttons in their order, then the others in the toolbar's.
    m_filling = true;
    m_list->clear();
    const auto& buttons = m_toolbar.Buttons();
    QList<int> order;
    QList<bool> taken(buttons.size(), false);
    // For button ids 10, 0, 20 with 20, 0 shown, order becomes 2, 1, 0 and the first two rows are
    // checked. taken keeps two separators from matching the same button.
    for (int id : m_toolbar.ShownButtons())
        for (int i = 0; i < buttons.size(); ++i)
            if (!taken[i] && buttons[i].id == id) {
                taken[i] = true;
                order.append(i);
                break;
            }
    const int shown = order.size();
    for (int i = 0; i < buttons.size(); ++i)
        if (!taken[i]) order.append(i);
    for (int k = 0; k < order.size(); ++k) {
        const int id = buttons[order[k]].id;
        auto* item = new QListWidgetItem(CommandName(m_toolbar.m_router, id), m_list);
        item->setData(Qt::UserRole, id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(k < shown ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Row order becomes toolbar order. Unchecked rows are not passed on, so their place among the
// others is lost at the next Fill.
void CCustomizeDialog::ApplyList()
{
    QList<int> ids;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked) ids.append(m_list->item(i)->data(Qt::UserRole).toInt());
    m_toolbar.SetShownButtons(ids);
}

void CCustomizeDialog::Move(int by)
{
    const int row = m_list->currentRow();
    const int to = row + by;
    // No selection gives row -1. The ends stay put: with five rows, moving row 4 down gives 5,
    // which equals the count, and nothing happens.
    if (row < 0 || to < 0 || to >= m_list->count()) return;
    m_filling = true;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
    m_filling = false;
    ApplyList();
}

// The floating window -----------------------------------------------------

CFloatToolbarDlg::CFloatToolbarDlg(CToolBarEx& toolbar)
    : QWidget(toolbar.window(), Qt::Tool | Qt::FramelessWindowHint), m_toolbar(toolbar)
{
    setWindowTitle("Toolbar");
    setAccessibleName(toolbar.windowTitle());
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(3, 0, 3, 3);
    v->setSpacing(0);
    auto* bar = new QHBoxLayout;
    m_caption = new QLabel("Toolbar", this);
    m_caption->setAccessibleName("Toolbar caption");
    m_caption->setStyleSheet(
        "QLabel { background: palette(highlight); color: palette(highlighted-text); padding: 1px; }");
    m_caption->installEventFilter(this);
    auto* close = new QToolButton(this);
    close->setText("x");
    close->setAccessibleName("Close");
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(m_caption, 1);
    bar->addWidget(close);
    v->addLayout(bar);
    // The base class took toolbar.window() as its parent before this line; from here on that call
    // would return this window itself.
    toolbar.setParent(this);
    v->addWidget(&toolbar);
    adjustSize();
}

// A window closed with its toolbar still inside takes the toolbar along
// (its child): the toolbar must not reach back into a window half gone.
CFloatToolbarDlg::~CFloatToolbarDlg()
{
    // After Dock the pointer is already null or names a newer window, whose link must be kept.
    if (!m_toolbarGone && m_toolbar.m_float == this) m_toolbar.m_float = nullptr;
}

bool CFloatToolbarDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_caption) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonDblClick: m_toolbar.Dock(); return true;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        m_dragging = true;
        // Keeps the grabbed point under the mouse: pressed at 510, 305 with the window at 500,
        // 300, the offset is 10, 5, and a move to 600, 400 puts the window at 590, 395.
        m_dragFrom = m->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m_dragging && (m->buttons() & Qt::LeftButton)) move(m->globalPosition().toPoint() - m_dragFrom);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The release that follows a double click finds no drag and passes through.
        if (!m_dragging) return false;
        m_dragging = false;
        // Dropped over the main window's top edge: docked there again.
        if (m_toolbar.m_host) {
            QMainWindow* host = m_toolbar.m_host;
            // The strip is the upper fifth of the main window: 200 pixels for a height of 1000.
            const QRect top(host->mapToGlobal(QPoint(0, 0)), QSize(host->width(), host->height() / 5));
            if (top.contains(static_cast<QMouseEvent*>(e)->globalPosition().toPoint())) m_toolbar.Dock();
        }
        return true;
    }
    default: return false;
    }
}

void CFloatToolbarDlg::closeEvent(QCloseEvent* e)
{
    if (m_docking) {
        e->accept();
        return;
    }
    // Closing the window hides its toolbar, which docks again where the
    // main window shows it next.
    e->ignore();
    CToolBarEx& toolbar = m_toolbar;
    // Dock() shows the toolbar, so hide() has to come after it.
    toolbar.Dock();
    toolbar.hide();
}
