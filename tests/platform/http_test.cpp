// Web requests against local servers: one that never stops sending, whose
// reply the request reads only as far as what tells it that a reply came,
// or no further than a header may reach, letting go of the connection at
// once and keeping nothing of what pours in; one that redirects, followed
// to its end; https servers whose certificates are refused, each for what
// is wrong with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTimer>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/http.h"
#include "tests/platform/endless_server.h"
#include "tests/platform/test_certificates.h"

namespace {

using namespace std::chrono_literals;
using webtest::EndlessServer;

// Far below what a server sends in the time a read of everything would
// take, far above the kernel's buffers of a connection on this machine.
constexpr long long kMostSent = 32LL << 20;

constexpr char kAgent[] = "platform_tests/1";

void initEvents()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    events::init(argc, argv, true);
}

// A local web server on a thread of its own where /a moves to /b, which
// answers 404: it notes every path asked for.
class RedirectServer {
public:
    RedirectServer()
    {
        listener_ = webtest::listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }

    ~RedirectServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    RedirectServer(const RedirectServer&) = delete;
    RedirectServer& operator=(const RedirectServer&) = delete;

    std::string address(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<std::string> asked() const
    {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    bool waitFor(int fd) const { return webtest::waitFor(fd, POLLIN, stop_); }

    void serve()
    {
        webtest::serveEach(listener_, stop_, [this](int client) { answer(client); });
    }

    void answer(int client)
    {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos && waitFor(client)) {
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return;
            }
            request.append(chunk, static_cast<std::size_t>(got));
        }
        // A connection the client opened but never used, left at the stop.
        if (request.rfind("GET ", 0) != 0) {
            return;
        }
        const std::string path = request.substr(4, request.find(' ', 4) - 4);  // after "GET "
        {
            const std::lock_guard lock(mutex_);
            asked_.push_back(path);
        }
        const std::string reply = path == "/a" ? "HTTP/1.1 302 Found\r\nLocation: /b\r\n"
                                               : "HTTP/1.1 404 Not Found\r\n";
        const std::string whole = reply + "Content-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(client, whole.data(), whole.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
    std::thread thread_;
};

// A redirect is followed to the end: the reply that counts is the one of
// the address it leads to.
TEST(Http, ARedirectIsFollowedAndTheStatusIsThatOfItsTarget)
{
    initEvents();
    const RedirectServer server;
    const http::Result result = http::get(server.address("/a"), 10s, kAgent);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(server.asked(), (std::vector<std::string>{"/a", "/b"}));
}

// A server that takes the request and never answers is given up at the
// time-out.
TEST(Http, AServerThatNeverAnswersIsGivenUpAtTheTimeOut)
{
    initEvents();
    int port = 0;
    const int listener = webtest::listenOnLoopback(port);  // connections wait in its backlog
    const http::Result result = http::get("http://127.0.0.1:" + std::to_string(port) + "/up.asp", 200ms, kAgent);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "the web server did not answer in time");
    ::close(listener);
}

// The program ending while a request waits, which ends every loop the
// request's among them, ends the request as failed.
TEST(Http, ARequestCutShortByTheProgramEndingFails)
{
    initEvents();
    int port = 0;
    const int listener = webtest::listenOnLoopback(port);  // connections wait in its backlog
    QCoreApplication* app = QCoreApplication::instance();
    http::Result result;
    QTimer::singleShot(0, app, [&] {
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
        result = http::get("http://127.0.0.1:" + std::to_string(port) + "/up.asp", 60s, kAgent);
    });
    QCoreApplication::exec();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "the request was cut short as the program ends");
    ::close(listener);
}

// An https server on this thread, served while a request waits in the
// event loop, showing `certificate`.
class TlsServer {
public:
    explicit TlsServer(const char* certificate)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(QByteArray(certificate)));
        configuration.setPrivateKey(QSslKey(QByteArray(tlstest::kKey), QSsl::Ec));
        server_.setSslConfiguration(configuration);
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    }

    std::string address() const { return "https://127.0.0.1:" + std::to_string(server_.serverPort()) + "/up.asp"; }

private:
    QSslServer server_;
};

// A certificate the handshake refuses ends the request with what is
// wrong with it, the one thing a person or an administrator can act on.
TEST(Http, ARefusedCertificateIsNamedWithWhatIsWrongWithIt)
{
    initEvents();
    struct Case {
        const char* name;
        const char* certificate;
        const char* problem;
    };
    const Case cases[] = {
        {"self-signed", tlstest::kSelfSigned, "is not trusted (it is self-signed)"},
        {"expired", tlstest::kExpired, "is not trusted (it is self-signed) and has expired"},
        {"not valid yet", tlstest::kNotYetValid, "is not trusted (it is self-signed) and is not valid yet"},
        {"another host's", tlstest::kOtherHost,
         "is not trusted (it is self-signed) and was issued for another host name"},
        {"an unknown issuer's", tlstest::kUnknownIssuer, "is not trusted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TlsServer server(c.certificate);
        const http::Result result = http::get(server.address(), 30s, kAgent);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.error,
                  std::string("the secure connection to the web server failed: the server's certificate ") + c.problem);
    }
}

TEST(Http, AServerThatSendsWithoutEndIsLetGoOnceItsReplyIsKnown)
{
    initEvents();
    struct Case {
        const char* name;
        EndlessServer::Sends sends;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"a body without end", EndlessServer::Sends::body, 200, ""},
        {"a header without end", EndlessServer::Sends::header, 0, "the web server's reply header is longer than 16 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EndlessServer server(c.sends);
        const http::Result result = http::get(server.address(), 2s, kAgent);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        // The connection is let go of as the event loop goes on.
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (!server.letGo() && std::chrono::steady_clock::now() < until) {
            events::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(server.letGo());
        EXPECT_LT(server.bytesSent(), kMostSent);
    }
}

}  // namespace
