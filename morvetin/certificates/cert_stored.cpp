/*
 * Builds a certificate from a stored log or import file instead of live readings. certDataStored
 * first shows panels that already hold data; otherwise it asks for a file, opens it and hands it
 * to the leak reader or to normalCertificate. The latter opens the parameters panel, caps the
 * record count, and scans the records through a table of field offsets chosen by file type and
 * record length. The scan fills datapoints and instrumentReading and gathers units and extremes in
 * a StoredScan, from which the panel is filled. The steps share many globals, so their order in
 * normalCertificate matters.
 */
#include "morvetin/certificates/cert_stored.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/leak_result.h"
#include "morvetin/certificates/leak_stored.h"
#include "morvetin/link/display_text.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Messages.
constexpr int kCannotOpen = 163;

constexpr int kImportFile = 3;
// Bytes read for each record, whatever its length; field offsets must lie below this, because
// recordFrom ends its view there.
constexpr std::size_t kRecordRead = 60;
constexpr int kMostPoints = 20;
// Twice kMostPoints, as a calibration import holds one setting record and one point record for
// each point.
constexpr int kMostCalibrationRecords = 40;
constexpr std::size_t kStandardSerialKept = 13;
constexpr double kLimit = 1000000;
// In volts, so 109 mV: the largest output that is still shown in millivolts.
constexpr double kMillivoltsLimit = 0.109;
constexpr std::size_t kUnitKept = 9;
constexpr std::size_t kShortUnit = 6;

// Header of a calibration-run import: the description and serial of the
// instrument under test.
constexpr std::size_t kHeaderRead = 300;
// The description starts right after the serial, which takes 8 characters from 79 (79 + 8 = 87).
constexpr std::size_t kImportDescriptionAt = 87;
constexpr std::size_t kImportDescriptionLength = 16;
constexpr std::size_t kImportSerialAt = 79;
constexpr std::size_t kImportSerialLength = 8;

// Record fields of each stored layout; -1 where the layout has none.
struct StoredLayout {
    bool rx3;           // altitude and velocity records are possible
    bool rx3isImport;   // the bottom-line kind is judged from the record
    int top;            // 6 characters
    int decimals;       // the number whose decimals count
    int bottom;         // 6 characters, not electrical
    int electricalBottom;
    int applied;
    int appliedAltitude;
    int appliedVelocity;
    int outputActualMeasured;
    int outputActualMeasuredRoot;
    int outputOther;
    int outputUnit;     // word
    int secondValue;
    int feetOrMetres;
};

// Values follow the field order of StoredLayout. In kImport, for example, the applied value is at
// 20 and the output at 44 or 40, depending on the measuring mode.
constexpr StoredLayout kImportRx3is{true, true, 29, 16, 33, 33, 16, 16, 16, 37, 37, 37, 34, 37, -1};
constexpr StoredLayout kImport{true, false, 29, 20, 36, 37, 20, 41, 20, 44, 40, 40, 37, 40, 49};
constexpr StoredLayout kLogRx3is{true, false, 26, 17, 34, 31, 17, 35, 13, 38, 36, 34, 31, -1, 43};
constexpr StoredLayout kLogFramed{true, false, 22, 13, 30, 31, 13, 35, 13, 38, 36, 34, 31, -1, 43};
// Plain logs hold one value at 0 and its unit at 9. With rx3 false they are never taken as
// electrical, altitude or velocity, so the output offsets of -1 are not reached.
constexpr StoredLayout kLogPlain{false, false, 9, 0, -1, -1, 0, 0, 0, -1, -1, -1, -1, -1, -1};

constexpr int kImportRx3isLength = 52;
constexpr int kLogRx3isLength = 55;
constexpr int kLogFramedLength = 57;

// Record length tells the formats apart: an import of 52 is kImportRx3is and any other import
// kImport; otherwise 55 and 57 pick the two RX3 logs and the rest count as plain.
const StoredLayout& layoutOf()
{
    if (g_fileType == kImportFile) {
        return g_recLen == kImportRx3isLength ? kImportRx3is : kImport;
    }
    if (g_recLen == kLogRx3isLength) {
        return kLogRx3is;
    }
    return g_recLen == kLogFramedLength ? kLogFramed : kLogPlain;
}

// ---- fields of the record in `readBuffer` ----

std::string_view recordFrom(int at) { return std::string_view(readBuffer + at, kRecordRead - static_cast<std::size_t>(at)); }

