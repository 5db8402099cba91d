#include "end_to_end/web_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {

WebServer::WebServer(std::chrono::milliseconds replyDelay) : replyDelay_(replyDelay)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

WebServer::~WebServer()
{
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
}

std::vector<std::string> WebServer::targets() const
{
    std::lock_guard lock(mutex_);
    return targets_;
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
        if (got <= 0) {
            return;
        }
        request.append(chunk, static_cast<std::size_t>(got));
    }
    const std::size_t start = request.find(' ') + 1;
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(request.substr(start, request.find(' ', start) - start));
    }
    std::this_thread::sleep_for(replyDelay_);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
    (void)!::write(connection, reply.data(), reply.size());
}

}  // namespace e2e
