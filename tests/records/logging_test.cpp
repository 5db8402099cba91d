// Logging sessions run the way a user runs them: the Log menu opens the
// set-up panel, OK chooses the file and opens the view, START switches the
// logging on, the instrument (or the PC's logging timer) produces records
// that the live scan hands to the acquisition step, and the session ends
// with the .log file written, or by the menu's stop with its save offer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "morvetin/app/going_online.h"
#include "morvetin/app/program.h"
#include "morvetin/app/program_reset.h"
#include "morvetin/app/shutdown.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/log_session.h"
#include "morvetin/records/log_setup.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/publish_record.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/session_views.h"
#include "morvetin/records/sessions.h"
#include "morvetin/records/upload_timer.h"
#include "morvetin/records/web_settings.h"
#include "morvetin/shell/password.h"
#include "morvetin/shell/readers.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "sim/almo.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/panel_numbers.h"
#include "tests/shell/live_fixture.h"
#include "tests/shell/timer_loop.h"

namespace {

constexpr int kSetUpCancel = 2;  // also the set-up panel's close control
// Menu items of the Log menu.
constexpr int kLoggingSetUp = 80;
constexpr int kStartLogging = 82;
constexpr int kStopLogging = 83;
// Set-up panel.
// Log text view.
constexpr int kTextStop = 8;
constexpr int kTextExit = 25;
constexpr int kLogStatus = 23;
// Log graph view.
constexpr int kGraphStop = 10;
constexpr int kGraphStart = 11;

constexpr int kAlmoLoggingTimer = 18;
constexpr int kRx3proRecord = 57;
constexpr int kRx3isRecord = 55;
constexpr int kReadingRecord = 68;
constexpr int kPushedData = 51;  // the log packet's data after its letter and number
const std::string kLogFile = std::string(defaultPath) + "\\run.log";

// The data of one pushed RX3PRO log packet: time, date, the display text,
// range flag, bottom-line code and V/I digit.
std::vector<std::uint8_t> rx3proLogData(int second)
{
    std::string data(kPushedData, ' ');
    data.replace(0, 6, "1200" + std::string(second < 10 ? "0" : "") + std::to_string(second));
    data.replace(6, 6, "161226");
    data.replace(13, 17, "  12.345 bar     ");
    data[47] = ' ';
    data[48] = '9';
    data[50] = '0';
    return {data.begin(), data.end()};
}

// What the file of an RX3PRO session holds after `records` records: the
// header and records of the session buffer and the closing NUL.
std::string logImage(int records)
{
    return std::string(target_buff, static_cast<std::size_t>(logFileLength(records, kRx3proRecord) - 1)) +
           std::string(1, '\0');
}

// Ends a quit the test asked for, so that what follows runs in a program
// that is not quitting: run() returns at once while a quit is pending.
void endQuit()
{
    if (events::quitting()) {
        events::run();
    }
}

// The control of the main panel that `callback` is bound to, or 0.
int mainControlOf(const std::string& callback)
{
    for (const int control : ui::controlIds(mainPanel)) {
        if (ui::callbackName(mainPanel, control) == callback) {
            return control;
        }
    }
    return 0;
}

std::string fileBytes(const std::string& path)
{
    const auto bytes = files::readWhole(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class Logging : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        registerLoggingCallbacks();
        registerViewCallbacks();
        std::memset(target_buff, 0, 10000);
        std::filesystem::create_directories(files::map(defaultPath));
        answers_ = std::make_shared<popups::QueueAnswerer>();
        popups::setAnswerer(answers_);
    }

    void TearDown() override
    {
        files::simulateWriteFault(files::WriteFault::none);
        clk::setAdvanceHook(nullptr);
        clk::setGiveUp(nullptr);
        events::setRoles(nullptr);
        ui::setCloseBoxAsks(nullptr);
        endQuit();
        popups::setAnswerer(nullptr);
        LiveTest::TearDown();
    }

    // An RX3PRO session logging into `path`, started: an existing file is
    // overwritten once the question is answered Yes.
    void startLogInto(const std::string& path, int records)
    {
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kLoggingSetUp));
        ui::setValue(logPanel, kRecordCount, records);
        answers_->push({0, path});
        if (files::exists(path)) {
            answers_->push({1, std::nullopt});
        }
        ASSERT_TRUE(ui::commit(logPanel, kLogOk));
        startWithPushedRecordsOnly(logViewHandle, kLogStart);
        popups::takeShown();
    }

    // START on a view of an RX3PRO that logs on its own: the reading it
    // takes at the start is taken off the line before the scan sees it, so
    // that the log holds just the records the test pushes.
    static void startWithPushedRecordsOnly(int view, int start)
    {
        ASSERT_TRUE(ui::commit(view, start));
        clk::sleep(0.2);
        serial::flushInput(comsport);
    }

    void pushRecords(int from, int to)
    {
        for (int n = from; n <= to; ++n) {
            pushRecord(n);
        }
    }

    void onlineRx3pro()
    {
        connect(families::rx3pro, rx3);
        g_talkingto = families::rx3pro;
    }

    // Online, with the instrument sending only the records the test pushes:
    // its own logging timer takes a reading at the start and then a day
    // apart, so no reading of its own falls between the pushed ones.
    void onlineRx3proPushingByHand()
    {
        onlineRx3pro();
        rx3->state.autoLogStatus = 1;
        rx3->state.eventUnit = 3;
        rx3->state.eventTime = 1;
    }

    // Log menu, set-up panel filled in, OK with the file chosen.
    void setUpLog(int records, int view = 0)
    {
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kLoggingSetUp));
        ASSERT_NE(logPanel, 0);
        ui::setValue(logPanel, kRecordCount, records);
        ui::setValue(logPanel, kLogView, view);
        answers_->push({0, kLogFile});
        ASSERT_TRUE(ui::commit(logPanel, kLogOk));
        ASSERT_NE(view == 0 ? logViewHandle : logGraphHandle, 0);
        ASSERT_EQ(loggingOn, 1);
        EXPECT_EQ(logPanel, 0);
    }

    // The instrument pushes a record and the next scan tick takes it.
    void pushRecord(int number)
    {
        const std::vector<std::uint8_t> data = rx3proLogData(number);
        rx3->pushPacket('L', number, data);
        clk::sleep(0.2);
        get_RX3_display();
    }

    static void emptyDataFolder()
    {
        std::filesystem::remove_all(files::map(defaultPath));
        std::filesystem::create_directories(files::map(defaultPath));
    }

    static std::vector<std::string> dataFolder()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(files::map(defaultPath))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static bool wasShown(const std::vector<popups::Shown>& shown, const std::string& title, const std::string& text)
    {
        for (const popups::Shown& popup : shown) {
            if (popup.request.title == title && popup.request.text == text) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<sim::Rx3Pro> rx3 = std::make_shared<sim::Rx3Pro>();
    std::shared_ptr<popups::QueueAnswerer> answers_;
};

TEST_F(Logging, TimedRx3proLogRunsFromSetUpToTheStoredFile)
{
    onlineRx3pro();
    rx3->state.autoLogStatus = 1;
    rx3->state.eventTime = 5;
    rx3->state.eventUnit = 0;
    setUpLog(3);
    EXPECT_EQ(ui::textValue(logViewHandle, 3), kLogFile);

    startWithPushedRecordsOnly(logViewHandle, kLogStart);
    EXPECT_EQ(rx3->state.keysPressed, "P");
    EXPECT_TRUE(ui::dimmed(logViewHandle, kLogStart));
    popups::takeShown();
    for (int n = 1; n <= 3; ++n) {
        const std::size_t writtenBefore = rx3->written().size();
        pushRecord(n);
        ASSERT_EQ(logRecordsReceived, n);
        ASSERT_GT(rx3->written().size(), writtenBefore);
        EXPECT_EQ(rx3->written()[writtenBefore], 0x06) << "record " << n << " acknowledged";
    }

    EXPECT_TRUE(wasShown(popups::takeShown(), "Logging", "Logging completed and File stored"));
    EXPECT_EQ(rx3->state.keysPressed, "PM");
    EXPECT_EQ(loggingOn, 0);
    EXPECT_EQ(logViewHandle, 0);
    const std::string file = fileBytes(kLogFile);
    ASSERT_EQ(file.size(), 513u + 3 * kRx3proRecord + 1);
    EXPECT_EQ(file[0], '1');
    EXPECT_EQ(file.substr(57, 21), " time  ( x 5) seconds");
    EXPECT_EQ(file.substr(82, 10), "RX3-004711");
    const std::vector<std::uint8_t> third = rx3proLogData(3);
    EXPECT_EQ(file.substr(513 + 2 * kRx3proRecord, kPushedData), std::string(third.begin(), third.end()));
    EXPECT_EQ(file.back(), '\0');
}

TEST_F(Logging, AlmoRunIsTimedByThePcAndStoresStampedReadings)
{
    auto almo = std::make_shared<sim::Almo>();
    connect(families::almo, almo);
    g_talkingto = families::almo;
    g_overLoadPr = 23.0;
    g_highAlarmLimit = 20.0;
    g_autoLogStatus = 1;
    g_event_time = 2;
    g_event_unit = 0;
    g_displayingPressure = 1;
    setUpLog(2);

    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    EXPECT_DOUBLE_EQ(ui::interval(mainPanel, kAlmoLoggingTimer), 2.0);
    ASSERT_TRUE(ui::enabled(mainPanel, kAlmoLoggingTimer));
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(ui::tick(mainPanel, kAlmoLoggingTimer));
        ASSERT_EQ(almologdataready, 1);
        get_RX3_display();
        ASSERT_EQ(logRecordsReceived, n);
    }

    EXPECT_FALSE(ui::enabled(mainPanel, kAlmoLoggingTimer));
    EXPECT_EQ(loggingOn, 0);
    const std::string file = fileBytes(kLogFile);
    ASSERT_EQ(file.size(), 513u + 2 * kReadingRecord + 1);
    EXPECT_EQ(file[0], '7');
    EXPECT_EQ(file.substr(57, 3), "010");  // plain log, timed, seconds
    EXPECT_EQ(file.substr(63, 3), "  2");
    EXPECT_EQ(file[101], 7);
    EXPECT_EQ(file.substr(102, 6), "ALMO  ");
    const std::string stamp = file.substr(513 + kReadingRecord + 39, 19);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d:\d\d:\d\d \d\d/\d\d/\d{4})"))) << stamp;
    EXPECT_EQ(file.substr(66, 8), std::string(timestarted));
}

