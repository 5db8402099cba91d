// The main road for every instrument family, driven through the automation
// channel against `morvetin-sim` on a pseudo-terminal: a first start on an
// empty root folder, Connect with the family change that brings up the
// family's main panel and menu bar, live readings, the unit and language
// menus, Disconnect, the quit, and a second start into the remembered
// family and language that connects again and ends by closing the panel.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;
using e2e::Simulator;

// Identifying a KRT581 tries every other protocol first, and each of its
// exchanges waits for a quiet line: going online takes over 20 s.
constexpr double kConnectSeconds = 60.0;

// The first start loads the RX3PRO interface.
constexpr char kRx3proFile[] = "morvetin.cfg";

// Configuration image bytes looked at here.
constexpr std::size_t kImageSize = 2000;
constexpr std::size_t kComPortAt = 0;
constexpr std::size_t kComNameAt = 1;
constexpr std::size_t kBaudIndexAt = 8;
constexpr std::size_t kLanguageAt = 571;
constexpr std::size_t kUnitAt = 928;
constexpr char kBaud9600Index = 3;

// The language and unit the road switches to, and how they show.
constexpr char kGermanCommand[] = "setToGerman";
constexpr int kGerman = 2;
constexpr char kMonitorInGerman[] = "ANZEIGEN";
constexpr char kControlInGerman[] = "EINSTELLEN";
constexpr char kQuitInGerman[] = "BEENDEN";
constexpr int kModeMenu = 2;
constexpr char kModeMenuInGerman[] = "Modus";
constexpr char kPsiCommand[] = "settoibin2";
constexpr char kPsiDigit = '4';
constexpr char kKrt581PsiCommand[] = "setKRT581UnitsTopsi";
// The KRT581 mode text box names the single-unit mode at start.
constexpr char kKrt581Mode[] = "Normal";

// The RX3 keypad: Menu, Enter, Up/Left, Down/Right, Print, On/Off.
constexpr int kKeypad[] = {2, 3, 4, 6, 7, 8};

// A text (text box, text message or picture) that holds `text`; an empty
// `text`: the control shows nothing.
struct Shows {
    int control;
    const char* text;
};

// A number control at `value`.
struct Reads {
    int control;
    double value;
};

struct FamilyCase {
    const char* simulator;
    int family;  // loaded after Connect
    int mainPanel;
    int menuBar;
    // The family's configuration file, created by the family change; null
    // when Connect keeps the RX3PRO interface.
    const char* familyFile = nullptr;
    int led = 0;  // 0: the family's LED role names no LED
    int quitButton;
    int modeText = 0;  // 0: the language leaves it alone (VLM)
    const char* startMode = nullptr;  // what start-up writes there in German
    bool localised = true;  // main panel and menu bar take the language
    // The simulated instrument is asked to report its RS-232 output on, so
    // that every Connect warns; the demo's reports it off.
    bool rs232Output = false;
    bool keypad = false;
    // The simulator's default reading after one scan tick.
    std::vector<Shows> shows = {};
    std::vector<Reads> reads = {};
    // The change to psi: its menu command, what the next tick shows, and
    // the unit digit stored in the configuration file (0: none stored).
    const char* unitCommand = nullptr;
    std::vector<Shows> unitShows = {};
    char unitDigit = 0;
};

const std::vector<Shows> kVlmAndAlmoPsi = {{2, "psi"}};
// 2.5 bar in psi; mbar and bar share one label.
const std::vector<Shows> kKrt581Psi = {{17, "psi"}, {16, ""}, {14, "36.26"}};

