// Start-up, going online and shutdown as scenarios on the test clock: the
// program's own resource, a private root folder and a simulated RX3PRO on
// COM1.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "morvetin/app/going_online.h"
#include "morvetin/app/live_callbacks.h"
#include "morvetin/app/program.h"
#include "morvetin/app/program_reset.h"
#include "morvetin/app/shutdown.h"
#include "morvetin/app/program_start.h"
#include "morvetin/app/startup.h"
#include "morvetin/certificates/cert_callbacks.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/shell/language.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "sim/families.h"
#include "sim/rx3pro.h"
#include "tests/panel_numbers.h"
#include "tests/platform/refusing_disk.h"
#include "tests/shell/ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binds the program's callbacks; the resource gives every other name it
// binds a callback that does nothing.
void loadProgramResource()
{
    // The real callbacks are registered before the resource is made ready, so that the do-nothing
    // ones go to the names still without a callback.
    registerGoingOnlineCallbacks();
    registerShutdownCallbacks();
    registerLiveCallbacks();
    shelltest::ensureProgramResource();
}

// Identifies itself but does not answer the settings request 'A'.
class NoSettings : public sim::Rx3Pro {
protected:
    Reply answer(const sim::Request& request) override
    {
        // Every other request is answered as usual, so the instrument is recognised first and
        // going online fails only afterwards, at its settings.
        return request.letter == 'A' ? Reply::none() : sim::Rx3Pro::answer(request);
    }
};

// Connect pressed as a person presses it: it runs once what runs has ended.
void pressConnect()
{
    // The press names its target by panel and control instead of acting now. When it finally runs,
    // the panel may have been replaced, hence the check that the control still exists.
    events::deliverInput({events::InputKind::commit, mainPanel, kConnectButton}, [](const events::Input& target) {
        if (ui::controlExists(target.panel, target.control)) {
            ui::commit(target.panel, target.control);
        }
    });
}

// Connect is pressed again while the instrument answers the request that
// identifies it, as the second press of a double click comes.
class PressedWhileIdentifying : public sim::Rx3Pro {
public:
    bool connectDimmed = false;

protected:
    Reply answer(const sim::Request& request) override
    {
        // '0' is the request that identifies the instrument. The state of the button is noted
        // before the second press is delivered, while going online is still under way.
        if (request.letter == '0') {
            connectDimmed = ui::dimmed(mainPanel, kConnectButton);
            pressConnect();
        }
        return sim::Rx3Pro::answer(request);
    }
};

// Writes the four bytes of a float as hex, lowest byte first, the way the tests put conversion
// factors into a configuration file. 2.5 is 0x40200000 and gives "00002040"; 0.5 is 0x3F000000 and
// gives "0000003F". Eight digits and the terminator fill the nine characters.
std::string hexOfFloat(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF,
                  bits >> 24);
    return text;
}

// Gives each test a root folder of its own, the test clock and a simulated instrument on port 1. A
// restart is played by resetProgram() and startProgram(): globals and panels begin anew, while the
// files in the root and the transport on the port carry over, which is how the tests see what one
// run leaves to the next.
class Startup : public ::testing::Test {
protected:
    fs::path root;
    std::shared_ptr<sim::Rx3Pro> instrument = std::make_shared<sim::Rx3Pro>();
    // What resetProgram() puts back on the port. After attach() this may be another simulator or
    // nothing, and changes to `instrument` then no longer reach the program.
    std::shared_ptr<serial::Transport> onThePort = instrument;
    std::string builtTellux;  // where the build puts tellux, as main says

    void SetUp() override
    {
        // mkdtemp() writes the chosen name into the array it is given, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/morvetin-startup-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        files::setRoot(root);
        clk::useTestClock();
        resetProgram();
        // Throws away popups left over from before, so that the first popupTexts() of a test
        // reports only its own.
        popups::takeShown();
    }

    void TearDown() override
    {
        // The write fault, the environment, the port and the root belong to the whole process and
        // outlive the fixture, so they are put back here whether or not the test changed them.
        files::simulateWriteFault(files::WriteFault::none);
        process::terminate(g_tlxhandle);
        ::unsetenv("MORVETIN_TELLUX");
        ::unsetenv("MORVETIN_COM1");
        serial::close(1);
        serial::attachTransport(1, nullptr);
        ui::setStrict(false);
        files::setRoot({});
        fs::remove_all(root);
    }

    // A new run of the program, with what is on the port still there.
    void resetProgram()
    {
        // The panels and globals are cleared first; the callbacks, the path of tellux and the
        // transport are then supplied again, before startProgram() needs them.
        ui::reset();
        resetAllProgramState();
        loadProgramResource();
        setBuiltTellux(builtTellux);
        serial::attachTransport(1, onThePort);
    }

    void attach(std::shared_ptr<serial::Transport> transport)
    {
        onThePort = std::move(transport);
        serial::attachTransport(1, onThePort);
    }

    // A new run of the program with `family` remembered in own.cfg.
    void startFamily(int family)
    {
        resetProgram();
        // own.cfg holds the family as one ASCII digit and a zero byte, so family 7 is {'7', 0}.
        // This works for 0 to 9 only. The file has to be there before startProgram() reads it.
        writeFile("own.cfg", Bytes{static_cast<std::uint8_t>('0' + family), 0});
        startProgram();
    }

    void writeFile(const std::string& name, const Bytes& bytes)
    {
        // Opening the stream for output empties an existing file, so the bytes given replace the
        // whole content.
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    }