// Takes no -1, unlike numberAt and wordAt, so callers must test for a field the layout lacks, as
// takeKind does for the bottom line.
std::string bytesAt(int at, std::size_t count) { return std::string(readBuffer + at, count); }

bool holds(int at, std::string_view text) { return recordFrom(at).substr(0, text.size()) == text; }

std::optional<double> numberAt(int at) { return at < 0 ? std::nullopt : textfmt::scanReal(recordFrom(at)); }

std::string wordAt(int at) { return at < 0 ? "" : textfmt::scanWord(recordFrom(at), kUnitKept).value_or(""); }

// The text of the number at `at`: its characters after leading blanks.
std::string numberTextAt(int at)
{
    const std::string_view field = recordFrom(at);
    std::size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return "";
    }
    std::size_t end = start;
    // The test for 0 is needed because strchr also finds the terminator of its own string, so a
    // zero byte would pass as a number character. "  12.50 psi" gives "12.50".
    while (end < field.size() && std::strchr("+-.0123456789eE", field[end]) != nullptr && field[end] != 0) {
        ++end;
    }
    return std::string(field.substr(start, end - start));
}

// More than 5 decimals count as 4.
int decimalRule(int decimals) { return decimals > 5 ? 4 : decimals; }

// Names are padded to six characters, the width of the unit texts cut from the records; other
// codes give an empty text.
std::string electricalUnitName(char code)
{
    switch (code) {
    case '6': return "mV    ";
    case '7': return "Volts ";
    case '8': return "mA    ";
    default: return "";
    }
}

// ---- reading the records ----

struct StoredScan {
    // Raw unit texts as found in the records; takeUnitTexts strips them once the scan is over.
    std::string top;
    std::string bottom;
    bool millivoltsSeen = false;
    // Cleared by widen, so it stays true over skipped records and setting records.
    bool firstUsed = true;
    double appliedMin = 0, appliedMax = 0, outputMin = 0, outputMax = 0;
    // Text of the number read last from the record, kept because its count of decimals is lost
    // once it is converted.
    std::string lastNumberText;
};

enum class Judged { Electrical, NotElectrical, Leak };

// The RX3 IS import's bottom-line kind, from the first used record.
Judged judgeRx3isImport(bool& maxMin)
{
    // The tests run from most to least specific: a time word at 45 means leak data, then an
    // electrical unit at 34, then the words at 33. "Min" counts as leak at 45 but as a max/min
    // record at 33, where f_bottomUnit is left as it was.
    maxMin = false;
    for (const char* base : {"Sec", "Min", "Hr ", "Day"}) {
        if (holds(45, base)) {
            return Judged::Leak;
        }
    }
    if (holds(34, "mA") || holds(34, "mV") || holds(34, " V")) {
        f_displayingMvVMa = 1;
        return Judged::Electrical;
    }
    if (holds(33, "Tare")) {
        f_bottomUnit = '5';
    } else if (holds(33, "Switc")) {
        f_bottomUnit = '9';
    } else if (holds(33, "Temp")) {
        f_bottomUnit = 'b';
    } else if (holds(33, "   ")) {
        f_bottomUnit = '4';
    } else if (holds(33, "Max") || holds(33, "Min")) {
        maxMin = true;
    } else {
        f_bottomUnit = 'c';
    }
    return Judged::NotElectrical;
}

// Picks the unit text in order of priority: the RX3 IS import's own text, then the
// pressure-to-electrical names, then the name for the unit code when the value is not converted,
// and last the text in the record.
std::string electricalBottom(const StoredLayout& layout)
{
    if (layout.rx3isImport) {
        return bytesAt(layout.electricalBottom, kShortUnit);
    }
    if (f_VIPtoV != 0) {
        return f_bottomUnit == '8' ? "P->mA " : "P->V  ";
    }
    if (f_VIActualorConverted == 0) {
        return electricalUnitName(static_cast<char>(f_bottomUnit));
    }
    return bytesAt(layout.electricalBottom, kShortUnit);
}

// The first used record decides the kind for the whole file. This overrides the indicator kind set
// by openStoredParamsPanel, which must have run already because the ring on its panel is set here.
void takeKind(const StoredLayout& layout, bool electrical, StoredScan& scan)
{
    if (electrical) {
        calCertType = kCertTransmitter;
        transmitterAndVmVmA = 1;
        ui::setRingIndex(certParamsPanel, paramsctl::certType, 1);
        scan.bottom = electricalBottom(layout);
        return;
    }
    scan.bottom = layout.bottom < 0 ? "" : bytesAt(layout.bottom, kShortUnit);
    calCertType = kCertIndicator;
    transmitterAndVmVmA = 0;
}

