/*
 * Brings the program up for one instrument family, both at the program's start and when the family
 * changes while it runs. The family number in g_morvefor has to be set first, from own.cfg at the
 * start; startitoff then picks the configuration path by it, reads that file into cfg_buffer,
 * spreads the image over the program's globals and loads the family's panel and menu. The argument
 * first decides which way the port and modem settings travel: on 1 they come from the file and the
 * port is opened, otherwise the settings in use are written into the new family's file and the
 * port is left as it is. Values from the file are checked or replaced by a default in many places,
 * so a damaged byte does not become an index or a unit.
 */
#include "morvetin/app/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "morvetin/model/config_image.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/web_bridge.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

constexpr std::uint8_t kDefaultFamily = families::rx3pro;

// Characters without the ending zero, so timedLoggingFormat needs room for seven.
constexpr int kLoggingFormatLength = 6;

// The file stores a position in this table and not the rate itself, so reordering the entries
// would change the meaning of files already written.
constexpr int kBaudCount = 6;
constexpr std::int32_t baudarray[kBaudCount] = {1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::int32_t kDefaultBaud = 9600;
constexpr int kQueueSize = 512;
constexpr double kStartTimeout = 1.0;
constexpr double kStartWait = 3.0;

// Serves both as the upper pressure range in memory and as the top of the gauge and the two
// meters, which keeps them in step.
constexpr double kStartRange = 700.0;
constexpr double kGaugeMinimum = -1.0;
// Used for the number of points and for the right end of the x axis, so one point takes one unit
// of the axis.
constexpr std::int32_t kMonitorPoints = 100000;

constexpr int kMaxPageOffset = 10;
constexpr float kMaxUserFactor = 100000.0f;

// A folder that did not answer at start is told in the start's message,
// once the window shows, and not by each step of start-up it holds back.
bool answers(std::string_view programPath) { return files::answers(files::map(programPath)); }

// ---- Connect while going online ----

// Going online from a Connect press runs.
bool connecting = false;

// Finds Connect by its callback name and not by a control number, so it works on whichever
// family's panel is loaded and covers several controls that share the callback.
void dimConnect(bool dimmed)
{
    for (const int control : ui::controlIds(mainPanel)) {
        if (ui::callbackName(mainPanel, control) == kConnectCallback) {
            ui::setDimmed(mainPanel, control, dimmed);
        }
    }
}

// ---- reading the image ----

std::int8_t signedByte(int offset) { return static_cast<std::int8_t>(cfg_buffer[offset]); }

// Copies `count` bytes of the image into `text` and ends it there.
void copyText(char* text, int offset, int count)
{
    // Copies the field whole, without stopping at a zero inside it; the target must hold count + 1
    // bytes.
    std::memcpy(text, cfg_buffer + offset, static_cast<std::size_t>(count));
    text[count] = '\0';
}

// A digit in [low, high], else `otherwise`.
int digitIn(int offset, int low, int high, int otherwise)
{
    const int digit = cfgDigit(offset);
    // With the range 5 to 7 and the fallback 7, a stored 6 stays 6 and a stored 9 becomes 7.
    return digit >= low && digit <= high ? digit : otherwise;
}

// ---- applying the image ----

void applyUserNames()
{
    for (int i = 0; i < cfg::kUserNameCount; ++i) {
        copyText(certUserNameList[i], cfg::kUserNames + i * cfg::kUserNameSize, cfg::kUserNameSize);
    }
    const std::int8_t selected = signedByte(cfg::kSelectedUser);
    // Counts from 1, not 0. A stored 0, a negative byte or a number past the last name selects the
    // first name, which keeps the lookup in applySelectedUserName inside the list.
    usernameindex = selected >= 1 && selected <= cfg::kUserNameCount ? selected : 1;
}

// Must follow applyUserNames, which fills the list and sets the index; index 1 reads entry 0.
void applySelectedUserName()
{
    std::memcpy(cfgCertUserName, certUserNameList[usernameindex - 1], sizeof cfgCertUserName - 1);
    cfgCertUserName[sizeof cfgCertUserName - 1] = '\0';
}

void applyPassword()
{
    // A first byte of zero means that no password is set; any other first byte makes the whole
    // field the password.
    p_passwordSet = cfg_buffer[cfg::kPassword] != 0 ? 1 : 0;
    if (p_passwordSet == 1) {
        copyText(p_passwordValue, cfg::kPassword, kPasswordSize);
    } else {
        // Wipes the password of the configuration loaded before, so it does not linger when this
        // one has none.
        clearBuf(p_passwordValue, sizeof p_passwordValue, 0);
    }
}

void applyHeaderAndFooter()
{
    g_insertHeader = signedByte(cfg::kInsertHeader);
    copyText(g_headerText, cfg::kHeaderText, sizeof g_headerText - 1);
    g_insertFooter = signedByte(cfg::kInsertFooter);
    copyText(g_footerText, cfg::kFooterText, sizeof g_footerText - 1);
}

void applyCertificateSettings()
{
    applyUserNames();
    applySelectedUserName();
    copyText(msExcelPath, cfg::kExcelPath, cfg::kPathSize);
    copyText(msWordPath, cfg::kWordPath, cfg::kPathSize);
    applyPassword();
    // A stored 12 becomes 10, while a stored 4 is kept.
    certHeaderOffset = std::min<std::int8_t>(signedByte(cfg::kPageOffset), kMaxPageOffset);
    whichLanguage = static_cast<std::uint8_t>(digitIn(cfg::kLanguage, 0, kLanguageCount - 1, 0));
    applyHeaderAndFooter();
    copyText(cfgCertRx3Number, cfg::kCertificateNumber, cfg::kCertificateNumberSize);
}

void applyUserUnits()
{
    for (int i = 0; i < 2; ++i) {
        const int unit = kFirstUserUnit + i;
        copyText(unittext[unit], cfg::kUserUnitText + cfg::kUserUnitTextSize * i, cfg::kUserUnitTextSize);
        const float factor = cfgHexFloat32(cfg::kUserUnitFactor + cfg::kHexFloatSize * i);
        // The NaN test, the lower bound and the upper bound together let through only factors
        // above 0 and up to 100000. Anything else becomes 1.0, which leaves a converted value
        // unchanged instead of turning it into zero or nonsense.
        const bool usable = !std::isnan(factor) && factor > 0.0f && factor <= kMaxUserFactor;
        unittextConv[unit] = usable ? factor : 1.0;
    }
}

void applyLoggingSettings()
{
    g_autoLogStatus = cfgDigit(cfg::kAutoLog);
    g_event_time = cfgInt32(cfg::kLogInterval);
    g_event_unit = cfgDigit(cfg::kLogIntervalUnit);
    g_leak_duration = cfgInt32(cfg::kLeakDuration);
    g_leak_unit = cfgDigit(cfg::kLeakDurationUnit);
}

void applyWebSettings()
{
    g_int_Status = signedByte(cfg::kWebOn);
    copyText(g_int_Address, cfg::kWebAddress, kWebAddressSize);
    copyText(g_int_Password, cfg::kWebPassword, kWebPasswordSize);
    // A number field that cannot be read keeps the value already in memory, here and for the
    // refresh times and the record count below.
    g_int_DataUpRate = cfgRealText(cfg::kUploadInterval).value_or(g_int_DataUpRate);
    g_int_webRefreshRate_h = cfgIntegerText(cfg::kRefreshHours).value_or(g_int_webRefreshRate_h);
    g_int_webRefreshRate_m = cfgIntegerText(cfg::kRefreshMinutes).value_or(g_int_webRefreshRate_m);
    g_int_webRefreshRate_s = cfgIntegerText(cfg::kRefreshSeconds).value_or(g_int_webRefreshRate_s);
    g_int_webRecords = cfgIntegerText(cfg::kWebRecords).value_or(g_int_webRecords);
}

void applyConfigImage()
{
    applyCertificateSettings();
    family::loadedDriver().online.applyStoredSettings();
    applyWebSettings();
}

// ---- serial and modem settings ----

void useSerialDefaults()
{
    // These hold until a file is read, and stay in force when none exists. Parity and data bits
    // are not among the settings taken from the file, so on a first start they come from here
    // alone.
    comsport = 1;
    baudrate = kDefaultBaud;
    parity = 0;
    databits = 8;
    stopbits = 1;
    xon = 0;
    cts = 1;
}

void takeSerialSettings()
{
    comsport = signedByte(cfg::kComPort);
    copyText(comsname, cfg::kComName, 4);
    stopbits = signedByte(cfg::kStopBits);
    cts = signedByte(cfg::kCts);
    xon = signedByte(cfg::kXon);
    const std::int8_t index = signedByte(cfg::kBaudIndex);
    // Index 3 gives 9600 and index 5 gives 38400; an index outside the table, such as 6 or -1,
    // falls back to 9600.
    baudrate = index >= 0 && index < kBaudCount ? baudarray[index] : kDefaultBaud;
}

// The reverse of takeSerialSettings: the rate in use is turned back into its table position, so
// 19200 is stored as 4. A rate that is not in the table is passed on as no position at all.
void storeSerialSettings()
{
    const auto* found = std::find(std::begin(baudarray), std::end(baudarray), baudrate);
    setCfgPortSettings(found != std::end(baudarray) ? std::optional<int>(found - std::begin(baudarray)) : std::nullopt);
    storeConfigImage();
}

void takeModemSettings()
{
    std::memcpy(telephone_number, cfg_buffer + cfg::kTelephoneNumber, cfg::kTelephoneNumberSize);
    modem_status = cfg_buffer[cfg::kModemInUse];
    modem_pulse_tone = cfg_buffer[cfg::kDialLetter];
    modem_result_mode = cfg_buffer[cfg::kModemResultMode];
}

void storeModemSettings()
{
    setCfgModemSettings();
    resetCfgWrittenMark();
    storeConfigImage();
}

// ---- the configuration file ----

// A new file is written with the defaults; of its settings only those that
// a new file defines are taken into memory.
void createConfigFile(int first)
{
    fillNewConfigImage(first == 1);
    // When the folder does not answer, the write is skipped, but the defaults in the image are
    // still applied below and the start goes on.
    if (answers(configFileName())) {
        storeConfigImage();
    }
    applyUserNames();
    applySelectedUserName();
    applyPassword();
    applyHeaderAndFooter();
    applyWebSettings();
}

void startWebPublishing()
{
    if (g_int_Status != 0) {
        startWebBridge();
    }
}

// A family change ends the web bridge of the family before: its server is
// gone, and the new family's settings decide whether publishing starts.
void loadConfiguration(int first)
{
    if (g_ddeOn != 0) {
        stopWebBridge();
    }
    // Overwrites the image of the family before, so none of its bytes are left in the buffer when
    // the next file is read.
    fillConfigImage(' ');
    if (!readConfigImage()) {
        createConfigFile(first);
        // With a new file the load ends here: no port or modem settings are taken, the driver's
        // stored settings are not applied and publishing is not started.
        return;
    }
    if (first == 1) {
        takeSerialSettings();
    } else {
        events::setBusy(true);
        // The port stays open over a family change, so its settings go into the new family's file
        // instead of being replaced by what that file held.
        storeSerialSettings();
    }
    applyConfigImage();
    // Comes after applyConfigImage, which sets the g_int_Status that decides whether publishing
    // starts.
    startWebPublishing();
    if (first == 1) {
        takeModemSettings();
    } else {
        storeModemSettings();
    }
}

void openPortAtStart()
{
    const serial::Settings settings{baudrate, parity, databits, stopbits, kQueueSize, kQueueSize};
    comsStatus = serial::open(comsport, settings);
    // Timeout and handshakes are set only on a port that opened; otherwise comsStatus keeps the
    // nonzero result.
    if (comsStatus == 0) {
        serial::setTimeout(comsport, kStartTimeout);
        serial::setXonXoff(comsport, xon != 0);
        serial::setCts(comsport, cts != 0);
    }
}

// ---- the user interface ----

void loadMainInterface()
{
    const family::Screens& screens = family::loaded().screens;
    mainPanel = ui::loadPanel(0, screens.mainPanel);
    loadPan(kMainPanelSelector);
    mainMenuBar = ui::loadMenuBar(mainPanel, screens.menuBar);
    loadPan(kMenuBarSelector);
    // A freshly loaded panel knows nothing of a Connect press in progress, so the state is put on
    // it again before it is shown.
    dimConnect(connecting);
    ui::displayPanel(mainPanel);
}

void resetInstrumentState()
{
    g_autoLogStatus = 0;
    g_logStatus = 0;
    g_rs232Status = 0;
    g_higherPrRange = kStartRange;
    g_lowerPrRange = 0.0;
    noOfDataPoints = kMonitorPoints;
    xMin = 0.0;
    xMax = kMonitorPoints;
    g_displayingPressure = 0;
}

void setStartRanges()
{
    ui::setRange(mainPanel, roleControl(mainrole::gauge), kGaugeMinimum, kStartRange);
    for (const int role : {mainrole::maxMeter, mainrole::minMeter}) {
        const int meter = roleControl(role);
        // The meters keep the minimum from their panel and only their top is moved, unlike the
        // gauge, which gets both ends.
        ui::setRange(mainPanel, meter, ui::minimum(mainPanel, meter), kStartRange);
    }
    g_precision = 0;
    ui::setPrecision(mainPanel, roleControl(mainrole::gauge), 0);
}

// Runs before the configuration is read, so language and password set by the file win over these
// resets.
void resetForNewInterface()
{
    whichLanguage = 0;
    p_passwordSet = 0;
    stopLogging();
    setUnitMode(0);
    setDisplayMode(0);
    g_displayingPressure = 0;
    clearFailedScans();
}

}  // namespace

