// The PC port settings panel, the search for the instrument's port and the
// link test, against simulated instruments on the test clock. A port's far
// end hears the program only at the instrument's baud rate, as a real line
// garbles everything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/rs232_panel.h"
#include "panel_fixture.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "sim/almo.h"
#include "sim/families.h"
#include "sim/rx3pro.h"
#include "tests/panel_numbers.h"

namespace {

// Control numbers on the panel config_rs232, used with ui::commit, ui::setValue and the value
// readers. They must match the panel resource: a wrong number would press or read another control.
// The baud rate ring is not in this list; kBaudRing is declared elsewhere.
constexpr int kPortRing = 2;
constexpr int kStopBitsRing = 4;
constexpr int kCtsRing = 5;
constexpr int kRs232Ok = 6;
constexpr int kRs232Cancel = 7;
constexpr int kKrt581Preset = 8;
constexpr int kAlmoPreset = 9;
constexpr int kAutoDetect = 10;
constexpr int kDeviceList = 11;

// The far end of port `com`: passes the program's bytes to the instrument
// (if any) only while the port runs at `baud`, and notes every rate the
// program spoke at, in order.
class LineAtBaud : public serial::Transport {
public:
    // `com` must be the port this object is attached to, because the rate is looked up by that
    // number at each byte. A null `instrument` gives a port that opens but stays silent; tests
    // then pass 0 or 9600 as `baud`, and neither matters.
    LineAtBaud(int com, long baud, std::shared_ptr<serial::Transport> instrument)
        : com_(com), baud_(baud), instrument_(std::move(instrument))
    {
    }

    // A rate is added only when it differs from the last one, so several bytes or retries at 9600
    // leave a single 9600. A return to an earlier rate after another one is listed again.
    std::vector<long> ratesHeard;

    void receive(std::uint8_t byte) override
    {
        // Read afresh for each byte, since the program may reopen the port at another rate between
        // two bytes. A port without settings counts as rate 0.
        const serial::Settings* settings = serial::settings(com_);
        const long rate = settings != nullptr ? settings->baud : 0;
        if (ratesHeard.empty() || ratesHeard.back() != rate) {
            ratesHeard.push_back(rate);
        }
        // The rate was noted above even when the byte is dropped here, so a test can see attempts
        // that the instrument never heard.
        if (instrument_ && rate == baud_) {
            instrument_->receive(byte);
        }
    }
    void poll(double now, std::vector<std::uint8_t>& out) override
    {
        // Replies are not filtered by rate: an instrument that heard nothing at the wrong rate has
        // nothing to answer.
        if (instrument_) {
            instrument_->poll(now, out);
        }
    }
    double nextDue() const override { return instrument_ ? instrument_->nextDue() : -1.0; }

private:
    int com_;
    long baud_;
    std::shared_ptr<serial::Transport> instrument_;
};

// Adds to the panel fixture a rate-sensitive far end on COM1 and helpers for the settings panel. A
// test connects first, then sets the variables it cares about, and only then opens the panel,
// which takes its values from them.
class Rs232 : public paneltest::PanelTest {
protected:
    // The family's main window with its instrument at `baud` on COM1, which
    // the program has open at 9600 baud; offline.
    std::shared_ptr<LineAtBaud> connectAt(int family, long baud, std::shared_ptr<serial::Transport> instrument)
    {
        auto line = std::make_shared<LineAtBaud>(1, baud, std::move(instrument));
        connect(family, line);
        // Set after connect, so that the test starts offline whatever connect leaves behind. A
        // test that needs the online state sets it to 1 afterwards.
        unitOnline = 0;
        return line;
    }

    static void openPanel()
    {
        // Goes through the menu item, so the binding of the callback name is tested too. A failed
        // assertion here leaves this helper but does not stop the calling test.
        chooseMenu("RS232Config");
        ASSERT_EQ(rs232panelopen, 1);
        ASSERT_TRUE(ui::panelExists(config_rs232));
    }

