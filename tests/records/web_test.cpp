// Web publishing in the main program: the published record built from the
// live state, the settings panel and what its OK button stores and
// switches, and the DDE server that announces and serves the record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "morvetin/records/publish_record.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/records/web_settings.h"
#include "platform/dde.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/process.h"
#include "sim/rx3pro.h"
#include "tests/panel_numbers.h"
#include "tests/private_dde.h"
#include "tests/shell/live_fixture.h"

namespace {

namespace fs = std::filesystem;
using textfmt::field;

// Control numbers on the settings panel. The ui calls find a control by its number alone, so these
// must agree with the panel's own numbering.
constexpr int kHours = 8;
constexpr int kMinutes = 9;
constexpr int kSeconds = 10;
constexpr int kWebRecords = 11;
constexpr int kWebExit = 15;

// Fixture for the tests that need live state but no server: it adds the web callbacks to the live
// fixture and gives the tests direct access to the settings and the popups shown.
class Web : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        registerWebCallbacks();
    }

    // The family's main window on a simulated RX3PRO, online.
    std::shared_ptr<sim::Rx3Pro> online()
    {
        // Family 1 is the RX3PRO. The simulator is returned so that a test can change what the
        // instrument displays after it has been connected.
        auto instrument = std::make_shared<sim::Rx3Pro>();
        connect(1, instrument);
        return instrument;
    }

    // Writes the settings straight into the globals, without the panel or the configuration file.
    // The copy checks no length, so callers keep to the field sizes; the longest pair used here is
    // 300 and 10 characters.
    static void setSettings(const std::string& address, const std::string& password)
    {
        std::strcpy(g_int_Address, address.c_str());
        std::strcpy(g_int_Password, password.c_str());
    }

    // Takes the popups off the record as it reads them, so a second call returns just those shown
    // since the first. An empty vector therefore proves that nothing was shown in between.
    static std::vector<std::string> popupTexts()
    {
        std::vector<std::string> texts;
        for (const popups::Shown& shown : popups::takeShown()) {
            texts.push_back(shown.request.title + " / " + shown.request.text);
        }
        return texts;
    }
};

// ---- the published record ----

// The display text of the RX3PRO (reply bytes 10 to 42) and of the RX3 IS
// (bytes 2 to 34), and the ALMO and KRT581 display line.
void putRx3Display(int at, const std::string& d)
{
    // Both layouts add up to 33 with their separators: 8+1+6+1+5+1+10+1 for the RX3PRO and
    // 8+1+7+1+4+1+10+1 for the RX3 IS. A failed assertion leaves this helper but does not stop the
    // calling test.
    ASSERT_EQ(d.size(), 33u);
    std::memcpy(rxBuffer + at, d.data(), d.size());
}

std::string rx3proDisplay(const std::string& label, const std::string& value)
{
    return field("  12.345", 8) + " " + field("bar", 6) + " " + field(label, 5) + " " + field(value, 10) + " ";
}

std::string rx3isDisplay(const std::string& unit, const std::string& label, const std::string& value)
{
    return field("  12.345", 8) + " " + field(unit, 7) + " " + field(label, 4) + " " + field(value, 10) + " ";
}

// Copies the characters without a terminator, so bytes of the buffer beyond the line keep what
// they held before.
void putDisplayLine(const std::string& line) { std::memcpy(displayBuffer, line.data(), line.size()); }

// The record with its time and date (field 12, hh:mm:ss dd/mm/yyyy) shown
// as "<clock>".
std::string withoutClock(const std::string& record)
{
    // The semicolons on both sides are part of the match, so the clock must fill a whole field. A
    // record without one is reported and returned unchanged, which makes the comparison that
    // follows fail too.
    const std::regex clock(R"(;\d\d:\d\d:\d\d \d\d/\d\d/\d{4};)");
    EXPECT_TRUE(std::regex_search(record, clock)) << record;
    return std::regex_replace(record, clock, ";<clock>;", std::regex_constants::format_first_only);
}