const std::vector<FamilyCase> kFamilyCases = {
    {.simulator = "rx3pro", .family = 1, .mainPanel = 37, .menuBar = 7, .led = 12, .quitButton = 14,
     .modeText = 13, .startMode = kMonitorInGerman, .keypad = true,
     .shows = {{5, "0.000"}, {5, "bar"}, {16, "port1.bmp"}, {17, "blank.bmp"}},
     .reads = {{11, 0.0}, {9, 0.0}, {10, 0.0}}},
    // Reports family 6: the RX3PRO interface in altitude-and-velocity mode.
    {.simulator = "rx3av", .family = 1, .mainPanel = 37, .menuBar = 7, .led = 12, .quitButton = 14,
     .modeText = 13, .startMode = kMonitorInGerman, .rs232Output = true, .keypad = true,
     .shows = {{5, "0.000"}, {5, "bar"}, {16, "port1.bmp"}},
     .reads = {{11, 0.0}, {9, 0.0}, {10, 0.0}}},
    {.simulator = "vlm", .family = 2, .mainPanel = 20, .menuBar = 3, .familyFile = "vlm.cfg", .led = 6,
     .quitButton = 7,
     .shows = {{2, "0.000"}, {2, "bar"}, {2, "Max"}},
     .reads = {{5, 0.0}, {3, 0.0}, {4, 0.0}, {8, 0.0}},
     .unitCommand = kPsiCommand, .unitShows = kVlmAndAlmoPsi, .unitDigit = kPsiDigit},
    // KORBE, FENDAL and TORVIK show no live reading; their control table
    // names control 2 for every role.
    {.simulator = "korbe", .family = 3, .mainPanel = 3, .menuBar = 1, .familyFile = "korbe.cfg",
     .quitButton = 14, .modeText = 2},
    {.simulator = "fendal", .family = 4, .mainPanel = 22, .menuBar = 4, .familyFile = "fendal.cfg",
     .quitButton = 14, .modeText = 2, .localised = false},
    {.simulator = "torvik", .family = 5, .mainPanel = 24, .menuBar = 5, .familyFile = "torvik.cfg",
     .quitButton = 14, .modeText = 2, .localised = false},
    {.simulator = "almo", .family = 7, .mainPanel = 27, .menuBar = 6, .familyFile = "almo.cfg", .led = 6,
     .quitButton = 7, .modeText = 13,
     .shows = {{2, "0.00000"}, {2, "bar"}, {2, "21.50"}, {2, "deg.C"}},
     .reads = {{5, 0.0}, {3, 0.0}, {4, 0.0}, {8, 0.0}},
     .unitCommand = kPsiCommand, .unitShows = kVlmAndAlmoPsi, .unitDigit = kPsiDigit},
    {.simulator = "rx3is", .family = 8, .mainPanel = 45, .menuBar = 9, .familyFile = "rx3is.cfg", .led = 12,
     .quitButton = 14, .modeText = 13, .startMode = kMonitorInGerman, .rs232Output = true, .keypad = true,
     .shows = {{5, "0.000"}, {5, "bar"}},
     .reads = {{11, 0.0}, {9, 0.0}, {10, 0.0}}},
    {.simulator = "krt581", .family = 9, .mainPanel = 14, .menuBar = 2, .familyFile = "krt581.cfg", .led = 5,
     .quitButton = 6, .modeText = 8, .startMode = kKrt581Mode,
     .shows = {{14, "2.500"}, {15, "25%"}, {16, "bar"}, {33, "krt581battery.bmp"}, {12, "KRT581"}},
     .reads = {{2, 0.0}, {3, 0.0}},
     .unitCommand = kKrt581PsiCommand, .unitShows = kKrt581Psi},
    {.simulator = "krt581is", .family = 9, .mainPanel = 14, .menuBar = 2, .familyFile = "krt581.cfg", .led = 5,
     .quitButton = 6, .modeText = 8, .startMode = kKrt581Mode,
     .shows = {{14, "2.500"}, {15, "25%"}, {16, "bar"}, {12, "Halvo KRT IS"}},
     .reads = {{2, 0.0}, {3, 0.0}}},
};

void PrintTo(const FamilyCase& road, std::ostream* out) { *out << road.simulator; }

class FamilyRoad : public ::testing::TestWithParam<FamilyCase> {
protected:
    FamilyRoad()
        : simulator(GetParam().simulator,
                    GetParam().rs232Output ? std::vector<std::string>{"--rs232-output", "on"} : std::vector<std::string>{})
    {
    }

    const FamilyCase& road() const { return GetParam(); }

    QJsonObject ok(const QJsonObject& request, double seconds = Driver::kReplySeconds)
    {
        const QJsonObject reply = driver.request(request, seconds);
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        return reply;
    }

    QJsonObject state() { return ok({{"op", "state"}}); }
    QJsonObject get(int control) { return ok({{"op", "get"}, {"panel", panel}, {"control", control}}); }
    std::string text(int control) { return get(control)["value"].toString().toStdString(); }
    void commit(int control) { ok({{"op", "commit"}, {"panel", panel}, {"control", control}}); }
    void pressConnect() { ok({{"op", "commit"}, {"panel", panel}, {"control", kConnectButton}}, kConnectSeconds); }

    void menu(const char* callback)
    {
        const int item = menuItem(callback);
        ASSERT_GT(item, 0) << "no menu item bound to " << callback;
        ok({{"op", "menu"}, {"menubar", bar}, {"item", item}});
    }

    int menuItem(const char* callback)
    {
        for (const QJsonValue& item : ok({{"op", "menuitems"}, {"menubar", bar}})["items"].toArray()) {
            if (item["callback"].toString() == callback) {
                return item["item"].toInt();
            }
        }
        return 0;
    }

