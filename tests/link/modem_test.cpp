// The dial-up modem: dialling through a simulated Hayes modem and going
// online over it, the result codes and their messages, hanging up, the
// initialisation and its reply test, the settings panel and the modem
// search; all on the test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "morvetin/app/going_online.h"
#include "morvetin/link/modem.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/modem_panel.h"
#include "morvetin/shell/rs232_panel.h"
#include "panel_fixture.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "sim/modem.h"
#include "sim/rx3pro.h"
#include "tests/panel_numbers.h"

namespace {

// These numbers go into the ui calls as they are, so they must match the control numbers of the
// status panel.
constexpr int kStatusText = 2;
constexpr int kStatusDisconnect = 4;

// ---- the settings panel ----
constexpr int kModemPortRing = 2;
constexpr int kModemCancel = 3;
constexpr int kDiallingRing = 5;
constexpr int kResultFormRing = 7;
constexpr int kSearch = 9;
constexpr int kUpdateModem = 10;

// A port where nothing answers.
class DeadLine : public serial::Transport {
public:
    // Bytes sent here vanish, poll adds nothing and no byte is ever due, so a caller waiting for a
    // reply gets out only by its own time limit or by being ended.
    void receive(std::uint8_t) override {}
    void poll(double, std::vector<std::uint8_t>&) override {}
    double nextDue() const override { return -1.0; }
};

// The line in front of a peer: what the program sent on it.
class Tap : public serial::Transport {
public:
    // The peer is shared, so a test can keep its own pointer to the modem and ask it for its
    // command lines while the program talks through the tap.
    explicit Tap(std::shared_ptr<serial::Transport> peer) : peer_(std::move(peer)) {}
    void receive(std::uint8_t byte) override
    {
        // Recorded before the peer interprets it, so `sent` holds the raw line. A hang-up reads
        // "+++ATH\r" here, while the modem's commandLines() gives just "H".
        sent += static_cast<char>(byte);
        peer_->receive(byte);
    }
    void poll(double now, std::vector<std::uint8_t>& out) override { peer_->poll(now, out); }
    double nextDue() const override { return peer_->nextDue(); }

    std::string sent;

private:
    std::shared_ptr<serial::Transport> peer_;
};

class Modem : public paneltest::PanelTest {
protected:
    // Declared before the modem because the modem's initialiser uses it. Tests that build a new
    // modem for each case pass in this same instrument.
    std::shared_ptr<sim::Rx3Pro> instrument = std::make_shared<sim::Rx3Pro>();
    std::shared_ptr<sim::HayesModem> modem = std::make_shared<sim::HayesModem>(instrument);

    void SetUp() override
    {
        PanelTest::SetUp();
        // The hook is a function static and outlives a test. Clearing it here keeps presses
        // planned by an earlier test, and references to its locals, out of this one.
        onPump() = nullptr;
        setModemEventPump(runPumpHook);
        instrument->state.rs232Status = 0;
        connect(families::rx3pro, modem);
        // Set after connect(), so that a test starts offline with the port already attached,
        // whatever connect() did to the flag.
        unitOnline = 0;
        // These settings shape the dial string: result mode 1 gives V1, 'T' gives DT, and the
        // number follows, which makes "V1 Q0 E0 X4 L1 M1 DT0123456789".
        modem_status = 1;
        modem_pulse_tone = 'T';
        modem_result_mode = 1;
        std::strcpy(telephone_number, "0123456789");
    }

    // What the dialogue's event pumps do (a person pressing a button).
    static std::function<void()>& onPump()
    {
        static std::function<void()> hook;
        return hook;
    }
    static void runPumpHook()
    {
        // Calling an empty std::function throws, and tests that plan no press leave the hook
        // empty.
        if (onPump()) {
            onPump()();
        }
    }

    static std::string statusText() { return ui::textValue(modemStatusPanel, kStatusText); }

