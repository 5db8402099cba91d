/*
 * Holds the program's settings as one fixed-size image, cfg_buffer, in which each setting has its
 * own offset and encoding. The image is read from and written to the file named by CFG_PATH as a
 * whole, while small accessors convert single fields to and from numbers. A new image starts as
 * all spaces and is then filled section by section, partly from current program state and partly
 * from defaults. For the ALMO and KRT581 families the defaults also go into the live settings, so
 * memory and image start out equal.
 */
#include "morvetin/shell/config_image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "morvetin/link/helpers.h"
#include "morvetin/link/link_state.h"
#include "morvetin/shell/shell_state.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

constexpr int kVlmFamily = 2;
constexpr int kAlmoFamily = 7;
constexpr int kKrt581Family = 9;
constexpr int kNewImageBaudIndex = 3;
constexpr std::int8_t kNewPageOffset = 4;
constexpr char kDefaultUserName[] = "A.N Other";

// Indexed by family number: entry 2 is the VLM file, 7 the ALMO file and 9 the KRT581 file.
constexpr std::string_view kConfigFiles[10] = {
    "c:\\morvetin\\morvetin.cfg", "c:\\morvetin\\morvetin.cfg", "c:\\morvetin\\vlm.cfg",
    "c:\\morvetin\\korbe.cfg",    "c:\\morvetin\\fendal.cfg",   "c:\\morvetin\\torvik.cfg",
    "c:\\morvetin\\rx3proav.cfg", "c:\\morvetin\\almo.cfg",     "c:\\morvetin\\rx3is.cfg",
    "c:\\morvetin\\krt581.cfg",
};

// Does no bounds check: offset plus count must stay within the image, and the source must hold at
// least count bytes.
void putBytes(int offset, const void* bytes, int count)
{
    std::memcpy(cfg_buffer + offset, bytes, static_cast<std::size_t>(count));
}

// Writes no terminating NUL; a field that needs one gets it from a separate putByte.
void putText(int offset, std::string_view text)
{
    putBytes(offset, text.data(), static_cast<int>(text.size()));
}

void putByte(int offset, int value) { cfg_buffer[offset] = static_cast<char>(value); }

std::uint32_t littleEndian(int offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast to unsigned char matters: a signed byte of 0x80 or more would be sign-extended
        // and set all the higher bits.
        value = (value << 8) | static_cast<unsigned char>(cfg_buffer[offset + i]);
    }
    return value;
}

void putLittleEndian(int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        putByte(offset + i, static_cast<int>((value >> (8 * i)) & 0xFF));
    }
}

void putNumberText(int offset, const std::string& text)
{
    putText(offset, textfmt::field(text, cfg::kNumberTextWidth));
}

void putSerialSettings()
{
    putByte(cfg::kComPort, comsport);
    putBytes(cfg::kComName, comsname, 4);
    putByte(cfg::kStopBits, stopbits);
    putByte(cfg::kCts, cts);
    putByte(cfg::kXon, xon);
    // The serial settings above come from memory, but a new image gets a fixed baud index.
    putByte(cfg::kBaudIndex, kNewImageBaudIndex);
}

void putUserNames()
{
    // One character short of the slot, which leaves the last byte for the NUL written in the loop.
    const std::string name = textfmt::field(kDefaultUserName, cfg::kUserNameSize - 1);
    for (int i = 0; i < cfg::kUserNameCount; ++i) {
        const int offset = cfg::kUserNames + i * cfg::kUserNameSize;
        putText(offset, name);
        putByte(offset + cfg::kUserNameSize - 1, 0);
    }
    putByte(cfg::kSelectedUser, 1);
}

void putCertificateDefaults()
{
    putBytes(cfg::kExcelPath, msExcelPath, cfg::kPathSize);
    putBytes(cfg::kWordPath, msWordPath, cfg::kPathSize);
    putByte(cfg::kPassword, 0);
    putByte(cfg::kPageOffset, kNewPageOffset);
    // Stored as the character '0', unlike the zero bytes around it, which replace the spaces of
    // the fill.
    putByte(cfg::kLanguage, '0');
    putByte(cfg::kInsertHeader, 0);
    putByte(cfg::kHeaderText, 0);
    putByte(cfg::kInsertFooter, 0);
    putByte(cfg::kFooterText, 0);
}

void putUserUnits()
{
    for (int i = 0; i < 2; ++i) {
        // Each text takes 6 bytes and each factor 8, since a four-byte float is stored as eight
        // hex characters.
        putBytes(cfg::kUserUnitText + 6 * i, unittext[kFirstUserUnit + i], 6);
        setCfgHexFloat32(cfg::kUserUnitFactor + 8 * i, static_cast<float>(unittextConv[kFirstUserUnit + i]));
    }
    setCfgDigit(cfg::kPressureUnit, 0);
}

void putModemSettings(bool firstStart)
{
    // On a first start the number is blanked and tone dialling preset; otherwise the modem
    // settings in memory are carried over.
    if (firstStart) {
        std::memset(cfg_buffer + cfg::kTelephoneNumber, 0, cfg::kTelephoneNumberSize + 1);
        putByte(cfg::kDialLetter, 'T');
        putByte(cfg::kModemResultMode, 1);
        return;
    }
    putBytes(cfg::kTelephoneNumber, telephone_number, cfg::kTelephoneNumberSize);
    putByte(cfg::kModemInUse, modem_status);
    putByte(cfg::kDialLetter, modem_pulse_tone);
    putByte(cfg::kModemResultMode, modem_result_mode);
}

