// The configuration image: the stored form of each field, the new file of
// each family byte for byte, whole-file reading and writing per family,
// patch writing, and settings out of range as start-up reads them.
#include "morvetin/model/config_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "morvetin/app/program_reset.h"
#include "morvetin/app/startup.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/web_bridge.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "tests/family_numbers.h"
#include "tests/shell/ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The file name for each family number, used as an index by fileText and writeFile. Families 0 and
// 1 both name morvetin.cfg, so in a loop over the families the second replaces what the first
// wrote; a test has to check one family's file before it goes on to the next.
constexpr const char* kFileOf[kFamilies] = {
    "morvetin.cfg", "morvetin.cfg", "vlm.cfg",   "korbe.cfg", "fendal.cfg",
    "torvik.cfg",   "rx3proav.cfg", "almo.cfg", "rx3is.cfg", "krt581.cfg",
};

// Bytes to place at an offset of an image.
using Patch = std::pair<int, std::string>;

// The length is passed because the image holds zero bytes; a string built from cfg_buffer alone
// would end at the first of them.
std::string imageText() { return std::string(cfg_buffer, kConfigImageSize); }

std::string textOf(const files::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Lays the patches over a copy of the image in the order given, so where two overlap the later one
// wins. A patch replaces as many bytes as it brings, which keeps the size and the offsets behind
// it, provided it ends inside the image.
std::string withPatches(std::string image, const std::vector<Patch>& patches)
{
    for (const auto& [offset, bytes] : patches) {
        image.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    }
    return image;
}

// The offsets at which two images differ, for readable failures.
std::string differences(const std::string& expected, const std::string& actual)
{
    // Images of unequal size give a result that starts with "size ", even when the shared part
    // agrees, so an empty result means equal length and equal bytes.
    std::string offsets = expected.size() == actual.size() ? "" : "size ";
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (expected[i] != actual[i]) {
            offsets += std::to_string(i) + " ";
        }
    }
    return offsets;
}

// Builds the stored text of a factor without using setCfgHexFloat32: the float's bits are taken
// lowest byte first and each byte becomes two hex digits. 1.0f has the bits 0x3F800000, so the
// bytes are 00 00 80 3F and the text is 0000803F. The eight digits fill the array and leave no
// room for a terminator, hence the explicit length on return.
std::string hexOf(float value)
{
    char text[cfg::kHexFloatSize] = {};
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    byte_to_hex(4, bytes, text);
    return std::string(text, cfg::kHexFloatSize);
}

// Gives each test a folder of its own as the root for files and a freshly reset program state, so
// that no test sees the files or settings of another. Tests call useFamily before they read or
// write the image, as that sets the path.
class ConfigImage : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/morvetin-cfg-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        files::setRoot(root);
        resetAllProgramState();
    }

    void TearDown() override
    {
        files::setRoot({});
        fs::remove_all(root);
    }

    // Sets the family number and the path together, as changing one alone would pair the image of
    // one family with the file of another. The whole slot of kCfgPathSize bytes is copied, padding
    // and closing zeros included.
    static void useFamily(int family)
    {
        g_morvefor = static_cast<std::uint8_t>(family);
        std::memcpy(CFG_PATH, CFG_PATHS[static_cast<std::size_t>(family)].data(), kCfgPathSize);
    }

    // A file that cannot be read gives empty text, so a test that expects an image fails in its
    // comparison and does not crash.
    std::string fileText(int family) const
    {
        return textOf(files::readWhole((root / kFileOf[family]).string()).value_or(files::Bytes{}));
    }

    // When ASSERT_TRUE fails it leaves this method only; the calling test is marked as failed but
    // runs on.
    void writeFile(int family, const std::string& bytes) const
    {
        ASSERT_TRUE(files::writeWhole((root / kFileOf[family]).string(), bytes));
    }
};

// ---- the stored form of each encoding ----

