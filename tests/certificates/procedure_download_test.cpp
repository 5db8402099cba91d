// The download of a procedure into a simulated calibrator on the test
// clock: the records it receives, the range record chosen by the firmware
// version, and the refusals and failures that end a download.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "morvetin/certificates/procedure_download.h"
#include "morvetin/link/framed.h"
#include "morvetin/model/link_state.h"
#include "platform/events.h"
#include "tests/certificates/procedure_fixture.h"

namespace {

using configtest::ShownPopup;
using proceduretest::ProcedureTest;

constexpr int kDisplayReply = 60;

class ProcedureDownload : public ProcedureTest {
protected:
    void SetUp() override
    {
        ProcedureTest::SetUp();
        showScreen("File: Import");
        fillFivePointProcedure();
    }

    // The calibrator shows `text` on its top line and the program has read
    // that display.
    void showScreen(const std::string& text)
    {
        calibrator->display.topLineText = text;
        ASSERT_EQ(txRX3PROCommand('O', kDisplayReply), 0);
    }

    void fillFivePointProcedure()
    {
        openNewProcedure();
        ui::setText(calPanel, calctl::name, "PROC1");
        ui::setText(calPanel, calctl::serial, "SN123");
        ui::setText(calPanel, calctl::description, "Test gauge");
        ui::setText(calPanel, calctl::setText, "SET");
        ui::setValue(calPanel, calctl::accuracy, 0.05);
        ui::setValue(calPanel, calctl::rangeHigh, 10);
        ui::setValue(calPanel, calctl::pressureDown, 3);
        enter(calctl::pressureUp, 3);
        typePoint(1, 0.0, "zero");
        enter(calctl::point, 2);
        newRequests(*calibrator);
    }

    // The live scan has just read the display; then Export.
    int download()
    {
        txRX3PROCommand('O', kDisplayReply);
        newRequests(*calibrator);
        return newCalDownload(calPanel, calctl::download, ui::kEventCommit, 0, 0);
    }

    std::vector<sim::Request> sent() { return newRequests(*calibrator); }
};

TEST_F(ProcedureDownload, FivePointsGoAsHeaderRangeAndTenPointRecords)
{
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Download Cal procedure", "All done"}}));
    const std::vector<sim::Request> requests = sent();
    ASSERT_EQ(requests.size(), 13u);
    EXPECT_EQ(requests[0].letter, 'H');
    EXPECT_EQ(requests[0].number, 13);
    EXPECT_EQ(dataOf(requests[0]), "PROC1   10    SN123   Test gauge      ISET     ");
    EXPECT_EQ(requests[1].letter, 'I');
    EXPECT_EQ(requests[1].number, 73);
    EXPECT_EQ(dataOf(requests[1]), "00084200008 ");
    EXPECT_EQ(requests[2].number, 2);
    EXPECT_EQ(dataOf(requests[2]), " 0.0000010.00000  4.0000 20.00000.05002") << "the wide range record";
    for (int r = 3; r <= 12; ++r) {
        EXPECT_EQ(requests[static_cast<std::size_t>(r)].number, r);
        EXPECT_EQ(requests[static_cast<std::size_t>(r)].data.size(), 39u);
    }
    EXPECT_EQ(dataOf(requests[3]), "0.00000zero\x11" + std::string(27, ' ')) << "the end marker goes to the calibrator";
    EXPECT_EQ(dataOf(requests[5]).substr(0, 7), "10.0000");
    EXPECT_EQ(dataOf(requests[8]).substr(0, 8), "0.00000\x11") << "entries after the procedure's points follow";
    ASSERT_EQ(calibrator->procedures.stored.size(), 1u);
    EXPECT_EQ(calibrator->procedures.stored[0].name, "PROC1   ");
    EXPECT_EQ(calibrator->procedures.stored[0].records.size(), 11u);
}

TEST_F(ProcedureDownload, OlderOrUnknownFirmwareGetsTheShortRangeRecord)
{
    const struct {
        const char* memory;
        std::size_t rangeSize;
    } cases[] = {{"Ver2.01 ", 39}, {"Ver2.00 ", 25}, {"XYZ2.01 ", 25}, {"", 25}};
    for (const auto& c : cases) {
        calibrator->versionMemory = c.memory;
        calibrator->procedures = {};
        EXPECT_EQ(checkRX3Ver(), c.rangeSize == 39 ? 1 : 0) << c.memory;
        sent();
        download();
        const std::vector<sim::Request> requests = sent();
        ASSERT_GE(requests.size(), 3u);
        EXPECT_EQ(requests[2].data.size(), c.rangeSize) << "memory \"" << c.memory << '"';
        popupsShown();
    }
    EXPECT_EQ(calibrator->procedures.stored[0].records[0], sim::toBytes("0.0010.000 4.020.00.05002"));
}

TEST_F(ProcedureDownload, RefusalsEndTheDownloadWithTheirReason)
{
    struct Case {
        const char* what;
        std::function<void(sim::Rx3ProProcedures&)> arrange;
        std::size_t sentRecords;
        ShownPopup popup;
    };
    const Case cases[] = {
        {"directory full", [](auto& p) { p.capacity = 0; }, 1,
         {"Download Calibration Procedure", "Dir full Aborting download"}},
        {"duplicate name", [](auto& p) { p.stored.push_back({"PROC1   ", {}}); }, 1,
         {"Download Calibration Procedure", "Duplicate name aborting download"}},
        {"no space", [](auto& p) { p.noSpace = true; }, 1,
         {"Download Calibration Procedure", "No space aborting download"}},
        {"range refused", [](auto& p) { p.refusedRecord = 2; }, 3, {"Download Cal procedure", "Failed \n Aborting download"}},
        {"point refused", [](auto& p) { p.refusedRecord = 5; }, 6,
         {"Download Calibration Procedure", "Failed on downloading recs"}},
    };
    for (const Case& c : cases) {
        calibrator->procedures = {};
        c.arrange(calibrator->procedures);
        EXPECT_EQ(download(), 0) << c.what;
        EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{c.popup}) << c.what;
        EXPECT_EQ(sent().size(), c.sentRecords) << c.what << ": nothing is sent after the refusal";
        EXPECT_FALSE(events::busy());
    }

    txRX3PROCommand('O', kDisplayReply);
    calibrator->setFaults({.silent = true});
    newCalDownload(calPanel, calctl::download, ui::kEventCommit, 0, 0);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Download Calibration Procedure", "Unknown response"}}));
}

TEST_F(ProcedureDownload, NeedsTheImportScreenAnOnlineUnitAndAName)
{
    showScreen("Log:  Import");
    ASSERT_EQ(std::string(rxBuffer + 9, 6), "Log:  ");
    download();
    EXPECT_EQ(popupsShown().back(), (ShownPopup{"Download Cal procedure", "All done"})) << "\"Import\" at 15 is enough";

    showScreen("File: Export");
    download();
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Import", "Pro not setup for import "}}));

    showScreen("File: Import");
    ui::setText(calPanel, calctl::name, "");
    EXPECT_EQ(download(), 1);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Cal.Procedure", "No file name"}}));

    unitOnline = 0;
    EXPECT_EQ(download(), 1);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Download ", "Unit not ONLINE"}}));
    EXPECT_TRUE(sent().empty() || sent().front().letter == 'O');
}

}  // namespace
