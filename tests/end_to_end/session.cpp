/*
 * Drives the program through whole tasks, such as going online, starting a log, a leak test or web
 * uploads, by sending panel, menu and answer requests through the driver to a program connected to
 * a simulator. start() comes first: it launches the program and finds the main panel and menu bar
 * that the later calls use. Going online can replace both, so connect() and logTimedByThePc() look
 * them up again. Popups read along the way are collected in one list, which shows() searches.
 */
#include "end_to_end/session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace e2e {

namespace {

// Identifying some families tries every other protocol first.
constexpr double kConnectSeconds = 60.0;

// Log set-up panel and the log's views: the choice on the set-up panel, the
// view's panel and its START.
constexpr int kLogSetUpPanel = 35;
constexpr int kLogView = 3;
constexpr int kRecordCount = 4;
constexpr int kLogOk = 5;
// In order: the choice, the panel and the START control. The text view is choice 0, opens panel 36
// and starts with control 9.
constexpr Session::LogView kTextLogView{0, 36, 9};
constexpr Session::LogView kGraphLogView{1, 34, 11};
// A leak test chosen on the set-up panel, and the START of its graph view.
constexpr int kLeakTest = 1;
constexpr int kLeakGraphStart = 6;

// The KRT581 configuration panel.
constexpr int kKrtConfigPanel = 16;
constexpr int kAutoLog = 17;
constexpr int kLogInterval = 19;
constexpr int kLogIntervalUnit = 15;
constexpr int kLeakDuration = 16;
constexpr int kLeakUnit = 18;
constexpr int kKrtConfigOk = 30;
constexpr int kKrtConfigCancel = 2;
constexpr int kSeconds = 0;
// Its OK goes online again, which takes a KRT581 over 20 s.
constexpr double kGoingOnlineSeconds = 60.0;

// Internet set-up panel.
constexpr int kWebPanel = 29;
constexpr int kWebAddress = 3;
constexpr int kWebPassword = 4;
constexpr int kUploadInterval = 5;
constexpr int kWebStatus = 6;
constexpr int kWebUpdate = 7;

}  // namespace

void PrintTo(const Popup& popup, std::ostream* out) { *out << '"' << popup.title << "\" / \"" << popup.text << '"'; }

// Writes an executable shell script that does nothing but wait. kill -0 sends no signal and only
// tests whether the parent still exists, once a second. The stream is a temporary, so the file is
// written and closed before its mode is changed.
std::filesystem::path webBridgeStandIn(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "idle-helper";
    // It lives as long as the program that started it, and no longer.
    std::ofstream(path) << "#!/bin/sh\nexec </dev/null >/dev/null 2>&1\n"
                           "while kill -0 $PPID; do sleep 1; done\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

Session::Session(const std::string& family, const std::vector<std::string>& options) : simulator(family, options) {}

// An ASSERT in a void method returns from that method alone, so callers wrap this call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void Session::start(const std::map<std::string, std::string>& environment) {
    ASSERT_FALSE(simulator.device().empty()) << "the simulator did not start";
    std::map<std::string, std::string> changes = environment;
    // try_emplace keeps a port the caller has already named, so a test can put something else
    // between the program and the simulator.
    changes.try_emplace("MORVETIN_COM1", simulator.device());
    ASSERT_EQ(driver.start(changes), "");
    ASSERT_NO_FATAL_FAILURE(takeMainPanel());
}

void Session::connect() {
    commit(mainPanel, kConnectButton, kConnectSeconds);
    ASSERT_NO_FATAL_FAILURE(takeMainPanel());
}

// The main panel is the top-level panel with a menu bar: the views of a
// log or of the monitor stand at the top level too.
void Session::takeMainPanel() {
    const QJsonObject shown = ok({{"op", "panels"}});
    std::set<int> topLevel;
    for (const QJsonValue& panel : shown["panels"].toArray()) {
        if (panel["parent"].toInt() == 0) {
            topLevel.insert(panel["handle"].toInt());
        }
    }
    // Cleared first, so that a failed search trips the checks below and does not leave handles of
    // panels that are gone.
    mainPanel = 0;
    menuBar = 0;
    for (const QJsonValue& bar : shown["menubars"].toArray()) {
        if (topLevel.contains(bar["panel"].toInt())) {
            mainPanel = bar["panel"].toInt();
            menuBar = bar["handle"].toInt();
        }
    }
    ASSERT_GT(mainPanel, 0);
    ASSERT_GT(menuBar, 0);
}

QJsonObject Session::ok(const QJsonObject& request, double seconds) { return e2e::ok(driver, request, seconds); }

std::string Session::text(int panel, int control) { return get(panel, control)["value"].toString().toStdString(); }

void Session::set(int panel, int control, const QJsonValue& value) {
    ok({{"op", "set"}, {"panel", panel}, {"control", control}, {"value", value}});
}

void Session::commit(int panel, int control, double seconds) {
    ok({{"op", "commit"}, {"panel", panel}, {"control", control}}, seconds);
}

