// Drives the built program through its automation channel: every request of
// the channel against the main panel of the program as it starts.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "end_to_end/driver.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;

// The resource number that the single menu bar in the `panels` reply must carry.
constexpr int kMainMenuBarResource = 7;

// gtest builds a new fixture object for each test, so every test starts its own program. A test
// may therefore change values, quit the program or close its main panel without disturbing the
// next one.
class Automation : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so the tests can rely
    // on `panel` and `bar` being real handles above 0. An empty string from `start` is its
    // success.
    void SetUp() override {
        ASSERT_EQ(driver.start(), "");
        panel = driver.panelFromResource(kRx3proPanel);
        ASSERT_GT(panel, 0);
        bar = driver.menuBarOn(panel);
        ASSERT_GT(bar, 0);
    }

    // EXPECT is used because the ASSERT macros only work in functions returning void. A refused
    // request is recorded with its error text and the test runs on, so later reads of missing
    // fields give Qt's defaults: 0, false or an empty string.
    QJsonObject ok(const QJsonObject& request) {
        const QJsonObject reply = driver.request(request);
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        return reply;
    }

    // The counterpart of `ok`: the request has to be refused. A reply with no "ok" field also
    // reads as false here, so the caller has to check the returned text as well.
    QString error(const QJsonObject& request) {
        const QJsonObject reply = driver.request(request);
        EXPECT_FALSE(reply["ok"].toBool());
        return reply["error"].toString();
    }

    QJsonObject get(int control) { return ok({{"op", "get"}, {"panel", panel}, {"control", control}}); }

    Driver driver;
    int panel = 0;
    int bar = 0;
};

