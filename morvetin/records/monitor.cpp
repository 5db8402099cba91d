#include "morvetin/records/monitor.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "morvetin/link/link_state.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/shell/main_panel.h"
#include "morvetin/shell/panel_handles.h"
#include "morvetin/shell/run_flags.h"
#include "morvetin/shell/shell_state.h"
#include "morvetin/shell/texts.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Controls of the monitor graph panel.
constexpr int kReadingCount = 4;
constexpr int kReading = 5;
constexpr int kMaximum = 10;
constexpr int kMinimum = 11;
constexpr int kSaveButton = 14;
constexpr int kStopButton = 15;
constexpr int kStartButton = 16;

constexpr int kNotPressureTitle = 366;
constexpr int kSaveRecords = 37;
constexpr int kSaveFileTitle = 44;
constexpr int kFileExists = 45;
constexpr int kOpenFileTitle = 47;
constexpr int kOpenFileError = 48;
constexpr int kFileSaveTitle = 49;
constexpr int kFileSaved = 50;

// Offsets of the .mon header behind the common part.
namespace header = monlayout;

void putText(int at, const std::string& text, int length)
{
    const std::string field = textfmt::field(text, static_cast<std::size_t>(length));
    std::memcpy(monitor_buff + at, field.data(), field.size());
}

std::string shown(double value)
{
    if (limitFlag[0] == '*') {
        return "*****";
    }
    const bool ownFormat = g_morvefor == families::almo || g_morvefor == families::krt581;
    return ownFormat ? textfmt::applyRealFormat(g_almoformat, value).value_or("")
                     : textfmt::real(value, topLineDecPlaces);
}

void endMonitor()
{
    closeMonitorGraph(msgs[kNotPressureTitle]);
    displayMode = 0;
    ui::resumeTimers();
}

// The chosen file, or none when the choice was cancelled.
std::optional<std::string> chooseMonitorFile()
{
    for (;;) {
        const std::optional<std::string> path =
            popups::selectFile(defaultPath, "*.mon", "Name of file to save monitor graph ", true);
        if (!path || !files::exists(*path) || popups::confirm(msgs[kSaveFileTitle], msgs[kFileExists]) == 1) {
            return path;
        }
    }
}

}  // namespace

void closeMonitorGraph(const char* title)
{
    if (numOfMonReadings != 0 && popups::confirm(title, msgs[kSaveRecords]) == 1) {
        saveHeaderDetails();
        saveMonitoredRecords();
    }
    ui::discardPanel(monitorgraph_handle);
    monitorgraph_handle = 0;
}

char* storeMonitorReading(const char* reading)
{
    if (numOfMonReadings >= kMonitorRecordLimit) {
        return nullptr;
    }
    ++numOfMonReadings;
    monitor_index = kMonitorHeaderSize + kMonitorRecordLength * (numOfMonReadings - 1);
    char* record = monitor_buff + monitor_index;
    std::memcpy(record, reading, kMonitorRecordLength);
    return record;
}

void display_graphical()
{
    if (g_displayingPressure == 0) {
        endMonitor();
        return;
    }
    ui::setText(monitorgraph_handle, kReadingCount, textfmt::integer(numOfMonReadings));
    ui::setText(monitorgraph_handle, kReading, shown(g_topReading));
    ui::setText(monitorgraph_handle, kMaximum, shown(g_topMax));
    ui::setText(monitorgraph_handle, kMinimum, shown(g_topMin));
}

void saveHeaderDetails()
{
    std::memset(monitor_buff, ' ', kMonitorHeaderSize);
    g_display2ndGraph = 1;
    ui::setDimmed(monitorgraph_handle, kStartButton, false);
    ui::setDimmed(monitorgraph_handle, kSaveButton, false);
    ui::setDimmed(monitorgraph_handle, kStopButton, true);
    insertfileheader(monitor_buff);
    std::memcpy(monitor_buff + header::startDate, monstartdate, header::dateTimeLength);
    std::memcpy(monitor_buff + header::startTime, monstarttime, header::dateTimeLength);
    const PcClock clock = pcClock();
    const std::string endDate =
        textfmt::join(clock.date.substr(3, 2), ":", clock.date.substr(0, 2), ":", clock.date.substr(6, 4));
    putText(header::endDate, endDate, header::dateTimeLength);
    std::string endTime = clock.time;
    endTime.push_back('\0');
    putText(header::endTime, endTime, header::dateTimeLength);
    std::memcpy(monitor_buff + header::accuracy, g_unitAccuracy, header::accuracyLength);
    monitor_buff[header::family] = static_cast<char>(g_morvefor);
    std::memcpy(monitor_buff + header::model, instrumentText[g_morvefor < 10 ? g_morvefor : 0], header::modelLength);
    monitor_buff[header::unit] = static_cast<char>('0' + g_uomSelected);
    // The RX3 families keep the display's bottom-line code character here.
    const int bottomLine = rx3FamilyLoaded() ? g_BottomLineDisplay : g_bottomUnit;
    monitor_buff[header::bottomLine] = static_cast<char>('0' + bottomLine);
    if (g_morvefor == families::rx3pro || g_morvefor == families::krt581) {
        std::memcpy(monitor_buff + header::moduleSerial, g_pmUnitNumber, header::moduleSerialLength);
    }
}

void saveMonitoredRecords()
{
    ui::suspendTimers();
    for (;;) {
        const std::optional<std::string> path = chooseMonitorFile();
        if (!path) {
            if (unitOnline != 0) {
                ui::resumeTimers();
            }
            return;
        }
        monitor_index = kMonitorHeaderSize + kMonitorRecordLength * numOfMonReadings;
        const auto* image = reinterpret_cast<const std::uint8_t*>(monitor_buff);
        if (files::writeWhole(*path, files::Bytes(image, image + monitor_index))) {
            popups::message(msgs[kFileSaveTitle], msgs[kFileSaved]);
            return;
        }
        popups::message(msgs[kOpenFileTitle], msgs[kOpenFileError]);
    }
}