// Finds the item by the name of its callback, so tests do not depend on item numbers, which differ
// between menu bars. When nothing matches, the failure is recorded but the caller goes on.
void Session::menu(const std::string& callback) {
    for (const QJsonValue& item : ok({{"op", "menuitems"}, {"menubar", menuBar}})["items"].toArray()) {
        if (item["callback"].toString().toStdString() == callback) {
            ok({{"op", "menu"}, {"menubar", menuBar}, {"item", item["item"].toInt()}});
            return;
        }
    }
    ADD_FAILURE() << "no menu item bound to " << callback;
}

int Session::startLog(const std::string& setUpCallback, int records, const std::string& file, const LogView& view) {
    menu(setUpCallback);
    const int setUp = panel(kLogSetUpPanel);
    EXPECT_GT(setUp, 0) << "the log set-up did not open";
    set(setUp, kLogView, view.choice);
    set(setUp, kRecordCount, records);
    // The file name has to be waiting before OK is pressed, since commit() returns only with the
    // reply to that press.
    answer({QJsonObject{{"file", QString::fromStdString(file)}}});
    commit(setUp, kLogOk);
    // The view opens as a result of OK. If it did not, START is not pressed and the caller sees a
    // result that is not above 0.
    const int shown = panel(view.panel);
    if (shown > 0) {
        commit(shown, view.start);
    }
    return shown;
}

int Session::startTextLog(const std::string& setUpCallback, int records, const std::string& file) {
    return startLog(setUpCallback, records, file, kTextLogView);
}

int Session::startGraphLog(const std::string& setUpCallback, int records, const std::string& file) {
    return startLog(setUpCallback, records, file, kGraphLogView);
}

// Switches on the automatic log at an interval in seconds and sets the leak test to 60 seconds.
void Session::logTimedByThePc(int seconds) {
    menu("Show_RX3_Configuration");
    const int config = panel(kKrtConfigPanel);
    ASSERT_GT(config, 0) << "the KRT581 configuration did not open";
    set(config, kAutoLog, 1);
    set(config, kLogInterval, seconds);
    set(config, kLogIntervalUnit, kSeconds);
    set(config, kLeakDuration, 60);
    set(config, kLeakUnit, kSeconds);
    // The panel outlives its OK, so it is left with Cancel afterwards. The main panel is then
    // looked up again, because going online may have rebuilt it.
    commit(config, kKrtConfigOk, kGoingOnlineSeconds);
    commit(config, kKrtConfigCancel);
    ASSERT_EQ(state()["online"].toInt(), 1);
    ASSERT_NO_FATAL_FAILURE(takeMainPanel());
}

int Session::chooseLeakTest(const std::string& setUpCallback) {
    menu(setUpCallback);
    const int setUp = panel(kLogSetUpPanel);
    if (setUp > 0) {
        set(setUp, kLogOrLeak, kLeakTest);
        // Setting puts the value in; the commit then makes the program act on it. The handle
        // returned is the one startLeakGraph() expects.
        commit(setUp, kLogOrLeak);
    }
    return setUp;
}

int Session::startLeakGraph(int setUp, const std::string& file) {
    set(setUp, kLogView, kGraphLogView.choice);
    commit(setUp, kLogOk);
    const int view = panel(kLeakGraphPanel);
    if (view > 0) {
        // Here the file name is given after the view has opened, just before START, while
        // startLog() gives it before the set-up's OK.
        answer({QJsonObject{{"file", QString::fromStdString(file)}}});
        commit(view, kLeakGraphStart);
        commit(view, kLeakGraphStart);
    }
    return view;
}

std::chrono::steady_clock::time_point Session::publishToTheWeb(double seconds, const std::string& address) {
    menu("setup_Internet");
    const int web = panel(kWebPanel);
    EXPECT_GT(web, 0) << "the Internet set-up did not open";
    set(web, kWebAddress, QString::fromStdString(address));
    set(web, kWebPassword, "pw");
    set(web, kUploadInterval, seconds);
    set(web, kWebStatus, 1);
    // Taken before the press, so that intervals counted from it include the time the callback
    // needs.
    const auto pressed = std::chrono::steady_clock::now();
    commit(web, kWebUpdate);
    return pressed;
}

std::vector<Popup> Session::popups() {
    std::vector<Popup> shown;
    for (const QJsonValue& popup : ok({{"op", "popups"}})["popups"].toArray()) {
        shown.push_back({popup["title"].toString().toStdString(), popup["text"].toString().toStdString()});
    }
    // Keeps what each call reports, so a popup that came up during an earlier step can still be
    // found later.
    seen.insert(seen.end(), shown.begin(), shown.end());
    return shown;
}

// Searches all popups collected since the session began, so one seen before this call counts at
// once.
bool Session::shows(const Popup& popup, double seconds) {
    return waitFor(
        [&] {
            popups();
            return std::find(seen.begin(), seen.end(), popup) != seen.end();
        },
        seconds);
}

// Tests the condition before the deadline, so it runs at least once even with 0 seconds. With 1
// second it runs at about 0, 0.5 and 1 s and then gives up; a slow condition can make the wait
// longer.
bool Session::waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return true;
}

}  // namespace e2e