TEST_F(Logging, KeyedLogShowsOnlyRequestedRecordsButStoresEveryOne)
{
    onlineRx3pro();
    setUpLog(2);
    EXPECT_EQ(loggingMode, 0);
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    EXPECT_EQ(ui::textValue(logViewHandle, kLogStatus), "Press EVENT button to log");
    EXPECT_EQ(rx3->state.keysPressed, "");

    pushRecord(1);
    EXPECT_EQ(logRecordsReceived, 1);
    EXPECT_EQ(ui::textValue(logViewHandle, kShownCount), "");

    ASSERT_TRUE(ui::commit(logViewHandle, kLogEvent));
    EXPECT_EQ(rx3->state.keysPressed, "P");
    EXPECT_EQ(logEventSet, 1);
    pushRecord(2);

    EXPECT_EQ(logEventSet, 0);
    EXPECT_EQ(loggingOn, 0);
    const std::string file = fileBytes(kLogFile);
    ASSERT_EQ(file.size(), 513u + 2 * kRx3proRecord + 1);
    EXPECT_EQ(file.substr(57, 6), std::string("event\0", 6));
    EXPECT_EQ(rx3->state.keysPressed, "P") << "keyed logging is not switched off";
}

// An RX3 whose own timed logging is switched on after the set-up found it
// off: EVENT's 'P' starts it, and it then sends a record every 2 s of its
// own accord. Each is stored and counted, so the log ends with the record
// that brings the count to the number asked for, whoever sent it, and the
// file holds exactly that many.
struct OwnRecordsCase {
    const char* name;
    std::uint8_t family;
    std::shared_ptr<sim::SimInstrument> (*make)();
    int recordLength;
};

void PrintTo(const OwnRecordsCase& c, std::ostream* out) { *out << c.name; }

class KeyedLogWithOwnRecords : public Logging, public ::testing::WithParamInterface<OwnRecordsCase> {};

TEST_P(KeyedLogWithOwnRecords, EndsWhenTheCountIsReachedWhoeverSentTheRecord)
{
    constexpr int kAsked = 2;
    const OwnRecordsCase& c = GetParam();
    const std::shared_ptr<sim::SimInstrument> instrument = c.make();
    connect(c.family, instrument);
    g_talkingto = c.family;
    setUpLog(kAsked);
    ASSERT_EQ(loggingMode, 0) << "a keyed log";
    instrument->state.autoLogStatus = 1;
    instrument->state.eventTime = 2;
    instrument->state.eventUnit = 0;
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    popups::takeShown();
    livetest::TimerLoop timers;
    // EVENT half a scan after a tick: the instrument's records then come
    // between the scan's reads of the display, not in their replies.
    timers.runFor(ui::interval(mainPanel, kScanTimer) / 2);

    ASSERT_TRUE(ui::commit(logViewHandle, kLogEvent));
    ASSERT_TRUE(timers.runUntil([] { return logRecordsReceived == 1; }, 10.0)) << "the EVENT's record";
    EXPECT_EQ(loggingOn, 1);
    ASSERT_TRUE(timers.runUntil([] { return loggingOn == 0; }, 10.0)) << "the instrument's own record ends it";
    EXPECT_TRUE(wasShown(popups::takeShown(), "Logging", "Logging completed and File stored"));
    EXPECT_EQ(logViewHandle, 0);
    const std::string file = fileBytes(kLogFile);
    ASSERT_EQ(file.size(), 513u + kAsked * static_cast<std::size_t>(c.recordLength) + 1);

    timers.runFor(10.0);
    EXPECT_EQ(fileBytes(kLogFile), file) << "what the instrument sends after the end is not logged";
}

INSTANTIATE_TEST_SUITE_P(
    Rx3Families, KeyedLogWithOwnRecords,
    ::testing::Values(
        OwnRecordsCase{"rx3pro", families::rx3pro, []() -> std::shared_ptr<sim::SimInstrument> {
                           return std::make_shared<sim::Rx3Pro>();
                       }, kRx3proRecord},
        OwnRecordsCase{"rx3is", families::rx3is, []() -> std::shared_ptr<sim::SimInstrument> {
                           return std::make_shared<sim::Rx3Is>();
                       }, kRx3isRecord}),
    [](const ::testing::TestParamInfo<OwnRecordsCase>& info) { return std::string(info.param.name); });

// The line of an RX3 IS that, once armed, sends a log record of its own
// right behind the next display reply, as it does when its reading falls due
// while the scan reads the display.
class RecordAfterDisplay : public serial::Transport {
public:
    RecordAfterDisplay(std::shared_ptr<sim::SimInstrument> instrument, std::string record)
        : instrument_(std::move(instrument)), record_(std::move(record))
    {
    }

    bool armed = false;

    void receive(std::uint8_t byte) override
    {
        displayAsked_ = armed && byte == 'O';
        instrument_->receive(byte);
    }

    void poll(double now, std::vector<std::uint8_t>& out) override
    {
        const std::size_t before = out.size();
        instrument_->poll(now, out);
        if (displayAsked_ && out.size() > before) {
            out.insert(out.end(), record_.begin(), record_.end());
            displayAsked_ = false;
            armed = false;
        }
    }

    double nextDue() const override { return instrument_->nextDue(); }

private:
    std::shared_ptr<sim::SimInstrument> instrument_;
    std::string record_;
    bool displayAsked_ = false;
};

TEST_F(Logging, Rx3isRecordRightBehindADisplayReplyIsStored)
{
    std::string record(kRx3isRecord, ' ');
    record.replace(1, 8, "12:34:56");
    record.replace(10, 6, "171226");
    record.replace(17, 12, "   1.234 bar");
    auto line = std::make_shared<RecordAfterDisplay>(std::make_shared<sim::Rx3Is>(), record);
    connect(families::rx3is, line);
    g_talkingto = families::rx3is;
    setUpLog(2);
    ASSERT_EQ(loggingMode, 0) << "a keyed log";
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    livetest::TimerLoop timers;
    line->armed = true;
    ASSERT_TRUE(timers.runUntil([] { return logRecordsReceived == 1; }, 10.0));
    EXPECT_FALSE(line->armed) << "the record came behind a display reply";
    EXPECT_EQ(std::string(target_buff + 513, kRx3isRecord), record);
    EXPECT_EQ(loggingOn, 1);
}

TEST_F(Logging, StopFromTheMenuSavesTheRecordsTakenSoFar)
{
    onlineRx3pro();
    rx3->state.autoLogStatus = 1;
    setUpLog(10);
    startWithPushedRecordsOnly(logViewHandle, kLogStart);
    pushRecord(1);
    pushRecord(2);
    popups::takeShown();

    answers_->push({1, std::nullopt});
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kStopLogging));

    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.title, "Record File");
    EXPECT_EQ(shown[0].request.text, "Save");
    EXPECT_EQ(loggingOn, 0);
    EXPECT_EQ(shownText(), "logging turned OFF");
    EXPECT_EQ(fileBytes(kLogFile).size(), 513u + 2 * kRx3proRecord + 1);
    EXPECT_EQ(rx3->state.keysPressed, "P") << "the instrument keeps logging";
}

TEST_F(Logging, GraphViewStopAnsweredNoGoesOnAndYesSavesThoseDone)
{
    onlineRx3pro();
    rx3->state.autoLogStatus = 1;
    setUpLog(10, 1);
    EXPECT_TRUE(ui::timersSuspended()) << "the live scan waits for START";
    startWithPushedRecordsOnly(logGraphHandle, kGraphStart);
    EXPECT_FALSE(ui::timersSuspended());
    pushRecord(1);
    pushRecord(2);
    popups::takeShown();

    answers_->push({0, std::nullopt});
    ASSERT_TRUE(ui::commit(logGraphHandle, kGraphStop));
    EXPECT_EQ(rx3->state.keysPressed, "PMP");
    EXPECT_EQ(loggingOn, 1);
    pushRecord(3);
    EXPECT_EQ(logRecordsReceived, 4) << "the reading the instrument takes as its logging starts again, and the pushed one";
    popups::takeShown();

    answers_->push({1, std::nullopt});
    answers_->push({1, std::nullopt});
    ASSERT_TRUE(ui::commit(logGraphHandle, kGraphStop));
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].request.text, "Do you want to Stop ?");
    EXPECT_EQ(shown[1].request.text, "Required number of records not done\nSave those done ?");
    EXPECT_EQ(shown[2].request.title + "/" + shown[2].request.text, "Logging /Saved");
    EXPECT_EQ(fileBytes(kLogFile).size(), 513u + 4 * kRx3proRecord + 1);
    EXPECT_EQ(logGraphHandle, 0);
    EXPECT_EQ(loggingOn, 0);
    EXPECT_EQ(logRecordsReceived, 0);
}

