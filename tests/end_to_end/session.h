// The program started on a simulated instrument and driven over its
// automation channel: the requests the end-to-end tests make again and
// again, each checked for its "ok".
#pragma once

#include <QJsonArray>
#include <QJsonObject>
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

class Session {
public:
    // `family` and `options` as the simulator's command line takes them.
    explicit Session(const std::string& family, const std::vector<std::string>& options = {});

    // Starts the program with COM1 on the simulator and `environment`
    // added, and takes its main panel and menu bar (use inside
    // ASSERT_NO_FATAL_FAILURE).
    void start(const std::map<std::string, std::string>& environment = {});
    // Presses Connect and takes the main panel of the family found.
    void connect();

    QJsonObject ok(const QJsonObject& request, double seconds = Driver::kReplySeconds);
    QJsonObject state() { return ok({{"op", "state"}}); }
    QJsonObject get(int panel, int control) { return ok({{"op", "get"}, {"panel", panel}, {"control", control}}); }
    std::string text(int panel, int control);
    void set(int panel, int control, const QJsonValue& value);
    void commit(int panel, int control, double seconds = Driver::kReplySeconds);
    // Chooses the main menu bar's item bound to `callback`.
    void menu(const std::string& callback);
    void answer(const QJsonArray& answers) { ok({{"op", "answer"}, {"answers", answers}}); }
    // The popups shown since the last call; each is kept in `seen` too.
    std::vector<Popup> popups();
    // Whether `popup` has been shown, asking for up to `seconds`.
    bool shows(const Popup& popup, double seconds);
    // Asks `done` every half second for up to `seconds`; whether it said yes.
    bool waitFor(const std::function<bool()>& done, double seconds);
    // The handle of the loaded panel made from `resource` (0: none).
    int panel(int resource) { return driver.panelFromResource(resource); }

    Simulator simulator;
    Driver driver;
    int mainPanel = 0;
    int menuBar = 0;
    std::vector<Popup> seen;

private:
    void takeMainPanel();
};

}  // namespace e2e
