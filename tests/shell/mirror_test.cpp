/*
 * Checks two directions of the main window: display data going into the panel, and keys and menus
 * acting on the instrument and the panel. The Mirror tests write a reply into rxBuffer or set
 * globals by hand, call displayText or displaySymbols and read the ui model; no instrument is
 * attached. The Keypad tests connect a simulated one and look at what reached it and how the panel
 * changed. LiveTest resets the program's state before a test and fails it afterwards if the model
 * still lists a violation, so the calls made here are checked for that as well.
 */
#include "morvetin/shell/display_mirror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "morvetin/shell/keypad.h"
#include "sim/rx3pro.h"
#include "tests/family_numbers.h"
#include "tests/shell/live_fixture.h"

namespace {

class Mirror : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        open(kRx3pro);
    }

    static void open(int family)
    {
        ui::reset();
        shelltest::openMainWindow(family);
    }

    // A display reply of the loaded family: the two lines, the cursor digit
    // and the cursor line code.
    static void reply(const std::string& line1, const std::string& line2, char cursorDigit, char line)
    {
        const bool rx3is = g_morvefor == kRx3Is;
        std::memset(rxBuffer, ' ', kRxBufferSize);
        std::memcpy(rxBuffer + (rx3is ? 0 : 10), line1.data(), line1.size());
        std::memcpy(rxBuffer + (rx3is ? 18 : 26), line2.data(), line2.size());
        rxBuffer[rx3is ? 36 : 43] = cursorDigit;
        bytesRead = rx3is ? 55 : 60;
        lineNumber = line;
    }

    static std::string picture(int role) { return ui::image(mainPanel, control(role)); }
    static double value(int role) { return ui::numericValue(mainPanel, control(role)); }
};

