#include "end_to_end/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace e2e {

namespace {

// Identifying some families tries every other protocol first.
constexpr double kConnectSeconds = 60.0;

}  // namespace

void PrintTo(const Popup& popup, std::ostream* out) { *out << '"' << popup.title << "\" / \"" << popup.text << '"'; }

Session::Session(const std::string& family, const std::vector<std::string>& options) : simulator(family, options) {}

void Session::start(const std::map<std::string, std::string>& environment) {
    ASSERT_FALSE(simulator.device().empty()) << "the simulator did not start";
    std::map<std::string, std::string> changes = environment;
    changes["MORVETIN_COM1"] = simulator.device();
    ASSERT_EQ(driver.start(changes), "");
    ASSERT_NO_FATAL_FAILURE(takeMainPanel());
}

void Session::connect() {
    commit(mainPanel, kConnectButton, kConnectSeconds);
    ASSERT_NO_FATAL_FAILURE(takeMainPanel());
}

void Session::takeMainPanel() {
    const QJsonObject shown = ok({{"op", "panels"}});
    for (const QJsonValue& panel : shown["panels"].toArray()) {
        if (panel["parent"].toInt() == 0) {
            mainPanel = panel["handle"].toInt();
        }
    }
    for (const QJsonValue& bar : shown["menubars"].toArray()) {
        if (bar["panel"].toInt() == mainPanel) {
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

void Session::menu(const std::string& callback) {
    for (const QJsonValue& item : ok({{"op", "menuitems"}, {"menubar", menuBar}})["items"].toArray()) {
        if (item["callback"].toString().toStdString() == callback) {
            ok({{"op", "menu"}, {"menubar", menuBar}, {"item", item["item"].toInt()}});
            return;
        }
    }
    ADD_FAILURE() << "no menu item bound to " << callback;
}

std::vector<Popup> Session::popups() {
    std::vector<Popup> shown;
    for (const QJsonValue& popup : ok({{"op", "popups"}})["popups"].toArray()) {
        shown.push_back({popup["title"].toString().toStdString(), popup["text"].toString().toStdString()});
    }
    seen.insert(seen.end(), shown.begin(), shown.end());
    return shown;
}

bool Session::shows(const Popup& popup, double seconds) {
    return waitFor(
        [&] {
            popups();
            return std::find(seen.begin(), seen.end(), popup) != seen.end();
        },
        seconds);
}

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
