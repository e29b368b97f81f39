#include "framework/ui/ShellServices.h"

#include "framework/core/Prompt.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Documents and pictures the program hands on to their viewers.
const QStringList kOpenedKinds = {"pdf",  "ps",  "jpg", "jpeg", "png",  "gif", "tif", "tiff", "bmp", "xml",
                                  "html", "htm", "txt", "mid",  "midi", "abc", "tab", "wav",  "svg", "zip"};

} // namespace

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
    const QString t = QString::fromStdString(target.ToUtf8());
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
    if (url.isValid() && url.scheme().size() > 1 && url.scheme().toLower() != "file")
        return QDesktopServices::openUrl(url);
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFileInfo(url.scheme().toLower() == "file" ? url.toLocalFile() : t).absoluteFilePath()));
}

bool MoveFileToTrash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return false;
    return QFile::moveToTrash(path);
}
