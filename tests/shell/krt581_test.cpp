/*
 * Drives the KRT581 front-panel mirror, its configuration panel and its daisy-chain commands
 * against a simulated indicator. Effects are checked in three places: the controls on screen, the
 * command lines sent and the stored configuration image. A test starts from attach, which connects
 * the simulator held in krt and writes a blank image; it then sets program globals or panel
 * values, runs a menu command or callback, and compares. newLines hands out sent lines once and
 * popups::takeShown does the same for popups, so what a test reads or drops decides what its next
 * check sees.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "morvetin/app/going_online.h"
#include "morvetin/shell/daisy_chain.h"
#include "morvetin/shell/krt581_callbacks.h"
#include "morvetin/shell/krt581_config.h"
#include "morvetin/shell/krt581_panel.h"
#include "platform/events.h"
#include "sim/krt581.h"
#include "tests/family_numbers.h"
#include "tests/shell/live_fixture.h"

namespace {

// Background of the table row whose address is in force; the other rows must have some other
// colour.
constexpr std::uint32_t kGreen = 0x00FF00;

// Main panel 14 and menu bar 2.
constexpr int kFirstLabel = 16;
constexpr int kLastLabel = 24;
constexpr int kFirstUnitItem = 50;
constexpr int kLastUnitItem = 60;
constexpr int kBottomItems[] = {62, 63, 64, 65};

// Configuration panel 16.
constexpr int kConfigPanel = 16;
constexpr int kOkButton = 30;
constexpr int kLowAlarm = 10;
constexpr int kHighAlarm = 11;
constexpr int kIntervalUnit = 15;
constexpr int kLeakDuration = 16;
constexpr int kLeakUnit = 18;
constexpr int kInterval = 19;
constexpr int kAlarmRing = 23;
constexpr int kPeakRing = 25;
constexpr int kSwitchRing = 26;
constexpr int kVoutRing = 27;
constexpr int kOutputValue = 28;

// Selection panel 15.
constexpr int kUnitTable = 2;
constexpr int kSelectButton = 3;

// krt is a null pointer until attach has run, so a test calls attach before it uses krt, newLines
// or newLinesOf.
class Krt581 : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        registerKrt581Callbacks();
        // Going online again after a change runs at the program's top.
        registerGoingOnlineCallbacks();
        // A popup that finds no answer queued gets its preset; a test pushes an answer before the
        // call that will ask.
        popups::setAnswerer(answers);
    }

    void TearDown() override
    {
        // The answerer is taken out before the base fixture is torn down, so later popups no
        // longer reach this test's queue.
        popups::setAnswerer(nullptr);
        LiveTest::TearDown();
    }

    // The indicator (or chain) on COM1, online, with a configuration file.
    void attach(int chainLength = 0, bool isVariant = false)
    {
        // Length 0 gives a single indicator, whose commands start with "#". A chain is addressed
        // with "*" and the unit's address instead. In both cases the settings are reached through
        // krt->units, with the single indicator at index 0.
        krt = std::make_shared<sim::Krt581>(isVariant, chainLength);
        connect(kKrt581, krt);
        // Blanks make an untouched byte recognisable: a test that expects ' ' in the stored image
        // shows that nothing was saved there.
        fillConfigImage(' ');
        writeConfigImage();
    }

    // The command lines the program has sent since the last look, without
    // their checksum and line end.
    std::vector<std::string> newLines()
    {
        const auto& written = krt->written();
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t i = seen_; i < written.size(); ++i) {
            line += static_cast<char>(written[i]);
            if (line.size() >= 2 && line.ends_with("\r\n")) {
                // The four characters cut off are two of checksum and the CR LF. "#IU1?:" is sent
                // as 10 characters and comes back as 6.
                lines.push_back(line.substr(0, line.size() - 4));
                line.clear();
            }
        }
        // The position moves past everything written so far, so the same line is not returned by
        // two calls.
        seen_ = written.size();
        return lines;
    }

    // The lines of one command ("SF", "IU", ...) since the last look.
    std::vector<std::string> newLinesOf(const std::string& command)
    {
        std::vector<std::string> matching;
        // This uses up the lines of the other commands too. To check two commands from one action,
        // call newLines once and search its result.
        for (const std::string& line : newLines()) {
            // The command is looked for anywhere in the line, because a chain puts the address in
            // front of it, as in "*0122SF15?:".
            if (line.find(command) != std::string::npos) {
                matching.push_back(line);
            }
        }
        return matching;
    }

    static std::string imageOf(int control) { return ui::image(mainPanel, control); }

    static std::vector<int> checkedItems(int first, int last)
    {
        // Returning the whole list lets a test compare with a one-element vector, which also
        // proves that the other items are unchecked. Both ends of the range are included.
        std::vector<int> checked;
        for (int item = first; item <= last; ++item) {
            if (ui::menuChecked(mainMenuBar, item)) {
                checked.push_back(item);
            }
        }
        return checked;
    }

    static std::vector<int> checkedBottomItems()
    {
        std::vector<int> checked;
        for (const int item : kBottomItems) {
            if (ui::menuChecked(mainMenuBar, item)) {
                checked.push_back(item);
            }
        }
        return checked;
    }

    static std::string storedImage()
    {
        // Refills cfg_buffer before the copy, so the checks see the stored image and not values
        // left in memory. Changes made in cfg_buffer but not yet written do not survive this call.
        readConfigImage();
        // The length is given because the image holds zero bytes, at which a plain C string copy
        // would stop.
        return std::string(cfg_buffer, kConfigImageSize);
    }

    std::shared_ptr<sim::Krt581> krt;
    std::shared_ptr<popups::QueueAnswerer> answers = std::make_shared<popups::QueueAnswerer>();

private:
    // Index into krt->written() of the first byte that newLines has not yet handed out.
    std::size_t seen_ = 0;
};

// ---- front-panel mirror ----

TEST_F(Krt581, UnitCodeLightsItsLabelAndChecksItsMenuItem)
{
    attach();
    struct Case {
        std::int32_t code;
        int label;
        std::string text;
        int item;
        double factor;
    };
    // The factors convert from bar, so 1 bar gives 1000 mbar or 14.50377 psi. The last row matters
    // after the loop too: its factor is the one that must survive the unknown code.
    const Case cases[] = {
        {0, 16, "mbar", 50, 1000.0},     {11, 22, "mmH2O", 56, 10197.16}, {13, 22, "mH2O", 57, 10.19716},
        {6, 18, "Kg/cm\xB2", 54, 1.01972}, {16, 17, "psi", 58, 14.50377},   {19, 23, "inH2O", 60, 401.463},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The code is put straight into the global, so this tests the redraw alone, without a
        // command to the indicator.
        g_uomSelected = c.code;
        redrawKrt581Panel();
        // Going through every label also catches a text left lit by the case before.
        for (int label = kFirstLabel; label <= kLastLabel; ++label) {
            EXPECT_EQ(ui::textValue(mainPanel, label), label == c.label ? c.text : "") << label;
        }
        EXPECT_EQ(checkedItems(kFirstUnitItem, kLastUnitItem), std::vector<int>{c.item});
        EXPECT_EQ(std::string(g_topUnitText), c.text);
        EXPECT_EQ(g_conversionFactor, c.factor);
    }

    // A code the indicator table lacks: nothing lit, the factor kept.
    g_uomSelected = 2;
    redrawKrt581Panel();
    for (int label = kFirstLabel; label <= kLastLabel; ++label) {
        EXPECT_EQ(ui::textValue(mainPanel, label), "");
    }
    EXPECT_TRUE(checkedItems(kFirstUnitItem, kLastUnitItem).empty());
    // Compares the whole buffer with zeros, which is stricter than finding an empty string at its
    // start.
    EXPECT_EQ(std::string(g_topUnitText, sizeof g_topUnitText), std::string(sizeof g_topUnitText, '\0'));
    // Still the inH2O factor from the last case of the table.
    EXPECT_EQ(g_conversionFactor, 401.463);
}

TEST_F(Krt581, StatusPicturesFollowTheIndicatorState)
{
    attach();
    struct Case {
        const char* name;
        std::int32_t* flag;
        int control;
        std::string on;
    };
    const Case cases[] = {
        {"peak", &g_krt581SympeakStatus, 31, "krt581peak.bmp"},
        {"alarm", &g_krt581SymalarmStatus, 28, "krt581alarm.bmp"},
        {"key lock", &g_krtSymkeyloackStatus, 27, "krt581lock.bmp"},
        {"voltage output", &g_krt581SymvoutStatus, 25, "krt581vout.bmp"},
    };
    // Above the 5.4 limit tested further down, so the battery does not count as low during these
    // cases.
    g_krt581batteryVoltage = 6.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *c.flag = 1;
        redrawKrt581Panel();
        EXPECT_EQ(imageOf(c.control), c.on);
        *c.flag = 0;
        redrawKrt581Panel();
        EXPECT_EQ(imageOf(c.control), "krt581blank.bmp");
    }

    // The switch picture depends on two flags: the first says whether the function is shown at
    // all, the second picks closed or open.
    g_krt581SymswitchStatus = 1;
    g_krt581switchclosed = 1;
    redrawKrt581Panel();
    EXPECT_EQ(imageOf(26), "krt581swtclosed.bmp");
    g_krt581switchclosed = 0;
    redrawKrt581Panel();
    EXPECT_EQ(imageOf(26), "krt581swtopen.bmp");
    g_krt581SymswitchStatus = 0;
    redrawKrt581Panel();
    EXPECT_EQ(imageOf(26), "krt581blank.bmp");

    // The limit itself still counts as good: 5.4 leaves the picture blank and 5.39 shows the
    // battery.
    g_krt581batteryVoltage = 5.4;
    redrawKrt581Panel();
    EXPECT_EQ(imageOf(33), "krt581batteryblank.bmp");
    g_krt581batteryVoltage = 5.39;
    redrawKrt581Panel();
    EXPECT_EQ(imageOf(33), "krt581battery.bmp");

    displayKRT581icon(2, 1);
    EXPECT_EQ(imageOf(29), "krt581uparrow.bmp");
    // Icon 6 draws on control 26, the same one the switch pictures use.
    displayKRT581icon(6, 1);
    EXPECT_EQ(imageOf(26), "krt581switchon.bmp");
    displayKRT581icon(6, 0);
    EXPECT_EQ(imageOf(26), "krt581blank.bmp");
    // Number 9 must leave control 26 alone, so the blank picture from the step before is still
    // there.
    displayKRT581icon(9, 1);
    EXPECT_EQ(imageOf(26), "krt581blank.bmp");
}

TEST_F(Krt581, BottomLineCommandChecksItsItemAndIsOnlyStored)
{
    attach();
    g_bottomUnit = 2;  // tare: not offered on the KRT581 menu
    redrawKrt581Panel();
    EXPECT_TRUE(checkedBottomItems().empty());

    ASSERT_TRUE(ui::selectMenu(mainMenuBar, 64));
    EXPECT_EQ(checkedBottomItems(), std::vector<int>{64});
    EXPECT_EQ(g_bottomUnit, 3);
    // The text is padded to six characters, the length of "Switch", the other text checked here.
    EXPECT_STREQ(g_bottomUnitText, " %    ");
    // The selection is stored as the digit character '3', unlike the daisy-chain bytes, which hold
    // plain numbers.
    EXPECT_EQ(storedImage()[cfg::kBottomSelection], '3');
    EXPECT_STREQ(g_resetinternet, "RESETNO");

    ASSERT_TRUE(ui::selectMenu(mainMenuBar, 65));
    EXPECT_EQ(checkedBottomItems(), std::vector<int>{65});
    EXPECT_STREQ(g_bottomUnitText, "Switch");
    // Both selections together have sent nothing: the bottom line is a matter for the program, not
    // the indicator.
    EXPECT_TRUE(krt->written().empty());
}

// ---- unit change ----

TEST_F(Krt581, UnitMenuSendsTheCodeAndRedrawsFromTheReadBack)
{
    attach();
    // Gives the meter maximum checked below: 10.0 times the mH2O factor 10.19716 is 101.9716.
    g_higherPrRange = 10.0;
    g_uomSelected = 1;
    redrawKrt581Panel();

    ASSERT_TRUE(ui::selectMenu(mainMenuBar, 57));
    // The set line must be followed by a query, because the program shows the unit the indicator
    // reports and not the one that was asked for.
    EXPECT_EQ(newLinesOf("IU"), (std::vector<std::string>{"#IU1=13:", "#IU1?:"}));
    EXPECT_EQ(krt->units[0].settings.unitCode, 13);
    EXPECT_EQ(g_uomSelected, 13);
    EXPECT_EQ(ui::textValue(mainPanel, 22), "mH2O");
    // Label 16 showed "bar" before the change, so an empty text proves that the old unit was
    // cleared.
    EXPECT_EQ(ui::textValue(mainPanel, 16), "");
    EXPECT_EQ(checkedItems(kFirstUnitItem, kLastUnitItem), std::vector<int>{57});
    EXPECT_DOUBLE_EQ(ui::maximum(mainPanel, control(mainrole::maxMeter)), 101.9716);
    EXPECT_EQ(ui::precision(mainPanel, control(mainrole::minMeter)), topLineDecPlaces);
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_TRUE(popups::takeShown().empty());
}

TEST_F(Krt581, FailedUnitReadBackKeepsTheOldUnitShown)
{
    attach();
    g_uomSelected = 1;
    redrawKrt581Panel();
    krt->setFaults(sim::Faults{.silent = true});
    // Without an answer the call returns 1, raises no popup and lets the timers run again. Being
    // offline also returns 1, but is told to the user.
    EXPECT_EQ(setkrtunits("16"), 1);
    EXPECT_EQ(ui::textValue(mainPanel, 16), "bar");
    EXPECT_EQ(g_conversionFactor, 1.0);
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_TRUE(popups::takeShown().empty());

    unitOnline = 0;
    // Drops what the silent attempt sent, so the last check covers the offline call alone.
    newLines();
    EXPECT_EQ(setkrtunits("16"), 1);
    expectOnePopup("setUnits", "Unit not ONLINE");
    EXPECT_TRUE(newLines().empty());
}

// ---- configuration ----

class Krt581Config : public Krt581 {
protected:
    void SetUp() override
    {
        // The order matters: the base set-up comes first, and the indicator and blank image must
        // be in place before the panel is loaded and filled.
        Krt581::SetUp();
        attach();
        openPanel();
    }

    // The panel as filled from an indicator with every function off and
    // the logging settings in use.
    static void openPanel()
    {
        unit_handle = ui::loadPanel(mainPanel, kConfigPanel);
        // A fatal failure during set-up makes GoogleTest skip the test body, so no test goes on
        // with a bad panel handle.
        ASSERT_GT(unit_handle, 0);
    }

    // Used to enter a value without pressing anything; where a test wants the reaction of the
    // control itself, it calls ui::commit afterwards.
    static void set(int control, double value) { ui::setValue(unit_handle, control, value); }
    // Calls the callback directly to get its result: 0 when the update went through or nothing had
    // changed, 1 when it was refused or failed.
    static int ok() { return updatekrtConfig(unit_handle, kOkButton, ui::kEventCommit, 0, 0); }

    // The "SF" set lines sent since the last look.
    std::vector<std::string> settingsSent()
    {
        std::vector<std::string> sets;
        for (const std::string& line : newLinesOf("SF")) {
            // Going online again sends "SF" queries as well; only set lines contain '=', so
            // "#SF02=1:" is kept and "#SF15?:" is not.
            if (line.find('=') != std::string::npos) {
                sets.push_back(line);
            }
        }
        return sets;
    }
};

TEST_F(Krt581Config, NothingChangedSendsAndShowsNothing)
{
    EXPECT_EQ(ok(), 0);
    EXPECT_TRUE(krt->written().empty());
    EXPECT_TRUE(popups::takeShown().empty());
}

TEST_F(Krt581Config, ChangedFunctionIsSentCheckedAndNotSentAgain)
{
    set(kPeakRing, 1);
    EXPECT_EQ(ok(), 0);
    const std::vector<std::string> lines = newLines();
    // Must stop the test when it fails, since the next lines index the vector. More lines may
    // follow the first two, from going online again.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#SF02=1:");
    // After the set line the program asks for the error code, which decides whether the setting
    // counts as accepted.
    EXPECT_EQ(lines[1], "#RE?:");
    EXPECT_EQ(krt->units[0].settings.functions[2], "1");
    expectOnePopup("New configuration", "Done");
    // Online again: the settings read back and the front panel redrawn.
    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(g_krt581SympeakStatus, 1);
    EXPECT_EQ(imageOf(31), "krt581peak.bmp");
    EXPECT_EQ(ui::textValue(mainPanel, 16), "bar");
    EXPECT_EQ(checkedItems(kFirstUnitItem, kLastUnitItem), std::vector<int>{51});

    set(kSwitchRing, 1);
    EXPECT_EQ(ok(), 0);
    // The peak setting is missing here because the first OK already brought its remembered value
    // in line with the ring.
    EXPECT_EQ(settingsSent(), std::vector<std::string>{"#SF06=1:"});
    popups::takeShown();
    EXPECT_EQ(ok(), 0);
    EXPECT_TRUE(settingsSent().empty());
    EXPECT_TRUE(popups::takeShown().empty());
}

TEST_F(Krt581Config, OutputValueFollowsTheSetValueOutput)
{
    struct Case {
        int value;
        std::string line;
    };
    for (const Case& c : {Case{5, "#SF13=05:"}, Case{150, "#SF13=150:"}}) {
        SCOPED_TRACE(c.value);
        // Puts the remembered state back to 0, so the second case again counts as a change and
        // sends "#SF00=2:" too.
        krt581voutstatusC = 0;
        set(kVoutRing, 2);
        set(kOutputValue, c.value);
        EXPECT_EQ(ok(), 0);
        // The output value goes out after the function that needs it and is padded to two digits:
        // 5 becomes "05", while 150 stays as it is.
        EXPECT_EQ(settingsSent(), (std::vector<std::string>{"#SF00=2:", c.line}));
        EXPECT_EQ(krt581voutstatusC, 2);
        popups::takeShown();
    }

    // The ring still stands at 2 and the remembered state is 0, so there is a change to send; this
    // flag alone keeps it back, and OK still returns 0.
    krt581isa_is = 1;
    krt581voutstatusC = 0;
    EXPECT_EQ(ok(), 0);
    EXPECT_TRUE(settingsSent().empty());

    // The output value can be edited only while the ring stands at 2; at 1 the same callback dims
    // it.
    ASSERT_TRUE(ui::commit(unit_handle, kVoutRing));
    EXPECT_FALSE(ui::dimmed(unit_handle, kOutputValue));
    set(kVoutRing, 1);
    ASSERT_TRUE(ui::commit(unit_handle, kVoutRing));
    EXPECT_TRUE(ui::dimmed(unit_handle, kOutputValue));
}

TEST_F(Krt581Config, AlarmLimitsAreCheckedAndSentWithTheAlarmFunction)
{
    // Whole limits as filled: no alarm line.
    set(kAlarmRing, 1);
    // The remembered states are set equal to the panel values, so that OK finds no difference.
    krt581alarmstatusC = 1;
    set(kLowAlarm, 20.0);
    set(kHighAlarm, 80.0);
    krtloweralarm = 20;
    krthighalarm = 80;
    EXPECT_EQ(ok(), 0);
    EXPECT_TRUE(krt->written().empty());

    // A fractional limit differs from its whole copy at every OK.
    set(kLowAlarm, 20.5);
    // Two presses show that the lines go out again: the whole-number copy cannot hold 20.5, so the
    // comparison never comes out equal.
    for (int press = 0; press < 2; ++press) {
        EXPECT_EQ(ok(), 0);
        // The order is fixed: the alarm function, then the high limit, then the low one, with one
        // decimal each.
        EXPECT_EQ(settingsSent(), (std::vector<std::string>{"#SF03=1:", "#SF16=80.0:", "#SF15=20.5:"}));
        popups::takeShown();
    }
    EXPECT_EQ(krt->units[0].settings.functions[15], "20.5");

    struct Limits {
        double low;
        double high;
    };
    // One case for each reason to refuse: low below zero, high below zero, and low above high. The
    // check comes before any sending.
    for (const Limits& bad : {Limits{-1.0, 50.0}, Limits{10.0, -0.5}, Limits{60.0, 40.0}}) {
        SCOPED_TRACE(bad.low);
        set(kLowAlarm, bad.low);
        set(kHighAlarm, bad.high);
        EXPECT_EQ(ok(), 1);
        expectOnePopup("Update Configuration", "Invalid alarm limits  ");
        EXPECT_TRUE(settingsSent().empty());
    }
    set(kLowAlarm, 50.0);
    set(kHighAlarm, 50.0);
    // Equal limits are accepted, as low is refused only when it is above high.
    EXPECT_EQ(ok(), 0);
    EXPECT_EQ(settingsSent().size(), 3u);
}

TEST_F(Krt581Config, RefusedSettingStopsTheUpdateAndIsSentAgain)
{
    // The simulator reports this code to the error query, so the first setting sent counts as
    // refused.
    krt->units[0].settings.errorCode = "0010";
    set(kPeakRing, 1);
    set(kSwitchRing, 1);
    EXPECT_EQ(ok(), 1);
    expectOnePopup("Update Configuration", "Failed ");
    // The switch change was waiting too, but the update stops at the first refusal and its line is
    // not sent.
    EXPECT_EQ(settingsSent(), std::vector<std::string>{"#SF02=1:"});
    // The remembered state changes only after success, so the next OK finds the same difference
    // and sends the setting again.
    EXPECT_EQ(krt581peakstatusC, 0);

    // A lost error read is no success either.
    krt->units[0].settings.errorCode = "0000";
    krt->setFaults(sim::Faults{.silent = true});
    EXPECT_EQ(ok(), 1);
    expectOnePopup("Update Configuration", "Failed ");
    EXPECT_EQ(krt581peakstatusC, 0);
}

TEST_F(Krt581Config, LoggingSettingsAreCheckedAndStored)
{
    set(kInterval, 2);
    set(kIntervalUnit, 2);  // 2 hours
    set(kLeakDuration, 90);
    set(kLeakUnit, 1);  // 90 minutes
    // The comparison has to bring both values to one unit: 2 hours are 120 minutes, more than the
    // 90 of the leak duration, although 2 is less than 90 as entered.
    EXPECT_EQ(ok(), 1);
    expectOnePopup("New configuration", "Time interval is greater than leak duration ");
    EXPECT_EQ(g_event_time, 0);
    EXPECT_EQ(storedImage()[cfg::kLogIntervalUnit], ' ');

    set(kInterval, 30);
    set(kIntervalUnit, 1);  // 30 minutes
    set(kLeakDuration, 1);
    set(kLeakUnit, 2);  // 1 hour
    // Set to 1 beforehand, so the zero found later proves that OK cleared the byte.
    setCfgByte(cfg::kWritten, 1);
    writeConfigImage();
    EXPECT_EQ(ok(), 0);
    // These settings belong to the program, so the indicator is not told about them.
    EXPECT_TRUE(settingsSent().empty());
    const std::string image = storedImage();
    // cfgInt32 is read after storedImage on purpose, which has refilled the buffer. The amounts
    // are stored as numbers and the units as digit characters.
    EXPECT_EQ(cfgInt32(cfg::kLogInterval), 30);
    EXPECT_EQ(image[cfg::kLogIntervalUnit], '1');
    EXPECT_EQ(cfgInt32(cfg::kLeakDuration), 1);
    EXPECT_EQ(image[cfg::kLeakDurationUnit], '2');
    EXPECT_EQ(image[cfg::kWritten], '\0');
    EXPECT_EQ(g_event_time, 30);
    EXPECT_EQ(g_leak_unit, 2);
    expectOnePopup("New configuration", "Done");
}

// ---- daisy chain ----

class DaisyChain : public Krt581 {
protected:
    static std::vector<std::vector<std::string>> listed() { return ui::cells(krtselDaisyNoPanel, kUnitTable); }
    static std::string modeText() { return ui::textValue(mainPanel, control(mainrole::modeText)); }
    static void scan() { selectKRTtoTalkTo(mainMenuBar, 90, mainPanel); }

    static void choose(int row)
    {
        // The cell comes first, because Select acts on the active row. Rows count from 1, so on a
        // freshly scanned chain row 2 is the unit at address 1.
        ui::setActiveCell(krtselDaisyNoPanel, kUnitTable, ui::TableCell{row, 1});
        ui::commit(krtselDaisyNoPanel, kSelectButton);
    }
};

TEST_F(DaisyChain, ScanListsTheUnitsUpToTheFirstSilentAddress)
{
    attach(4);
    // Moving the last two units to 3 and 4 leaves address 2 without an answer; the scan ends there
    // and lists two of the four units.
    krt->units[2].settings.address = 3;
    krt->units[3].settings.address = 4;
    g_krt581daisyDestAdd = 1;
    scan();
    ASSERT_TRUE(ui::panelExists(krtselDaisyNoPanel));
    EXPECT_TRUE(ui::panelVisible(krtselDaisyNoPanel));
    EXPECT_EQ(listed(), (std::vector<std::vector<std::string>>{{"5814700", "00"}, {"5814701", "01"}}));
    EXPECT_NE(ui::cellBackground(krtselDaisyNoPanel, kUnitTable, 1, 1), kGreen);
    // Address 1 is in force, so row 2 is marked across both columns.
    EXPECT_EQ(ui::cellBackground(krtselDaisyNoPanel, kUnitTable, 2, 1), kGreen);
    EXPECT_EQ(ui::cellBackground(krtselDaisyNoPanel, kUnitTable, 2, 2), kGreen);
    // The scan talks to several addresses, yet the one in force must be the same afterwards.
    EXPECT_EQ(g_krt581daisyDestAdd, 1);
    EXPECT_EQ(g_doingDaisy, 1);
    // The read offset goes with the mode, 4 in a chain and 0 for a single indicator, and must
    // change together with g_doingDaisy.
    EXPECT_EQ(g_krtReadOffset, 4);
    EXPECT_EQ(modeText(), "Daisy Chain");
    EXPECT_TRUE(ui::timersSuspended());

    // Leaving without a choice keeps the chain on in memory only.
    ASSERT_TRUE(ui::commit(krtselDaisyNoPanel, 4));
    EXPECT_FALSE(ui::panelExists(krtselDaisyNoPanel));
    EXPECT_EQ(krtselDaisyNoPanelOpen, 0);
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_EQ(storedImage()[cfg::kDaisyOn], ' ');
}

TEST_F(DaisyChain, NoUnitRestoresSingleUnitOperation)
{
    attach(1);
    krt->setFaults(sim::Faults{.silent = true});
    scan();
    expectOnePopup("KRT581 Daisy chain ", "No units found in chain\n Please check hardware");
    EXPECT_FALSE(ui::panelExists(krtselDaisyNoPanel));
    EXPECT_EQ(krtselDaisyNoPanelOpen, 0);
    // An empty scan must undo all it switched on: mode flag, read offset, mode text and suspended
    // timers.
    EXPECT_EQ(g_doingDaisy, 0);
    EXPECT_EQ(g_krtReadOffset, 0);
    EXPECT_EQ(modeText(), "Normal");
    EXPECT_FALSE(ui::timersSuspended());
}

TEST_F(DaisyChain, ChosenUnitIsReadShownAndStored)
{
    attach(3);
    sim::Krt581Unit& second = krt->units[1];
    second.selectUnit(16);
    second.settings.functions[3] = "1";  // alarm function on
    second.settings.functions[5] = "1";  // key lock
    scan();
    ASSERT_EQ(listed().size(), 3u);
    // Drops the scan's lines, so that front() below is the first line caused by the choice.
    newLines();

    choose(2);
    EXPECT_EQ(g_krt581daisyDestAdd, 1);
    const std::vector<std::string> lines = newLines();
    ASSERT_FALSE(lines.empty());
    // The "01" after the star is the address of the chosen unit. The error query comes first and
    // shows whether the unit answers.
    EXPECT_EQ(lines.front(), "*0122RE?:");
    int alarmReads = 0;
    for (const std::string& line : lines) {
        // The alarm limits are counted wherever they appear, so the order of the other reads is
        // left free.
        alarmReads += line == "*0122SF15?:" || line == "*0122SF16?:" ? 1 : 0;
    }
    EXPECT_EQ(alarmReads, 2);
    EXPECT_STREQ(g_pmUnitNumber, "5814701");
    EXPECT_EQ(ui::textValue(mainPanel, 17), "psi");
    EXPECT_EQ(imageOf(27), "krt581lock.bmp");
    EXPECT_EQ(checkedItems(kFirstUnitItem, kLastUnitItem), std::vector<int>{58});
    const std::string image = storedImage();
    // Flag and address are stored as the numbers 1 and 1, not as the character '1'.
    EXPECT_EQ(image[cfg::kDaisyOn], 1);
    EXPECT_EQ(image[cfg::kDaisyAddress], 1);
    EXPECT_EQ(image[cfg::kWritten], 0);
    EXPECT_FALSE(ui::panelExists(krtselDaisyNoPanel));
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_EQ(modeText(), "Daisy Chain");

    // Back to the unit at address 0: its address is stored as the number 0.
    scan();
    choose(1);
    EXPECT_EQ(g_krt581daisyDestAdd, 0);
    EXPECT_EQ(storedImage()[cfg::kDaisyAddress], 0);
}

TEST_F(DaisyChain, UnitInForceAndFailedReadKeepThePanelOpen)
{
    attach(2);
    scan();
    newLines();
    choose(1);
    EXPECT_TRUE(newLines().empty());
    EXPECT_TRUE(ui::panelExists(krtselDaisyNoPanel));
    // Choosing the unit already in force reads nothing and lets the timers run, even though the
    // panel stays open.
    EXPECT_FALSE(ui::timersSuspended());

    krt->setFaults(sim::Faults{.silent = true});
    // Lit by hand, so that the 0 checked below proves the failed read turned it off.
    ui::setValue(mainPanel, control(mainrole::onlineLed), 1);
    choose(2);
    expectOnePopup("Set new Address", "Failed");
    // The new address is given up after the failed read, and the unit in force before stays
    // selected.
    EXPECT_EQ(g_krt581daisyDestAdd, 0);
    EXPECT_EQ(ui::numericValue(mainPanel, control(mainrole::onlineLed)), 0.0);
    EXPECT_FALSE(events::busy());
    EXPECT_TRUE(ui::panelExists(krtselDaisyNoPanel));
    // Unlike the choice of the unit in force, a failed read leaves the timers suspended.
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_EQ(storedImage()[cfg::kDaisyOn], ' ');
}

TEST_F(DaisyChain, AutoAddressingNumbersTheChainFromZero)
{
    attach(3);
    for (int i = 0; i < 3; ++i) {
        // Starting from 40, 41 and 42 makes the renumbering to 0, 1 and 2 visible.
        krt->units[static_cast<std::size_t>(i)].settings.address = 40 + i;
    }
    setKRTDaisyAdddress(mainMenuBar, 91, mainPanel);
    const auto asked = popups::takeShown();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].request.title, "KRT581 Daisy Chain Address");
    EXPECT_EQ(asked[0].request.text, "Start Auto Address starting from 00");
    EXPECT_EQ(asked[0].request.preset, popups::Preset::No) << "Enter alone keeps the addresses";
    EXPECT_TRUE(newLines().empty());
    EXPECT_EQ(krt->units[0].settings.address, 40);

    // Answer 1 is the yes; the first call had nothing queued and so took the preset No.
    answers->push(popups::Answer{1, {}});
    setKRTDaisyAdddress(mainMenuBar, 91, mainPanel);
    // One unaddressed command is enough: the chain numbers itself onwards from 00, so the third
    // unit ends at 2.
    EXPECT_EQ(newLines(), std::vector<std::string>{"#AA=00:"});
    EXPECT_EQ(krt->units[2].settings.address, 2);
    EXPECT_FALSE(ui::timersSuspended());
}

TEST_F(DaisyChain, StopReturnsToSingleUnitOperation)
{
    attach(2);
    // Offline, so stopping has no indicator to read again and written() stays empty to the end.
    unitOnline = 0;
    g_doingDaisy = 1;
    g_krtReadOffset = 4;
    setCfgByte(cfg::kDaisyOn, 1);
    setCfgByte(cfg::kDaisyAddress, 1);
    writeConfigImage();

    abortdaisychain(mainMenuBar, 92, mainPanel);
    const auto declined = popups::takeShown();
    // Two popups, the question and then the notice that nothing was done; the chain stays on.
    ASSERT_EQ(declined.size(), 2u);
    EXPECT_EQ(declined[1].request.text, "Operation not executed");
    EXPECT_EQ(g_doingDaisy, 1);

    answers->push(popups::Answer{1, {}});
    abortdaisychain(mainMenuBar, 92, mainPanel);
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.text, "Stop Daisy Chain?");
    EXPECT_EQ(shown[1].request.title, "Stop Daisy Operation");
    EXPECT_EQ(shown[1].request.text, "Operation executed\n Operating in single mode");
    EXPECT_EQ(g_doingDaisy, 0);
    EXPECT_EQ(g_krtReadOffset, 0);
    EXPECT_EQ(modeText(), "Normal");
    const std::string image = storedImage();
    EXPECT_EQ(image[cfg::kDaisyOn], 0);
    // Only the flag is cleared; the stored address stays at 1.
    EXPECT_EQ(image[cfg::kDaisyAddress], 1);
    EXPECT_TRUE(krt->written().empty());
}

}  // namespace