    // A person's press as the window hands it on, made at `pressed` (or as
    // it comes): it runs now, inside a wait that declares it, or after the
    // callback that runs.
    static void press(events::Input input, std::optional<double> pressed = std::nullopt)
    {
        // The callback may run later than the press, when an earlier input has already closed the
        // panel. It therefore looks the target up again and drops a press whose panel or control
        // is gone.
        events::deliverInput(
            input,
            [](const events::Input& target) {
                if (target.kind == events::InputKind::close) {
                    if (ui::panelExists(target.panel)) {
                        ui::close(target.panel);
                    }
                } else if (ui::controlExists(target.panel, target.control)) {
                    ui::commit(target.panel, target.control);
                }
            },
            pressed);
    }

    // The program's Connect is the main panel's Connect button; the
    // dialogue's pumps serve the queue, and at the pump numbered `at` the
    // person presses what `inputs` gives then (the panels they aim at are
    // open by that time).
    using Presses = std::function<std::vector<events::Input>()>;
    // `inputs` is a function rather than a list because the status panel's handle is not known
    // until the dial has opened that panel; it is read when the chosen pump comes.
    static void personPressesAt(int at, Presses inputs, std::optional<double> pressed = std::nullopt)
    {
        // Only a commit of the main panel's Connect button gets the connect role. The close box
        // and the other buttons have none, so the event queue can tell a Connect press from the
        // rest.
        events::setRoles(
            [](const events::Input& input) {
                const bool connect = input.kind == events::InputKind::commit && input.panel == mainPanel &&
                                     input.control == kConnectButton;
                return connect ? events::Role::connect : events::Role::none;
            });
        // The counter lives in the stored lambda and starts at 0 with each call of
        // personPressesAt. Comparing with == makes the presses happen once, and serving the queue
        // afterwards lets them take effect in the same pump.
        onPump() = [at, inputs, pressed, pumps = 0]() mutable {
            if (++pumps == at) {
                for (const events::Input& input : inputs()) {
                    press(input, pressed);
                }
            }
            events::processEvents();
        };
    }

    void TearDown() override
    {
        // Inputs still queued are served first, while the roles and panels they refer to exist;
        // the base class takes the panels down last.
        events::processEvents();
        events::setRoles(nullptr);
        PanelTest::TearDown();
    }

