/*
 * Turns a RibbonLayout into widgets once, in the constructor: the application menu, the quick
 * access bar, the tabs, then for each category a page of panels filled through BuildElement. The
 * widgets copy their enabled and checked states from the router's action when that action changes,
 * and a click triggers the action. Sliders and galleries also pass a value through the router,
 * which must be set before the action is triggered. After construction an application-wide event
 * filter drives the key tips, which find their targets by properties set on the widgets while
 * building.
 */
#include "framework/ui/RibbonBar.h"

#include "framework/ui/CommandRouter.h"
#include "framework/ui/LineStyleMenuItem.h"
#include "framework/ui/Profile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kLargeIcon = 32, kSmallIcon = 16, kLinesPerColumn = 3;

// Button texts show "&" as typed: a mnemonic there would take Alt keys
// from the menu bar.
QString Plain(const QString& text)
{
    return WithoutMnemonic(text);
}

// The element's caption, else the command's accessible name.
QString Caption(const QString& label, QAction* action, const CommandRouter& router, int id)
{
    // A label of blanks or a lone "&" counts as empty here, since both would leave the widget
    // without a readable name.
    if (!Plain(label).trimmed().isEmpty()) return Plain(label).trimmed();
    if (const CommandInfo* info = router.Table().Find(id)) return QString::fromStdString(info->AccessibleName());
    return action ? Plain(action->text()) : QString();
}

// An action of its own text that runs and shows the command's one action.
QAction* Mirror(QAction* real, const QString& text, QObject* parent)
{
    // The copy exists so that each place can have its own text and be hidden by itself while the
    // command keeps one action. Icon and tips are copied once; the enabled, checkable and checked
    // states follow the action.
    auto* mirror = new QAction(text, parent);
    mirror->setIcon(real->icon());
    mirror->setStatusTip(real->statusTip());
    mirror->setToolTip(real->toolTip().isEmpty() ? text : real->toolTip());
    const auto sync = [mirror, real] {
        mirror->setEnabled(real->isEnabled());
        // Checkable is set before checked, as a checked state counts only on a checkable action.
        mirror->setCheckable(real->isCheckable());
        mirror->setChecked(real->isChecked());
    };
    sync();
    QObject::connect(real, &QAction::changed, mirror, sync);
    // A checkable copy has already flipped its own mark when triggered arrives. The second sync
    // puts back the command's real state, also when the command changed nothing and so sent no
    // changed signal. setChecked sends toggled, not triggered, so the sync cannot run the command
    // again.
    QObject::connect(mirror, &QAction::triggered, real, [real, sync] {
        real->trigger();
        sync();
    });
    return mirror;
}

// The property ribbonCommand counts by being present, so id 0 on a label is still valid.
// ShowElementTips needs both properties on a widget, which leaves out the panels: they carry only
// a key tip.
void Tag(QWidget* w, int id, const QString& caption, const QString& tip)
{
    w->setAccessibleName(caption);
    w->setProperty("ribbonCommand", id);
    w->setProperty("ribbonKeyTip", tip);
}

// A gallery item's picture: as many nested frames as its index.
QIcon FrameIcon(int index)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::black);
    // Each frame lies 3 pixels inside the last: index 2 draws squares of side 19 at 2 and of side
    // 13 at 5, and index 0 stays white.
    for (int i = 0; i < index; ++i) p.drawRect(2 + 3 * i, 2 + 3 * i, 19 - 6 * i, 19 - 6 * i);
    p.end();
    return QIcon(pm);
}

} // namespace

