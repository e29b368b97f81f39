#pragma once
// The splash window: the program's picture centred over the main window for
// four seconds or until the first key or mouse press, which it takes.
#include <QWidget>

class CSplashWnd : public QWidget {
public:
    static constexpr int kShowMs = 4000;

    // The command line's splash switch.
    static void SetEnabled(bool on);
    static bool IsEnabled();
    // Shows the one splash window when the switch is on and none exists yet.
    static void ShowSplashScreen(QWidget* parent);
    static CSplashWnd* Current();
    // Hides and deletes the splash window.
    static void HideSplashScreen();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit CSplashWnd(QWidget* owner);
    ~CSplashWnd() override;
    QWidget* m_owner;
};