    static void expectPopups(const std::vector<std::pair<std::string, std::string>>& expected)
    {
        // takeShown() hands over the popups shown since it was last called, so each check covers
        // just the step before it. Title, text and order must all match, and an empty list means
        // that nothing was shown.
        std::vector<std::pair<std::string, std::string>> shown;
        for (const popups::Shown& popup : popups::takeShown()) {
            shown.emplace_back(popup.request.title, popup.request.text);
        }
        EXPECT_EQ(shown, expected);
    }
};

// ---- a call ----

TEST_F(Modem, ConnectDialsIdentifiesOverTheLineAndDisconnectHangsUp)
{
    ASSERT_TRUE(ui::commit(mainPanel, kConnectButton));

    // The settings and the number travel in one command line, unlike the initialisation, which
    // sends its commands one by one.
    ASSERT_EQ(modem->commandLines().size(), 1u);
    EXPECT_EQ(modem->commandLines()[0], "V1 Q0 E0 X4 L1 M1 DT0123456789");
    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(g_talkingto, families::rx3pro);
    EXPECT_EQ(modem_status_panel_open, 0);
    EXPECT_FALSE(ui::panelExists(modemStatusPanel));
    EXPECT_DOUBLE_EQ(serial::timeout(1), 1.0);
    EXPECT_TRUE(popups::takeShown().empty());

    // The same button now finds the unit online and hangs up instead of dialling. The modem must
    // have dropped the call, and the port must be closed in the serial layer as well as in the
    // program's own flag.
    ASSERT_TRUE(ui::commit(mainPanel, kConnectButton));
    EXPECT_EQ(unitOnline, 0);
    EXPECT_FALSE(modem->callUp());
    EXPECT_EQ(modem->commandLines().back(), "H");
    EXPECT_FALSE(serial::isOpen(1));
    EXPECT_EQ(port_open, 0);
    expectPopups({{msgs[347], msgs[348]}});
}

TEST_F(Modem, DialStringCarriesResultFormLetterAndNumber)
{
    struct Case {
        char resultMode;
        char letter;
        const char* number;
        const char* sent;
    };
    // The first case pairs numeric results with pulse dialling and an empty number, so the line
    // ends at DP. The second shows that spaces in the number are sent unchanged.
    const Case cases[] = {
        {0, 'P', "", "V0 Q0 E0 X4 L1 M1 DP"},
        {1, 'T', "0044 1234 567890", "V1 Q0 E0 X4 L1 M1 DT0044 1234 567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        // A new modem starts with no recorded commands, so commandLines()[0] belongs to this case.
        modem = std::make_shared<sim::HayesModem>(instrument);
        serial::attachTransport(1, modem);
        modem_result_mode = c.resultMode;
        modem_pulse_tone = c.letter;
        std::strcpy(telephone_number, c.number);
        EXPECT_EQ(startup_Modem1(), 1);
        ASSERT_FALSE(modem->commandLines().empty());
        EXPECT_EQ(modem->commandLines()[0], c.sent);
        discardModemStatusPanel();
    }
}

TEST_F(Modem, EachResultCodeGivesItsMessage)
{
    struct Case {
        sim::CallOutcome outcome;
        char resultMode;
        int speed;
        int result;
        int message;
    };
    using sim::CallOutcome;
    // Each outcome runs with verbal (1) and numeric (0) results. Answer also runs with a connect
    // speed of 9600, which must count as the same success: result 1 and message 340.
    const Case cases[] = {
        {CallOutcome::Answer, 1, 0, 1, 340},     {CallOutcome::Answer, 1, 9600, 1, 340},
        {CallOutcome::Answer, 0, 0, 1, 340},     {CallOutcome::Answer, 0, 9600, 1, 340},
        {CallOutcome::NoCarrier, 1, 0, 0, 341},  {CallOutcome::NoCarrier, 0, 0, 0, 341},
        {CallOutcome::NoDialtone, 1, 0, 0, 344}, {CallOutcome::NoDialtone, 0, 0, 0, 344},
        {CallOutcome::Busy, 1, 0, 0, 345},       {CallOutcome::Busy, 0, 0, 0, 345},
        {CallOutcome::NoAnswer, 1, 0, 0, 346},   {CallOutcome::NoAnswer, 0, 0, 0, 346},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(msgs[c.message]) + (c.resultMode == 0 ? ", numeric" : ", verbal") + ", speed " +
                     std::to_string(c.speed));
        modem = std::make_shared<sim::HayesModem>(instrument);
        modem->outcome = c.outcome;
        modem->connectSpeed = c.speed;
        serial::attachTransport(1, modem);
        modem_result_mode = c.resultMode;

        EXPECT_EQ(startup_Modem1(), c.result);
        EXPECT_EQ(statusText(), msgs[c.message]);
        // A connection is reported on the status panel alone; a failure repeats the panel's
        // message in a popup titled msgs[342].
        if (c.result == 1) {
            expectPopups({});
        } else {
            expectPopups({{msgs[342], msgs[c.message]}});
        }
        // A failed dial leaves the status panel for the Connect button.
        EXPECT_EQ(modem_status_panel_open, 1);
        discardModemStatusPanel();
    }
}

TEST_F(Modem, NoAnswerFromTheModemIsModemNotFound)
{
    serial::attachTransport(1, std::make_shared<DeadLine>());
    // No result code can arrive here, so the dial has to give up by itself, and it reports
    // msgs[349] rather than one of the call failures.
    EXPECT_EQ(startup_Modem1(), 0);
    EXPECT_EQ(statusText(), msgs[349]);
    expectPopups({{msgs[342], msgs[349]}});
}

TEST_F(Modem, FailedDialKeepsTheProgramOfflineAndTheConnectButtonHangsUp)
{
    modem->outcome = sim::CallOutcome::Busy;
    ASSERT_TRUE(ui::commit(mainPanel, kConnectButton));
    EXPECT_EQ(unitOnline, 0);
    // The failed call must leave the program in its offline state. Connect also closes the status
    // panel, which startup_Modem1 on its own leaves open after a failure.
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_EQ(modem_status_panel_open, 0);
    EXPECT_EQ(port_open, 0);
    // Two popups in this order: first the reason the dial failed, then the hang-up that Connect
    // does as a result.
    expectPopups({{msgs[342], msgs[345]}, {msgs[347], msgs[348]}});
}

TEST_F(Modem, DisconnectWhileDiallingHangsUpAndEndsTheDialWithoutItsOwnPopup)
{
    constexpr double kDialTime = 20.0;
    modem->dialTime = kDialTime;
    int pumps = 0;
    // The button is committed directly inside the third pump, without the event queue, so the
    // hang-up runs while startup_Modem1 is still waiting further up the call stack.
    onPump() = [&pumps] {
        if (++pumps == 3) {
            ui::commit(modemStatusPanel, kStatusDisconnect);
        }
    };
    const double start = clk::now();
    EXPECT_EQ(startup_Modem1(), 0);
    // The simulated call would take 20 seconds to be answered, so a shorter time shows that the
    // dial did not wait it out.
    EXPECT_LT(clk::now() - start, kDialTime);
    EXPECT_EQ(modem_status_panel_open, 0);
    EXPECT_FALSE(serial::isOpen(1));
    EXPECT_EQ(port_open, 0);
    expectPopups({{msgs[347], msgs[348]}});
}

// Disconnect Modem, the status panel's close box or Connect (twice, as a
// double click) pressed while a dial waits for an answer that never comes:
// each ends the dial at once with the hang-up and its message alone, and
// no Connect dials again.
TEST_F(Modem, APersonEndsAnUnansweredDialAtOnceWithTheHangUp)
{
    struct Case {
        const char* name;
        Presses presses;
    };
    // The lambdas read modemStatusPanel when they run, not when the table is built, because the
    // panel is opened by the dial itself.
    const Case cases[] = {
        {"Disconnect Modem",
         [] { return std::vector<events::Input>{{events::InputKind::commit, modemStatusPanel, kStatusDisconnect}}; }},
        {"the status panel's close box",
         [] { return std::vector<events::Input>{{events::InputKind::close, modemStatusPanel, 0}}; }},
        {"Connect", [] { return std::vector<events::Input>(2, {events::InputKind::commit, mainPanel, kConnectButton}); }},
    };
    // Used both as the pump at which the press is made and as the seconds after the start that are
    // given as its time. The dial must then be over before 3 + 2 = 5 seconds have passed.
    constexpr int kPressAt = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem = std::make_shared<sim::HayesModem>(instrument);
        modem->outcome = sim::CallOutcome::Silence;
        const auto line = std::make_shared<Tap>(modem);
        serial::attachTransport(1, line);
        const double start = clk::now();
        // Made some seconds into the dial, not as the second click of its Connect.
        personPressesAt(kPressAt, c.presses, start + kPressAt);

        // Goes through the event queue rather than ui::commit, so the dial runs inside an input
        // callback and later presses meet it there, as they do for a person.
        press({events::InputKind::commit, mainPanel, kConnectButton});
        events::processEvents();

        EXPECT_LT(clk::now() - start, kPressAt + 2.0);
        EXPECT_TRUE(line->sent.ends_with("+++ATH\r")) << line->sent;
        expectPopups({{msgs[347], msgs[348]}});
        // Exactly one dial and one hang-up. A Connect press that was kept and run after the dial
        // would add another dial string here.
        EXPECT_EQ(modem->commandLines(), (std::vector<std::string>{"V1 Q0 E0 X4 L1 M1 DT0123456789", "H"}));
        EXPECT_EQ(modem_status_panel_open, 0);
        EXPECT_EQ(port_open, 0);
        EXPECT_EQ(unitOnline, 0);
        // A request to end the wait must not outlast the dial it was meant for.
        EXPECT_FALSE(events::waitEnding());
    }
}

