#include "platform/http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace http {

namespace {

using Clock = std::chrono::steady_clock;

// The most of a reply's header read: past it the reply is no reply to
// wait for, however long the server goes on.
constexpr qsizetype kMostHeader = 16 * 1024;
// Redirects followed before the one reached counts as the reply.
constexpr int kMostRedirects = 50;

constexpr const char* kTimedOut = "the web server did not answer in time";

// Our own words for what went wrong: the toolkit's texts name the host.
std::string describe(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return "the web server refused the connection";
    case QAbstractSocket::RemoteHostClosedError: return "the web server closed the connection";
    case QAbstractSocket::HostNotFoundError: return "the web server's host was not found";
    case QAbstractSocket::SocketTimeoutError: return kTimedOut;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return "the secure connection to the web server failed";
    default: return "the web request failed (network error " + std::to_string(static_cast<int>(error)) + ")";
    }
}

// What is wrong with a certificate the handshake refused, in the order a
// message names them.
enum class CertificateProblem { selfSigned, notTrusted, expired, notYetValid, otherHost, refused };

struct CertificateProblemText {
    CertificateProblem problem;
    const char* text;
};

constexpr CertificateProblemText kCertificateProblemTexts[] = {
    {CertificateProblem::selfSigned, "is not trusted (it is self-signed)"},
    {CertificateProblem::notTrusted, "is not trusted"},
    {CertificateProblem::expired, "has expired"},
    {CertificateProblem::notYetValid, "is not valid yet"},
    {CertificateProblem::otherHost, "was issued for another host name"},
    {CertificateProblem::refused, "was refused"},
};

struct CertificateErrorKind {
    QSslError::SslError error;
    CertificateProblem problem;
};

// The errors that say what a person or an administrator can act on; any
// other error refuses the certificate without saying why.
constexpr CertificateErrorKind kCertificateErrorKinds[] = {
    {QSslError::SelfSignedCertificate, CertificateProblem::selfSigned},
    {QSslError::SelfSignedCertificateInChain, CertificateProblem::notTrusted},
    {QSslError::UnableToGetIssuerCertificate, CertificateProblem::notTrusted},
    {QSslError::UnableToGetLocalIssuerCertificate, CertificateProblem::notTrusted},
    {QSslError::UnableToVerifyFirstCertificate, CertificateProblem::notTrusted},
    {QSslError::InvalidCaCertificate, CertificateProblem::notTrusted},
    {QSslError::CertificateUntrusted, CertificateProblem::notTrusted},
    {QSslError::CertificateExpired, CertificateProblem::expired},
    {QSslError::CertificateNotYetValid, CertificateProblem::notYetValid},
    {QSslError::HostNameMismatch, CertificateProblem::otherHost},
};

CertificateProblem problemOf(QSslError::SslError error)
{
    for (const CertificateErrorKind& kind : kCertificateErrorKinds) {
        if (kind.error == error) {
            return kind.problem;
        }
    }
    return CertificateProblem::refused;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

// Why the handshake refused the server's certificate: each problem once,
// a self-signed certificate's distrust not named twice.
std::string certificateRefused(const QList<QSslError>& errors)
{
    std::set<CertificateProblem> problems;
    for (const QSslError& error : errors) {
        problems.insert(problemOf(error.error()));
    }
    if (problems.contains(CertificateProblem::selfSigned)) {
        problems.erase(CertificateProblem::notTrusted);
    }
    std::vector<std::string> texts;
    for (const CertificateProblemText& row : kCertificateProblemTexts) {
        if (problems.contains(row.problem)) {
            texts.emplace_back(row.text);
        }
    }
    return describe(QAbstractSocket::SslHandshakeFailedError) + ": the server's certificate " + listed(texts);
}

bool webAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == "http" || url.scheme() == "https");
}

bool secure(const QUrl& url) { return url.scheme() == "https"; }

// What one request came to: the reply's status and the address a redirect
// leads to, or why no reply came.
struct Answer {
    int status = 0;
    QUrl redirect;
    std::string error;
};

// The request as an ordinary client sends it, asking the server to close
// the connection after its reply.
QByteArray requestFor(const QUrl& url, const std::string& userAgent)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) {
        target = "/";
    }
    const int defaultPort = secure(url) ? 443 : 80;
    QByteArray host = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath |
                                    QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemovePort);
    host = host.mid(host.startsWith("//") ? 2 : 0);
    if (url.port(defaultPort) != defaultPort) {
        host += ":" + QByteArray::number(url.port());
    }
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + QByteArray::fromStdString(userAgent) +
           "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

