/*
 * Starts a program in a temporary folder and talks to it over a Unix socket, one JSON object per
 * line each way. start lays the run's settings over the test's environment, spawns the program and
 * waits until its socket accepts a connection; only then can requests be sent. Requests and
 * replies share one descriptor and a buffer of bytes read past the last line. The process id is
 * positive only while there is a child to reap, and the code that ends or reaps the child resets
 * it. Failures here come back in the program's own reply shape, so callers check a single form.
 */
#include "end_to_end/driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/build_paths.h"

// POSIX leaves this declaration to the program; no header is bound to provide it.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStartSeconds = 20.0;
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The cast is needed because the clock counts whole ticks and a sum with fractional seconds would
// be another time point type.
Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Never negative, because poll takes a negative timeout as no limit at all. Parts of a millisecond
// are dropped: 0.4 ms left gives 0.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The "driver: " prefix tells these errors from those the program itself reports.
QJsonObject failure(const std::string& why) {
    return QJsonObject{{"ok", false}, {"error", QString::fromStdString("driver: " + why)}};
}

QJsonObject replyOf(const std::string& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return failure("reply is not a JSON object: " + line);
    }
    return doc.object();
}

// send may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns a closed
// peer into an error return; without it SIGPIPE would end the test process.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// The test's own environment with `changes` laid over it.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // An inherited entry whose name is in `changes` is left out, so the name does not appear
        // twice with two values.
        if (!changes.contains(entry.substr(0, entry.find('=')))) {
            out.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// closing null is how the spawn calls find the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The caller owns the returned descriptor; -1 means no connection.
int connectTo(const std::filesystem::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    // A path as long as the field is refused too, as the copy below needs one more byte for the
    // terminating null.
    if (path.size() >= sizeof(address.sun_path)) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

// Bytes after the newline stay in `pending` for the next call: "a\nb\nc" gives "a" and leaves
// "b\nc", the next call gives "b" without reading, and the one after waits for the end of "c". A
// timeout keeps the partial line as well.
bool readLine(int fd, std::string& pending, std::string& line, double seconds) {
    const auto deadline = deadlineAfter(seconds);
    for (;;) {
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::filesystem::path builtProgram() { return std::filesystem::path(buildpaths::buildFolder()) / "morvetin" / "morvetin"; }

// mkdtemp writes the final name into `pattern` itself. When it fails the folder stays empty, which
// start reports and the destructor takes as nothing to remove.
Driver::Driver(std::filesystem::path program) : program_(std::move(program)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvetin-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        folder_ = pattern;
    }
    root_ = folder_ / "root";
    socket_ = folder_ / "automation.sock";
}

Driver::~Driver() {
    // The program goes first, since its root and socket lie in the folder removed next.
    stopProgram();
    std::error_code ignored;
    if (!folder_.empty()) {
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string Driver::start(const std::map<std::string, std::string>& environment) {
    if (folder_.empty()) {
        return "no temporary folder";
    }
    std::map<std::string, std::string> changes = {
        {"MORVETIN_ROOT", root_.string()},
        {"MORVETIN_HEADLESS", "1"},
        {"MORVETIN_AUTOMATION", socket_.string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        // DDE services live in a folder of this run, so programs started side by side keep apart.
        {"XDG_RUNTIME_DIR", folder_.string()},
    };
    // The caller's values win: MORVETIN_HEADLESS given as "0" replaces the "1" above. The socket
    // is still awaited at the driver's own path, whatever MORVETIN_AUTOMATION is set to.
    for (const auto& [name, value] : environment) {
        changes[name] = value;
    }
    std::vector<std::string> env = environmentWith(changes);
    const std::string program = program_.string();
    std::vector<std::string> args = {program};
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
        return "cannot start " + program;
    }
    return waitForSocket();
}

std::string Driver::waitForSocket() {
    const auto deadline = deadlineAfter(kStartSeconds);
    while (Clock::now() < deadline) {
        // Asked first in each round, so a program that dies early is reported at once with its
        // status, not after the whole wait.
        if (reaped()) {
            return "morvetin ended with status " + std::to_string(exitStatus_) + " before its socket appeared";
        }
        // A socket file can exist before the program listens on it, so a refused connection just
        // means another round.
        if (std::filesystem::exists(socket_) && connect()) {
            return "";
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return "no socket at " + socket_.string() + " within " + std::to_string(kStartSeconds) + " s";
}

QJsonObject Driver::request(const QJsonObject& request, double seconds) {
    // The compact form has no line breaks, which matters because a newline ends a message.
    return requestLine(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString(), seconds);
}

// Takes any text, so a test can also send a line that is not valid JSON. The reply is simply the
// next line on the connection: replies to earlier send calls must be taken with receive first.
QJsonObject Driver::requestLine(std::string_view line, double seconds) {
    if (fd_ < 0) {
        return failure("not connected");
    }
    if (!writeAll(fd_, std::string(line) + "\n")) {
        return failure("cannot send");
    }
    std::string reply;
    if (!readLine(fd_, pending_, reply, seconds)) {
        return failure("no reply to " + std::string(line));
    }
    return replyOf(reply);
}

// True means the bytes were handed to the socket, not that the program has read them.
bool Driver::send(const QJsonObject& request) {
    return fd_ >= 0 && writeAll(fd_, QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString() + "\n");
}

QJsonObject Driver::receive(double seconds) {
    std::string reply;
    if (fd_ < 0 || !readLine(fd_, pending_, reply, seconds)) {
        return failure("no reply within " + std::to_string(seconds) + " s");
    }
    return replyOf(reply);
}

void Driver::disconnect() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Half a line from the old connection would otherwise be joined to the first reply of the next
    // one.
    pending_.clear();
}

bool Driver::connect() {
    disconnect();
    fd_ = connectTo(socket_);
    return fd_ >= 0;
}

// A child can be reaped only once, so its status is kept for later callers. An end by signal is
// stored as 128 plus its number: SIGTERM (15) gives 143.
bool Driver::reaped() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ <= 0;
}

// A program that has already been reaped gives its stored status at once. On a timeout the program
// is stopped and -1 returned, with the stored status left as it was.
int Driver::waitForExit(double seconds) {
    const auto deadline = deadlineAfter(seconds);
    while (!reaped()) {
        if (Clock::now() >= deadline) {
            stopProgram();
            return -1;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return exitStatus_;
}

// Unlike killProgram, this records the end as 137 (128 + 9), so a later waitForExit returns that.
void Driver::kill() {
    disconnect();
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    exitStatus_ = 128 + SIGKILL;
}

// 0 stands for no such panel, and also for a failed request, whose reply has no "panels" and so
// yields an empty array.
int Driver::panelFromResource(int resource) {
    for (const QJsonValue& p : request({{"op", "panels"}})["panels"].toArray()) {
        if (p["resource"].toInt() == resource) {
            return p["handle"].toInt();
        }
    }
    return 0;
}

int Driver::menuBarOn(int panel) {
    for (const QJsonValue& m : request({{"op", "panels"}})["menubars"].toArray()) {
        if (m["panel"].toInt() == panel) {
            return m["handle"].toInt();
        }
    }
    return 0;
}

void Driver::killProgram() {
    disconnect();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// Leaves the process id in place, so waitForExit can still collect how the program ended.
void Driver::signalProgram(int signal) {
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
}

// Allows five seconds after SIGTERM, then sends SIGKILL, which cannot be caught, so the last wait
// does not hang on the program's own handling. The exit status is not recorded.
void Driver::stopProgram() {
    disconnect();
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = deadlineAfter(5.0);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    pid_ = -1;
}

// EXPECT rather than ASSERT: a refusal marks the test as failed but lets it go on, and the reply
// is returned either way.
QJsonObject ok(Driver& driver, const QJsonObject& request, double seconds)
{
    const QJsonObject reply = driver.request(request, seconds);
    EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
    return reply;
}

// The deadline is looked at only between requests, so a slow reply can carry the wait past it.
// Gives 0 when the panel did not appear.
int awaitPanel(Driver& driver, int resource)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::duration<double>(Driver::kReplySeconds);
    while (std::chrono::steady_clock::now() < giveUpAt) {
        if (const int panel = driver.panelFromResource(resource); panel != 0) {
            return panel;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

}  // namespace e2e