void showConnecting(bool running)
{
    connecting = running;
    dimConnect(running);
}

// Makes Connect usable while a modem dials. Once dialling ends it is dimmed again, but only if
// going online still runs.
void showDialling(bool dialling) { dimConnect(connecting && !dialling); }

// Clears the flag alone and leaves the loaded panel as it is; the next panel loaded picks the flag
// up.
void resetConnecting() { connecting = false; }

// ---- the families' own steps ----

void applyVlmSettings()
{
    applyUserUnits();
    // Only a user unit is taken from the file; for any other digit the unit selected so far stays.
    if (const int unit = cfgDigit(cfg::kPressureUnit); isUserUnit(unit)) {
        g_uomSelected = unit;
    }
}

void applyAlmoSettings()
{
    applyUserUnits();
    g_uomSelected = digitIn(cfg::kPressureUnit, 0, kUnitCount - 1, 0);
    g_bottomUnit = digitIn(cfg::kBottomSelection, 0, 4, 4);
    g_lowerAlarmLimit = cfgFloat32(cfg::kLowAlarm);
    g_highAlarmLimit = cfgFloat32(cfg::kHighAlarm);
    g_resolution = digitIn(cfg::kResolution, 5, 7, 7);
    applyLoggingSettings();
    for (int i = 0; i < kAlmoOverloadSlots; ++i) {
        const int slot = cfg::kOverloadSlotStride * i;
        // The file holds whole numbers while memory holds a float count: storeOverloadHistory cuts
        // 12.7 to 12, and 12.0 is what comes back here.
        g_almoOverLoads[i] = AlmoOverload{cfgInt32(cfg::kOverloadSerials + slot),
                                          static_cast<float>(cfgInt32(cfg::kOverloadCounts + slot))};
    }
    g_almocfgIndexAt = cfgDigit(cfg::kOverloadSlotAssigned);
    g_rs232Status = 0;
}

