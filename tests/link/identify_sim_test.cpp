// The link against the simulated instruments of every family, in process on
// the test clock: identification, the letters each family's decoders read,
// and the attempt rules when the instrument misbehaves. The simulators are
// written apart from the link, so these tests catch the two reading the
// wire tables differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "link_fixture.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/files.h"
#include "sim/almo.h"
#include "sim/families.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"

namespace linktest {
namespace {

// How often `sequence` occurs in `data`.
int occurrences(const Bytes& data, const Bytes& sequence)
{
    int found = 0;
    // The search goes on one byte after each hit, so overlapping hits count too. When nothing more
    // is found the loop ends before the step, and the iterator does not run past the end.
    for (auto at = data.begin(); (at = std::search(at, data.end(), sequence.begin(), sequence.end())) != data.end();
         ++at) {
        ++found;
    }
    return found;
}

// A text line ends with this pair once, so its count is the number of lines sent.
const Bytes kLineEnd = {'\r', '\n'};

// Puts a simulated instrument on the test's port. The tests set the instrument's state, run
// sendAndGet and compare the globals it filled with what the instrument held.
class SimLink : public LinkTest {
protected:
    std::filesystem::path root;

    void SetUp() override
    {
        // The base is set up first and torn down last, so the directory exists only while the link
        // state of the base does.
        LinkTest::SetUp();
        // The ALMO header reading keeps the module's settings in its file.
        root = std::filesystem::path(::testing::TempDir()) /
               ("simlink_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run of the same test may have left. The test name in the
        // path keeps the tests out of each other's files.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        files::setRoot(root);
    }

    void TearDown() override
    {
        // The root is taken back before its directory is removed, so that the file layer does not
        // point at a deleted path.
        files::setRoot({});
        std::filesystem::remove_all(root);
        LinkTest::TearDown();
    }

    // Port and test share the instrument, and the pointer comes back with its own type. A test can
    // therefore change the state after attaching, and the next reply shows it.
    template <typename Instrument>
    std::shared_ptr<Instrument> attach(std::shared_ptr<Instrument> instrument)
    {
        serial::attachTransport(comsport, instrument);
        return instrument;
    }

    // The family of that name, alone on the line or as a chain of `units`.
    std::shared_ptr<sim::SimInstrument> attachFamily(std::string_view name, int units = 0)
    {
        const sim::Family* family = sim::findFamily(name);
        EXPECT_NE(family, nullptr) << name;
        // With 0 units the plain form is made, without chain addressing.
        return attach(units > 0 ? family->makeChain(units) : family->make());
    }

    // Daisy-chain operation towards the unit at `address`.
    static void talkThroughChainTo(int address)
    {
        g_doingDaisy = 1;
        // Answers on a chain carry four address digits between the start character and the
        // letters, as in "*2205RE", so their fields stand four bytes later.
        g_krtReadOffset = 4;
        g_krt581daisyDestAdd = address;
    }

    // Identifies the instrument and loads its family, as going online does.
    static void identifyAndLoad()
    {
        // A failed ASSERT leaves this helper but not the test that called it; the checks of
        // g_morvefor behind many calls are what stops those tests.
        ASSERT_EQ(sendAndGet('0'), 0);
        // Identification reports the family in g_talkingto. The later letters are sent and decoded
        // by g_morvefor, so it has to be copied before any of them.
        g_morvefor = g_talkingto;
    }

    // A letter, with the sub-command text a KRT581 letter sends.
    static int krtQuery(char letter, const char* text)
    {
        // Text and length are kept apart and have to agree. An empty text gives the length 0,
        // which lets the same helper serve letters that send no sub-command.
        std::strcpy(txAlmoCmdStr, text);
        txAlmoCmdStrLen = static_cast<std::int32_t>(std::strlen(text));
        return sendAndGet(letter);
    }
};

// ---- identification ----

TEST_F(SimLink, IdentifiesEveryFamily)
{
    struct Case {
        std::string_view family;
        int chainUnits;  // 0: alone on the line
        int talkingTo;
        int avMode;
        int isVariant;
        const char* version;  // empty: none reported
        const char* serial;   // empty: none set by identification
    };
    // One row for each name and wiring. Both KRT581 forms appear alone and on a chain, because the
    // chain moves the type and version text within the answer.
    const Case cases[] = {
        {"rx3pro", 0, 1, 0, 0, "", ""},
        {"rx3av", 0, 1, 1, 0, "", ""},
        {"vlm", 0, 2, 0, 0, "", ""},
        {"korbe", 0, 3, 0, 0, "", ""},
        {"fendal", 0, 4, 0, 0, "", ""},
        {"torvik", 0, 5, 0, 0, "", ""},
        {"almo", 0, 7, 0, 0, "2.10.005", ""},
        {"rx3is", 0, 8, 0, 0, "", ""},
        {"krt581", 0, 9, 0, 0, "V1.04.02", "KRT581-"},
        {"krt581is", 0, 9, 0, 1, "V1.04.02", "KRT581IS-"},
        {"krt581", 3, 9, 0, 0, "V1.04.02", "KRT581-"},
        {"krt581is", 3, 9, 0, 1, "V1.04.02", "KRT581IS-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.chainUnits > 0 ? " on a chain" : ""));
        // The rows run in one test, so what the row before left in the globals has to go,
        // including the chain settings.
        resetLinkState();
        resetShellState();
        resetConfigImage();
        // 7 is a value that no row expects for these two flags, so a match shows that
        // identification wrote them.
        g_av_mode = 7;
        krt581isa_is = 7;
        if (c.chainUnits > 0) {
            talkThroughChainTo(2);
        }
        attachFamily(c.family, c.chainUnits);
        ASSERT_EQ(sendAndGet('0'), 0);
        EXPECT_EQ(g_talkingto, c.talkingTo);
        EXPECT_EQ(g_i_type, c.talkingTo);
        // The AV flag is compared for families 1 to 5 alone; the others may leave the 7 in place.
        if (c.talkingTo <= 6) {
            EXPECT_EQ(g_av_mode, c.avMode);
        }
        if (c.talkingTo == 9) {
            EXPECT_EQ(krt581isa_is, c.isVariant);
        }
        if (*c.version != '\0') {
            EXPECT_STREQ(g_softwareversion, c.version);
        }
        if (*c.serial != '\0') {
            EXPECT_STREQ(g_instrumentserialno, c.serial);
        }
    }
}

TEST_F(SimLink, Tb736ModuleIsAnAlmo)
{
    auto almo = attach(std::make_shared<sim::Almo>());
    // The module names another type than the simulator's default, and still it has to count as
    // family 7.
    almo->module.type = "TB736 ";
    almo->module.version = "3.01.002";
    ASSERT_EQ(sendAndGet('0'), 0);
    EXPECT_EQ(g_talkingto, 7);
    EXPECT_STREQ(g_softwareversion, "3.01.002");
}

// ---- RX3PRO and its AV variant ----

TEST_F(SimLink, Rx3proSettingsIdentityDisplayAndMaxMin)
{
    auto rx3 = attach(std::make_shared<sim::Rx3Pro>());
    // A reference into the attached instrument: changes made through it later in the test reach
    // the following replies.
    sim::InstrumentState& s = rx3->state;
    s.upperRange = 35.0;
    s.lowerRange = -1.0;
    s.overload = 52.5;
    s.temperature = 23.5;
    s.leakUnit = 2;
    // The digits of this duration include a letter, so reading them as decimal would not give the
    // same value back.
    s.leakDuration = 0x1A2;
    s.eventUnit = 1;
    s.eventTime = 30;
    s.serialNumber = "RX3-0042";
    s.moduleSerial = "PM70-1234";
    s.accuracyCode = "503";
    s.autoLogStatus = 1;
    s.port = 2;
    s.language = 3;
    s.reading = 12.345;
    s.limitFlag = ' ';
    identifyAndLoad();

    // For this family 'A' brings the ranges, the temperature and the leak and event settings, and
    // 'B' brings identity, port and language.
    ASSERT_EQ(sendAndGet('A'), 0);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 35.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, -1.0);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 52.5);
    EXPECT_DOUBLE_EQ(g_temperature, 23.5);
    EXPECT_EQ(g_leak_unit, 2);
    EXPECT_EQ(g_leak_duration, 0x1A2);
    EXPECT_EQ(g_event_unit, 1);
    EXPECT_EQ(g_event_time, 30);