TEST_F(Logging, VlmInAUserUnitStoresConvertedValuesAndTheUnitText)
{
    auto vlm = std::make_shared<sim::Vlm>();
    connect(families::vlm, vlm);
    g_uomSelected = 12;
    reply::copyText(unittext[12], "usr1  ");
    g_conversionFactor = 2.0;
    reply::copyText(g_vlm_format_string, "%s<%f[p3]");
    g_bottomUnit = 0;  // Max
    logViewHandle = ui::loadPanel(0, 36);
    startLogging();
    loggingMode = 1;
    log_start_button_pressed = 1;

    std::string image(41, ' ');
    image.replace(0, 8, "   1.500");
    image.replace(9, 6, "bar   ");
    image.replace(23, 8, "  12.250");
    vlm->pushPacket('L', 1, std::vector<std::uint8_t>(image.begin(), image.end()));
    clk::sleep(0.2);
    get_RX3_display();

    ASSERT_EQ(logRecordsReceived, 1);
    const std::string record(target_buff + 513, kReadingRecord);
    EXPECT_EQ(record.substr(0, 15), "   3.000 usr1  ");
    EXPECT_EQ(record.substr(23, 8), "  24.500");
    EXPECT_EQ(target_buff[0], '2');
    EXPECT_EQ(target_buff[101], 2);
    EXPECT_EQ(std::string(target_buff + 102, 6), "VLM   ");
    EXPECT_EQ(std::string(target_buff + 66, 8), record.substr(39, 8)) << "the first record's time starts the file";
    EXPECT_DOUBLE_EQ(g_topReading, 3.0);
    EXPECT_DOUBLE_EQ(g_bottomReading, 24.5);
}

TEST_F(Logging, CompletedLeakTestKeepsItsGraphViewReadyForRestart)
{
    onlineRx3pro();
    leakGraphHandle = ui::loadPanel(0, 32);
    ui::setDimmed(leakGraphHandle, 6, true);
    beginSessionFile(kLogFile);  // as the leak test's first START does
    startLogging();
    loggingMode = 1;
    logLeakMode = 1;
    leakStarted = 1;
    setDisplayMode(1);
    log_start_button_pressed = 1;
    getRecCount = 3;  // two readings and the start value
    for (int n = 1; n <= 3; ++n) {
        pushRecord(n);
    }

    EXPECT_EQ(fileBytes(kLogFile).size(), 513u + 3 * kRx3proRecord + 1);
    EXPECT_EQ(loggingOn, 1) << "a leak test waits for its restart";
    EXPECT_EQ(leakStarted, 0);
    EXPECT_EQ(ui::textValue(leakGraphHandle, 23), "Press START button to restart");
    EXPECT_FALSE(ui::dimmed(leakGraphHandle, 6));
    EXPECT_EQ(rx3->state.keysPressed, "") << "the instrument ends its leak test by itself";
}

// A log's view is closed only where that ends no session: not from its
// set-up to its exit, stopped too while it holds records not saved; once
// they are saved (Stop and Save), its close loses nothing.
TEST_F(Logging, ClosingTheViewOfALogThatRunsOrHoldsRecordsNotSavedWouldEndIt)
{
    onlineRx3proPushingByHand();
    setUpLog(5);
    const int view = logViewHandle;
    EXPECT_TRUE(closeEndsSession(view)) << "set up";
    ASSERT_TRUE(ui::commit(view, kLogStart));
    pushRecord(1);
    EXPECT_TRUE(closeEndsSession(view)) << "running";
    ASSERT_TRUE(ui::commit(view, kTextStop));
    ASSERT_EQ(loggingOn, 0);
    EXPECT_TRUE(closeEndsSession(view)) << "stopped with a record not saved";
    EXPECT_FALSE(closeEndsSession(mainPanel));
    ASSERT_TRUE(ui::commit(view, kTextExit));
    EXPECT_FALSE(closeEndsSession(view)) << "gone";

    setUpLog(5);
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    pushRecords(1, 2);
    answers_->push({1, std::nullopt});
    ASSERT_TRUE(ui::commit(logViewHandle, kStopAndSave));
    EXPECT_FALSE(closeEndsSession(logViewHandle)) << "stopped and saved";
}

// The close box of a log's view that holds records not saved asks as Stop
// and Save does: Yes saves every record before the view goes, No ends the
// log as EXIT does. Either way the person decided.
TEST_F(Logging, TheCloseBoxOfALogsViewAsksBeforeItDropsRecords)
{
    ui::setCloseBoxAsks(sessionViewMayClose);
    onlineRx3proPushingByHand();
    for (const int viewKind : {0, 1}) {
        for (const int saved : {1, 0}) {
            SCOPED_TRACE(std::string(viewKind == 0 ? "text view" : "graph view") + (saved == 1 ? ", Yes" : ", No"));
            emptyDataFolder();
            setUpLog(5, viewKind);
            const int view = viewKind == 0 ? logViewHandle : logGraphHandle;
            ASSERT_NO_FATAL_FAILURE(startWithPushedRecordsOnly(view, viewKind == 0 ? kLogStart : kGraphStart));
            pushRecords(1, 3);
            popups::takeShown();
            answers_->push({saved, std::nullopt});
            ASSERT_TRUE(ui::close(view));
            EXPECT_TRUE(wasShown(popups::takeShown(), "Record File", "Records Received.  Save? "));
            EXPECT_FALSE(ui::panelExists(view));
            EXPECT_EQ(loggingOn, 0);
            // The graph view's STOP pauses the instrument's logging and starts it
            // again, which takes a reading of its own: it is kept too.
            const int sent = viewKind == 0 ? 3 : 4;
            EXPECT_TRUE(fileBytes(kLogFile) == (saved == 1 ? logImage(sent) : std::string()));
        }
    }
}

// The log reaches its count while its view's close box asks (the scan goes
// on behind the question): Yes then asks for no other file, as the log is
// saved already.
TEST_F(Logging, ALogThatEndsWhileItsCloseBoxAsksIsSavedOnce)
{
    ui::setCloseBoxAsks(sessionViewMayClose);
    onlineRx3proPushingByHand();
    emptyDataFolder();
    setUpLog(3);
    const int view = logViewHandle;
    ASSERT_NO_FATAL_FAILURE(startWithPushedRecordsOnly(view, kLogStart));
    pushRecord(1);
    class EndsMeanwhile : public popups::Answerer {
    public:
        explicit EndsMeanwhile(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
        popups::Answer answer(const popups::Request& request) override
        {
            if (request.kind != popups::Kind::Confirm) {
                return popups::defaultAnswer(request);
            }
            meanwhile_();
            return {1, std::nullopt};
        }

    private:
        std::function<void()> meanwhile_;
    };
    popups::setAnswerer(std::make_shared<EndsMeanwhile>([this] { pushRecords(2, 3); }));
    popups::takeShown();
    ui::close(view);
    const std::vector<popups::Shown> shown = popups::takeShown();
    for (const popups::Shown& popup : shown) {
        EXPECT_NE(popup.request.kind, popups::Kind::File) << "asked for a file for a log saved already";
    }
    EXPECT_EQ(fileBytes(kLogFile), logImage(3));
}

TEST_F(Logging, StopWithNothingLoggedAsksNothing)
{
    onlineRx3pro();
    startLogging();
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kStopLogging));
    EXPECT_TRUE(popups::takeShown().empty());
    EXPECT_EQ(loggingOn, 0);
}

TEST_F(Logging, RefusalsOpenNoSetUpPanel)
{
    struct Case {
        const char* name;
        void (*prepare)(sim::Rx3Pro&);
        int menuItem;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"already logging", [](sim::Rx3Pro&) { startLogging(); }, kStartLogging, "Logging", "Already logging"},
        {"an import runs", [](sim::Rx3Pro&) { startLogging(); importFile = 1; }, kStartLogging, "Logging",
         "Already logging"},
        {"not online", [](sim::Rx3Pro&) { unitOnline = 0; }, kLoggingSetUp, "Log Request", "Unit not ONLINE"},
        {"instrument logs itself", [](sim::Rx3Pro& unit) { unit.state.logStatus = 1; }, kLoggingSetUp, "Log Request",
         "Please turn  Pro log STATUS OFF"},
        {"RS-232 output off", [](sim::Rx3Pro& unit) { unit.state.rs232Status = 0; }, kLoggingSetUp, "Log Request",
         "Turn RS232 status ON"},
    };
    onlineRx3pro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopLogging();
        importFile = 0;
        unitOnline = 1;
        rx3->state.logStatus = 0;
        rx3->state.rs232Status = 1;
        c.prepare(*rx3);
        popups::takeShown();
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, c.menuItem));
        expectOnePopup(c.title, c.text);
        EXPECT_EQ(logPanel, 0);
    }
    importFile = 0;
}

TEST_F(Logging, EventBeforeStartIsRefusedAndSendsNothing)
{
    onlineRx3pro();
    setUpLog(2);
    popups::takeShown();
    EXPECT_EQ(LogTextEvent(logViewHandle, kLogEvent, ui::kEventCommit, 0, 0), 1);
    expectOnePopup("Log start", "Press START to start logging");
    EXPECT_EQ(rx3->state.keysPressed, "");
    EXPECT_EQ(logEventSet, 0);
}