// False when the file holds leak data.
bool firstImportRecord(const StoredLayout& layout, StoredScan& scan)
{
    // Other imports rely on the flag in f_displayingMvVMa; the RX3 IS import replaces it with what
    // its first used record shows.
    bool electrical = f_displayingMvVMa != 0;
    if (layout.rx3isImport) {
        bool maxMin = false;
        const Judged judged = judgeRx3isImport(maxMin);
        if (judged == Judged::Leak) {
            return false;
        }
        electrical = judged == Judged::Electrical;
        // The top unit is one word, starting a character earlier in a max/min record; if no word
        // is found, the six characters at the layout's top offset are used.
        const std::string word = wordAt(maxMin ? 24 : 25);
        scan.top = word.empty() ? bytesAt(layout.top, kShortUnit) : word;
    } else {
        scan.top = bytesAt(layout.top, kShortUnit);
    }
    takeKind(layout, electrical, scan);
    return true;
}

void firstLogRecord(const StoredLayout& layout, StoredScan& scan)
{
    // A log takes its decimals from record 0 alone, whereas imports look at each used record.
    storeddecplaces = decimalsOfText(numberTextAt(layout.decimals));
    lower_decPlaces = storeddecplaces;
    scan.top = bytesAt(layout.top, kShortUnit);
    takeKind(layout, layout.rx3 && f_displayingMvVMa != 0, scan);
}

bool beginsWith(const std::string& text, std::string_view start) { return text.compare(0, start.size(), start) == 0; }

// The offset depends on the mode flags: for kImport, an actual measured value is at 44, or at 40
// when the root flag is set, and any other mode reads 40.
int outputAt(const StoredLayout& layout)
{
    const bool actualMeasured = f_VIActualorConverted == 0 && f_VIMeasureorSource == 0;
    if (actualMeasured) {
        return f_VIRootStatus == 0 ? layout.outputActualMeasured : layout.outputActualMeasuredRoot;
    }
    return layout.outputOther;
}

void widen(StoredScan& scan, double applied, double output)
{
    // The first record sets both ends. Starting from the zeros in StoredScan would give values 5
    // and 10 a minimum of 0 instead of 5.
    if (scan.firstUsed) {
        scan.appliedMin = scan.appliedMax = applied;
        scan.outputMin = scan.outputMax = output;
        scan.firstUsed = false;
        return;
    }
    scan.appliedMin = std::min(scan.appliedMin, applied);
    scan.appliedMax = std::max(scan.appliedMax, applied);
    scan.outputMin = std::min(scan.outputMin, output);
    scan.outputMax = std::max(scan.outputMax, output);
}

void takeAltitude(const StoredLayout& layout, bool local, StoredScan& scan)
{
    f_altitude = 1;
    f_velocity = 0;
    const bool feet = layout.feetOrMetres >= 0 && readBuffer[layout.feetOrMetres] == 'f';
    // The text keeps "Local" or "Sea" in front because usedRecord tests for these words on the
    // next record too. Feet get no decimals, metres one.
    scan.bottom = std::string(local ? "Local" : "Sea") + (feet ? "(ft)" : "(m )");
    lower_decPlaces = storeddecplaces = feet ? 0 : 1;
    scan.top = scan.bottom;
}