    ASSERT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_instrumentserialno, "RX3-0042");
    EXPECT_STREQ(g_pmUnitNumber, "PM70-1234");
    EXPECT_STREQ(g_unitAccuracy, "503");
    EXPECT_EQ(g_rs232Status, 1);
    EXPECT_EQ(g_autoLogStatus, 1);
    EXPECT_EQ(g_selectedPM, 2);
    EXPECT_EQ(g_language, 3);
    EXPECT_EQ(g_i_type, 1);

    // Unit and factor change between two requests, so the values below must come from the new
    // display reply and not from the earlier ones.
    sim::changeDisplayUnit(s, "psi", 14.50377);
    s.reading = 181.25;
    s.decimals = 2;
    ASSERT_EQ(sendAndGet('O'), 0);
    EXPECT_EQ(g_displayingPressure, 1);
    EXPECT_DOUBLE_EQ(g_topReading, 181.25);
    EXPECT_STREQ(g_topUnitText, "psi");
    EXPECT_EQ(topLineDecPlaces, 2);
    EXPECT_NEAR(g_conversionFactor, 14.50377, 1e-3);
    EXPECT_EQ(limitFlag[0], ' ');
    EXPECT_EQ(g_portNo, 2);

    // The instrument keeps its maximum and minimum in bar; the link shows
    // them in the display unit.
    s.maxReading = 200.0;
    s.minReading = -7.25;
    // 200 psi is about 13.79 bar, so a missing conversion would be far off. 'O' ran just before
    // and set the factor of 14.50377; the tolerance leaves room for the way to bar and back.
    ASSERT_EQ(sendAndGet('N'), 0);
    EXPECT_NEAR(g_topMax, 200.0, 0.01);
    EXPECT_NEAR(g_topMin, -7.25, 0.01);
    EXPECT_EQ(sendAndGet('G'), 0) << "the V/I scaling is read, not kept";
}

TEST_F(SimLink, Rx3proBottomLines)
{
    auto rx3 = attach(std::make_shared<sim::Rx3Pro>());
    rx3->state.decimals = 3;
    identifyAndLoad();
    struct Case {
        char code;
        const char* unit;
        double value;
        const char* unitRead;
        int electrical;
    };
    // The code chooses what the bottom line shows. The row with "mA" is the electrical one and
    // sets g_displayingMvVMa; the two pressure units must clear it again.
    const Case cases[] = {
        {'4', "bar", 1.25, "bar", 0},
        {'7', "mA", 12.5, "mA", 1},
        {'A', "mbar", 250.5, "mbar", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        rx3->display.bottomCode = c.code;
        rx3->display.bottomUnit = c.unit;
        rx3->display.bottomValue = c.value;
        ASSERT_EQ(sendAndGet('O'), 0);
        EXPECT_EQ(g_displayBottomUnit, 1);
        EXPECT_DOUBLE_EQ(g_bottomReading, c.value);
        EXPECT_STREQ(g_bottomUnitText, c.unitRead);
        EXPECT_EQ(g_displayingMvVMa, c.electrical);
        EXPECT_EQ(bottomLineDecPlaces, 3);
    }
    // With this code there is no bottom value, so the flag set by the rows above has to drop to 0.
    rx3->display.bottomCode = '9';
    ASSERT_EQ(sendAndGet('O'), 0);
    EXPECT_EQ(g_displayBottomUnit, 0);
}

TEST_F(SimLink, NotCalibratedTopLineIsNoPressure)
{
    auto rx3 = attach(std::make_shared<sim::Rx3Pro>());
    identifyAndLoad();
    // A reading known beforehand: text in place of the number must leave it alone and clear just
    // the pressure flag.
    g_topReading = 4.5;
    rx3->display.topLineText = "NOT CALIBRATED";
    rx3->display.cursorCode = '3';
    ASSERT_EQ(sendAndGet('O'), 0);
    EXPECT_EQ(g_displayingPressure, 0);
    EXPECT_DOUBLE_EQ(g_topReading, 4.5);
    EXPECT_EQ(lineNumber, '3');
}

TEST_F(SimLink, AvModeShowsKnotsWithoutConversion)
{
    auto av = attach(std::make_shared<sim::Rx3Pro>(true));
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 1);
    ASSERT_EQ(sendAndGet('B'), 0);
    // The AV variant stays family 1 after its identity reply, and the mode found by identification
    // is not lost.
    EXPECT_EQ(g_i_type, 1);
    EXPECT_EQ(g_av_mode, 1);

    sim::changeDisplayUnit(av->state, "knots", 1.0);
    av->state.reading = 150.0;
    av->state.maxReading = 210.5;
    av->state.minReading = 12.0;
    ASSERT_EQ(sendAndGet('O'), 0);
    EXPECT_EQ(g_uomSelected, 14);
    EXPECT_DOUBLE_EQ(g_topReading, 150.0);
    ASSERT_EQ(sendAndGet('N'), 0);
    // Compared exactly, unlike the psi case of the plain RX3PRO, because the maximum and minimum
    // in knots are not scaled.
    EXPECT_DOUBLE_EQ(g_topMax, 210.5);
    EXPECT_DOUBLE_EQ(g_topMin, 12.0);
}

TEST_F(SimLink, SiblingUnitsAnswerButHaveNoDecoders)
{
    attachFamily("korbe");
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 3);
    EXPECT_EQ(sendAndGet('A'), 0) << "a good 'A' counts for every family";
    // The exchange itself works, as 'A' shows; 'B' and 'O' give 1 because this family has no
    // decoder for them.
    EXPECT_EQ(sendAndGet('B'), 1);
    EXPECT_EQ(sendAndGet('O'), 1);
}