    Bytes readFile(const std::string& name)
    {
        // A file that cannot be opened yields an empty vector, so comparing with the expected
        // bytes also fails when the file is missing.
        std::ifstream in(root / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Overwrites bytes within an existing file and keeps its length; the file must already reach
    // beyond offset + size. A failed assertion here leaves this helper only, and the test itself
    // goes on.
    void patchFile(const std::string& name, int offset, std::string_view bytes)
    {
        Bytes image = readFile(name);
        ASSERT_GE(image.size(), offset + bytes.size()) << name;
        std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
        writeFile(name, image);
    }

    // Runs the callback at once, unlike pressConnect(), which goes through the event queue. The
    // button works both ways: pressed while online, it disconnects.
    static void connect() { ui::commit(mainPanel, kConnectButton); }

    static double led(int control) { return ui::numericValue(mainPanel, control); }

    // Reading the popups also empties the list, so each call returns those shown since the last
    // one. Some tests call it just to discard them.
    static std::vector<std::string> popupTexts()
    {
        std::vector<std::string> texts;
        for (const popups::Shown& shown : popups::takeShown()) {
            texts.push_back(shown.request.title + " / " + shown.request.text);
        }
        return texts;
    }
};

using Texts = std::vector<std::string>;

// ---- start-up ----

TEST_F(Startup, FirstStartOnAnEmptyRootCreatesOwnCfgAndTheFamilyFile)
{
    // In strict mode the UI collects violations, and the last line of the test expects that there
    // were none.
    ui::setStrict(true);
    // Time here is the test clock's, so the start-up wait of at least 3 seconds can be measured
    // without the test taking that long.
    const double before = clk::now();
    startProgram();

    EXPECT_EQ(readFile("own.cfg"), (Bytes{'1', 0}));
    ASSERT_TRUE(fs::is_directory(root / "data"));
    EXPECT_EQ(fs::status(root / "data").permissions(), fs::perms::owner_all) << "the data folder is owner-only";
    const Bytes image = readFile("morvetin.cfg");
    ASSERT_EQ(image.size(), 2000u);
    // Byte 8 is the baud index: 3 stands for the 9600 baud found on the open port further down.
    // Other tests patch this byte to 4 for 19200.
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 9), (Bytes{1, 'c', 'o', 'm', '1', 1, 1, 0, 3}));
    EXPECT_EQ(image[319], 1);
    EXPECT_EQ(image[570], 4);
    EXPECT_EQ(image[571], '0');
    EXPECT_EQ(image[1095], 0);
    EXPECT_EQ(image[1451], 0);

    EXPECT_EQ(g_morvefor, 1);
    EXPECT_EQ(ui::panelResource(mainPanel), kRx3proPanel);
    EXPECT_TRUE(ui::panelVisible(mainPanel));
    EXPECT_EQ(ui::menuBarResource(mainMenuBar), 7);
    EXPECT_FALSE(ui::menuDimmed(mainMenuBar, 45)) << "the web-publishing item";
    EXPECT_EQ(ui::textValue(mainPanel, 13), "MONITOR");
    EXPECT_EQ(ui::minimum(mainPanel, 11), -1.0);
    EXPECT_EQ(ui::maximum(mainPanel, 11), 700.0);
    EXPECT_EQ(ui::precision(mainPanel, 11), 0);
    EXPECT_EQ(ui::maximum(mainPanel, 9), 700.0);
    EXPECT_EQ(ui::maximum(mainPanel, 10), 700.0);

    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_GE(clk::now() - before, 3.0);
    EXPECT_EQ(unitOnline, 0);
    ASSERT_TRUE(serial::isOpen(1));
    EXPECT_EQ(serial::settings(1)->baud, 9600);
    // The timeout is 1 second after the start; going online shortens it to 0.6, which the connect
    // tests check.
    EXPECT_EQ(serial::timeout(1), 1.0);
    EXPECT_EQ(port_open, 0) << "the first going online opens the port again";

    // Names are fields padded with blanks, so the comparison takes ten characters with the
    // trailing blank included.
    EXPECT_EQ(std::string(cfgCertUserName).substr(0, 10), "A.N Other ") << "certificates are calibrated by user 1";
    EXPECT_EQ(std::string(certUserNameList[9]).substr(0, 10), "A.N Other ");
    EXPECT_EQ(usernameindex, 1);
    EXPECT_EQ(g_int_DataUpRate, 15.0);
    EXPECT_EQ(g_int_webRefreshRate_s, 15);
    EXPECT_EQ(g_int_webRecords, 10);
    EXPECT_EQ(g_ddeOn, 0);
    EXPECT_EQ(ui::violations(), std::vector<std::string>{});
}

TEST_F(Startup, StartUpRemovesTheTemporariesOfCutWritesAndRunsOnWithoutADataFolder)
{
    writeFile(".morvetin.cfg.morvetin-tmp-a1B2c3", Bytes{'c', 'u', 't'});
    // A plain file under the folder's name makes creating the folder fail. The program must tell
    // so once, leave the file's bytes alone and still show its main panel.
    writeFile("data", Bytes{'a', ' ', 'f', 'i', 'l', 'e'});  // a file where the folder belongs
    startProgram();
    EXPECT_FALSE(fs::exists(root / ".morvetin.cfg.morvetin-tmp-a1B2c3"));
    EXPECT_EQ(readFile("data"), (Bytes{'a', ' ', 'f', 'i', 'l', 'e'}));
    EXPECT_EQ(popupTexts(), Texts{"File Error / Error opening file\n" + (root / "data").string() + "\nNot a directory"});
    EXPECT_TRUE(ui::panelVisible(mainPanel)) << "the program runs on";
}