// One used record: its applied value into element k, and the reading where
// the file holds one.
void usedRecord(const StoredLayout& layout, int k, StoredScan& scan)
{
    // These two flags are inverted: 0 means the record is of that kind, 1 that it is not.
    f_atlocal = static_cast<std::int8_t>(beginsWith(scan.bottom, "Local") ? 0 : 1);
    f_atsea = static_cast<std::int8_t>(beginsWith(scan.bottom, "Sea") ? 0 : 1);
    const bool altitude = layout.rx3 && (f_atlocal == 0 || f_atsea == 0);
    const bool velocity = layout.rx3 && !altitude && beginsWith(scan.top, "knots");
    // Altitude wins over velocity, and both need an rx3 layout; a missing or unreadable number
    // then counts as 0.
    const int appliedAt = altitude ? layout.appliedAltitude : velocity ? layout.appliedVelocity : layout.applied;
    const double applied = numberAt(appliedAt).value_or(0.0);
    scan.lastNumberText = numberTextAt(appliedAt);
    // Stays empty for indicator logs and indicator calibration imports, which supply no reading;
    // instrumentReading[k] is then left alone.
    std::optional<double> output;
    const bool calibrationImport = g_fileType == kImportFile && g_importFileType == 'C';
    if (calCertType == kCertTransmitter) {
        const int at = outputAt(layout);
        output = numberAt(at).value_or(0.0);
        scan.lastNumberText = numberTextAt(at);
        lower_decPlaces = decimalRule(decimalsOfText(scan.lastNumberText));
        // Millivolts become volts, so records from both ranges share one scale when extremes are
        // compared: 50 mV is kept as 0.05. millivoltsBack may undo this after the scan.
        if (beginsWith(wordAt(layout.outputUnit), "mV")) {
            *output /= 1000.0;
            scan.bottom = "V     ";
            scan.millivoltsSeen = true;
        }
    } else if (calibrationImport) {
        lower_decPlaces = storeddecplaces;
    } else if (g_fileType == kImportFile) {
        output = numberAt(layout.secondValue).value_or(0.0);
        scan.lastNumberText = numberTextAt(layout.secondValue);
        lower_decPlaces = decimalRule(decimalsOfText(scan.lastNumberText));
        // For an indicator import that is not a calibration, the decimals of this record's second
        // value replace the count gathered in readStoredRecords.
        storeddecplaces = lower_decPlaces;
    }
    widen(scan, applied, output.value_or(0.0));
    if (altitude) {
        takeAltitude(layout, f_atlocal == 0, scan);
    } else if (velocity) {
        f_altitude = 0;
        f_velocity = 1;
        lower_decPlaces = storeddecplaces = decimalRule(decimalsOfText(scan.lastNumberText));
    } else {
        f_altitude = f_velocity = 0;
    }
    // The caps in countRecords keep k below 20: with 40 calibration records, half is 20 and the
    // last record, 39, becomes element 19.
    datapoints[k] = applied;
    if (output && (calCertType == kCertTransmitter || !calibrationImport)) {
        instrumentReading[k] = *output;
    }
}

// The buffer holds nine characters and a terminator, which is the longest unit text used, such as
// "Local(ft)".
std::string cleaned(const std::string& text)
{
    char buffer[kUnitKept + 1] = {};
    copyText(buffer, text);
    striptopUnit(buffer);
    return buffer;
}

// False when the file was refused (the message has been shown).
bool readStoredRecords(const std::string& path, StoredScan& scan)
{
    const StoredLayout& layout = layoutOf();
    const bool import = g_fileType == kImportFile;
    const bool calibrationImport = import && g_importFileType == 'C';
    // The first half of a calibration import holds settings and the second half points: of 10
    // records, 0 to 4 go to settingForCal and 5 to 9 become elements 0 to 4.
    const int half = calibrationImport ? numberOfRecords / 2 : 0;
    for (int i = 0; i < numberOfRecords; ++i) {
        // The offset is worked out in long long so that a large record index cannot overflow an
        // int.
        readInto(path, static_cast<long long>(g_recStart) + static_cast<long long>(i) * g_recLen, readBuffer, kRecordRead);
        if (calibrationImport && i < half) {
            settingForCal[i] = numberAt(6).value_or(0.0);
            continue;
        }
        if (import && !calibrationImport && g_importFileType != 'N') {
            continue;
        }
        // For an import, "first" is the first record that is used, as setting records come before
        // it; for a log it is simply record 0.
        const bool first = import ? scan.firstUsed : i == 0;
        if (first && import) {
            if (!firstImportRecord(layout, scan)) {
                popups::message("Normal Cert ", "File is off leak type");
                return false;
            }
            // Keeps the largest count of decimals so far, which is why normalCertificate sets
            // storeddecplaces to 0 before the scan.
            storeddecplaces = std::max(storeddecplaces, decimalsOfText(numberTextAt(layout.decimals)));
        } else if (first) {
            firstLogRecord(layout, scan);
        } else if (import) {
            storeddecplaces = std::max(storeddecplaces, decimalsOfText(numberTextAt(layout.decimals)));
        }
        usedRecord(layout, i - half, scan);
    }
    return true;
}