// ---- RX3 IS ----

TEST_F(SimLink, Rx3isSettingsIdentityAndDisplay)
{
    auto is = attach(std::make_shared<sim::Rx3Is>());
    sim::InstrumentState& s = is->state;
    s.leakUnit = 3;
    s.leakDuration = 0x00F;
    s.eventUnit = 2;
    s.eventTime = 0x123;
    s.serialNumber = "IS-777";
    s.moduleSerial = "ISM-31";
    s.accuracyCode = "104";
    s.upperRange = 7.0;
    s.lowerRange = -0.95;
    s.overload = 10.5;
    s.port = 1;
    s.calUnitType = 2;
    s.reading = 3.125;
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 8);

    // Here 'A' brings just the leak and event settings. The ranges come with 'B', the other way
    // round from the RX3PRO.
    ASSERT_EQ(sendAndGet('A'), 0);
    EXPECT_EQ(g_leak_unit, 3);
    EXPECT_EQ(g_leak_duration, 0x00F);
    EXPECT_EQ(g_event_unit, 2);
    EXPECT_EQ(g_event_time, 0x123);

    ASSERT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_instrumentserialno, "IS-777");
    EXPECT_STREQ(g_pmUnitNumber, "ISM-31");
    EXPECT_STREQ(g_unitAccuracy, "104");
    EXPECT_EQ(g_selectedPM, 1);
    EXPECT_EQ(g_unitTypeCal, 2);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 7.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, -0.95);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 10.5);

    is->display.bottomCode = 'A';
    is->display.bottomUnit = "mbar";
    is->display.bottomValue = 12.5;
    ASSERT_EQ(sendAndGet('O'), 0);
    EXPECT_EQ(g_displayingPressure, 1);
    EXPECT_DOUBLE_EQ(g_topReading, 3.125);
    EXPECT_STREQ(g_topUnitText, "bar");
    EXPECT_EQ(topLineDecPlaces, 3);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 1.0);
    EXPECT_DOUBLE_EQ(g_bottomReading, 12.5);
    EXPECT_STREQ(g_bottomUnitText, "mbar");

    // A leak-test timer on the bottom line shows no value.
    is->display.bottomLineText = std::string("Leak 04:59").append(4, ' ') + "Min";
    // The line now holds a time and "Min" where value and unit stood. The unit code becomes 'a'
    // and the bottom value is hidden, though the reply itself is good.
    ASSERT_EQ(sendAndGet('O'), 0);
    EXPECT_EQ(g_bottomUnit, 'a');
    EXPECT_EQ(g_displayBottomUnit, 0);

    // The temperature reply is left for its caller, the value at byte 2.
    s.temperature = 22.5;
    // No global is filled by 'F'. The reply has to be read from the buffer before the next request
    // replaces it.
    ASSERT_EQ(sendAndGet('F'), 0);
    EXPECT_EQ(reply::numberIn(2, 6), 22.5);
}