// The button is found by the object name Qt gives it inside the toolbar, so the bar must already
// be built; where no such child exists nothing happens.
void NameToolBarExtension(QToolBar* bar)
{
    // The button a toolbar shows when its buttons do not fit.
    for (QToolButton* b : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
        b->setAccessibleName("More buttons");
}

namespace {

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The router is kept by reference and must outlive the ribbon, while the layout is copied, so
// later changes to the caller's layout do not show here.
CRibbonBar::CRibbonBar(CommandRouter& router, const RibbonLayout& layout, QWidget* parent)
    : QWidget(parent), m_router(router), m_layout(layout)
{
    setObjectName("Ribbon");
    setAccessibleName("Ribbon");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    outer->addLayout(top);

    m_appButton = new QToolButton(this);
    m_appButton->setText(Plain(m_layout.mainLabel));
    Tag(m_appButton, 0, Plain(m_layout.mainLabel), "F");
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // This fills m_appMenu, so it has to come before setMenu, just as BuildQuickAccessBar has to
    // create m_quick before its size policy is set.
    BuildApplicationMenu();
    m_appButton->setMenu(m_appMenu);
    top->addWidget(m_appButton);

    BuildQuickAccessBar();
    m_quick->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_quick);

    m_tabs = new QTabBar(this);
    m_tabs->setAccessibleName("Ribbon tabs");
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    top->addWidget(m_tabs, 1);
    for (const RibbonElement& e : m_layout.tabRow)
        if (QToolButton* b = BuildTabRowButton(e)) top->addWidget(b);

    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    // Tab and page are added in the same pass, so one index names both; SetCurrentCategory,
    // CategoryPage and the key tips rely on that.
    for (const RibbonCategory& c : m_layout.categories) {
        // The tab's text has no "&": its letter is a key tip, not a shortcut.
        const int index = m_tabs->addTab(c.Name());
        m_tabs->setTabToolTip(index, c.Name());
        auto* scroll = new QScrollArea(m_pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setAccessibleName(c.Name());
        scroll->setWidget(BuildCategory(c));
        m_pages->addWidget(scroll);
    }
    // Every page as tall as the tallest, with room for its scroll bar.
    int tallest = 0;
    // CategoryPage cannot be null here, as the loop above gave each scroll area a widget. With a
    // tallest page of 90 and a scroll bar of 14 the height becomes 106, so a horizontal scroll bar
    // takes no room from the buttons.
    for (int i = 0; i < m_pages->count(); ++i) tallest = std::max(tallest, CategoryPage(i)->sizeHint().height());
    m_pages->setFixedHeight(tallest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    // Connected after the tabs are in: the tab bar and the stack have by then both settled on
    // their first entry.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // tabBarClicked also comes for the tab that is already current, where currentChanged stays
    // silent, so a minimised ribbon can be opened and closed from the same tab.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int) {
        if (m_minimized) m_pages->setVisible(!m_pages->isVisible());
    });
    // Key events go to the widget with the focus, which may be outside the ribbon, so the filter
    // has to sit on the application to see Alt.
    qApp->installEventFilter(this);
}

CRibbonBar::~CRibbonBar()
{
    // Pairs with the constructor's install, so no event reaches a half-destroyed ribbon.
    qApp->removeEventFilter(this);
}

void CRibbonBar::BuildApplicationMenu()
{
    m_appMenu = new QMenu(Plain(m_layout.mainLabel), this);
    m_appMenu->setAccessibleName("Application menu");
    const auto addEntry = [this](QMenu* menu, const RibbonMenuEntry& e) {
        // real may be null: a plain entry is then dropped, while one with sub-items still gets its
        // menu, without a first command.
        QAction* real = m_router.Action(e.id);
        if (e.recent) {
            QMenu* recent = menu->addMenu(e.label);
            // The list is made anew at each opening, so it shows files opened since the last time.
            // The callbacks are looked up at that moment too, so SetRecentFiles may come after
            // construction.
            connect(recent, &QMenu::aboutToShow, this, [this, recent] {
                recent->clear();
                const QStringList files = m_recentList ? m_recentList() : QStringList();
                for (int i = 0; i < files.size(); ++i) {
                    const QString path = files[i];
                    // The third file "/songs/blues.tab" shows as "3 blues.tab" with 3 as its
                    // mnemonic. The full path stays in the tool tip and in the handler's own copy,
                    // since the list is gone when the entry is chosen.
                    QAction* a = recent->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
                    a->setToolTip(path);
                    connect(a, &QAction::triggered, this, [this, path] {
                        if (m_openRecent) m_openRecent(path);
                    });
                }
                if (files.isEmpty()) recent->addAction("(none)")->setEnabled(false);
            });
            return;
        }
        if (e.items.isEmpty() && e.caption.isEmpty()) {
            if (real) menu->addAction(Mirror(real, e.label, menu));
            return;
        }
        // An entry with sub-items: its own command first, then the items.
        QMenu* sub = menu->addMenu(e.label);
        if (real) sub->addAction(Mirror(real, e.label, sub));
        // The separator stands only between the entry's own command and its items; without that
        // command the menu would begin with a line.
        if (!e.caption.isEmpty())
            sub->addSection(e.caption);
        else if (real)
            sub->addSeparator();
        for (const RibbonMenuEntry& item : e.items)
            if (QAction* r = m_router.Action(item.id)) sub->addAction(Mirror(r, item.label, sub));
        connect(sub, &QMenu::aboutToShow, &m_router, &CommandRouter::UpdateActions);
    };
    for (const RibbonMenuEntry& e : m_layout.appMenu) addEntry(m_appMenu, e);
    m_appMenu->addSeparator();
    for (const RibbonMenuEntry& e : m_layout.appFoot) addEntry(m_appMenu, e);
    // UpdateActions runs before the menu appears, and any change it makes reaches the entries
    // through the action's changed signal.
    connect(m_appMenu, &QMenu::aboutToShow, &m_router, &CommandRouter::UpdateActions);
}

void CRibbonBar::BuildQuickAccessBar()
{
    m_quick = new QToolBar(this);
    m_quick->setObjectName("QuickAccessBar");
    m_quick->setAccessibleName("Quick access toolbar");
    m_quick->setIconSize(QSize(kSmallIcon, kSmallIcon));
    m_quick->setToolButtonStyle(Qt::ToolButtonIconOnly);
    NameToolBarExtension(m_quick);
    auto* customize = new QMenu("Customize Quick Access Toolbar", m_quick);
    for (const RibbonQuickButton& q : m_layout.quick) {
        QAction* real = m_router.Action(q.id);
        if (!real) continue;
        const QString caption = Caption(QString(), real, m_router, q.id);
        // The bar's own action: hiding it leaves the command's action alone.
        QAction* button = Mirror(real, caption, m_quick);
        button->setData(q.id);
        m_quick->addAction(button);
        if (QWidget* w = m_quick->widgetForAction(button)) {
            w->setAccessibleName(caption);
            w->setProperty("ribbonCommand", q.id);
        }
        QAction* choice = customize->addAction(caption);
        choice->setCheckable(true);
        const int id = q.id;
        // A stored choice wins over the layout's default: a button shown by default with 0 in the
        // profile starts hidden.
        const bool shown = Profile::GetInt("RibbonQuickAccess", QString::number(q.id), q.shown ? 1 : 0) != 0;
        // Set before toggled is connected, so building the menu writes nothing to the profile.
        choice->setChecked(shown);
        button->setVisible(shown);
        connect(choice, &QAction::toggled, this, [this, id](bool on) { SetQuickButtonShown(id, on); });
    }
    // This button comes last and its action carries no id, so neither the lookup by id nor the
    // numbered key tips count it.
    auto* more = new QToolButton(m_quick);
    more->setArrowType(Qt::DownArrow);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(customize);
    more->setAccessibleName(customize->title());
    more->setToolTip(customize->title());
    m_quick->addWidget(more);
}

void CRibbonBar::SetQuickButtonShown(int id, bool shown)
{
    // An action without data reads as 0, so id 0 would match the arrow button; the test on id
    // keeps that button out of reach.
    for (QAction* a : m_quick->actions())
        if (a->data().toInt() == id && id != 0) a->setVisible(shown);
    Profile::WriteInt("RibbonQuickAccess", QString::number(id), shown ? 1 : 0);
}

bool CRibbonBar::IsQuickButtonShown(int id) const
{
    // This reads the action's own flag, so it is true also while the whole ribbon is hidden.
    for (QAction* a : m_quick->actions())
        if (a->data().toInt() == id && id != 0) return a->isVisible();
    return false;
}

QToolButton* CRibbonBar::BuildTabRowButton(const RibbonElement& e)
{
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    QAction* real = m_router.Action(e.id);
    const QString caption = Caption(e.label, real, m_router, e.id);
    // A menu button stands without an action of its own, since its popup's items carry the
    // commands.
    if (e.kind == RibbonKind::kMenu) {
        b->setText(caption);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(BuildPopup(e.popup, b));
    } else if (real) {
        b->setDefaultAction(Mirror(real, caption, b));
        if (real->icon().isNull() && e.label.isEmpty()) b->setIcon(QIcon::fromTheme("help-about"));
        // Decided after the icon is settled: the theme may lack the icon asked for above, and then
        // the button shows its text.
        b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    } else {
        delete b;
        return nullptr;
    }
    Tag(b, e.id, caption, e.keyTip);
    return b;
}

QMenu* CRibbonBar::BuildPopup(const QString& name, QWidget* parent)
{
    auto* menu = new QMenu(Plain(name), parent);
    // value() gives an empty list for an unknown name, so the result is then an empty menu and
    // never null.
    for (const RibbonPopupItem& item : m_layout.popups.value(name)) {
        // Id 0 stands for a separator; Parse refuses other items without an id.
        if (item.id == 0) {
            menu->addSeparator();
        } else if (QAction* real = m_router.Action(item.id)) {
            menu->addAction(item.line > 0 ? new CLineStyleMenuItem(real, item.text, item.line, menu)
                                          : Mirror(real, item.text, menu));
        }
    }
    connect(menu, &QMenu::aboutToShow, &m_router, &CommandRouter::UpdateActions);
    return menu;
}

QWidget* CRibbonBar::BuildCategory(const RibbonCategory& category)
{
    auto* page = new QWidget;
    page->setAccessibleName(category.Name());
    page->setProperty("ribbonKeyTip", category.keyTip);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int i = 0; i < category.panels.size(); ++i) {
        if (i > 0) row->addWidget(Separator(page));
        QWidget* panel = BuildPanel(category.panels[i]);
        panel->setParent(page);
        row->addWidget(panel);
    }
    row->addStretch(1);
    return page;
}

