#pragma once
// Fetching a picture named by a web address into a local file: http and
// https only, one redirect at most, a limit on the size and one deadline for
// the whole fetch, a body shorter than its stated length refused, and
// the bytes kept only when the server answered 200 and the caller's check
// accepts them. The file is written whole or not at all.
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QString>

#include <functional>

class QByteArray;

// Why a fetch failed: 1 an address that is not http(s) or a refused
// password, 2 a failed redirect or an answer other than 200, 3 anything else
// (network, size, time, the check, the file).
class CTearException {
public:
    CTearException(int code, QString text) : m_code(code), m_text(std::move(text)) {}
    int m_code;
    QString m_text;
};

class CTearSession {
public:
    static constexpr qint64 kMaxBytes = qint64(64) << 20;
    static constexpr int kTimeoutMs = 30000;
    using Check = std::function<bool(const QByteArray& bytes)>;

    CTearSession();

    // Fetches url into target; a target already there that passes accept is
    // taken as it is. True with m_resultPath set to target; false with
    // m_resultPath empty and m_error saying why.
    bool TearFetchURL(const QString& url, const QString& target, const Check& accept);

    QString m_resultPath;
    QString m_error;
    int m_errorCode = 0;
    qint64 m_maxBytes = kMaxBytes;
    int m_timeoutMs = kTimeoutMs;

private:
    // One GET ended by deadline; the status code, the body in body, the
    // redirect target in location.
    int Get(const QUrl& url, QByteArray& body, QUrl& location, const QDeadlineTimer& deadline);

    QNetworkAccessManager m_manager;
};