// A double click on Connect: the first click dials, the second, read while
// the dial runs, is dropped and the dial goes on online.
TEST_F(Modem, ADoubleClickOnConnectLeavesTheDialItStartedRunning)
{
    constexpr double kDialTime = 5.0;
    modem->dialTime = kDialTime;
    const double first = clk::now();
    const events::Input connect{events::InputKind::commit, mainPanel, kConnectButton};
    // The second press is dated half a double-click interval after the first, which makes it part
    // of the same double click. In the test before, Connect is pressed 3 seconds into the dial and
    // ends it.
    personPressesAt(1, [connect] { return std::vector<events::Input>{connect}; },
                    first + events::doubleClickInterval() / 2);

    // The time is given explicitly so that the gap between the clicks is exact, however far the
    // test clock moves during the dial.
    press(connect, first);
    events::processEvents();

    EXPECT_EQ(unitOnline, 1) << "the second click ended the dial";
    EXPECT_EQ(modem->commandLines(), std::vector<std::string>{"V1 Q0 E0 X4 L1 M1 DT0123456789"});
    EXPECT_FALSE(events::waitEnding());
    expectPopups({});
}

// ---- initialisation ----

TEST_F(Modem, InitialisationIsAcknowledgedInEveryAnswerForm)
{
    struct Case {
        bool echo;
        char resultMode;
    };
    for (const Case& c : {Case{false, 1}, Case{false, 0}, Case{true, 1}, Case{true, 0}}) {
        SCOPED_TRACE(std::string(c.echo ? "echo" : "no echo") + (c.resultMode == 0 ? ", numeric" : ", verbal"));
        modem = std::make_shared<sim::HayesModem>(instrument);
        // With echo on, the modem sends the command back ahead of its answer, and the reply test
        // must still find the acknowledgement in both the verbal and the numeric form.
        modem->echo = c.echo;
        serial::attachTransport(1, modem);
        modem_result_mode = c.resultMode;

        EXPECT_EQ(update_modem(1, 1), 0);
        // The digit follows the result mode: mode 1 sends "V1" and mode 0 sends "V0". The other
        // five commands are the same in each case.
        const std::string firstCommand = std::string("V") + static_cast<char>('0' + c.resultMode);
        EXPECT_EQ(modem->commandLines(), (std::vector<std::string>{firstCommand, "Q0", "E0", "X4", "L1", "M1"}));
        expectPopups({{msgs[347], msgs[350]}});
        EXPECT_EQ(modem_status_panel_open, 1);
        discardModemStatusPanel();
    }
}