// Walks the elements in order with three pieces of state: the open column, the count of lines in
// it and the open line. A small element either joins the open line or asks newLine for another; a
// large one closes all three.
QWidget* CRibbonBar::BuildPanel(const RibbonPanel& panel)
{
    auto* frame = new QFrame;
    frame->setAccessibleName(panel.label);
    frame->setProperty("ribbonKeyTip", panel.keyTip);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(2, 2, 2, 0);
    v->setSpacing(1);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    v->addLayout(body, 1);
    auto* caption = new QLabel(panel.label, frame);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    caption->setEnabled(false);
    caption->setAccessibleName(panel.label);
    v->addWidget(caption);

    // Large buttons and galleries stand in columns of their own; the other
    // elements fill columns of three lines, a row of buttons or a label
    // with its slider being one line.
    QVBoxLayout* column = nullptr;
    int lines = 0;
    QHBoxLayout* line = nullptr;
    // -2 matches no element's row, because a row counts only from 0 up.
    int lineRow = -2;
    const auto newLine = [&]() -> QHBoxLayout* {
        // Seven single buttons fill columns of 3, 3 and 1: a full column, or none open, starts a
        // new one and sets the count back to 0.
        if (!column || lines == kLinesPerColumn) {
            column = new QVBoxLayout;
            column->setSpacing(1);
            body->addLayout(column);
            lines = 0;
        }
        ++lines;
        auto* l = new QHBoxLayout;
        l->setSpacing(1);
        column->addLayout(l);
        return l;
    };
    const auto closeColumns = [&] {
        // The stretch pushes the lines up in a column that has fewer than three. Clearing line as
        // well makes the next small element start a fresh column after a large one.
        if (column) column->addStretch(1);
        column = nullptr;
        line = nullptr;
        lineRow = -2;
    };
    for (int i = 0; i < panel.elements.size(); ++i) {
        const RibbonElement& e = panel.elements[i];
        if (e.kind == RibbonKind::kLarge || e.kind == RibbonKind::kGallery) {
            closeColumns();
            body->addWidget(BuildElement(e, frame, true), 0, Qt::AlignTop);
            continue;
        }
        // Two neighbours with row 0 share a line and one with row 1 starts the next. A negative
        // row never matches here.
        const bool sameRow = e.row >= 0 && e.row == lineRow && line;
        const bool sliderAfterLabel =
            e.kind == RibbonKind::kSlider && i > 0 && panel.elements[i - 1].kind == RibbonKind::kLabel && line;
        if (!sameRow && !sliderAfterLabel) {
            if (line) line->addStretch(1);
            line = newLine();
        }
        lineRow = e.row;
        line->addWidget(BuildElement(e, frame, false));
    }
    if (line) line->addStretch(1);
    closeColumns();
    return frame;
}

