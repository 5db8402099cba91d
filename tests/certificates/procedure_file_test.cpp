// The .cal file and the printable text of a procedure: the fixed-width
// numbers, the file byte by byte, save and reload keeping every field, the
// print from the panel and from a stored file, and the save's questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvetin/certificates/procedure_file.h"
#include "morvetin/records/file_listing.h"
#include "platform/print.h"
#include "tests/certificates/procedure_fixture.h"

namespace {

using configtest::ShownPopup;
using proceduretest::ProcedureTest;

TEST(Formit, FixedWidthNumbersAreCutToTheirWidth)
{
    struct Case {
        double value;
        int width;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {20.0, 8, 5, "20.00000"},    {100.0, 8, 5, "100.0000"}, {-0.5, 7, 5, "-0.5000"},
        {123456.0, 7, 5, "123456 "}, {4.0, 8, 4, "  4.0000"},   {16777217.0, 8, 0, "16777216"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formit(static_cast<float>(c.value), c.width, c.decimals), c.text) << c.value;
    }
}

class ProcedureFile : public ProcedureTest {
protected:
    // A transmitter procedure of 5 points: 0, 5, 10, 5, 0 bar.
    void fillFivePointProcedure(const std::string& name = "PROC1")
    {
        openNewProcedure();
        ui::setText(calPanel, calctl::name, name);
        ui::setText(calPanel, calctl::serial, "SN123");
        ui::setText(calPanel, calctl::description, "Test gauge");
        ui::setText(calPanel, calctl::setText, "SET");
        ui::setValue(calPanel, calctl::outputLow, 4);
        ui::setValue(calPanel, calctl::outputHigh, 20);
        ui::setValue(calPanel, calctl::accuracy, 10.0);
        enter(calctl::type, kTransmitterType);
        ui::setValue(calPanel, calctl::rangeHigh, 10);
        ui::setValue(calPanel, calctl::pressureDown, 3);
        enter(calctl::pressureUp, 3);
        typePoint(1, 0.0, "zero");
        typePoint(2, 5.0, std::string(32, 'B'));
        enter(calctl::point, 5);
        popupsShown();
    }

    std::string save(const std::string& fileName)
    {
        const std::string path = proceduretest::kDataFolder + fileName;
        chooseFile(path);
        ui::commit(calPanel, calctl::save);
        const auto bytes = files::readWhole(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
};

std::string blanks(std::size_t count) { return std::string(count, ' '); }

TEST_F(ProcedureFile, FivePointsAreSavedFieldByFieldInExactly20000Bytes)
{
    fillFivePointProcedure();
    const std::string file = save("proc1.cal");
    ASSERT_EQ(file.size(), 20000u);
    EXPECT_EQ(popupsShown(),
              (std::vector<ShownPopup>{{"Name of file to save into ", ""}, {"File saved", "Cal file saved "}}));
    EXPECT_EQ(file[0], '1') << "the common header's family digit";
    EXPECT_EQ(file.substr(56, 457), blanks(457));
    const std::string fields = "PROC1   " + blanks(3) + "SN123   " + "Test gauge      " + "T" + "SET     " + "0" + "2" +
                               " 0.00000" + "10.00000" + " 4.00000" + "20.00000" + "10.00" + " 0" + " 0" + " 3" +
                               " 3" + " 5";
    EXPECT_EQ(file.substr(513, 93), fields);
    const std::string records = "0.00000" "zero" + blanks(28) +           //
                                "5.00000" + std::string(32, 'B') +         //
                                "10.0000" + blanks(32) +                   //
                                "5.00000" + blanks(32) +                   //
                                "0.00000" + blanks(32);
    EXPECT_EQ(file.substr(606, 195), records) << "end markers become blanks";
    EXPECT_EQ(file[801], '\0');
    EXPECT_EQ(file.substr(802), blanks(20000 - 802));
}

TEST_F(ProcedureFile, ReloadKeepsEveryFieldAndSavesTheSameBytes)
{
    fillFivePointProcedure();
    const std::string first = save("proc1.cal");
    ui::commit(calPanel, calctl::cancel);

    chooseFile(proceduretest::kDataFolder + "proc1.cal");
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, proceduretest::kEditProcedureItem));
    ASSERT_EQ(calPanelOpened, 1);
    EXPECT_EQ(ui::textValue(calPanel, calctl::name), "PROC1   ");
    EXPECT_EQ(ui::textValue(calPanel, calctl::description), "Test gauge      ");
    EXPECT_EQ(ui::numericValue(calPanel, calctl::type), 'T');
    EXPECT_FALSE(ui::dimmed(calPanel, calctl::outputHigh));
    EXPECT_EQ(ui::numericValue(calPanel, calctl::electricalUnit), '2');
    EXPECT_DOUBLE_EQ(ui::numericValue(calPanel, calctl::rangeHigh), 10);
    EXPECT_DOUBLE_EQ(ui::numericValue(calPanel, calctl::outputLow), 4);
    EXPECT_DOUBLE_EQ(ui::numericValue(calPanel, calctl::accuracy), 10);
    EXPECT_EQ(ui::numericValue(calPanel, calctl::pressureDown), 3);
    EXPECT_EQ(ui::numericValue(calPanel, calctl::total), 5);
    EXPECT_EQ(ui::maximum(calPanel, calctl::point), 5);
    EXPECT_EQ(std::vector<double>(calValue, calValue + 5), (std::vector<double>{0, 5, 10, 5, 0}));
    EXPECT_EQ(ui::textValue(calPanel, calctl::text), "zero" + blanks(28)) << "blanks where the marker was";
    EXPECT_EQ(calPointText(1), std::string(32, 'B'));

