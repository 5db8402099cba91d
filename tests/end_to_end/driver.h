// Runs the built `morvetin` headless in a private root folder and drives it
// over its automation channel: one JSON request, one JSON reply. Every wait
// is bounded, so a program that hangs fails the test instead of stalling it.
#pragma once

#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace e2e {

// The program as the build makes it.
std::filesystem::path builtProgram();

// The test's own environment with `changes` laid over it, as NAME=VALUE.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes);
// The texts as the null-ended array of pointers that exec takes.
std::vector<char*> pointersTo(std::vector<std::string>& texts);
// Seconds of real time since `start`.
double secondsSince(std::chrono::steady_clock::time_point start);

class Driver {
public:
    explicit Driver(std::filesystem::path program = builtProgram());
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Starts the program with `environment` added to the usual variables,
    // waits for its socket and connects. Returns "" or what went wrong.
    std::string start(const std::map<std::string, std::string>& environment = {});

    // Sends one request; the reply, or {"ok":false,"error":...} saying why
    // none came within `seconds`.
    QJsonObject request(const QJsonObject& request, double seconds = kReplySeconds);
    // The same for a line sent as it is (malformed ones included).
    QJsonObject requestLine(std::string_view line, double seconds = kReplySeconds);

    // Sends one request without waiting for its reply; false when it could
    // not be sent. Replies then come in the order their actions end.
    bool send(const QJsonObject& request);
    // The next reply, or {"ok":false,"error":...} when none came within
    // `seconds`.
    QJsonObject receive(double seconds = kReplySeconds);

    // Drops the connection / connects again as a new client.
    void disconnect();
    bool connect();

    // The exit status once the program has ended, or -1 when it is still
    // running after `seconds` (it is then killed).
    int waitForExit(double seconds = kReplySeconds);
    // Ends the program at once with SIGKILL, as a crash or a power cut
    // would: nothing of it runs after this.
    void killProgram();

    // Asks the program to end with `signal` (SIGTERM, SIGHUP), as the
    // system or a closed terminal does; waitForExit then takes its status.
    void signalProgram(int signal);

    // Ends the program at once, as a crash would (SIGKILL), and reaps it.
    void kill();

    // The handle of the loaded panel made from resource panel `resource`, or 0.
    int panelFromResource(int resource);
    // The handle of the first menu bar on `panel`, or 0.
    int menuBarOn(int panel);

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& socketPath() const { return socket_; }
    // A private folder that goes with the driver.
    const std::filesystem::path& folder() const { return folder_; }

    static constexpr double kReplySeconds = 20.0;

private:
    std::string waitForSocket();
    // True once the program has ended, its status then kept.
    bool reaped();
    void stopProgram();

    std::filesystem::path program_;
    std::filesystem::path folder_;
    std::filesystem::path root_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    int fd_ = -1;
    std::string pending_;  // bytes read past the last reply
};

// A plain client connection to a socket path: -1 when it cannot connect.
int connectTo(const std::filesystem::path& socketPath);
// Reads one line from `fd` within `seconds`; false on time-out or end.
bool readLine(int fd, std::string& pending, std::string& line, double seconds);

// Sends one request and expects it to succeed (a failed expectation names
// the error); returns the reply.
QJsonObject ok(Driver& driver, const QJsonObject& request, double seconds = Driver::kReplySeconds);

// The handle of the panel made from `resource` once it is shown; 0 when it
// does not come within the reply time.
int awaitPanel(Driver& driver, int resource);

}  // namespace e2e