// ---- the file on disk while the session runs ----

TEST_F(Logging, RecordsReachTheDiskAtCheckpointsAsAFileTheViewerOpens)
{
    onlineRx3proPushingByHand();
    startLogInto(kLogFile, 70);
    pushRecords(1, kCheckpointRecords - 1);
    EXPECT_FALSE(files::exists(kLogFile)) << "49 records wait in memory";

    pushRecord(kCheckpointRecords);
    EXPECT_EQ(fileBytes(kLogFile), logImage(50));
    setLOG(kLogFile, files::size(kLogFile));
    EXPECT_EQ(numberOfRecords, 50);

    pushRecords(51, 55);
    EXPECT_EQ(fileBytes(kLogFile), logImage(50));
    clk::advance(kCheckpointSeconds);
    get_RX3_display();  // a tick that brings no record
    EXPECT_EQ(fileBytes(kLogFile), logImage(55)) << "records that waited a minute are added in place";

    pushRecords(56, 70);
    EXPECT_TRUE(wasShown(popups::takeShown(), "Logging", "Logging completed and File stored"));
    EXPECT_EQ(fileBytes(kLogFile), logImage(70));
    EXPECT_EQ(files::size(kLogFile), 513 + 70 * kRx3proRecord + 1);
}

TEST_F(Logging, OverwriteKeepsTheOldFileUntilTheNewOneIsWholeOnDisk)
{
    ASSERT_TRUE(files::writeWhole(kLogFile, std::string("the old log")));
    onlineRx3pro();
    rx3->state.autoLogStatus = 1;
    startLogInto(kLogFile, 10);
    pushRecords(1, 3);
    EXPECT_EQ(fileBytes(kLogFile), "the old log");

    // The session pauses: what it took reaches the disk.
    ASSERT_TRUE(ui::commit(logViewHandle, kTextStop));
    EXPECT_EQ(fileBytes(kLogFile), logImage(3));
}

TEST_F(Logging, ADeclinedLogLeavesTheFolderAsItWas)
{
    struct Decline {
        const char* what;
        std::function<void()> act;
    };
    const Decline declines[] = {
        {"stop and save answered No",
         [this] {
             answers_->push({0, std::nullopt});
             ui::commit(logViewHandle, kStopAndSave);
         }},
        {"menu stop answered No, then EXIT",
         [this] {
             answers_->push({0, std::nullopt});
             ui::selectMenu(mainMenuBar, kStopLogging);
             ui::commit(logViewHandle, kTextExit);
         }},
        {"EXIT", [] { ui::commit(logViewHandle, kTextExit); }},
    };
    const std::string oldLog("the old log\0with a NUL", 22);
    onlineRx3proPushingByHand();
    for (const bool overwrite : {false, true}) {
        for (const int records : {3, kCheckpointRecords + 2}) {
            for (const Decline& decline : declines) {
                SCOPED_TRACE(std::string(decline.what) + (overwrite ? ", over an old file, " : ", new file, ") +
                             std::to_string(records) + " records");
                emptyDataFolder();
                if (overwrite) {
                    ASSERT_TRUE(files::writeWhole(kLogFile, oldLog));
                }
                startLogInto(kLogFile, 100);
                pushRecords(1, records);
                ASSERT_EQ(files::exists(kLogFile), overwrite || records > kCheckpointRecords);
                decline.act();
                ASSERT_EQ(logViewHandle, 0);

                EXPECT_EQ(dataFolder(), overwrite ? std::vector<std::string>{"run.log"} : std::vector<std::string>{});
                if (overwrite) {
                    EXPECT_EQ(fileBytes(kLogFile), oldLog);
                }
            }
        }
    }
}

TEST_F(Logging, ASaveAfterCheckpointsKeepsTheRecordsAndNothingElse)
{
    ASSERT_TRUE(files::writeWhole(kLogFile, std::string("the old log")));
    onlineRx3proPushingByHand();
    startLogInto(kLogFile, 100);
    pushRecords(1, kCheckpointRecords + 2);
    answers_->push({1, std::nullopt});
    ASSERT_TRUE(ui::commit(logViewHandle, kStopAndSave));
    ASSERT_TRUE(ui::commit(logViewHandle, kTextExit));
    EXPECT_EQ(fileBytes(kLogFile), logImage(kCheckpointRecords + 2));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files::map(defaultPath)), {}), 1);
}

TEST_F(Logging, AFailedLogWriteIsToldAndNeverReportedAsStored)
{
    struct Case {
        const char* what;
        std::function<void()> save;
        std::pair<std::string, std::string> success;  // title and text; empty when none is shown
    };
    const Case cases[] = {
        {"completion", [this] { pushRecord(3); }, {"Logging", "Logging completed and File stored"}},
        {"stop and save",
         [this] {
             answers_->push({1, std::nullopt});
             ui::commit(logViewHandle, kStopAndSave);
         },
         {"Logging ", "Saved"}},
        {"menu stop",
         [this] {
             answers_->push({1, std::nullopt});
             ui::selectMenu(mainMenuBar, kStopLogging);
         },
         {}},
    };
    ASSERT_TRUE(files::writeWhole(kLogFile, std::string("the old log")));
    onlineRx3pro();
    rx3->state.autoLogStatus = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLogInto(kLogFile, 3);
        pushRecords(1, 2);
        files::simulateWriteFault(files::WriteFault::fullDisk);
        c.save();
        files::simulateWriteFault(files::WriteFault::none);

        const auto shown = popups::takeShown();
        EXPECT_TRUE(wasShown(shown, "Leak Open file", "Error opening file\nNo space left on device"));
        EXPECT_FALSE(!c.success.first.empty() && wasShown(shown, c.success.first, c.success.second));
        EXPECT_EQ(shown.back().request.kind, popups::Kind::File) << "another file may be chosen";
        EXPECT_EQ(fileBytes(kLogFile), "the old log");
        EXPECT_EQ(fileStatus, -1);
        if (logViewHandle != 0) {
            ui::commit(logViewHandle, kTextExit);
        }
    }
}

TEST_F(Logging, RecordsThatCannotBeSavedWhereChosenGoToAnotherFile)
{
    const std::string lost = std::string(defaultPath) + "\\gone\\run.log";
    std::filesystem::create_directories(files::map(std::string(defaultPath) + "\\gone"));
    onlineRx3pro();
    rx3->state.autoLogStatus = 1;
    startLogInto(lost, 10);
    pushRecords(1, 2);
    std::filesystem::remove_all(files::map(std::string(defaultPath) + "\\gone"));

    const std::string rescue = std::string(defaultPath) + "\\rescued.log";
    answers_->push({1, std::nullopt});    // save the records received
    answers_->push({0, std::nullopt});    // "Error opening file"
    answers_->push({0, rescue});          // the file popup
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kStopLogging));
    EXPECT_EQ(fileBytes(rescue), logImage(2));
}

TEST_F(Logging, AFailedCheckpointIsToldOnceAndTriedAgainLater)
{
    onlineRx3proPushingByHand();
    startLogInto(kLogFile, 90);
    files::simulateWriteFault(files::WriteFault::fullDisk);
    pushRecords(1, kCheckpointRecords);
    clk::advance(kCheckpointSeconds);
    pushRecord(51);
    int told = 0;
    for (const popups::Shown& popup : popups::takeShown()) {
        told += popup.request.text == "Error opening file\nNo space left on device" ? 1 : 0;
    }
    EXPECT_EQ(told, 1) << "two checkpoints failed";
    EXPECT_FALSE(files::exists(kLogFile));
    EXPECT_EQ(loggingOn, 1) << "the session goes on";

    files::simulateWriteFault(files::WriteFault::none);
    pushRecords(52, 60);
    EXPECT_FALSE(files::exists(kLogFile)) << "the next try waits as long as the first";
    clk::advance(kCheckpointSeconds);
    get_RX3_display();
    EXPECT_EQ(fileBytes(kLogFile), logImage(60));
    EXPECT_TRUE(popups::takeShown().empty());
}

// ---- PC-timed logging on the program's own timers ----

struct PcTimedCase {
    const char* name;
    int view;             // 0 text, 1 graph
    int interval;         // seconds, shorter than a reading
    int uploadEvery = 0;  // seconds between web uploads; 0 publishes nothing
};

void PrintTo(const PcTimedCase& c, std::ostream* out) { *out << c.name; }

class Krt581PcTimedLog : public Logging {
protected:
    // A KRT581 whose pressure rises 0.1 bar a second, so that every reading
    // differs from the one before.
    std::shared_ptr<sim::Krt581> onlineRisingKrt581()
    {
        auto krt = std::make_shared<sim::Krt581>();
        connect(families::krt581, krt);
        g_talkingto = families::krt581;
        g_higherPrRange = 20.0;
        formatkrtdis();
        reply::copyText(g_topUnitText, "bar   ");
        krt->units[0].state.upperRange = 20.0;
        krt->setProfile(sim::Profile::ramp(0.0, 20.0, 200.0));
        get_RX3_display();
        EXPECT_EQ(g_displayingPressure, 1);
        return krt;
    }

    // A PC-timed log at `interval` seconds in `view`, started.
    std::shared_ptr<sim::Krt581> startLog(int view, int interval)
    {
        auto krt = onlineRisingKrt581();
        g_autoLogStatus = 1;
        g_event_time = interval;
        g_event_unit = 0;
        setUpLog(1000, view);
        writtenBeforeStart = krt->written().size();
        startedAt = clk::now();
        EXPECT_TRUE(ui::commit(view == 0 ? logViewHandle : logGraphHandle, view == 0 ? kLogStart : kGraphStart));
        return krt;
    }

