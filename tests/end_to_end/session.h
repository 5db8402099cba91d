// The program started on a simulated instrument and driven over its
// automation channel: the requests the end-to-end tests make again and
// again, each checked for its "ok".
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace e2e {

struct Popup {
    std::string title;
    std::string text;
    bool operator==(const Popup&) const = default;
};

void PrintTo(const Popup& popup, std::ostream* out);

// A program in `folder` that stands in for the web bridge's helper (give
// it as MORVETIN_TELLUX): the program starts it, and it idles until the
// program has ended.
std::filesystem::path webBridgeStandIn(const std::filesystem::path& folder);

class Session {
public:
    // `family` and `options` as the simulator's command line takes them.
    explicit Session(const std::string& family, const std::vector<std::string>& options = {});

    // Starts the program with COM1 on the simulator (unless `environment`
    // names another device, such as a tap on the simulator's line) and
    // `environment` added, and takes its main panel and menu bar (use
    // inside ASSERT_NO_FATAL_FAILURE).
    void start(const std::map<std::string, std::string>& environment = {});
    // Presses Connect and takes the main panel of the family found.
    void connect();
    // Takes the main panel and its menu bar again, after something that
    // went online anew and so built them anew.
    void takeMainPanel();

    QJsonObject ok(const QJsonObject& request, double seconds = Driver::kReplySeconds);
    QJsonObject state() { return ok({{"op", "state"}}); }
    QJsonObject get(int panel, int control) { return ok({{"op", "get"}, {"panel", panel}, {"control", control}}); }
    std::string text(int panel, int control);
    void set(int panel, int control, const QJsonValue& value);
    void commit(int panel, int control, double seconds = Driver::kReplySeconds);
    // Chooses the main menu bar's item bound to `callback`.
    void menu(const std::string& callback);
    // Sets up a log in its text view through the set-up panel that the main
    // menu bar's item bound to `setUpCallback` opens, `records` records into
    // `file` (below the root), and presses its START. The view, or 0.
    int startTextLog(const std::string& setUpCallback, int records, const std::string& file);
    // The same in its graph view.
    int startGraphLog(const std::string& setUpCallback, int records, const std::string& file);
    // A KRT581 logged by the PC every `seconds`, set on its configuration
    // panel, which goes online again to take it and builds the main panel
    // anew (use inside ASSERT_NO_FATAL_FAILURE).
    void logTimedByThePc(int seconds);
    // Chooses a leak test on the log set-up panel that the main menu bar's
    // item bound to `setUpCallback` opens. The set-up panel, or 0.
    int chooseLeakTest(const std::string& setUpCallback);
    // Presses OK on the log set-up `setUp` for the graph view, then the
    // view's START twice: the first takes `file` (below the root), the
    // second starts the test. The view, or 0.
    int startLeakGraph(int setUp, const std::string& file);
    // Switches web publishing on through its set-up panel, an upload every
    // `seconds`, to `address` (by default one nobody serves). When its
    // Update was pressed: filling the panel takes a reading's time for each
    // entry, as a value waits for the exchange that runs.
    std::chrono::steady_clock::time_point publishToTheWeb(double seconds,
                                                          const std::string& address = kUnservedAddress);
    static constexpr char kUnservedAddress[] = "http://127.0.0.1:9/up.asp";
    void answer(const QJsonArray& answers) { ok({{"op", "answer"}, {"answers", answers}}); }
    // The popups shown since the last call; each is kept in `seen` too.
    std::vector<Popup> popups();
    // Whether `popup` has been shown, asking for up to `seconds`.
    bool shows(const Popup& popup, double seconds);
    // Asks `done` every half second for up to `seconds`; whether it said yes.
    bool waitFor(const std::function<bool()>& done, double seconds);
    // The handle of the loaded panel made from `resource` (0: none).
    int panel(int resource) { return driver.panelFromResource(resource); }

    // A view of a log: its choice on the set-up panel, its panel and START.
    struct LogView {
        int choice;
        int panel;
        int start;
    };

    Simulator simulator;
    Driver driver;
    int mainPanel = 0;
    int menuBar = 0;
    std::vector<Popup> seen;

private:
    int startLog(const std::string& setUpCallback, int records, const std::string& file, const LogView& view);
};

}  // namespace e2e