// One reading and the record expected from it. The prepare function runs last, on top of the
// settings common to all the cases, and familyPart is the tail of the record after the clock.
struct RecordCase {
    const char* name;
    int family;
    std::function<void()> prepare;
    const char* serial;
    const char* model;
    const char* familyPart;
};

TEST_F(Web, TheRecordCarriesTheSettingsTheReadingAndItsFamilyLayout)
{
    // The code in g_BottomLineDisplay, not the label text, differs between the two RX3 families:
    // temperature is ';' on family 1 and 'b' on family 8. The record renames labels ("%" to
    // "pect", "Temp" and "Tmp" to "degC") and strips the sign or unit from the value, so "50.0%"
    // becomes "50.0". The last field is 1 with a bottom value and 0 without; in the latter case
    // the main unit and reading are repeated in its place. The byte \x03 in a unit is published as
    // "2".
    const RecordCase cases[] = {
        {"RX3PRO bottom value", 1, [] { putRx3Display(10, rx3proDisplay("Max", "12.400")); g_BottomLineDisplay = '1'; },
         "1234", "RX3PRO", "  12.345;bar   ;Max  ;12.400    ;1;"},
        {"RX3PRO percent", 1, [] { putRx3Display(10, rx3proDisplay("%", "50.0%")); g_BottomLineDisplay = '4'; },
         "1234", "RX3PRO", "  12.345;bar   ;pect ;50.0      ;1;"},
        {"RX3PRO temperature", 1, [] { putRx3Display(10, rx3proDisplay("Temp", "21.5 C")); g_BottomLineDisplay = ';'; },
         "1234", "RX3PRO", "  12.345;bar   ;degC ;21.5      ;1;"},
        {"RX3PRO no bottom value", 1, [] { putRx3Display(10, rx3proDisplay("", "")); g_BottomLineDisplay = '<'; },
         "1234", "RX3PRO", "  12.345;bar   ;bar  ; 12.345   ;0;"},
        {"RX3PRO altitude", 1,
         [] {
             // Selects the altitude layout. The number is parsed and printed again, so "1234.5ft"
             // gives "1234.500000", while its unit moves into the label as " Local(ft)".
             g_av_mode = 1;
             putRx3Display(10, field("  12.345", 8) + " " + field("mbar", 6) + "  Local  1234.5ft ");
         },
         "1234", "RX3PRO", "  12.345;mbar  ; Local(ft);1234.500000;1;"},
        {"RX3 IS temperature, glyph cleaned", 8,
         [] { putRx3Display(2, rx3isDisplay("kg/cm\x03", "Tmp", "21.5 C")); g_BottomLineDisplay = 'b'; },
         "1234", "RX3 IS", "  12.345;kg/cm2 ;degC;21.5      ;1;"},
        {"RX3 IS no bottom value", 8, [] { putRx3Display(2, rx3isDisplay("psi", "", "")); g_BottomLineDisplay = 'a'; },
         "1234", "RX3 IS", "  12.345;psi    ;psi ; 12.345   ;0;"},
        {"ALMO maximum", 7,
         [] { putDisplayLine(field("  12.345", 8) + " " + field("bar", 8) + " " + field("Max", 4) + " " + field("12.400", 10)); },
         "00451", "ALMO  ", "  12.345;bar     ;Max ;12.400    ;1;"},
        {"ALMO percent", 7,
         [] {
             // With unit 3 the value is converted to a number and printed with six decimals, "45.5
             // %" giving "45.500000". The maximum in the case above is copied as text and stays
             // "12.400".
             g_bottomUnit = 3;
             putDisplayLine(field("  12.345", 8) + " " + field("bar", 9) + field("45.5 %", 15));
         },
         "00451", "ALMO  ", "  12.345;bar    ;pect;45.500000;1;"},
        {"KRT581 maximum", 9,
         [] {
             // The KRT581 maximum does not come from the display line, which holds nothing after
             // the unit here. It is g_bottomReading printed through g_krtformat: 1.5 with "%6.2f"
             // gives "  1.50".
             std::strcpy(g_krtformat, "%6.2f");
             g_bottomReading = 1.5;
             putDisplayLine(field("  12.345", 8) + " " + field("bar", 24));
         },
         "00451", "KRT581", "  12.345;bar   ;Max   ;  1.50;1;"},
        {"KRT581 temperature", 9,
         [] {
             // Unit 4 marks a temperature and, like unit 3, takes its value from the display line:
             // "21.25" becomes "21.250000".
             g_bottomUnit = 4;
             putDisplayLine(field("  12.345", 8) + " " + field("bar", 9) + field("21.25", 15));
         },
         "00451", "KRT581", "  12.345;bar    ;degC;21.250000;1;"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round: it clears mode and unit values left by the previous case, such as
        // g_av_mode, and puts the reset flag back to RESETNO, which the expected record begins
        // with.
        resetAllProgramState();
        g_morvefor = static_cast<std::uint8_t>(c.family);
        // The password shows two rules at once: '*' is published as a space, while a semicolon
        // passes through unchanged even though it also separates fields. "pass;1*2" therefore
        // appears as "pass;1 2".
        setSettings("http://web.example/up.asp", "pass;1*2");
        // The RX3 families publish the digits between the last two hyphens, "1234". The others use
        // g_pmUnitNumber up to the space, so "00451 A" gives "00451". Both are set each time,
        // which shows that the right source is chosen.
        std::strcpy(g_instrumentserialno, "RX3-0000-1234-");
        std::strcpy(g_pmUnitNumber, "00451 A");
        g_int_webRefreshRate_h = 0;
        g_int_webRefreshRate_m = 1;
        g_int_webRefreshRate_s = 30;
        // Nine digits against a field of eight: the record keeps the first eight, "12345678".
        // Shorter numbers are padded on the left, so 30 seconds takes six spaces before it.
        g_int_webRecords = 123456789;
        setMaximum(12.4);
        setMinimum(-0.25);
        g_displayingPressure = 1;
        c.prepare();
        const std::optional<std::string> record = buildPublishRecord();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(withoutClock(*record), std::string("http://web.example/up.asp;RESETNO;pass;1 2;") + c.serial + ";" +
                                             c.model + ";       0;       1;      30;12345678;12.40000;-0.25000;<clock>;" +
                                             c.familyPart);
        // Building the record uses up the reset flag: the record above still carries RESETNO, and
        // the next one would carry NORESET.
        EXPECT_STREQ(g_resetinternet, "NORESET");
    }
}

TEST_F(Web, OnlyPressuresWithinWhatTheFamilyPublishesMakeARecord)
{
    struct Case {
        int family;
        char limit;
        bool pressure;
        bool published;
    };
    // Families 1 and 8 are refused with a limit flag of '<' or 'N', whereas 7 and 9 publish with
    // '<', '>' or 'N' and are refused with '*'. Families 0, 2, 3 and 6 publish nothing even with a
    // blank flag, and a reading that is not a pressure is refused too.
    const Case cases[] = {
        {1, ' ', true, true},   {1, '<', true, false},  {8, 'N', true, false}, {1, ' ', false, false},
        {7, '<', true, true},   {7, '>', true, true},   {9, 'N', true, true},  {7, '*', true, false},
        {9, '*', true, false},  {2, ' ', true, false},  {3, ' ', true, false}, {0, ' ', true, false},
        {6, ' ', true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " limit '" << c.limit << "'");
        resetAllProgramState();
        g_morvefor = static_cast<std::uint8_t>(c.family);
        setSettings("a", "p");
        setLiveLimitFlag(c.limit);
        g_displayingPressure = c.pressure ? 1 : 0;
        EXPECT_EQ(buildPublishRecord().has_value(), c.published);
        // The reset flag turns once it is copied, whether or not the
        // record is published; a family that publishes nothing keeps it.
        const bool copied = c.family == 1 || c.family >= 7;
        EXPECT_STREQ(g_resetinternet, copied ? "NORESET" : "RESETNO");
    }
}

TEST_F(Web, LongestSettingsFitAndARecordBeyondTheBufferIsNotPublished)
{
    g_morvefor = 9;
    // The longest values the configuration file has room for: 300 characters of address and 10 of
    // password, each followed by its terminator.
    setSettings(std::string(300, 'a'), std::string(10, 'p'));
    std::strcpy(g_pmUnitNumber, "12345678901234567");
    g_displayingPressure = 1;
    g_bottomUnit = 3;
    putDisplayLine(field("  12.345", 8) + " " + field("bar", 9) + field("2.5", 15));
    const std::optional<std::string> record = buildPublishRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(";1234567890123;KRT581;"), std::string::npos) << "13 digits of the serial";
    // Strictly less, because the terminator must fit in morvedata as well.
    EXPECT_LT(record->size(), sizeof morvedata);

    // Printed in full with six decimals, 1e300 takes 308 characters, where 2.5 took 8. Those 300
    // extra characters come on top of the long address and push the record past the buffer, so the
    // result is empty and not a shortened record.
    putDisplayLine(field("  12.345", 8) + " " + field("bar", 9) + field("1e300", 15));
    EXPECT_FALSE(buildPublishRecord().has_value());
}