TEST_F(Modem, InitialisationStopsAtTheFirstCommandNotAcknowledged)
{
    auto dead = std::make_shared<DeadLine>();
    serial::attachTransport(1, dead);
    // 1 reports the failure. Here the status panel is closed again, while a successful
    // initialisation leaves it open.
    EXPECT_EQ(update_modem(1, 1), 1);
    expectPopups({{msgs[347], msgs[349]}});
    EXPECT_EQ(modem_status_panel_open, 0);

    // With no modem in use the same dead port gives 0 and no popup, so the result does not depend
    // on a reply.
    modem_status = 0;
    EXPECT_EQ(update_modem(1, 1), 0);
    expectPopups({});
}

TEST_F(Modem, UpdateModemOnTheSettingsPanelSendsTheSetUpOnTheInstrumentsPort)
{
    struct Case {
        const char* name;
        bool portOpen;
    };
    for (const Case& c : {Case{"port open", true}, Case{"port closed by a hang-up", false}}) {
        SCOPED_TRACE(c.name);
        modem = std::make_shared<sim::HayesModem>(instrument);
        serial::attachTransport(1, modem);
        // Closing leaves the transport attached, so the button has to open the port itself before
        // the modem can receive the commands.
        if (!c.portOpen) {
            serial::close(1);
        }
        chooseMenu("SetModem");
        ASSERT_TRUE(ui::commit(modemPanel, kUpdateModem));

        EXPECT_EQ(modem->commandLines(), (std::vector<std::string>{"V1", "Q0", "E0", "X4", "L1", "M1"}));
        expectPopups({{msgs[347], msgs[350]}});
        EXPECT_EQ(modem_status_panel_open, 1);
        EXPECT_EQ(statusText(), msgs[351]);
        discardModemStatusPanel();
        // The settings panel stays open after Update Modem, so it is closed here for the next
        // round to open it from the menu.
        ASSERT_TRUE(ui::commit(modemPanel, kModemCancel));
    }
}