void millivoltsBack(StoredScan& scan)
{
    // Goes back to millivolts only if the whole output fits: a maximum of 0.05 V turns into 50 mV,
    // while a file that reaches 5 V stays in volts.
    if (!scan.millivoltsSeen || transmitterAndVmVmA == 0 || scan.outputMax > kMillivoltsLimit) {
        return;
    }
    for (int k = 0; k < numCalPointsUp && k < kStoredCertPoints; ++k) {
        instrumentReading[k] *= 1000.0;
    }
    scan.outputMin *= 1000.0;
    scan.outputMax *= 1000.0;
    scan.bottom = "mV    ";
}

void takeUnitTexts(const StoredScan& scan)
{
    copyText(topunits, cleaned(scan.top));
    copyText(bottomunits, cleaned(scan.bottom));
    // Altitude texts need all nine characters; cut to six, "Local(ft)" would lose its unit.
    const std::size_t bottomKept = f_altitude == 1 ? kUnitKept : kShortUnit;
    copyText(certg_bottomUnitText, std::string(bottomunits).substr(0, bottomKept));
    copyText(certTopUnitType, std::string(topunits).substr(0, kShortUnit));
}

void fillParamsPanel(const StoredScan& scan)
{
    using namespace paramsctl;
    const int p = certParamsPanel;
    const bool transmitter = calCertType == kCertTransmitter;
    setDimmedAll(p, kTransmitterFields, !transmitter);
    setDimmedAll(p, kIndicatorFields, transmitter);
    // The pressure side uses the stored decimals and the output side lower_decPlaces, as the two
    // values can have different resolutions.
    indicatorDecPlaces = storeddecplaces;
    ui::setPrecision(p, calFull, indicatorDecPlaces);
    ui::setValue(p, decimals, indicatorDecPlaces);
    ui::setPrecision(p, pressureFull, indicatorDecPlaces);
    ui::setPrecision(p, pressureZero, indicatorDecPlaces);
    ui::setPrecision(p, outputZero, lower_decPlaces);
    ui::setPrecision(p, outputFull, lower_decPlaces);
    const bool calibrationImport = g_fileType == kImportFile && g_importFileType == 'C';
    if (transmitter) {
        for (const int control : {outputUnit, outputFullUnit}) {
            ui::setText(p, control, bottomunits);
        }
        for (const int control : {pressureUnit, pressureFullUnit}) {
            ui::setText(p, control, topunits);
        }
        // A calibration import brings its own range limits; for other files the smallest and
        // largest values found in the scan stand in for them.
        ui::setValue(p, pressureZero, calibrationImport ? g_pressureRangeZero : scan.appliedMin);
        ui::setValue(p, pressureFull, calibrationImport ? g_pressureRangeFull : scan.appliedMax);
        ui::setValue(p, outputZero, calibrationImport ? g_bottomRangeZero : scan.outputMin);
        ui::setValue(p, outputFull, calibrationImport ? g_bottomRangeFull : scan.outputMax);
    } else {
        // An indicator's zero is taken as 0 unless a calibration import gives one, so the lowest
        // applied value is not used here.
        ui::setValue(p, calZero, calibrationImport ? g_pressureRangeZero : 0.0);
        ui::setValue(p, calFull, calibrationImport ? g_pressureRangeFull : scan.appliedMax);
        ui::setText(p, calUnit, topunits);
    }
    if (calibrationImport) {
        ui::setValue(certPanel, certctl::accuracy, testInstrumentAccuracy);
    }
    // Points, type and zero are fixed by the file. Dimming them comes after the setDimmedAll
    // calls, which could otherwise enable some of them again.
    for (const int control : {pointsUp, pointsDown, vacuumUp, vacuumDown, certType, calZero}) {
        ui::setDimmed(p, control, true);
    }
}

void openStoredParamsPanel()
{
    certParamsPanel = ui::loadPanel(certPanel, kCertParamsPanelResource);
    loadPan(kCertParamsSelector);
    calCertType = kCertIndicator;
    // Both limits are widened before fillParamsPanel sets the values, so negative zeros and large
    // spans fit.
    ui::setRange(certParamsPanel, paramsctl::calZero, -kLimit, kLimit);
    ui::setRange(certParamsPanel, paramsctl::calFull, -kLimit, kLimit);
    bottomUnitsConverted = 0;
    ui::displayPanel(certParamsPanel);
}