// ---- the upload tick and the server ----

class WebServer : public Web {
protected:
    void SetUp() override
    {
        Web::SetUp();
        // Must come before ActivateServer, which registers with the DDE layer set up here.
        testdde::ensureEventLoopAndPrivateDde("web", "records_tests");
        ActivateServer();
    }

    void TearDown() override
    {
        // Clients go before the server and before the fixture is destroyed, because their advise
        // callbacks hold `this` and append to `advised`.
        for (const dde::Conversation conversation : conversations) {
            dde::disconnect(conversation);
        }
        DeactivateServer();
        Web::TearDown();
    }

    // A client like tellux: connected on "TW Comms" with an advise link on
    // "Knob" that keeps what each advice carries.
    dde::Conversation client()
    {
        const dde::Connection connection = dde::connect("Morvetin Sever", "TW Comms");
        EXPECT_EQ(connection.status, dde::Status::Ok);
        // Kept even when the check above has failed, since EXPECT does not return; TearDown then
        // disconnects whatever was handed out.
        conversations.push_back(connection.conversation);
        EXPECT_EQ(dde::startAdvise(connection.conversation, "Knob",
                                   [this](const std::string&, const std::string& data) { advised.push_back(data); }),
                  dde::Status::Ok);
        return connection.conversation;
    }

