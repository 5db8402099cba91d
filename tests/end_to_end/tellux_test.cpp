// The built tellux between a publishing DDE server in this test program,
// which serves records the way the main program does, and a small web
// server here that records each request tellux makes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end/driver.h"
#include "end_to_end/web_server.h"
#include "platform/dde.h"
#include "platform/events.h"
#include "platform/process.h"
#include "tests/private_dde.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::WebServer;

const std::string kTellux = buildpaths::buildFolder() + "/tellux/tellux";

// Lets events be served between the checks, so the DDE server in this process can answer tellux
// while a test waits. The condition is asked before the clock, so one that already holds succeeds
// whatever the limit. With a condition that is never true, as several tests pass, this is a pause
// that keeps serving.
bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        events::delayServing(0.005);
    }
    return true;
}

// The value of `key` in the query of a request target, percent-decoded.
std::string queryValue(const std::string& target, const std::string& key)
{
    // The separator in front keeps a key from matching the tail of a longer one: "date" is not
    // found in "?mydate=".
    std::size_t at = target.find('?' + key + '=');
    if (at == std::string::npos) {
        at = target.find('&' + key + '=');
    }
    if (at == std::string::npos) {
        return "<missing>";
    }
    // The 2 stands for the separator and the equals sign: in "?mydate=RESETNO" the key has 6
    // characters and the value starts at 8. For the last value the search for '&' finds nothing,
    // and substr cuts the huge count down to what is left.
    const std::size_t from = at + key.size() + 2;
    const std::string raw = target.substr(from, target.find('&', from) - from);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // "%3B" becomes ';': two digits are skipped here and the loop steps over the third
        // character. A '%' with fewer than two characters after it is copied as it is, and so is a
        // '+'.
        if (raw[i] == '%' && i + 2 < raw.size()) {
            value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += raw[i];
        }
    }
    return value;
}

// The publishing side as the main program serves it: service "Morvetin
// Sever", topic "TW Comms", item "Knob", the record and its NUL.
class Tellux : public ::testing::Test {
protected:
    void SetUp() override
    {
        testdde::ensureEventLoopAndPrivateDde("tellux", "end_to_end_tests");
        ASSERT_EQ(dde::registerServer("Morvetin Sever",
                                      [this](const dde::Transaction& t, std::string& reply) { return serve(t, reply); }),
                  dde::Status::Ok);
    }

    // The environment belongs to the whole test process, so the variable one test sets must go
    // before a later test launches tellux and expects its message box.
    void TearDown() override
    {
        ::unsetenv("MORVETIN_HEADLESS");
        if (tellux.ok()) {
            process::terminate(tellux.handle);
        }
        dde::unregisterServer("Morvetin Sever");
    }

    // Returns 1 for a transaction taken and 0 for one refused. One on another topic is refused
    // before it is recorded, so neither `seen` nor the counters show it.
    int serve(const dde::Transaction& t, std::string& reply)
    {
        if (t.topic != "TW Comms") {
            return 0;
        }
        seen.push_back(t);
        switch (t.kind) {
        case dde::TransactionKind::Request:
            ++requests;
            // Adding the character '\0' really appends a NUL; adding the literal "\0" would append
            // nothing.
            reply = record + '\0';
            return t.item == "Knob" ? 1 : 0;
        case dde::TransactionKind::AdviseStart:
            advising = t.item == "Knob";
            return 1;
        // Executes, pokes and disconnects need no answer beyond the 1; the tests find them in
        // `seen`.
        default:
            return 1;
        }
    }

    // Returns once tellux has both its advise link and its one fetch. The wait is for exactly one
    // request, so a second start within a test must first put `requests` back to 0 and `advising`
    // to false.
    void startTellux()
    {
        tellux = process::launch(kTellux);
        ASSERT_TRUE(tellux.ok()) << tellux.error;
        ASSERT_TRUE(serveUntil([this] { return advising && requests == 1; })) << "tellux links and fetches once";
    }

    void announce(const std::string& next)
    {
        // Stored before the advice goes out, so that a request coming after it is answered with
        // the same record.
        record = next;
        dde::advise("Morvetin Sever", "TW Comms", "Knob", record + '\0');
    }

    // Announces `next` until the web server has had `count` requests: an
    // advice that comes while tellux still waits for the reply to the
    // upload before is dropped.
    bool announceUntilSent(const WebServer& web, const std::string& next, std::size_t count)
    {
        // Each attempt waits up to a second, so the whole takes about ten seconds at most. Every
        // attempt announces the same record, so it does not matter which one gets through.
        constexpr int kAttempts = 10;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            announce(next);
            if (serveUntil([&] { return web.targets().size() >= count; }, 1s)) {
                return true;
            }
        }
        return false;
    }

    // An empty `data` counts each transaction of the kind, whatever it carried.
    int count(dde::TransactionKind kind, const std::string& data = "") const
    {
        int n = 0;
        for (const dde::Transaction& t : seen) {
            n += t.kind == kind && (data.empty() || t.data == data) ? 1 : 0;
        }
        return n;
    }

    process::Launch tellux;
    // In the order they came, so the last entry is the newest.
    std::vector<dde::Transaction> seen;
    std::string record = "nothing yet";
    // Set when an advise link starts on "Knob" and not cleared when it ends.
    bool advising = false;
    int requests = 0;
};

