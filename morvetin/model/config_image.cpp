/*
 * Keeps one settings image of 2000 bytes in memory and moves it whole between there and the file
 * named by `CFG_PATH`. The setters place bytes, digits, numbers and texts at fixed offsets and
 * never touch the file. A single setting goes through `patchConfigImage`, which reloads the file,
 * runs the caller's setters and writes everything back. A new image is built by
 * `fillNewConfigImage`, which asks the loaded family's row for its optional parts and leaves the
 * writing to its caller. Offsets are used as given, so they must come from the `cfg` namespace.
 */
#include "morvetin/model/config_image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"

namespace {

// Starts as zero bytes and is visible in this file alone; others read it through the const
// reference `cfg_buffer`.
char image[kConfigImageSize] = {};

constexpr int kNewImageBaudIndex = 3;
// 5 - 1 = 4 characters, the bytes between the port number and the stop bits, with no room for a
// terminator.
constexpr int kComNameLength = cfg::kStopBits - cfg::kComName;
constexpr std::int8_t kNewPageOffset = 4;
constexpr char kDefaultUserName[] = "A.N Other";
constexpr double kNewUploadInterval = 15.0;
constexpr std::int32_t kNewRefreshSeconds = 15;
constexpr std::int32_t kNewWebRecords = 10;

// The four bytes of an int32 or float32 field, least significant first.
using Word = std::array<std::uint8_t, 4>;

Word wordAt(int offset)
{
    Word word;
    for (std::size_t i = 0; i < word.size(); ++i) {
        word[i] = static_cast<std::uint8_t>(image[offset + static_cast<int>(i)]);
    }
    return word;
}

void putWord(int offset, const Word& word)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        image[offset + static_cast<int>(i)] = static_cast<char>(word[i]);
    }
}

std::uint32_t fromLittleEndian(const Word& word)
{
    // Walks from the last, most significant byte and shifts what is already gathered: the hex
    // bytes 10 27 00 00 give 0x2710, which is 10000.
    std::uint32_t value = 0;
    for (auto byte = word.rbegin(); byte != word.rend(); ++byte) {
        value = (value << 8) | *byte;
    }
    return value;
}