// The status of a status line ("HTTP/1.1 200 OK"); none when it is none.
std::optional<int> statusOf(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray code = space < 0 ? QByteArray() : line.mid(space + 1, 3);
    bool number = false;
    const int status = code.toInt(&number);
    const bool digits =
        code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    return line.startsWith("HTTP/") && number && digits ? std::optional<int>(status) : std::nullopt;
}

// The reply whose whole header is `header`: its status, and for a
// redirect the address its Location names, relative to `url`.
Answer answerOf(const QUrl& url, const QByteArray& header)
{
    const QList<QByteArray> lines = header.split('\n');
    const std::optional<int> status = statusOf(lines.front().trimmed());
    if (!status) {
        return {0, {}, "the web server's reply is not an HTTP reply"};
    }
    Answer answer{*status, {}, ""};
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (*status / 100 == 3 && colon > 0 && line.left(colon).trimmed().toLower() == "location") {
            answer.redirect = url.resolved(QUrl::fromEncoded(line.mid(colon + 1).trimmed()));
        }
    }
    return answer;
}

// Where the header ends: at its blank line, which some servers end with
// bare line feeds.
std::optional<qsizetype> headerEnd(const QByteArray& header)
{
    const qsizetype crlf = header.indexOf("\r\n\r\n");
    const qsizetype lf = header.indexOf("\n\n");
    if (crlf < 0 || lf < 0) {
        return crlf < 0 && lf < 0 ? std::nullopt : std::optional<qsizetype>(std::max(crlf, lf));
    }
    return std::min(crlf, lf);
}

// One GET of `url`, its reply's header read in blocks up to kMostHeader,
// waited for in the event loop until `until`. The connection is let go of
// as soon as the header is in.
Answer requestOnce(const QUrl& url, Clock::time_point until, const std::string& userAgent)
{
    const std::unique_ptr<QTcpSocket> socket =
        secure(url) ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    // The toolkit takes no more off the connection than the header may
    // hold; the rest waits in the system, costing nothing.
    socket->setReadBufferSize(kMostHeader);
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    QByteArray header;
    std::optional<Answer> answer;
    const auto end = [&](Answer reached) {
        if (!answer) {
            answer = std::move(reached);
            wait.quit();
        }
    };
    const auto send = [&] { socket->write(requestFor(url, userAgent)); };
    QObject::connect(socket.get(), &QAbstractSocket::readyRead, &wait, [&] {
        while (!answer && socket->bytesAvailable() > 0) {
            header += socket->read(kMostHeader - header.size());
            if (const std::optional<qsizetype> ends = headerEnd(header)) {
                end(answerOf(url, header.left(*ends)));
            } else if (header.size() >= kMostHeader) {
                end({0, {}, "the web server's reply header is longer than 16 KB"});
            }
        }
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &wait,
                     [&](QAbstractSocket::SocketError error) { end({0, {}, describe(error)}); });
    QObject::connect(&deadline, &QTimer::timeout, &wait, [&] { end({0, {}, kTimedOut}); });
    if (auto* encrypted = qobject_cast<QSslSocket*>(socket.get())) {
        if (!QSslSocket::supportsSsl()) {
            return {0, {}, describe(QAbstractSocket::SslInternalError)};
        }
        QObject::connect(encrypted, &QSslSocket::encrypted, &wait, send);
        QObject::connect(encrypted, &QSslSocket::sslErrors, &wait,
                         [&](const QList<QSslError>& errors) { end({0, {}, certificateRefused(errors)}); });
        encrypted->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &wait, send);
        socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    deadline.start(std::max(left, std::chrono::milliseconds(0)));
    if (!answer) {
        wait.exec();
    }
    // Whatever else the server sends, it sends to nobody.
    socket->abort();
    // The program ending stops every loop, this one too, before any answer.
    return answer.value_or(Answer{0, {}, "the request was cut short as the program ends"});
}

// A redirect is followed unless it leads from a secure address to a plain
// one, which would send what the address holds unprotected.
bool follows(const QUrl& from, const Answer& answer)
{
    return answer.error.empty() && answer.redirect.isValid() && webAddress(answer.redirect) &&
           !(secure(from) && !secure(answer.redirect));
}

}  // namespace

Result get(const std::string& url, std::chrono::milliseconds timeout, const std::string& userAgent)
{
    if (QCoreApplication::instance() == nullptr) {
        return {0, "the event loop has not been set up"};
    }
    QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (!webAddress(target)) {
        return {0, "the web address is not a valid http or https address"};
    }
    const Clock::time_point until = Clock::now() + timeout;
    Answer answer = requestOnce(target, until, userAgent);
    for (int redirects = 0; redirects < kMostRedirects && follows(target, answer); ++redirects) {
        target = answer.redirect;
        answer = requestOnce(target, until, userAgent);
    }
    return {answer.error.empty() ? answer.status : 0, answer.error};
}

}  // namespace http
