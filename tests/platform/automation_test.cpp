// The automation channel in process: replies of every kind of control,
// callbacks fired by requests, the popup queue and printed texts, and
// requests that arrive while a callback pumps events.
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

namespace fs = std::filesystem;

// The raw string keeps \xe9 and \x80 as typed, so the resource loader has to turn them into bytes
// itself. The ring's values 1, 2 and 4 leave a gap at 3, which the tests use as a value that
// matches no item.
const char* const kResource = R"(
panel 1 "Caf\xe9 \x80" size 300 200 callback automationTestClose
  control 2 ring "Unit" at 0 0 size 10 10 callback automationTestCommit value 2
  item "bar" 1
  item "mbar" 2
  item "psi" 4
  control 3 table "Points" at 0 20 size 10 10 rows 2 columns 2
  control 4 graph "Trend" at 0 40 size 10 10 callback automationTestCommit
  control 5 string "Name" at 0 60 size 10 10 maxlength 8
  control 6 timer "" at 0 80 size 10 10 callback automationTestTick interval 0.5 enabled 1
  control 7 checkbox "Log" at 0 100 size 10 10 callback automationTestCommit indicator 1
  control 8 numeric "Tare" at 0 120 size 10 10 min 0 max 10 precision 3 background #102030 textcolor #a0b0c0
  control 9 password "Password" at 0 140 size 10 10
  control 10 textbox "Notes" at 0 160 size 10 10 indicator 1
  control 11 button "Go" at 0 180 size 10 10 callback automationTestCommit
  control 12 picture "" at 20 0 size 10 10 image blank.bmp
end
panel 2 "Child" size 100 100
end
menubar 1
  menu 2 "File"
    item 3 "Open" callback automationTestMenu checked
    item 4 "Close" callback automationTestMenu dimmed
  end
end
)";