void applyKrt581Settings()
{
    applyLoggingSettings();
    g_bottomUnit = digitIn(cfg::kBottomSelection, 0, kBottomSelectionCount - 1, 0);
    const std::int8_t daisy = signedByte(cfg::kDaisyOn);
    // Only a stored 1 turns the daisy chain on; a blank or any other value counts as off.
    g_doingDaisy = daisy == 1 ? 1 : 0;
    const std::int8_t address = signedByte(cfg::kDaisyAddress);
    // Addresses 0 to 98 are kept; 99 or a negative byte becomes 0.
    g_krt581daisyDestAdd = address >= 0 && address <= 98 ? address : 0;
    // Follows from the mode just set, so the two must change together: 4 in a daisy chain, 0
    // otherwise.
    g_krtReadOffset = g_doingDaisy == 1 ? 4 : 0;
}

void showKrt581Mode()
{
    ui::setText(mainPanel, roleControl(mainrole::modeText), g_doingDaisy == 0 ? "Normal" : "Daisy Chain");
    if (krt581isa_is == 1) {
        ui::setText(mainPanel, roleControl(mainrole::modelTitle), "Halvo KRTIS");
    }
}


// The data folder is where every record, certificate and procedure is
// saved: a new installation gets it owner-only, like the root. Saves cut
// short by a crash or kill are finished or undone first; a disk outside the
// root that does not answer holds up no more than its own notes.
void prepareDataFolder()
{
    files::beginFinishingInterruptedSaves();
    if (!files::makeFolder(defaultPath) && answers(defaultPath)) {
        popups::message(msgs[kFileErrorTitle], withFailureReason(textfmt::join(msgs[kOpenFileError], "\n",
                                                                               files::shownPath(defaultPath))));
    }
}

