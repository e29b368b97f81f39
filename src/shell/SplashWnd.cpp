/*
 * Puts up a start window that needs no owner to manage it. ShowSplashScreen makes the single
 * instance held in g_splash, provided SetEnabled(true) was called first. From then on the window's
 * timer and its filter on the application both lead to HideSplashScreen, and whichever comes first
 * wins, as the pointer is cleared there and a later call finds nothing to do. Closing also deletes
 * the window.
 */
#include "shell/SplashWnd.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
bool g_enabled = false;
CSplashWnd* g_splash = nullptr;
} // namespace

void CSplashWnd::SetEnabled(bool on)
{
    g_enabled = on;
}
bool CSplashWnd::IsEnabled()
{
    return g_enabled;
}
CSplashWnd* CSplashWnd::Current()
{
    return g_splash;
}

CSplashWnd::CSplashWnd(QWidget* owner)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 240);
    const QRect area = owner ? owner->frameGeometry() : QApplication::primaryScreen()->availableGeometry();
    // Centres by midpoints: an owner frame of 1000 by 800 at the origin gives (499, 399) - (209,
    // 119) = (290, 280).
    move(area.center() - rect().center());
    // The application sees every message here first.
    qApp->installEventFilter(this);
    QTimer::singleShot(kShowMs, this, [] { HideSplashScreen(); });
}

CSplashWnd::~CSplashWnd()
{
    qApp->removeEventFilter(this);
    if (g_splash == this) g_splash = nullptr;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent)
{
    // Shown at most once a run.
    static bool shown = false;
    if (!g_enabled || g_splash || shown) return;
    shown = true;
    g_splash = new CSplashWnd(parent);
    g_splash->show();
    g_splash->update();
}

void CSplashWnd::HideSplashScreen()
{
    if (!g_splash) return;
    CSplashWnd* s = g_splash;
    // Cleared before close(), so that a call arriving while the window closes returns at once.
    g_splash = nullptr;
    qApp->removeEventFilter(s);
    s->close();
    if (s->m_owner) s->m_owner->update();
}

bool CSplashWnd::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: HideSplashScreen(); return true; // the press only hides the splash
    default: return false;
    }
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(245, 240, 228));
    p.setPen(QColor(90, 60, 30));
    // One pixel less each way, since the outline would otherwise fall outside the right and bottom
    // edges.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPointSize(20);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 40, 0, -100), Qt::AlignCenter, "Corvin Tablature Composer");
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 120, 0, -40), Qt::AlignCenter, "Version 9.7.5.4");
}