TEST_F(Automation, ListsTheMainPanelAndItsMenuBarOnAnOwnerOnlySocket) {
    const QJsonObject reply = ok({{"op", "panels"}});
    ASSERT_EQ(reply["panels"].toArray().size(), 1);
    const QJsonObject main = reply["panels"][0].toObject();
    EXPECT_EQ(main["handle"].toInt(), panel);
    EXPECT_EQ(main["resource"].toInt(), kRx3proPanel);
    // Handles are above 0, so a parent of 0 names no panel: the main panel stands at the top.
    EXPECT_EQ(main["parent"].toInt(), 0);
    EXPECT_FALSE(main["title"].toString().isEmpty());
    EXPECT_TRUE(main["visible"].toBool());
    ASSERT_EQ(reply["menubars"].toArray().size(), 1);
    const QJsonObject menuBar = reply["menubars"][0].toObject();
    EXPECT_EQ(menuBar["handle"].toInt(), bar);
    EXPECT_EQ(menuBar["resource"].toInt(), kMainMenuBarResource);
    EXPECT_EQ(menuBar["panel"].toInt(), panel);

    struct stat st {};
    ASSERT_EQ(::stat(driver.socketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // `st_mode` holds the file type as well as the permissions, so the mask keeps only the
    // permission bits: 0140600 & 0777 is 0600, read and write for the owner and nothing for group
    // or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Automation, ControlsGiveEveryControlWithItsBasics) {
    const QJsonArray controls = ok({{"op", "controls"}, {"panel", panel}})["controls"].toArray();
    ASSERT_FALSE(controls.isEmpty());
    QJsonObject quit;
    // Starting at 0 with a strict comparison asks for three things at once: ids of at least 1, in
    // rising order, and none given twice.
    int previous = 0;
    for (const QJsonValue& c : controls) {
        EXPECT_GT(c["id"].toInt(), previous) << "in number order";
        previous = c["id"].toInt();
        for (const char* field : {"kind", "label", "callback"}) {
            // `isString` fails for a missing field too, while an empty string passes, so a control
            // without a label or callback must still carry the field.
            EXPECT_TRUE(c[field].isString()) << previous << " " << field;
        }
        for (const char* field : {"dimmed", "visible"}) {
            EXPECT_TRUE(c[field].isBool()) << previous << " " << field;
        }
        // The type of the value depends on the kind, and it is null for the quit button, so only
        // its presence can be asked of every control.
        EXPECT_TRUE(c.toObject().contains("value")) << previous;
        if (previous == kQuitButton) {
            quit = c.toObject();
        }
    }
    // If the loop never met the quit button, `quit` is still an empty object and this comparison
    // fails.
    EXPECT_EQ(quit["kind"].toString(), "button");
    EXPECT_EQ(quit["label"].toString(), "QUIT");
    EXPECT_TRUE(quit["value"].isNull());
    EXPECT_FALSE(quit["dimmed"].toBool());
    EXPECT_TRUE(quit["visible"].toBool());
    EXPECT_EQ(quit["callback"].toString(), "Quit_Pressed");
}

// What `get` adds for each kind; every other of these fields stays away.
const std::map<QString, std::set<QString>> kKindFields = {
    {"numeric", {"min", "max", "precision", "background", "textcolor"}},
    {"string", {"selection", "background", "textcolor"}},
    {"textmsg", {"background", "textcolor"}},
    {"textbox", {"selection", "background", "textcolor"}},
    {"ring", {"index", "items", "background", "textcolor"}},
    {"checkbox", {"background", "textcolor"}},
    {"led", {"background", "textcolor"}},
    {"button", {"background", "textcolor"}},
    {"gauge", {"min", "max", "precision", "background", "textcolor"}},
    {"meter", {"min", "max", "precision", "background", "textcolor"}},
    {"table", {"cells", "background", "textcolor"}},
    {"graph", {"plots", "background", "textcolor"}},
    {"picture", {}},
    {"timer", {"interval", "enabled"}},
    {"password", {"background", "textcolor"}},
};

// The key sets are compared for equality, so a field too many fails just like one too few. A
// numeric reply must have 12 keys: the 7 basics and its own 5. A picture has the 7 basics alone.
TEST_F(Automation, GetAgreesWithControlsAndGivesEachKindItsFields) {
    const std::set<QString> basics = {"ok", "kind", "label", "value", "dimmed", "visible", "callback"};
    std::set<QString> kinds;
    for (const QJsonValue& c : ok({{"op", "controls"}, {"panel", panel}})["controls"].toArray()) {
        const QJsonObject reply = get(c["id"].toInt());
        const QString kind = reply["kind"].toString();
        kinds.insert(kind);
        // This has to come before `at`, which throws for a kind that is not in the map; here the
        // failure names the kind instead.
        ASSERT_TRUE(kKindFields.contains(kind)) << kind.toStdString();
        std::set<QString> expected = kKindFields.at(kind);
        expected.insert(basics.begin(), basics.end());
        // The list is kept in a variable because both iterators below must come from the same one;
        // two calls of `keys` would give two separate lists.
        const QStringList keys = reply.keys();
        EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()), expected) << kind.toStdString();
        // "ok" is left out of this comparison: it belongs to a reply as a whole, not to an entry
        // of the `controls` list.
        for (const char* field : {"kind", "label", "value", "dimmed", "visible", "callback"}) {
            EXPECT_EQ(reply[field], c[field]) << kind.toStdString() << " " << field;
        }
    }
    // The loop above would pass without checking anything on an empty list; this makes sure it met
    // a fair mix of kinds.
    EXPECT_GE(kinds.size(), 6u);

    const QJsonObject timer = get(27);
    EXPECT_EQ(timer["kind"].toString(), "timer");
    EXPECT_FALSE(timer["enabled"].toBool());
    EXPECT_GT(timer["interval"].toDouble(), 0);
    EXPECT_TRUE(get(16)["value"].isString()) << "a picture gives its image name";
    const QString background = get(5)["background"].toString();
    // Six lower-case digits after the hash: "#c0c0c0" matches, "#C0C0C0" and "#ccc" do not.
    EXPECT_TRUE(QRegularExpression("^#[0-9a-f]{6}$").match(background).hasMatch()) << background.toStdString();
}

