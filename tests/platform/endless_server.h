// A local web server that answers every request by sending without end,
// on a thread of its own, until the client lets go of the connection: a
// reply whose body never ends, or a reply whose header never ends. It
// counts the bytes the client's side took off it, so a test sees how much
// a client read without measuring the client.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>

namespace webtest {

// A socket listening on a free port of the loopback address.
inline int listenOnLoopback(int& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener, 4) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    return listener;
}

// Waits for `events` on `fd`, a little at a time so that a server's thread
// ends when asked; false when asked to stop.
inline bool waitFor(int fd, short events, const std::atomic<bool>& stop)
{
    pollfd watched{fd, events, 0};
    while (!stop) {
        if (::poll(&watched, 1, 20) > 0) {
            return true;
        }
    }
    return false;
}

// Answers each connection in turn until asked to stop.
inline void serveEach(int listener, const std::atomic<bool>& stop, const std::function<void(int client)>& answer)
{
    while (waitFor(listener, POLLIN, stop)) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

class EndlessServer {
public:
    enum class Sends { body, header };

    explicit EndlessServer(Sends sends) : sends_(sends)
    {
        listener_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }

    ~EndlessServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    EndlessServer(const EndlessServer&) = delete;
    EndlessServer& operator=(const EndlessServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/up.asp?mydata=1"; }
    // Bytes the client's side has taken so far, the kernel's buffers
    // included.
    long long bytesSent() const { return sent_; }
    // True once a client has let go of a connection while it was sent to.
    bool letGo() const { return letGo_; }

private:
    bool waitFor(int fd, short events) const { return webtest::waitFor(fd, events, stop_); }

    void serve()
    {
        serveEach(listener_, stop_, [this](int client) { answer(client); });
    }

    void answer(int client)
    {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN)) {
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return;
            }
            request.append(chunk, static_cast<std::size_t>(got));
        }
        const std::string start = sends_ == Sends::body ? "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n"
                                                         : "HTTP/1.1 200 OK\r\n";
        const std::string filler =
            sends_ == Sends::body ? std::string(65536, 'x') : "X-Filler: " + std::string(54, 'x') + "\r\n";
        std::string pending = start;
        while (waitFor(client, POLLOUT)) {
            if (pending.empty()) {
                pending = sends_ == Sends::body ? filler : repeated(filler, 1024);
            }
            const ssize_t put = ::send(client, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (put <= 0) {
                letGo_ = true;
                return;
            }
            sent_ += put;
            pending.erase(0, static_cast<std::size_t>(put));
        }
    }

    static std::string repeated(const std::string& text, int times)
    {
        std::string all;
        for (int i = 0; i < times; ++i) {
            all += text;
        }
        return all;
    }

    Sends sends_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> letGo_{false};
    std::atomic<long long> sent_{0};
    std::thread thread_;
};

}  // namespace webtest