    static std::vector<double> panelValues()
    {
        // The order is port, baud rate, stop bits, CTS: {1, 19200, 1, 0} is COM1 at 19200 with one
        // stop bit and CTS off.
        return {ui::numericValue(config_rs232, kPortRing), ui::numericValue(config_rs232, kBaudRing),
                ui::numericValue(config_rs232, kStopBitsRing), ui::numericValue(config_rs232, kCtsRing)};
    }

    static void expectPanelClosed()
    {
        EXPECT_EQ(rs232panelopen, 0);
        // Searches the existing panels by resource number instead of asking about the handle
        // config_rs232, so a second copy left open would be found as well.
        for (const int panel : ui::panelHandles()) {
            EXPECT_NE(ui::panelResource(panel), 48);
        }
    }
};

// ---- the panel ----

TEST_F(Rs232, PresetsSetOnlyThePanelAndCancelTakesNothing)
{
    connectAt(families::rx3pro, 9600, std::make_shared<sim::Rx3Pro>());
    // 4800 with CTS on matches neither preset, so each preset press shows as a change, and a
    // preset that leaked into the variables would show in the checks of baudrate and cts.
    baudrate = 4800;
    cts = 1;
    openPanel();
    EXPECT_EQ(ui::panelTitle(config_rs232), "PC Port Configuration");
    EXPECT_EQ(panelValues(), (std::vector<double>{1, 4800, 1, 1}));
    EXPECT_EQ(retry_comms, 0);

    ASSERT_TRUE(ui::commit(config_rs232, kAlmoPreset));
    EXPECT_EQ(panelValues(), (std::vector<double>{1, 19200, 1, 0}));
    ASSERT_TRUE(ui::commit(config_rs232, kKrt581Preset));
    EXPECT_EQ(panelValues(), (std::vector<double>{1, 9600, 1, 0}));
    EXPECT_EQ(baudrate, 4800);

    ASSERT_TRUE(ui::commit(config_rs232, kRs232Cancel));
    expectPanelClosed();
    EXPECT_EQ(baudrate, 4800);
    EXPECT_EQ(cts, 1);
}

TEST_F(Rs232, PanelListsTheDeviceEachComNumberStandsFor)
{
    connectAt(families::rx3pro, 9600, std::make_shared<sim::Rx3Pro>());
    ::setenv("MORVETIN_COM2", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", 1);
    // An empty folder stands in for both device folders, so that serial devices of the machine
    // running the test cannot appear in the list.
    const std::filesystem::path noDevices = std::filesystem::path(::testing::TempDir()) / "rs232-no-devices";
    std::filesystem::create_directories(noDevices);
    ::setenv("MORVETIN_SERIAL_BY_ID", noDevices.c_str(), 1);
    ::setenv("MORVETIN_DEVICES", noDevices.c_str(), 1);
    // The fixture points every port at a path that does not exist. Without these variables COM3 to
    // COM8 fall back to the search for devices, which finds none. COM1 keeps the fixture's path
    // and is listed with it, although a simulated instrument is attached.
    for (int com = 3; com <= serial::kLastPort; ++com) {
        ::unsetenv(paneltest::comVariable(com).c_str());
    }
    openPanel();
    ::unsetenv("MORVETIN_SERIAL_BY_ID");
    ::unsetenv("MORVETIN_DEVICES");
    // The folder variables are already gone here, so the list must have been filled while the
    // panel opened.
    EXPECT_EQ(ui::textValue(config_rs232, kDeviceList),
              "com1: /nonexistent/morvetin-test-port\n"
              "com2: /dev/serial/by-id/usb-FTDI_FT232R-if00-port0\n"
              "com3: no device\ncom4: no device\ncom5: no device\ncom6: no device\ncom7: no device\n"
              "com8: no device\n");
}

TEST_F(Rs232, ChangedSettingsAreStoredAsTheSerialBytesAloneAndTheProgramGoesOnline)
{
    connectAt(families::rx3pro, 9600, std::make_shared<sim::Rx3Pro>());
    // Only the variable is changed; the port still runs at 9600. The preset's 9600 thus counts as
    // a changed setting, which makes OK store it.
    baudrate = 38400;
    writeConfigFile(paneltest::patternImage());
    openPanel();
    ASSERT_TRUE(ui::commit(config_rs232, kKrt581Preset));
    ASSERT_TRUE(ui::commit(config_rs232, kRs232Ok));

    const files::Bytes stored = configFile();
    // The pattern starts 5, 6, 7 up to 13, and none of these equals the byte stored in its place.
    // Nine differing offsets therefore mean that exactly bytes 0 to 8 were written and the rest of
    // the image was kept.
    EXPECT_EQ(changedBytes(paneltest::patternImage(), stored), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The length 9 is needed because the text holds zero bytes and would otherwise end at the
    // first. The literal is split after \x01 because the c of "com1" would be read as a further
    // hex digit.
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 9), std::string("\x01" "com1" "\x01\x00\x00\x03", 9));
    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(serial::settings(1)->baud, 9600);
    EXPECT_DOUBLE_EQ(serial::timeout(1), 0.6);
    EXPECT_FALSE(ui::timersSuspended());
    expectPanelClosed();
}

TEST_F(Rs232, AlmoPresetReopensThePortAt19200)
{
    // The instrument listens at 19200 while the port starts at 9600, so going online succeeds only
    // if OK really reopened the port at the new rate.
    connectAt(families::almo, 19200, std::make_shared<sim::Almo>());
    writeConfigFile(paneltest::patternImage());
    openPanel();
    ASSERT_TRUE(ui::commit(config_rs232, kAlmoPreset));
    ASSERT_TRUE(ui::commit(config_rs232, kRs232Ok));

    // Byte 8 holds a code for the baud rate, not the rate: 4 for 19200 here, 3 for 9600 in the
    // test before.
    EXPECT_EQ(configFile()[8], 4);
    EXPECT_EQ(baudrate, 19200);
    EXPECT_EQ(serial::settings(1)->baud, 19200);
    EXPECT_EQ(unitOnline, 1);
}

TEST_F(Rs232, UnchangedSettingsAreNotStoredAndTheProgramStaysOnline)
{
    connectAt(families::rx3pro, 9600, std::make_shared<sim::Rx3Pro>());
    unitOnline = 1;
    xon = 1;  // no control shows it, so it never differs
    writeConfigFile(paneltest::patternImage());
    openPanel();
    EXPECT_TRUE(ui::timersSuspended());
    ASSERT_TRUE(ui::commit(config_rs232, kRs232Ok));

    EXPECT_EQ(configFile(), paneltest::patternImage());
    EXPECT_EQ(unitOnline, 1);
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_DOUBLE_EQ(serial::timeout(1), 1.0);
    EXPECT_TRUE(popups::takeShown().empty());
    expectPanelClosed();
}

TEST_F(Rs232, PortThatWillNotOpenIsReportedAndTheSettingsAreStoredAllTheSame)
{
    connectAt(families::rx3pro, 9600, std::make_shared<sim::Rx3Pro>());
    writeConfigFile(paneltest::patternImage());
    openPanel();
    // COM2 has no far end attached and its variable names a missing device, so opening it fails.
    ui::setValue(config_rs232, kPortRing, 2);
    ASSERT_TRUE(ui::commit(config_rs232, kRs232Ok));

    const auto shown = popups::takeShown();
    // Further messages may follow; the test fixes only the first. The assertion guards the index
    // below.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].request.title, "RS232 Status ");
    EXPECT_EQ(shown[0].request.text, "Port not open ");
    const files::Bytes stored = configFile();
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 5), "\x02" "com2");
    EXPECT_EQ(unitOnline, 0);
}