Word toLittleEndian(std::uint32_t value)
{
    Word word;
    for (std::size_t i = 0; i < word.size(); ++i) {
        word[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return word;
}

void putText(int offset, std::string_view text)
{
    setCfgBytes(offset, text.data(), static_cast<int>(text.size()));
}

std::string_view numberField(int offset) { return {image + offset, cfg::kNumberTextWidth}; }

// The real in the 6 characters of a number text, with the most decimals
// that fit. A value too large for the field even without decimals is cut.
std::string realNumberText(double value)
{
    constexpr std::size_t width = cfg::kNumberTextWidth;
    // The first text of exactly six characters wins, so decimals are dropped until the value fits:
    // 15.0 is stored as 15.000, because a fourth decimal would make seven characters.
    for (int decimals = textfmt::kDefaultDecimals; decimals > 0; --decimals) {
        std::string text = textfmt::real(value, decimals, width);
        if (text.size() == width) {
            return text;
        }
    }
    return textfmt::field(textfmt::real(value, 0, width), width);
}

bool writeImageFile()
{
    return files::writeWhole(configFileName(), files::Bytes(image, image + kConfigImageSize));
}

void putUserNames()
{
    // Padding to 30 leaves the last of the 31 bytes for the NUL that `setCfgText` adds.
    const std::string name = textfmt::field(kDefaultUserName, cfg::kUserNameLength);
    for (int i = 0; i < cfg::kUserNameCount; ++i) {
        setCfgText(cfg::kUserNames + i * cfg::kUserNameSize, cfg::kUserNameSize, name);
    }
    setCfgByte(cfg::kSelectedUser, 1);
}

void putCertificateDefaults()
{
    // All 100 bytes are copied whatever the length of the text, so both source arrays must be at
    // least that long.
    setCfgBytes(cfg::kExcelPath, msExcelPath, cfg::kPathSize);
    setCfgBytes(cfg::kWordPath, msWordPath, cfg::kPathSize);
    setCfgByte(cfg::kPassword, 0);
    setCfgByte(cfg::kPageOffset, kNewPageOffset);
    setCfgDigit(cfg::kLanguage, 0);
    setCfgByte(cfg::kInsertHeader, 0);
    setCfgText(cfg::kHeaderText, cfg::kHeaderTextSize, "");
    setCfgByte(cfg::kInsertFooter, 0);
    setCfgText(cfg::kFooterText, cfg::kFooterTextSize, "");
}

void putUserUnits()
{
    for (int i = 0; i < 2; ++i) {
        setCfgBytes(cfg::kUserUnitText + cfg::kUserUnitTextSize * i, unittext[kFirstUserUnit + i], cfg::kUserUnitTextSize);
        setCfgHexFloat32(cfg::kUserUnitFactor + cfg::kHexFloatSize * i,
                         static_cast<float>(unittextConv[kFirstUserUnit + i]));
    }
    setCfgDigit(cfg::kPressureUnit, 0);
}

void putModemSettings(bool firstStart)
{
    if (firstStart) {
        // The number's field and the modem byte after it: 41 NULs.
        clearCfgBytes(cfg::kTelephoneNumber, cfg::kTelephoneNumberSize + 1);
        // The run of NULs ends on byte 969, so `kModemInUse` is already 0 here and needs no call
        // of its own.
        setCfgByte(cfg::kDialLetter, 'T');
        setCfgByte(cfg::kModemResultMode, 1);
        return;
    }
    setCfgModemSettings();
}

void putWebDefaults()
{
    setCfgByte(cfg::kWebOn, 0);
    setCfgText(cfg::kWebAddress, cfg::kWebAddressSize, "");
    setCfgText(cfg::kWebPassword, cfg::kWebPasswordSize, "");
    setCfgRealText(cfg::kUploadInterval, kNewUploadInterval);
    setCfgIntegerText(cfg::kRefreshHours, 0);
    setCfgIntegerText(cfg::kRefreshMinutes, 0);
    setCfgIntegerText(cfg::kRefreshSeconds, kNewRefreshSeconds);
    setCfgIntegerText(cfg::kWebRecords, kNewWebRecords);
}

void loadInstrumentDefaults(const family::SettingDefaults& defaults)
{
    constexpr float kLowAlarm = -1.0f;
    constexpr float kHighAlarm = 1000.0f;
    constexpr std::int32_t kInterval = 2;
    constexpr std::int32_t kFirstSerial = 48;
    setCfgDigit(cfg::kInstrumentDefaultsMark, 0);
    setCfgDigit(cfg::kBottomSelection, defaults.bottomSelection);
    setCfgFloat32(cfg::kLowAlarm, kLowAlarm);
    setCfgFloat32(cfg::kHighAlarm, kHighAlarm);
    setCfgDigit(cfg::kResolution, defaults.resolution);
    setCfgDigit(cfg::kAutoLog, 0);
    setCfgInt32(cfg::kLogInterval, kInterval);
    setCfgDigit(cfg::kLogIntervalUnit, 0);
    setCfgInt32(cfg::kLeakDuration, defaults.leakDuration);
    setCfgDigit(cfg::kLeakDurationUnit, 0);
    // The binary 10, not a digit: read as one it is no slot at all.
    setCfgByte(cfg::kOverloadSlotAssigned, kAlmoOverloadSlots);
    for (int i = 0; i < kAlmoOverloadSlots; ++i) {
        // The serials run from 48 to 57, each four bytes before its count; the last pair starts at
        // 995 + 8 * 9 = 1067.
        setCfgInt32(cfg::kOverloadSerials + cfg::kOverloadSlotStride * i, kFirstSerial + i);
        setCfgInt32(cfg::kOverloadCounts + cfg::kOverloadSlotStride * i, 0);
        g_almoOverLoads[i] = AlmoOverload{kFirstSerial + i, 0.0f};
    }
    // The same defaults go into the globals, so that the running program agrees with the image
    // without reading it back.
    g_uomSelected = 0;
    g_bottomUnit = defaults.bottomSelection;
    g_lowerAlarmLimit = kLowAlarm;
    g_highAlarmLimit = kHighAlarm;
    g_resolution = defaults.resolution;
    g_autoLogStatus = 0;
    g_event_time = kInterval;
    g_event_unit = 0;
    g_leak_duration = defaults.leakDuration;
    g_leak_unit = 0;
    g_almocfgIndexAt = kAlmoOverloadSlots;
}

ConfigPaths padPaths()
{
    // Zeroed first, so the two bytes after the 24 of text stay NUL. The VLM's path has 19
    // characters and gets 5 blanks.
    ConfigPaths padded{};
    for (std::size_t id = 0; id < padded.size(); ++id) {
        const std::string_view file = family::of(static_cast<int>(id)).configFile;
        for (std::size_t i = 0; i < kCfgPathText; ++i) {
            padded[id][i] = i < file.size() ? file[i] : ' ';
        }
    }
    return padded;
}

}  // namespace

// Filled before `main` from rows that are compile-time constants, so the order of the two files
// does not matter. Another file's global initialiser may still run before this one.
const ConfigPaths CFG_PATHS = padPaths();

const char (&cfg_buffer)[kConfigImageSize] = image;

void resetConfigImage() { std::memset(image, 0, sizeof image); }

void fillConfigImage(char fill) { clearBuf(image, kConfigImageSize, fill); }

std::string configFileName()
{
    // The search for a NUL stops after 24 characters. On an all-blank path `find_last_not_of`
    // gives npos, and npos + 1 wraps to 0, which leaves an empty name.
    const std::string_view path(CFG_PATH, strnlen(CFG_PATH, kCfgPathText));
    return std::string(path.substr(0, path.find_last_not_of(' ') + 1));
}

bool readConfigImage()
{
    const auto bytes = files::readWhole(configFileName());
    if (!bytes) {
        return false;
    }
    // A longer file is cut to the image. A shorter one leaves the tail as it was, which is why
    // `patchConfigImage` blanks the image before reading.
    const std::size_t count = std::min(bytes->size(), static_cast<std::size_t>(kConfigImageSize));
    std::copy_n(bytes->begin(), count, image);
    return true;
}

bool writeConfigImage() { return writeImageFile(); }

void reportConfigNotStored() { popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError])); }