    void tick() { ui::tick(mainPanel, roleControl(mainrole::uploadTimer)); }

    // The test clock does not wait: this serves events for up to `limit`
    // of real time, by default generous enough for a busy machine.
    bool awaitAdvice(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        // Real time is measured with the steady clock, so neither the test clock nor a change of
        // the system time affects the limit. The count is the total since the test began, so the
        // second advice is awaited with 2, not 1.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (advised.size() < count && std::chrono::steady_clock::now() < deadline) {
            events::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return advised.size() >= count;
    }

    std::vector<dde::Conversation> conversations;
    // One entry for each advice, in order of arrival and shared by all clients of a test.
    std::vector<std::string> advised;
};

TEST_F(WebServer, ATickAnnouncesTheRecordAndARequestReceivesTheSameBytes)
{
    online()->display.bottomCode = '0';
    setSettings("http://web.example/up", "pw");
    // The timer is enabled by hand because this test starts the server directly and does not
    // switch publishing on through the panel.
    ui::setEnabled(mainPanel, roleControl(mainrole::uploadTimer), true);
    const dde::Conversation tellux = client();
    EXPECT_EQ(g_Client_Connected, 1);

    tick();
    ASSERT_TRUE(awaitAdvice(1));
    // Refers into `advised`, so it must not be used after the next tick: another entry may move
    // the vector's storage.
    const std::string& record = advised[0];
    ASSERT_FALSE(record.empty());
    // The terminating zero travels with the data, which is why the end of the record is compared
    // including it.
    EXPECT_EQ(record.back(), '\0');
    EXPECT_EQ(record.rfind("http://web.example/up;RESETNO;pw;", 0), 0u) << record;
    EXPECT_EQ(record.substr(record.size() - 4), ";1;" + std::string(1, '\0'));

    const dde::Reply reply = dde::request(tellux, "Knob");
    EXPECT_EQ(reply.status, dde::Status::Ok);
    // Shows that a request serves the stored record and does not build a new one: the flag has
    // already turned, so a rebuilt record would say NORESET.
    EXPECT_EQ(reply.data, record);
    // Item names are case-sensitive.
    EXPECT_EQ(dde::request(tellux, "knob").status, dde::Status::Refused);
    EXPECT_EQ(dde::request(tellux, "Knob", dde::kDefaultTimeout, 2).status, dde::Status::Refused);

    tick();
    ASSERT_TRUE(awaitAdvice(2));
    EXPECT_EQ(advised[1].rfind("http://web.example/up;NORESET;pw;", 0), 0u) << advised[1];
}