    // The program's timers, running once asked for; `recordedAt` collects
    // when each record came.
    livetest::TimerLoop& timers()
    {
        if (timers_ == nullptr) {
            timers_ = std::make_unique<livetest::TimerLoop>();
            timers_->afterEachTick([this] {
                if (logRecordsReceived > static_cast<int>(recordedAt.size())) {
                    recordedAt.push_back(clk::now());
                }
                notePublished();
            });
        }
        return *timers_;
    }

    // Web publishing on, uploading every `seconds`.
    static void publishEvery(int seconds)
    {
        registerWebCallbacks();
        reply::copyText(g_int_Address, "http://web.example/up");
        reply::copyText(g_int_Password, "pw");
        g_int_DataUpRate = seconds;
        setUploadTimer(true);
    }

    // The reading of each record an upload built, from the first field of
    // its family part (the thirteenth of the record).
    void notePublished()
    {
        constexpr int kReadingField = 12;
        const std::string record(morvedata);
        if (record.empty() || record == lastPublished) {
            return;
        }
        lastPublished = record;
        std::size_t at = 0;
        for (int field = 0; field < kReadingField && at != std::string::npos; ++field) {
            at = record.find(';', at);
            at = at == std::string::npos ? at : at + 1;
        }
        ASSERT_NE(at, std::string::npos) << record;
        published.push_back(std::stod(record.substr(at, 8)));
    }

    std::vector<double> recordedAt;
    std::vector<double> published;
    std::string lastPublished;
    std::size_t writtenBeforeStart = 0;
    double startedAt = 0;

    // The readings the program has begun since byte `from` of what it
    // wrote: each begins with the error-code query.
    static long readingsBegun(const sim::Krt581& krt, std::size_t from)
    {
        const std::string written(krt.written().begin() + static_cast<long>(from), krt.written().end());
        long count = 0;
        for (std::size_t at = written.find("#RE"); at != std::string::npos; at = written.find("#RE", at + 1)) {
            ++count;
        }
        return count;
    }

private:
    std::unique_ptr<livetest::TimerLoop> timers_;
};

constexpr double kKrt581Reading = 6 * 0.65;  // six lines

class Krt581ShortIntervals : public Krt581PcTimedLog, public ::testing::WithParamInterface<PcTimedCase> {};

// A KRT581 reading is six lines of about 0.65 s. Logged at an interval
// shorter than that, every reading the program takes becomes a record, from
// the first on, whichever view shows the log.
TEST_P(Krt581ShortIntervals, EveryReadingBecomesOneWholeRecord)
{
    constexpr double kMinute = 60.0;
    const PcTimedCase& c = GetParam();
    const auto krt = startLog(c.view, c.interval);
    if (c.uploadEvery != 0) {
        publishEvery(c.uploadEvery);
    }

    ASSERT_TRUE(timers().runUntil([] { return logRecordsReceived > 0; }, 4 * kKrt581Reading));
    EXPECT_LE(recordedAt[0] - startedAt, c.interval + kKrt581Reading + 1.0) << "the first record";
    timers().runFor(kMinute);

    EXPECT_GE(std::count_if(recordedAt.begin(), recordedAt.end(),
                            [&](double at) { return at < recordedAt[0] + kMinute; }),
              13);
    EXPECT_LE(readingsBegun(*krt, writtenBeforeStart) - logRecordsReceived, 1)
        << "only the reading under way is not yet a record";
    double previous = -1.0;
    std::set<double> recordedValues;
    for (int n = 1; n <= logRecordsReceived; ++n) {
        SCOPED_TRACE("record " + std::to_string(n));
        const std::string record(target_buff + 513 + (n - 1) * kReadingRecord, kReadingRecord);
        EXPECT_TRUE(std::regex_match(record.substr(0, 23), std::regex(R"( *\d+\.\d{3} +bar {4}\n.{6})")))
            << record.substr(0, 23);
        EXPECT_TRUE(std::regex_match(record.substr(39, 19), std::regex(R"(\d\d:\d\d:\d\d \d\d/\d\d/\d{4})")));
        const double value = std::stod(record.substr(0, 8));
        EXPECT_GT(value, previous + 0.3) << "a reading of its own";
        previous = value;
        recordedValues.insert(value);
    }
    if (c.uploadEvery != 0) {
        EXPECT_GE(published.size(), 10U) << "uploads go on";
        for (const double value : published) {
            EXPECT_TRUE(recordedValues.contains(value)) << value << " is published, but no record holds it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ViewsAndIntervals, Krt581ShortIntervals,
                         ::testing::Values(PcTimedCase{"TextEverySecond", 0, 1}, PcTimedCase{"TextEveryTwo", 0, 2},
                                           PcTimedCase{"GraphEverySecond", 1, 1},
                                           PcTimedCase{"GraphEveryTwo", 1, 2},
                                           PcTimedCase{"TextEverySecondPublished", 0, 1, 3},
                                           PcTimedCase{"TextEveryTwoPublished", 0, 2, 3},
                                           PcTimedCase{"GraphEverySecondPublished", 1, 1, 3},
                                           PcTimedCase{"GraphEveryTwoPublished", 1, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// At an interval longer than a reading the text view shows the instrument
// between records, but never with a reading that holds a record up.
TEST_F(Krt581PcTimedLog, TextViewShowsTheInstrumentBetweenRecordsThatKeepTheirInterval)
{
    constexpr int kInterval = 15;
    const auto krt = startLog(0, kInterval);
    timers().runFor(4 * kInterval + kKrt581Reading + 1.0);

    ASSERT_EQ(logRecordsReceived, 4);
    EXPECT_LE(recordedAt[0] - startedAt, kInterval + kKrt581Reading + 1.0);
    for (std::size_t n = 1; n < recordedAt.size(); ++n) {
        EXPECT_NEAR(recordedAt[n] - recordedAt[n - 1], kInterval, 1.0) << "record " << n + 1;
    }
    EXPECT_GE(readingsBegun(*krt, writtenBeforeStart) - logRecordsReceived, 3) << "readings of the view's own";
}

// An upload that comes between a PC-timed reading and its hand-over
// publishes that reading instead of reading over it.
TEST_F(Krt581PcTimedLog, AnUploadBeforeTheHandOverPublishesTheWaitingReading)
{
    const auto krt = startLog(0, 1);
    ASSERT_TRUE(ui::tick(mainPanel, roleControl(mainrole::loggingTimer)));
    ASSERT_EQ(almologdataready, 1);
    const std::string waiting(rxBuffer + readingimage::recordStart, 35);
    const std::size_t written = krt->written().size();
    reply::copyText(g_int_Address, "http://web.example/up");
    reply::copyText(g_int_Password, "pw");

    upDateInt(mainPanel, roleControl(mainrole::uploadTimer), ui::kEventTimerTick, 0, 0);
    EXPECT_EQ(krt->written().size(), written) << "nothing is read";
    EXPECT_NE(std::string(morvedata).find(std::string(displayBuffer, 6)), std::string::npos) << morvedata;
    get_RX3_display();
    ASSERT_EQ(logRecordsReceived, 1);
    EXPECT_EQ(std::string(target_buff + 513, 35), waiting);

    // A reading that a stopped session left waiting holds up no upload.
    ASSERT_TRUE(ui::tick(mainPanel, roleControl(mainrole::loggingTimer)));
    ASSERT_TRUE(ui::commit(logViewHandle, kTextStop));
    const std::size_t writtenWhenStopped = krt->written().size();
    upDateInt(mainPanel, roleControl(mainrole::uploadTimer), ui::kEventTimerTick, 0, 0);
    EXPECT_GT(krt->written().size(), writtenWhenStopped);
}

// A reading taken just before STOP belongs to the session that stopped:
// once START is pressed again, a record comes only from a reading taken
// after it, never from the old one stamped with the new time.
TEST_F(Krt581PcTimedLog, StopThenStartRecordsNoReadingTakenBeforeTheStop)
{
    const auto krt = startLog(0, 1);
    krt581Event(mainPanel, roleControl(mainrole::loggingTimer), ui::kEventTimerTick, 0, 0);
    ASSERT_EQ(almologdataready, 1);
    ASSERT_TRUE(ui::commit(logViewHandle, kTextStop));
    clk::advance(60.0);
    const int recordsBefore = logRecordsReceived;
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    const std::size_t writtenAtStart = krt->written().size();

    get_RX3_display();
    EXPECT_LE(logRecordsReceived - recordsBefore, readingsBegun(*krt, writtenAtStart));
}

// ---- leak tests ----

// A VLM leak test runs on the VLM's own logging, started by its logging
// packet, whichever view shows it: START twice, then the records come.
TEST_F(Logging, VlmLeakTestCompletesInEitherView)
{
    struct Case {
        const char* view;
        int viewIndex;
        std::int32_t& handle;
        int start;
        int exit;
    };
    const Case cases[] = {{"text", 0, leakTextHandle, 5, 4}, {"graph", 1, leakGraphHandle, 6, 5}};
    constexpr int kReadings = 6;  // a reading every 2 s for 10 s, and the start value
    const auto vlm = std::make_shared<sim::Vlm>();
    vlm->state.autoLogStatus = 1;
    vlm->state.eventTime = 2;
    vlm->state.eventUnit = 0;
    vlm->state.leakDuration = 10;
    vlm->state.leakUnit = 0;
    connect(families::vlm, vlm);
    g_talkingto = families::vlm;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " view");
        std::filesystem::remove(files::map(kLogFile));
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kLoggingSetUp));
        ui::setRingIndex(logPanel, kLogOrLeak, 1);
        ASSERT_TRUE(ui::commit(logPanel, kLogOrLeak));
        ui::setValue(logPanel, kLogView, c.viewIndex);
        ASSERT_TRUE(ui::commit(logPanel, kLogOk));
        ASSERT_NE(c.handle, 0);
        answers_->push({0, kLogFile});
        ASSERT_TRUE(ui::commit(c.handle, c.start));
        ASSERT_TRUE(ui::commit(c.handle, c.start));
        popups::takeShown();
        EXPECT_TRUE(ui::dimmed(c.handle, c.start)) << "START of the running test is live";

        livetest::TimerLoop timers;
        ASSERT_TRUE(timers.runUntil([] { return leakStarted == 0; }, 60.0)) << "the test completes";
        EXPECT_TRUE(wasShown(popups::takeShown(), "Logging", "Logging completed and File stored"));
        const std::string file = fileBytes(kLogFile);
        ASSERT_EQ(file.size(), 513u + kReadings * kReadingRecord + 1);
        EXPECT_EQ(file.substr(57, 2), "11") << "a timed leak test";
        EXPECT_FALSE(ui::dimmed(c.handle, c.start)) << "ready for the next test";

        ASSERT_TRUE(ui::commit(c.handle, c.exit));
    }
}

// ---- ending a log the person has not saved ----

// The adapter is pulled out: the port stands on a pseudo-terminal whose
// other side has gone, as a device that is gone.
void pullAdapterOut()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string variable = "MORVETIN_COM" + std::to_string(comsport);
    ::setenv(variable.c_str(), ::ptsname(master), 1);
    serial::attachTransport(comsport, nullptr);
    const int opened = serial::open(comsport, serial::Settings{});
    ::unsetenv(variable.c_str());
    ::close(master);
    ASSERT_EQ(opened, 0);
}