// ---- the search ----

TEST_F(Rs232, SearchTriesEachPortFastestFirstUntilTheInstrumentAnswers)
{
    connectAt(families::rx3pro, 0, nullptr);  // COM1: nothing answers
    auto com2 = std::make_shared<LineAtBaud>(2, 0, nullptr);
    auto com3 = std::make_shared<LineAtBaud>(3, 9600, std::make_shared<sim::Rx3Pro>());
    serial::attachTransport(2, com2);
    serial::attachTransport(3, com3);

    EXPECT_EQ(autodetectserialport(1), 1);

    // COM2 is heard at all five rates before the search moves on. COM3 answers at its third rate,
    // 9600, so 4800 and 2400 are never tried there.
    EXPECT_EQ(com2->ratesHeard, (std::vector<long>{38400, 19200, 9600, 4800, 2400}));
    EXPECT_EQ(com3->ratesHeard, (std::vector<long>{38400, 19200, 9600}));
    EXPECT_EQ(comsport, 3);
    EXPECT_STREQ(comsname, "com3");
    EXPECT_EQ(baudrate, 9600);
    EXPECT_TRUE(serial::isOpen(3));
    EXPECT_FALSE(serial::isOpen(1));
    // This wording is for a port found by searching. The message for the port already in use, in
    // the next test, has other spacing, and both are compared exactly.
    expectOnePopup("RS232 Status", "Port     : 3 \nName      : com3 \nBaudrate : 9600 \nStopbits : 1\nParity    : 0 ");
}