TEST_F(ConfigImage, FieldsHoldTheirStoredForms)
{
    // The expected bytes can be worked out by hand: digit 13 is the character 48 + 13 = 61, '=';
    // real numbers get six characters, so 0.125 becomes 0.1250 and 99999.99, with no room for its
    // decimals, rounds to 100000. The s suffix is needed where a literal holds \0, which would end
    // a plain one.
    const struct {
        const char* what;
        std::function<void()> store;
        std::string bytes;
    } cases[] = {
        {"int32 2", [] { setCfgInt32(984, 2); }, "\x02\0\0\0"s},
        {"int32 -2", [] { setCfgInt32(984, -2); }, "\xFE\xFF\xFF\xFF"s},
        {"float32 -1.0", [] { setCfgFloat32(984, -1.0f); }, "\0\0\x80\xBF"s},
        {"float32 1000.0", [] { setCfgFloat32(984, 1000.0f); }, "\0\0\x7A\x44"s},
        {"hex float32 1.0", [] { setCfgHexFloat32(984, 1.0f); }, "0000803F"},
        {"hex float32 -2.5", [] { setCfgHexFloat32(984, -2.5f); }, "000020C0"},
        {"digit 13", [] { setCfgDigit(984, 13); }, "="},
        {"real 15.0", [] { setCfgRealText(984, 15.0); }, "15.000"},
        {"real 0.125", [] { setCfgRealText(984, 0.125); }, "0.1250"},
        {"real 123456", [] { setCfgRealText(984, 123456.0); }, "123456"},
        {"real 99999.99", [] { setCfgRealText(984, 99999.99); }, "100000"},
        {"integer 0", [] { setCfgIntegerText(984, 0); }, "     0"},
        {"integer -15", [] { setCfgIntegerText(984, -15); }, "   -15"},
        {"short text", [] { setCfgText(984, 5, "abc"); }, "abc\0#"s},
        {"text filling its field", [] { setCfgText(984, 5, "abcde"); }, "abcde#"},
        {"text longer than its field", [] { setCfgText(984, 5, "abcdefg"); }, "abcde#"},
    };
    for (const auto& c : cases) {
        // A known fill shows which bytes a setter leaves alone. abc in a field of 5 gives abc, one
        // zero and an untouched #, so the field is not cleared to its end; abcde fills it without
        // a terminator, and the # behind it shows that nothing runs over.
        fillConfigImage('#');
        c.store();
        EXPECT_EQ(std::string(cfg_buffer + 984, c.bytes.size()), c.bytes) << c.what;
    }
}

TEST_F(ConfigImage, HexFactorsOfEarlierRunsReadBackTheSame)
{
    // The two texts differ in one character, '(' (40) where the other has '8' (56). These codes
    // share their low four bits, and both texts must read as 1.0, so a stricter check of hex
    // digits in the reader would lose factors stored in the second form.
    for (const char* stored : {"0000803F", "0000(03F"}) {
        setCfgBytes(cfg::kUserUnitFactor, stored, cfg::kHexFloatSize);
        EXPECT_EQ(cfgHexFloat32(cfg::kUserUnitFactor), 1.0f) << stored;
    }
}

// ---- new files ----

std::string userName() { return "A.N Other" + std::string(21, ' ') + '\0'; }

// Fills up with zeros to kPathSize, where the untouched bytes of a new image are spaces; the
// resize would also cut a longer path.
std::string pathField(const char* path)
{
    std::string field(path);
    field.resize(cfg::kPathSize, '\0');
    return field;
}

// The bytes of a new image that every family shares, with the serial and
// modem bytes given.
std::vector<Patch> commonDefaults(const std::string& serial, const std::string& modem)
{
    // Bytes not named here stay spaces, as the expected image starts out full of them. The value
    // at 570 is written as two literals because a hex escape takes in the hex digits that follow
    // it: in one piece, \x040 would be the single byte 0x40 and not 4 and '0'.
    std::vector<Patch> patches = {
        {0, serial},
        {319, "\x01"s},
        {360, pathField("xdg-open ")},
        {460, pathField("xdg-open ")},
        {560, "\0"s},
        {570, "\x04"
              "0"s},
        {592, "\0\0"s},
        {693, "\0\0"s},
        {929, modem},
        {1095, "\0\0"s},
        {1397, "\0"s},
        {1408, "15.000       0       0      15      10"},
        {1451, "\0"s},
    };
    for (int i = 0; i < cfg::kUserNameCount; ++i) {
        // A name slot is 31 bytes: 9 characters, 21 spaces and a zero. Slot 0 takes bytes 9 to 39
        // and slot 1 starts at 40.
        patches.emplace_back(9 + 31 * i, userName());
    }
    return patches;
}

// Nine bytes for offsets 0 to 8: port number, four-letter port name, stop bits, cts, xon and the
// baud rate as an index, where 3 means 9600. The last of them is the byte that the start-up test
// below puts out of range.
const std::string kFirstStartSerial = "\x01"
                                      "com1"
                                      "\x01\x01\x00\x03"s;