// Closing the status panel (Disconnect Modem, its close box) during Update
// Modem, or the settings panel (Cancel, its close box) during Search for
// Modems, ends the reply test at once: no "Modem Not Found", no further
// command, no further port.
TEST_F(Modem, ClosingItsPanelEndsAReplyTestAtOnce)
{
    struct Case {
        const char* name;
        int button;
        Presses presses;
        std::vector<std::string> lines;
        std::vector<std::pair<std::string, std::string>> popups;
    };
    const std::pair<std::string, std::string> hungUp{msgs[347], msgs[348]};
    const std::pair<std::string, std::string> searching{"Modem Search",
                                                        "Morvetin will now search system for Available Modems"};
    // Ending Update Modem hangs up, so "H" follows the one command sent and the hang-up popup
    // appears. Ending a search sends nothing more: "I2" stays the sole command, and the sole popup
    // is the one that announced the search.
    const Case cases[] = {
        {"Update Modem, Disconnect Modem", kUpdateModem,
         [] { return std::vector<events::Input>{{events::InputKind::commit, modemStatusPanel, kStatusDisconnect}}; },
         {"V1", "H"}, {hungUp}},
        {"Update Modem, the status panel's close box", kUpdateModem,
         [] { return std::vector<events::Input>{{events::InputKind::close, modemStatusPanel, 0}}; }, {"V1", "H"},
         {hungUp}},
        {"Search for Modems, Cancel", kSearch,
         [] { return std::vector<events::Input>{{events::InputKind::commit, modemPanel, kModemCancel}}; }, {"I2"},
         {searching}},
        {"Search for Modems, the settings panel's close box", kSearch,
         [] { return std::vector<events::Input>{{events::InputKind::close, modemPanel, 0}}; }, {"I2"}, {searching}},
    };
    constexpr int kPressAt = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem = std::make_shared<sim::HayesModem>(instrument);
        // A quiet modem takes the command but does not answer, which keeps the reply test waiting
        // until the press comes.
        modem->quiet = true;
        serial::attachTransport(1, modem);
        // COM2 can be opened, so if the search went on after the press it would show as an open
        // port 2 below.
        serial::attachTransport(2, std::make_shared<DeadLine>());
        chooseMenu("SetModem");
        const int settingsPanel = modemPanel;
        personPressesAt(kPressAt, c.presses);
        const double start = clk::now();

        press({events::InputKind::commit, settingsPanel, c.button});
        events::processEvents();

        EXPECT_LT(clk::now() - start, kPressAt + 2.0);
        EXPECT_EQ(modem->commandLines(), c.lines);
        expectPopups(c.popups);
        EXPECT_EQ(modem_status_panel_open, 0);
        EXPECT_FALSE(serial::isOpen(2));
        // The search cases have closed the settings panel by their own press; the Update Modem
        // cases leave it open, and it must be gone before the next round.
        if (modemPanel_Open != 0) {
            ASSERT_TRUE(ui::commit(modemPanel, kModemCancel));
        }
    }
}

// ---- the settings panel ----

TEST_F(Modem, SettingsPanelOpensOnlyOfflineAndShowsTheSettings)
{
    unitOnline = 1;
    chooseMenu("SetModem");
    expectPopups({{"Set Modem", "Please go OFFLINE to change modem Settings"}});
    EXPECT_EQ(modemPanel_Open, 0);

    unitOnline = 0;
    // Rings count from 0 and ports from 1, so port 3 must show as index 2. Pulse dialling shows as
    // index 0 and verbal results as index 1.
    comsport = 3;
    modem_pulse_tone = 'P';
    chooseMenu("SetModem");
    ASSERT_EQ(modemPanel_Open, 1);
    EXPECT_EQ(ui::panelTitle(modemPanel), "Modem Settings");
    EXPECT_EQ(ui::textValue(modemPanel, kModemNumberText), "0123456789");
    EXPECT_EQ(ui::ringIndex(modemPanel, kModemUsageRing), 1);
    EXPECT_EQ(ui::ringIndex(modemPanel, kDiallingRing), 0);
    EXPECT_EQ(ui::ringIndex(modemPanel, kResultFormRing), 1);
    EXPECT_EQ(ui::ringIndex(modemPanel, kModemPortRing), 2);

    ASSERT_TRUE(ui::commit(modemPanel, kModemCancel));
    EXPECT_EQ(modemPanel_Open, 0);
    // Cancel must leave the port and the dialling letter as they were before the panel opened.
    EXPECT_EQ(comsport, 3);
    EXPECT_EQ(modem_pulse_tone, 'P');
}