// Goes through JSON text both ways, as a socket client would, but without the socket. A reply that
// is not a JSON object comes back empty here, so its "ok" reads as false.
QJsonObject call(const QJsonObject& request) {
    const std::string reply = automation::handle(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
}

// Gives each test a fresh panel, child panel and menu bar with a listening channel. The bound
// callbacks only record what reached them, so a test sends a request and then compares the
// records.
class Automation : public ::testing::Test {
protected:
    // The callbacks capture this fixture object, so they are registered again for each test. A
    // failed ASSERT here stops the set-up, and the test body does not run.
    void SetUp() override {
        // These are static so that the argument list outlives the test, whatever the event loop
        // keeps of it.
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        setenv("MORVETIN_HEADLESS", "1", 1);
        events::init(argc, argv, true);
        ui::registerControlCallback("automationTestCommit", [this](int, int control, int event, int, int) {
            commits.push_back({control, event});
            if (onCommit) {
                onCommit();
            }
            return 0;
        });
        ui::registerControlCallback("automationTestTick", [this](int, int, int event, int, int) {
            // Counts timer ticks only; another event sent to the same callback leaves the count
            // alone.
            ticks += event == ui::kEventTimerTick ? 1 : 0;
            return 0;
        });
        ui::registerPanelCallback("automationTestClose", [this](int, int event, int, int) {
            closes += event == ui::kEventClose ? 1 : 0;
            return 0;
        });
        ui::registerMenuCallback("automationTestMenu", [this](int, int item, int) { menus.push_back(item); });
        // An empty string means that the resource loaded; anything else is the error text, which
        // the failure prints.
        ASSERT_EQ(ui::loadResourceText(kResource, "automation_test.uir"), "");
        ui::reset();
        ui::setStrict(true);
        fs::remove_all(folder);
        // The folder must exist before listen(), which creates the socket file in it.
        fs::create_directories(folder);
        files::setRoot(folder / "root");
        ASSERT_EQ(automation::listen(socketPath().string()), "");
        // These are handles given at load time, not the resource numbers 1 and 2; the requests
        // name panels and bars by handle.
        panel = ui::loadPanel(0, 1);
        child = ui::loadPanel(panel, 2);
        bar = ui::loadMenuBar(panel, 1);
    }

    void TearDown() override {
        automation::stop();
        automation::setStateProvider(nullptr);
        // The violations are read before the reset below. front() is evaluated only when the check
        // fails, so an empty list is never dereferenced.
        EXPECT_TRUE(ui::violations().empty()) << ui::violations().front();
        ui::reset();
        ui::setStrict(false);
        // The file root is taken off the folder before the folder is deleted.
        files::setRoot({});
        fs::remove_all(folder);
        unsetenv("MORVETIN_HEADLESS");
    }

    fs::path socketPath() const { return folder / "channel.sock"; }

    // Sends a request that must succeed. The check is not fatal: after a failure the reply is
    // still returned, and the error text is in the test's output.
    QJsonObject ok(const QJsonObject& request) {
        const QJsonObject reply = call(request);
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        return reply;
    }

    QJsonObject get(int control) { return ok({{"op", "get"}, {"panel", panel}, {"control", control}}); }

    struct Commit {
        int control;
        int event;
        // Lets the tests compare whole vectors of commits, so order, number and content are
        // checked at once.
        bool operator==(const Commit&) const = default;
    };

    // The process number keeps test programs that run at the same time out of each other's folder
    // and socket.
    fs::path folder = fs::temp_directory_path() / ("automation-test-" + std::to_string(getpid()));
    // Holds every event the commit callback gets, in order of arrival, and not only commits. An
    // empty list therefore proves that nothing fired.
    std::vector<Commit> commits;
    // Runs inside the commit callback, after the event is recorded, so commits.back() is the call
    // being served. Nested commits run it too.
    std::function<void()> onCommit;
    int ticks = 0;
    int closes = 0;
    std::vector<int> menus;
    int panel = 0;
    int child = 0;
    int bar = 0;
};

TEST_F(Automation, PanelsGiveParentsTitlesAndMenuBars) {
    const QJsonObject reply = ok({{"op", "panels"}});
    const QJsonArray panels = reply["panels"].toArray();
    ASSERT_EQ(panels.size(), 2);
    // The bytes E9 and 80 come out as é and €, so panel texts are read as Windows-1252; in
    // Latin-1, 80 would be a control character.
    EXPECT_EQ(panels[0]["title"].toString(), QString::fromUtf8("Café €"));
    EXPECT_EQ(panels[0]["parent"].toInt(), 0);
    EXPECT_EQ(panels[1]["handle"].toInt(), child);
    EXPECT_EQ(panels[1]["parent"].toInt(), panel);
    EXPECT_EQ(panels[1]["resource"].toInt(), 2);
    // The child was loaded but never displayed, and the list still includes it.
    EXPECT_FALSE(panels[1]["visible"].toBool());
    EXPECT_EQ(reply["menubars"].toArray(),
              (QJsonArray{QJsonObject{{"handle", bar}, {"resource", 1}, {"panel", panel}}}));
}

TEST_F(Automation, GetGivesEachKindItsOwnFields) {
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape
    // would run on into it.
    ui::setCell(panel, 3, 1, 2, "1.5 \xb0""C");
    ui::addPlot(panel, 4, {{0, 1}, {1, 2.5}});
    ui::setSelection(panel, 5, 1, 3);

    const QJsonObject ring = get(2);
    EXPECT_EQ(ring["value"].toDouble(), 2);
    // The index counts from 0 while the value is the item's own: value 2 belongs to "mbar", the
    // second item, so the index is 1.
    EXPECT_EQ(ring["index"].toInt(), 1);
    EXPECT_EQ(ring["items"].toArray()[2].toObject(), (QJsonObject{{"label", "psi"}, {"value", 4}}));
    EXPECT_EQ(ring["callback"].toString(), "automationTestCommit");

    const QJsonObject table = get(3);
    // Cells are set by row and column counted from 1, and listed row by row: row 1, column 2 is
    // the second entry of the first array.
    EXPECT_EQ(table["cells"].toArray(),
              (QJsonArray{QJsonArray{"", QString::fromUtf8("1.5 °C")}, QJsonArray{"", ""}}));
    // A table has no single value, so the field is present but null; its content is in "cells".
    EXPECT_TRUE(table["value"].isNull());

    EXPECT_EQ(get(4)["plots"].toArray(),
              (QJsonArray{QJsonObject{{"points", QJsonArray{QJsonArray{0, 1}, QJsonArray{1, 2.5}}}}}));

    const QJsonObject string = get(5);
    EXPECT_EQ(string["kind"].toString(), "string");
    EXPECT_EQ(string["selection"].toArray(), (QJsonArray{1, 3}));

    const QJsonObject timer = get(6);
    EXPECT_EQ(timer["interval"].toDouble(), 0.5);
    EXPECT_TRUE(timer["enabled"].toBool());
    // Fields that do not apply to a kind are left out of the reply, not sent as null.
    EXPECT_FALSE(timer.contains("background"));

    const QJsonObject numeric = get(8);
    EXPECT_EQ(numeric["min"].toDouble(), 0);
    EXPECT_EQ(numeric["max"].toDouble(), 10);
    EXPECT_EQ(numeric["precision"].toInt(), 3);
    EXPECT_EQ(numeric["background"].toString(), "#102030");
    EXPECT_EQ(numeric["textcolor"].toString(), "#a0b0c0");
    EXPECT_FALSE(numeric.contains("selection"));

    EXPECT_EQ(get(9)["kind"].toString(), "password");
    EXPECT_EQ(get(12)["value"].toString(), "blank.bmp");
    EXPECT_FALSE(get(12).contains("min"));
}

TEST_F(Automation, ControlsMarkOnlyTheActiveControl) {
    ui::setActiveControl(panel, 5);
    const QJsonArray controls = ok({{"op", "controls"}, {"panel", panel}})["controls"].toArray();
    ASSERT_EQ(controls.size(), 11);
    for (const QJsonValue& c : controls) {
        // Compares the presence of the key with the id, so an "active": false on another control
        // would fail as well.
        EXPECT_EQ(c.toObject().contains("active"), c["id"].toInt() == 5) << c["id"].toInt();
    }
    // The controls come in resource order and their ids start at 2, so entry 3 is control 5.
    EXPECT_TRUE(controls[3]["active"].toBool());
}

TEST_F(Automation, SetTakesRingItemValuesAndFiresNothing) {
    ok({{"op", "set"}, {"panel", panel}, {"control", 2}, {"value", 4}});
    // Value 4 is the third item, so the ring stands at index 2.
    EXPECT_EQ(ui::ringIndex(panel, 2), 2);
    // 3 lies between two item values but belongs to no item. The request is refused and the ring
    // keeps its place.
    const QJsonObject refused = call({{"op", "set"}, {"panel", panel}, {"control", 2}, {"value", 3}});
    EXPECT_FALSE(refused["ok"].toBool());
    EXPECT_TRUE(refused["error"].toString().contains("bad value"));
    EXPECT_EQ(ui::ringIndex(panel, 2), 2);

    // Indicators (7, 10) take values like any other control.
    ok({{"op", "set"}, {"panel", panel}, {"control", 7}, {"value", true}});
    // A JSON true is stored as the number 1.
    EXPECT_EQ(ui::numericValue(panel, 7), 1);
    ok({{"op", "set"}, {"panel", panel}, {"control", 10}, {"value", "line 1\nline 2"}});
    EXPECT_EQ(ui::textValue(panel, 10), "line 1\nline 2");
    ok({{"op", "set"}, {"panel", panel}, {"control", 9}, {"value", QString::fromUtf8("sécret")}});
    // The UTF-8 é of the request is stored as the single byte E9. The literal is split because c
    // would be read as another hexadecimal digit.
    EXPECT_EQ(ui::textValue(panel, 9), "s\xe9""cret");
    EXPECT_TRUE(commits.empty());
}

// What a person meets: a dimmed control takes nothing, a numeric only what
// its range allows, an entry no more than its maximum length.
TEST_F(Automation, SetRefusesWhatAPersonCannotDo) {
    const auto set = [&](int control, const QJsonValue& value) {
        return call({{"op", "set"}, {"panel", panel}, {"control", control}, {"value", value}});
    };
    // Starts at 4, a value inside the range that none of the refused requests asks for, so a
    // changed or clamped value would show.
    ui::setValue(panel, 8, 4);
    // One value just below the minimum, one just above the maximum and one very large; the error
    // must name the range.
    for (const double outside : {-0.5, 10.001, 1e300}) {
        const QJsonObject refused = set(8, outside);
        EXPECT_FALSE(refused["ok"].toBool()) << outside;
        EXPECT_TRUE(refused["error"].toString().contains("from 0 to 10")) << refused["error"].toString().toStdString();
    }
    EXPECT_EQ(ui::numericValue(panel, 8), 4);
    // The limits belong to the range: 10 is accepted.
    EXPECT_TRUE(set(8, 10)["ok"].toBool());
    EXPECT_EQ(ui::numericValue(panel, 8), 10);

    ui::setDimmed(panel, 8, true);
    // 5 is within the range, so only the dimming can be the reason for the refusal.
    const QJsonObject dimmed = set(8, 5);
    EXPECT_FALSE(dimmed["ok"].toBool());
    EXPECT_TRUE(dimmed["error"].toString().contains("dimmed"));
    EXPECT_EQ(ui::numericValue(panel, 8), 10);

    // Ten letters for a maximum of eight: the request succeeds and the text is cut to the first
    // eight, whereas a number outside its range is refused.
    EXPECT_TRUE(set(5, "ABCDEFGHIJ")["ok"].toBool());
    EXPECT_EQ(ui::textValue(panel, 5), "ABCDEFGH") << "typing stops at the maximum length";
    EXPECT_TRUE(commits.empty());
}

TEST_F(Automation, TablesGiveAndTakeCellsTheActiveCellAndColours) {
    // Adds the operation, panel and table to a request that holds only the fields under test.
    const auto set = [&](QJsonObject request) {
        request["op"] = "set";
        request["panel"] = panel;
        request["control"] = 3;
        return call(request);
    };
    ui::setCellBackground(panel, 3, 2, 1, 0x00FF00);
    QJsonObject table = get(3);
    // Cell positions count from 1, and a new table has its first cell active.
    EXPECT_EQ(table["active"].toArray(), (QJsonArray{1, 1}));
    EXPECT_EQ(table["cellBackgrounds"].toArray(),
              (QJsonArray{QJsonArray{"#ffffff", "#ffffff"}, QJsonArray{"#00ff00", "#ffffff"}}));

    EXPECT_TRUE(set({{"cell", QJsonArray{2, 2}}, {"value", QString::fromUtf8("7.5 °C")}})["ok"].toBool());
    EXPECT_TRUE(set({{"active", QJsonArray{2, 1}}})["ok"].toBool());
    table = get(3);
    EXPECT_EQ(table["cells"].toArray()[1].toArray()[1].toString(), QString::fromUtf8("7.5 °C"));
    EXPECT_EQ(table["active"].toArray(), (QJsonArray{2, 1}));

    // In turn: row 3 of a two-row table; column 0, where columns start at 1; a cell with one
    // coordinate only; and a value without a cell.
    for (const QJsonObject& bad : {QJsonObject{{"active", QJsonArray{3, 1}}}, QJsonObject{{"cell", QJsonArray{1, 0}}},
                                   QJsonObject{{"cell", QJsonArray{1}}, {"value", "x"}}, QJsonObject{{"value", "x"}}}) {
        EXPECT_FALSE(set(bad)["ok"].toBool()) << QJsonDocument(bad).toJson().toStdString();
    }
    // Row 2 was set by the last good request, so the refused ones did not move the active cell.
    EXPECT_EQ(ui::activeCell(panel, 3).row, 2);
    EXPECT_TRUE(commits.empty());
}

TEST_F(Automation, GraphCursorsAreReadAndDraggedToTheNearestPoint) {
    ui::addPlot(panel, 4, {{0, 1}, {1, 2.5}, {2, 4}});
    ui::setCursor(panel, 4, 1, 0, 1);
    EXPECT_EQ(get(4)["cursors"].toArray(), (QJsonArray{QJsonObject{{"x", 0}, {"y", 1}}}));

    // 1.3 is 0.3 from the point at x = 1 and 0.7 from the one at x = 2, so the cursor lands on (1,
    // 2.5) and takes its y from the plot.
    ok({{"op", "set"}, {"panel", panel}, {"control", 4}, {"cursor", 1}, {"x", 1.3}});
    EXPECT_EQ(get(4)["cursors"].toArray(), (QJsonArray{QJsonObject{{"x", 1}, {"y", 2.5}}}));
    EXPECT_EQ(commits, (std::vector<Commit>{{4, ui::kEventCommit}})) << "letting go of a cursor commits";

    // Cursor 2 was never placed, and the next request gives no x. Both are refused, and neither
    // adds a commit.
    EXPECT_FALSE(call({{"op", "set"}, {"panel", panel}, {"control", 4}, {"cursor", 2}, {"x", 1}})["ok"].toBool());
    EXPECT_FALSE(call({{"op", "set"}, {"panel", panel}, {"control", 4}, {"cursor", 1}})["ok"].toBool());
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(Automation, CommitTickCloseAndMenuFireTheBoundCallbacks) {
    ok({{"op", "commit"}, {"panel", panel}, {"control", 11}});
    EXPECT_EQ(commits, (std::vector<Commit>{{11, ui::kEventCommit}}));

    // The request itself succeeds whether or not the timer runs; "fired" tells if the callback was
    // called.
    const auto tick = [&] { return ok({{"op", "tick"}, {"panel", panel}, {"control", 6}})["fired"].toBool(); };
    EXPECT_TRUE(tick());
    EXPECT_EQ(ticks, 1);
    ui::suspendTimers();
    EXPECT_FALSE(tick());
    EXPECT_TRUE(ok({{"op", "state"}})["timersSuspended"].toBool());
    ui::resumeTimers();
    // The timers are running again here, so only the disabled control can hold this tick back.
    ui::setEnabled(panel, 6, false);
    EXPECT_FALSE(tick());
    EXPECT_EQ(ticks, 1);

    ok({{"op", "close"}, {"panel", panel}});
    EXPECT_EQ(closes, 1);

    ok({{"op", "menu"}, {"menubar", bar}, {"item", 3}});
    // The reply is still ok for a dimmed item; only the record shows that its callback did not
    // run.
    ok({{"op", "menu"}, {"menubar", bar}, {"item", 4}});  // dimmed: a person cannot choose it
    EXPECT_EQ(menus, (std::vector<int>{3}));
}

TEST_F(Automation, MenuItemsGiveNamesMarksAndCallbacks) {
    // Compares the whole reply, so an extra field would fail the test too.
    EXPECT_EQ(ok({{"op", "menuitem"}, {"menubar", bar}, {"item", 3}}),
              (QJsonObject{{"ok", true}, {"name", "Open"}, {"dimmed", false}, {"checked", true},
                           {"callback", "automationTestMenu"}}));
    // The list is flat: the menu "File" is an entry of its own, followed by its two items.
    const QJsonArray items = ok({{"op", "menuitems"}, {"menubar", bar}})["items"].toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]["item"].toInt(), 2);
    EXPECT_EQ(items[0]["name"].toString(), "File");
    EXPECT_TRUE(items[2]["dimmed"].toBool());
}