// However a log ends or stops being fed without the person deciding, an
// unsaved log never stays in place of the file it would overwrite, and a
// new file keeps what its checkpoints wrote. Where the session waits on,
// its records can still be saved, and wait on disk beside the old file
// meanwhile. Where the program ends (Quit, the close box, also in that
// pause), every record taken stays on disk for the next start: a new file
// takes the last ones, and a copy of them all waits beside the file.
TEST_F(Logging, EveryEndWithoutADecisionLeavesTheOldFileByteForByte)
{
    struct Way {
        const char* what;
        std::function<void()> end;
        bool sessionWaits;
        bool programEnds;
    };
    const auto quit = [] { ui::commit(mainPanel, mainControlOf("Quit_Pressed")); };
    const auto closeBox = [] { ui::close(mainPanel); };
    const auto disconnect = [] { ui::commit(mainPanel, mainControlOf("RX3_Connection")); };
    const Way ways[] = {
        {"Quit", quit, false, true},
        {"the close box", closeBox, false, true},
        {"Disconnect", disconnect, true, false},
        {"a lost line",
         [] {
             pullAdapterOut();
             get_RX3_display();
             ASSERT_EQ(unitOnline, 0);
         },
         true, false},
        {"a failed write at completion, no other file chosen",
         [this] {
             files::simulateWriteFault(files::WriteFault::fullDisk);
             pushRecords(kCheckpointRecords + 3, kCheckpointRecords + 4);
             files::simulateWriteFault(files::WriteFault::none);
             ASSERT_EQ(loggingOn, 0);
         },
         false, false},
        {"Disconnect, then Quit",
         [&] {
             disconnect();
             quit();
         },
         false, true},
        {"Disconnect, then the close box",
         [&] {
             disconnect();
             closeBox();
         },
         false, true},
    };
    const std::string oldLog("the old log\0with a NUL", 22);
    for (const bool overwrite : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.what) + (overwrite ? ", over an old file" : ", new file"));
            SetUp();  // a new run of the program
            registerShutdownCallbacks();
            registerGoingOnlineCallbacks();
            emptyDataFolder();
            if (overwrite) {
                ASSERT_TRUE(files::writeWhole(kLogFile, oldLog));
            }
            onlineRx3proPushingByHand();
            startLogInto(kLogFile, kCheckpointRecords + 4);
            pushRecords(1, kCheckpointRecords + 2);
            ASSERT_EQ(fileBytes(kLogFile), logImage(kCheckpointRecords));

            way.end();
            endQuit();
            const std::string ownFile = logImage(way.programEnds ? kCheckpointRecords + 2 : kCheckpointRecords);
            EXPECT_TRUE(fileBytes(kLogFile) == (overwrite ? oldLog : ownFile))
                << "run.log holds " << files::size(kLogFile) << " bytes";
            std::vector<std::string> names = dataFolder();
            std::sort(names.begin(), names.end());
            if (way.programEnds || (way.sessionWaits && overwrite)) {
                ASSERT_EQ(names.size(), 2u);
                EXPECT_TRUE(names[0].starts_with(".run.log.morvetin-unsaved-"));
                EXPECT_TRUE(fileBytes(defaultPath + std::string("\\") + names[0]) == logImage(kCheckpointRecords + 2))
                    << "the records taken wait on disk";
                names.erase(names.begin());
            }
            EXPECT_EQ(names, std::vector<std::string>{"run.log"});
            if (way.sessionWaits) {
                answers_->push({1, std::nullopt});
                ASSERT_TRUE(ui::commit(logViewHandle, kStopAndSave));
                EXPECT_TRUE(fileBytes(kLogFile) == logImage(kCheckpointRecords + 2)) << "the records stay to be saved";
                EXPECT_EQ(dataFolder(), std::vector<std::string>{"run.log"});
            }
            popups::takeShown();
        }
    }
}

// STOP of a VLM's graph view switches its logging off with an exchange
// that a slow instrument answers late; QUIT pressed meanwhile makes it give
// up. That is no failure of the instrument: no question is taken as No,
// and the log its checkpoints wrote stays, with every record taken. (On
// the test clock a wait that gives up still passes its virtual time, so the
// instrument answers later than all six sends of the packet would wait.)
TEST_F(Logging, QuitDuringAGraphStopKeepsTheLogSavedSoFar)
{
    auto vlm = std::make_shared<sim::Vlm>();
    connect(families::vlm, vlm);
    g_talkingto = families::vlm;
    vlm->state.autoLogStatus = 1;
    vlm->state.eventUnit = 0;
    vlm->state.eventTime = 1;
    registerShutdownCallbacks();
    const int quit = mainControlOf("Quit_Pressed");
    events::setRoles(
        [quit](const events::Input& input) {
            return input.panel == mainPanel && input.control == quit ? events::Role::quit : events::Role::none;
        });
    clk::setGiveUp(events::quitPressed);

    setUpLog(100, 1);
    ASSERT_TRUE(ui::commit(logGraphHandle, kGraphStart));
    for (int second = 0; second < 2 * kCheckpointRecords && logRecordsReceived < kCheckpointRecords + 2; ++second) {
        clk::advance(1.0);
        get_RX3_display();
    }
    ASSERT_GE(logRecordsReceived, kCheckpointRecords + 2);
    const std::string savedSoFar = fileBytes(kLogFile);
    ASSERT_GE(static_cast<long long>(savedSoFar.size()), logFileLength(1, kReadingRecord)) << "a checkpoint wrote it";
    popups::takeShown();

    vlm->latency = 10.0;
    bool pressed = false;
    clk::setAdvanceHook([&](double) {
        if (!pressed) {
            pressed = true;
            events::deliverInput({events::InputKind::commit, mainPanel, quit},
                                 [](const events::Input& target) { ui::commit(target.panel, target.control); });
        }
    });
    events::deliverInput({events::InputKind::commit, logGraphHandle, kGraphStop},
                         [](const events::Input& target) { ui::commit(target.panel, target.control); });
    events::processEvents();  // the QUIT that waited

    EXPECT_TRUE(pressed);
    EXPECT_FALSE(ui::panelExists(mainPanel)) << "the program quit";
    EXPECT_EQ(files::size(kLogFile), logFileLength(logRecordsReceived, kReadingRecord));
    EXPECT_GE(files::size(kLogFile), static_cast<long long>(savedSoFar.size()));
    for (const popups::Shown& popup : popups::takeShown()) {
        EXPECT_NE(popup.request.text, "Required number of records not done\nSave those done ?");
    }
}

// ---- one session at a time ----

// The commands that set up or start a session, by the callback the main
// menu bar binds them to.
const char* const kSessionCommands[] = {"logSet",          "LogEventSet", "LogStart", "RX3_Import_File",
                                        "StartMonGraphical", "monitorText", "makeCert", "editCert"};

// The item of the main menu bar bound to `callback`, or 0 where the
// family's bar has no such command.
int menuItemOf(const std::string& callback)
{
    for (const ui::MenuItemInfo& info : ui::menuItems(mainMenuBar)) {
        if (!info.isMenu && info.callback == callback) {
            return info.item;
        }
    }
    return 0;
}

bool isCertificateCommand(const std::string& callback) { return callback == "makeCert" || callback == "editCert"; }

// Every command the guard refuses, and whether it is one that uses the line.
std::vector<std::pair<std::string, bool>> refusedCommands()
{
    std::vector<std::pair<std::string, bool>> commands;
    for (const char* callback : kSessionCommands) {
        commands.emplace_back(callback, false);
    }
    for (const char* callback : lineCommands()) {
        commands.emplace_back(callback, true);
    }
    return commands;
}

