/*
 * Downloads a picture over HTTP and holds the caller until it is in a file or has failed.
 * TearFetchURL first tries the file already at the target, then calls Get, follows a redirect with
 * a second Get, checks the bytes and writes them. Get turns the asynchronous reply into a plain
 * call by running a nested event loop. Failures travel as CTearException to TearFetchURL, which
 * turns them into m_errorCode and m_error.
 */
#include "framework/ui/TearSession.h"

#include "framework/core/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// The host test turns away an address such as "http:picture.png", which has a web scheme but names
// no server.
bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

} // namespace

CTearSession::CTearSession() = default;

int CTearSession::Get(const QUrl& url, QByteArray& body, QUrl& location, const QDeadlineTimer& deadline)
{
    QNetworkRequest request(url);
    // Redirects are followed here, once, and only to another web address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/*");
    request.setHeader(QNetworkRequest::UserAgentHeader, "MFC_Tear_Sample");
    QNetworkReply* reply = m_manager.get(request);
    bool tooBig = false, timedOut = false;
    body.clear();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Tested before the bytes are taken, so body stays within m_maxBytes. abort() makes the
        // reply finish, which ends the loop.
        if (body.size() + reply->bytesAvailable() > m_maxBytes) {
            tooBig = true;
            reply->abort();
            return;
        }
        body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // One deadline for the whole fetch, its redirect included.
    timer.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
    // The window stays painted; the user's clicks wait for the answer.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // Bytes may still wait in the reply once it has finished, so the rest is read here under the
    // same limit.
    if (!tooBig && !timedOut && reply->error() == QNetworkReply::NoError) {
        if (body.size() + reply->bytesAvailable() > m_maxBytes)
            tooBig = true;
        else
            body += reply->readAll();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray redirect = reply->rawHeader("Location").trimmed();
    const QString networkError = reply->errorString();
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    // The two flags are tested before the network error, because abort() itself leaves an error
    // that would hide the real reason.
    if (tooBig) throw CTearException(3, "the picture is larger than " + QString::fromStdString(SizeText(m_maxBytes)));
    if (timedOut) throw CTearException(3, QString("no answer within %1 seconds").arg(m_timeoutMs / 1000.0));
    if (status == 401) throw CTearException(1, "the server asks for a password");
    if (status == 301 || status == 302 || status == 303) {
        // The new address may be relative to the one asked for.
        location = redirect.isEmpty() ? QUrl() : url.resolved(QUrl(QString::fromUtf8(redirect)));
        return status;
    }
    // Status 0 means that no HTTP answer came. A 404 sets a network error too, but passes through
    // so that TearFetchURL can report its number.
    if (status == 0 && error != QNetworkReply::NoError) throw CTearException(3, networkError);
    // A connection closed early leaves a picture cut short.
    if (status == 200 && length.isValid() && body.size() < length.toLongLong())
        throw CTearException(3,
                             QString("the server sent %1 of its %2 bytes").arg(body.size()).arg(length.toLongLong()));
    return status;
}

bool CTearSession::TearFetchURL(const QString& address, const QString& target, const Check& accept)
{
    m_resultPath.clear();
    m_error.clear();
    m_errorCode = 0;
    auto acceptable = [&](const QByteArray& bytes) { return !bytes.isEmpty() && (!accept || accept(bytes)); };
    // A file from an earlier fetch spares the network when accept still takes it; one that is too
    // large, empty or unreadable is fetched anew, and a symbolic link is not taken as a kept file.
    if (QFileInfo(target).isFile() && !QFileInfo(target).isSymLink()) {
        QFile kept(target);
        if (kept.size() <= m_maxBytes && kept.open(QIODevice::ReadOnly) && acceptable(kept.readAll())) {
            m_resultPath = target;
            return true;
        }
    }
    try {
        QUrl url(address, QUrl::StrictMode);
        if (!IsWebUrl(url)) throw CTearException(1, "it is not an http or https address");
        QByteArray body;
        QUrl location;
        const QDeadlineTimer deadline(m_timeoutMs);
        int status = Get(url, body, location, deadline);
        if (status == 301 || status == 302 || status == 303) {
            if (!IsWebUrl(location)) throw CTearException(2, "the server sent it to an address that is not http(s)");
            // location is both the address and the output here: Get copies the address into its
            // request first and resolves a further redirect before assigning it. The deadline is
            // shared, so if the first request took 20 of 30 seconds, 10 are left.
            status = Get(location, body, location, deadline);
            if (status == 301 || status == 302 || status == 303)
                throw CTearException(2, "the server redirected it more than once");
        }
        if (status != 200) throw CTearException(2, QString("the server answered %1").arg(status));
        if (!acceptable(body)) throw CTearException(3, "what the server sent is not a picture this program reads");
        // A folder that cannot be made shows up as a failed open below.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile file(target);
        // Until commit() the bytes stay in a temporary file, so a short write leaves an earlier
        // target as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
            throw CTearException(3, "cannot write " + target);
    } catch (const CTearException& e) {
        m_errorCode = e.m_code;
        m_error = e.m_text;
        return false;
    }
    m_resultPath = target;
    return true;
}