void storeConfigImage()
{
    if (!writeConfigImage()) {
        reportConfigNotStored();
    }
}

bool patchConfigImage(const std::function<void()>& change)
{
    // The old image is held because the blanking below destroys it before it is known whether the
    // file can be read.
    std::array<char, kConfigImageSize> held;
    std::memcpy(held.data(), image, held.size());
    fillConfigImage(' ');
    if (!readConfigImage()) {
        std::memcpy(image, held.data(), held.size());
        return false;
    }
    change();
    // When this write fails, the image still holds the file's bytes with the change applied; only
    // a failed read brings the old image back.
    return writeImageFile();
}

bool patchConfigDigit(int offset, int value)
{
    return patchConfigImage([offset, value] {
        setCfgDigit(offset, value);
        resetCfgWrittenMark();
    });
}

std::int32_t cfgInt32(int offset) { return static_cast<std::int32_t>(fromLittleEndian(wordAt(offset))); }

void setCfgInt32(int offset, std::int32_t value) { putWord(offset, toLittleEndian(static_cast<std::uint32_t>(value))); }

float cfgFloat32(int offset) { return std::bit_cast<float>(fromLittleEndian(wordAt(offset))); }

void setCfgFloat32(int offset, float value) { putWord(offset, toLittleEndian(std::bit_cast<std::uint32_t>(value))); }