QWidget* CRibbonBar::BuildElement(const RibbonElement& e, QWidget* parent, bool large)
{
    QAction* real = m_router.Action(e.id);
    const QString caption = Caption(e.label, real, m_router, e.id);
    QWidget* w = nullptr;
    // Each kind the layout text can name has a case here, which matters because Tag below uses w
    // unchecked.
    switch (e.kind) {
    case RibbonKind::kLabel: w = new QLabel(Plain(e.label), parent); break;
    case RibbonKind::kSlider: w = BuildSlider(e, parent); break;
    case RibbonKind::kGallery: w = BuildGallery(e, parent); break;
    case RibbonKind::kCheck: {
        auto* box = new QCheckBox(Plain(e.label), parent);
        if (real) {
            const auto sync = [box, real] {
                box->setEnabled(real->isEnabled());
                box->setChecked(real->isChecked());
            };
            sync();
            connect(real, &QAction::changed, box, sync);
            // The box listens to clicked, which setChecked does not send, so sync cannot run the
            // command. Without an action the box is still built, but a click on it runs nothing.
            connect(box, &QCheckBox::clicked, real, [real, sync] {
                real->trigger();
                sync();
            });
            box->setToolTip(real->toolTip());
            box->setStatusTip(real->statusTip());
        }
        w = box;
        break;
    }
    case RibbonKind::kMenu: {
        auto* b = new QToolButton(parent);
        b->setText(Plain(e.label));
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(BuildPopup(e.popup, b));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        w = b;
        break;
    }
    case RibbonKind::kLarge:
    case RibbonKind::kSmall: {
        auto* b = new QToolButton(parent);
        b->setAutoRaise(true);
        if (real) b->setDefaultAction(Mirror(real, Plain(e.label), b));
        // setDefaultAction has just put the action's text on the button, in Qt's short form
        // without a trailing "...", so the label is set after it.
        b->setText(Plain(e.label));
        const bool icon = real && !real->icon().isNull();
        if (large) {
            b->setIconSize(QSize(kLargeIcon, kLargeIcon));
            b->setToolButtonStyle(icon ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
            // Room for the icon height and two lines of text, whether there is an icon or not:
            // with a font height of 15 that is 32 + 30 = 62.
            b->setMinimumHeight(kLargeIcon + 2 * b->fontMetrics().height());
        } else {
            b->setIconSize(QSize(kSmallIcon, kSmallIcon));
            b->setToolButtonStyle(icon ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        }
        w = b;
        break;
    }
    }
    Tag(w, e.id, caption, e.keyTip);
    w->setProperty("ribbonRow", e.row);
    // An element keeps the room its label needs; a category wider than the
    // window scrolls.
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return w;
}

QWidget* CRibbonBar::BuildSlider(const RibbonElement& e, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setFixedWidth(100);
    // setValue cuts a value to the range, so the range has to be set first.
    slider->setRange(e.minimum, e.maximum);
    // Every slider starts in the middle of its course until the document
    // says otherwise.
    slider->setValue(50);
    slider->setAccessibleName(Plain(e.label));
    slider->setProperty("ribbonCommand", e.id);
    auto* value = new QLabel(QString::asprintf("%d", slider->value()), box);
    // Wide enough for a sign and three digits, so the layout does not move as digits come and go.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance("-000"));
    value->setAccessibleName(Plain(e.label) + " value");
    h->addWidget(slider);
    h->addWidget(value);
    QAction* real = m_router.Action(e.id);
    const int id = e.id;
    // The value goes to the router before the trigger, so the command finds the new one.
    const auto send = [this, slider, real, id] {
        m_router.SetControlValue(id, slider->value());
        if (real) real->trigger();
    };
    // Dragging from 10 to 30 only changes the number; the command runs once, on release. Keys and
    // the wheel change the value with the slider not held down, so they send at once.
    connect(slider, &QSlider::valueChanged, box, [slider, value, send](int v) {
        value->setText(QString::asprintf("%d", v));
        if (!slider->isSliderDown()) send();
    });
    connect(slider, &QSlider::sliderReleased, box, send);
    m_router.WatchControlValues(box, [slider, value, id](int changed, int v) {
        if (changed != id) return;
        // A value that comes from the router must not go back as a command, so signals are
        // blocked. The handler above is then silent too, hence the number is written here, from
        // the slider's value because v may have been cut to the range.
        const QSignalBlocker block(slider);
        slider->setValue(v);
        value->setText(QString::asprintf("%d", slider->value()));
    });
    if (real) {
        const auto sync = [box, real] { box->setEnabled(real->isEnabled()); };
        sync();
        connect(real, &QAction::changed, box, sync);
    }
    return box;
}

QWidget* CRibbonBar::BuildGallery(const RibbonElement& e, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(2, 2, 2, 2);
    auto* h = new QHBoxLayout;
    v->addLayout(h);
    v->addWidget(new QLabel(Plain(e.label), frame), 0, Qt::AlignHCenter);
    QAction* real = m_router.Action(e.id);
    // An action group is exclusive by default, so picking one picture unmarks the last.
    auto* group = new QActionGroup(frame);
    const int id = e.id;
    for (int i = 0; i < e.items.size(); ++i) {
        auto* item = new QAction(FrameIcon(i), e.items[i], group);
        item->setCheckable(true);
        item->setToolTip(e.items[i]);
        auto* b = new QToolButton(frame);
        b->setDefaultAction(item);
        b->setIconSize(QSize(24, 24));
        b->setAccessibleName(e.items[i]);
        h->addWidget(b);
        // The value sent is the item's place in the list, counted from 0. triggered is not sent by
        // setChecked, so the update below does not run the command.
        connect(item, &QAction::triggered, this, [this, real, id, i] {
            m_router.SetControlValue(id, i);
            if (real) real->trigger();
        });
    }
    m_router.WatchControlValues(frame, [group, id](int changed, int v) {
        // The group keeps its actions in the order they were added, so v is an index into it. A
        // value outside, such as -1, leaves the present mark as it is.
        if (changed != id || v < 0 || v >= group->actions().size()) return;
        group->actions()[v]->setChecked(true);
    });
    if (real) {
        const auto sync = [frame, real] { frame->setEnabled(real->isEnabled()); };
        sync();
        connect(real, &QAction::changed, frame, sync);
    }
    return frame;
}

int CRibbonBar::CurrentCategory() const
{
    return m_tabs->currentIndex();
}

void CRibbonBar::SetCurrentCategory(int index)
{
    m_tabs->setCurrentIndex(index);
    // The tabs signal only a change, so the stack is set directly as well. Both ignore an index
    // out of range.
    m_pages->setCurrentIndex(index);
    // No tab was pressed on this path, so a minimised page has to be shown by hand.
    if (m_minimized) m_pages->show();
}

QWidget* CRibbonBar::CategoryPage(int index) const
{
    // An index out of range gives a null widget, and the cast passes the null on.
    auto* scroll = qobject_cast<QScrollArea*>(m_pages->widget(index));
    return scroll ? scroll->widget() : nullptr;
}

void CRibbonBar::SetMinimized(bool minimized)
{
    // m_minimized keeps the mode, not what is visible: a tab press can show the page while this
    // stays true.
    m_minimized = minimized;
    m_pages->setVisible(!minimized);
}

void CRibbonBar::SetRecentFiles(std::function<QStringList()> list, std::function<void(const QString&)> open)
{
    m_recentList = std::move(list);
    m_openRecent = std::move(open);
}

// Key tips ---------------------------------------------------------------

void CRibbonBar::ShowTips(const QList<Tip>& tips)
{
    HideKeyTips();
    // The labels are children of the window, so they are not clipped at the ribbon's edge.
    QWidget* top = window();
    for (Tip t : tips) {
        if (!t.target || t.text.isEmpty()) continue;
        auto* label = new QLabel(t.text.toUpper(), top);
        label->setAccessibleName("Key tip " + t.text.toUpper());
        label->setStyleSheet("QLabel { background: #ffffe0; border: 1px solid #808080; padding: 0 2px; }");
        // The label's size must be known before its place is worked out. A 12 by 16 label on a 40
        // by 24 target lands at (14, 16), centred and half over the lower edge.
        label->adjustSize();
        const QPoint at = t.target->mapTo(
            top, QPoint(t.target->width() / 2 - label->width() / 2, t.target->height() - label->height() / 2));
        label->move(at);
        label->show();
        label->raise();
        t.label = label;
        // Only tips with a label get in, so KeyTipsShown is false when nothing could be shown.
        m_tips.append(t);
    }
    m_typed.clear();
}

void CRibbonBar::ShowKeyTips()
{
    QList<Tip> tips;
    tips.append(Tip{"F", m_appButton, -1, {}});
    int n = 1;
    // Numbers count the visible buttons alone, so hiding the second one gives 2 to the one after
    // it.
    for (QAction* a : m_quick->actions())
        if (QWidget* w = m_quick->widgetForAction(a); w && !w->isHidden() && w->property("ribbonCommand").isValid())
            tips.append(Tip{QString::number(n++), w, -1, {}});
    for (int i = 0; i < m_layout.categories.size(); ++i) {
        // A tab's tip sits on its tab: the tab bar is the target, placed by
        // the tab's rectangle below.
        tips.append(Tip{m_layout.categories[i].keyTip, m_tabs, i, {}});
    }
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->parentWidget() == this && !b->property("ribbonKeyTip").toString().isEmpty())
            tips.append(Tip{b->property("ribbonKeyTip").toString(), b, -1, {}});
    ShowTips(tips);
    // Tab tips over their own tabs.
    for (const Tip& t : m_tips)
        if (t.category >= 0 && t.label) {
            // ShowTips has put these labels all at the middle of the tab bar, their common target;
            // each now moves to its own tab.
            const QRect r = m_tabs->tabRect(t.category);
            t.label->move(m_tabs->mapTo(window(), QPoint(r.center().x() - t.label->width() / 2, r.bottom() - 4)));
        }
}

void CRibbonBar::ShowElementTips(int category)
{
    SetCurrentCategory(category);
    QList<Tip> tips;
    QWidget* page = CategoryPage(category);
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const QString tip = w->property("ribbonKeyTip").toString();
        // isVisibleTo looks only at hiding between the widget and its page, so the answer does not
        // depend on the window being on screen. If no element has a tip, the list stays empty and
        // the tips end here.
        if (!tip.isEmpty() && w->property("ribbonCommand").isValid() && w->isVisibleTo(page))
            tips.append(Tip{tip, w, -1, {}});
    }
    ShowTips(tips);
}

