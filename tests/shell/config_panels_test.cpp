/*
 * Drives the configuration panels as a user would and checks what reaches the instrument, the
 * settings in memory and the stored configuration image. A test attaches a simulated instrument,
 * opens a panel from the menu, sets its controls and commits a button; the panel code then sends
 * requests, changes settings or raises popups. The checks read these back through newRequests,
 * popupsShown and storedImage. The tests rely on newRequests and popupsShown to give what came
 * since their last call, so leaving out a call lets older entries show up in the next result.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "morvetin/shell/instrument_config.h"
#include "platform/format.h"
#include "sim/almo.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/shell/config_fixture.h"

namespace {

using configtest::ShownPopup;

// Menu items of the configuration commands.
constexpr int kRx3ConfigurationItem = 31;
constexpr int kConfigurationItem = 29;  // VLM, ALMO and KRT581 bars
constexpr int kUserUnitsItem = 88;
// The menu entry that carries the name of the first user unit; choosing it selects unit 12.
constexpr int kUnit1Item = 63;
constexpr int kHistoryItem = 34;

// The main panel's buttons of the VLM and ALMO.
constexpr int kResetMaxMinButton = 9;
constexpr int kTareButton = 10;

// Psi in one bar. The ALMO tests choose psi as the display unit and use this to work out the panel
// value for a limit held in bar.
constexpr double kPsi = 14.50377;

// The text, value and ring helpers read from unit_handle, so they speak of the configuration panel
// opened last and are of use while it is open.
class ConfigPanels : public configtest::ConfigTest {
protected:
    static std::string text(int control) { return ui::textValue(unit_handle, control); }
    static double value(int control) { return ui::numericValue(unit_handle, control); }
    static int ring(int control) { return ui::ringIndex(unit_handle, control); }

    // Joins four bytes of the stored image, lowest first, into a float. The loop starts at the
    // highest byte and shifts it up: 00 00 80 3F gives 0x3F800000, which is 1.0. The cast to an
    // unsigned byte keeps a byte such as 0x80 from being sign-extended and setting the bits above
    // it.
    static float storedFloat(int offset)
    {
        const std::string image = storedImage();
        std::uint32_t bits = 0;
        for (int i = 3; i >= 0; --i) {
            bits = (bits << 8) | static_cast<std::uint8_t>(image[static_cast<std::size_t>(offset + i)]);
        }
        return std::bit_cast<float>(bits);
    }
};

// ---- the instrument configuration panel ----

TEST_F(ConfigPanels, Rx3FamilyPanelsShowWhatTheInstrumentReportsAndLeaveTheScanRunning)
{
    // The instrument is a shared pointer because the test goes on changing its state after attach
    // has been given it.
    struct Case {
        const char* name;
        int family;
        std::shared_ptr<sim::SimInstrument> instrument;
        int panel;
        const char* title;
        const char* serialLabel;
        const char* modulePort;
        const char* moduleSerial;  // of the module serial number reported below
        const char* language;
    };
    // Both instruments report the same module serial number, but the IS panel shows its last four
    // characters, -007. The trailing space in "English " belongs to the text expected from the RX3
    // Pro panel.
    const Case cases[] = {
        {"RX3PRO", 1, std::make_shared<sim::Rx3Pro>(), 50, "RX3 Pro Unit Configuration", "RX3 Pro S/N.:", "P1 ",
         "PM25-0815-007", "English "},
        {"RX3 IS", 8, std::make_shared<sim::Rx3Is>(), 30, "RX3/IS Configuration", "RX3/IS S/No:", "IPM", "-007",
         "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // UI and program state are made fresh for each row, before attach, so that the second
        // panel cannot show anything left by the first.
        ui::reset();
        resetAllProgramState();
        attach(c.family, c.instrument);
        // The code 253 reads as 25 times ten to the power of -3, the 0.025 % FS expected in
        // control 13.
        c.instrument->state.accuracyCode = "253";
        c.instrument->state.resolution = 6;
        c.instrument->state.moduleSerial = "PM25-0815-007";

        ui::selectMenu(mainMenuBar, kRx3ConfigurationItem);

        ASSERT_EQ(ui::panelResource(unit_handle), c.panel);
        EXPECT_TRUE(ui::panelIsPopup(unit_handle));
        EXPECT_EQ(ui::panelTitle(unit_handle), c.title);
        // Compares as many characters as the serial number has, so padding behind it is allowed.
        EXPECT_EQ(text(3).substr(0, c.instrument->state.serialNumber.size()), c.instrument->state.serialNumber);
        EXPECT_EQ(ui::label(unit_handle, 3), c.serialLabel);
        EXPECT_EQ(text(4), c.modulePort);
        EXPECT_EQ(text(11), c.moduleSerial);
        EXPECT_EQ(text(13), "0.025 % FS");
        EXPECT_EQ(text(16), c.language);
        EXPECT_EQ(text(7), "Normal");
        EXPECT_FALSE(ui::timersSuspended());

        ui::commit(unit_handle, 2);
        EXPECT_FALSE(ui::panelExists(unit_handle));
        EXPECT_TRUE(popupsShown().empty());
    }
}

TEST_F(ConfigPanels, AlmoPanelShowsTheStoredSettingsInTheDisplayUnitWhileTheScanWaits)
{
    const auto almo = std::make_shared<sim::Almo>();
    attach(7, almo);
    g_uomSelected = 4;  // psi

    ui::selectMenu(mainMenuBar, kConfigurationItem);

    ASSERT_EQ(ui::panelResource(unit_handle), 26);
    EXPECT_EQ(ui::panelTitle(unit_handle), "ALMO Configuration");
    // The instrument's 2 bar are shown in psi: 2 x 14.50377 = 29.00754. The alarm controls reach 5
    // % further, to about -30.458 and 30.458 psi, so a limit slightly beyond full scale can still
    // be entered.
    EXPECT_EQ(text(7), textfmt::real(2.0 * kPsi));
    EXPECT_EQ(text(8), textfmt::real(g_overLoadPr * kPsi, 2));
    EXPECT_EQ(text(9), "Normal");
    EXPECT_DOUBLE_EQ(value(25), 0.025);
    EXPECT_DOUBLE_EQ(ui::minimum(unit_handle, 10), -2.0 * kPsi * 1.05);
    EXPECT_DOUBLE_EQ(ui::maximum(unit_handle, 11), 2.0 * kPsi * 1.05);
    EXPECT_FALSE(ui::dimmed(unit_handle, 12));
    // Opening this panel suspends the timers and closing it has to resume them; otherwise the scan
    // would stay stopped after the panel has gone.
    EXPECT_TRUE(ui::timersSuspended());

    ui::commit(unit_handle, 2);
    EXPECT_FALSE(ui::panelExists(unit_handle));
    EXPECT_FALSE(ui::timersSuspended());
}

TEST_F(ConfigPanels, Krt581PanelShowsAndRemembersTheIndicatorsFunctions)
{
    attach(9, std::make_shared<sim::Rx3Pro>());  // nothing is sent to a KRT581 here
    struct Case {
        const char* name;
        std::int32_t isVariant;
        std::int32_t voltageOutput;
        const char* model;
        bool outputValueDimmed;
        const char* accuracyCode;
        double accuracy;
    };
    // In these cases the output value in control 28 can be used with voltageOutput 2 on the plain
    // KRT581 alone; output 1 and the IS variant dim it.
    const Case cases[] = {
        {"set-value output", 0, 2, "KRT581", false, "253", 0.025},
        {"output on", 0, 1, "KRT581", true, "508", 0.05},  // exponent limited to 5: 0.0005 is too fine
        {"IS variant", 1, 2, "KRT581IS", true, "253", 0.025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        krt581isa_is = c.isVariant;
        g_i_type = 9;
        g_krt581SymvoutStatus = c.voltageOutput;
        // A marker that no case has as its voltageOutput. It must still be 7 after the IS
        // variant's panel opens, which shows that the output status is not taken over there, and
        // must be replaced for the plain model.
        krt581voutstatusC = 7;
        g_krt581lowAlarm = 12.7;
        g_krt581SympeakStatus = 1;
        // Four bytes take the terminator along with the three digits.
        std::memcpy(g_unitAccuracy, c.accuracyCode, 4);

        ui::selectMenu(mainMenuBar, kConfigurationItem);

        ASSERT_EQ(ui::panelResource(unit_handle), 16);
        EXPECT_EQ(text(5), c.model);
        EXPECT_EQ(ui::dimmed(unit_handle, 28), c.outputValueDimmed);
        EXPECT_EQ(ui::dimmed(unit_handle, 27), c.isVariant == 1);
        EXPECT_EQ(krt581voutstatusC, c.isVariant == 1 ? 7 : c.voltageOutput);
        EXPECT_DOUBLE_EQ(value(10), 12.7);
        // The panel shows 12.7 in full, while krtloweralarm gets the whole part, cut to 12 and not
        // rounded to 13.
        EXPECT_EQ(krtloweralarm, 12);
        EXPECT_EQ(ring(25), 1);
        EXPECT_EQ(krt581peakstatusC, 1);
        EXPECT_DOUBLE_EQ(value(22), c.accuracy);
        // Closed through ui::close and not by one of the panel's buttons; the timers have to
        // resume in that case too.
        ui::close(unit_handle);
        EXPECT_FALSE(ui::timersSuspended());
    }
}

TEST_F(ConfigPanels, NoPanelOfflineOrWhenTheInstrumentIsSilent)
{
    const auto almo = std::make_shared<sim::Almo>();
    attach(7, almo);
    // Being offline and being silent are separate failures with separate popups. Here the command
    // is turned away with the timers still running; the silent instrument further down counts as
    // online, and its fault comes to light as a communication error.
    unitOnline = 0;
    ui::selectMenu(mainMenuBar, kConfigurationItem);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Instrument", "Unit not ONLINE"}}));
    EXPECT_FALSE(ui::timersSuspended());

    unitOnline = 1;
    almo->setFaults(sim::Faults{.silent = true});
    ui::selectMenu(mainMenuBar, kConfigurationItem);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"RS232 Comms.", "No communication"}}));
    EXPECT_FALSE(ui::panelExists(unit_handle));
    EXPECT_TRUE(ui::timersSuspended());
}

// ---- the VLM configuration ----

TEST_F(ConfigPanels, VlmUpdateSendsEachSettingInItsOwnCheckedPacketAndTheBaudRateIsStored)
{
    const auto vlm = std::make_shared<sim::Vlm>();
    attach(2, vlm);
    ui::selectMenu(mainMenuBar, kConfigurationItem);
    ASSERT_EQ(ui::panelResource(unit_handle), 19);
    EXPECT_EQ(text(3).substr(0, 13), "VLM2-00004711");
    EXPECT_EQ(text(25).substr(0, 12), "VLM V3.02.01");
    EXPECT_DOUBLE_EQ(value(11), 20.0);
    EXPECT_EQ(ring(26), 3);  // 9600
    EXPECT_EQ(ring(27), 0);  // 1 stop bit
    EXPECT_FALSE(ui::timersSuspended());
    // Drops the requests made while the panel opened, so that the list taken after the update
    // holds the update alone.
    newRequests(*vlm);

    // Ring controls take an index and not the value itself: index 2 of control 12 becomes
    // resolution 7, and index 4 of control 26 becomes 19200 baud. Controls 17, 21, 10 and 11 take
    // the numbers as they are.
    ui::setRingIndex(unit_handle, 19, 4);
    ui::setRingIndex(unit_handle, 12, 2);
    ui::setRingIndex(unit_handle, 16, 1);
    ui::setValue(unit_handle, 17, 45);
    ui::setRingIndex(unit_handle, 18, 0);
    ui::setValue(unit_handle, 21, 120);
    ui::setRingIndex(unit_handle, 22, 1);
    ui::setValue(unit_handle, 10, -0.5);
    ui::setValue(unit_handle, 11, 15.25);
    ui::setRingIndex(unit_handle, 26, 4);  // 19200
    ui::commit(unit_handle, 23);

    const auto sent = newRequests(*vlm);
    // One letter per packet, in the order sent. V follows B because the baud rate changes; in the
    // test below, an update that leaves the rate alone ends at B.
    EXPECT_EQ(letters(sent), "KSAXHBV");
    ASSERT_EQ(sent.size(), 7u);
    // The digits from controls 16, 18 and 22 go as they are, while the numbers between them are
    // three characters written as hex codes: 45 is padded to " 45" and becomes 20 34 35, and 120
    // becomes 31 32 30.
    EXPECT_EQ(dataOf(sent[3]), "1" "203435" "0" "313230" "1");
    EXPECT_EQ(dataOf(sent[4]).substr(0, 16), "202D302E35303030");  // " -0.5000"
    EXPECT_EQ(vlm->settings.adcSamples, 4);
    EXPECT_EQ(vlm->state.resolution, 7);
    EXPECT_EQ(vlm->state.eventTime, 45);
    EXPECT_EQ(vlm->state.leakDuration, 120);
    EXPECT_DOUBLE_EQ(vlm->settings.highAlarm, 15.25);
    EXPECT_EQ(vlm->settings.baudIndex, 4);
    // The new rate has to arrive in the instrument, in baudrate, in the open port and in the
    // stored image. If instrument and port disagreed the link would be lost, and without the
    // stored index the next start would come up with the old rate.
    EXPECT_EQ(baudrate, 19200);
    EXPECT_EQ(serial::settings(comsport)->baud, 19200);
    EXPECT_EQ(storedImage()[cfg::kBaudIndex], 4);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"New configuration", "Done"}}));
    EXPECT_TRUE(ui::panelExists(unit_handle));
}

TEST_F(ConfigPanels, VlmUpdateStopsAtTheFirstRefusal)
{
    struct Case {
        const char* name;
        double lowAlarm;
        double highAlarm;
        std::string alarmAnswer;
        const char* sentLetters;
        ShownPopup popup;
        double userUnitFactor = -1.0;  // above -1: a user unit with this factor is in use
    };
    // The letters show how far an update got. The alarm limits are checked after K, S, A and X
    // have gone out, so those settings have been sent even when the limits are refused. The answer
    // 02 is reported digit by digit, low 0 and high 2, while 10 is reported as not calibrated.
    const Case cases[] = {
        {"alarms equal", 5.0, 5.0, "00", "KSAX", {"Low Alarm Limit", "Lower alarm equal or greater than high Alarm limit"}},
        {"high alarm beyond the range", -1.0, 21.5, "00", "KSAX", {"High Alarm Limit", "Greater than 5%(FS)"}},
        {"high limit refused", -1.0, 10.0, "02", "KSAXH", {"Alarm Set", " FAILED \nError Code: low 0 : high2"}},
        {"not calibrated", -1.0, 10.0, "10", "KSAXH", {"Alarm Set", "Unit not calibrated"}},
        {"baud rate unchanged", -1.0, 10.0, "00", "KSAXHB", {"New configuration", "Done"}},
        // 0 / 0: no number is sent to the instrument.
        {"limits that are no number", 0.0, 0.0, "00", "KSAX", {"Alarm Set", "FAILED"}, 0.0},
    };
    const auto vlm = std::make_shared<sim::Vlm>();
    attach(2, vlm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::selectMenu(mainMenuBar, kConfigurationItem);
        newRequests(*vlm);
        vlm->settings.alarmAnswer = c.alarmAnswer;
        ui::setValue(unit_handle, 10, c.lowAlarm);
        ui::setValue(unit_handle, 11, c.highAlarm);
        // Set after the panel has been opened and filled, so that the update divides an entered 0
        // by a factor of 0 and gets no number. Nothing puts the unit back afterwards, so the case
        // that uses this has to stand last.
        if (c.userUnitFactor > -1.0) {
            g_uomSelected = kFirstUserUnit;
            unittextConv[kFirstUserUnit] = c.userUnitFactor;
        }

        ui::commit(unit_handle, 23);

        EXPECT_EQ(letters(newRequests(*vlm)), c.sentLetters);
        EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{c.popup});
        ui::commit(unit_handle, 2);
    }
    // This covers the case that ends in Done as well, since its baud rate did not change.
    EXPECT_EQ(storedImage(), initialImage);
}

TEST_F(ConfigPanels, TareResetAndHistoryOfTheVlm)
{
    const auto vlm = std::make_shared<sim::Vlm>();
    attach(2, vlm);
    // The one reading of 3.5 has to turn up as the tare, the maximum and the minimum: the reset
    // starts both extremes at the present reading and not at 0.
    vlm->state.reading = 3.5;
    ui::commit(mainPanel, kTareButton);
    EXPECT_DOUBLE_EQ(ui::numericValue(mainPanel, control(mainrole::tare)), 3.5);
    ui::commit(mainPanel, kResetMaxMinButton);
    EXPECT_DOUBLE_EQ(g_topMax, 3.5);
    EXPECT_DOUBLE_EQ(ui::numericValue(mainPanel, control(mainrole::minMeter)), 3.5);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Tare", "Done"}, {"Reset Max/min", "Done"}}));
    EXPECT_FALSE(ui::timersSuspended());

    // Day, month and two-digit year, with the terminator as the seventh byte; the panel writes
    // them out as 15:03:2024.
    std::memcpy(g_dateCaled, "150324", 7);
    ui::selectMenu(mainMenuBar, kHistoryItem);
    EXPECT_EQ(ui::textValue(historyP, 2), "15:03:2024");
    EXPECT_DOUBLE_EQ(ui::numericValue(historyP, 6), 1234.0);
    // Empties the list, so that the check below sees whether choosing the item again, with the
    // history panel still open, asks the instrument anew.
    newRequests(*vlm);
    ui::selectMenu(mainMenuBar, kHistoryItem);
    EXPECT_TRUE(newRequests(*vlm).empty());
    ui::commit(historyP, 4);
    EXPECT_EQ(historyPOpen, 0);
}

// ---- the ALMO configuration ----

TEST_F(ConfigPanels, AlmoOkStoresTheSettingsInBarInTheConfigurationImage)
{
    attach(7, std::make_shared<sim::Almo>());
    g_uomSelected = 4;
    ui::selectMenu(mainMenuBar, kConfigurationItem);
    // Taken before anything is entered, for the check below that the bytes in front of the low
    // alarm stay as they were.
    const std::string before = storedImage();

    // Entered in psi and stored in bar: -7.251885 becomes -0.5 and 14.50377 becomes 1.0.
    ui::setValue(unit_handle, 10, -kPsi / 2);
    ui::setValue(unit_handle, 11, kPsi);
    ui::setRingIndex(unit_handle, 12, 2);
    ui::setRingIndex(unit_handle, 18, 1);
    ui::setValue(unit_handle, 20, 10);
    ui::setRingIndex(unit_handle, 16, 1);
    ui::setValue(unit_handle, 17, 1);
    ui::setRingIndex(unit_handle, 19, 2);
    ui::commit(unit_handle, 30);

    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"New configuration", "Done"}}));
    EXPECT_FLOAT_EQ(storedFloat(cfg::kHighAlarm), 1.0f);
    EXPECT_FLOAT_EQ(storedFloat(cfg::kLowAlarm), -0.5f);
    EXPECT_DOUBLE_EQ(g_highAlarmLimit, 1.0);
    const std::string image = storedImage();
    // Resolution 7 comes from index 2 of control 12; the 1 behind it is the index of control 18.
    EXPECT_EQ(image.substr(cfg::kResolution, 2), "71");
    // Ten as four bytes, lowest first, then the unit digit from control 16. The literal is split
    // because \0 followed by 1 would be read as one octal escape, and the length of 5 keeps the
    // zeros in the string.
    EXPECT_EQ(image.substr(cfg::kLogInterval, 5), std::string("\x0a\0\0\0" "1", 5));
    EXPECT_EQ(image.substr(cfg::kLeakDuration, 5), std::string("\x01\0\0\0" "2", 5));
    EXPECT_EQ(image[cfg::kWritten], '\0');
    EXPECT_EQ(image.substr(0, cfg::kLowAlarm), before.substr(0, cfg::kLowAlarm));
    EXPECT_EQ(g_resolution, 7);
    // OK stores the settings but leaves the panel open, so the timers have to stay suspended as
    // well.
    EXPECT_TRUE(ui::panelExists(unit_handle));
    EXPECT_TRUE(ui::timersSuspended());
}

TEST_F(ConfigPanels, AlmoOkRefusesCrossedAlarmsAndIntervalsLongerThanTheLeakTest)
{
    struct Case {
        const char* name;
        double lowAlarm;
        int interval, intervalUnit, duration, durationUnit;
        ShownPopup popup;
    };
    // Units 0, 1 and 2 are seconds, minutes and hours, so both times must be brought to one unit
    // before they are compared. 2 h is 7200 s against 5400 s for 90 min and is refused, though 2
    // is less than 90; 10 min against 1 h is 600 s against 3600 s and passes. Equal lengths, 60 s
    // and 1 min, pass too.
    const Case cases[] = {
        {"alarms equal", 1.0, 10, 0, 60, 0, {"Low Alarm Limit", "Lower alarm equal or greater than high Alarm limit"}},
        {"2 h against 90 min", 0.0, 2, 2, 90, 1, {"New configuration", "Time interval is greater than leak duration "}},
        {"10 min against 1 h", 0.0, 10, 1, 1, 2, {"New configuration", "Done"}},
        {"60 s against 1 min", 0.0, 60, 0, 1, 1, {"New configuration", "Done"}},
    };
    attach(7, std::make_shared<sim::Almo>());
    ui::selectMenu(mainMenuBar, kConfigurationItem);
    // Changed after the panel was filled, so control 10 can show -0.25 only if the refusal puts
    // the limit in force back. The case with equal alarms has to come first, because an accepted
    // update replaces that limit.
    g_lowerAlarmLimit = -0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::setValue(unit_handle, 10, c.lowAlarm);
        ui::setValue(unit_handle, 11, 1.0);
        ui::setValue(unit_handle, 20, c.interval);
        ui::setRingIndex(unit_handle, 16, c.intervalUnit);
        ui::setValue(unit_handle, 17, c.duration);
        ui::setRingIndex(unit_handle, 19, c.durationUnit);
        // Read anew for each case, because the cases that end in Done may change the image.
        const std::string before = storedImage();

        ui::commit(unit_handle, 30);

        EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{c.popup});
        if (c.popup.text != "Done") {
            EXPECT_EQ(storedImage(), before);
        }
        if (c.lowAlarm == 1.0) {
            EXPECT_DOUBLE_EQ(value(10), -0.25);
        }
    }
}

// ---- user-defined units ----

TEST_F(ConfigPanels, AcceptedUserUnitsAreStoredNamedOnTheMenuAndChosen)
{
    attach(7, std::make_shared<sim::Almo>());
    ui::selectMenu(mainMenuBar, kUserUnitsItem);
    // A copy of the handle, as the check that the panel has closed still needs it.
    const int panel = user_units_panel;
    EXPECT_EQ(ui::textValue(panel, 9), "UNIT1 ");
    // Unit names take six characters: BAR is filled up with spaces, and inWCabc, entered below,
    // loses its last letter.
    ui::setText(panel, 9, "BAR");
    ui::setValue(panel, 4, 2.5);
    ui::setText(panel, 8, "inWCabc");
    ui::setValue(panel, 5, 401.0);

    ui::commit(panel, 6);

    EXPECT_TRUE(popupsShown().empty());
    EXPECT_FALSE(ui::panelExists(panel));
    EXPECT_STREQ(unittext[12], "BAR   ");
    EXPECT_STREQ(unittext[13], "inWCab");
    EXPECT_EQ(ui::menuName(mainMenuBar, kUnit1Item), "BAR   ");
    const std::string image = storedImage();
    EXPECT_EQ(image.substr(cfg::kUserUnitText, 12), "BAR   inWCab");
    // Read from the image in memory, while the names above were checked in the stored one. The
    // second factor lies 8 bytes further on because a factor takes eight hex digits.
    EXPECT_FLOAT_EQ(cfgHexFloat32(cfg::kUserUnitFactor), 2.5f);
    EXPECT_FLOAT_EQ(cfgHexFloat32(cfg::kUserUnitFactor + 8), 401.0f);
    EXPECT_EQ(image[cfg::kWritten], '\0');

    // Choosing the renamed entry shows that the new name and factor can be used at once, without a
    // new start.
    ui::selectMenu(mainMenuBar, kUnit1Item);
    EXPECT_EQ(g_uomSelected, 12);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 2.5);
    EXPECT_STREQ(g_topUnitText, "BAR   ");
}

TEST_F(ConfigPanels, UserUnitNamesInUseOrBlankAreRefusedWithAPopupEach)
{
    struct Case {
        const char* name1;
        const char* name2;
        std::vector<ShownPopup> popups;
    };
    const ShownPopup used1{"User-defined Unit 1", "Sorry, unit text already used"};
    const ShownPopup used2{"User-defined Unit 2", "Sorry, unit text already used"};
    // bar is refused although the test above accepts BAR, so upper and lower case count as
    // different. kPa given twice brings three popups, one for each name and then another for unit
    // 1. An empty second name is refused as blank, while PSIG beside it raises no popup.
    const Case cases[] = {
        {"bar", "PSIG", {used1}},
        {"kPa", "kPa", {used1, used2, used1}},
        {"PSIG", "", {{"User-defined Unit 2", "Sorry, cannot use blanks for unit text"}}},
    };
    attach(2, std::make_shared<sim::Vlm>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name1);
        ui::selectMenu(mainMenuBar, kUserUnitsItem);
        ui::setText(user_units_panel, 9, c.name1);
        ui::setText(user_units_panel, 8, c.name2);
        // A usable factor, so that the names alone cause the refusal. The check after the loop
        // that the factor is still 1.0 shows that it was not taken over either.
        ui::setValue(user_units_panel, 4, 3.0);
        ui::commit(user_units_panel, 6);
        EXPECT_EQ(popupsShown(), c.popups);
        // After a refusal the panel stays open for another try. Control 7 then closes it without
        // storing, as the comparison of the image at the end confirms.
        EXPECT_EQ(user_units_panel_open, 1);
        ui::commit(user_units_panel, 7);
        EXPECT_EQ(user_units_panel_open, 0);
    }
    EXPECT_STREQ(unittext[12], "UNIT1 ");
    EXPECT_DOUBLE_EQ(unittextConv[12], 1.0);
    EXPECT_EQ(storedImage(), initialImage);
}

TEST_F(ConfigPanels, UserUnitFactorsThatAreNoNumberAboveZeroAreRefused)
{
    struct Case {
        double factor1;
        double factor2;
        std::vector<ShownPopup> popups;
    };
    const ShownPopup zero1{"User-defined Unit 1", "Sorry, the units per bar must be a number above 0"};
    const ShownPopup zero2{"User-defined Unit 2", "Sorry, the units per bar must be a number above 0"};
    // A bad factor gets a popup of its own, unit 1 first, and the second factor is checked even
    // when the first has failed. A good factor beside a bad one is not kept: 2.0 must not reach
    // unittextConv or the stored image.
    const Case cases[] = {
        {0.0, 2.0, {zero1}},
        {2.0, 0.0, {zero2}},
        {0.0, 0.0, {zero1, zero2}},
    };
    attach(2, std::make_shared<sim::Vlm>());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor1 << ", " << c.factor2);
        ui::selectMenu(mainMenuBar, kUserUnitsItem);
        // Both names are free and not blank, so that the factors alone can be the reason for a
        // refusal.
        ui::setText(user_units_panel, 9, "PSIG");
        ui::setText(user_units_panel, 8, "inWC");
        ui::setValue(user_units_panel, 4, c.factor1);
        ui::setValue(user_units_panel, 5, c.factor2);
        ui::commit(user_units_panel, 6);
        EXPECT_EQ(popupsShown(), c.popups);
        EXPECT_EQ(user_units_panel_open, 1);
        ui::commit(user_units_panel, 7);
    }
    EXPECT_DOUBLE_EQ(unittextConv[12], 1.0);
    EXPECT_DOUBLE_EQ(unittextConv[13], 1.0);
    EXPECT_EQ(storedImage(), initialImage);
}

}  // namespace