void tellWhatStartKept()
{
    // Closes what prepareDataFolder began and must come before the report is fetched, so that the
    // report covers the finished work.
    files::endFinishingInterruptedSaves();
    const files::StartReport& report = files::lastStartReport();
    std::string text;
    if (!report.kept.empty()) {
        text = "Start-up kept these files for you, beside the files they belong to:";
        for (const std::string& kept : report.kept) {
            text += "\n" + kept;
        }
    }
    if (!report.leftAlone.empty()) {
        // The blank line goes in only when the first list is there, so a message with just this
        // list does not start with empty lines.
        text += std::string(text.empty() ? "" : "\n\n") + "Start-up left these where they are:";
        for (const std::string& left : report.leftAlone) {
            text += "\n" + left;
        }
    }
    if (!text.empty()) {
        popups::message("morvetin", text);
    }
}

void loadRememberedFamily()
{
    const auto own = files::readWhole(kOwnCfgPath);
    if (!own) {
        g_morvefor = kDefaultFamily;
        // The same two bytes as the orderly quit writes: the family as one digit character and a
        // zero.
        if (!files::writeWhole(kOwnCfgPath, files::Bytes{'0' + kDefaultFamily, 0}) && answers(kOwnCfgPath)) {
            reportConfigNotStored();
        }
        return;
    }
    const int family = own->empty() ? -1 : own->front() - '0';
    // The character '2' gives family 2. An empty file counts as -1 and, like a digit past the last
    // family, loads the default; the file itself is not rewritten here.
    g_morvefor = family >= 0 && family < kFamilyCount ? static_cast<std::uint8_t>(family) : kDefaultFamily;
}

