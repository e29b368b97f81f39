// Pictures of web links: fetched into the picture cache and checked to be
// pictures before anything shows them; other addresses go to the desktop.
#include "shell/CorvinTabApp.h"

#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/TearSession.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "shell/MainFrame.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QUrl>

namespace {

bool DecodesAsPicture(const QByteArray& bytes)
{
    PLAnyPicDecoder decoder;
    PLWinBmp bmp;
    try {
        decoder.MakeBmpFromMemory(reinterpret_cast<const BYTE*>(bytes.constData()), size_t(bytes.size()), &bmp);
    } catch (const PLTextException&) {
        return false;
    }
    return bmp.GetWidth() > 0 && bmp.GetHeight() > 0;
}

} // namespace

QString CCorvinTabApp::PictureCachePath(const QString& url) const
{
    // Named from the whole address: two sites' "p1.jpg" are two pictures.
    const QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    const QString hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return m_pictureCacheFolder + "/" + hash + (suffix.isEmpty() ? QString() : "." + suffix);
}

bool CCorvinTabApp::OpenURLDocument(QString& url, const QString& target, bool openOthers)
{
    if (!IsPictureFile(ToCString(url.right(4)))) {
        if (!openOthers) Shell().Open(ToCString(url));
        return false;
    }
    CTearSession session;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool fetched = session.TearFetchURL(url, target, DecodesAsPicture);
    QApplication::restoreOverrideCursor();
    if (!fetched) ShowMessage(ToCString("Cannot fetch the picture " + url + ": " + session.m_error + "."));
    url = session.m_resultPath;
    return !url.isEmpty();
}

CString CCorvinTabApp::LocalCopy(const CString& link, bool fetch)
{
    QString url = ToQString(link);
    const QString target = PictureCachePath(url);
    // A copy is only ever written whole and checked, so one that is there serves.
    if (!fetch) return QFileInfo(target).size() > 0 ? ToCString(target) : CString();
    return OpenURLDocument(url, target, false) ? ToCString(url) : CString();
}