// Caps the count before any record is read, which protects the arrays filled by the scan. A log of
// 25 records gives 20 points and numCalPoints 19; a calibration import of 10 gives 5 and 4.
void countRecords()
{
    if (g_fileType == kImportFile && g_importFileType == 'C') {
        numberOfRecords = std::min(numberOfRecords, kMostCalibrationRecords);
        numCalPointsUp = numberOfRecords / 2;
    } else {
        numberOfRecords = std::min(numberOfRecords, kMostPoints);
        numCalPointsUp = numberOfRecords;
    }
    numCalPoints = numCalPointsUp - 1;
    ui::setValue(certParamsPanel, paramsctl::pointsUp, numCalPointsUp);
}

void takeImportHeader(const std::string& path)
{
    // Zero-filled first, so a file shorter than 300 bytes leaves zeros and not stray data in the
    // fields.
    char header[kHeaderRead] = {};
    readInto(path, 0, header, kHeaderRead);
    ui::setText(certPanel, certctl::description, std::string(header + kImportDescriptionAt, kImportDescriptionLength));
    ui::setText(certPanel, certctl::serial, std::string(header + kImportSerialAt, kImportSerialLength));
}

void normalCertificate(const std::string& path)
{
    certSetup = 1;
    certDataStoredReal = kCertDataStored;
    ui::setDimmed(certPanel, certctl::liveData, true);
    numCalPoints = numCalPointsUp = numCalPointsDown = 0;
    // The panel must exist before countRecords and the scan, as both set controls on it.
    openStoredParamsPanel();
    countRecords();
    storeddecplaces = 0;
    f_altitude = f_velocity = 0;
    if (g_fileType == kImportFile && g_importFileType == 'C') {
        takeImportHeader(path);
    }
    StoredScan scan;
    if (!readStoredRecords(path, scan)) {
        return;
    }
    // Has to come before the next two calls, since it changes the unit text and extremes that they
    // copy out.
    millivoltsBack(scan);
    takeUnitTexts(scan);
    fillParamsPanel(scan);
}

bool leakDataAtHand() { return leakGraphPanelOpen == 1 || leakCertDataStored == 1 || doingLeakEditCert == 1; }

// Opens the chosen file with its header reader; false (with the message
// shown) when it cannot be.
bool openStoredFile(const std::string& path)
{
    const long long size = files::size(path);
    if (size < 0) {
        popups::message(msgs[kFileErrorTitle], msgs[kCannotOpen]);
        return false;
    }
    // The name is checked here as well as by the file filter; kinds other than import and log are
    // refused before any header is read.
    const int kind = fileKindByName(path, false);
    if (kind != kImpFile && kind != kLogFile) {
        popups::message(msgs[kFileExtensionTitle], msgs[kInvalidExtension]);
        return false;
    }
    openByKind(kind, path, size);
    return true;
}

void takeStandardFromFile()
{
    // Marks each row as already read, because the values come from the file and not from live
    // readings.
    std::fill(std::begin(certReadingTaken), std::end(certReadingTaken), 1);
    ui::setDimmed(certPanel, certctl::standardSerial, false);
    ui::setDimmed(certPanel, certctl::standardAccuracy, false);
    // At most 13 characters are kept, fewer if the text ends earlier.
    ui::setText(certPanel, certctl::standardSerial,
                std::string(f_pmserialno, strnlen(f_pmserialno, kStandardSerialKept)));
    ui::setValue(certPanel, certctl::standardAccuracy, f_stdaccuracy);
}

}  // namespace

int certDataStored(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // Leak data already at hand comes first, then an open data panel; a file is asked for only
    // when neither exists, so existing results are not replaced.
    if (leakDataAtHand()) {
        if (leakResultPanelOpen == 0) {
            openLeakPanel();
        }
        ui::displayPanel(leakResultPanel);
        return 0;
    }
    if (certDataPanelOpened != 0) {
        ui::displayPanel(certDataPanel);
        return 0;
    }
    const std::optional<std::string> chosen =
        popups::selectFile(defaultPath, "*.log;*.imp", msgs[kViewFileTitle], false);
    if (!chosen || chosen->empty()) {
        return 0;
    }
    f_fileName = *chosen;
    if (!openStoredFile(f_fileName)) {
        return 0;
    }
    takeStandardFromFile();
    // The type chosen at the start of the session decides the reader, not the content of the file;
    // normalCertificate refuses an RX3 IS import that turns out to hold leak data.
    if (logLeakCert == 1) {
        readStoredLeakData(f_fileName);
        return 0;
    }
    normalCertificate(f_fileName);
    return 0;
}

void registerCertStoredCallbacks() { ui::registerControlCallback("certDataStored", certDataStored); }