void startitoff(int first)
{
    std::memcpy(CFG_PATH, CFG_PATHS[g_morvefor].data(), kCfgPathSize);
    resetForNewInterface();
    if (first == 1) {
        useSerialDefaults();
    }
    // Set before the load so that a value in the file replaces it; a newly created file does not
    // supply one, and then 4 stays.
    certHeaderOffset = 4;
    const std::string_view event = std::string_view(messageText(0, kEventWord)).substr(0, kLoggingFormatLength);
    // copy returns the number of characters written, which is where the ending zero goes: index 5
    // for a word of five letters, index 6 for one cut at the limit.
    timedLoggingFormat[event.copy(timedLoggingFormat, kLoggingFormatLength)] = '\0';
    loadConfiguration(first);
    if (first == 1) {
        openPortAtStart();
    }
    // Taken after the load, when comsport holds its final value from the file or the defaults.
    oldcomsport = comsport;

    loadMainInterface();
    resetInstrumentState();
    const family::Start& start = family::loaded().start;
    if (start.showsMonitorMode) {
        ui::setText(mainPanel, roleControl(mainrole::modeText), msgs[kMonitorText]);
    }
    if (family::loaded().panels.scalesGauge) {
        setStartRanges();
    }
    events::setBusy(true);
    events::delayServing(kStartWait);
    events::setBusy(false);
    g_display2ndGraph = 1;
    ui::suspendTimers();
    // A family whose item number is 0 has no such menu entry, so nothing is enabled.
    if (const int webItem = family::loaded().screens.webMenuItem; webItem != 0) {
        ui::setMenuDimmed(mainMenuBar, webItem, false);
    }
    // Comes last, so the driver's step finds the panel, the menu and the starting state in place.
    family::loadedDriver().online.finishStart();
    events::setBusy(false);
}
