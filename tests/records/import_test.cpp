/*
 * Drives imports of stored files from simulated RX3PRO and RX3 IS instruments on a test clock and
 * checks the popups, the flags and the bytes of the resulting .imp file. A test sets the simulated
 * export screen, connects, queues the popup answers and chooses the import menu item. It then
 * feeds data through checkLogging or getImportFile until the import ends. RX3PRO data comes as
 * numbered packets, one taken per call, while an RX3 IS block is taken in a single call. Import
 * state is global, so tests that loop over several imports reset it between them.
 */
#include "morvetin/records/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/record_file.h"
#include "morvetin/shell/keypad.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "tests/records/records_fixture.h"

namespace {

using recordstest::bytesOf;
using recordstest::Fields;

constexpr int kImportMenuItem = 14;
constexpr int kStopLoggingMenuItem = 83;
// A packet takes 58 bytes in the file: 50 of data plus STX, letter, four digits, end byte and
// checksum. The file sizes and offsets expected below are built from that 58.
constexpr int kPacketData = 50;

// The export screen: heading at 0, stored name at 17, record count at 28.
std::string exportScreen(const std::string& heading, const std::string& name, const std::string& count)
{
    // The fields sit at fixed columns. The name starts at 17, and the import test expects "LOG1"
    // to come back padded to nine characters in the suggested file name. The count is
    // right-aligned in three characters, as in "  3".
    return bytesOf(33, {{0, heading}, {17, name}, {28, count}});
}

// One RX3PRO import packet as it stands on the line: STX, letter, number in
// four hexadecimal digits, 50 data bytes, end byte and checksum.
std::string packetOnWire(int number, const std::string& data)
{
    // Four digits and the closing NUL fill the buffer exactly, so the number must not exceed FFFF;
    // snprintf would cut off a longer one. Packet 6 becomes "0006".
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(number));
    const std::string payload = std::string("I") + digits + data;
    // The checksum covers the letter, the digits and the data, but neither the STX nor the end
    // byte.
    return std::string(1, '\x02') + payload + '\x19' +
           static_cast<char>(frameChecksum(payload.data(), static_cast<int>(payload.size())));
}

// An RX3PRO stored file of `lastPacket` packets: the instrument's header
// (V/I digit, import kind, serial, bottom-line code) and one record per
// packet from the fourth, record i stamped 1000ii / 0101ii.
std::vector<std::string> storedPackets(int lastPacket, char kind, char bottomCode)
{
    std::vector<std::string> data{bytesOf(kPacketData, {{11, "0"}, {12, std::string(1, kind)}}),
                                  bytesOf(kPacketData, {{25, "PRO-0042     "}, {43, std::string(1, bottomCode)}}),
                                  bytesOf(kPacketData, {})};
    // Packets count from 1 and the vector from 0, so packet n is at index n - 1 and record i
    // travels in packet i + 4. With lastPacket 6 the loop adds records 0 to 2 behind the three
    // header packets; with 3 or less it adds none.
    for (int record = 0; record + 3 < lastPacket; ++record) {
        // Two digits keep the time and the date at six characters each: record 3 gives "100003"
        // and "010103". This holds for up to 100 records.
        const std::string stamp = (record < 10 ? "0" : "") + std::to_string(record);
        data.push_back(bytesOf(
            kPacketData,
            {{0, std::string("1000") + stamp}, {6, std::string("0101") + stamp}, {23, "bar   "}, {30, "mbar  "}}));
    }
    return data;
}

