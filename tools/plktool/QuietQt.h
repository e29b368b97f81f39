#pragma once
// Qt's notes about the session (runtime folders, platform plugins) would
// break the tool's one line of error: only its critical messages pass.
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace plktool {

inline void QuietQt()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
}

// Text layout and drawing need a GUI application; no window is ever shown.
inline void EnsureGuiApp()
{
    if (QGuiApplication::instance()) return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietQt();
    static int argc = 1;
    static char name[] = "plktool";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's caches that drawing creates are gone by the time a
    // static application would be.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace plktool