// All three outcomes return 0, so the return value cannot tell "the port in use answers" from
// "nothing found"; the message does. With COM1 to COM5 silent but open, the message names the last
// of them, port 5.
TEST_F(Rs232, SearchOutcomesWithoutAFind)
{
    struct Case {
        const char* name;
        int portsThatOpen;      // COM1..COMn have a (silent) far end
        bool instrumentOnCom1;  // answering at the 9600 baud in use
        const char* title;
        std::string text;
    };
    const Case cases[] = {
        {"port in use answers", 1, true, "RS232 Status",
         "Port      : 1 \nName      : com1 \nBaudrate  : 9600 \nStopbits  :1\nParity    :0 "},
        {"some ports open", 5, false, msgs[6], " Port 5 connected but no response "},
        {"no port opens", 0, false, msgs[6], msgs[330]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        comsport = 1;
        baudrate = 9600;
        for (int com = 1; com <= c.portsThatOpen; ++com) {
            auto instrument = com == 1 && c.instrumentOnCom1 ? std::make_shared<sim::Rx3Pro>() : nullptr;
            serial::attachTransport(com, std::make_shared<LineAtBaud>(com, 9600, instrument));
        }
        serial::open(1, serial::Settings{});

        EXPECT_EQ(autodetectserialport(1), 0);
        expectOnePopup(c.title, c.text);
        // The port in use stays open when it answers; after a failed search it is closed.
        EXPECT_EQ(serial::isOpen(1), c.instrumentOnCom1);
        // Takes away the far ends of this round, since otherwise the five ports of the second case
        // would still open in the third.
        for (int com = 1; com <= serial::kLastPort; ++com) {
            serial::close(com);
            serial::attachTransport(com, nullptr);
        }
    }
}

// The instrument falls silent while online and the search finds nothing:
// the program is offline with the port closed and the settings in memory
// as before the search, and once the instrument answers again one Connect
// brings it online.
TEST_F(Rs232, FailedSearchWhileOnlineLeavesTheProgramOfflineAndConnectWorks)
{
    auto instrument = std::make_shared<sim::Rx3Pro>();
    connectAt(families::rx3pro, 9600, instrument);
    unitOnline = 1;
    port_open = 1;
    // A value other than the usual 1, so the check below shows that the search put the old stop
    // bits back.
    stopbits = 2;
    openPanel();
    // Silenced after the panel has opened, so the instrument is lost in the middle of an online
    // session.
    instrument->setFaults(sim::Faults{.silent = true});
    ASSERT_TRUE(ui::commit(config_rs232, kAutoDetect));

    expectOnePopup(msgs[6], " Port 1 connected but no response ");
    EXPECT_EQ(unitOnline, 0);
    EXPECT_EQ(ui::numericValue(mainPanel, 12), 0.0) << "the LED is off";
    EXPECT_FALSE(serial::isOpen(1));
    EXPECT_EQ(port_open, 0);
    EXPECT_EQ(comsport, 1);
    EXPECT_STREQ(comsname, "com1");
    EXPECT_EQ(baudrate, 9600);
    EXPECT_EQ(stopbits, 2);
    ASSERT_TRUE(ui::commit(config_rs232, kRs232Cancel));
    // Closing the panel does not restart the timers while the program is offline; the successful
    // Connect below does.
    EXPECT_TRUE(ui::timersSuspended());

    instrument->setFaults({});
    ASSERT_TRUE(ui::commit(mainPanel, kConnectButton));
    EXPECT_EQ(unitOnline, 1);
    EXPECT_TRUE(serial::isOpen(1));
    EXPECT_FALSE(ui::timersSuspended());
}

TEST_F(Rs232, SearchAsksForAKrt581AlsoWhileThePanelHasRetriesOff)
{
    // The loaded family is RX3 Pro but a KRT-581 is on the line, so g_talkingto can become krt581
    // only through the instrument's answer.
    connectAt(families::rx3pro, 9600, sim::findFamily("krt581")->make());
    openPanel();
    // Precondition of the test: with retries still on, the search would not have to turn them on
    // itself and put them back.
    ASSERT_EQ(retry_comms, 0);

    EXPECT_EQ(autodetectserialport(1), 0) << "the port in use answers";
    expectOnePopup("RS232 Status", "Port      : 1 \nName      : com1 \nBaudrate  : 9600 \nStopbits  :1\nParity    :0 ");
    EXPECT_EQ(g_talkingto, families::krt581);
    EXPECT_EQ(retry_comms, 0) << "the panel's setting is kept";
    ASSERT_TRUE(ui::commit(config_rs232, kRs232Cancel));
}

TEST_F(Rs232, AutoDetectButtonRunsTheSearch)
{
    connectAt(families::rx3pro, 9600, std::make_shared<sim::Rx3Pro>());
    openPanel();
    ASSERT_TRUE(ui::commit(config_rs232, kAutoDetect));
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.title, "RS232 Status");
}

