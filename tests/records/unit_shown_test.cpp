// Every record file a simulated instrument gives the program, whatever its
// family and kind (.mon, .log, .imp), shows in the record viewer the unit
// the instrument showed while the records were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "morvetin/app/going_online.h"
#include "morvetin/model/monitor_state.h"
#include "morvetin/records/import.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/records_callbacks.h"
#include "sim/almo.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/panel_numbers.h"
#include "tests/shell/live_fixture.h"
#include "tests/shell/timer_loop.h"

namespace {

namespace mp = monitorpanel;

const std::string kDataFolder = "c:\\morvetin\\data\\";
// A view of the record viewer: its menu item, a unit box and its close button.
struct ViewerUnit {
    const char* callback;
    int unit;
    int close;
};
constexpr ViewerUnit kViews[] = {{"ViewTabler", 14, 2}, {"ViewGraphical", 15, 11}};
constexpr int kLogRecords = 2;
constexpr double kSessionSeconds = 60.0;

enum class Kind { mon, log, imp };

struct UnitCase {
    const char* name;
    std::uint8_t family;
    Kind kind;
    std::shared_ptr<sim::SimInstrument> (*make)();
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

constexpr double kPsiPerBar = 14.50377;
constexpr int kVlmPsi = 4;
constexpr int kKrt581Psi = 16;

// Each instrument shows psi, not the bar it starts in, where it can: the
// ALMO's unit is the PC's choice.
template <typename Rx3>
std::shared_ptr<Rx3> rx3InPsi()
{
    auto unit = std::make_shared<Rx3>();
    sim::changeDisplayUnit(unit->state, "psi", kPsiPerBar);
    return unit;
}

template <typename Rx3>
std::shared_ptr<sim::SimInstrument> live()
{
    return rx3InPsi<Rx3>();
}

// An RX3 on its export screen, offering a stored log of a few records.
template <typename Rx3>
std::shared_ptr<sim::SimInstrument> exporting()
{
    auto unit = rx3InPsi<Rx3>();
    unit->screen = sim::Rx3Screen::Export;
    unit->storedLog = sim::StoredLog{"UNITS", 3};
    return unit;
}

std::shared_ptr<sim::SimInstrument> vlmInPsi()
{
    auto unit = std::make_shared<sim::Vlm>();
    unit->selectUnit(kVlmPsi);
    return unit;
}

std::shared_ptr<sim::SimInstrument> almo() { return std::make_shared<sim::Almo>(); }

std::shared_ptr<sim::SimInstrument> krt581InPsi()
{
    auto unit = std::make_shared<sim::Krt581>();
    unit->units.front().selectUnit(kKrt581Psi);
    return unit;
}

// What a person reads as a unit: the text without its padding.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The unit on the instrument's own display; a KRT581 shows that of its
// first unit.
std::string unitOnDisplay(const sim::SimInstrument& instrument)
{
    const auto* krt581 = dynamic_cast<const sim::Krt581*>(&instrument);
    return trimmed(krt581 != nullptr ? krt581->units.front().state.unitText : instrument.state.unitText);
}

class UnitShown : public livetest::LiveTest, public ::testing::WithParamInterface<UnitCase> {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        registerMonitorCallbacks();
        registerLoggingCallbacks();
        registerRecordsCallbacks();
        registerImportCallbacks();
        registerGoingOnlineCallbacks();
        std::filesystem::create_directories(files::map(kDataFolder));
        answers_ = std::make_shared<popups::QueueAnswerer>();
        popups::setAnswerer(answers_);
    }

    void TearDown() override
    {
        clk::setAdvanceHook(nullptr);
        popups::setAnswerer(nullptr);
        LiveTest::TearDown();
    }

    // Chooses the main menu bar's item bound to `callback`.
    static void menu(const std::string& callback)
    {
        for (const ui::MenuItemInfo& item : ui::menuItems(mainMenuBar)) {
            if (item.callback == callback) {
                ASSERT_TRUE(ui::selectMenu(mainMenuBar, item.item)) << callback;
                return;
            }
        }
        FAIL() << "no menu item bound to " << callback;
    }

    void choose(const std::string& path) { answers_->push({0, path}); }

    // The graph monitor takes a few readings and saves them in `path`.
    void monitorInto(const std::string& path)
    {
        ASSERT_NO_FATAL_FAILURE(menu("StartMonGraphical"));
        ASSERT_GT(monitorgraph_handle, 0);
        ticks(3);
        ASSERT_TRUE(ui::commit(monitorgraph_handle, mp::stopButton));
        choose(path);
        ASSERT_TRUE(ui::commit(monitorgraph_handle, mp::saveButton));
        ASSERT_TRUE(ui::commit(monitorgraph_handle, mp::cancel));
    }