// The span only views the text and owns nothing, so the string must outlive every use of it.
// Passing an element of a temporary vector works as long as the span is used only within that same
// call expression.
std::span<const std::uint8_t> bytesFor(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class ImportTest : public recordstest::RecordsTest {
protected:
    void SetUp() override
    {
        registerImportCallbacks();
        RecordsTest::SetUp();
        clk::useTestClock();
        // The busy flag is global, and the tests check it after an import, so each test starts
        // with it cleared.
        events::setBusy(false);
    }

    void TearDown() override
    {
        serial::close(comsport);
        serial::attachTransport(comsport, nullptr);
        clk::useRealClock();
        RecordsTest::TearDown();
    }

    // The family's main window with `instrument` online on COM1, and the
    // display read once as the live scan reads it.
    void connect(int family, std::shared_ptr<serial::Transport> instrument)
    {
        // Set the simulated screen text before calling this. The last step reads the display, and
        // an import refused for a wrong heading sends nothing further, so the heading is judged
        // from the screen read here.
        shelltest::openMainWindow(family);
        serial::attachTransport(comsport, std::move(instrument));
        serial::open(comsport, serial::Settings{});
        serial::setTimeout(comsport, 0.6);
        unitOnline = 1;
        sendAndGet('O');
    }

    void startImport(const std::string& name)
    {
        // The answer is queued first because the file popup opens and is answered inside
        // selectMenu. A failed ASSERT leaves only this helper; the calling test goes on.
        chooseFile(recordstest::kDataFolder + name);
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kImportMenuItem));
    }

    static std::string displayText() { return ui::textValue(mainPanel, roleControl(mainrole::display)); }

    static void expectPopups(const std::vector<std::pair<std::string, std::string>>& expected)
    {
        // Taking the popups also empties the list, so each call checks just those shown since the
        // last one. The size is asserted first because the loop indexes both lists.
        const auto shown = popups::takeShown();
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(shown[i].request.title, expected[i].first) << i;
            EXPECT_EQ(shown[i].request.text, expected[i].second) << i;
        }
    }

    static std::string fileBytes(const std::string& name)
    {
        const auto bytes = files::readWhole(recordstest::kDataFolder + name);
        // The word "missing" tells an absent file from an empty one, which would give an empty
        // string.
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("missing");
    }

    static void expectImportEnded()
    {
        EXPECT_EQ(importFile, 0);
        EXPECT_EQ(loggingOn, 0);
        EXPECT_FALSE(events::busy());
    }
};

TEST_F(ImportTest, Rx3proImportIsReceivedInSequenceAcknowledgedAndSavedForTheOpener)
{
    auto unit = std::make_shared<sim::Rx3Pro>();
    unit->display.screenText = exportScreen("File:  Export", "LOG1", "  3");
    connect(families::rx3pro, unit);
    startImport("run.imp");

    // Takes the file popup off the list so that later expectations see only what the transfer
    // itself shows.
    const auto chosen = popups::takeShown();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].request.title, "Name of file to import");
    EXPECT_EQ(chosen[0].request.folder, "c:\\morvetin\\data\\LOG1     .imp");
    EXPECT_EQ(chosen[0].request.pattern, "*.*");
    EXPECT_TRUE(chosen[0].request.save);
    EXPECT_EQ(importFile, 1);
    EXPECT_EQ(loggingOn, 1);
    EXPECT_EQ(numberOfImportRecords, 3);
    EXPECT_TRUE(events::busy());
    EXPECT_EQ(unit->state.keysPressed, "e");
    EXPECT_EQ(displayText(), msgs[70]);
    EXPECT_EQ(fileBytes("run.imp"), "missing") << "the finished import creates the file";

    const std::vector<std::string> data = storedPackets(6, 'N', '4');
    // Counted after the start of the import, so only the acknowledgements of the packets pushed
    // below enter the difference.
    const std::size_t ackedBefore = std::count(unit->written().begin(), unit->written().end(), ACK);
    // The first packet carries the number of the last; packet 4 comes twice.
    const std::pair<int, std::size_t> sent[] = {{6, 0}, {2, 1}, {3, 2}, {4, 3}, {4, 3}, {5, 4}, {6, 5}};
    for (const auto& [number, index] : sent) {
        unit->pushPacket('I', number, bytesFor(data[index]));
    }
    for (int call = 0; call < 7; ++call) {
        checkLogging();
        // Call 4 takes the second copy of packet 4. The check sits inside the loop to prove that
        // this call, and none before it, raised the message.
        if (call == 4) {
            expectPopups({{msgs[72], msgs[73]}});
            EXPECT_EQ(importFile, 1) << "the import goes on after a packet out of sequence";
        }
    }
    // All seven packets are acknowledged, the repeated one too, although only six are stored.
    EXPECT_EQ(std::count(unit->written().begin(), unit->written().end(), ACK) - ackedBefore, 7);
    expectPopups({{msgs[66], msgs[67]}, {msgs[70], "No. of Records Received : \n3 \nFile updated"}});
    expectImportEnded();
    EXPECT_EQ(displayText(), "No. of Records Rxd: \n3 ");

    const std::string file = fileBytes("run.imp");
    // The file is a 513-byte header, three records of 58 bytes and one closing byte, 688 in all.
    // The three header packets lie inside the header from byte 57 on, at 57, 115 and 173.
    ASSERT_EQ(file.size(), 513u + 3 * 58 + 1);
    EXPECT_EQ(file.substr(57, 58), packetOnWire(6, data[0]));
    EXPECT_EQ(file.substr(115, 116), packetOnWire(2, data[1]) + packetOnWire(3, data[2]));
    for (int record = 0; record < 3; ++record) {
        EXPECT_EQ(file.substr(513 + 58 * static_cast<std::size_t>(record), 58),
                  packetOnWire(4 + record, data[3 + static_cast<std::size_t>(record)]));
    }
    // For import kind 'N' the time and date at bytes 19 to 30 come from record 0: "100000" and
    // "010100".
    EXPECT_EQ(file.substr(0, 31), "1 PRO-0042         100000010100");
    EXPECT_EQ(file.substr(32, 13), "bar    mbar  ");

    // Reads the file back through the opener, which must find the same three records, kind and
    // serial number that the import wrote.
    setIMP(recordstest::kDataFolder + "run.imp", static_cast<long long>(file.size()));
    EXPECT_EQ(g_fileType, 3);
    EXPECT_EQ(numberOfRecords, 3);
    EXPECT_EQ(g_importFileType, 'N');
    EXPECT_STREQ(f_instrumentserialno, "PRO-0042");
}

