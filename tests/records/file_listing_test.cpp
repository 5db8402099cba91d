// The File menu's print and delete of stored record files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "morvetin/model/monitor_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/records/file_listing.h"
#include "platform/files.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "tests/records/records_fixture.h"

namespace {

using recordstest::bytesOf;
using recordstest::headerOf;
using recordstest::RecordsTest;

// Items of the RX3PRO menu bar (7).
constexpr int kDelete = 13;
constexpr int kPrint = 15;

// Each test stores a file, queues its path as the answer to the file dialog, selects a menu item,
// then compares the printed texts or the popups collected meanwhile.
class FileListing : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        shelltest::openMainWindow(1);
    }
    // Prints the file through the menu; returns the one text printed.
    std::string printed(const std::string& path)
    {
        // The path has to be queued before the menu item is selected, since the dialog asks for it
        // during selectMenu.
        chooseFile(path);
        EXPECT_TRUE(ui::selectMenu(mainMenuBar, kPrint));
        const std::vector<std::string> texts = print::takePrinted();
        // EXPECT, not ASSERT: a fatal assertion returns void and won't compile in a function that
        // returns a string. An empty list therefore needs its own branch below, before texts[0].
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? "" : texts[0];
    }
};

TEST_F(FileListing, LogFilesByFamily)
{
    // The reading is 32 bytes from offset 12, so "tail" at offset 44 must not be printed. The
    // single byte after the last record adds no record.
    const std::string pro = storeFile(
        "TEST.LOG", headerOf('1', {{82, "PRO-SERIAL-01"}, {96, "PM-SERIAL-002"}}) +
                        bytesOf(57, {{0, "123456"}, {6, "010224"}, {12, std::string(32, 'd') + "tail"}}) + " ");
    EXPECT_EQ(printed(pro), pro + "\nPRO-SERIAL-01\nPM-SERIAL-002\n\n12:34:56 01/02/24\n" + std::string(32, 'd'));

    // This family stores its date with slashes and a four-digit year; the listing drops the
    // century, 05/06/2024 becoming 05/06/24.
    const std::string vlm = storeFile(
        "vlm.log", headerOf('2', {{2, "VLM-INSTR-001"}, {85, "VLM-UNIT-0001"}}) +
                       bytesOf(68, {{0, "1.2345 bar      0.5 Max ok"}, {39, "10:20:30"}, {48, "05/06/2024"}}) + " ");
    EXPECT_EQ(printed(vlm),
              vlm + "\nVLM-INSTR-001\nVLM-UNIT-0001\n\n10:20:30 05/06/24\n1.2345 bar      0.5 Max ok       ");

    // Without serials in the header, both serial lines are still printed, as 13 blanks each. The
    // record holds two readings, at offsets 16 and 34, listed on separate lines.
    const std::string is =
        storeFile("is.log", headerOf('8') +
                                bytesOf(55, {{1, "10:20:30"}, {10, "050624"}, {16, " 2.5 bar"}, {34, "0.5 %"}}) + " ");
    EXPECT_EQ(printed(is), is + "\n" + std::string(13, ' ') + "\n" + std::string(13, ' ') + "\n\n10:20:30 05/06/24\n" +
                               " 2.5 bar         \n0.5 %         ");
}

// A log longer than a day: every record in its order, read in one pass,
// up to what the print buffer holds.
TEST_F(FileListing, ALongLogIsListedInOrderUpToWhatThePrintBufferHolds)
{
    // 130000 seconds are a little over 36 hours, so the stamps wrap past midnight and file order
    // differs from clock order. Each record lists as 51 characters, 6630000 in all; if
    // kMonitorBufferSize grows beyond that, this count must grow too.
    constexpr int kRecords = 130000;
    std::string records;
    std::string blocks;
    for (int i = 0; i < kRecords; ++i) {
        char stamp[8];
        std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", i / 3600 % 24, i / 60 % 60, i % 60);
        // The longest reading, "reading 129999", has 14 characters, so the padding to 32 below
        // can't underflow.
        const std::string reading = "reading " + std::to_string(i);
        records += bytesOf(57, {{0, stamp}, {6, "010224"}, {12, reading}});
        blocks += "\n" + std::string(stamp, 2) + ":" + std::string(stamp + 2, 2) + ":" + std::string(stamp + 4, 2) +
                  " 01/02/24\n" + reading + std::string(32 - reading.size(), ' ');
    }
    const std::string path =
        storeFile("DAYS.LOG", headerOf('1', {{82, "PRO-SERIAL-01"}, {96, "PM-SERIAL-002"}}) + records + " ");
    const std::string expected = path + "\nPRO-SERIAL-01\nPM-SERIAL-002\n" + blocks;
    // Proves that the listing really overflows the buffer; otherwise the cut checked below would
    // never happen.
    ASSERT_GT(expected.size(), static_cast<std::size_t>(kMonitorBufferSize));
    const std::string text = printed(path);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kMonitorBufferSize - 1));
    // Compared as a bool so that a failure doesn't dump both huge texts into the test output.
    EXPECT_TRUE(text == expected.substr(0, text.size())) << "the listing differs from its records";
}

