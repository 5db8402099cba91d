// A web server for the tests of publishing: it stands where a person's web
// address would.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// One request as the server took it: its target and its header fields,
// each name in lower case.
struct WebRequest {
    std::string target;
    std::map<std::string, std::string> fields;

    // The value of the field `name` (lower case), "<missing>" without it.
    std::string field(const std::string& name) const
    {
        const auto found = fields.find(name);
        return found == fields.end() ? "<missing>" : found->second;
    }
};

// An HTTP server on a free local port that keeps every GET it takes and
// answers each after `replyDelay` with "200 OK".
class WebServer {
public:
    explicit WebServer(std::chrono::milliseconds replyDelay = std::chrono::milliseconds(0));
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> targets() const;
    std::vector<WebRequest> requests() const;

private:
    void serve();
    void answer(int connection);

    std::chrono::milliseconds replyDelay_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<WebRequest> requests_;
};

}  // namespace e2e
