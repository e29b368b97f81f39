/*
 * Finds or creates places on disk through Qt, reporting failure as an empty string or false.
 */
#include "framework/ui/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace Folders {

QString Documents()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty()) d = QDir::homePath();
    return d;
}

QString Program()
{
    QString d = QCoreApplication::applicationDirPath();
    if (!d.endsWith('/')) d += '/';
    return d;
}

bool Ensure(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

QString CreateTempFile(const QString& prefix)
{
    QTemporaryFile f(QDir::tempPath() + '/' + prefix + "XXXXXX");
    // Otherwise the destructor of f would delete the file on return, leaving the caller a path to
    // nothing.
    f.setAutoRemove(false);
    if (!f.open()) return QString();
    return f.fileName();
}

} // namespace Folders
