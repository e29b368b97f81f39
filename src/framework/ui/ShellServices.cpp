/*
 * Decides whether a target may be handed to the desktop, and hands it over. CheckOpenTarget sorts
 * the target into open, ask or refuse; Open acts on that answer, turns the target into a URL and
 * gives it to xdg-open on Linux or to QDesktopServices elsewhere. On Linux, success means that the
 * opener was started; a later complaint arrives through a timer. MoveFileToTrash stands apart from
 * this path.
 */
#include "framework/ui/ShellServices.h"

#include "framework/core/Prompt.h"
#include "framework/ui/QtStrings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Documents and pictures the program hands on to their viewers.
const QStringList kOpenedKinds = {"pdf",  "ps",  "jpg", "jpeg", "png",  "gif", "tif", "tiff", "bmp", "xml",
                                  "html", "htm", "txt", "mid",  "midi", "abc", "tab", "wav",  "svg", "zip"};

} // namespace

// A target without a scheme is taken as a file path. An existing "Song.PDF" that is not executable
// has the suffix "pdf" and opens at once, the same file named "song.doc" is asked about, and a
// folder or a missing file is refused.
OpenCheck CheckOpenTarget(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // One letter is a Windows drive, not a scheme.
    if (url.isValid() && scheme.size() > 1) {
        // A mail, file-share or script address could hand a local file or a
        // command to another program: web addresses only.
        if (scheme == "http" || scheme == "https") return OpenCheck::kOpen;
        if (scheme != "file") return OpenCheck::kRefuse;
    }
    const QFileInfo info(scheme == "file" ? url.toLocalFile() : target);
    if (!info.exists() || !info.isFile() || info.isExecutable()) return OpenCheck::kRefuse;
    return kOpenedKinds.contains(info.suffix().toLower()) ? OpenCheck::kOpen : OpenCheck::kAsk;
}

bool QtShell::Open(const CString& target)
{
    const QString t = ToQString(target);
    switch (CheckOpenTarget(t)) {
    case OpenCheck::kRefuse:
        ShowMessage(CString("Cannot open ") + target + ": it is not a web address or a document file.");
        return false;
    case OpenCheck::kAsk:
        if (ShowMessage(CString("Open ") + target + " with the program the desktop keeps for it?", CString(),
                        kPromptYesNo) != kAnswerYes)
            return false;
        break;
    case OpenCheck::kOpen: break;
    }
    const QUrl url(t, QUrl::StrictMode);
    // Anything but a web address becomes a file URL with an absolute path, so a relative name is
    // resolved here against the program's current folder.
    const QUrl opened =
        url.isValid() && url.scheme().size() > 1 && url.scheme().toLower() != "file"
            ? url
            : QUrl::fromLocalFile(
                  QFileInfo(url.scheme().toLower() == "file" ? url.toLocalFile() : t).absoluteFilePath());
#ifdef Q_OS_LINUX
    return OpenWithDesktopOpener(opened, target);
#else
    if (QDesktopServices::openUrl(opened)) return true;
    ShowMessage(CString("Cannot open ") + target + ": no program is set to open it.");
    return false;
#endif
}

bool QtShell::OpenWithDesktopOpener(const QUrl& url, const CString& target)
{
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        ShowMessage(CString("Cannot open ") + target + ": the desktop's opener (xdg-open) is not installed.");
        return false;
    }
    // What the opener has to say goes to the user, not to a terminal: it
    // is read once it had the time to fail.
    static int started = 0;
    // Process id and counter together keep two openers from writing into one log: the second
    // launch of process 70 ends in "70-2.log".
    const QString log = QDir::temp().filePath(
        QString("corvintab-open-%1-%2.log").arg(QCoreApplication::applicationPid()).arg(++started));
    QProcess process;
    process.setProgram(opener);
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(log);
    // Started detached, the opener goes on running after the local QProcess object is gone.
    if (!process.startDetached()) {
        QFile::remove(log);
        ShowMessage(CString("Cannot open ") + target + ": the desktop's opener (xdg-open) cannot be started.");
        return false;
    }
    // log and target are captured by value because the timer fires after this function has
    // returned. An empty log means no complaint and so no message.
    QTimer::singleShot(kOpenerCheckMs, [log, target] {
        QFile file(log);
        QString first;
        if (file.open(QIODevice::ReadOnly)) first = QString::fromUtf8(file.readLine()).trimmed();
        file.close();
        QFile::remove(log);
        if (!first.isEmpty()) ShowMessage(CString("Cannot open ") + target + ": " + ToCString(first));
    });
    return true;
}

bool MoveFileToTrash(const QString& path)
{
    // exists() follows a link, so a link whose target is gone needs the second test to be moved as
    // well.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return false;
    return QFile::moveToTrash(path);
}