// ---- the link test ----

TEST_F(Rs232, LinkTestSendsTheFamilysReadAndSaysWhetherItWasAnswered)
{
    struct Case {
        const char* simulated;  // null: nothing answers
        int family;
        const char* text;
    };
    const Case cases[] = {
        {"rx3pro", families::rx3pro, "OK"}, {"rx3is", families::rx3is, "OK"}, {"vlm", families::vlm, "OK"},
        {"almo", families::almo, "OK"},     {"krt581", families::krt581, "OK"}, {nullptr, families::rx3pro, msgs[9]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simulated != nullptr ? c.simulated : "silent");
        std::shared_ptr<serial::Transport> instrument;
        if (c.simulated != nullptr) {
            instrument = sim::findFamily(c.simulated)->make();
        }
        // Each round builds the main window again, so the windows of the round before are cleared
        // first.
        ui::reset();
        // For the null case the far end is still attached, so the port opens and the test fails
        // for want of an answer, not for want of a port.
        connect(c.family, std::make_shared<LineAtBaud>(1, 9600, instrument));
        RS232Test(mainMenuBar, 0, mainPanel);
        expectOnePopup(msgs[8], c.text);
        EXPECT_FALSE(ui::timersSuspended());
    }
}

TEST_F(Rs232, LinkTestSendsNothingToTheFamiliesWithoutAReadOfTheirOwn)
{
    constexpr int kKorbe = 3, kFendal = 4, kTorvik = 5, kRx3av = 6;
    for (const int family : {kKorbe, kFendal, kTorvik, kRx3av}) {
        SCOPED_TRACE(family);
        ui::reset();
        // An instrument that would answer at the port's rate is attached on purpose. The first
        // byte sent at any rate would enter ratesHeard, so an empty list proves that nothing was
        // sent.
        const auto line = std::make_shared<LineAtBaud>(1, 9600, std::make_shared<sim::Rx3Pro>());
        connect(family, line);
        RS232Test(mainMenuBar, 0, mainPanel);
        expectOnePopup(msgs[8], "No link test for this instrument");
        EXPECT_TRUE(line->ratesHeard.empty()) << "nothing was sent";
        EXPECT_FALSE(ui::timersSuspended());
    }
}

}  // namespace