    // A keyed log of a few records into `path`, one EVENT each.
    void logInto(const std::string& path)
    {
        ASSERT_NO_FATAL_FAILURE(menu("logSet"));
        ASSERT_GT(logPanel, 0);
        ui::setValue(logPanel, kRecordCount, kLogRecords);
        choose(path);
        ASSERT_TRUE(ui::commit(logPanel, kLogOk));
        ASSERT_GT(logViewHandle, 0);
        ASSERT_TRUE(ui::commit(logViewHandle, kLogStart));
        livetest::TimerLoop timers;
        for (int record = 1; record <= kLogRecords && loggingOn != 0; ++record) {
            ASSERT_TRUE(ui::commit(logViewHandle, kLogEvent));
            ASSERT_TRUE(timers.runUntil([&] { return logRecordsReceived >= record; }, kSessionSeconds))
                << "record " << record;
        }
        ASSERT_TRUE(timers.runUntil([] { return loggingOn == 0; }, kSessionSeconds));
    }

    // The stored log of the instrument's export screen imported into `path`.
    void importInto(const std::string& path)
    {
        choose(path);
        ASSERT_NO_FATAL_FAILURE(menu("RX3_Import_File"));
        livetest::TimerLoop timers;
        ASSERT_TRUE(timers.runUntil([] { return importFile == 0; }, kSessionSeconds));
    }

    // The unit `view` shows for the file at `path`.
    std::string unitViewed(const ViewerUnit& view, const std::string& path)
    {
        choose(path);
        menu(view.callback);
        if (viewFileHandle == 0) {
            return "<not viewed>";
        }
        const std::string unit = trimmed(ui::textValue(viewFileHandle, view.unit));
        ui::commit(viewFileHandle, view.close);
        return unit;
    }

private:
    std::shared_ptr<popups::QueueAnswerer> answers_;
};

TEST_P(UnitShown, TheViewerShowsTheUnitTheInstrumentShowed)
{
    const UnitCase& c = GetParam();
    const std::shared_ptr<sim::SimInstrument> instrument = c.make();
    connect(c.family, instrument);
    checkUnitState(0);
    ASSERT_EQ(unitOnline, 1);
    ticks(2);
    const std::string shownUnit = unitOnDisplay(*instrument);
    ASSERT_FALSE(shownUnit.empty());

    const std::string path = kDataFolder + "units." + std::string(c.kind == Kind::mon ? "mon"
                                                                  : c.kind == Kind::log ? "log"
                                                                                        : "imp");
    switch (c.kind) {
    case Kind::mon: ASSERT_NO_FATAL_FAILURE(monitorInto(path)); break;
    case Kind::log: ASSERT_NO_FATAL_FAILURE(logInto(path)); break;
    case Kind::imp: ASSERT_NO_FATAL_FAILURE(importInto(path)); break;
    }
    ASSERT_TRUE(files::exists(path));
    for (const ViewerUnit& view : kViews) {
        EXPECT_EQ(unitViewed(view, path), shownUnit) << view.callback;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamilyAndFile, UnitShown,
    ::testing::Values(UnitCase{"rx3pro_mon", families::rx3pro, Kind::mon, live<sim::Rx3Pro>},
                      UnitCase{"rx3pro_log", families::rx3pro, Kind::log, live<sim::Rx3Pro>},
                      UnitCase{"rx3pro_imp", families::rx3pro, Kind::imp, exporting<sim::Rx3Pro>},
                      UnitCase{"rx3is_mon", families::rx3is, Kind::mon, live<sim::Rx3Is>},
                      UnitCase{"rx3is_log", families::rx3is, Kind::log, live<sim::Rx3Is>},
                      UnitCase{"rx3is_imp", families::rx3is, Kind::imp, exporting<sim::Rx3Is>},
                      UnitCase{"vlm_mon", families::vlm, Kind::mon, vlmInPsi},
                      UnitCase{"vlm_log", families::vlm, Kind::log, vlmInPsi},
                      UnitCase{"almo_mon", families::almo, Kind::mon, almo},
                      UnitCase{"almo_log", families::almo, Kind::log, almo},
                      UnitCase{"krt581_mon", families::krt581, Kind::mon, krt581InPsi},
                      UnitCase{"krt581_log", families::krt581, Kind::log, krt581InPsi}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

}  // namespace