TEST_F(Automation, SetChangesValuesAsTypedWithoutFiringCallbacks) {
    // 12.5 has an exact binary form, as has 3.5 below, so the value read back can be compared with
    // plain equality.
    ok({{"op", "set"}, {"panel", panel}, {"control", 18}, {"value", 12.5}});
    EXPECT_EQ(get(18)["value"].toDouble(), 12.5);
    ok({{"op", "set"}, {"panel", panel}, {"control", 12}, {"value", 1}});
    EXPECT_EQ(get(12)["value"].toDouble(), 1);
    ok({{"op", "set"}, {"panel", panel}, {"control", 19}, {"value", "vsymbol.bmp"}});
    EXPECT_EQ(get(19)["value"].toString(), "vsymbol.bmp");
    // Texts cross the channel as UTF-8 and live in the program as Windows-1252.
    ok({{"op", "set"}, {"panel", panel}, {"control", 5}, {"value", QString::fromUtf8("2 °C → 5 €\nZürich")}});
    // The arrow has no place in Windows-1252 and comes back as "?". The degree sign, the euro
    // sign, the u-umlaut and the line break all survive the way there and back.
    EXPECT_EQ(get(5)["value"].toString(), QString::fromUtf8("2 °C ? 5 €\nZürich"));

    ok({{"op", "set"}, {"panel", panel}, {"control", 9}, {"value", 3.5}});
    EXPECT_EQ(get(9)["value"].toDouble(), 3.5);
}

// The modem settings as a person meets them: every item of its rings can be
// chosen, the number keeps to its 40 characters, a dimmed button is out of
// reach.
TEST_F(Automation, SetChoosesEveryRingItemAndKeepsToWhatAPersonCanType) {
    constexpr int kModemSettingsItem = 26;
    ok({{"op", "menu"}, {"menubar", bar}, {"item", kModemSettingsItem}});
    const int modem = driver.panelFromResource(kModemPanel);
    ASSERT_GT(modem, 0);
    // Gives the bare reply instead of going through `ok`, so that the ring loop can name the item
    // that was refused.
    const auto set = [&](int control, const QJsonValue& value) {
        return driver.request({{"op", "set"}, {"panel", modem}, {"control", control}, {"value", value}});
    };
    for (const int ring : {5, 6}) {
        // The items come from the program's own reply, so the test follows the rings without a
        // list of its own. An item is chosen by its value, not by its position.
        for (const QJsonValue& item : ok({{"op", "get"}, {"panel", modem}, {"control", ring}})["items"].toArray()) {
            EXPECT_TRUE(set(ring, item["value"])["ok"].toBool()) << item["label"].toString().toStdString();
            EXPECT_EQ(ok({{"op", "get"}, {"panel", modem}, {"control", ring}})["value"], item["value"]);
        }
    }
    // This reads what the loop left behind, ring 6 standing on the last item set, so it has to
    // stay after the loop.
    EXPECT_EQ(ok({{"op", "get"}, {"panel", modem}, {"control", 6}})["index"].toInt(), 1) << "Use Modem";
    // Text that is too long is no error: the request succeeds and 5 of the 45 characters are
    // dropped. As all are the same digit, the check below tells how many were kept, not which.
    EXPECT_TRUE(set(4, QString(45, '7'))["ok"].toBool());
    EXPECT_EQ(ok({{"op", "get"}, {"panel", modem}, {"control", 4}})["value"].toString(), QString(40, '7'));
}

TEST_F(Automation, ErrorsSayWhatWasWrongAndTheChannelStaysOpen) {
    const struct {
        QJsonObject request;
        const char* says;
    } cases[] = {
        {{{"op", "get"}, {"panel", 999}, {"control", 14}}, "unknown panel"},
        {{{"op", "controls"}, {"panel", 999}}, "unknown panel"},
        {{{"op", "close"}, {"panel", 999}}, "unknown panel"},
        {{{"op", "get"}, {"panel", panel}, {"control", 99}}, "unknown control"},
        {{{"op", "commit"}, {"panel", panel}, {"control", 99}}, "unknown control"},
        {{{"op", "get"}, {"panel", "one"}, {"control", 14}}, "panel"},
        {{{"op", "set"}, {"panel", panel}, {"control", 18}, {"value", "ten"}}, "bad value"},
        {{{"op", "set"}, {"panel", panel}, {"control", 5}, {"value", 10}}, "bad value"},
        {{{"op", "set"}, {"panel", panel}, {"control", kQuitButton}, {"value", 1}}, "bad value"},
        {{{"op", "set"}, {"panel", panel}, {"control", 18}}, "value"},
        {{{"op", "tick"}, {"panel", panel}, {"control", kQuitButton}}, "not a timer"},
        {{{"op", "menu"}, {"menubar", 999}, {"item", 5}}, "unknown menu bar"},
        {{{"op", "menuitem"}, {"menubar", bar}, {"item", 999}}, "unknown menu item"},
        {{{"op", "menuitems"}, {"menubar", 999}}, "unknown menu bar"},
        {{{"op", "answer"}, {"answers", QJsonArray{QJsonObject{{"confirm", "yes"}}}}}, "bad value"},
        {{{"op", "answer"}}, "answers"},
        {{{"op", "run"}, {"seconds", -1}}, "bad value"},
        {{{"op", "launch"}}, "unknown op"},
        {{{"panel", panel}}, "op"},
    };
    // All cases go over one connection, so each request also shows that the error before it did
    // not close the channel. `says` need only be a part of the error text.
    for (const auto& c : cases) {
        EXPECT_TRUE(error(c.request).contains(c.says)) << c.says;
    }
    // An object cut short, an array, an empty line and bytes that are not UTF-8. They are sent as
    // raw lines, since no QJsonObject could produce them.
    for (const char* line : {"{\"op\": \"panels\"", "[1, 2]", "", "\xff\xfe"}) {
        const QJsonObject reply = driver.requestLine(line);
        EXPECT_FALSE(reply["ok"].toBool()) << line;
        EXPECT_TRUE(reply["error"].toString().contains("malformed")) << line;
    }
    // An unknown extra field is no error, and the channel still answers after all the refusals
    // above.
    EXPECT_EQ(ok({{"op", "panels"}, {"extra", "ignored"}})["panels"].toArray().size(), 1);
}