// ---- VLM ----

TEST_F(SimLink, VlmRangeIdentityMaxMinTemperatureAndReading)
{
    auto vlm = attach(std::make_shared<sim::Vlm>());
    sim::InstrumentState& s = vlm->state;
    s.upperRange = 70.0;
    s.lowerRange = -1.0;
    s.overload = 105.0;
    s.serialNumber = "VLM-1234";
    s.accuracyCode = "253";
    s.eventUnit = 1;
    s.eventTime = 0x02A;
    s.leakUnit = 2;
    s.leakDuration = 0x003;
    s.temperature = 19.5;
    // The link keeps the stop bits as an index: two stop bits are expected as 1 further down.
    vlm->settings.stopBits = 2;
    vlm->settings.baudIndex = 4;
    vlm->settings.highAlarm = 60.0;
    vlm->settings.lowAlarm = -0.5;
    vlm->settings.calType = 0;
    vlm->settings.bottomSelection = 3;
    vlm->settings.battery = 2;
    // Unit 4 is psi, so the range reply has to yield the index, the factor 14.50377 and the unit
    // text together.
    vlm->selectUnit(4);
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 2);

    ASSERT_EQ(sendAndGet('A'), 0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, -1.0);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 70.0);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 105.0);
    EXPECT_STREQ(g_dateCaled, "150324");
    EXPECT_STREQ(g_dateLastSpaned, "200324");
    EXPECT_EQ(g_uomSelected, 4);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 14.50377);
    // The unit keeps its padding to six characters, unlike the trimmed "psi" of the RX3PRO.
    EXPECT_STREQ(g_topUnitText, "psi   ");
    EXPECT_EQ(g_calType, 0);
    EXPECT_EQ(g_i_type, 2);
    EXPECT_EQ(g_bottomUnit, 3);

    ASSERT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_instrumentserialno, "VLM-1234");
    EXPECT_STREQ(g_unitAccuracy, "253");
    EXPECT_EQ(g_baudRate, 4);
    EXPECT_EQ(g_noOfStopBits, 1);
    EXPECT_EQ(g_event_unit, 1);
    EXPECT_EQ(g_event_time, 0x02A);
    EXPECT_EQ(g_leak_unit, 2);
    EXPECT_EQ(g_leak_duration, 0x003);
    EXPECT_DOUBLE_EQ(g_highAlarmLimit, 60.0);
    EXPECT_DOUBLE_EQ(g_lowerAlarmLimit, -0.5);

    s.maxReading = 101.5;
    s.minReading = -3.25;
    s.tare = 0.5;
    // One reply carries the maximum, the minimum, the tare and the software version, so
    // identification does not have to bring the version for this family.
    ASSERT_EQ(sendAndGet('N'), 0);
    EXPECT_DOUBLE_EQ(g_topMax, 101.5);
    EXPECT_DOUBLE_EQ(g_topMin, -3.25);
    EXPECT_DOUBLE_EQ(g_tare, 0.5);
    EXPECT_STREQ(g_softwareversion, "VLM V3.02.01  ");

    ASSERT_EQ(sendAndGet('W'), 0);
    EXPECT_DOUBLE_EQ(g_temperature, 19.5);
    EXPECT_EQ(g_batteryStatus, 2);

    s.reading = 145.038;
    s.limitFlag = '>';
    ASSERT_EQ(sendAndGet('R'), 0);
    EXPECT_DOUBLE_EQ(g_topReading, 145.038);
    // The number of decimals follows from the reading as sent: 145.038 has three.
    EXPECT_EQ(topLineDecPlaces, 3);
    EXPECT_EQ(limitFlag[0], '>');
    EXPECT_EQ(g_uomSelected, 4);
    EXPECT_EQ(g_bottomUnit, 3);
    // The reply gives the index 3, and the text is taken from the link's own table by that index.
    EXPECT_STREQ(g_bottomUnitText, bottomUnitText[3]);
    EXPECT_NEAR(g_bottomReading, sim::percentOfRange(s), 1e-3);
    EXPECT_EQ(g_displayingPressure, 1);
}