TEST_F(Startup, ConfigurationFilesThatCannotBeWrittenAreToldAtStartAndQuit)
{
    files::simulateWriteFault(files::WriteFault::readOnly);
    startProgram();
    // The first popup is for the data folder; the other two match the two configuration files,
    // own.cfg and morvetin.cfg, which are found absent below. The quit reports a single failure.
    EXPECT_EQ(popupTexts(), (Texts{"File Error / Error opening file\n" + (root / "data").string() +
                                       "\nRead-only file system",
                                   "OpenFile / Error opening file\nRead-only file system",
                                   "OpenFile / Error opening file\nRead-only file system"}));
    EXPECT_TRUE(ui::panelVisible(mainPanel)) << "the program runs on";
    EXPECT_FALSE(fs::exists(root / "own.cfg"));
    EXPECT_FALSE(fs::exists(root / "morvetin.cfg"));

    closeshop();
    EXPECT_EQ(popupTexts(), Texts{"OpenFile / Error opening file\nRead-only file system"});
}

// A root the system made read-only after the start: the quit's save of
// the configuration says why it failed.
TEST_F(Startup, AConfigurationSaveOnAReadOnlyRootSaysWhy)
{
    startProgram();
    // Called only to empty the list, so that the later check sees nothing but the popup of the
    // quit.
    popupTexts();
    // The object refuses writes for as long as it lives, so it must stay in scope until
    // closeshop() has run. Where the system does not allow this, whyNot gives the reason and the
    // test is skipped instead of failing.
    const disktest::RefusingDisk readOnly(root, disktest::RefusingDisk::Refuses::writes);
    if (!readOnly.whyNot.empty()) {
        GTEST_SKIP() << readOnly.whyNot;
    }
    closeshop();
    EXPECT_EQ(popupTexts(), Texts{"OpenFile / Error opening file\nRead-only file system"});
}

TEST_F(Startup, OwnCfgWithoutAFamilyDigitGivesFamilyOne)
{
    const struct {
        Bytes own;
        int family;
    } cases[] = {
        {{'9', 0}, 9}, {{'0', 0}, 0}, {{}, 1}, {{'x', 0}, 1}, {{':', 0}, 1}, {{'/', 0}, 1},
    };
    for (const auto& c : cases) {
        // The cases stand at the edges of the digit range: '/' comes just before '0' in ASCII and
        // ':' just after '9'. Both give family 1, as an empty file does, while '0' itself is taken
        // as family 0.
        writeFile("own.cfg", c.own);
        // A value found in none of the cases, so that the family expected must have been set by
        // the load.
        g_morvefor = 5;
        loadRememberedFamily();
        EXPECT_EQ(g_morvefor, c.family) << c.own.size();
        EXPECT_EQ(readFile("own.cfg"), c.own) << "left as it is until the quit";
    }
}

