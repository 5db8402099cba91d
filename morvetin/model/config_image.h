// The configuration image (`ConfigImage`): the 2000-byte settings file of
// each instrument family, held in memory as `cfg_buffer` and always read
// and written whole. The file of the loaded family is named by `CFG_PATH`.
// Only the functions below change `cfg_buffer`; the program reads it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/model/family.h"

inline constexpr int kConfigImageSize = 2000;
inline constexpr int kCfgPathSize = 26;
inline constexpr int kCfgPathText = 24;  // the path, blank-padded; 2 NULs follow

// The configuration file of each family, blank-padded to 24 characters.
using ConfigPaths = std::array<std::array<char, kCfgPathSize>, 10>;
extern const ConfigPaths CFG_PATHS;

// Offsets of the image's fields.
namespace cfg {
inline constexpr int kComPort = 0;
inline constexpr int kComName = 1;
inline constexpr int kStopBits = 5;
inline constexpr int kCts = 6;
inline constexpr int kXon = 7;
inline constexpr int kBaudIndex = 8;
inline constexpr int kUserNames = 9;  // ten names of 31 bytes
inline constexpr int kUserNameSize = 31;
inline constexpr int kUserNameCount = 10;
inline constexpr int kUserNameLength = 30;  // blank-padded, then a NUL
inline constexpr int kSelectedUser = 319;
inline constexpr int kCertificateNumber = 321;
inline constexpr int kCertificateNumberSize = 20;
inline constexpr int kExcelPath = 360;
inline constexpr int kWordPath = 460;
inline constexpr int kPathSize = 100;
inline constexpr int kPassword = 560;
inline constexpr int kPasswordSize = 10;
inline constexpr int kPageOffset = 570;
inline constexpr int kLanguage = 571;
inline constexpr int kInsertHeader = 592;
inline constexpr int kHeaderText = 593;
inline constexpr int kHeaderTextSize = 100;
inline constexpr int kInsertFooter = 693;
inline constexpr int kFooterText = 694;
inline constexpr int kFooterTextSize = 200;
inline constexpr int kUserUnitText = 900;  // units 12 and 13, 6 bytes each
inline constexpr int kUserUnitFactor = 912;  // units 12 and 13, 8 hex characters each
inline constexpr int kUserUnitTextSize = 6;
inline constexpr int kHexFloatSize = 8;
inline constexpr int kPressureUnit = 928;
inline constexpr int kTelephoneNumber = 929;
inline constexpr int kTelephoneNumberSize = 40;
inline constexpr int kModemInUse = 969;
inline constexpr int kDialLetter = 970;
inline constexpr int kModemResultMode = 971;
inline constexpr int kInstrumentDefaultsMark = 972;
inline constexpr int kBottomSelection = 973;
inline constexpr int kLowAlarm = 974;
inline constexpr int kHighAlarm = 978;
inline constexpr int kResolution = 982;
inline constexpr int kAutoLog = 983;
inline constexpr int kLogInterval = 984;
inline constexpr int kLogIntervalUnit = 988;
inline constexpr int kLeakDuration = 989;
inline constexpr int kLeakDurationUnit = 993;
inline constexpr int kOverloadSlotAssigned = 994;
inline constexpr int kOverloadSerials = 995;  // + 8 i
inline constexpr int kOverloadCounts = 999;   // + 8 i
inline constexpr int kOverloadSlotStride = 8;
inline constexpr int kWebOn = 1095;
inline constexpr int kWebAddress = 1096;
inline constexpr int kWebAddressSize = 301;
inline constexpr int kWebPassword = 1397;
inline constexpr int kWebPasswordSize = 11;
inline constexpr int kUploadInterval = 1408;
inline constexpr int kRefreshHours = 1416;
inline constexpr int kRefreshMinutes = 1424;
inline constexpr int kRefreshSeconds = 1432;
inline constexpr int kWebRecords = 1440;
inline constexpr int kNumberTextWidth = 6;
inline constexpr int kDaisyOn = 1449;
inline constexpr int kDaisyAddress = 1450;
inline constexpr int kWritten = 1451;  // set to 0 by most writers
}  // namespace cfg

extern const char (&cfg_buffer)[kConfigImageSize];

// Puts the image back to its start value: all bytes 0.
void resetConfigImage();
// Sets every byte of the image to `fill`.
void fillConfigImage(char fill);

// The file name of `CFG_PATH`: the path without its padding.
std::string configFileName();

// Reads the file into `cfg_buffer` (as far as it goes); false when the file
// cannot be read.
bool readConfigImage();
// Writes all 2000 bytes of `cfg_buffer` over the file; false when it could
// not be written (the file then keeps what it held).
bool writeConfigImage();
// Tells the person that a configuration file was not written: "OpenFile" /
// "Error opening file".
void reportConfigNotStored();
// Writes the image and tells the person when it could not be written.
void storeConfigImage();

// The way every setting writer changes the file: reads it into
// `cfg_buffer` (blank where a short file ends), lets `change` set the
// writer's own bytes and writes the whole image back, so every other byte
// keeps what the file held. An image that could not be read is never
// written, as it would lack the family's stored settings: then the file is
// left alone, `change` is not called, `cfg_buffer` keeps what it held and
// the result is false. True when the image was read and written.
bool patchConfigImage(const std::function<void()>& change);
// A patch of one digit setting (with `kWritten` set to 0).
bool patchConfigDigit(int offset, int value);

// Field encodings: int32 and float32 least significant byte first; a digit
// is '0' + value; a hex float32 is its four bytes as 8 hexadecimal
// characters (read back also in the '(' to '/' form that earlier runs
// wrote for bytes 0x80..0xFF).
std::int32_t cfgInt32(int offset);
void setCfgInt32(int offset, std::int32_t value);
float cfgFloat32(int offset);
void setCfgFloat32(int offset, float value);
float cfgHexFloat32(int offset);
void setCfgHexFloat32(int offset, float value);
int cfgDigit(int offset);
void setCfgDigit(int offset, int value);
// Bytes 0..8, the serial port: the port, its name, stop bits, CTS and
// XON/XOFF in use, and `baudIndex` (an index of `baudarray`); without an
// index the stored baud rate stays.
void setCfgPortSettings(std::optional<int> baudIndex);
// A byte field: the value as it is (not as a digit).
void setCfgByte(int offset, int value);
// A field of `count` bytes, copied whole.
void setCfgBytes(int offset, const void* bytes, int count);
// A field of `count` NULs.
void clearCfgBytes(int offset, int count);
// Byte `kWritten` := 0, as most writers leave it.
void resetCfgWrittenMark();
// The modem settings in use: the telephone number, the modem in use, the
// dial letter and the result mode.
void setCfgModemSettings();
// A text field of `size` bytes: the text, cut to the field, and a NUL
// after it when it is shorter. The rest of the field keeps its bytes.
void setCfgText(int offset, int size, std::string_view text);
// Number texts: 6 characters, right-aligned; a real keeps as many
// decimals as fit. Read back as the first number in the field; nothing
// when it holds none.
void setCfgRealText(int offset, double value);
void setCfgIntegerText(int offset, std::int32_t value);
std::optional<double> cfgRealText(int offset);
std::optional<std::int32_t> cfgIntegerText(int offset);

// Builds a new image of the loaded family in `cfg_buffer` from the settings
// in use, with the defaults of a new file. `firstStart` gives the modem
// defaults; otherwise the modem settings in use are stored.
void fillNewConfigImage(bool firstStart);

// The defaults of the instrument's settings: written into the image and set
// in memory.
void loadSettingDefaults(const family::SettingDefaults& defaults);