TEST_F(WebServer, NothingIsPublishedOfflineOrWithoutAddressOrPassword)
{
    online();
    client();
    // Each pair leaves one setting empty while the instrument is online, so the missing entry
    // alone must stop the upload.
    for (const auto& [address, password] : {std::pair{"", "pw"}, std::pair{"a", ""}}) {
        setSettings(address, password);
        EXPECT_EQ(upDateInt(mainPanel, 0, ui::kEventTimerTick, 0, 0), 0);
    }
    setSettings("a", "pw");
    // Address and password are now both present, so only the lost connection can hold the record
    // back.
    unitOnline = 0;
    upDateInt(mainPanel, 0, ui::kEventTimerTick, 0, 0);
    // A short limit, because success here means that the whole wait runs out.
    EXPECT_FALSE(awaitAdvice(1, std::chrono::milliseconds(200)));
    // The empty buffer and the unturned flag prove that no record was built at all, not merely
    // that none was announced.
    EXPECT_STREQ(morvedata, "");
    EXPECT_STREQ(g_resetinternet, "RESETNO");
}

TEST_F(WebServer, ANewClientTakesThePlaceOfTheFirstAndAPokeIsShown)
{
    const dde::Conversation first = client();
    const dde::Conversation second = client();
    // The first conversation is still open but no longer served: just the latest client gets data.
    EXPECT_EQ(dde::request(first, "Knob").status, dde::Status::Refused);
    const dde::Reply reply = dde::request(second, "Knob");
    EXPECT_EQ(reply.status, dde::Status::Ok);
    // Before the first record a request still succeeds and carries the terminator of an empty
    // string.
    EXPECT_EQ(reply.data, std::string(1, '\0')) << "no record built yet";
    EXPECT_EQ(dde::connect("Morvetin Sever", "Other Topic").status, dde::Status::Refused);

    EXPECT_EQ(dde::poke(second, "Knob", "hello"), dde::Status::Ok);
    // The popup has a fixed text; the poked data "hello" does not appear in it.
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"TW / Message from client"});
    EXPECT_EQ(dde::execute(second, "anything"), dde::Status::Ok);
    EXPECT_EQ(dde::stopAdvise(second, "Knob"), dde::Status::Ok);
    // The flag follows the advise link: it drops when the link ends, although the conversation is
    // still open.
    EXPECT_EQ(g_Client_Connected, 0);
}

// ---- the settings panel ----

class WebSettings : public Web {
protected:
    void SetUp() override
    {
        Web::SetUp();
        online();
        // Filling the file with 'x' makes each byte that OK writes stand out from those it must
        // leave alone.
        files::writeWhole(configFileName(), std::string(kConfigImageSize, 'x'));
    }