TEST_F(Startup, QuitRemembersTheFamilyAndTheAlmoHistoryForTheNextStart)
{
    startFamily(7);
    EXPECT_EQ(ui::panelResource(mainPanel), kAlmoPanel);
    EXPECT_EQ(readFile("almo.cfg").size(), 2000u);
    EXPECT_EQ(g_resolution, 7);
    EXPECT_EQ(g_bottomUnit, 4);

    // The slot holds whole numbers on disk: serial 1234 is 0x04D2, stored as D2 04 00 00, and the
    // count of 3.9 is cut to 3. The next start therefore reads 3.0.
    g_almoOverLoads[3] = AlmoOverload{1234, 3.9f};
    g_almocfgIndexAt = 3;
    // The language is changed in the file behind the running program. Finding '2' there after the
    // quit shows that the image was not written back whole.
    patchFile("almo.cfg", 571, "2");
    closeshop();
    EXPECT_FALSE(ui::panelExists(mainPanel));
    EXPECT_EQ(readFile("own.cfg"), (Bytes{'7', 0}));
    const Bytes image = readFile("almo.cfg");
    // Each slot takes 8 bytes from offset 995 on, 4 for the serial and 4 for the count, so slot 3
    // begins 24 bytes in, at 1019. Byte 994 holds the current slot as an ASCII digit.
    EXPECT_EQ(Bytes(image.begin() + 995 + 24, image.begin() + 1003 + 24), (Bytes{0xD2, 0x04, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(image[994], '3');
    EXPECT_EQ(image[571], '2') << "the quit writes only its own bytes";

    resetProgram();
    startProgram();
    EXPECT_EQ(g_morvefor, 7);
    EXPECT_EQ(ui::panelResource(mainPanel), kAlmoPanel);
    EXPECT_EQ(whichLanguage, 2);
    EXPECT_EQ(g_almoOverLoads[3].serial, 1234);
    EXPECT_EQ(g_almoOverLoads[3].count, 3.0f);
    EXPECT_EQ(g_almocfgIndexAt, 3);
}

TEST_F(Startup, AnAlmoKeepsItsOverloadHistoryUnderItsOwnSerialHoweverItIsReached)
{
    constexpr std::int32_t kModuleSerial = 4711;
    const struct {
        const char* how;
        int startedIn;
    } cases[] = {{"started in the ALMO family", 7}, {"reached through a family change", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(root / "almo.cfg");  // a new installation
        attach(sim::findFamily("almo")->make());
        startFamily(c.startedIn);
        // In the second case the program started as family 1 and learns only here that an ALMO is
        // connected; the history must end up under the same serial by either way.
        connect();
        ASSERT_EQ(g_morvefor, 7);
        ASSERT_EQ(g_presentAlmoSerialNo, kModuleSerial);
        EXPECT_EQ(g_almoOverLoads[g_almoIndex].serial, kModuleSerial);

        closeshop();
        const Bytes image = readFile("almo.cfg");
        const int slot = image[994] - '0';
        ASSERT_TRUE(slot >= 0 && slot < kAlmoOverloadSlots) << slot;
        // The quit may use any of the slots, so the position comes from the digit at 994: slot 0
        // is at 995, slot 1 at 1003. The serial 4711 is 0x1267, hence the bytes 67 12 00 00.
        const std::size_t at = 995 + 8 * static_cast<std::size_t>(slot);
        EXPECT_EQ(Bytes(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at) + 4),
                  (Bytes{0x67, 0x12, 0, 0}));
    }
}

TEST_F(Startup, QuitWithAnotherFamilyLeavesItsFileAlone)
{
    startFamily(9);
    const Bytes before = readFile("krt581.cfg");
    closeshop();
    EXPECT_EQ(readFile("own.cfg"), (Bytes{'9', 0}));
    EXPECT_EQ(readFile("krt581.cfg"), before);
}

// The out-of-range readings are the configuration image's tests; these are
// settings taken as stored.
TEST_F(Startup, StoredSettingsAreApplied)
{
    const struct {
        const char* what;
        int family;
        const char* file;
        int offset;
        std::string bytes;
        // Asked after the second start. The conditions capture nothing and read the program's
        // globals and controls, so they see just what that start made of the file.
        std::function<bool()> holds;
    } cases[] = {
        {"baud index 4", 1, "morvetin.cfg", 8, "\x04", [] { return serial::settings(1)->baud == 19200; }},
        {"language 3", 1, "morvetin.cfg", 571, "3", [] { return whichLanguage == 3; }},
        {"user 2", 1, "morvetin.cfg", 319, "\x02", [] { return usernameindex == 2; }},
        {"name of user 2", 1, "morvetin.cfg", 40, "Jane",
         [] { return std::string(cfgCertUserName, 4) == "A.N " && std::string(certUserNameList[1], 4) == "Jane"; }},
        {"password", 1, "morvetin.cfg", 560, "secret",
         [] { return p_passwordSet == 1 && std::string(p_passwordValue) == "secret    "; }},
        {"factor 0, no factor to scale by", 2, "vlm.cfg", 912, hexOfFloat(0.0f), [] { return unittextConv[12] == 1.0; }},
        {"factor 0.5", 2, "vlm.cfg", 912, hexOfFloat(0.5f), [] { return unittextConv[12] == 0.5; }},
        {"factor of an earlier run", 2, "vlm.cfg", 920, "0000(03F", [] { return unittextConv[13] == 1.0; }},
        {"VLM unit 12", 2, "vlm.cfg", 928, "<", [] { return g_uomSelected == 12; }},
        {"KRT581 daisy chain to 99", 9, "krt581.cfg", 1449, "\x01\x63",
         [] {
             // The two patched bytes are 1 for the chain being on and 0x63, which is 99. The chain
             // must show in the read offset and in the panel's text, not only in the flag.
             return g_doingDaisy == 1 && g_krt581daisyDestAdd == 0 && g_krtReadOffset == 4 &&
                    ui::textValue(mainPanel, 8) == "Daisy Chain";
         }},
        {"upload interval", 1, "morvetin.cfg", 1408, "  2.5 ", [] { return g_int_DataUpRate == 2.5; }},
    };
    // The first start creates a file with the defaults, the patch changes one setting in it, and
    // the second start has to read it back. Removing the file first keeps patches of earlier cases
    // out.
    for (const auto& c : cases) {
        fs::remove(root / c.file);
        startFamily(c.family);
        patchFile(c.file, c.offset, c.bytes);
        startFamily(c.family);
        EXPECT_TRUE(c.holds()) << c.what;
    }
}

// ---- web publishing ----

class WebBridge : public Startup {
protected:
    void SetUp() override
    {
        Startup::SetUp();
        // The DDE service of this test lies in its own folder, apart from tests running beside it.
        ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        const fs::path tellux = root / "tellux";
        std::ofstream(tellux) << "#!/bin/sh\nexec sleep 60\n";
        fs::permissions(tellux, fs::perms::owner_all);
        ::setenv("MORVETIN_TELLUX", tellux.c_str(), 1);
        // The start creates morvetin.cfg, whose byte 1095 is then set to switch web publishing on.
        // The copy comes last so that family 2 publishes too. This run has already read its
        // settings; the tests start again to use them.
        startFamily(1);
        patchFile("morvetin.cfg", 1095, "\x01");
        fs::copy_file(root / "morvetin.cfg", root / "vlm.cfg");
    }

    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        Startup::TearDown();
    }
};

TEST_F(WebBridge, TelluxRunsOnceAndEndsWithEveryExitPath)
{
    startFamily(1);
    ASSERT_EQ(g_ddeOn, 1);
    const int first = g_tlxhandle;
    EXPECT_TRUE(process::isRunning(first));

    // A family change done by hand: the new number is set and the old main panel discarded before
    // startitoff(0) builds the interface for family 2.
    g_morvefor = 2;
    ui::discardPanel(mainPanel);
    startitoff(0);
    EXPECT_EQ(g_ddeOn, 1);
    EXPECT_FALSE(process::isRunning(first)) << "the family change ends the first";
    const int second = g_tlxhandle;
    EXPECT_TRUE(process::isRunning(second));

    quitall();
    EXPECT_FALSE(process::isRunning(second)) << "the second exit path ends it too";

    // The third process belongs to a new run, so that the normal quit is tried as well as the
    // family change and quitall().
    startFamily(1);
    const int third = g_tlxhandle;
    closeshop();
    EXPECT_FALSE(process::isRunning(third));
    EXPECT_EQ(popupTexts(), Texts{});
}

TEST_F(WebBridge, AFamilyWithoutPublishingEndsTheBridgeOfTheFamilyBefore)
{
    startFamily(1);
    const int first = g_tlxhandle;
    // Without its file family 2 gets a new one, in which publishing is off. The bridge left from
    // family 1 must end even though no new one takes its place.
    fs::remove(root / "vlm.cfg");
    g_morvefor = 2;
    ui::discardPanel(mainPanel);
    startitoff(0);
    EXPECT_FALSE(process::isRunning(first));
    EXPECT_EQ(g_ddeOn, 0);
}

TEST_F(WebBridge, TelluxIsLookedForBesideTheProgramThenWhereTheBuildPutsItAndAMissingOneIsToldWhere)
{
    // The link leads to the running test program, whose folder is the first place searched when
    // the variable is not set. The second case expects that no tellux lies there.
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "tellux";
    const std::string part = "Internet / Please contact supplier";
    const std::string tail = "). MORVETIN_TELLUX names the tellux to start.";
    struct Case {
        const char* variable;  // nullptr: unset
        const char* built;
        Texts shown;
    };
    // With the variable set only its path is tried and named. With it unset both places are tried
    // in turn, and the message lists both; in the third case the second place has the program and
    // no popup comes.
    const Case cases[] = {
        {"missing", "", {part, "Internet / The web bridge tellux did not start (program not found: " +
                                   (root / "missing").string() + tail}},
        {nullptr, "missing", {part, "Internet / The web bridge tellux did not start (program not found: " +
                                        beside.string() + "; program not found: " + (root / "missing").string() +
                                        tail}},
        {nullptr, "tellux", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable != nullptr ? c.variable : "unset") + ", built " + c.built);
        if (c.variable != nullptr) {
            ::setenv("MORVETIN_TELLUX", (root / c.variable).c_str(), 1);
        } else {
            ::unsetenv("MORVETIN_TELLUX");
        }
        // Takes effect through startFamily(), whose reset hands this path to the program.
        builtTellux = *c.built != '\0' ? (root / c.built).string() : "";
        popups::takeShown();
        startFamily(1);
        EXPECT_EQ(popupTexts(), c.shown);
        EXPECT_EQ(g_ddeOn, c.shown.empty() ? 1 : 0);
        EXPECT_TRUE(ui::panelVisible(mainPanel));
        // Ended within the loop, while g_tlxhandle still names this turn's process; the next turn
        // resets the globals.
        process::terminate(g_tlxhandle);
    }
}

// ---- going online ----

// Escape on a panel of settings does what its close box does, its Cancel,
// typed on or not; on a procedure it does so only until something is typed.
TEST_F(Startup, EscapeClosesAPanelOfSettingsTypedOnOrNot)
{
    startProgram();
    struct Case {
        const char* name;
        int resource;
        std::int32_t* handle;  // where the program keeps it, when the case needs it
        bool closesOnceTyped;
    };
    const Case cases[] = {
        {"web set-up", 29, nullptr, true},
        {"log set-up", 35, nullptr, true},
        {"password", 44, nullptr, true},
        {"user names", 10, &certUserNamePanel, true},
        {"procedure", 43, &calPanel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int panel = ui::loadPanel(mainPanel, c.resource);
        ASSERT_GT(panel, 0);
        // Some cases need the panel to be known under the program's own handle. It is set before
        // escapeCloses() is asked and cleared after the panel is discarded, so that it never names
        // a panel that is gone.
        if (c.handle != nullptr) {
            *c.handle = panel;
        }
        EXPECT_TRUE(escapeCloses(panel));
        // The same panel is asked twice, before and after a change by a person. Only the procedure
        // must give a different answer the second time.
        ui::noteChangedByPerson(panel);
        EXPECT_EQ(escapeCloses(panel), c.closesOnceTyped);
        ui::discardPanel(panel);
        if (c.handle != nullptr) {
            *c.handle = 0;
        }
    }
}

TEST_F(Startup, ConnectGoesOnlineAndDisconnectGoesOffline)
{
    ui::setStrict(true);
    instrument->state.upperRange = 20.0;
    instrument->state.lowerRange = -1.0;
    // The gauge must end at the overload of 30 and not at the upper range of 20, so the two are
    // set apart.
    instrument->state.overload = 30.0;
    startFamily(1);
    connect();

    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(led(12), 1.0);
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_EQ(port_open, 1);
    EXPECT_EQ(serial::timeout(1), 0.6);
    EXPECT_EQ(ui::minimum(mainPanel, 11), -1.0);
    EXPECT_EQ(ui::maximum(mainPanel, 11), 30.0);
    EXPECT_EQ(ui::precision(mainPanel, 11), 0);
    EXPECT_EQ(ui::label(mainPanel, 11), "Pressure");
    EXPECT_STREQ(g_resetinternet, "RESETNO");
    EXPECT_EQ(popupTexts(), Texts{"RS232 Status / Please turn RS232 status OFF"}) << "the simulated unit's output is on";

    setUnitMode(1);
    // The second press finds the unit online and so disconnects. The unit mode was set to 1 just
    // before, so its return to 0 is the work of the disconnect.
    connect();
    EXPECT_EQ(unitOnline, 0);
    EXPECT_EQ(led(12), 0.0) << "the LED follows the disconnect";
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_EQ(unitMode, 0);
    EXPECT_EQ(retry_comms, 0);
    EXPECT_TRUE(serial::isOpen(1)) << "the port stays open";
    EXPECT_EQ(ui::violations(), std::vector<std::string>{});
}

TEST_F(Startup, AConnectPressedWhileGoingOnlineIsDropped)
{
    const auto pressing = std::make_shared<PressedWhileIdentifying>();
    attach(pressing);
    startFamily(1);
    // Tells the event queue which inputs are Connect presses. The setting is global, so the test
    // takes it back at its end.
    events::setRoles([](const events::Input& input) {
        return input.control == kConnectButton ? events::Role::connect : events::Role::none;
    });
    pressConnect();
    // Without this turn of the queue a second press still waiting would go unnoticed, and the test
    // would pass whether or not it is dropped.
    events::processEvents();  // what waited has had its turn

    EXPECT_TRUE(pressing->connectDimmed) << "going online did not show itself";
    EXPECT_EQ(unitOnline, 1) << "the second press ran as Disconnect";
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_FALSE(ui::dimmed(mainPanel, kConnectButton));
    events::setRoles(nullptr);
}

// Connect stays dimmed from the press until going online ends, on the
// panel pressed and on the one built for an instrument of another family
// (start-up's wait included), and is live again afterwards.
TEST_F(Startup, ConnectStaysDimmedOnEveryMainPanelUntilGoingOnlineEnds)
{
    for (const char* simulated : {"rx3pro", "vlm", "korbe", "almo", "krt581"}) {
        SCOPED_TRACE(simulated);
        attach(sim::findFamily(simulated)->make());
        startFamily(1);
        // Looked at on each advance of the clock while connect() runs. The set records the
        // resource numbers, so a failure tells whether the old panel or the rebuilt one showed the
        // button live.
        std::set<int> live;  // the resource panels that showed it live
        clk::setAdvanceHook([&](double) {
            if (ui::controlExists(mainPanel, kConnectButton) && !ui::dimmed(mainPanel, kConnectButton)) {
                live.insert(ui::panelResource(mainPanel));
            }
        });
        connect();
        // The hook refers to `live`, which ends with this turn of the loop, so it is removed
        // before that. The button is then checked once more, as it must be live again.
        clk::setAdvanceHook(nullptr);
        EXPECT_EQ(unitOnline, 1);
        EXPECT_EQ(live, std::set<int>{}) << "Connect was live while going online";
        EXPECT_FALSE(ui::dimmed(mainPanel, kConnectButton));
    }
}

// The second click of a double click on Disconnect is dropped; a Connect
// after the double-click interval goes online.
TEST_F(Startup, ADoubleClickOnDisconnectEndsOffline)
{
    startFamily(1);
    connect();
    ASSERT_EQ(unitOnline, 1);
    events::setRoles([](const events::Input& input) {
        return input.control == kConnectButton ? events::Role::connect : events::Role::none;
    });
    // Both presses are delivered at the same clock time, so the second lies well within the
    // double-click interval. The later press comes after one and a half intervals and has to
    // count.
    pressConnect();
    pressConnect();
    events::processEvents();
    EXPECT_EQ(unitOnline, 0) << "the second click connected again";
    EXPECT_FALSE(ui::dimmed(mainPanel, kConnectButton));

    clk::advance(1.5 * events::doubleClickInterval());
    pressConnect();
    events::processEvents();
    EXPECT_EQ(unitOnline, 1);
    events::setRoles(nullptr);
}

// A family change builds a new main panel, and the certificate's panels go
// with the old one: the session ends with them, whichever was open, and
// Certificate > New opens the certificate-type panel on the new panel.
TEST_F(Startup, CertificateNewOpensItsTypePanelAfterAFamilyChange)
{
    constexpr int kTypePanel = 9;
    constexpr int kTypeOk = 3;
    const auto newCertificate = [] {
        // The menu item is found by its callback name on the current menu bar each time, since a
        // family change replaces the bar. The lambda returns false if there is no such item.
        for (const ui::MenuItemInfo& info : ui::menuItems(mainMenuBar)) {
            if (!info.isMenu && info.callback == "makeCert") {
                return ui::selectMenu(mainMenuBar, info.item);
            }
        }
        return false;
    };
    struct Case {
        const char* open;
        bool pressTypeOk;
    };
    for (const Case& test : {Case{"the type panel", false}, Case{"the certificate panel", true}}) {
        SCOPED_TRACE(test.open);
        attach(sim::findFamily("rx3pro")->make());
        startFamily(1);
        // The fixture binds only the callbacks for going online, shutdown and live readings. The
        // certificate's are bound here, after startFamily() has loaded the resource, so that the
        // menu item and the type panel do their real work.
        registerCertificateCallbacks();
        ASSERT_TRUE(newCertificate());
        ASSERT_TRUE(ui::panelExists(certtypepanel));
        if (test.pressTypeOk) {
            ASSERT_TRUE(ui::commit(certtypepanel, kTypeOk));
            ASSERT_TRUE(ui::panelExists(certPanel));
        }
        // Exchanging the simulator for an ALMO makes the next Connect find another family than the
        // one started with, which forces the rebuild while a certificate panel is open.
        attach(sim::findFamily("almo")->make());
        connect();
        ASSERT_EQ(unitOnline, 1);
        ASSERT_NE(g_morvefor, 1) << "no family change";
        EXPECT_EQ(certtypepanelopen, 0);
        EXPECT_EQ(certPanelOpened, 0);
        EXPECT_FALSE(ui::timersSuspended()) << "the live scan runs on";

        // Opening a second time is the real check: an open-flag or handle left over from the
        // discarded panel would get in the way of the new one.
        ASSERT_TRUE(newCertificate());
        ASSERT_TRUE(ui::panelExists(certtypepanel));
        EXPECT_EQ(ui::panelResource(certtypepanel), kTypePanel);
        EXPECT_TRUE(ui::panelVisible(certtypepanel));
    }
}

// A Connect a second after the Disconnect press goes online, also while
// the Disconnect still runs (a KRT581's takes seconds on the wire): the
// double-click interval is counted between the presses.
TEST_F(Startup, AConnectASecondAfterTheDisconnectPressGoesOnline)
{
    for (const char* simulated : {"rx3pro", "krt581"}) {
        SCOPED_TRACE(simulated);
        attach(sim::findFamily(simulated)->make());
        startFamily(1);
        connect();
        ASSERT_EQ(unitOnline, 1);
        events::setRoles([](const events::Input& input) {
            return input.control == kConnectButton ? events::Role::connect : events::Role::none;
        });
        // The second is counted from the press and not from the end of the disconnect, which can
        // take longer than that on its own.
        const double disconnectPressed = clk::now();
        bool connectPressed = false;
        const auto pressASecondLater = [&] {
            if (!connectPressed && clk::now() >= disconnectPressed + 1.0) {
                connectPressed = true;
                pressConnect();
            }
        };
        clk::setAdvanceHook([&](double) { pressASecondLater(); });
        pressConnect();
        // If the disconnect ended in under a second, the hook has not fired yet; advancing by one
        // second makes it due. In the other case the press is already waiting, and processEvents()
        // runs it.
        if (!connectPressed) {
            clk::advance(1.0);
        }
        events::processEvents();
        clk::setAdvanceHook(nullptr);
        EXPECT_TRUE(connectPressed);
        EXPECT_EQ(unitOnline, 1) << "the Connect was dropped";
        events::setRoles(nullptr);
    }
}

TEST_F(Startup, ConnectWithNoInstrumentStaysOffline)
{
    startFamily(1);
    // Silenced only after the start, so the failure belongs to Connect alone: one popup, and the
    // panel stays offline with its timers suspended.
    instrument->setFaults(sim::Faults{.silent = true});
    connect();
    EXPECT_EQ(popupTexts(), Texts{"RS232 Comms. / FAILED"});
    EXPECT_EQ(unitOnline, 0);
    EXPECT_EQ(led(12), 0.0);
    EXPECT_TRUE(ui::timersSuspended());
}

TEST_F(Startup, APortThatCannotBeOpenedIsTriedAgainOnTheNextConnect)
{
    // With no transport attached the port has to open a real device, and MORVETIN_COM1 points it
    // at a path that does not exist.
    attach(nullptr);
    const std::string device = (root / "no-such-device").string();
    ::setenv("MORVETIN_COM1", device.c_str(), 1);
    startFamily(1);
    connect();
    // Start-up and Connect together must have shown just this one message, as the popups were not
    // read in between.
    EXPECT_EQ(popupTexts(), (Texts{"RS232 Message / There is no device " + device +
                                   " (COM1). Check that the adapter is plugged in, or name the device in "
                                   "MORVETIN_COM1."}))
        << "nothing is asked on a port that did not open";
    EXPECT_EQ(port_open, 0);

    // A device the user may not open (a test stands in for the system's
    // refusal, as the tests run with every right).
    std::ofstream(device) << "";
    // Fails in the manner of open(): -1 with the reason in errno. The file was created just
    // before, so the device is there and permission is the only thing lacking.
    serial::setDeviceOpener([](const char*, int) {
        errno = EACCES;
        return -1;
    });
    connect();
    serial::setDeviceOpener(nullptr);
    const Texts shown = popupTexts();
    ASSERT_EQ(shown.size(), 1u);
    // rfind() with position 0 matches only at the start, so this checks how the message begins and
    // leaves the advice after it open.
    EXPECT_EQ(shown[0].rfind("RS232 Message / You may not open " + device + " (COM1): permission denied. ", 0), 0u)
        << shown[0];
    EXPECT_EQ(port_open, 0);

    attach(instrument);
    connect();
    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(port_open, 1);
    EXPECT_EQ(serial::timeout(1), 0.6);
}

TEST_F(Startup, AnInstrumentOfAnotherFamilyRebuildsTheInterfaceOnTheOpenPort)
{
    // The two starts create the files of both families. Only vlm.cfg then gets baud index 4, so
    // morvetin.cfg still says 3 when the change to family 1 comes.
    startFamily(1);
    startFamily(2);
    patchFile("vlm.cfg", 8, "\x04");
    startFamily(2);
    ASSERT_EQ(ui::panelResource(mainPanel), kVlmPanel);
    const int vlmPanel = mainPanel;
    telephone_number[0] = '7';
    instrument->state.upperRange = 20.0;

    connect();
    EXPECT_EQ(g_morvefor, 1);
    EXPECT_FALSE(ui::panelExists(vlmPanel));
    EXPECT_EQ(ui::panelResource(mainPanel), kRx3proPanel);
    EXPECT_EQ(ui::menuBarResource(mainMenuBar), 7);
    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(led(12), 1.0);
    EXPECT_FALSE(ui::timersSuspended());
    EXPECT_EQ(g_higherPrRange, 20.0) << "the instrument's range survives the rebuild";
    EXPECT_TRUE(serial::isOpen(1));
    // The rebuild must keep the open port's 19200 baud and not fall back to the 9600 stored for
    // family 1. The file takes over the index 4 in its place, as the next checks show.
    EXPECT_EQ(serial::settings(1)->baud, 19200);

    const Bytes image = readFile("morvetin.cfg");
    EXPECT_EQ(image[8], 4) << "the serial settings in use";
    EXPECT_EQ(image[929], '7') << "the modem settings in use";
    EXPECT_EQ(image[1451], 0);
}

TEST_F(Startup, AFamilyChangeToAFamilyWithoutAFileCreatesItWithTheSettingsInUse)
{
    startFamily(2);
    patchFile("vlm.cfg", 8, "\x04");
    startFamily(2);
    fs::remove(root / "morvetin.cfg");
    connect();
    EXPECT_EQ(ui::panelResource(mainPanel), kRx3proPanel);
    const Bytes image = readFile("morvetin.cfg");
    ASSERT_EQ(image.size(), 2000u);
    // This differs from a change to a family whose file exists: there the index in use, 4, is
    // written, while a newly created file has 3.
    EXPECT_EQ(image[8], 3) << "a new file records 9600 baud";
    EXPECT_EQ(whichLanguage, 0);
}

// KORBE, FENDAL and TORVIK have no live reading and nothing to decode in
// their identity reply; they go online all the same. Their control table
// names no LED.
TEST_F(Startup, EveryFamilyGoesOnlineWithItsOwnPanelAndMenuBar)
{
    constexpr int kNoLed = 0;
    const struct {
        const char* simulator;
        int family;
        int ledControl;  // the online LED of the family's main panel
    } cases[] = {
        {"rx3av", 1, 12}, {"vlm", 2, 6},   {"korbe", 3, 12},  {"fendal", 4, kNoLed}, {"torvik", 5, kNoLed},
        {"almo", 7, 6},   {"rx3is", 8, 12}, {"krt581", 9, 5}, {"krt581is", 9, 5},
    };
    for (const auto& c : cases) {
        const sim::Family* simulated = sim::findFamily(c.simulator);
        ASSERT_NE(simulated, nullptr) << c.simulator;
        attach(simulated->make());
        // Each simulator is met by a program started as family 1, so all but the rx3av go through
        // a family change on the way online.
        startFamily(1);
        connect();
        // The only popup allowed is the one about the RS232 status. The loop also accepts none, as
        // not every simulator brings it up.
        for (const std::string& text : popupTexts()) {
            EXPECT_EQ(text, "RS232 Status / Please turn RS232 status OFF") << c.simulator;
        }
        EXPECT_EQ(unitOnline, 1) << c.simulator;
        EXPECT_EQ(g_morvefor, c.family) << c.simulator;
        EXPECT_EQ(ui::panelResource(mainPanel), family::of(c.family).screens.mainPanel) << c.simulator;
        EXPECT_EQ(ui::menuBarResource(mainMenuBar), family::of(c.family).screens.menuBar) << c.simulator;
        if (c.ledControl != kNoLed) {
            EXPECT_EQ(led(c.ledControl), 1.0) << c.simulator;
        }
        EXPECT_FALSE(ui::timersSuspended()) << c.simulator;
    }
}

TEST_F(Startup, AUserUnitIsKeptThroughGoingOnline)
{
    attach(sim::findFamily("vlm")->make());
    startFamily(2);
    patchFile("vlm.cfg", 912, hexOfFloat(2.5f));
    // '<' is the character twelve places after '0', which is how unit 12 is stored. The factor at
    // offset 912 belongs to that unit, so going online must keep both the unit and its 2.5.
    patchFile("vlm.cfg", 928, "<");
    startFamily(2);
    connect();
    EXPECT_EQ(unitOnline, 1);
    EXPECT_EQ(g_uomSelected, 12);
    EXPECT_EQ(g_conversionFactor, 2.5);
    EXPECT_STREQ(g_topUnitText, "UNIT1 ");
}

TEST_F(Startup, ASettingsFailureKeepsTheInterfaceThatIsShown)
{
    startFamily(2);
    // The instrument is an RX3PRO, family 1, met by a program running as family 2. It is
    // recognised but its settings do not come, and the VLM panel must still stand: the rebuild may
    // not happen before the settings are read.
    attach(std::make_shared<NoSettings>());
    connect();
    EXPECT_EQ(unitOnline, 0);
    EXPECT_EQ(g_morvefor, 2);
    EXPECT_EQ(ui::panelResource(mainPanel), kVlmPanel);
    EXPECT_EQ(led(6), 0.0);
    EXPECT_TRUE(ui::timersSuspended());
}

TEST_F(Startup, ARangeOfZeroOrAbove1000BecomesTwentyBar)
{
    // One value at the lower edge and one beyond the upper. Both must lead to the same replacement
    // range of -1 to 20 bar with an overload of 22, a tenth above 20, and the gauge ends at that
    // overload.
    for (const double upper : {0.0, 1500.0}) {
        instrument->state.upperRange = upper;
        startFamily(1);
        connect();
        EXPECT_EQ(g_higherPrRange, 20.0) << upper;
        EXPECT_EQ(g_lowerPrRange, -1.0) << upper;
        EXPECT_EQ(g_overLoadPr, 22.0) << upper;
        EXPECT_EQ(ui::minimum(mainPanel, 11), -1.0) << upper;
        EXPECT_EQ(ui::maximum(mainPanel, 11), 22.0) << upper;
        EXPECT_EQ(ui::precision(mainPanel, 11), 0) << upper;
    }
}

TEST_F(Startup, TheSecondExitPathClosesThePortButWritesNothing)
{
    startFamily(1);
    connect();
    ASSERT_EQ(unitOnline, 1);
    // Changed behind the running program, which is family 1. If quitall() saved the family as
    // closeshop() does, the '5' would be overwritten.
    writeFile("own.cfg", Bytes{'5', 0});
    quitall();
    EXPECT_FALSE(serial::isOpen(1));
    EXPECT_FALSE(ui::panelExists(mainPanel));
    EXPECT_EQ(readFile("own.cfg"), (Bytes{'5', 0}));
}

}  // namespace