TEST_F(Tellux, EachAnnouncedRecordBecomesOneWebRequestWithItsFields)
{
    WebServer web;
    startTellux();
    // A request that must not come can only be given time to show up.
    serveUntil([] { return false; }, 200ms);
    EXPECT_TRUE(web.targets().empty()) << "the fetch at load sends nothing";

    // The '&', '=' and space in the second field would break the query if sent raw; they must
    // arrive as "p%26w%3D1%20". The first field is expected back as mydate and the third, 1234, as
    // Myserialno.
    const std::string rest = "RESETNO;p&w=1 ;1234;RX3PRO;       0;       0;      15;      10;12.40000;-0.25000;"
                             "12:00:00 01/02/2024;  12.345;bar   ;Max  ;12.400    ;1;";
    announce(web.address() + "/up.asp;" + rest);
    ASSERT_TRUE(serveUntil([&] { return web.targets().size() == 1; }));
    const std::string target = web.targets()[0];
    // A search from the end limited to position 0 matches at the start only, so this checks the
    // beginning of the target and the exact encoding, which the decoded checks below would not
    // show.
    EXPECT_EQ(target.rfind("/up.asp?mydate=RESETNO&Myserialno=1234&mydata=RESETNO%3Bp%26w%3D1%20%3B1234%3B", 0), 0u)
        << target;
    EXPECT_EQ(queryValue(target, "mydate"), "RESETNO");
    EXPECT_EQ(queryValue(target, "Myserialno"), "1234");
    EXPECT_EQ(queryValue(target, "mydata"), rest + "*");
    // Named as an ordinary client names itself: firewalls refuse a request
    // without a User-Agent.
    const e2e::WebRequest sent = web.requests()[0];
    EXPECT_TRUE(std::regex_match(sent.field("user-agent"), std::regex("tellux/[0-9]+(\\.[0-9]+)*")))
        << sent.field("user-agent");
    // The Host field carries the address without its scheme.
    EXPECT_EQ(sent.field("host"), web.address().substr(std::strlen("http://")));
    EXPECT_EQ(sent.field("accept"), "*/*");

    // Tellux may still be waiting for the reply to the first upload and drop a single advice,
    // hence the repeated announcing.
    ASSERT_TRUE(announceUntilSent(web, web.address() + "/up.asp;NORESET;pw;1234;RX3PRO;rest;", 2));
    EXPECT_EQ(queryValue(web.targets()[1], "mydate"), "NORESET");
    EXPECT_EQ(queryValue(web.targets()[1], "mydata"), "NORESET;pw;1234;RX3PRO;rest;*");
}

TEST_F(Tellux, AnAdviceDuringAnUploadIsDroppedAndTheNextOneForwarded)
{
    // The first advice goes out at once on an idle tellux, "/b" as soon as the server has had
    // "/a". The pause of 800 ms then outlasts the 500 ms given to the server, so "/c" finds tellux
    // idle again.
    WebServer web(500ms);
    startTellux();
    announce(web.address() + "/a;RESETNO;pw;1;RX3PRO;1;");
    ASSERT_TRUE(serveUntil([&] { return web.targets().size() == 1; }));
    announce(web.address() + "/b;NORESET;pw;2;RX3PRO;2;");
    serveUntil([] { return false; }, 800ms);
    announce(web.address() + "/c;NORESET;pw;3;RX3PRO;3;");
    ASSERT_TRUE(serveUntil([&] { return web.targets().size() == 2; }));
    // Time for a late "/b" to arrive: without it, a record that was queued instead of dropped
    // could go unnoticed.
    serveUntil([] { return false; }, 700ms);
    const std::vector<std::string> targets = web.targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].substr(0, 3), "/a?");
    EXPECT_EQ(targets[1].substr(0, 3), "/c?");
}

