#pragma once
// The ribbon over Qt Widgets: the application button with its menu, the
// quick access bar, a tab of categories with the tab row's buttons beside
// it, and one page of panels per category. Every element runs its command
// through the router's one action for that id and shows that action's
// enabled and checked states; key tips show on Alt.
#include "framework/ui/RibbonLayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CommandRouter;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;

// Gives the button a toolbar shows for buttons that do not fit its name.
void NameToolBarExtension(QToolBar* bar);

class CRibbonBar : public QWidget {
public:
    CRibbonBar(CommandRouter& router, const RibbonLayout& layout, QWidget* parent = nullptr);
    ~CRibbonBar() override;

    const RibbonLayout& Layout() const { return m_layout; }
    QToolButton* ApplicationButton() const { return m_appButton; }
    QMenu* ApplicationMenu() const { return m_appMenu; }
    QToolBar* QuickAccessBar() const { return m_quick; }
    QTabBar* Tabs() const { return m_tabs; }

    int CurrentCategory() const;
    void SetCurrentCategory(int index);
    // The page of category index (its panels are the page's children).
    QWidget* CategoryPage(int index) const;

    // Minimised: only the tabs show; a click on a tab shows its page again.
    void SetMinimized(bool minimized);
    bool IsMinimized() const { return m_minimized; }

    // The recent documents the application menu lists, and what opening one does.
    void SetRecentFiles(std::function<QStringList()> list, std::function<void(const QString&)> open);

    // Shows the key tips of the category tabs, the application button, the
    // quick access bar and the tab row; typing a tip selects or runs what it
    // names; Escape leaves.
    void ShowKeyTips();
    void HideKeyTips();
    bool KeyTipsShown() const { return !m_tips.isEmpty(); }
    // The key tips shown now, as text.
    QStringList ShownKeyTips() const;

    // Whether a quick access bar button of command id shows; the choice is
    // kept in the profile.
    void SetQuickButtonShown(int id, bool shown);
    bool IsQuickButtonShown(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tip {
        QString text;
        QPointer<QWidget> target;
        int category = -1; // a tab's tip: the category it selects
        QPointer<QLabel> label;
    };
    void BuildApplicationMenu();
    void BuildQuickAccessBar();
    QWidget* BuildCategory(const RibbonCategory& category);
    QWidget* BuildPanel(const RibbonPanel& panel);
    QWidget* BuildElement(const RibbonElement& e, QWidget* parent, bool large);
    QWidget* BuildSlider(const RibbonElement& e, QWidget* parent);
    QWidget* BuildGallery(const RibbonElement& e, QWidget* parent);
    QMenu* BuildPopup(const QString& name, QWidget* parent);
    QToolButton* BuildTabRowButton(const RibbonElement& e);
    void ShowTips(const QList<Tip>& tips);
    void ShowElementTips(int category);
    bool TypeKeyTip(const QString& key);

    CommandRouter& m_router;
    RibbonLayout m_layout;
    QToolButton* m_appButton = nullptr;
    QMenu* m_appMenu = nullptr;
    QToolBar* m_quick = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    bool m_minimized = false;
    std::function<QStringList()> m_recentList;
    std::function<void(const QString&)> m_openRecent;
    QList<Tip> m_tips;
    QString m_typed;
    bool m_altAlone = false;
};