enum class Running { pcTimedLog, instrumentTimedLog, eventLog, leakTest, graphMonitor, import, certificate };

struct RunningCase {
    const char* name;
    Running running;
    Session session;
};

const RunningCase kRunningCases[] = {
    {"PcTimedLog", Running::pcTimedLog, Session::log},
    {"InstrumentTimedLog", Running::instrumentTimedLog, Session::log},
    {"EventLog", Running::eventLog, Session::log},
    {"LeakTest", Running::leakTest, Session::leakTest},
    {"GraphMonitor", Running::graphMonitor, Session::graphMonitor},
    {"Import", Running::import, Session::import},
    {"Certificate", Running::certificate, Session::certificate},
};

class OneSessionAtATime : public Logging, public ::testing::WithParamInterface<RunningCase> {
protected:
    void SetUp() override
    {
        Logging::SetUp();
        registerProgramCallbacks();
    }

    bool logs() const { return GetParam().session == Session::log; }

    // The window the running session shows; 0 for an import, which has none.
    static int sessionWindow()
    {
        for (const int window : {logViewHandle, logGraphHandle, leakTextHandle, leakGraphHandle, monitorgraph_handle,
                                 certPanel, certtypepanel}) {
            if (window != 0 && ui::panelExists(window)) {
                return window;
            }
        }
        return 0;
    }

    // What the program has sent the case's instrument so far.
    std::size_t instrumentWritten() const
    {
        return family::loaded().logging == family::Logging::pcTimed ? almo->written().size() : rx3->written().size();
    }

    void onlineAlmo()
    {
        connect(families::almo, almo);
        g_talkingto = families::almo;
        g_overLoadPr = 23.0;
        g_highAlarmLimit = 20.0;
        g_displayingPressure = 1;
    }

    // The case's session, started as a person starts it; a log has taken
    // records past its first checkpoint.
    void start()
    {
        switch (GetParam().running) {
        case Running::pcTimedLog:
            onlineAlmo();
            g_autoLogStatus = 1;
            g_event_time = 2;
            g_event_unit = 0;
            startLog(kReadingRecord);
            break;
        case Running::instrumentTimedLog:
            onlineRx3proPushingByHand();
            startLog(kRx3proRecord);
            break;
        case Running::eventLog:
            onlineRx3pro();
            startLog(kRx3proRecord);
            break;
        case Running::leakTest:
            onlineAlmo();
            g_leak_duration = 10;
            g_leak_unit = 1;
            g_event_time = 30;
            g_event_unit = 0;
            ASSERT_TRUE(ui::selectMenu(mainMenuBar, kLoggingSetUp));
            ui::setRingIndex(logPanel, kLogOrLeak, 1);
            ASSERT_TRUE(ui::commit(logPanel, kLogOrLeak));
            ASSERT_TRUE(ui::commit(logPanel, kLogOk));
            ASSERT_NE(leakTextHandle, 0);
            break;
        case Running::graphMonitor:
            onlineAlmo();
            ASSERT_TRUE(ui::selectMenu(mainMenuBar, menuItemOf("StartMonGraphical")));
            ASSERT_NE(monitorgraph_handle, 0);
            break;
        case Running::import:
            onlineRx3pro();
            startLogging();
            importFile = 1;
            break;
        case Running::certificate:
            onlineAlmo();
            ASSERT_TRUE(ui::selectMenu(mainMenuBar, menuItemOf("makeCert")));
            ASSERT_EQ(certtypepanelopen, 1);
            break;
        }
        ASSERT_EQ(runningSession(), GetParam().session);
    }

    void startLog(int recordSize)
    {
        recordSize_ = recordSize;
        setUpLog(1000);
        ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
        for (int n = 0; n < kCheckpointRecords + 2; ++n) {
            takeRecord();
        }
        ASSERT_GE(files::size(kLogFile), logFileLength(kCheckpointRecords, recordSize_)) << "a checkpoint wrote it";
    }

    // The log takes one more record: the PC's logging timer or the
    // instrument hands it to the scan.
    void takeRecord()
    {
        if (GetParam().running == Running::pcTimedLog) {
            ASSERT_TRUE(ui::tick(mainPanel, kAlmoLoggingTimer));
            get_RX3_display();
        } else {
            pushRecord(logRecordsReceived + 1);
        }
    }

    // The log still runs whole: its file keeps its checkpoints and the
    // next record is taken.
    void expectLogGoesOn()
    {
        const int before = logRecordsReceived;
        EXPECT_EQ(loggingOn, 1);
        EXPECT_GE(files::size(kLogFile), logFileLength(kCheckpointRecords, recordSize_));
        takeRecord();
        EXPECT_EQ(logRecordsReceived, before + 1);
    }

    static constexpr int kLogOrLeak = 6;
    static constexpr int kPasswordEntry = 2;
    static constexpr int kPasswordOk = 4;
    std::shared_ptr<sim::Almo> almo = std::make_shared<sim::Almo>();
    int recordSize_ = 0;
};

// While a session runs, every command that would set up or start another
// one is refused with "Already logging" and the session goes on; a log
// then saves every record it took at Stop and Save.
TEST_P(OneSessionAtATime, EveryOtherSessionsStartIsRefusedAndTheRunningOneGoesOn)
{
    start();
    const int window = sessionWindow();
    for (const auto& [callback, line] : refusedCommands()) {
        const int item = menuItemOf(callback);
        const bool certificateGoesOn = isCertificateCommand(callback) || line;
        if (item == 0 || (GetParam().session == Session::certificate && certificateGoesOn)) {
            continue;  // not on this family's bar, or the certificate's own or one it lets run
        }
        SCOPED_TRACE(callback);
        popups::takeShown();
        const std::size_t panels = ui::panelHandles().size();
        const int displays = window != 0 ? ui::panelDisplays(window) : 0;
        const std::size_t written = instrumentWritten();
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, item));
        expectOnePopup("Logging", "Already logging");
        EXPECT_EQ(runningSession(), GetParam().session);
        EXPECT_EQ(logPanel, 0) << "no set-up panel";
        EXPECT_EQ(ui::panelHandles().size(), panels) << "no panel opened";
        EXPECT_EQ(instrumentWritten(), written) << "nothing sent to the instrument";
        if (window != 0) {
            EXPECT_EQ(ui::panelDisplays(window), displays + 1) << "the session's window comes to the front";
        }
        if (logs()) {
            expectLogGoesOn();
        }
    }

    // A set-up panel already open when the session began takes no OK, and
    // its CANCEL (or Escape, its close control) ends no session.
    openLogSetupPanel();
    popups::takeShown();
    ASSERT_TRUE(ui::commit(logPanel, kLogOk));
    expectOnePopup("Logging", "Already logging");
    EXPECT_EQ(runningSession(), GetParam().session);
    const int flag = loggingOn;
    ASSERT_TRUE(ui::commit(logPanel, kSetUpCancel));
    EXPECT_EQ(logPanel, 0);
    EXPECT_EQ(runningSession(), GetParam().session);
    EXPECT_EQ(loggingOn, flag);
    if (!logs()) {
        return;
    }
    expectLogGoesOn();

    // A certificate whose password is typed while the log runs is refused
    // once the password is right, before any of its panels opens.
    makePasswordCheckValue("secret", p_passwordValue);
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, menuItemOf("makeCert")));
    ASSERT_TRUE(ui::panelExists(passwordEnterPanel));
    popups::takeShown();
    ui::setText(passwordEnterPanel, kPasswordEntry, "secret");
    ASSERT_TRUE(ui::commit(passwordEnterPanel, kPasswordOk));
    expectOnePopup("Logging", "Already logging");
    EXPECT_EQ(certtypepanelopen, 0);
    expectLogGoesOn();

    const int taken = logRecordsReceived;
    answers_->push({1, std::nullopt});
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kStopLogging));
    const std::string file = fileBytes(kLogFile);
    ASSERT_EQ(static_cast<long long>(file.size()), logFileLength(taken, recordSize_));
    EXPECT_EQ(file, std::string(target_buff, file.size() - 1) + std::string(1, '\0'));
}

// With a set-up panel open, each set-up command brings it to the front:
// there is never a second one whose OK could start over the first's log.
TEST_F(Logging, SetUpCommandsShowTheOpenSetUpPanel)
{
    onlineRx3pro();
    for (const char* callback : {"logSet", "LogEventSet", "LogStart"}) {
        SCOPED_TRACE(callback);
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, menuItemOf("LogStart")));
        const int panel = logPanel;
        const std::size_t panels = ui::panelHandles().size();
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, menuItemOf(callback)));
        EXPECT_EQ(logPanel, panel);
        EXPECT_EQ(ui::panelHandles().size(), panels);
        ASSERT_TRUE(ui::commit(logPanel, kSetUpCancel));
    }
}

// A certificate ends with its panels: once the main panel it was opened
// on is gone (another family's panel built in its place), no command is
// refused for it.
TEST_F(Logging, ACertificateWhosePanelsAreGoneRunsNoLonger)
{
    registerProgramCallbacks();
    auto almo = std::make_shared<sim::Almo>();
    connect(families::almo, almo);
    g_talkingto = families::almo;
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, menuItemOf("makeCert")));
    ASSERT_EQ(runningSession(), Session::certificate);
    ui::discardPanel(mainPanel);
    EXPECT_EQ(runningSession(), Session::none);
}