TEST_F(Automation, PopupsTakeQueuedAnswersInOrderThenTheirDefaults) {
    // The key of each answer names the kind of popup it is for, so the list follows the order of
    // the popup calls below.
    ok({{"op", "answer"},
        {"answers", QJsonArray{QJsonObject{{"message", true}}, QJsonObject{{"confirm", 1}}, QJsonObject{{"button", 2}},
                               QJsonObject{{"prompt", QString::fromUtf8("Zürich")}}, QJsonObject{{"file", "data/a.log"}},
                               QJsonObject{{"prompt", QJsonValue::Null}}}}});
    popups::message("Note", "done");
    EXPECT_EQ(popups::confirm("Sure", "Delete?"), 1);
    // The last argument is the default button, 3 here, so a result of 2 can only come from the
    // queue. With the queue empty, the later call returns its default, 1.
    EXPECT_EQ(popups::generic("Pick", "Which?", {"A", "B", "C"}, 3), 2);
    EXPECT_EQ(popups::prompt("Name", "Who?", 20), "Z\xfcrich");
    // The answer names the file relative to the program's root, and the caller gets the program's
    // own path for it.
    EXPECT_EQ(popups::selectFile("c:\\morvetin\\data", "*.log", "Open", false), "c:\\morvetin\\data\\a.log");
    // A null answer stands for Cancel: the prompt gives no text at all, not an empty one.
    EXPECT_EQ(popups::prompt("Name", "Who?", 20), std::nullopt);
    EXPECT_EQ(popups::confirm("Sure", "Again?"), 0);  // the queue is empty: No
    EXPECT_EQ(popups::generic("Pick", "Which?", {"A", "B"}, 1), 1);

    const QJsonArray shown = ok({{"op", "popups"}})["popups"].toArray();
    const QJsonArray expected = {
        QJsonObject{{"kind", "message"}, {"title", "Note"}, {"text", "done"}, {"answer", true}},
        QJsonObject{{"kind", "confirm"}, {"title", "Sure"}, {"text", "Delete?"}, {"answer", 1}},
        QJsonObject{{"kind", "generic"}, {"title", "Pick"}, {"text", "Which?"}, {"answer", 2}},
        QJsonObject{{"kind", "prompt"}, {"title", "Name"}, {"text", "Who?"}, {"answer", QString::fromUtf8("Zürich")}},
        QJsonObject{{"kind", "file"}, {"title", "Open"}, {"text", ""}, {"answer", "c:\\morvetin\\data\\a.log"}},
        QJsonObject{{"kind", "prompt"}, {"title", "Name"}, {"text", "Who?"}, {"answer", QJsonValue::Null}},
        QJsonObject{{"kind", "confirm"}, {"title", "Sure"}, {"text", "Again?"}, {"answer", 0}},
        QJsonObject{{"kind", "generic"}, {"title", "Pick"}, {"text", "Which?"}, {"answer", 1}},
    };
    EXPECT_EQ(shown, expected);
    // Reporting the popups empties the list, so each one is reported once.
    EXPECT_TRUE(ok({{"op", "popups"}})["popups"].toArray().isEmpty());
}