TEST_F(FileListing, SecondHalfImportPrintsShortTimesForItsFirstHalf)
{
    std::string bytes = headerOf('1', {{2, "IMP-SERIAL-01"}, {75, "C"}, {179, "IMP-MODULE-01"}});
    for (int k = 0; k < 10; ++k) {
        bytes +=
            bytesOf(58, {{6, "12000" + std::to_string(k)}, {12, "010224"}, {18, "*"}, {20, "v" + std::to_string(k)}});
    }
    const std::string path = storeFile("half.imp", bytes + " ");
    std::string expected = path + "\nIMP-SERIAL-01\nIMP-MODULE-01\n";
    // The first five of the ten records show the 13 bytes from offset 6 as stored, the others a
    // formatted stamp: record 3 gives "120003010224*", record 7 gives "12:00:07 01/02/24" without
    // the star.
    for (int k = 0; k < 10; ++k) {
        const std::string n = std::to_string(k);
        expected += k < 5 ? "12000" + n + "010224*" : "12:00:0" + n + " 01/02/24";
        expected += "\nv" + n + std::string(29, ' ') + "\n";
    }
    EXPECT_EQ(printed(path), expected);
}

TEST_F(FileListing, MonitorFilesByFamily)
{
    const std::string almo = storeFile("almo.mon", headerOf('7', {{2, "ALMO-SERIAL"}}) + bytesOf(50, {{0, "1.5 bar"}}));
    EXPECT_EQ(printed(almo), almo + "\n\n1.5 bar" + std::string(30, ' '));

    // The explicit length 10 keeps the NUL and the blank after each time; without it the string
    // would end at the NUL and shift the finish date and time. Stored date first, they are printed
    // time first.
    const std::string times = "   " + std::string("01:02:2024") + std::string("10:11:12\0 ", 10) + "03:02:2024" +
                              std::string("13:14:15\0 ", 10);
    // The first serial is padded from 16 to 20 characters, while the second is cut to 10, losing
    // its final L.
    const std::string krt =
        storeFile("krt.mon", headerOf('9', {{2, "KRT-SERIAL-ABCDE"}, {54, times}, {110, "UNIT-SERIAL"}}) +
                                 bytesOf(50, {{0, "7"}}));
    EXPECT_EQ(printed(krt), krt +
                                "\nKRT-SERIAL-ABCDE    \nUNIT-SERIA\nTime started : 10:11:12 01:02:2024\n"
                                "Time Finished: 13:14:15 03:02:2024\n\n7" +
                                std::string(36, ' '));
}

TEST_F(FileListing, NothingIsPrintedForFilesWithoutRecordsOrKnownType)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string title;
        std::string text;
    };
    // Four different refusals: a header with no record, a file shorter than a header, an unknown
    // extension despite a valid header, and a procedure while no procedure listing is set.
    const std::vector<Case> cases = {
        {"empty.log", headerOf('1') + " ", "File Error", "File empty"},
        {"short.mon", "abc", "File Error", "File empty"},
        {"notes.txt", headerOf('1'), "File Extension", "Invalid file extension"},
        {"proc.cal", headerOf('0'), "Print Request", "File Not Printed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops popups left from setup or the previous case, so that the count below covers this
        // selection only.
        popups::takeShown();
        chooseFile(storeFile(c.name, c.bytes));
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kPrint));
        const auto shown = popups::takeShown();
        // The first popup asks for the file name, the second carries the refusal.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].request.title, c.title);
        EXPECT_EQ(shown[1].request.text, c.text);
        EXPECT_TRUE(print::takePrinted().empty());
    }
}

TEST_F(FileListing, ProcedureFilesGoToTheProcedurePrinter)
{
    std::string seen;
    setProcedureListing([&](std::string_view procedure) -> std::optional<std::string> {
        seen = std::string(procedure);
        return "procedure text";
    });
    const std::string path = storeFile("proc.CAL", headerOf('0') + "points");
    chooseFile(path);
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kPrint));
    // The lambda refers to the local `seen`, so it must not outlive this test; the "proc.cal" case
    // above also relies on no listing being set.
    setProcedureListing(nullptr);
    // The procedure printer receives the whole file, header included, and its text is printed
    // unchanged. The upper-case extension is accepted as well.
    EXPECT_EQ(seen, headerOf('0') + "points");
    EXPECT_EQ(print::takePrinted(), std::vector<std::string>{"procedure text"});
}

TEST_F(FileListing, DeleteAsksAndDeletes)
{
    const std::string path = storeFile("old.log", headerOf('1'));
    chooseFile(path);
    answerConfirm(false);
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kDelete));
    auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.title, "Name of file to delete");
    EXPECT_EQ(shown[1].request.title, "Delete file");
    EXPECT_EQ(shown[1].request.text, " " + path + " ");
    EXPECT_EQ(shown[1].request.preset, popups::Preset::No) << "Enter, Enter keeps the file";
    EXPECT_TRUE(files::exists(path)) << "No keeps the file";

    chooseFile(path);
    answerConfirm(true);
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kDelete));
    EXPECT_FALSE(files::exists(path));
    // A successful delete adds no message to the name and confirmation popups.
    EXPECT_EQ(popups::takeShown().size(), 2u);

    // This file was never stored: the confirmation still appears, and only after Yes does a third
    // popup report the failure.
    chooseFile(recordstest::kDataFolder + "typed-name.log");
    answerConfirm(true);
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kDelete));
    shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].request.title, "Delete file");
    EXPECT_EQ(shown[2].request.text, "Not deleted");
}

}  // namespace