// Forty-three bytes for 929 to 971: 40 for the telephone number, then the modem status, T or P,
// and the result mode. The 41 zeros are an empty number and a status of 0.
const std::string kFirstStartModem = std::string(41, '\0') + "T\x01";

// Two names of six characters at 900 and 906, two factors of 1.0 as eight hex digits at 912 and
// 920, and one digit at 928.
const std::vector<Patch> kUserUnitDefaults = {{900, "UNIT1 UNIT2 0000803F0000803F0"}};

// ALMO and KRT581: bytes 972..1074, with what the two differ in.
std::vector<Patch> instrumentDefaults(char bottom, char resolution, char leakDuration)
{
    // The pieces join without a gap: two digits at 972, the alarm limits -1.0 and 1000.0 as raw
    // floats at 974 and 978, two digits at 982, the event time 2 and a digit from 984, the leak
    // duration and a digit from 989, and a byte of 10 at 994, just before the overload slots.
    std::vector<Patch> patches = {
        {972, "0"s + bottom},
        {974, "\0\0\x80\xBF"
              "\0\0\x7A\x44"s},
        {982, resolution + "0"s},
        {984, "\x02\0\0\0"
              "0"s},
        {989, std::string{leakDuration, '\0', '\0', '\0', '0', '\x0A'}},
    };
    // A slot is 8 bytes, one character and seven zeros. Slot 9 starts at 995 + 72 = 1067 with 48 +
    // 9 = 57, the same value the memory test below expects in g_almoOverLoads[9].serial.
    for (int i = 0; i < kAlmoOverloadSlots; ++i) {
        patches.emplace_back(995 + 8 * i, std::string{static_cast<char>(48 + i)} + std::string(7, '\0'));
    }
    return patches;
}

// Builds the expected file in layers, first spaces, then the shared bytes, then those of the
// family, and compares it with what fillNewConfigImage and writeConfigImage produce. On a first
// start the serial and modem bytes are fixed defaults; on a family change they come from the
// settings in memory, except for the baud rate.
TEST_F(ConfigImage, NewFileOfEachFamilyHoldsTheDefaultsByteForByte)
{
    // ALMO has both the user units and the instrument block. KRT581 has no user units, so its
    // bytes 900 to 928 must stay spaces, but it adds two zeros at 1449.
    std::vector<Patch> almo = kUserUnitDefaults;
    const std::vector<Patch> almoOnly = instrumentDefaults('4', '7', 3);
    almo.insert(almo.end(), almoOnly.begin(), almoOnly.end());
    std::vector<Patch> krt581 = instrumentDefaults('0', '2', 30);
    krt581.emplace_back(1449, "\0\0"s);

    const std::string changeSerial = "\x03"
                                     "com3"
                                     "\x02\x00\x01\x03"s;
    const std::string changeModem = "0123456789" + std::string(30, '\0') + "\x01P\x00"s;
    // These values differ from the first-start defaults, so an expected byte shows whether it came
    // from memory. The baud rate is 19200 while changeSerial still ends in 3, the index of 9600:
    // that setting is not carried over.
    const auto useChangedSettings = [] {
        comsport = 3;
        std::memcpy(comsname, "com3", 4);
        stopbits = 2;
        cts = 0;
        xon = 1;
        baudrate = 19200;
        std::memcpy(telephone_number, "0123456789", 10);
        modem_status = 1;
        modem_pulse_tone = 'P';
        modem_result_mode = 0;
    };
    const struct {
        const char* what;
        int family;
        bool firstStart;
        std::function<void()> settingsInUse;
        std::string serial;
        std::string modem;
        std::vector<Patch> familyBytes;
    } cases[] = {
        {"RX3PRO, first start", kRx3pro, true, [] {}, kFirstStartSerial, kFirstStartModem, {}},
        {"RX3PRO, family change", kRx3pro, false, useChangedSettings, changeSerial, changeModem, {}},
        {"KORBE, family change keeps the modem in use and stores 9600 baud", 3, false, useChangedSettings,
         changeSerial, changeModem, {}},
        {"VLM", kVlm, true, [] {}, kFirstStartSerial, kFirstStartModem, kUserUnitDefaults},
        {"ALMO", kAlmo, true, [] {}, kFirstStartSerial, kFirstStartModem, almo},
        {"KRT581", kKrt581, true, [] {}, kFirstStartSerial, kFirstStartModem, krt581},
    };
    for (const auto& c : cases) {
        // The resets come before settingsInUse, or they would wipe the changed settings again.
        // They are repeated per case so that com3 and the telephone number do not reach the
        // first-start cases that follow.
        resetLinkState();
        resetShellState();
        resetConfigImage();
        c.settingsInUse();
        useFamily(c.family);
        fillNewConfigImage(c.firstStart);
        writeConfigImage();
        std::string expected = withPatches(std::string(kConfigImageSize, ' '), commonDefaults(c.serial, c.modem));
        expected = withPatches(expected, c.familyBytes);
        EXPECT_EQ(differences(expected, fileText(c.family)), "") << c.what;
    }
}