TEST_F(Tellux, ALostServerLeavesTelluxIdleAndAnUnreachableWebEndsIt)
{
    // No display: the error ends tellux at once.
    ::setenv("MORVETIN_HEADLESS", "1", 1);
    // The variable has to be set before the launch for the new process to find it in its
    // environment.
    startTellux();
    dde::unregisterServer("Morvetin Sever");
    serveUntil([] { return false; }, 300ms);
    EXPECT_TRUE(process::isRunning(tellux.handle)) << "it waits to be ended";
    // The next start overwrites the handle, and TearDown ends only the process it holds then.
    process::terminate(tellux.handle);

    ASSERT_EQ(dde::registerServer("Morvetin Sever",
                                  [this](const dde::Transaction& t, std::string& reply) { return serve(t, reply); }),
              dde::Status::Ok);
    // Left from the first run, these would spoil the wait in startTellux(): `advising` would hold
    // already and the new fetch would make two requests.
    requests = 0;
    advising = false;
    startTellux();
    std::string closedPort;
    {
        // A server that lives just for this block yields a well-formed address at which nobody
        // listens any more.
        WebServer gone;
        closedPort = gone.address();
    }
    announce(closedPort + "/up;RESETNO;pw;1;RX3PRO;1;");
    EXPECT_TRUE(serveUntil([&] { return !process::isRunning(tellux.handle); }));
}

TEST_F(Tellux, OnADisplayItsErrorWaitsForThePersonAlthoughItsWindowIsHidden)
{
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr) << "the tests run with a (virtual) display";
    startTellux();
    std::string closedPort;
    {
        WebServer gone;
        closedPort = gone.address();
    }
    announce(closedPort + "/up;RESETNO;pw;1;RX3PRO;1;");
    // The wait is expected to run out, so this takes its full 1.5 seconds. Tellux is still running
    // afterwards and TearDown ends it.
    EXPECT_FALSE(serveUntil([&] { return !process::isRunning(tellux.handle); }, 1500ms))
        << "the message box holds tellux until the person has read it";
}

// ---- the console, driven over the automation channel ----

// The driver waits on its socket while the DDE server here must answer
// tellux: its calls run on a thread of their own meanwhile.
template <typename Call>
auto whileServing(Call call)
{
    // A deferred call would run inside get(), on this thread, with nobody serving, so the policy
    // is forced. Past the 30 seconds get() still blocks until the call returns, which also keeps
    // the references captured by the callers' lambdas valid.
    auto result = std::async(std::launch::async, call);
    serveUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 30s);
    return result.get();
}

// Here the driver starts tellux, not startTellux(), while the DDE server and its records come from
// the base fixture. Each driver call goes through whileServing(), as tellux may need an answer
// from that server before it can reply.
class Console : public Tellux {
protected:
    void start()
    {
        ASSERT_EQ(whileServing([this] { return driver.start({{"TELLUX_AUTOMATION", driver.socketPath().string()},
                                                                {"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")}}); }),
                  "");
        ASSERT_TRUE(serveUntil([this] { return advising; }));
        // The handle is known only at run time; 0 would mean that no such panel is loaded.
        frmMain = whileServing([this] { return driver.panelFromResource(1); });
        ASSERT_GT(frmMain, 0);
    }

    QJsonObject get(int panel, int control)
    {
        return whileServing([&] { return driver.request({{"op", "get"}, {"panel", panel}, {"control", control}}); });
    }

    // Puts the value in without a commit. Where the form must react, as to a new topic or mode,
    // the tests press the same control afterwards; the text box needs no press.
    void set(int control, const QJsonValue& value)
    {
        const QJsonObject reply = whileServing([&] {
            return driver.request({{"op", "set"}, {"panel", frmMain}, {"control", control}, {"value", value}});
        });
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
    }

    void press(int panel, int control)
    {
        const QJsonObject reply =
            whileServing([&] { return driver.request({{"op", "commit"}, {"panel", panel}, {"control", control}}); });
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
    }

    bool dimmed(int control) { return get(frmMain, control)["dimmed"].toBool(); }
    std::string label(int control) { return get(frmMain, control)["label"].toString().toStdString(); }
    std::string value(int panel, int control) { return get(panel, control)["value"].toString().toStdString(); }
    double number(int control) { return get(frmMain, control)["value"].toDouble(); }

    e2e::Driver driver{kTellux};
    int frmMain = 0;
};

// Controls of frmMain and frmExecute.
constexpr int kTxtData = 1;
constexpr int kAppList = 7;
constexpr int kTopic = 8;
constexpr int kItem = 10;
constexpr int kAutomatic = 12;
constexpr int kManual = 13;
constexpr int kNotify = 14;
constexpr int kTelluxConnect = 15;
constexpr int kRequest = 16;
constexpr int kPoke = 17;
constexpr int kExecute = 18;
constexpr int kTelluxExit = 19;
// Control numbers count within their panel: this and kTxtData are both 1, and the panel handle
// tells them apart.
constexpr int kCommand = 1;
constexpr int kCommandList = 2;
constexpr int kExecuteOk = 3;
constexpr int kExecuteCancel = 4;