float cfgHexFloat32(int offset)
{
    Word word{};
    hex_to_byte(static_cast<std::uint8_t>(word.size()), image + offset, word.data());
    return std::bit_cast<float>(fromLittleEndian(word));
}

void setCfgHexFloat32(int offset, float value)
{
    const Word word = toLittleEndian(std::bit_cast<std::uint32_t>(value));
    byte_to_hex(static_cast<int>(word.size()), word.data(), image + offset);
}

// The byte is not checked: a blank one, as in a field that a new image leaves unset, gives 32 - 48
// = -16.
int cfgDigit(int offset) { return image[offset] - '0'; }

void setCfgDigit(int offset, int value) { setCfgByte(offset, '0' + value); }

void setCfgPortSettings(std::optional<int> baudIndex)
{
    setCfgByte(cfg::kComPort, comsport);
    setCfgBytes(cfg::kComName, comsname, kComNameLength);
    setCfgByte(cfg::kStopBits, stopbits);
    setCfgByte(cfg::kCts, cts);
    setCfgByte(cfg::kXon, xon);
    if (baudIndex) {
        setCfgByte(cfg::kBaudIndex, *baudIndex);
    }
}

void setCfgByte(int offset, int value) { image[offset] = static_cast<char>(value); }

void setCfgBytes(int offset, const void* bytes, int count)
{
    std::memcpy(image + offset, bytes, static_cast<std::size_t>(count));
}

void clearCfgBytes(int offset, int count) { std::memset(image + offset, 0, static_cast<std::size_t>(count)); }

void resetCfgWrittenMark() { setCfgByte(cfg::kWritten, 0); }

void setCfgModemSettings()
{
    setCfgBytes(cfg::kTelephoneNumber, telephone_number, cfg::kTelephoneNumberSize);
    setCfgByte(cfg::kModemInUse, modem_status);
    setCfgByte(cfg::kDialLetter, modem_pulse_tone);
    setCfgByte(cfg::kModemResultMode, modem_result_mode);
}

void setCfgText(int offset, int size, std::string_view text)
{
    const std::string_view stored = text.substr(0, static_cast<std::size_t>(size));
    putText(offset, stored);
    // A text that fills the field exactly gets no NUL, so a reader has to stop at the field's
    // size.
    if (static_cast<int>(stored.size()) < size) {
        setCfgByte(offset + static_cast<int>(stored.size()), 0);
    }
}

void setCfgRealText(int offset, double value) { putText(offset, realNumberText(value)); }

void setCfgIntegerText(int offset, std::int32_t value)
{
    putText(offset, textfmt::field(textfmt::integer(value, cfg::kNumberTextWidth), cfg::kNumberTextWidth));
}

std::optional<double> cfgRealText(int offset) { return textfmt::scanReal(numberField(offset)); }

std::optional<std::int32_t> cfgIntegerText(int offset) { return textfmt::scanInteger(numberField(offset)); }

void fillNewConfigImage(bool firstStart)
{
    // Has to come first, as it wipes everything; bytes that no setter below touches stay blank in
    // the new file.
    fillConfigImage(' ');
    setCfgPortSettings(kNewImageBaudIndex);
    putUserNames();
    putCertificateDefaults();
    const family::Start& start = family::loaded().start;
    if (start.userUnits) {
        putUserUnits();
    }
    if (start.settingDefaults != nullptr) {
        // A null pointer means the family has no such defaults; its fields then stay blank and the
        // globals are left alone.
        loadSettingDefaults(*start.settingDefaults);
    }
    putModemSettings(firstStart);
    putWebDefaults();
    resetCfgWrittenMark();
}

void loadSettingDefaults(const family::SettingDefaults& defaults)
{
    loadInstrumentDefaults(defaults);
    // A family without this flag keeps its daisy-chain bytes and globals as they were.
    if (!defaults.daisyChainOff) {
        return;
    }
    setCfgByte(cfg::kDaisyOn, 0);
    setCfgByte(cfg::kDaisyAddress, 0);
    g_doingDaisy = 0;
    g_krtReadOffset = 0;
}