TEST_F(Automation, AnAnswerListWithABadEntryQueuesNothing) {
    // The first entry is good and the second has an unknown kind. The list is taken whole or not
    // at all, so the confirm below gets its default 0 and not the 1.
    const QJsonObject reply = call(
        {{"op", "answer"}, {"answers", QJsonArray{QJsonObject{{"confirm", 1}}, QJsonObject{{"colour", "red"}}}}});
    EXPECT_FALSE(reply["ok"].toBool());
    EXPECT_EQ(popups::confirm("Sure", "Delete?"), 0);
    // Drops the popup just shown, so that it does not turn up in a later test's list.
    popups::takeShown();
}

TEST_F(Automation, PrintedTextsAreReportedOnce) {
    ASSERT_TRUE(print::printText("Page 1 \x80 5\r\n"));
    EXPECT_EQ(ok({{"op", "printed"}})["printed"].toArray(), (QJsonArray{QString::fromUtf8("Page 1 € 5\r\n")}));
    EXPECT_TRUE(ok({{"op", "printed"}})["printed"].toArray().isEmpty());
}

TEST_F(Automation, StateComesFromTheProgramAndThePort) {
    // With no state provider set, the port number is reported as 0.
    EXPECT_EQ(ok({{"op", "state"}})["port"].toObject()["com"].toInt(), 0);
    automation::setStateProvider([] { return automation::ProgramState{1, 9, 2, 1, 3, 4}; });
    const QJsonObject state = ok({{"op", "state"}});
    EXPECT_EQ(state["online"].toInt(), 1);
    EXPECT_EQ(state["family"].toInt(), 9);
    EXPECT_EQ(state["language"].toInt(), 2);
    EXPECT_EQ(state["unitMode"].toInt(), 1);
    EXPECT_EQ(state["displayMode"].toInt(), 3);
    EXPECT_FALSE(state["timersSuspended"].toBool());
    const QJsonObject port = state["port"].toObject();
    // The number comes from the provider, while "open" and "baud" tell of the port itself, which
    // is closed here.
    EXPECT_EQ(port["com"].toInt(), 4);
    EXPECT_FALSE(port["open"].toBool());
    EXPECT_EQ(port["baud"].toInt(), 0);
}