TEST_F(Console, ConnectExecutePokeAndTopicsWorkAsTheFormTells)
{
    // Set before the start, as tellux fetches the record when it links and shows it in the text
    // box.
    record = "the record";
    start();
    EXPECT_EQ(label(kTelluxConnect), "Disconnect");
    EXPECT_FALSE(dimmed(kRequest));
    EXPECT_TRUE(dimmed(kPoke)) << "poke is for the manual mode";
    EXPECT_EQ(value(frmMain, kTxtData), "the record");

    // "ToggleAuto" sent once from the dialog is sent again as the link closes.
    press(frmMain, kExecute);
    const int frmExecute = whileServing([this] { return driver.panelFromResource(2); });
    ASSERT_GT(frmExecute, 0);
    EXPECT_EQ(value(frmExecute, kCommand), "ToggleAuto");
    EXPECT_TRUE(get(frmExecute, kCommandList)["items"].toArray().isEmpty()) << "offered for Morvetin Server only";
    press(frmExecute, kExecuteOk);
    EXPECT_EQ(count(dde::TransactionKind::Execute, "ToggleAuto"), 1);
    press(frmMain, kTelluxConnect);
    // Once the disconnect has been recorded, the "ToggleAuto" sent at closing must be in `seen`
    // already, so the count below needs no wait of its own.
    ASSERT_TRUE(serveUntil([this] { return count(dde::TransactionKind::Disconnect) == 1; }));
    EXPECT_EQ(count(dde::TransactionKind::Execute, "ToggleAuto"), 2);
    EXPECT_EQ(label(kTelluxConnect), "Connect");
    EXPECT_TRUE(dimmed(kRequest));

    // The manual mode: no advise link, and poke sends the text box.
    set(kManual, 1);
    press(frmMain, kManual);
    EXPECT_EQ(number(kNotify), 0.0);
    press(frmMain, kTelluxConnect);
    // The one advise link is that of the start; linking again in the manual mode has added none.
    EXPECT_EQ(count(dde::TransactionKind::AdviseStart), 1);
    EXPECT_FALSE(dimmed(kPoke));
    set(kTxtData, "poked text");
    press(frmMain, kPoke);
    ASSERT_EQ(count(dde::TransactionKind::Poke), 1);
    // The press returned only after tellux had replied, so the poke is the newest transaction
    // recorded.
    EXPECT_EQ(seen.back().data, "poked text");

    // A "System" topic allows the manual mode only; another topic clears
    // the item.
    set(kTopic, "system");
    // The topic is set in small letters, so this also checks that case does not matter.
    press(frmMain, kTopic);
    EXPECT_TRUE(dimmed(kAutomatic));
    EXPECT_TRUE(dimmed(kNotify));
    // The manual mode was chosen further up, so this shows that it stays on.
    EXPECT_EQ(number(kManual), 1.0);
    EXPECT_EQ(label(kTelluxConnect), "Connect") << "changing the topic closes the link";
    set(kTopic, "TW Comms");
    press(frmMain, kTopic);
    EXPECT_FALSE(dimmed(kAutomatic));
    EXPECT_EQ(value(frmMain, kItem), "");

    // Choosing "Morvetin Server" from the list fills topic and item, and
    // the dialog of a link to it offers "ToggleAuto".
    ASSERT_EQ(dde::registerServer("Morvetin Server",
                                  [this](const dde::Transaction& t, std::string& reply) { return serve(t, reply); }),
              dde::Status::Ok);
    // The two services differ by one letter and share serve(): "Morvetin Sever" from SetUp and
    // "Morvetin Server" registered just above. The value 0 picks the first entry of the list.
    const QJsonObject chosen = whileServing(
        [this] { return driver.request({{"op", "set"}, {"panel", frmMain}, {"control", kAppList}, {"value", 0}}); });
    EXPECT_TRUE(chosen["ok"].toBool()) << chosen["error"].toString().toStdString();
    press(frmMain, kAppList);
    EXPECT_EQ(value(frmMain, kTopic), "TW Comms");
    EXPECT_EQ(value(frmMain, kItem), "Knob");
    press(frmMain, kTelluxConnect);
    EXPECT_EQ(label(kTelluxConnect), "Disconnect");
    press(frmMain, kExecute);
    // Looked up anew, because the dialog has been closed and opened again since the first handle
    // was taken.
    const int offered = whileServing([this] { return driver.panelFromResource(2); });
    EXPECT_EQ(get(offered, kCommandList)["items"].toArray().size(), 1);
    press(offered, kExecuteCancel);
    // Cancel must unload the dialog, not just hide it: 0 says that no panel of this resource is
    // left.
    EXPECT_EQ(whileServing([this] { return driver.panelFromResource(2); }), 0);

    press(frmMain, kTelluxExit);
    EXPECT_EQ(whileServing([this] { return driver.waitForExit(); }), 0);
    // TearDown takes back only the service of SetUp, and the callback registered here points to
    // this fixture, which ends with the test.
    dde::unregisterServer("Morvetin Server");
}

}  // namespace
