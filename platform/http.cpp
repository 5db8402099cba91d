#include "platform/http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace http {

namespace {

QNetworkAccessManager& manager()
{
    // Lives as long as the application object it belongs to.
    static QNetworkAccessManager* shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

// Our own words for what went wrong: the toolkit's texts name the URL.
std::string describe(QNetworkReply::NetworkError error, bool timedOut)
{
    if (timedOut) {
        return "the web server did not answer in time";
    }
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return "the web server refused the connection";
    case QNetworkReply::RemoteHostClosedError: return "the web server closed the connection";
    case QNetworkReply::HostNotFoundError: return "the web server's host was not found";
    case QNetworkReply::TimeoutError: return "the web server did not answer in time";
    case QNetworkReply::SslHandshakeFailedError: return "the secure connection to the web server failed";
    case QNetworkReply::ProtocolUnknownError: return "the web address is not an http or https address";
    default: return "the web request failed (network error " + std::to_string(static_cast<int>(error)) + ")";
    }
}

constexpr qint64 kBodyKept = 16 * 1024;

// The status of the reply once its header is in.
std::optional<int> statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

// The status once the reply that counts has its header in: a redirect the
// toolkit is about to follow is not it, the reply to the address it leads
// to is. Its header comes before the toolkit marks it as followed; one it
// does not follow ends the reply, which ends the wait as well.
std::optional<int> finalStatusOf(const QNetworkReply& reply)
{
    const std::optional<int> status = statusOf(reply);
    const bool redirect = status && *status / 100 == 3 && reply.hasRawHeader("Location");
    return redirect && !reply.isFinished() ? std::nullopt : status;
}

bool webAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == "http" || url.scheme() == "https");
}

}  // namespace

Result get(const std::string& url, std::chrono::milliseconds timeout)
{
    if (QCoreApplication::instance() == nullptr) {
        return {0, "the event loop has not been set up"};
    }
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (!webAddress(target)) {
        return {0, "the web address is not a valid http or https address"};
    }
    QNetworkReply* reply = manager().get(QNetworkRequest(target));
    // The body is never read: the toolkit keeps no more of it than this
    // before it stops taking more from the server.
    reply->setReadBufferSize(kBodyKept);
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &wait, [&] {
        if (finalStatusOf(*reply)) {
            wait.quit();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &wait, [&] {
        timedOut = true;
        wait.quit();
    });
    deadline.start(timeout);
    if (!reply->isFinished() && !finalStatusOf(*reply)) {
        wait.exec();
    }
    deadline.stop();
    const std::optional<int> status = statusOf(*reply);
    Result result;
    if (status && !timedOut) {
        result.status = *status;
    } else {
        result.error = describe(reply->error(), timedOut);
    }
    // Whatever else the server sends, it sends to nobody.
    reply->abort();
    reply->deleteLater();
    return result;
}

}  // namespace http