// A client of the socket, served by this test's own event loop.
class Client {
public:
    // Connecting does not need the server to accept first: the kernel queues the connection, so
    // this works although both ends run on one thread.
    explicit Client(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Client() { ::close(fd_); }

    bool connected() const { return connected_; }
    void send(const std::string& lines) { EXPECT_EQ(::write(fd_, lines.data(), lines.size()), ssize_t(lines.size())); }

    // Serves events until `count` reply lines have come (at most a minute).
    std::vector<QJsonObject> replies(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string pending;
        std::vector<QJsonObject> out;
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            // The channel runs on this same thread, so without this call no request would be
            // served. The short poll below returns quickly to let it run again.
            events::processEvents();
            pollfd p{fd_, POLLIN, 0};
            char buffer[4096];
            if (::poll(&p, 1, 5) > 0) {
                const ssize_t n = ::read(fd_, buffer, sizeof(buffer));
                // An end of file or a read error adds nothing, and the loop goes on to its
                // deadline.
                pending.append(buffer, n > 0 ? std::size_t(n) : 0);
            }
            // One read may bring several replies or part of one. Whole lines are taken off the
            // front, and an unfinished rest waits for the next read.
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(pending.substr(0, end))).object());
                pending.erase(0, end + 1);
            }
        }
        // May hold fewer replies after a timeout, or more when several arrive together, so callers
        // check the size first.
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The newline ends the request. Compact JSON holds no raw newline, since those inside strings are
// escaped.
std::string line(const QJsonObject& request) {
    return QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// Keeps the order of arrival, which is what the callers compare, and checks on the way that each
// request succeeded. Ids stay JSON values because they may be numbers or texts.
std::vector<QJsonValue> idsOf(const std::vector<QJsonObject>& replies) {
    std::vector<QJsonValue> ids;
    for (const QJsonObject& reply : replies) {
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        ids.push_back(reply["id"]);
    }
    return ids;
}

TEST_F(Automation, RepliesCarryTheRequestsIdWhateverItIs) {
    const QJsonObject id{{"step", 3}};
    EXPECT_EQ(ok({{"op", "state"}, {"id", id}})["id"], id);
    EXPECT_EQ(ok({{"op", "commit"}, {"panel", panel}, {"control", 11}, {"id", "go"}})["id"], "go");
    // No panel has the handle 99. The refusal carries the id as well, so a client can match errors
    // to requests.
    const QJsonObject refused = call({{"op", "get"}, {"panel", 99}, {"control", 1}, {"id", 7}});
    EXPECT_FALSE(refused["ok"].toBool());
    EXPECT_EQ(refused["id"], 7);
    EXPECT_FALSE(ok({{"op", "state"}}).contains("id"));
}

// The callback of "Go" waits, serving events, for a person to press the
// check box, the input its wait takes; the channel serves the requests that
// follow inside it.
TEST_F(Automation, ACallbackWaitingForAButtonIsAnsweredByTheNextRequests) {
    Client client(socketPath());
    ASSERT_TRUE(client.connected());
    bool pressedWhileWaiting = false;
    onCommit = [&] {
        // The check box shares this callback, so its commit comes through here during the wait.
        // Without this return it would start a wait of its own.
        if (commits.back().control != 11) {
            return;
        }
        // The nested commit adds its record to the same vector, which is how the outer wait sees
        // the press.
        const auto pressed = [&] { return commits.back().control == 7; };
        // Lives as long as the wait: it lets the check box's input through while the callback of
        // "Go" is still running.
        const events::OwnInput button([&](const events::Input& input) { return input.control == 7; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pressed() && std::chrono::steady_clock::now() < deadline) {
            events::delayServing(0.01);
        }
        pressedWhileWaiting = pressed();
    };
    // Sent in one write, so the last two requests are already there when the first one's callback
    // starts to wait.
    client.send(line({{"op", "commit"}, {"panel", panel}, {"control", 11}, {"id", "wait"}}) +
                line({{"op", "get"}, {"panel", panel}, {"control", 8}, {"id", 2}}) +
                line({{"op", "commit"}, {"panel", panel}, {"control", 7}, {"id", 3}}));

    const std::vector<QJsonObject> replies = client.replies(3);

    ASSERT_EQ(replies.size(), 3u);
    // The first request is answered last: its reply comes only once its callback has returned,
    // after both others were served inside it.
    EXPECT_EQ(idsOf(replies), (std::vector<QJsonValue>{2, 3, "wait"}));
    EXPECT_TRUE(pressedWhileWaiting);
}

// "Go" runs an exchange: its delay serves the channel, which answers what
// only reads at once and keeps a change for after the exchange.
TEST_F(Automation, DuringAnExchangeReadingIsAnsweredAndActingWaitsForItsEnd) {
    Client client(socketPath());
    ASSERT_TRUE(client.connected());
    // -1 is a value the numeric cannot hold, so the check for 0 below also proves that the
    // callback ran.
    double tareAtTheEnd = -1;
    onCommit = [&] {
        // Holds until the end of the callback, so it covers both the delay and the reading after
        // it.
        const events::InputHold exchange;
        clk::sleep(0.3);
        tareAtTheEnd = ui::numericValue(panel, 8);
    };
    client.send(line({{"op", "commit"}, {"panel", panel}, {"control", 11}, {"id", 1}}) +
                line({{"op", "set"}, {"panel", panel}, {"control", 8}, {"value", 7}, {"id", 2}}) +
                line({{"op", "get"}, {"panel", panel}, {"control", 8}, {"id", 3}}) +
                line({{"op", "state"}, {"id", 4}}));

    const std::vector<QJsonObject> replies = client.replies(4);

    ASSERT_EQ(replies.size(), 4u);
    // The two readings are answered during the delay, then the commit when its callback ends, and
    // only then the change, although it was sent before the readings.
    EXPECT_EQ(idsOf(replies), (std::vector<QJsonValue>{3, 4, 1, 2}));
    // The reading overtook the change, so it still gives the old value.
    EXPECT_EQ(replies[0]["value"].toDouble(), 0);
    EXPECT_EQ(tareAtTheEnd, 0) << "the change ran inside the exchange";
    EXPECT_EQ(ui::numericValue(panel, 8), 7);
}

TEST_F(Automation, ARequestSentJustBeforeTheClientLeavesIsCarriedOut) {
    {
        // The inner block closes the socket before any event is served, so the server meets the
        // request and the end of the connection together.
        Client client(socketPath());
        ASSERT_TRUE(client.connected());
        client.send(line({{"op", "commit"}, {"panel", panel}, {"control", 11}}));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (commits.empty() && std::chrono::steady_clock::now() < deadline) {
        events::processEvents();
        ::usleep(2000);
    }
    // The commit arrives exactly once, though nobody is left to take the reply.
    EXPECT_EQ(commits, (std::vector<Commit>{{11, ui::kEventCommit}}));
}

TEST_F(Automation, StoppingRemovesTheSocketAndTheQueue) {
    EXPECT_TRUE(fs::exists(socketPath()));
    // TearDown stops the channel again, so a second stop must do no harm.
    automation::stop();
    EXPECT_FALSE(automation::listening());
    EXPECT_FALSE(fs::exists(socketPath()));
    EXPECT_EQ(popups::confirm("Sure", "Delete?"), 0);
    popups::takeShown();
    // Requests can still be handed over directly after the stop, but answers are not queued while
    // nothing listens.
    EXPECT_FALSE(call({{"op", "answer"}, {"answers", QJsonArray{QJsonObject{{"confirm", 1}}}}})["ok"].toBool());
}

}  // namespace