TEST_F(ConfigImage, DefaultRoutinesSetTheSettingsInMemory)
{
    const struct {
        const char* what;
        int family;
        int bottom;
        int resolution;
        int leakDuration;
    } cases[] = {
        {"ALMO", kAlmo, 4, 7, 3},
        {"KRT581", kKrt581, 0, 2, 30},
    };
    for (const auto& c : cases) {
        // These start values are wrong for both families, so a routine that skips one of the
        // fields is caught: slot 9, for instance, must go from serial 7 to 57.
        g_uomSelected = 5;
        g_event_time = 99;
        g_almocfgIndexAt = 3;
        g_almoOverLoads[9] = AlmoOverload{7, 7.0f};
        g_doingDaisy = 1;
        g_krtReadOffset = 4;
        // The dereference needs a family that has a defaults routine, so a new row may name no
        // other.
        loadSettingDefaults(*family::of(c.family).start.settingDefaults);
        EXPECT_EQ(g_uomSelected, 0) << c.what;
        EXPECT_EQ(g_bottomUnit, c.bottom) << c.what;
        EXPECT_EQ(g_lowerAlarmLimit, -1.0) << c.what;
        EXPECT_EQ(g_highAlarmLimit, 1000.0) << c.what;
        EXPECT_EQ(g_resolution, c.resolution) << c.what;
        EXPECT_EQ(g_event_time, 2) << c.what;
        EXPECT_EQ(g_leak_duration, c.leakDuration) << c.what;
        EXPECT_EQ(g_almocfgIndexAt, 10) << c.what;
        EXPECT_EQ(g_almoOverLoads[9].serial, 57) << c.what;
        EXPECT_EQ(g_almoOverLoads[9].count, 0.0f) << c.what;
    }
    // Checked once after the loop, so this speaks for KRT581, the last row; a row added behind it
    // would change what is being tested.
    EXPECT_EQ(g_doingDaisy, 0);
    EXPECT_EQ(g_krtReadOffset, 0);
}

// ---- reading and writing whole ----

TEST_F(ConfigImage, EveryFamilyRoundTripsThroughItsOwnFile)
{
    for (int family = 0; family < kFamilies; ++family) {
        const std::string slot(CFG_PATHS[static_cast<std::size_t>(family)].data(), kCfgPathSize);
        // A path slot is text padded with spaces to kCfgPathText and closed by two zeros. The
        // checks on fileText below also show that this drive path leads to a file of the same name
        // under the test's root.
        std::string padded = "c:\\morvetin\\"s + kFileOf[family];
        padded.resize(kCfgPathText, ' ');
        EXPECT_EQ(slot, padded + "\0\0"s) << family;

        useFamily(family);
        fillNewConfigImage(true);
        // The tag makes the values differ per family. The decimal fields need values that survive
        // six characters: 2.5 * tag runs from 2.5 to 25.0 and loses nothing. The factor -1 / tag
        // may be inexact, because the bits of the float are stored and come back unchanged.
        const int tag = family + 1;
        const std::string header = "line " + std::to_string(tag) + "\nsecond line";
        setCfgInt32(cfg::kLogInterval, -100000 * tag);
        setCfgFloat32(cfg::kLowAlarm, -0.25f * static_cast<float>(tag));
        setCfgHexFloat32(cfg::kUserUnitFactor, 1234.5f * static_cast<float>(tag));
        setCfgHexFloat32(cfg::kUserUnitFactor + cfg::kHexFloatSize, -1.0f / static_cast<float>(tag));
        setCfgDigit(cfg::kPressureUnit, 13);
        setCfgText(cfg::kHeaderText, cfg::kHeaderTextSize, header);
        setCfgRealText(cfg::kUploadInterval, 2.5 * tag);
        setCfgIntegerText(cfg::kWebRecords, 100 * tag);
        writeConfigImage();
        const std::string written = imageText();
        EXPECT_EQ(fileText(family), written) << family;

        // Wiping the image makes the checks that follow depend on the file; without this they
        // would pass on what the setters left in memory.
        fillConfigImage('x');
        ASSERT_TRUE(readConfigImage()) << family;
        EXPECT_EQ(imageText(), written) << family;
        EXPECT_EQ(cfgInt32(cfg::kLogInterval), -100000 * tag) << family;
        EXPECT_EQ(cfgFloat32(cfg::kLowAlarm), -0.25f * static_cast<float>(tag)) << family;
        EXPECT_EQ(cfgHexFloat32(cfg::kUserUnitFactor), 1234.5f * static_cast<float>(tag)) << family;
        EXPECT_EQ(cfgHexFloat32(cfg::kUserUnitFactor + cfg::kHexFloatSize), -1.0f / static_cast<float>(tag)) << family;
        EXPECT_EQ(cfgDigit(cfg::kPressureUnit), 13) << family;
        // Reads up to the first zero, so the header has to be shorter than its field for
        // setCfgText to close it with one.
        EXPECT_EQ(std::string(cfg_buffer + cfg::kHeaderText), header) << family;
        EXPECT_EQ(cfgRealText(cfg::kUploadInterval), 2.5 * tag) << family;
        EXPECT_EQ(cfgIntegerText(cfg::kWebRecords), 100 * tag) << family;
    }
}