// A name typed without ".imp" (none, or another kind's) gets it, and the
// file it then names is asked about when it exists: the file dialog asked
// only about the name as typed.
TEST_F(ImportTest, ATypedNameGetsImpBeforeTheQuestionOverAnExistingFile)
{
    auto unit = std::make_shared<sim::Rx3Pro>();
    unit->display.screenText = exportScreen("File:  Export", "LOG1", "  3");
    connect(families::rx3pro, unit);
    // "run2" becomes "run2.imp", which exists, so the question comes and is answered No. The file
    // popup then opens again and takes "run2.log", which becomes "run2.log.imp"; no such file
    // exists, so no second question follows.
    storeFile("run2.imp", "old");
    chooseFile(recordstest::kDataFolder + "run2");
    answerConfirm(false);
    startImport("run2.log");

    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].request.overwrite, popups::Overwrite::dialogAsks);
    EXPECT_EQ(shown[1].request.title, "Import file");
    EXPECT_EQ(shown[1].request.text, "File already exists.  Overwrite Y/N?");
    EXPECT_EQ(shown[1].request.preset, popups::Preset::No);
    EXPECT_EQ(shown[2].request.kind, popups::Kind::File);
    EXPECT_EQ(importState.importPath, recordstest::kDataFolder + "run2.log.imp");
    EXPECT_EQ(fileBytes("run2.imp"), "old");
}

// While an import runs, Log > Stop Logging is refused with the guard's
// message and the keypad is dimmed (a key sent would break the transfer);
// the import then ends with its own message and the keypad of control
// mode is live again.
TEST_F(ImportTest, StopLoggingAndTheKeypadWaitForTheImportToEnd)
{
    registerLoggingCallbacks();
    auto unit = std::make_shared<sim::Rx3Pro>();
    unit->display.screenText = exportScreen("File:  Export", "LOG1", "  1");
    connect(families::rx3pro, unit);
    setUnitMode(1);
    setRX3buttons(0);
    // True only when every key is dimmed. A false result therefore proves that at least one key is
    // live, not that all of them are.
    const auto keypadDimmed = [] {
        for (int role = mainrole::firstKey; role <= mainrole::lastKey; ++role) {
            if (!ui::dimmed(mainPanel, roleControl(role))) {
                return false;
            }
        }
        return true;
    };
    // Without a live key beforehand, the dimming checked after the start of the import would prove
    // nothing.
    ASSERT_FALSE(keypadDimmed());
    startImport("run.imp");
    popups::takeShown();
    EXPECT_TRUE(keypadDimmed());
    setRX3buttons(0);  // Mode > Control chosen meanwhile
    EXPECT_TRUE(keypadDimmed());

    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kStopLoggingMenuItem));
    expectPopups({{"Logging", "Already logging"}});
    EXPECT_EQ(importFile, 1);
    EXPECT_EQ(loggingOn, 1);

    const std::vector<std::string> data = storedPackets(4, 'N', '4');
    for (int number = 1; number <= 4; ++number) {
        // The first packet carries the number of the last one, here 4, which tells the import how
        // many to expect: three header packets and one record.
        unit->pushPacket('I', number == 1 ? 4 : number, bytesFor(data[static_cast<std::size_t>(number - 1)]));
        checkLogging();
    }
    expectPopups({{msgs[66], msgs[67]}, {msgs[70], "No. of Records Received : \n1 \nFile updated"}});
    expectImportEnded();
    EXPECT_FALSE(keypadDimmed());
}

