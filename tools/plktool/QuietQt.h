#pragma once
// Qt's notes about the session (runtime folders, platform plugins) would
// break the tool's one line of error: only its critical messages pass.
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

} // namespace plktool