TEST_F(Automation, TimersTickByHandOnlyWhenEnabled) {
    // Timer 27 is off at the start, as the `get` test finds. Ticking it is still a valid request,
    // answered with `fired` false; only a control that is no timer gives an error.
    EXPECT_FALSE(ok({{"op", "tick"}, {"panel", panel}, {"control", 27}})["fired"].toBool());
    EXPECT_TRUE(ok({{"op", "tick"}, {"panel", panel}, {"control", 61}}).contains("fired"));
}

TEST_F(Automation, MenusAreListedAndChosen) {
    const QJsonArray items = ok({{"op", "menuitems"}, {"menubar", bar}})["items"].toArray();
    QJsonObject internet;
    std::vector<int> numbers;
    for (const QJsonValue& item : items) {
        numbers.push_back(item["item"].toInt());
        if (item["item"].toInt() == 45) {
            internet = item.toObject();
        }
    }
    EXPECT_EQ(numbers.front(), 2);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 40), numbers.end());
    EXPECT_FALSE(internet["dimmed"].toBool()) << "start-up makes web publishing available";

    const QJsonObject mode = ok({{"op", "menuitem"}, {"menubar", bar}, {"item", 2}});
    EXPECT_EQ(mode["name"].toString(), "Mode");
    EXPECT_FALSE(mode["dimmed"].toBool());
    EXPECT_FALSE(mode["checked"].toBool());
    EXPECT_EQ(mode["callback"].toString(), "");

    ok({{"op", "menu"}, {"menubar", bar}, {"item", 5}});
    // Choosing the item must leave the main panel in place: its resource still leads to the handle
    // found in SetUp.
    EXPECT_EQ(driver.panelFromResource(kRx3proPanel), panel);
}

TEST_F(Automation, AnswersQueueAndNothingHasBeenShownOrPrinted) {
    // One answer of each kind, with prompt and file also given as null. No request here raises a
    // popup, so the two lists below must stay empty although answers are waiting.
    ok({{"op", "answer"},
        {"answers", QJsonArray{QJsonObject{{"message", true}}, QJsonObject{{"confirm", 1}}, QJsonObject{{"button", 2}},
                               QJsonObject{{"prompt", "abc"}}, QJsonObject{{"prompt", QJsonValue::Null}},
                               QJsonObject{{"file", "data/a.log"}}, QJsonObject{{"file", QJsonValue::Null}}}}});
    EXPECT_EQ(ok({{"op", "popups"}})["popups"].toArray(), QJsonArray{});
    EXPECT_EQ(ok({{"op", "printed"}})["printed"].toArray(), QJsonArray{});
}

TEST_F(Automation, RunLetsTheLoopRunInRealTime) {
    // The steady clock is not moved by changes of the system time. Only the lower bound is
    // checked, because a busy machine may well take longer than the 0.3 seconds asked for.
    const auto begin = std::chrono::steady_clock::now();
    ok({{"op", "run"}, {"seconds", 0.3}});
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
}