TEST_F(Mirror, CursorDigitGivesTheHighlightedCharacter)
{
    struct Case {
        char digit;
        int position;
    };
    // From '0' to '@' the position is the character code less 48, so ':' (58) gives 10 and '@'
    // (64) gives 16. Letters count from 10 and wrap at 16: 'G' would be 16 and gives 0, 'O' would
    // be 24 and gives 8.
    const Case cases[] = {{'0', 0},  {'9', 9},  {':', 10}, {'@', 16}, {'A', 10},
                          {'F', 15}, {'a', 10}, {'f', 15}, {'G', 0},  {'O', 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        reply("  1.000 bar", "", c.digit, 'A');
        displayText();
        EXPECT_EQ(cursor_position, c.position);
        EXPECT_EQ(ui::selection(mainPanel, control(mainrole::display)).start, c.position);
        EXPECT_EQ(ui::background(mainPanel, control(mainrole::display)), 0x00FF00u);
        EXPECT_EQ(picture(mainrole::voltSymbol), "blank.bmp");
    }
}

TEST_F(Mirror, CursorOnTheSecondLineIsYellowAndTheRx3IsCountsOneFurther)
{
    reply("", "", 'F', 'D');
    displayText();
    // Digit 'F' is 15 and the second line adds 17, which makes 32. With kRx3Is it adds 18, hence
    // the 33 below.
    EXPECT_EQ(ui::selection(mainPanel, control(mainrole::display)).start, 32);
    EXPECT_EQ(ui::background(mainPanel, control(mainrole::display)), 0xFFFF00u);

    open(kRx3Is);
    reply("", "", 'F', 'D');
    displayText();
    EXPECT_EQ(ui::selection(mainPanel, control(mainrole::display)).start, 33);
}

TEST_F(Mirror, CursorDigitBelowZeroLeavesTheBoxEmptyAndTheRestAsItWas)
{
    // The digit sent here is a blank (32), which lies below '0' (48). Gauge and icon get values of
    // their own first, since a gauge that was updated would show g_topReading, 1.0, and not 7.0.
    ui::setValue(mainPanel, control(mainrole::gauge), 7.0);
    ui::setImage(mainPanel, control(mainrole::statusIcon1), "log.bmp");
    g_topReading = 1.0;
    reply("  1.000 bar", "", ' ', '9');
    displayText();
    EXPECT_EQ(shownText(), "\n\n");
    EXPECT_EQ(value(mainrole::gauge), 7.0);
    EXPECT_EQ(picture(mainrole::statusIcon1), "log.bmp");
}

TEST_F(Mirror, DisplayWithoutCursorShowsTextVoltSymbolGaugeAndMeters)
{
    struct Case {
        char code;    // display code in the text, 0 for none
        char preset;  // the symbol noted before (codes 8 and 9 keep it)
        const char* picture;
    };
    const Case cases[] = {{6, 0, "nudgedn.bmp"},  {7, 0, "measure.bmp"}, {8, '8', "downar.bmp"},
                          {9, '9', "uparrow.bmp"}, {10, 0, "root.bmp"},   {11, 0, "rampup.bmp"},
                          {12, 0, "rampdown.bmp"}, {13, 0, "nudgeup.bmp"}, {0, '7', "blank.bmp"}};
    g_topReading = 2.5;
    setMaximum(3.0);
    setMinimum(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        displayVoltSymbol = c.preset;
        reply("  2.500 bar", std::string("12.00 mA ") + (c.code != 0 ? c.code : ' '), '0', '9');
        displayText();
        EXPECT_EQ(picture(mainrole::voltSymbol), c.picture);
    }
    const std::string shown = shownText();
    EXPECT_EQ(shown.size(), 33u);
    EXPECT_EQ(shown.substr(0, 12), "   2.500 bar");
    EXPECT_EQ(value(mainrole::gauge), 2.5);
    EXPECT_EQ(value(mainrole::maxMeter), 3.0);
    EXPECT_EQ(value(mainrole::minMeter), 1.0);

    // A bottom line without its own meters: the gauge shows the sum.
    g_BottomLineDisplay = ':';
    g_bottomReading = 0.5;
    // 9.0 must not appear: the gauge moves to 2.5 + 0.5 = 3.0, while the maximum meter keeps the
    // 3.0 of the calls before.
    setMaximum(9.0);
    displayText();
    EXPECT_EQ(value(mainrole::gauge), 3.0);
    EXPECT_EQ(value(mainrole::maxMeter), 3.0);
}

TEST_F(Mirror, Rx3IsTextCarriesNoVoltSymbolSoAnElectricalReadingShowsTheMeasureSymbol)
{
    open(kRx3Is);
    for (const bool electrical : {true, false}) {
        SCOPED_TRACE(electrical);
        g_displayingMvVMa = electrical ? 1 : 0;
        displayVoltSymbol = 0;
        // Code 11 gave rampup.bmp in the test above; here the picture follows g_displayingMvVMa
        // instead.
        reply("  2.500 bar", std::string("12.00 mA ") + '\x0b', '0', '9');
        displayText();
        EXPECT_EQ(picture(mainrole::voltSymbol), electrical ? "measure.bmp" : "blank.bmp");
    }
}

TEST_F(Mirror, StatusIconOneByFamily)
{
    struct Case {
        int family;
        std::uint8_t symbols;
        std::uint8_t port;
        const char* picture;
    };
    // For kRx3pro the symbols are whole numbers, and with 13 the port number counts too: port 2
    // shows port3.bmp. For kRx3Is the values behave as bits: 0x20 alone is blank, adding 0x80
    // gives epm.bmp and adding 0x01 gives rs232.bmp.
    const Case cases[] = {{kRx3pro, 13, 2, "port3.bmp"}, {kRx3pro, 19, 4, "epm.bmp"},  {kRx3pro, 23, 0, "log.bmp"},
                          {kRx3pro, 24, 0, "rs232.bmp"}, {kRx3pro, 25, 0, "logopen.bmp"},
                          {kRx3pro, 20, 0, "blank.bmp"}, {kRx3pro, 12, 0, "blank.bmp"},
                          {kRx3Is, 0x20, 0, "blank.bmp"}, {kRx3Is, 0xA0, 0, "epm.bmp"},
                          {kRx3Is, 0x40, 0, "log.bmp"},  {kRx3Is, 0x21, 0, "rs232.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.symbols));
        open(c.family);
        ui::setImage(mainPanel, control(mainrole::statusIcon1), "hand.bmp");
        g_Symbols1 = static_cast<std::int8_t>(c.symbols);
        g_portNo = c.port;
        displaySymbols();
        EXPECT_EQ(picture(mainrole::statusIcon1), c.picture);
    }
}

TEST_F(Mirror, RunningClockAnimatesAndTheBlinkingHandShowsEverySecondScan)
{
    g_Symbols2 = static_cast<std::int8_t>(0xC0);
    // Four pictures in turn; the fifth call is back at the first. The step is kept between calls,
    // so the number of calls matters.
    for (const char* expected : {"clock.bmp", "clock3.bmp", "clock6.bmp", "clock9.bmp", "clock.bmp"}) {
        displaySymbols();
        EXPECT_EQ(picture(mainrole::statusIcon2), expected);
    }
    g_Symbols2 = 0x10;
    for (const char* expected : {"hand.bmp", "blank.bmp", "hand.bmp"}) {
        displaySymbols();
        EXPECT_EQ(picture(mainrole::statusIcon2), expected);
    }
    g_Symbols2 = static_cast<std::int8_t>(0x80);
    displaySymbols();
    EXPECT_EQ(picture(mainrole::statusIcon2), "clock.bmp");
}

TEST_F(Mirror, CertificateDataPanelOnStoredDataGetsTheSymbolButNotTheText)
{
    // Handle, opened flag and data state are set by hand so that displayText takes the panel as
    // open.
    certDataPanel = ui::loadPanel(mainPanel, 6);
    certDataPanelOpened = 1;
    certDataStoredReal = kCertDataStored;
    ui::setText(certDataPanel, 91, "stored");
    reply("  2.500 bar", std::string("12.00 mA ") + '\x07', '0', '9');
    displayText();
    EXPECT_EQ(ui::textValue(certDataPanel, 91), "stored");
    EXPECT_EQ(ui::image(certDataPanel, 129), "measure.bmp");

    certDataStoredReal = kCertDataLive;
    displayText();
    EXPECT_EQ(ui::textValue(certDataPanel, 91), shownText());
}

}  // namespace

namespace {

class Keypad : public livetest::LiveTest {
protected:
    // Shared with the port, so a test can still read the instrument's key record after connect has
    // passed it on.
    std::shared_ptr<sim::Rx3Pro> rx3 = std::make_shared<sim::Rx3Pro>();
};

TEST_F(Keypad, KeysPressTheInstrumentsKeysOnlyWhileOnline)
{
    connect(kRx3pro, rx3);
    const std::pair<int (*)(int, int, int, int, int), char> keys[] = {
        {Menu_Press, 'M'}, {Enter_Press, 'e'}, {UpLeft_Press, 'U'},
        {DownRight_Press, 'D'}, {Print_Press, 'P'}, {On_Off_Pressed, 'Q'}};
    for (const auto& [press, letter] : keys) {
        press(mainPanel, 2, ui::kEventCommit, 0, 0);
        // Timer ticks must send nothing: six commits and six ticks leave just six letters.
        press(mainPanel, 2, ui::kEventTimerTick, 0, 0);
    }
    EXPECT_EQ(rx3->state.keysPressed, "MeUDPQ");
    unitOnline = 0;
    // Compares the amount written and not the keys, so offline means that nothing at all goes out.
    const std::size_t written = rx3->written().size();
    Menu_Press(mainPanel, 2, ui::kEventCommit, 0, 0);
    EXPECT_EQ(rx3->written().size(), written);
    EXPECT_TRUE(popups::takeShown().empty());
}

TEST_F(Keypad, ControlModeEnablesTheKeypadAndMonitorModeDimsIt)
{
    connect(kRx3pro, rx3);
    ControlMode(mainMenuBar, 7, mainPanel);
    EXPECT_EQ(unitMode, 1);
    EXPECT_EQ(ui::textValue(mainPanel, control(mainrole::modeText)), "CONTROL");
    EXPECT_TRUE(ui::menuDimmed(mainMenuBar, 17));
    for (int role = mainrole::firstKey; role <= mainrole::lastKey; ++role) {
        EXPECT_FALSE(ui::dimmed(mainPanel, control(role))) << role;
    }
    // Dimmed by hand, so the check below shows that MonitorMode enables it.
    ui::setMenuDimmed(mainMenuBar, 14, true);
    MonitorMode(mainMenuBar, 6, mainPanel);
    EXPECT_EQ(unitMode, 0);
    EXPECT_EQ(ui::textValue(mainPanel, control(mainrole::modeText)), "MONITOR");
    EXPECT_FALSE(ui::menuDimmed(mainMenuBar, 14));
    for (int role = mainrole::firstKey; role <= mainrole::lastKey; ++role) {
        EXPECT_TRUE(ui::dimmed(mainPanel, control(role))) << role;
    }
}

TEST_F(Keypad, ModesOfOtherFamiliesAndOffline)
{
    connect(kKorbe, rx3);
    ControlMode(mainMenuBar, 7, mainPanel);
    EXPECT_EQ(unitMode, 0);
    EXPECT_TRUE(ui::menuDimmed(mainMenuBar, 17));

    unitOnline = 0;
    MonitorMode(mainMenuBar, 6, mainPanel);
    // This takes the popups since the last look, so it also shows that ControlMode above raised
    // none.
    expectOnePopup("Monitor Mode", "Unit not ONLINE");
}

}  // namespace