void putWebDefaults()
{
    putByte(cfg::kWebOn, 0);
    putByte(cfg::kWebAddress, 0);
    putByte(cfg::kWebPassword, 0);
    putNumberText(cfg::kUploadInterval, textfmt::real(15.0));
    putNumberText(cfg::kRefreshHours, textfmt::integer(0, cfg::kNumberTextWidth));
    putNumberText(cfg::kRefreshMinutes, textfmt::integer(0, cfg::kNumberTextWidth));
    putNumberText(cfg::kRefreshSeconds, textfmt::integer(15, cfg::kNumberTextWidth));
    putNumberText(cfg::kWebRecords, textfmt::integer(10, cfg::kNumberTextWidth));
}

// What the ALMO and the KRT581 defaults differ in.
struct InstrumentDefaults {
    // Goes both into the image and into g_bottomUnit.
    int bottomSelection;
    int resolution;
    std::int32_t leakDuration;
};

constexpr InstrumentDefaults kAlmoDefaults{4, 7, 3};
constexpr InstrumentDefaults kKrt581Defaults{0, 2, 30};

// Each value is written twice, to the image and to its global; a new default needs both, or the
// program and its file disagree until the next load. The encodings differ by field: single digits
// as characters, integers and floats as four bytes.
void loadInstrumentDefaults(const InstrumentDefaults& defaults)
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
    putByte(cfg::kOverloadSlotAssigned, kAlmoOverloadSlots);
    for (int i = 0; i < kAlmoOverloadSlots; ++i) {
        // Slot i gets serial 48 + i, so no two slots start with the same serial. The count is an
        // integer in the image but a float in memory.
        setCfgInt32(cfg::kOverloadSerials + cfg::kOverloadSlotStride * i, kFirstSerial + i);
        setCfgInt32(cfg::kOverloadCounts + cfg::kOverloadSlotStride * i, 0);
        g_almoOverLoads[i] = AlmoOverload{kFirstSerial + i, 0.0f};
    }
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

constexpr ConfigPaths padPaths()
{
    ConfigPaths padded{};
    for (std::size_t family = 0; family < padded.size(); ++family) {
        const std::string_view file = kConfigFiles[family];
        for (std::size_t i = 0; i < kCfgPathText; ++i) {
            // Pads with spaces to the fixed path width, and a longer name would be cut there;
            // configFileName removes the padding again.
            padded[family][i] = i < file.size() ? file[i] : ' ';
        }
    }
    return padded;
}

}  // namespace

constexpr ConfigPaths CFG_PATHS = padPaths();

std::string configFileName()
{
    // The length is capped because the path may fill its field without a NUL. For a blank path
    // find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    const std::string_view path(CFG_PATH, strnlen(CFG_PATH, kCfgPathText));
    return std::string(path.substr(0, path.find_last_not_of(' ') + 1));
}

bool readConfigImage()
{
    const auto bytes = files::readWhole(configFileName());
    if (!bytes) {
        return false;
    }
    // A longer file is cut to the image size. A shorter one replaces only the leading bytes, and
    // the rest of the image keeps what it held; a failed read changes nothing.
    const std::size_t count = std::min(bytes->size(), static_cast<std::size_t>(kConfigImageSize));
    std::memcpy(cfg_buffer, bytes->data(), count);
    return true;
}

void writeConfigImage()
{
    files::writeWhole(configFileName(), files::Bytes(cfg_buffer, cfg_buffer + kConfigImageSize));
}

std::int32_t cfgInt32(int offset) { return static_cast<std::int32_t>(littleEndian(offset)); }

void setCfgInt32(int offset, std::int32_t value) { putLittleEndian(offset, static_cast<std::uint32_t>(value)); }

float cfgFloat32(int offset) { return std::bit_cast<float>(littleEndian(offset)); }

void setCfgFloat32(int offset, float value) { putLittleEndian(offset, std::bit_cast<std::uint32_t>(value)); }

void setCfgHexFloat32(int offset, float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // Low byte first, whatever the machine's byte order: 1.0 is 0x3F800000 and is passed on as 00
    // 00 80 3F.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    byte_to_hex(4, bytes, cfg_buffer + offset);
}

// Does not check for a digit: a field still holding the fill space gives 32 - 48 = -16.
int cfgDigit(int offset) { return cfg_buffer[offset] - '0'; }

// One character only, so the value must lie in 0 to 9.
void setCfgDigit(int offset, int value) { putByte(offset, '0' + value); }

void fillNewConfigImage(bool firstStart)
{
    // Must come first, as it overwrites the whole image; fields that no later step sets stay
    // spaces.
    clearBuf(cfg_buffer, kConfigImageSize, ' ');
    putSerialSettings();
    putUserNames();
    putCertificateDefaults();
    if (g_morvefor == kVlmFamily || g_morvefor == kAlmoFamily) {
        putUserUnits();
    }
    if (g_morvefor == kAlmoFamily) {
        // This also resets the live alarm, logging and leak-test settings, not just the image.
        loadalmodefaultsintocfg();
    } else if (g_morvefor == kKrt581Family) {
        loadkrt581defaultsintocfg();
    }
    putModemSettings(firstStart);
    putWebDefaults();
    putByte(cfg::kWritten, 0);
}

void loadalmodefaultsintocfg() { loadInstrumentDefaults(kAlmoDefaults); }

void loadkrt581defaultsintocfg()
{
    loadInstrumentDefaults(kKrt581Defaults);
    putByte(cfg::kDaisyOn, 0);
    putByte(cfg::kDaisyAddress, 0);
    g_doingDaisy = 0;
    g_krtReadOffset = 0;
}