void CRibbonBar::HideKeyTips()
{
    // A label may have died with its window, hence the test. deleteLater leaves the deletion to
    // the event loop, since this can run in the middle of handling an event.
    for (const Tip& t : m_tips)
        if (t.label) t.label->deleteLater();
    m_tips.clear();
    m_typed.clear();
}

QStringList CRibbonBar::ShownKeyTips() const
{
    QStringList out;
    for (const Tip& t : m_tips) out << t.text.toUpper();
    return out;
}

bool CRibbonBar::TypeKeyTip(const QString& key)
{
    m_typed += key.toUpper();
    bool prefix = false;
    for (const Tip& t : m_tips) {
        const QString tip = t.text.toUpper();
        // An exact match is taken at once, even if a longer tip begins with the same letters.
        if (tip == m_typed) {
            // A copy, since both ways on from here clear m_tips and would leave t dangling.
            const Tip chosen = t;
            if (chosen.category >= 0) {
                ShowElementTips(chosen.category);
                return true;
            }
            // The tips go before the click, which may open a menu or a dialog and not return for a
            // while.
            HideKeyTips();
            // A button with a menu and no default action opens it; others are clicked, which
            // triggers their action. A target deleted in the meantime reads as null and nothing
            // runs.
            if (auto* b = qobject_cast<QToolButton*>(chosen.target.data()))
                b->menu() && !b->defaultAction() ? b->showMenu() : b->click();
            else if (auto* c = qobject_cast<QAbstractButton*>(chosen.target.data()))
                c->click();
            return true;
        }
        if (tip.startsWith(m_typed)) prefix = true;
    }
    // A key that leads nowhere is taken back: with the tips "ZC" and "ZR", typing Z and then X
    // leaves "Z", and C still works.
    if (!prefix) m_typed.chop(key.size());
    return prefix;
}