TEST_F(Modem, UpdateStoresTheModemBytesAndOpensANewlyChosenPort)
{
    struct Case {
        const char* name;
        std::string typed;
        int portIndex;
        std::string storedNumber;  // the 40 bytes from 929
    };
    const std::string fortyFive = "012345678901234567890123456789012345678901234";
    const files::Bytes pattern = paneltest::patternImage();
    // A shorter number ends with a NUL; the rest of its field keeps its bytes.
    const std::string afterShortNumber(pattern.begin() + 934, pattern.begin() + 969);
    const Case cases[] = {
        {"long number, new port", fortyFive + "\nsecond line", 1, fortyFive.substr(0, 40)},
        {"short number, same port", "0123", 0, std::string("0123", 5) + afterShortNumber},
        {"empty number", "", 0, std::string(40, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfigFile(paneltest::patternImage());
        serial::attachTransport(2, std::make_shared<DeadLine>());
        comsport = 1;
        setComsName("com1");
        oldcomsport = 1;
        serial::open(1, serial::Settings{4800});
        chooseMenu("SetModem");
        ui::setText(modemPanel, kModemNumberText, c.typed);
        ui::setRingIndex(modemPanel, kModemPortRing, c.portIndex);
        ui::setRingIndex(modemPanel, kModemUsageRing, 0);
        ui::setRingIndex(modemPanel, kDiallingRing, 0);
        ui::setRingIndex(modemPanel, kResultFormRing, 0);
        ASSERT_TRUE(ui::commit(modemPanel, kModemUpdate));

        const int port = c.portIndex + 1;
        EXPECT_EQ(comsport, port);
        EXPECT_EQ(oldcomsport, port);
        EXPECT_EQ(serial::settings(port)->baud, port == 1 ? 4800 : 9600);
        EXPECT_EQ(modemPanel_Open, 0);
        const files::Bytes stored = configFile();
        for (const std::size_t offset : changedBytes(pattern, stored)) {
            EXPECT_TRUE(offset <= 4 || (offset >= 929 && offset <= 971)) << offset;
        }
        EXPECT_EQ(std::string(stored.begin(), stored.begin() + 5), static_cast<char>(port) + std::string("com") +
                                                                       static_cast<char>('0' + port));
        EXPECT_EQ(std::string(stored.begin() + 929, stored.begin() + 969), c.storedNumber);
        EXPECT_EQ(std::string(stored.begin() + 969, stored.begin() + 972), std::string("\0P\0", 3));
        serial::close(2);
    }
}

// ---- the search ----

TEST_F(Modem, SearchAsksEveryPortAndKeepsTheSelectedOne)
{
    // COM1 has the modem in front of the instrument.
    serial::attachTransport(2, std::make_shared<DeadLine>());
    serial::attachTransport(4, std::make_shared<sim::HayesModem>(nullptr));
    comsport = 3;
    chooseMenu("SetModem");
    popups::takeShown();
    ASSERT_TRUE(ui::commit(modemPanel, kSearch));

    EXPECT_EQ(comsport, 3);
    EXPECT_EQ(std::string(modem_name_list[0], 6), "\r\nOK\r\n");
    EXPECT_EQ(std::string(modem_name_list[3], 6), "\r\nOK\r\n");
    const std::string noModem("No Modem Present\0\0\0\0", 20);
    for (const int com : {2, 3, 5, 6, 7, 8}) {
        SCOPED_TRACE(com);
        EXPECT_EQ(std::string(modem_name_list[com - 1], 20), noModem);
    }
    // COM2 opens but gives no acknowledgement.
    expectPopups({
        {"Modem Search", "Morvetin will now search system for Available Modems"},
        {msgs[347], msgs[349]},
        {"Modem Search", "com1: OK\ncom2: No Modem Present\ncom3: No Modem Present\ncom4: OK\n"
                         "com5: No Modem Present\ncom6: No Modem Present\ncom7: No Modem Present\n"
                         "com8: No Modem Present"},
    });
    EXPECT_TRUE(serial::isOpen(2));
    EXPECT_TRUE(serial::isOpen(4));
    EXPECT_FALSE(serial::isOpen(3));
}

}  // namespace