    void open()
    {
        // The item is enabled first so that the choice does not depend on the state the menu was
        // left in. Going through the menu runs the program's own callback for opening the panel.
        ui::setMenuDimmed(mainMenuBar, 45, false);
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, 45));
        ASSERT_EQ(webPOpen, 1);
    }

    // Leaves the upload interval and the record count as the panel loaded them; tests that care
    // set these themselves. Status is the ring position, 0 for off and 1 for on.
    static void enter(int status, const std::string& address, const std::string& password, int hours, int minutes,
                      int seconds)
    {
        ui::setRingIndex(webP, kWebStatus, status);
        ui::setText(webP, kWebAddress, address);
        ui::setText(webP, kWebPassword, password);
        ui::setValue(webP, kHours, hours);
        ui::setValue(webP, kMinutes, minutes);
        ui::setValue(webP, kSeconds, seconds);
    }

    // A stand-in for tellux that runs `command`, and the DDE layer it talks to.
    static void useTellux(const std::string& command)
    {
        testdde::ensureEventLoopAndPrivateDde("web", "records_tests");
        const fs::path tellux = files::root() / "tellux";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before it is made executable and launched.
        std::ofstream(tellux) << "#!/bin/sh\n" << command << "\n";
        fs::permissions(tellux, fs::perms::owner_all);
        ::setenv("MORVETIN_TELLUX", tellux.c_str(), 1);
    }

    static std::string image()
    {
        const auto bytes = files::readWhole(configFileName());
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    static int timer() { return roleControl(mainrole::uploadTimer); }
};

TEST_F(WebSettings, OkStoresEachSettingInItsFieldAndLeavesTheOtherBytes)
{
    open();
    enter(0, "http://h/p", "secret", 1, 2, 3);
    ui::setValue(webP, kUploadInterval, 2.5);
    ui::setValue(webP, kWebRecords, 25);
    EXPECT_TRUE(ui::commit(webP, kWebUpdate));

    // Offsets in the file: status is one byte at 1095, the address starts at 1096 and the password
    // at 1397, each with its terminator. From 1408 the numbers follow in steps of eight but fill
    // six characters, so the two bytes between them must still be 'x'.
    std::string expected(kConfigImageSize, 'x');
    expected[1095] = '\0';
    expected.replace(1096, 11, std::string("http://h/p") + '\0');
    expected.replace(1397, 7, std::string("secret") + '\0');
    expected.replace(1408, 6, "2.5000");
    expected.replace(1416, 6, "     1");
    expected.replace(1424, 6, "     2");
    expected.replace(1432, 6, "     3");
    expected.replace(1440, 6, "    25");
    EXPECT_EQ(image(), expected);
    EXPECT_STREQ(g_int_Address, "http://h/p");
    EXPECT_STREQ(g_int_Password, "secret");
    EXPECT_EQ(g_int_DataUpRate, 2.5);
    EXPECT_EQ(g_int_webRecords, 25);
    EXPECT_EQ(webPOpen, 0);
    EXPECT_FALSE(ui::panelExists(webP));
    EXPECT_EQ(popupTexts(), std::vector<std::string>{});
}