TEST_F(ConfigImage, ShortFileReadsAsFarAsItGoes)
{
    useFamily(kRx3pro);
    // Five bytes, then none at all: both count as a successful read. An empty file thus differs
    // from a missing one, which patchConfigImage refuses further down.
    for (const std::string& stored : {"\x02"
                                      "com2"s,
                                      ""s}) {
        writeFile(kRx3pro, stored);
        fillConfigImage(' ');
        ASSERT_TRUE(readConfigImage());
        EXPECT_EQ(imageText(), stored + std::string(kConfigImageSize - stored.size(), ' ')) << stored.size();
    }
}

// ---- patch writing ----

std::string someImage(std::size_t size)
{
    // The fixed seed gives the same bytes on each run, and a shorter image is the beginning of a
    // longer one.
    std::mt19937 random(1451);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

TEST_F(ConfigImage, PatchWriteChangesOnlyTheWritersBytesAndWritesTheWholeImage)
{
    const auto setLanguage = [] {
        setCfgDigit(cfg::kLanguage, 3);
        resetCfgWrittenMark();
    };
    // A file longer than the image is cut to its size and a shorter one is filled up with spaces,
    // in memory and on disk. The 100-byte file comes after the 2000-byte one, so leftovers of the
    // earlier image past byte 100 would show as differences.
    for (const std::size_t size : {2000u, 100u, 2100u}) {
        useFamily(kAlmo);
        const std::string stored = someImage(size);
        writeFile(kAlmo, stored);
        ASSERT_TRUE(patchConfigImage(setLanguage)) << size;
        std::string expected = stored.substr(0, kConfigImageSize);
        expected.resize(kConfigImageSize, ' ');
        expected = withPatches(expected, {{cfg::kLanguage, "3"}, {cfg::kWritten, "\0"s}});
        EXPECT_EQ(differences(expected, fileText(kAlmo)), "") << size;
        EXPECT_EQ(imageText(), expected) << size;
    }
}

TEST_F(ConfigImage, ImageThatCannotBeReadIsNeverWritten)
{
    const struct {
        const char* what;
        std::function<void(const fs::path&)> prepare;
    } cases[] = {
        {"missing file", [](const fs::path&) {}},
        {"a folder in its place", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        useFamily(kVlm);
        const fs::path file = root / kFileOf[kVlm];
        // The cases share one root, so the folder made by one has to go before the next prepares
        // its own state.
        fs::remove_all(file);
        c.prepare(file);
        const bool existed = fs::exists(file);
        fillConfigImage('x');
        bool changed = false;
        // The refusal must come before the writer runs: the flag stays false, the image keeps its
        // x fill and nothing new appears on disk.
        EXPECT_FALSE(patchConfigImage([&changed] { changed = true; })) << c.what;
        EXPECT_FALSE(changed) << c.what;
        EXPECT_EQ(imageText(), std::string(kConfigImageSize, 'x')) << c.what;
        EXPECT_EQ(fs::exists(file), existed) << c.what;
        // A folder also counts as existing, so this check is what shows that it was not replaced
        // by a file.
        EXPECT_FALSE(fs::is_regular_file(file)) << c.what;
    }
}

// ---- settings out of range, as start-up reads them ----

class ConfigImageAtStart : public ConfigImage {
protected:
    // Whether the test clock was already in use, so that TearDown goes back to the real one only
    // when SetUp made the change.
    bool testClockBefore = false;

    void SetUp() override
    {
        // The base comes first because the port path below is built from root.
        ConfigImage::SetUp();
        shelltest::ensureProgramResource();
        testClockBefore = clk::isTestClock();
        clk::useTestClock();
        // No serial device: the port simply fails to open at start.
        ::setenv("MORVETIN_COM1", (root / "no-port").c_str(), 1);
    }

    void TearDown() override
    {
        serial::close(1);
        ::unsetenv("MORVETIN_COM1");
        ui::reset();
        if (!testClockBefore) {
            clk::useRealClock();
        }
        ConfigImage::TearDown();
    }

    // Values unlike the defaults, so that only reading the file gives them.
    static void holdOtherValues()
    {
        usernameindex = 5;
        unittextConv[12] = 7.0;
        unittextConv[13] = 7.0;
        g_uomSelected = 5;
        g_bottomUnit = 3;
        g_resolution = 6;
        g_doingDaisy = 1;
        g_krt581daisyDestAdd = 5;
        g_krtReadOffset = 4;
    }

    // Used twice per case, before the image is built and again before start-up, so that nothing
    // from building the file remains in memory.
    static void resetProgram()
    {
        ui::reset();
        resetAllProgramState();
    }
};

TEST_F(ConfigImageAtStart, OutOfRangeValuesReadAsDefaultsWhileTheFileKeepsThem)
{
    // Each row puts bad bytes into a new file and checks what memory holds after start-up. The
    // value read need not be the one a new file has: 12 at 570 reads as 10, though a new file
    // stores 4 there. At 928, '>' is digit 14, which ALMO turns into 0, while VLM, given 3, keeps
    // the unit in use.
    const struct {
        int family;
        std::vector<Patch> stored;
        std::function<void()> expectDefaults;
    } cases[] = {
        {kRx3pro,
         {{8, "\x07"s}, {319, "\x00"s}, {570, "\x0C"s}, {571, "9"}},
         [] {
             EXPECT_EQ(baudrate, 9600);
             EXPECT_EQ(usernameindex, 1);
             EXPECT_EQ(certHeaderOffset, 10);
             EXPECT_EQ(whichLanguage, 0);
         }},
        {kVlm,
         {{912, hexOf(250000.0f)}, {920, hexOf(std::nanf(""))}, {928, "3"}},
         [] {
             // A finite factor that is too large and one that is no number must both fall back to
             // 1.0. Comparisons with a NaN are false, so a check written as "too small or too
             // large" would let it through.
             EXPECT_EQ(unittextConv[12], 1.0);
             EXPECT_EQ(unittextConv[13], 1.0);
             EXPECT_EQ(g_uomSelected, 5) << "kept";
         }},
        {kAlmo,
         {{912, hexOf(-3.0f)}, {928, ">"}, {973, "5"}, {982, "4"}},
         [] {
             EXPECT_EQ(unittextConv[12], 1.0);
             EXPECT_EQ(g_uomSelected, 0);
             EXPECT_EQ(g_bottomUnit, 4);
             EXPECT_EQ(g_resolution, 7);
         }},
        {kKrt581,
         {{973, "6"}, {1449, "\x02\x63"s}},
         [] {
             EXPECT_EQ(g_bottomUnit, 0);
             EXPECT_EQ(g_doingDaisy, 0);
             EXPECT_EQ(g_krt581daisyDestAdd, 0);
             EXPECT_EQ(g_krtReadOffset, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kFileOf[c.family]);
        resetProgram();
        useFamily(c.family);
        fillNewConfigImage(true);
        const std::string stored = withPatches(imageText(), c.stored);
        writeFile(c.family, stored);
        // The order matters from here: the reset wipes what building the file left behind,
        // holdOtherValues puts in values that are not the defaults, and then start-up reads the
        // file. With the last two swapped, the other values would overwrite what was read.
        resetProgram();
        g_morvefor = static_cast<std::uint8_t>(c.family);
        holdOtherValues();
        startitoff(1);
        c.expectDefaults();
        // The comparison includes the bad bytes, so a start-up that wrote its corrected values
        // back would fail here.
        EXPECT_EQ(differences(stored, fileText(c.family)), "");
    }
}

}  // namespace
