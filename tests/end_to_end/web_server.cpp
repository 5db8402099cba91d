/*
 * Runs an HTTP server on a loopback port in one background thread, so that a test can look at what
 * a client sent. The thread accepts one connection at a time, reads the request's head, stores its
 * parsed form and replies. The test's thread reads the same list, so both sides take the mutex.
 * Destruction shuts the listener down, which ends the accept loop, and then joins the thread.
 */
#include "end_to_end/web_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace e2e {

WebServer::WebServer(std::chrono::milliseconds replyDelay) : replyDelay_(replyDelay)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when the listener is ready and the members are all built.
    thread_ = std::thread([this] { serve(); });
}

WebServer::~WebServer()
{
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
}

namespace {

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The request line's target and the header's fields of a request's head.
WebRequest parsed(const std::string& head)
{
    const std::size_t start = head.find(' ') + 1;
    WebRequest request{head.substr(start, head.find(' ', start) - start), {}};
    for (std::size_t line = head.find("\r\n") + 2; line < head.size();) {
        const std::size_t end = head.find("\r\n", line);
        const std::string field = head.substr(line, end - line);
        // The first colon splits, so a value such as "localhost:8080" keeps its port.
        if (const std::size_t colon = field.find(':'); colon != std::string::npos) {
            std::string name = field.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            request.fields[name] = trimmed(field.substr(colon + 1));
        }
        // The head comes without its closing blank line, so the last field has no CR LF and ends
        // the loop here.
        line = end == std::string::npos ? head.size() : end + 2;
    }
    return request;
}

}  // namespace

std::vector<std::string> WebServer::targets() const
{
    std::vector<std::string> targets;
    for (const WebRequest& request : requests()) {
        targets.push_back(request.target);
    }
    return targets;
}

std::vector<WebRequest> WebServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void WebServer::serve()
{
    for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) {
            return;
        }
        answer(connection);
        ::close(connection);
    }
}

void WebServer::answer(int connection)
{
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(connection, chunk, sizeof chunk);
        // The client closed early or the read failed: nothing is recorded and no reply goes out.
        if (got <= 0) {
            return;
        }
        request.append(chunk, static_cast<std::size_t>(got));
    }
    {
        // The lock ends before the delay, so a test can see a request whose reply is still held
        // back.
        std::lock_guard lock(mutex_);
        requests_.push_back(parsed(request.substr(0, request.find("\r\n\r\n"))));
    }
    std::this_thread::sleep_for(replyDelay_);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
    (void)!::write(connection, reply.data(), reply.size());
}

}  // namespace e2e
