/*
 * Checks how the ALMO's answers are decoded into the program's globals, its configuration file and
 * its display buffers. Each test queues scripted answers on the port, sends a query by its letter
 * through sendAndGet and compares what the decoder left behind. The header tests build a whole
 * header answer and work on a configuration file under a temporary root; the reading tests skip
 * the header and set the globals it would give by hand. Since the state is global, the fixtures
 * set it before each test, and several tests rely on what an earlier answer in the same test left.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "link_fixture.h"
#include "morvetin/link/decoders.h"
#include "morvetin/model/config_image.h"
#include "platform/files.h"

namespace linktest {
namespace {

std::string hex32(std::uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Gives the float's bit pattern, not its decimal text: 2000.0f becomes "44FA0000".
std::string hexFloat(float value) { return hex32(std::bit_cast<std::uint32_t>(value)); }

std::string hexText(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", c);
        out += pair;
    }
    return out;
}

struct Module {
    std::uint32_t serial = 12345;
    std::string type = "ALMO A";
    float upper = 2000.0f;  // thousandths of a bar
    float lower = 0.0f;
};

// The header answer as the module sends it: a first line with its sum, then
// the fields at their places, up to the closing brace.
Bytes header(const Module& module)
{
    // Fourteen characters are the ten of "*mu HEADER", two checksum digits and CR LF.
    std::string text = std::string(reinterpret_cast<const char*>(line("*mu HEADER").data()), 14);
    text.resize(360, ' ');
    auto put = [&text](std::size_t pos, const std::string& field) { text.replace(pos, field.size(), field); };
    put(19, hex32(module.serial));
    put(37, "120324");
    put(45, "101500");
    put(239, hexText(module.type));
    put(295, hexFloat(module.upper));
    put(303, hexFloat(module.lower));
    put(327, hexFloat(50.0f));
    put(335, hexFloat(-10.0f));
    put(343, "0001");
    // These sixteen characters start at 347 and run past the 360 blanks, so the text grows to 363
    // before the closing characters are added.
    put(347, hexFloat(module.upper) + hexFloat(module.lower));
    return bytes(text + "12}");
}

class AlmoReplies : public LinkTest {
protected:
    std::filesystem::path root;

    void SetUp() override
    {
        LinkTest::SetUp();
        // Each test has a directory of its own, cleared first in case an earlier run left files
        // there.
        root = std::filesystem::path(::testing::TempDir()) /
               ("almo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        files::setRoot(root);
        g_morvefor = 7;
        g_calType = 1;
    }

    void TearDown() override
    {
        // The root is released before the directory under it goes.
        files::setRoot({});
        std::filesystem::remove_all(root);
        LinkTest::TearDown();
    }

    // Writes an ALMO configuration file made by `patch` from a new image.
    template <typename Patch>
    void storeConfiguration(Patch patch)
    {
        // The path is set before the image is written, and has the same index 7 as g_morvefor, so
        // the next header read finds this file.
        std::memcpy(CFG_PATH, CFG_PATHS[7].data(), kCfgPathSize);
        fillNewConfigImage(true);
        patch();
        writeConfigImage();
    }

    // A file that cannot be read gives empty bytes, so a test that may meet this checks the size
    // before it indexes.
    files::Bytes storedConfiguration() { return files::readWhole("c:\\morvetin\\almo.cfg").value_or(files::Bytes{}); }

    // The answer is queued before the query is sent. A failed assertion leaves only this helper;
    // the calling test goes on.
    void readHeader(const Module& module)
    {
        port->answer(line("*MU=HEADER:"), header(module));
        ASSERT_EQ(sendAndGet('A'), 0);
    }
};

// The header carries thousandths of a bar, so 2000 reads as 2.0 bar, and the overload pressure
// lies 15 % above it: 2.0 * 1.15 = 2.3. The unit number is the blank-padded serial with the
// accuracy text behind it.
TEST_F(AlmoReplies, HeaderGivesSerialRangesAndAccuracy)
{
    readHeader(Module{});
    EXPECT_EQ(g_presentAlmoSerialNo, 12345);
    EXPECT_STREQ(g_instrumentserialno, "12345          ");
    EXPECT_STREQ(g_pmUnitNumber, "12345        253");
    EXPECT_STREQ(g_unitAccuracy, "253");
    EXPECT_DOUBLE_EQ(g_higherPrRange, 2.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, 0.0);
    EXPECT_NEAR(g_overLoadPr, 2.3, 1e-12);
    EXPECT_STREQ(g_dateCaled, "120324");
    EXPECT_FLOAT_EQ(g_highTemperatureLimit, 50.0f);
    EXPECT_FLOAT_EQ(g_lowTemperatureLimit, -10.0f);
    EXPECT_EQ(g_logStatus, 0);
    EXPECT_EQ(g_rs232Status, 0);
    EXPECT_STREQ(g_topUnitText, "bar   ");
    EXPECT_STREQ(g_almoformat, "%s<%f[w8p5]") << "resolution 7, full scale 2.3 bar";
    EXPECT_EQ(topLineDecPlaces, 5);
}

TEST_F(AlmoReplies, AccuracyByTypeRangeAndCalibrationType)
{
    struct Case {
        const char* type;
        float upper;
        int calType;
        const char* accuracy;
    };
    // The first and last cases differ in the calibration type alone, which moves the accuracy from
    // 253 to 753.
    const Case cases[] = {{"ALMO A", 2000.0f, 1, "253"}, {"ALMO B", 500.0f, 1, "303"},
                          {"TB736 ", 2000.0f, 1, "503"}, {"ALMO A", 2000.0f, 0, "753"}};
    for (const Case& c : cases) {
        // Set before the header is read, because the accuracy is worked out while the header is
        // decoded.
        g_calType = c.calType;
        readHeader(Module{1, c.type, c.upper, 0.0f});
        EXPECT_STREQ(g_unitAccuracy, c.accuracy) << c.type << " " << c.upper;
    }
}

TEST_F(AlmoReplies, MissingConfigurationIsCreatedWithTheDefaults)
{
    // A value other than the default, so that the 7 below shows the new file's setting was taken
    // over.
    g_resolution = 3;
    readHeader(Module{});
    const files::Bytes stored = storedConfiguration();
    ASSERT_EQ(stored.size(), 2000u);
    // Selections are stored as digit characters, while the overload slot is a raw number.
    EXPECT_EQ(stored[cfg::kBottomSelection], '4');
    EXPECT_EQ(stored[cfg::kResolution], '7');
    EXPECT_EQ(stored[cfg::kOverloadSlotAssigned], 10);
    EXPECT_EQ(stored[cfg::kWritten], 0);
    EXPECT_EQ(g_resolution, 7);
    EXPECT_EQ(g_bottomUnit, 4);
    EXPECT_EQ(g_event_time, 2);
    EXPECT_EQ(g_leak_duration, 3);
}

TEST_F(AlmoReplies, StoredSettingsAreTakenAndCorrected)
{
    struct Case {
        std::int32_t interval;
        int intervalUnit;
        std::int32_t leak;
        int leakUnit;
        std::int32_t expectedInterval;
        std::int32_t expectedLeak;
        bool rewritten;
    };
    // Unit 1 counts minutes and unit 2 hours. The logging interval has to be shorter than the leak
    // duration; otherwise both go back to their defaults in seconds.
    const Case cases[] = {
        {10, 1, 1, 2, 10, 1, false},  // 600 s against 3600 s: kept
        {2, 2, 90, 1, 2, 3, true},    // 7200 s against 5400 s: 2 s and 3 s
    };
    for (const Case& c : cases) {
        storeConfiguration([&] {
            setCfgFloat32(cfg::kLowAlarm, 0.5f);
            setCfgFloat32(cfg::kHighAlarm, 1.5f);
            setCfgInt32(cfg::kLogInterval, c.interval);
            setCfgDigit(cfg::kLogIntervalUnit, c.intervalUnit);
            setCfgInt32(cfg::kLeakDuration, c.leak);
            setCfgDigit(cfg::kLeakDurationUnit, c.leakUnit);
            // A marker: writing the file again puts 0 here, so a 9 that survives shows the file
            // was left alone.
            setCfgByte(cfg::kWritten, 9);
        });
        readHeader(Module{});
        EXPECT_EQ(g_event_time, c.expectedInterval);
        EXPECT_EQ(g_leak_duration, c.expectedLeak);
        EXPECT_DOUBLE_EQ(g_lowerAlarmLimit, 0.5);
        EXPECT_DOUBLE_EQ(g_highAlarmLimit, 1.5);
        const files::Bytes stored = storedConfiguration();
        EXPECT_EQ(stored[cfg::kWritten] == 0, c.rewritten);
        if (c.rewritten) {
            EXPECT_EQ(g_event_unit, 0);
            EXPECT_EQ(g_leak_unit, 0);
            // The first byte is enough, as the number is small and stored low byte first.
            EXPECT_EQ(stored[cfg::kLogInterval], 2);
            EXPECT_EQ(stored[cfg::kLogIntervalUnit], '0');
            EXPECT_EQ(stored[cfg::kLeakDuration], 3);
            EXPECT_EQ(stored[cfg::kLeakDurationUnit], '0');
        }
    }
}

TEST_F(AlmoReplies, AlarmsOutsideTheRangeAreBroughtIn)
{
    storeConfiguration([] {});  // the defaults: -1.0 and 1000.0 bar
    readHeader(Module{});
    EXPECT_DOUBLE_EQ(g_lowerAlarmLimit, 0.0);
    EXPECT_DOUBLE_EQ(g_highAlarmLimit, 2.0);
    // Loads the file back into the image, so the checks below see what was written to disk and not
    // what was left in memory.
    setCfgBytes(0, storedConfiguration().data(), kConfigImageSize);
    EXPECT_FLOAT_EQ(cfgFloat32(cfg::kLowAlarm), 0.0f);
    EXPECT_FLOAT_EQ(cfgFloat32(cfg::kHighAlarm), 2.0f);
    EXPECT_EQ(cfg_buffer[cfg::kWritten], 0);
}

TEST_F(AlmoReplies, TimeUnitsAndResolutionOutsideTheirRangeReadAsDefaults)
{
    storeConfiguration([] {
        setCfgDigit(cfg::kLogIntervalUnit, 9);
        setCfgDigit(cfg::kLeakDurationUnit, 7);
        // With both units read as seconds, 100 is well above the default interval of 2, so the
        // correction of the two times, which would store '0' as the unit, does not step in.
        setCfgInt32(cfg::kLeakDuration, 100);
        setCfgDigit(cfg::kResolution, 4);
        setCfgByte(cfg::kWritten, 9);
    });
    readHeader(Module{});
    EXPECT_EQ(g_event_unit, 0);
    EXPECT_EQ(g_leak_unit, 0);
    EXPECT_EQ(g_resolution, 7);
    EXPECT_EQ(storedConfiguration()[cfg::kLogIntervalUnit], '9') << "the file keeps what it holds";
}

// Ten slots hold the overload counts: serials 1001 to 1010 fill slots 0 to 9, and 1011 replaces
// 1001 in slot 0 with a count of zero. Serial 1005 is still in slot 4, so reading it again must
// keep its count.
TEST_F(AlmoReplies, EleventhModuleTakesTheFirstSlotAgain)
{
    storeConfiguration([] {});
    for (std::uint32_t serial = 1001; serial <= 1011; ++serial) {
        readHeader(Module{serial});
    }
    EXPECT_EQ(g_almoIndex, 0);
    EXPECT_EQ(g_almoOverLoads[0].serial, 1011);
    EXPECT_FLOAT_EQ(g_almoOverLoads[0].count, 0.0f);
    EXPECT_EQ(g_almoOverLoads[9].serial, 1010);

    g_almoOverLoads[4].count = 3.0f;
    readHeader(Module{1005});
    EXPECT_EQ(g_almoIndex, 4) << "a module seen before finds its slot";
    EXPECT_FLOAT_EQ(g_almoOverLoads[4].count, 3.0f);
}

// ---- readings ----

class AlmoReading : public AlmoReplies {
protected:
    // Stands in for a header: a 1.0 bar range with overload at 1.15, limits wide enough to raise
    // no alarm, and slot 2 for the overload count. The flag makes the first reading restart the
    // maximum and minimum.
    void SetUp() override
    {
        AlmoReplies::SetUp();
        g_conversionFactor = 1.0;
        std::memcpy(g_topUnitText, "bar   ", 7);
        std::memcpy(g_bottomUnitText, "Max   ", 7);
        g_higherPrRange = 1.0;
        g_overLoadPr = 1.15;
        g_lowerAlarmLimit = 0.0;
        g_highAlarmLimit = 1000.0;
        g_almoIndex = 2;
        almoSetMaxMinFlag = 1;
    }

    void read(const char* perMille)
    {
        const std::string answer = std::string("*RP ") + perMille;
        port->answer(line("*RP?:"), line(answer));
        ASSERT_EQ(sendAndGet('R'), 0);
    }
};

TEST_F(AlmoReading, LimitFlagsAndTheOverloadCount)
{
    // 1.2 bar is above the overload pressure of 1.15, so it is flagged "*" and counted.
    read("1200");
    EXPECT_DOUBLE_EQ(g_topReading, 1.2);
    EXPECT_STREQ(limitFlag, "*");
    EXPECT_STREQ(g_lowerLineAlarm, "*");
    EXPECT_FLOAT_EQ(g_almoOverLoads[2].count, 1.0f);

    // 1.1 bar now lies between the alarm limit and the overload pressure: flagged ">" but not
    // counted, so the count is still 1 at the end.
    g_highAlarmLimit = 1.0;
    read("1100");
    EXPECT_STREQ(limitFlag, ">");
    read("500");
    EXPECT_STREQ(limitFlag, " ");
    g_lowerAlarmLimit = 0.6;
    read("500");
    EXPECT_STREQ(limitFlag, "<");
    EXPECT_FLOAT_EQ(g_almoOverLoads[2].count, 1.0f);
}

TEST_F(AlmoReading, TareUnitMaximumAndMinimum)
{
    // The tare is taken off in bar and the result converted afterwards: 0.7 - 0.2 = 0.5 bar, shown
    // as 500.0. The minimum is kept in bar as well, so 300 gives 100.0 on the display and 0.1 in
    // bar.
    g_almoTareBar = 0.2;
    g_conversionFactor = 1000.0;
    read("700");
    EXPECT_DOUBLE_EQ(g_almoPressureBar, 0.5);
    EXPECT_DOUBLE_EQ(g_topReading, 500.0);
    EXPECT_DOUBLE_EQ(g_tare, 200.0);
    EXPECT_DOUBLE_EQ(g_topMax, 500.0) << "restarted by the flag";
    EXPECT_EQ(almoSetMaxMinFlag, 0);
    read("900");
    EXPECT_NEAR(g_topMax, 700.0, 1e-9);
    EXPECT_DOUBLE_EQ(g_topMin, 500.0);
    read("300");
    EXPECT_NEAR(g_topMin, 100.0, 1e-9);
    EXPECT_NEAR(g_pr_min_in_bars, 0.1, 1e-12);
}

TEST_F(AlmoReading, DisplayTextAndReadingImage)
{
    // Selection 0 shows the maximum on the bottom line, here equal to the reading as it is the
    // first one.
    g_bottomUnit = 0;
    read("1200");
    const std::string display = "1.2000   bar     \nMax    1.2000" + std::string(9, ' ');
    // Compared by length, because the closing NUL is part of what is checked: 40 characters and
    // the NUL. The reading image has another spacing and carries the limit flag, "*" at 1.2 bar.
    EXPECT_EQ(std::string(displayBuffer, 41), display + '\0');
    const std::string image = std::string(4, ' ') + "1.2000   bar    \nMax   1.2000  " + std::string(4, ' ') +
                              "*" + std::string(10, ' ');
    EXPECT_EQ(std::string(rxBuffer, 50), image);
    EXPECT_DOUBLE_EQ(g_bottomReading, 1.2);
}

TEST_F(AlmoReading, PercentAndTemperatureBottomLines)
{
    // The percentage is of the high alarm limit: 1.0 of 2.0 bar is 50 %, where the 1.0 bar range
    // would give 100 %.
    g_highAlarmLimit = 2.0;
    g_bottomUnit = 3;
    read("1000");
    EXPECT_DOUBLE_EQ(g_pect, 50.0);
    // The bottom line starts at 18, behind the 17 characters of the top line and its line feed.
    EXPECT_EQ(std::string(displayBuffer + 18, 10), "   50.00 %");

    g_bottomUnit = 4;
    g_temperature = 21.5;
    read("1000");
    EXPECT_DOUBLE_EQ(g_bottomReading, 21.5);
    EXPECT_EQ(std::string(displayBuffer + 18, 14), "   21.50 deg.C");
}

TEST_F(AlmoReading, AnswerToAnotherQueryIsAFailedAttempt)
{
    // With no retries left to make, the one mismatched answer fails the call, and the old reading
    // must stand.
    retry_comms = 0;
    const double before = g_topReading;
    port->answer(line("*RP?:"), line("*RC 21.5"));
    EXPECT_EQ(sendAndGet('R'), 1);
    EXPECT_DOUBLE_EQ(g_topReading, before);
}

// The first temperature is taken as it is and sets the flag; the second gives (20.0 + 22.0) / 2 =
// 21.0.
TEST_F(AlmoReplies, TemperatureIsAveragedAfterTheFirst)
{
    port->answer(line("*RC?:"), line("*RC 20.0"));
    ASSERT_EQ(sendAndGet('W'), 0);
    EXPECT_DOUBLE_EQ(g_temperature, 20.0);
    EXPECT_EQ(g_firstAlmoTempReading, 1);
    port->answer(line("*RC?:"), line("*RC 22.0"));
    ASSERT_EQ(sendAndGet('W'), 0);
    EXPECT_DOUBLE_EQ(g_temperature, 21.0);
}

// One 'B' asks two queries, the span date and the range line. The letter behind "mbar" gives the
// calibration type: 'a' makes it 0 and 'g' makes it 1.
TEST_F(AlmoReplies, SpanDateAndCalibrationType)
{
    std::strcpy(g_dateCaled, "120324");
    port->answer(line("*CD0?:"), line("*CD0:15/06/24"));
    port->answer(line("*RF?:"), line("*RF 2000mbarax"));
    EXPECT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_dateLastSpaned, "15/06/24");
    EXPECT_EQ(g_calType, 0);

    // No span date is queued this time, so the query meets silence, which is not asked again. The
    // count of 2 covers both calls.
    port->answer(line("*RF?:"), line("*RF 2000mbargx"));
    EXPECT_EQ(sendAndGet('B'), 0) << "never fails";
    EXPECT_STREQ(g_dateLastSpaned, "120324") << "no span date: the calibration date";
    EXPECT_EQ(g_calType, 1);
    EXPECT_EQ(port->count(line("*CD0?:")), 2) << "one attempt each";
}

// Unlike silence, an answer that belongs to another line leads to a second attempt within the same
// call, and the range line is still asked once.
TEST_F(AlmoReplies, SpanDateAnsweredForAnotherLineIsAskedAgain)
{
    std::strcpy(g_dateCaled, "120324");
    port->answer(line("*CD0?:"), line("*RP 0.500"));
    port->answer(line("*CD0?:"), line("*CD0:15/06/24"));
    port->answer(line("*RF?:"), line("*RF 2000mbarax"));
    EXPECT_EQ(sendAndGet('B'), 0);
    EXPECT_STREQ(g_dateLastSpaned, "15/06/24") << "not the calibration date of a date that never came";
    EXPECT_EQ(port->count(line("*CD0?:")), 2);
    EXPECT_EQ(port->count(line("*RF?:")), 1);
}

}  // namespace
}  // namespace linktest