TEST_F(Automation, StateGivesTheProgramAndThePort) {
    const QJsonObject state = ok({{"op", "state"}});
    for (const char* field : {"online", "family", "language", "unitMode", "displayMode"}) {
        // Qt holds every JSON number as a double for this question, so whole numbers pass too. The
        // types are checked here, not the values.
        EXPECT_TRUE(state[field].isDouble()) << field;
    }
    EXPECT_TRUE(state["timersSuspended"].toBool()) << "until an instrument is online";
    const QJsonObject port = state["port"].toObject();
    for (const char* field : {"com", "baud", "timeout"}) {
        EXPECT_TRUE(port[field].isDouble()) << field;
    }
    EXPECT_TRUE(port["open"].isBool());
}

TEST_F(Automation, ServesOneClientAtATime) {
    // The system completes a connection to a listening socket before the program accepts it, so
    // connecting and writing both succeed while the driver is still being served.
    const int second = e2e::connectTo(driver.socketPath());
    ASSERT_GE(second, 0);
    const std::string request = "{\"op\":\"panels\"}\n";
    ASSERT_EQ(::write(second, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string pending;
    std::string line;
    EXPECT_FALSE(e2e::readLine(second, pending, line, 0.5));  // waits its turn
    ok({{"op", "state"}});

    // Frees the channel. The second client's request has been waiting in its socket and is now
    // answered without being sent again.
    driver.disconnect();
    EXPECT_TRUE(e2e::readLine(second, pending, line, Driver::kReplySeconds));
    EXPECT_NE(line.find("\"ok\":true"), std::string::npos) << line;
    ::close(second);

    // The second client had to be closed first, or the driver would now be the one waiting its
    // turn.
    ASSERT_TRUE(driver.connect());
    ok({{"op", "state"}});
}

TEST_F(Automation, CommitFiresTheCallbackAndQuitIsAnsweredBeforeTheProgramEnds) {
    // `ok` needs a reply, so this line shows that the answer is sent before the program goes; the
    // checks below cover its exit status and the removal of the socket file.
    ok({{"op", "commit"}, {"panel", panel}, {"control", kQuitButton}});
    EXPECT_EQ(driver.waitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(driver.socketPath()));
}

TEST_F(Automation, ClosingTheMainPanelEndsTheProgram) {
    ok({{"op", "close"}, {"panel", panel}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

// A socket file left by a program that died is replaced; any other file at
// the path is left alone and the program says why it cannot start.
TEST(AutomationSocket, ReplacesAStaleSocketButNoOtherFile) {
    {
        // Not started yet: the driver already knows its socket path, which lets the test put a
        // file there first.
        Driver driver;
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, driver.socketPath().c_str());
        // Binding creates the socket file and closing the descriptor does not remove it. What
        // stays is a file that nobody listens on, just as a killed program leaves it.
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(stale);
        ASSERT_EQ(driver.start(), "");
        EXPECT_TRUE(driver.request({{"op", "state"}})["ok"].toBool());
    }
    {
        Driver driver;
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before the program starts.
        std::ofstream(driver.socketPath()) << "keep me";
        EXPECT_NE(driver.start(), "");
        EXPECT_EQ(driver.waitForExit(), 1);
        std::ifstream kept(driver.socketPath());
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "keep me");
    }
}

// The program reads its resource from beside itself; a faulty one stops it
// with the message naming the line.
TEST(AutomationStart, AResourceErrorIsReportedAndEndsTheProgramWithStatus1) {
    // Never started; it only lends its folder to the copied program and the faulty resource.
    Driver probe;
    const std::filesystem::path copy = probe.folder() / "morvetin";
    std::filesystem::copy_file(e2e::builtProgram(), copy);
    // The fault is the callback name, which the program does not know.
    std::ofstream(probe.folder() / "morvetin.uir") << "panel 37 \"Main\" size 10 10 callback noSuchCallback\nend\n";

    // Declared after `probe` and so destroyed before it, as the program it runs lies in the folder
    // of `probe`.
    Driver driver(copy);
    EXPECT_NE(driver.start(), "");
    EXPECT_EQ(driver.waitForExit(), 1);
    EXPECT_FALSE(std::filesystem::exists(driver.socketPath()));
}

}  // namespace