bool CRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of other windows, such as dialogs, are left alone, as are all events while the ribbon
    // is hidden.
    if (!w || w->window() != window() || !isVisible()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only a bare first press arms the tips; Ctrl+Alt or a repeat does not. The press itself
        // goes on to its widget.
        if (k->key() == Qt::Key_Alt && (k->modifiers() & ~Qt::AltModifier) == 0 && !k->isAutoRepeat()) {
            m_altAlone = true;
            return false;
        }
        // Another key while Alt is down makes it a shortcut: after Alt+F the release of Alt shows
        // no tips.
        m_altAlone = false;
        if (!KeyTipsShown()) return false;
        if (k->key() == Qt::Key_Escape) {
            HideKeyTips();
            return true;
        }
        // Printable keys are swallowed even when no tip matches, or they would be typed into the
        // widget that has the focus.
        if (!k->text().isEmpty() && k->text()[0].isPrint()) {
            TypeKeyTip(k->text());
            return true;
        }
        // Arrows, function keys and the like end the tips and still do their own work.
        HideKeyTips();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Alt && m_altAlone && !k->isAutoRepeat()) {
            m_altAlone = false;
            KeyTipsShown() ? HideKeyTips() : ShowKeyTips();
            return true;
        }
        return false;
    }
    // The press is not swallowed, so it still reaches what was clicked.
    if (event->type() == QEvent::MouseButtonPress && KeyTipsShown()) HideKeyTips();
    return QWidget::eventFilter(watched, event);
}