TEST_F(ImportTest, SecondHalfImportTakesItsHeaderFromTheSecondHalfAndAnnouncesHalfTheRecords)
{
    auto unit = std::make_shared<sim::Rx3Pro>();
    unit->display.screenText = exportScreen("File:  Export", "CALIBRATION", "  7");
    connect(families::rx3pro, unit);
    startImport("cal.imp");
    popups::takeShown();

    // Ten packets hold seven records. Kind 'C' halves that with integer division, so 7 / 2 = 3 is
    // both the announced count and the index of the record that supplies the header's time and
    // date.
    const std::vector<std::string> data = storedPackets(10, 'C', '9');
    for (int number = 1; number <= 10; ++number) {
        unit->pushPacket('I', number == 1 ? 10 : number, bytesFor(data[static_cast<std::size_t>(number - 1)]));
        getImportFile();
    }
    expectPopups({{msgs[66], msgs[67]}, {msgs[70], "No. of Records Received : \n3 \nFile updated"}});
    const std::string file = fileBytes("cal.imp");
    // All seven records are stored although three are announced: 513 + 7 * 58 + 1 = 920.
    ASSERT_EQ(file.size(), 920u);
    EXPECT_EQ(file.substr(19, 12), "100003010103") << "record (10 - 3) / 2 = 3 gives time and date";
    EXPECT_EQ(file.substr(39, 6), "      ") << "a switch bottom line has no unit";
    EXPECT_EQ(file.back(), ' ');
}

TEST_F(ImportTest, Rx3isImportTakesTheWholeBlockWhenItsRecordCountMatchesTheExportScreen)
{
    struct Case {
        const char* announced;
        bool accepted;
    };
    // The order of the cases matters: the accepted import leaves is.imp behind, and the refused
    // one must then find it with its size unchanged.
    for (const Case& c : {Case{" 10", true}, Case{" 11", false}}) {
        SCOPED_TRACE(c.announced);
        resetImportState();
        auto unit = std::make_shared<sim::Rx3Is>();
        unit->display.screenText = exportScreen("File: Export", "IS7", c.announced);
        // The block is a 41-byte preamble and ten records of 52 bytes, 561 in all. Stored behind
        // the 513-byte header, its first record starts at 513 + 41 = 554, where the opener must
        // find it.
        std::string block = bytesOf(41 + 10 * 52, {{0, "PREAMBLE"}});
        for (int record = 0; record < 10; ++record) {
            block.replace(41 + 52 * static_cast<std::size_t>(record), 8, "12:00:0" + std::to_string(record));
        }
        unit->storedFile.assign(block.begin(), block.end());
        connect(families::rx3is, unit);
        startImport("is.imp");
        popups::takeShown();
        EXPECT_EQ(unit->written().back(), 13) << "a carriage return starts the transfer";

        checkLogging();
        expectImportEnded();
        const std::string file = fileBytes("is.imp");
        if (!c.accepted) {
            expectPopups({{"Import File", "Incorrect number of records received\nFile not updated"}});
            EXPECT_EQ(file.size(), 1075u) << "the file of the import before is left as it was";
            continue;
        }
        expectPopups({{msgs[70], "No. of Records Received : \n10 \nFile updated"}});
        EXPECT_EQ(displayText(), "No. of Records Rxd: \n10 ");
        ASSERT_EQ(file.size(), 1075u);
        EXPECT_EQ(file[0], '8');
        EXPECT_EQ(file[75], 'N');
        EXPECT_EQ(file.substr(513, 561), block);
        EXPECT_EQ(file.back(), ' ');
        setIMP(recordstest::kDataFolder + "is.imp", static_cast<long long>(file.size()));
        EXPECT_EQ(g_recStart, 554);
        EXPECT_EQ(numberOfRecords, 10);
    }
}