    std::string menuName(int item)
    {
        return ok({{"op", "menuitem"}, {"menubar", bar}, {"item", item}})["name"].toString().toStdString();
    }

    std::vector<std::string> popupTitles()
    {
        std::vector<std::string> titles;
        for (const QJsonValue& popup : ok({{"op", "popups"}})["popups"].toArray()) {
            titles.push_back(popup["title"].toString().toStdString());
        }
        return titles;
    }

    std::string rootFile(const std::string& name)
    {
        std::ifstream in(driver.root() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string configFile() { return rootFile(road().familyFile ? road().familyFile : kRx3proFile); }

    std::string ownCfgOf(int family) { return std::string{static_cast<char>('0' + family), '\0'}; }

    // Starts the program on the simulator and takes the one main panel and
    // its menu bar.
    void start()
    {
        ASSERT_FALSE(simulator.device().empty());
        ASSERT_EQ(driver.start({{"MORVETIN_COM1", simulator.device()}}), "");
        takeMainPanel();
    }

    void takeMainPanel()
    {
        const QJsonObject shown = ok({{"op", "panels"}});
        const QJsonArray panels = shown["panels"].toArray();
        ASSERT_EQ(panels.size(), 1);
        panel = panels[0]["handle"].toInt();
        panelResource = panels[0]["resource"].toInt();
        const QJsonArray bars = shown["menubars"].toArray();
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars[0]["panel"].toInt(), panel);
        bar = bars[0]["handle"].toInt();
        barResource = bars[0]["resource"].toInt();
    }

    void tickScan() { EXPECT_TRUE(ok({{"op", "tick"}, {"panel", panel}, {"control", kScanTimer}})["fired"].toBool()); }

    void expectShown(const std::vector<Shows>& shown)
    {
        for (const Shows& shows : shown) {
            const std::string value = text(shows.control);
            if (*shows.text == '\0') {
                EXPECT_EQ(value, "") << "control " << shows.control;
            } else {
                EXPECT_NE(value.find(shows.text), std::string::npos)
                    << "control " << shows.control << " shows \"" << value << "\", not \"" << shows.text << "\"";
            }
        }
    }

    void expectDefaultReading()
    {
        expectShown(road().shows);
        for (const Reads& reads : road().reads) {
            EXPECT_DOUBLE_EQ(get(reads.control)["value"].toDouble(), reads.value) << "control " << reads.control;
        }
    }

    void expectLed(int value)
    {
        if (road().led != 0) {
            EXPECT_EQ(get(road().led)["value"].toInt(), value);
        }
    }

    void expectKeypadDimmed(bool dimmed)
    {
        for (const int key : kKeypad) {
            EXPECT_EQ(get(key)["dimmed"].toBool(), dimmed) << "key " << key;
        }
    }

    // A new configuration file holds the serial settings in use (COM1 at
    // 9600 baud) and English.
    void expectNewImage(const std::string& image)
    {
        ASSERT_EQ(image.size(), kImageSize);
        EXPECT_EQ(image[kComPortAt], 1);
        EXPECT_EQ(image.substr(kComNameAt, 4), "com1");
        EXPECT_EQ(image[kBaudIndexAt], kBaud9600Index);
        EXPECT_EQ(image[kLanguageAt], '0');
    }

    void expectMainInterface()
    {
        EXPECT_EQ(panelResource, road().mainPanel);
        EXPECT_EQ(barResource, road().menuBar);
    }

    void expectGermanPanel()
    {
        if (road().localised) {
            EXPECT_EQ(get(road().quitButton)["label"].toString().toStdString(), kQuitInGerman);
            EXPECT_EQ(menuName(kModeMenu), kModeMenuInGerman);
        }
    }

    void firstStart();
    void connectWithFamilyChange();
    void controlMode();
    void changeUnit();
    void changeLanguage();
    void disconnect();
    void quit();
    void restart();

    Simulator simulator;
    Driver driver;
    int panel = 0;
    int panelResource = 0;
    int bar = 0;
    int barResource = 0;
};

void FamilyRoad::firstStart()
{
    start();
    EXPECT_EQ(panelResource, kRx3proPanel);
    EXPECT_EQ(rootFile("own.cfg"), ownCfgOf(1));
    expectNewImage(rootFile(kRx3proFile));
    if (road().familyFile) {
        EXPECT_FALSE(std::filesystem::exists(driver.root() / road().familyFile));
    }
    const QJsonObject now = state();
    EXPECT_EQ(now["family"].toInt(), 1);
    EXPECT_EQ(now["online"].toInt(), 0);
    EXPECT_TRUE(now["timersSuspended"].toBool());
}

void FamilyRoad::connectWithFamilyChange()
{
    const int entryPanel = panel;
    pressConnect();
    const QJsonObject now = state();
    EXPECT_EQ(now["online"].toInt(), 1);
    EXPECT_EQ(now["family"].toInt(), road().family);
    EXPECT_FALSE(now["timersSuspended"].toBool());
    EXPECT_EQ(popupTitles(), road().rs232Output ? std::vector<std::string>{"RS232 Status"} : std::vector<std::string>{});
    takeMainPanel();
    expectMainInterface();
    if (!road().familyFile) {
        EXPECT_EQ(panel, entryPanel);
        return;
    }
    expectNewImage(configFile());
}

void FamilyRoad::controlMode()
{
    expectKeypadDimmed(true);
    menu("ControlMode");
    EXPECT_EQ(state()["unitMode"].toInt(), 1);
    expectKeypadDimmed(false);
    EXPECT_EQ(text(road().modeText), "CONTROL");
    commit(kKeypad[0]);
    EXPECT_EQ(state()["online"].toInt(), 1);
}

void FamilyRoad::changeUnit()
{
    menu(road().unitCommand);
    tickScan();
    expectShown(road().unitShows);
    if (road().unitDigit != 0) {
        EXPECT_EQ(configFile()[kUnitAt], road().unitDigit);
    }
}

void FamilyRoad::changeLanguage()
{
    menu(kGermanCommand);
    EXPECT_EQ(state()["language"].toInt(), kGerman);
    EXPECT_EQ(configFile()[kLanguageAt], '0' + kGerman);
    if (road().modeText != 0) {
        EXPECT_EQ(text(road().modeText), road().keypad ? kControlInGerman : kMonitorInGerman);
    }
    expectGermanPanel();
}

void FamilyRoad::disconnect()
{
    pressConnect();
    const QJsonObject now = state();
    EXPECT_EQ(now["online"].toInt(), 0);
    EXPECT_EQ(now["unitMode"].toInt(), 0);
    EXPECT_TRUE(now["timersSuspended"].toBool());
    EXPECT_FALSE(ok({{"op", "tick"}, {"panel", panel}, {"control", kScanTimer}})["fired"].toBool());
    expectLed(0);
    if (road().keypad) {
        expectKeypadDimmed(true);
        EXPECT_EQ(text(road().modeText), kMonitorInGerman);
    }
}

void FamilyRoad::quit()
{
    commit(road().quitButton);
    EXPECT_EQ(driver.waitForExit(), 0);
    EXPECT_EQ(rootFile("own.cfg"), ownCfgOf(road().family));
}

// The second start loads the remembered family's interface in its stored
// language; Connect then finds the family loaded and keeps the panel.
void FamilyRoad::restart()
{
    start();
    expectMainInterface();
    const QJsonObject now = state();
    EXPECT_EQ(now["family"].toInt(), road().family);
    EXPECT_EQ(now["language"].toInt(), kGerman);
    EXPECT_EQ(now["online"].toInt(), 0);
    expectGermanPanel();
    if (road().startMode) {
        EXPECT_EQ(text(road().modeText), road().startMode);
    }

    const int loadedPanel = panel;
    pressConnect();
    EXPECT_EQ(state()["online"].toInt(), 1);
    EXPECT_EQ(popupTitles().size(), road().rs232Output ? 1u : 0u);
    takeMainPanel();
    EXPECT_EQ(panel, loadedPanel);
    expectLed(1);
    tickScan();
    expectShown(road().unitShows);
}

TEST_P(FamilyRoad, FirstStartConnectLiveUnitsLanguageDisconnectQuitAndRestart)
{
    ASSERT_NO_FATAL_FAILURE(firstStart());
    ASSERT_NO_FATAL_FAILURE(connectWithFamilyChange());
    expectLed(1);
    tickScan();
    expectDefaultReading();
    if (road().keypad) {
        ASSERT_NO_FATAL_FAILURE(controlMode());
    }
    if (road().unitCommand) {
        ASSERT_NO_FATAL_FAILURE(changeUnit());
    }
    ASSERT_NO_FATAL_FAILURE(changeLanguage());
    disconnect();
    EXPECT_TRUE(popupTitles().empty());
    quit();

    ASSERT_NO_FATAL_FAILURE(restart());
    ok({{"op", "close"}, {"panel", panel}});
    EXPECT_EQ(driver.waitForExit(), 0);
    EXPECT_EQ(rootFile("own.cfg"), ownCfgOf(road().family));
    EXPECT_EQ(configFile()[kLanguageAt], '0' + kGerman);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, FamilyRoad, ::testing::ValuesIn(kFamilyCases),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) { return info.param.simulator; });

}  // namespace