INSTANTIATE_TEST_SUITE_P(Sessions, OneSessionAtATime, ::testing::ValuesIn(kRunningCases),
                         [](const ::testing::TestParamInfo<RunningCase>& info) { return info.param.name; });

// ---- records sent while a box is open ----

// The line between the program and an instrument, tapped: every byte the
// instrument sent is kept, and its records are counted by their mark.
class RecordTap : public serial::Transport {
public:
    RecordTap(std::shared_ptr<sim::SimInstrument> instrument, std::regex record)
        : instrument_(std::move(instrument)), record_(std::move(record))
    {
    }

    void receive(std::uint8_t byte) override { instrument_->receive(byte); }

    void poll(double now, std::vector<std::uint8_t>& out) override
    {
        const std::size_t before = out.size();
        instrument_->poll(now, out);
        sent_.append(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    }

    double nextDue() const override { return instrument_->nextDue(); }

    long recordsSent() const
    {
        return std::distance(std::sregex_iterator(sent_.begin(), sent_.end(), record_), std::sregex_iterator());
    }

private:
    std::shared_ptr<sim::SimInstrument> instrument_;
    std::regex record_;
    std::string sent_;
};

// Every popup stays open while `meanwhile` runs, then takes its default
// answer; a question (Stop Logging's save) is answered Yes at once.
class HeldOpen : public popups::Answerer {
public:
    explicit HeldOpen(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}

    popups::Answer answer(const popups::Request& request) override
    {
        if (request.kind == popups::Kind::Confirm) {
            return {1, std::nullopt};
        }
        ++held;
        meanwhile_();
        return popups::defaultAnswer(request);
    }

    int held = 0;

private:
    std::function<void()> meanwhile_;
};

// A person's menu choice, as the view delivers it: a callback that runs
// once what runs before it has ended.
void choose(const char* callback)
{
    const int item = menuItemOf(callback);
    ASSERT_NE(item, 0) << callback;
    events::deliverInput({events::InputKind::menu, mainMenuBar, item},
                         [](const events::Input& target) { ui::selectMenu(target.panel, target.control); });
}

struct TimedLogCase {
    const char* name;
    std::uint8_t family;
    std::shared_ptr<sim::SimInstrument> (*make)();
    const char* recordMark;  // what only the instrument's log records carry on the line
    int recordLength;
    int stampAt;  // the instrument's own time stamp in the record, hhmmss or hh:mm:ss; -1: the PC's
};

void PrintTo(const TimedLogCase& c, std::ostream* out) { *out << c.name; }

// The seconds of the day a record's time stamp names.
int stampSeconds(const char* record, int at)
{
    std::string digits;
    for (int i = 0; digits.size() < 6; ++i) {
        if (record[at + i] != ':') {
            digits += record[at + i];
        }
    }
    return std::stoi(digits.substr(0, 2)) * 3600 + std::stoi(digits.substr(2, 2)) * 60 + std::stoi(digits.substr(4, 2));
}

class RecordsWhileABoxIsOpen : public Logging, public ::testing::WithParamInterface<TimedLogCase> {
protected:
    void SetUp() override
    {
        Logging::SetUp();
        registerProgramCallbacks();
    }

    static constexpr int kInterval = 2;
    static constexpr double kHeldOpen = 20.0;
};

// An instrument that logs every 2 s while the guard's box, then a file
// dialog, stay open 20 s each, and RS232 > Config is chosen meanwhile:
// every record it sent is in the saved file, its time stamps one interval
// apart, and RS232 > Config is refused.
TEST_P(RecordsWhileABoxIsOpen, EveryRecordTheInstrumentSentIsSaved)
{
    const TimedLogCase& c = GetParam();
    const std::shared_ptr<sim::SimInstrument> instrument = c.make();
    instrument->state.autoLogStatus = 1;
    instrument->state.eventUnit = 0;
    instrument->state.eventTime = kInterval;
    auto line = std::make_shared<RecordTap>(instrument, std::regex(c.recordMark));
    connect(c.family, line);
    g_talkingto = c.family;
    setUpLog(1000);
    ASSERT_EQ(loggingMode, 1) << "a timed log";
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    livetest::TimerLoop timers;
    ASSERT_TRUE(timers.runUntil([] { return logRecordsReceived >= 2; }, 10.0));

    int takenWhileOpen = 0;
    bool configChosen = false;
    auto held = std::make_shared<HeldOpen>([&] {
        if (!configChosen) {
            configChosen = true;
            choose("RS232Config");  // waits for the box's callback to end
        }
        const int before = logRecordsReceived;
        timers.runFor(kHeldOpen);
        takenWhileOpen += logRecordsReceived - before;
    });
    popups::setAnswerer(held);
    popups::takeShown();
    choose("logSet");
    events::processEvents();  // RS232 > Config, chosen while the box was open
    choose("ViewTabler");
    ASSERT_EQ(held->held, 3);
    const std::vector<popups::Shown> shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].request.text, "Already logging");
    EXPECT_EQ(shown[1].request.text, "Already logging") << "RS232 > Config refused";
    EXPECT_EQ(shown[2].request.kind, popups::Kind::File);
    EXPECT_GE(takenWhileOpen, 3 * (static_cast<int>(kHeldOpen) / kInterval - 1)) << "the log went on behind the boxes";

    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kStopLogging));
    const long sent = line->recordsSent();
    const std::string file = fileBytes(kLogFile);
    ASSERT_EQ(static_cast<long long>(file.size()), logFileLength(static_cast<int>(sent), c.recordLength))
        << sent << " records sent";
    if (c.stampAt < 0) {
        return;  // the PC's clock stamps them, not the test clock
    }
    for (long n = 1; n < sent; ++n) {
        const char* record = file.data() + kRecordFileHeaderSize + n * c.recordLength;
        EXPECT_LE(stampSeconds(record, c.stampAt) - stampSeconds(record - c.recordLength, c.stampAt), kInterval)
            << "record " << n;
    }
}

// An RX3 IS that ends each pushed record with CR LF: the records that
// waited behind the box are each stored whole, from their own start.
TEST_F(Logging, Rx3isRecordsWithLineEndsThatWaitedBehindABoxAreStoredWhole)
{
    constexpr int kInterval = 2;
    registerProgramCallbacks();
    const auto instrument = std::make_shared<sim::Rx3Is>();
    instrument->state.autoLogStatus = 1;
    instrument->state.eventUnit = 0;
    instrument->state.eventTime = kInterval;
    connect(families::rx3is, instrument);
    g_talkingto = families::rx3is;
    setUpLog(1000);
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    livetest::TimerLoop timers;
    ASSERT_TRUE(timers.runUntil([] { return logRecordsReceived >= 1; }, 10.0));
    instrument->setFaults({.lineEnds = true});
    popups::setAnswerer(std::make_shared<HeldOpen>([&] {
        ui::suspendTimers();  // the scan held, as behind a save's file dialog
        timers.runFor(10.0);
        ui::resumeTimers();
    }));
    choose("logSet");
    timers.runFor(3.0);
    const std::regex start("[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{6}");
    ASSERT_GE(logRecordsReceived, 4);
    for (int n = 0; n < logRecordsReceived; ++n) {
        const std::string record(target_buff + kRecordFileHeaderSize + n * kRx3isRecord + 1, 15);
        EXPECT_TRUE(std::regex_match(record, start)) << "record " << n << ": " << record;
    }
}

// The PC's logging timer and the scan go on behind the guard's box, so a
// PC-timed log keeps its interval however long the box stays open.
TEST_F(Logging, APcTimedLogKeepsItsIntervalWhileABoxIsOpen)
{
    constexpr int kInterval = 2;
    constexpr double kHeldOpen = 20.0;
    registerProgramCallbacks();
    connect(families::almo, std::make_shared<sim::Almo>());
    g_talkingto = families::almo;
    g_displayingPressure = 1;
    g_autoLogStatus = 1;
    g_event_time = kInterval;
    g_event_unit = 0;
    setUpLog(1000);
    ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
    livetest::TimerLoop timers;
    ASSERT_TRUE(timers.runUntil([] { return logRecordsReceived >= 1; }, 10.0));

    int takenWhileOpen = 0;
    popups::setAnswerer(std::make_shared<HeldOpen>([&] {
        const int before = logRecordsReceived;
        timers.runFor(kHeldOpen);
        takenWhileOpen = logRecordsReceived - before;
    }));
    popups::takeShown();
    choose("logSet");
    expectOnePopup("Logging", "Already logging");
    EXPECT_GE(takenWhileOpen, static_cast<int>(kHeldOpen) / kInterval - 1);
}

INSTANTIATE_TEST_SUITE_P(
    InstrumentTimed, RecordsWhileABoxIsOpen,
    ::testing::Values(
        TimedLogCase{"rx3pro", families::rx3pro, []() -> std::shared_ptr<sim::SimInstrument> {
                         return std::make_shared<sim::Rx3Pro>();
                     }, "\x02L[0-9A-F]{4}", kRx3proRecord, 0},
        TimedLogCase{"rx3is", families::rx3is, []() -> std::shared_ptr<sim::SimInstrument> {
                         return std::make_shared<sim::Rx3Is>();
                     }, "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{6}", kRx3isRecord, 1},
        TimedLogCase{"vlm", families::vlm, []() -> std::shared_ptr<sim::SimInstrument> {
                         return std::make_shared<sim::Vlm>();
                     }, "\x02L[0-9A-F]{4}", kReadingRecord, -1}),
    [](const ::testing::TestParamInfo<TimedLogCase>& info) { return std::string(info.param.name); });

}  // namespace
