// The fixture of the calibration procedure and certificate settings tests:
// the configuration fixture (test clock, resource in strict mode, queued
// popup answers, a new configuration file) with a simulated RX3PRO online
// on COM1, the procedure callbacks bound and a data folder of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "morvetin/certificates/procedure_callbacks.h"
#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/records/record_header.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "sim/rx3pro.h"
#include "tests/family_numbers.h"
#include "tests/shell/config_fixture.h"

namespace proceduretest {

// Items of the RX3PRO menu bar.
inline constexpr int kNewProcedureItem = 47;
inline constexpr int kEditProcedureItem = 48;
inline constexpr int kCertificateNumberItem = 32;
inline constexpr int kCertificateLayoutItem = 34;
inline constexpr int kHeaderFooterItem = 35;
inline constexpr int kUserNamesItem = 36;

inline const std::string kDataFolder = std::string(defaultPath) + "\\";

class ProcedureTest : public configtest::ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        registerProcedureCallbacks();
        std::filesystem::create_directories(files::map(defaultPath));
        attach(kRx3pro, calibrator);
    }

    // A new procedure on the panel, as the menu command opens it.
    void openNewProcedure()
    {
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kNewProcedureItem));
        ASSERT_EQ(calPanelOpened, 1);
    }

    // Types a value into a control of the procedure panel and commits it.
    static void enter(int control, double value)
    {
        ui::setValue(calPanel, control, value);
        ui::commit(calPanel, control);
    }
    static void enter(int control, const std::string& text)
    {
        ui::setText(calPanel, control, text);
        ui::commit(calPanel, control);
    }

    // Walks to point `point` (from 1) and types its value and text, then
    // walks on so that they reach the table.
    static void typePoint(int point, double value, const std::string& text)
    {
        enter(calctl::point, point);
        ui::setValue(calPanel, calctl::value, value);
        ui::setText(calPanel, calctl::text, text);
    }

    void chooseFile(const std::string& path) { answers->push({0, path}); }
    void answerConfirm(bool yes) { answers->push({yes ? 1 : 0, std::nullopt}); }

    std::shared_ptr<sim::Rx3Pro> calibrator = std::make_shared<sim::Rx3Pro>();
};

}  // namespace proceduretest