TEST_F(SimLink, VlmKeyCommandsAreAnsweredWithAStatusDigit)
{
    auto vlm = attach(std::make_shared<sim::Vlm>());
    // The family is set directly, without identification, so the bytes written hold just the
    // frames of the letter '4'.
    g_morvefor = 2;
    EXPECT_EQ(sendAndGet('4'), 0);
    vlm->state.statusDigit = '3';
    EXPECT_EQ(sendAndGet('4'), 1) << "a refusal is a failed attempt";
    // One frame for the accepted command and six for the refused one, which is repeated like a
    // reply that failed.
    EXPECT_EQ(occurrences(vlm->written(), commandFrame('4')), 7);
}

// ---- ALMO ----

TEST_F(SimLink, AlmoHeaderSpanDateTemperatureAndReading)
{
    auto almo = attach(std::make_shared<sim::Almo>());
    almo->state.upperRange = 2.0;
    almo->state.lowerRange = 0.0;
    almo->module.serial = 90210;
    almo->module.spanDate = "010424";
    almo->module.pressureKind = 'a';
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 7);

    ASSERT_EQ(sendAndGet('A'), 0);
    EXPECT_EQ(g_presentAlmoSerialNo, 90210);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 2.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, 0.0);
    // The header gives no separate overload in this test's settings; the value is 15 percent above
    // the upper range: 2.0 * 1.15 = 2.3.
    EXPECT_NEAR(g_overLoadPr, 2.3, 1e-9);
    EXPECT_STREQ(g_unitAccuracy, "253");
    EXPECT_STREQ(g_dateCaled, "150324");
    EXPECT_FLOAT_EQ(g_highTemperatureLimit, 50.0f);
    EXPECT_FLOAT_EQ(g_lowTemperatureLimit, -10.0f);

    ASSERT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_dateLastSpaned, "010424");
    EXPECT_EQ(g_calType, 0) << "the module reports an absolute range";
    // An empty span date makes the link fall back on g_dateCaled, which the 'A' request above has
    // filled. That is why the header is read before the span.
    almo->module.spanDate.clear();
    almo->module.pressureKind = 'g';
    ASSERT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_dateLastSpaned, "150324") << "no span yet: the calibration date";
    EXPECT_EQ(g_calType, 1);

    almo->state.temperature = 24.25;
    ASSERT_EQ(sendAndGet('W'), 0);
    EXPECT_DOUBLE_EQ(g_temperature, 24.25);

    almo->state.reading = 1.2345;
    // With this flag set, a reading also updates the maximum and minimum, so the first one gives
    // 1.2345 as maximum and the second raises it to 2.5.
    almoSetMaxMinFlag = 1;
    ASSERT_EQ(sendAndGet('R'), 0);
    EXPECT_NEAR(g_topReading, 1.2345, 1e-9);
    EXPECT_NEAR(g_topMax, 1.2345, 1e-9);
    EXPECT_EQ(limitFlag[0], ' ');
    almo->state.reading = 2.5;
    // 2.5 is above the upper range of 2.0 and also above 2.3. The flag is compared with the
    // overload from the header, so it depends on the earlier 'A'.
    ASSERT_EQ(sendAndGet('R'), 0);
    EXPECT_EQ(limitFlag[0], '*') << "above the overload of 2.3 bar";
    EXPECT_NEAR(g_topMax, 2.5, 1e-9);
    EXPECT_EQ(sendAndGet('N'), 0);
}

// ---- KRT581 ----