    const std::string second = save("again.cal");
    EXPECT_EQ(second.substr(513), first.substr(513));
}

TEST_F(ProcedureFile, PanelAndStoredFilePrintTheSameText)
{
    fillFivePointProcedure();
    save("proc1.cal");
    print::takePrinted();
    ui::commit(calPanel, calctl::print);
    const std::vector<std::string> printed = print::takePrinted();
    ASSERT_EQ(printed.size(), 1u);
    const std::string expected = "Filename       : PROC1      \n"
                                 "Serial No      : SN123   \n"
                                 "Description    : Test gauge      \n"
                                 "Type           : T\n"
                                 "Set text       : SET     \n"
                                 "  Range          :  0.00000 to 10.00000bar   \n" +
                                 blanks(15) + " 4.00000 to 20.00000mA   \n" +
                                 "Accuracy (%FS) : 10.00\n"
                                 "No of CalPoints: 5\n"
                                 "0.00000\nzero" + blanks(28) + "\n" +
                                 "5.00000\n" + std::string(32, 'B') + "\n" +
                                 "10.0000\n" + blanks(32) + "\n" +
                                 "5.00000\n" + blanks(32) + "\n" +
                                 "0.00000\n" + blanks(32) + "\n";
    EXPECT_EQ(printed[0], expected);
    EXPECT_EQ(calBuffer[calIndexP], '\0');

    const auto stored = files::readWhole(proceduretest::kDataFolder + "proc1.cal");
    ASSERT_TRUE(stored);
    EXPECT_EQ(procedureFileText(std::string(stored->begin(), stored->end())), expected);
    EXPECT_EQ(procedureFileText("too short"), std::nullopt);
}

TEST_F(ProcedureFile, SaveAsksBeforeOverwritingAndSuggestsTheFirstWord)
{
    fillFivePointProcedure("AB CD");
    const std::string path = proceduretest::kDataFolder + "ab.cal";
    ASSERT_TRUE(files::writeWhole(path, std::string("old")));
    chooseFile(path);
    answerConfirm(false);
    ui::commit(calPanel, calctl::save);
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 3u) << "the selection is shown again after No";
    EXPECT_EQ(shown[0].request.folder, proceduretest::kDataFolder + "AB.cal");
    EXPECT_EQ(shown[0].request.title, "Name of file to save into ");
    EXPECT_EQ(shown[1].request.text, "File already exists.  Overwrite Y/N?");
    EXPECT_EQ(shown[1].request.preset, popups::Preset::No);
    EXPECT_EQ(shown[0].request.overwrite, popups::Overwrite::callerAsks) << "the dialog asks nothing";
    EXPECT_EQ(shown[2].request.kind, popups::Kind::File);
    EXPECT_EQ(files::size(path), 3) << "nothing saved";

    chooseFile(path);
    answerConfirm(true);
    ui::commit(calPanel, calctl::save);
    EXPECT_EQ(files::size(path), 20000);
    const auto saved = files::readWhole(path);
    EXPECT_EQ(std::string(saved->begin() + 513, saved->begin() + 521), "AB CD   ");

    popupsShown();
    ui::setText(calPanel, calctl::name, "");
    ui::commit(calPanel, calctl::save);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Cal.Procedure", "No file name"}}));
}

TEST_F(ProcedureFile, StoredProcedureFilesPrintThroughTheRecordListing)
{
    registerListingCallbacks();
    fillFivePointProcedure();
    const std::string path = proceduretest::kDataFolder + "proc1.cal";
    save("proc1.cal");
    print::takePrinted();
    chooseFile(path);
    ui::selectMenu(mainMenuBar, 15);
    const std::vector<std::string> printed = print::takePrinted();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].starts_with("Filename       : PROC1")) << printed[0];
}

TEST_F(ProcedureFile, ReloadOfAFileThatCannotBeReadKeepsThePanelOpen)
{
    chooseFile(proceduretest::kDataFolder + "missing.cal");
    ui::selectMenu(mainMenuBar, proceduretest::kEditProcedureItem);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Name of file to Edit", ""},
                                                      {"Cal procedure  OpenFile", "Error opening file"}}));
    EXPECT_EQ(calPanelOpened, 1);
}

}  // namespace