TEST_F(WebSettings, EntriesNeededForPublishingAreCheckedOnlyWhenItIsOn)
{
    struct Case {
        int status;
        const char* address;
        const char* password;
        int hours, minutes, seconds;
        const char* refusal;  // nullptr: accepted
    };
    // The refused rows must stay ahead of the accepted ones: they expect byte 1095 to be 'x'
    // still, and the first accepted OK overwrites it. The limit applies to the whole interval, so
    // 14 seconds is refused while one minute and 0 seconds passes. With status 0 even empty
    // entries are accepted.
    const Case cases[] = {
        {1, "", "pw", 0, 0, 15, "Update Interent / Please Enter address"},
        {1, "a", "", 0, 0, 15, "Update Interent / Please Enter Password"},
        {1, "a", "pw", 0, 0, 14, "Update Refresh Interent rate  / Minimun is 15 seconds"},
        {1, "a", "pw", 0, 0, 15, nullptr},
        {1, "a", "pw", 0, 1, 0, nullptr},
        {1, "a", "pw", 1, 0, 0, nullptr},
        {0, "", "", 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << "/" << c.password << " " << c.seconds);
        // Publishing is already as the panel asks: an accepted OK starts
        // and stops nothing.
        g_ddeOn = c.status;
        open();
        enter(c.status, c.address, c.password, c.hours, c.minutes, c.seconds);
        // Called directly and not through commit, because the return value is under test: 1 when
        // the entries are refused, 0 when they are stored.
        const int result = update_webCfg(webP, kWebUpdate, ui::kEventCommit, 0, 0);
        EXPECT_EQ(g_int_webRefreshRate_s, c.seconds) << "taken before the checks";
        if (c.refusal != nullptr) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(popupTexts(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(webPOpen, 1);
            EXPECT_EQ(image()[1095], 'x');
            // A refused OK leaves the panel open, so it is closed here for the next round to load
            // a fresh one.
            exit_Internet(webP, kWebExit, ui::kEventCommit, 0, 0);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(popupTexts(), std::vector<std::string>{});
            EXPECT_EQ(image()[1095], static_cast<char>(c.status));
            EXPECT_EQ(webPOpen, 0);
        }
    }
    g_ddeOn = 0;
}

TEST_F(WebSettings, AnUnreadableFileIsReportedAndNothingIsSaved)
{
    files::remove(configFileName());
    open();
    enter(0, "http://h/p", "secret", 0, 0, 20);
    EXPECT_EQ(update_webCfg(webP, kWebUpdate, ui::kEventCommit, 0, 0), 1);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"OpenFile / Error opening file\nNo such file or directory"});
    EXPECT_FALSE(files::exists(configFileName()));
    EXPECT_EQ(webPOpen, 1);
    // The refresh interval is taken before the file is read, but the address only once that has
    // succeeded, so a failure leaves the first changed and the second empty.
    EXPECT_EQ(g_int_webRefreshRate_s, 20);
    EXPECT_STREQ(g_int_Address, "");
    ui::close(webP);
    EXPECT_EQ(webPOpen, 0);
}

TEST_F(WebSettings, AFileThatCannotBeWrittenIsReportedAndThePanelStaysOpen)
{
    const files::Bytes before = files::readWhole(configFileName()).value_or(files::Bytes{});
    open();
    enter(0, "http://h/p", "secret", 0, 0, 20);
    // The fault covers just the OK call. It is lifted before the file is read back and compared.
    files::simulateWriteFault(files::WriteFault::readOnly);
    EXPECT_EQ(update_webCfg(webP, kWebUpdate, ui::kEventCommit, 0, 0), 1);
    files::simulateWriteFault(files::WriteFault::none);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"OpenFile / Error opening file\nRead-only file system"});
    EXPECT_EQ(files::readWhole(configFileName()), before);
    EXPECT_EQ(webPOpen, 1);
    ui::close(webP);
}

TEST_F(WebSettings, OpeningTwiceKeepsOnePanelWithTheSettingsShown)
{
    setSettings("http://h/p", "pw");
    g_int_webRecords = 42;
    open();
    const int first = webP;
    ui::setText(webP, kWebAddress, "typed");
    open();
    EXPECT_EQ(webP, first);
    // Choosing the menu item again does not refill the controls, so text typed but not yet
    // confirmed survives.
    EXPECT_EQ(ui::textValue(webP, kWebAddress), "typed");
    int loaded = 0;
    // Counts by resource, because an unchanged handle in webP would not reveal a second panel
    // loaded beside it.
    for (const int panel : ui::panelHandles()) {
        loaded += ui::panelResource(panel) == kWebPanel ? 1 : 0;
    }
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ui::textValue(webP, kWebPassword), "pw");
    EXPECT_EQ(ui::numericValue(webP, kWebRecords), 42);
    EXPECT_TRUE(ui::commit(webP, kWebExit));
    EXPECT_EQ(webPOpen, 0);
}

