#pragma once
// Classic toolbars the user customises (which buttons show, text labels,
// icon size), floats in a window of their own and docks again; the state is
// kept in the profile under "Settings", value "ToolBarEx%d", numbered in the
// order the toolbars are constructed.
#include <QDialog>
#include <QPointer>
#include <QToolBar>

#include <functional>

class CommandRouter;
class QComboBox;
class QLabel;
class QListWidget;
class QMainWindow;
class CFloatToolbarDlg;

class CToolBarEx : public QToolBar {
public:
    // One button the toolbar can show (id 0: a separator).
    struct ButtonInfo {
        int id = 0;
        bool shownByDefault = true;
    };
    enum TextOption { kShowTextLabels = 0, kSelectiveTextOnRight = 1, kNoTextLabels = 2 };
    enum IconOption { kSmallIcons = 0, kLargeIcons = 1 };
    static constexpr QSize kSmallIconSize{16, 15}, kLargeIconSize{24, 24};

    CToolBarEx(const QString& caption, CommandRouter& router, QWidget* parent = nullptr);
    ~CToolBarEx() override;

    // The profile value this toolbar's state is kept under, "ToolBarEx1" for
    // the first toolbar constructed.
    QString ProfileValueName() const { return m_valueName; }
    // Numbers the next toolbar 1 again, as a new process would: for a second
    // main window in one process.
    static void StartNumberingAgain();

    // The buttons it can show; the default ones show.
    void SetButtons(const QList<ButtonInfo>& buttons);
    const QList<ButtonInfo>& Buttons() const { return m_buttons; }
    // A widget of its own instead of the plain button for command id (a
    // drop-down, a combo box); made whenever that button is shown.
    using WidgetFactory = std::function<QWidget*(int id, QWidget* parent)>;
    void SetWidgetFactory(WidgetFactory factory) { m_factory = std::move(factory); }
    // The commands shown, in order, 0 for a separator.
    QList<int> ShownButtons() const;
    void SetShownButtons(const QList<int>& ids);
    // The widget that shows command id, or null.
    QWidget* ButtonWidget(int id) const;

    void SetTextOptions(int option);
    int TextOptions() const { return m_textOption; }
    void SetIconOptions(int option);
    int IconOptions() const { return m_iconOption; }
    // The default buttons, no text labels, small icons.
    void Reset();

    // Header (icon option, text option, each int32) and one int32 command id
    // per shown button.
    QByteArray SaveState() const;
    bool RestoreState(const QByteArray& state);
    void SaveToProfile() const;
    bool RestoreFromProfile();

    // Runs the Customize dialog; the state is saved when it closes.
    void Customize();

    // Floating in a window of its own at a screen point; docked again in
    // the main window it belongs to.
    void FloatAt(const QPoint& screen);
    void Dock();
    bool IsFloatingWindow() const { return m_float != nullptr; }
    CFloatToolbarDlg* FloatingWindow() const { return m_float; }
    // The main window that docks it.
    void SetHost(QMainWindow* host) { m_host = host; }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void Rebuild();
    void ApplyStyle();

    CommandRouter& m_router;
    QString m_valueName;
    QList<ButtonInfo> m_buttons;
    QList<int> m_shown; // indexes of m_buttons
    WidgetFactory m_factory;
    int m_textOption = -1;
    int m_iconOption = -1;
    QPointer<QMainWindow> m_host;
    CFloatToolbarDlg* m_float = nullptr;
    friend class CCustomizeDialog;
    friend class CFloatToolbarDlg;
};

// The Customize dialog of one toolbar: the buttons it can show (checked when
// shown, in their order), the text and icon options, Reset.
class CCustomizeDialog : public QDialog {
public:
    explicit CCustomizeDialog(CToolBarEx& toolbar, QWidget* parent = nullptr);
    int ChosenIconOption() const { return m_icon; }
    QListWidget* ButtonList() const { return m_list; }
    QComboBox* TextCombo() const { return m_textCombo; }
    QComboBox* IconCombo() const { return m_iconCombo; }

private:
    void Fill();
    void ApplyList();
    void Move(int by);

    CToolBarEx& m_toolbar;
    QListWidget* m_list = nullptr;
    QComboBox* m_textCombo = nullptr;
    QComboBox* m_iconCombo = nullptr;
    int m_icon = -1;
    bool m_filling = false;
};

// The window a torn-off toolbar floats in: a caption "Toolbar" to drag it
// by (a double click or a drop over the main window's bars docks it) and a
// close button that hides the toolbar and docks it again.
class CFloatToolbarDlg : public QWidget {
public:
    explicit CFloatToolbarDlg(CToolBarEx& toolbar);
    ~CFloatToolbarDlg() override;
    QLabel* Caption() const { return m_caption; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CToolBarEx& m_toolbar;
    QLabel* m_caption = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_docking = false;
    bool m_toolbarGone = false; // the toolbar was destroyed first
    friend class CToolBarEx;
};