TEST_F(ImportTest, ImportIsRefusedWithoutStartingTheTransfer)
{
    struct Case {
        const char* what;
        int family;
        const char* heading;
        bool online;
        bool choose;
        std::vector<std::pair<std::string, std::string>> popups;
    };
    // The two families differ in the blanks after "File:": two for RX3PRO, one for RX3 IS. Each
    // heading case gives a family the other's form, while the offline case has a correct heading
    // so that only the lost connection can refuse it.
    const Case cases[] = {
        {"offline", families::rx3pro, "File:  Export", false, true, {{msgs[38], msgs[22]}}},
        {"RX3PRO heading with one blank", families::rx3pro, "File: Export", true, true, {{msgs[66], msgs[41]}}},
        {"RX3 IS heading with two blanks", families::rx3is, "File:  Export", true, true, {{msgs[66], msgs[41]}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<sim::SimInstrument> unit;
        if (c.family == families::rx3is) {
            auto is = std::make_shared<sim::Rx3Is>();
            is->display.screenText = exportScreen(c.heading, "X", "  1");
            unit = is;
        } else {
            auto pro = std::make_shared<sim::Rx3Pro>();
            pro->display.screenText = exportScreen(c.heading, "X", "  1");
            unit = pro;
        }
        connect(c.family, unit);
        // Set after connect, which marks the unit online and reads the display. The count of
        // written bytes is taken after that read too, so that it does not count as traffic of the
        // import.
        unitOnline = c.online ? 1 : 0;
        const std::size_t writtenBefore = unit->written().size();
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kImportMenuItem));
        expectPopups(c.popups);
        EXPECT_EQ(importFile, 0);
        EXPECT_EQ(unit->written().size(), writtenBefore) << "nothing is sent to the instrument";
    }

    // A cancelled file popup leaves everything as it was.
    auto pro = std::make_shared<sim::Rx3Pro>();
    pro->display.screenText = exportScreen("File:  Export", "X", "  1");
    connect(families::rx3pro, pro);
    // No answer is queued here, so the file popup comes back without a name. The empty key record
    // shows that the instrument was not asked to export.
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kImportMenuItem));
    EXPECT_EQ(popups::takeShown().size(), 1u);
    EXPECT_EQ(importFile, 0);
    EXPECT_EQ(loggingOn, 0);
    EXPECT_EQ(pro->state.keysPressed, "");
}

TEST_F(ImportTest, Rx3proTransferErrorsEndTheImportWithoutWriting)
{
    struct Case {
        const char* what;
        int announced;
        bool badChecksum;
    };
    // The first packet announces the total, so each of these cases must fail on that one packet. A
    // total of 2 cannot even cover the three header packets.
    for (const Case& c : {Case{"damaged packet", 6, true}, Case{"more packets than the buffer holds", 1026, false},
                          Case{"fewer than the header packets", 2, false}}) {
        SCOPED_TRACE(c.what);
        resetImportState();
        auto unit = std::make_shared<sim::Rx3Pro>();
        unit->display.screenText = exportScreen("File:  Export", "LOG1", "  3");
        connect(families::rx3pro, unit);
        startImport("bad.imp");
        popups::takeShown();
        if (c.badChecksum) {
            unit->setFaults({.badChecksum = true}, 1);
        }
        // The data is the same valid first header packet in each case; only the announced number
        // or the checksum is wrong.
        unit->pushPacket('I', c.announced, bytesFor(storedPackets(6, 'N', '4')[0]));
        getImportFile();
        expectPopups({{msgs[42], msgs[71]}});
        expectImportEnded();
        // No case completes an import, so bad.imp must stay absent through all three.
        EXPECT_EQ(fileBytes("bad.imp"), "missing");
    }
}

}  // namespace