TEST_F(SimLink, Krt581SerialRangeUnitErrorOptionsAndReadings)
{
    auto krt = attach(std::make_shared<sim::Krt581>());
    sim::Krt581Unit& unit = krt->units.front();
    unit.state.serialNumber = "K58-00917";
    unit.state.upperRange = 25.0;
    unit.settings.errorCode = "0010";
    unit.settings.batteryVoltage = 3.45;
    unit.settings.functions[3] = "1";
    unit.settings.functions[15] = "12.5";
    unit.settings.switchClosed = true;
    unit.selectUnit(16);
    unit.state.reading = 87.25;
    unit.state.decimals = 2;
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 9);

    ASSERT_EQ(sendAndGet('y'), 0);
    EXPECT_STREQ(g_pmUnitNumber, "K58-00917");
    ASSERT_EQ(sendAndGet('z'), 0);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 25.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, 0.0);
    // Ten percent above the upper range of 25.0, where the ALMO has fifteen.
    EXPECT_NEAR(g_overLoadPr, 27.5, 1e-9);
    EXPECT_EQ(g_calType, 1);
    // The unit with its pressure kind starts at character 11 of the instrument text, which the
    // range request has completed.
    EXPECT_EQ(std::string(g_instrumentserialno).substr(11), "bar g") << g_instrumentserialno;
    ASSERT_EQ(sendAndGet('t'), 0);
    EXPECT_STREQ(g_krt581error, "0010");
    ASSERT_EQ(sendAndGet('s'), 0);
    EXPECT_DOUBLE_EQ(g_krt581batteryVoltage, 3.45);
    // Set before the 'o' request, so that the unit number in the answer is taken over into
    // g_uomSelected.
    readKRT581Units = 1;
    ASSERT_EQ(sendAndGet('o'), 0);
    EXPECT_EQ(g_uomSelected, 16);

    // Options ('x') and readings ('n') by the item the prepared text names.
    struct SubQuery {
        char letter;
        std::int8_t item;
        const char* text;
        // A function and not a value, because the global has to be read after the request has
        // filled it.
        double (*kept)();
        double expected;
    };
    const SubQuery queries[] = {
        {'x', 3, "03", [] { return double(g_krt581SymalarmStatus); }, 1.0},
        {'x', 15, "15", [] { return g_krt581lowAlarm; }, 12.5},
        {'n', 1, "1", [] { return g_topReading; }, 87.25},
        {'n', 2, "2", [] { return double(g_krt581switchclosed); }, 1.0},
        {'n', 7, "7", [] { return g_pect; }, sim::percentOfRange(unit.state)},
    };
    subSFCmdReadSet = 0;
    for (const SubQuery& query : queries) {
        SCOPED_TRACE(std::string(1, query.letter) + query.text);
        // The text goes out on the line, while the item number tells the decoder which global the
        // answer belongs to. Both have to name the same item.
        subSFCmd = query.item;
        subIRCmd = query.item;
        ASSERT_EQ(krtQuery(query.letter, query.text), 0);
        EXPECT_NEAR(query.kept(), query.expected, 0.01);
    }
}

TEST_F(SimLink, Krt581AbsoluteRangeSetsTheCalibrationType)
{
    auto krt = attach(std::make_shared<sim::Krt581>());
    // 'a' must give type 0 and "bar a", against 1 and "bar g" for the gauge range of the test
    // above.
    krt->units.front().settings.pressureKind = 'a';
    identifyAndLoad();
    ASSERT_EQ(sendAndGet('z'), 0);
    EXPECT_EQ(g_calType, 0);
    EXPECT_EQ(std::string(g_instrumentserialno).substr(11), "bar a") << g_instrumentserialno;
}

TEST_F(SimLink, Krt581OnADaisyChainIsAddressedAndReadFourLater)
{
    auto chain = attach(std::make_shared<sim::Krt581>(false, 3));
    // Addresses count from 0, so the second unit is the one at address 1. Its range and reading
    // differ from the defaults to show that the right unit answered.
    sim::Krt581Unit& second = chain->units[1];
    second.state.upperRange = 16.0;
    second.state.reading = 4.75;
    talkThroughChainTo(1);
    identifyAndLoad();
    ASSERT_EQ(g_morvefor, 9);

    ASSERT_EQ(sendAndGet('y'), 0);
    EXPECT_STREQ(g_pmUnitNumber, "5814701");
    ASSERT_EQ(sendAndGet('z'), 0);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 16.0);
    subIRCmd = 1;
    ASSERT_EQ(krtQuery('n', "1"), 0);
    EXPECT_DOUBLE_EQ(g_topReading, 4.75);

    // The chain scan stops at the first address where no unit answers.
    g_krt581daisyDestAdd = 3;
    EXPECT_EQ(sendAndGet('y'), 1);
    EXPECT_STREQ(g_pmUnitNumber, "5814701");
}

// ---- attempt rules against a misbehaving instrument ----

TEST_F(SimLink, SilentInstrumentGetsSixPumpedAttempts)
{
    auto rx3 = attach(std::make_shared<sim::Rx3Pro>());
    rx3->setFaults(sim::Faults{.silent = true});
    EXPECT_EQ(sendAndGet('O'), 1);
    // The instrument records what it receives even while silent, so the attempts can be counted on
    // its side.
    EXPECT_EQ(occurrences(rx3->written(), commandFrame('O')), 6);
    EXPECT_EQ(pumps(), 6);
}

TEST_F(SimLink, SilentKrt581GetsSevenQuietAttempts)
{
    auto krt = attach(std::make_shared<sim::Krt581>());
    g_morvefor = 9;
    krt->setFaults(sim::Faults{.silent = true});
    for (const char letter : {'s', 't', 'x', 'z'}) {
        SCOPED_TRACE(letter);
        pumps() = 0;
        // The record of written bytes grows from letter to letter, so the lines sent before this
        // one are subtracted.
        const int linesBefore = occurrences(krt->written(), kLineEnd);
        EXPECT_EQ(krtQuery(letter, "00"), 1);
        EXPECT_EQ(occurrences(krt->written(), kLineEnd) - linesBefore, 7);
        EXPECT_EQ(pumps(), 0);
    }
}