TEST_F(WebSettings, SwitchingOnStartsServerTelluxAndTimerAndOffStopsThem)
{
    // With exec the shell is replaced by sleep, so the process launched is the one that runs on,
    // and ending it leaves no child behind.
    useTellux("exec sleep 60");

    open();
    enter(1, "http://h/p", "pw", 0, 0, 15);
    ui::setValue(webP, kUploadInterval, 3.0);
    ASSERT_TRUE(ui::commit(webP, kWebUpdate));
    EXPECT_EQ(g_ddeOn, 1);
    EXPECT_TRUE(process::isRunning(g_tlxhandle));
    EXPECT_TRUE(ui::enabled(mainPanel, timer()));
    EXPECT_EQ(ui::interval(mainPanel, timer()), 3.0);
    EXPECT_TRUE(ui::visible(mainPanel, roleControl(mainrole::webStatus)));
    EXPECT_EQ(ui::textValue(mainPanel, roleControl(mainrole::webStatus)), " Internet Active");
    // A connection from outside proves that the server is up, and it is closed again before
    // publishing is switched off.
    const dde::Connection connection = dde::connect("Morvetin Sever", "TW Comms");
    EXPECT_EQ(connection.status, dde::Status::Ok);
    dde::disconnect(connection.conversation);

    // Saved now, so that the check after switching off concerns this process whatever g_tlxhandle
    // holds by then.
    const int launched = g_tlxhandle;
    open();
    // Status is all that needs changing: the reopened panel shows the settings stored by the first
    // OK.
    ui::setRingIndex(webP, kWebStatus, 0);
    ASSERT_TRUE(ui::commit(webP, kWebUpdate));
    EXPECT_EQ(g_ddeOn, 0);
    EXPECT_FALSE(process::isRunning(launched));
    EXPECT_FALSE(ui::enabled(mainPanel, timer()));
    // NoServer, not Refused: the server is gone, whereas a wrong topic on a running server gives
    // Refused.
    EXPECT_EQ(dde::connect("Morvetin Sever", "TW Comms").status, dde::Status::NoServer);
    ::unsetenv("MORVETIN_TELLUX");
}

TEST_F(WebSettings, ATelluxThatHasEndedIsNoticedAndPublishingNoLongerShown)
{
    useTellux("exit 1");

    open();
    enter(1, "http://h/p", "pw", 0, 0, 15);
    ASSERT_TRUE(ui::commit(webP, kWebUpdate));
    // The launch itself succeeded, so publishing counts as on even though the script ends at once.
    // The end is noticed at the next tick.
    ASSERT_EQ(g_ddeOn, 1);
    EXPECT_EQ(ui::textValue(mainPanel, roleControl(mainrole::webStatus)), " Internet Active");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The tick must find the process ended, so this waits for it, for at most ten seconds of real
    // time.
    while (process::isRunning(g_tlxhandle) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The tick that notices the end undoes the whole start: flag, status text, timer and server.
    ASSERT_TRUE(ui::tick(mainPanel, timer()));
    EXPECT_EQ(g_ddeOn, 0);
    EXPECT_FALSE(ui::visible(mainPanel, roleControl(mainrole::webStatus)));
    EXPECT_FALSE(ui::enabled(mainPanel, timer()));
    EXPECT_EQ(dde::connect("Morvetin Sever", "TW Comms").status, dde::Status::NoServer);

    // Publishing that cannot start again is not shown either.
    open();
    ui::setRingIndex(webP, kWebStatus, 1);
    ::setenv("MORVETIN_TELLUX", (files::root() / "missing").c_str(), 1);
    // The OK is still carried out with a launch that fails; what must stay off is the publishing
    // flag and its status text.
    ASSERT_TRUE(ui::commit(webP, kWebUpdate));
    EXPECT_EQ(g_ddeOn, 0) << "the launch failed";
    EXPECT_FALSE(ui::visible(mainPanel, roleControl(mainrole::webStatus)));
    ::unsetenv("MORVETIN_TELLUX");
}

}  // namespace