TEST_F(SimLink, RetriesOffGivesOneAttempt)
{
    auto rx3 = attach(std::make_shared<sim::Rx3Pro>());
    rx3->setFaults(sim::Faults{.silent = true});
    retry_comms = 0;
    EXPECT_EQ(sendAndGet('O'), 1);
    EXPECT_EQ(occurrences(rx3->written(), commandFrame('O')), 1);
}

TEST_F(SimLink, InstrumentThatRecoversIsDecodedOnALaterAttempt)
{
    auto rx3 = attach(std::make_shared<sim::Rx3Pro>());
    rx3->state.serialNumber = "RX3-LATE";
    g_morvefor = 1;
    // The fault holds for two replies and then ends. The first two attempts fail and the third is
    // decoded, hence the three frames.
    rx3->setFaults(sim::Faults{.badChecksum = true}, 2);
    EXPECT_EQ(sendAndGet('B'), 0);
    EXPECT_EQ(occurrences(rx3->written(), commandFrame('B')), 3);
    EXPECT_STREQ(g_instrumentserialno, "RX3-LATE");
}

// A reply that fails any check of its protocol is not decoded: the state
// its letter would set keeps its value.
TEST_F(SimLink, FailedRepliesChangeNoState)
{
    struct Case {
        std::string_view family;
        std::uint8_t loaded;
        sim::Faults faults;
        char letter;
    };
    // Three noise bytes spoil a framed reply, whose length is fixed, but not a text line, which is
    // searched for its start; the last test covers that side.
    const Case cases[] = {
        {"rx3pro", 1, {.badChecksum = true}, 'B'}, {"rx3pro", 1, {.missingAck = true}, 'B'},
        {"rx3pro", 1, {.shortReply = true}, 'B'},  {"rx3pro", 1, {.noiseBytes = 3}, 'B'},
        {"rx3is", 8, {.shortReply = true}, 'B'},   {"vlm", 2, {.badChecksum = true}, 'B'},
        {"almo", 7, {.badChecksum = true}, 'R'},   {"almo", 7, {.shortReply = true}, 'R'},
        {"krt581", 9, {.badChecksum = true}, 'y'}, {"krt581", 9, {.shortReply = true}, 'y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.letter);
        resetLinkState();
        // Set directly: an instrument with such a fault could not be relied on to pass
        // identification first.
        g_morvefor = c.loaded;
        std::strcpy(g_instrumentserialno, "KEPT");
        std::strcpy(g_pmUnitNumber, "KEPT");
        // A reading, text and a limit flag that the simulators do not send by themselves, so a
        // field filled from a refused reply would stand out.
        g_topReading = -42.0;
        setLiveLimitFlag('K');
        // Given without a count, so the fault is there for the retries too and the request fails
        // for good.
        attachFamily(c.family)->setFaults(c.faults);
        EXPECT_EQ(sendAndGet(c.letter), 1);
        EXPECT_STREQ(g_instrumentserialno, "KEPT");
        EXPECT_STREQ(g_pmUnitNumber, "KEPT");
        EXPECT_DOUBLE_EQ(g_topReading, -42.0);
        EXPECT_EQ(limitFlag[0], 'K');
    }
}

// What one request fills, as text, to compare before and after.
template <typename... Values>
std::string kept(const Values&... values)
{
    // The bar behind each value keeps neighbours apart: 1 and 23 become "1|23|" and cannot be
    // mistaken for 12 and 3.
    std::ostringstream text;
    ((text << values << '|'), ...);
    return text.str();
}

// For the sibling families, whose letters fill nothing that could be compared; the test then
// checks their results alone.
std::string nothingKept() { return {}; }
std::string rx3Identity() { return kept(g_instrumentserialno, g_pmUnitNumber, g_unitAccuracy, g_logStatus, g_tempComp); }
std::string rx3Settings() { return kept(g_leak_unit, g_leak_duration, g_event_unit, g_event_time, g_higherPrRange); }
std::string rx3Display() { return kept(g_topReading, g_topUnitText, g_conversionFactor, limitFlag[0]); }
// The RX3 IS sends its ranges with 'B', so they are compared here and left out of its settings.
std::string rx3isIdentity() { return rx3Identity() + kept(g_higherPrRange, g_lowerPrRange, g_overLoadPr); }
std::string rx3isSettings() { return kept(g_leak_unit, g_leak_duration, g_event_unit, g_event_time); }
std::string vlmIdentity() { return kept(g_instrumentserialno, g_unitAccuracy, g_baudRate, g_highAlarmLimit); }
std::string vlmRange() { return kept(g_higherPrRange, g_lowerPrRange, g_dateCaled, g_uomSelected); }
std::string vlmReading() { return kept(g_topReading, g_bottomReading, limitFlag[0]); }
std::string almoSpan() { return kept(g_dateLastSpaned, g_calType); }
std::string almoHeader() { return kept(g_presentAlmoSerialNo, g_higherPrRange, g_unitAccuracy, g_dateCaled); }
std::string almoReading() { return kept(g_topReading, limitFlag[0]); }
std::string krtSerial() { return kept(g_pmUnitNumber); }
std::string krtRange() { return kept(g_higherPrRange, g_calType, g_instrumentserialno); }
std::string krtReading() { return kept(g_topReading); }

// A reply that comes after its request's time-out reaches the exchange that
// follows, in front of that exchange's own reply. It is never taken for that
// reply: the late request keeps what it had, the next one is filled from
// its own reply after a retry, and the late one is answered again after.
TEST_F(SimLink, LateReplyNeverFillsTheNextRequest)
{
    struct Request {
        // Letter and text make the request; the function collects the globals that request fills,
        // at the time it is called.
        char letter;
        const char* text;  // the KRT581's sub-command
        std::string (*fields)();
    };
    struct Case {
        std::string_view family;
        int chainUnits;  // 0: alone on the line
        Request identity, settings, reading;
    };
    const Case cases[] = {
        {"rx3pro", 0, {'B', "", rx3Identity}, {'A', "", rx3Settings}, {'O', "", rx3Display}},
        {"rx3av", 0, {'B', "", rx3Identity}, {'A', "", rx3Settings}, {'O', "", rx3Display}},
        {"rx3is", 0, {'B', "", rx3isIdentity}, {'A', "", rx3isSettings}, {'O', "", rx3Display}},
        {"vlm", 0, {'B', "", vlmIdentity}, {'A', "", vlmRange}, {'R', "", vlmReading}},
        {"korbe", 0, {'B', "", nothingKept}, {'A', "", nothingKept}, {'O', "", nothingKept}},
        {"fendal", 0, {'B', "", nothingKept}, {'A', "", nothingKept}, {'O', "", nothingKept}},
        {"torvik", 0, {'B', "", nothingKept}, {'A', "", nothingKept}, {'O', "", nothingKept}},
        {"almo", 0, {'B', "", almoSpan}, {'A', "", almoHeader}, {'R', "", almoReading}},
        {"krt581", 0, {'y', "", krtSerial}, {'z', "", krtRange}, {'n', "1", krtReading}},
        {"krt581", 3, {'y', "", krtSerial}, {'z', "", krtRange}, {'n', "1", krtReading}},
    };
    for (const Case& c : cases) {
        const Request requests[] = {c.identity, c.settings, c.reading};
        resetLinkState();
        resetShellState();
        resetConfigImage();
        // Belongs to the "1" sent with the letter 'n', so the decoder puts that answer into
        // g_topReading.
        subIRCmd = 1;
        if (c.chainUnits > 0) {
            talkThroughChainTo(1);
        }
        auto instrument = attachFamily(c.family, c.chainUnits);
        identifyAndLoad();
        // Twice, for what one request takes from another (the ALMO's span
        // date falls back on the calibration date of its header).
        int results[3];
        std::string filled[3];
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 3; ++i) {
                // The results are kept as well, because 1 is the normal result where a family has
                // no decoder for the letter.
                results[i] = krtQuery(requests[i].letter, requests[i].text);
                filled[i] = requests[i].fields();
            }
        }
        for (int late = 0; late < 3; ++late) {
            // Pairs each request with the one after it, and the last with the first, so every
            // letter is once the late one.
            const int next = (late + 1) % 3;
            SCOPED_TRACE(std::string(c.family) + (c.chainUnits > 0 ? " on a chain: " : ": ") + requests[late].letter + " late, then " +
                         requests[next].letter);
            // With retries on, the late request would be asked again and would meet its own reply.
            // One attempt leaves that reply on its way to the next exchange.
            retry_comms = 0;
            instrument->setFaults(sim::Faults{.lateEvery = 1}, 1);
            krtQuery(requests[late].letter, requests[late].text);
            EXPECT_EQ(requests[late].fields(), filled[late]);
            // The next request may lose an attempt to the late reply, so it needs its retries
            // back.
            retry_comms = 1;
            EXPECT_EQ(krtQuery(requests[next].letter, requests[next].text), results[next]);
            EXPECT_EQ(requests[next].fields(), filled[next]);
            // The late letter itself is asked once more, to show that the link does not go on
            // refusing its replies.
            EXPECT_EQ(krtQuery(requests[late].letter, requests[late].text), results[late]);
            EXPECT_EQ(requests[late].fields(), filled[late]);
        }
    }
}

TEST_F(SimLink, NoiseBeforeAnAnswerLineIsSkipped)
{
    auto krt = attach(std::make_shared<sim::Krt581>());
    krt->units.front().state.serialNumber = "K58-NOISY";
    g_morvefor = 9;
    // The noise comes with each answer, so the reading has to succeed by skipping to the start
    // character and not through a later clean attempt.
    krt->setFaults(sim::Faults{.noiseBytes = 5});
    ASSERT_EQ(sendAndGet('y'), 0);
    EXPECT_STREQ(g_pmUnitNumber, "K58-NOISY");
}

}  // namespace
}  // namespace linktest
