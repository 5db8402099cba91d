// The one reset of the program's state: a field of each layer's state
// structs, changed, comes back to its start value, and what one run leaves
// in the run-time and the modules' own state does not reach the next.
#include "morvetin/app/program_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/monitor_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/model/web_state.h"
#include "morvetin/records/import.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/session_file.h"
#include "morvetin/shell/almo_config.h"
#include "morvetin/shell/password.h"
#include "morvetin/shell/user_units.h"
#include "morvetin/shell/vlm_config.h"
#include "morvetin/shell/zero_span_shared.h"
#include "platform/events.h"
#include "platform/files.h"

namespace {

// One field of a state, its start value taken when the row is made.
struct Field {
    const char* state;
    std::function<void()> change;
    std::function<bool()> atStart;
};

template <typename T, typename V>
Field field(const char* state, T& member, V other)
{
    const T start = member;
    return {state, [&member, other] { member = static_cast<T>(other); }, [&member, start] { return member == start; }};
}

// A field that only its owner writes, changed through the owner's writer.
template <typename T>
Field writtenBy(const char* state, const T& member, std::function<void()> write)
{
    const T start = member;
    return {state, std::move(write), [&member, start] { return member == start; }};
}

TEST(ProgramReset, PutsEveryStateBackToItsStartValues)
{
    resetAllProgramState();
    const std::vector<Field> fields = {
        field("acquisition", loggingMode, 1),
        field("adjustment", absZeroPOpen, 1),
        field("certificate data", certPanelOpened, 1),
        field("certificate document", printoffset, 120),
        field("certificate", logLeakCert, 1),
        writtenBy("configuration image", cfg_buffer[cfg::kWritten], [] { setCfgByte(cfg::kWritten, 1); }),
        field("export", displayMsPanel, 1),
        field("leak test", leakStage, 1),
        field("link", unitOnline, 1),
        writtenBy("top maximum and minimum", g_topMin, [] { keepMaxMin(-2.0); }),
        writtenBy("reading flags", g_lowerLineAlarm[0], [] { setLowerLineAlarm('*'); }),
        field("live", handBlink, 0),
        field("monitor", numOfMonReadings, 7),
        field("opened file", g_recLen, 40),
        field("panel handles", mainMenuBar, 3),
        field("procedure", calPanelOpened, 1),
        field("records", xTimeScale, 60),
        writtenBy("run flags", displayMode, [] { setDisplayMode(1); }),
        field("shell", g_morvefor, 7),
        field("start-up", usernameindex, 5),
        field("web", g_int_Status, 1),
        field("language", whichLanguage, 2),
        field("ALMO configuration", ihistoryPOpen, 1),
        field("password", certFunction, '3'),
        field("user units", user_units_panel, 4),
        field("VLM configuration", historyPOpen, 1),
        field("zero and span", zerospanfunction, '2'),
        field("import", rxindex, 99),
        field("session file", sessionFileState.path, "c:\\morvetin\\data\\A.log"),
    };
    for (const Field& f : fields) {
        f.change();
        ASSERT_FALSE(f.atStart()) << f.state << ": the changed value is its start value";
    }

    resetAllProgramState();
    for (const Field& f : fields) {
        EXPECT_TRUE(f.atStart()) << f.state;
    }
}

// A QUIT pressed while a callback ran, left waiting, and the record file
// the viewer held: after the reset no wait gives up for that press, and a
// new file under the held one's name is read, not the one held.
TEST(ProgramReset, LeavesNoWaitingQuitAndNoHeldRecordFileToTheNextRun)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("morvetin-reset-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "data");
    files::setRoot(root);
    const std::string file = "c:\\morvetin\\data\\run.log";
    std::ofstream(root / "data" / "run.log") << "old";
    resetAllProgramState();

    events::setRoles([](const events::Input&) { return events::Role::quit; });
    events::runAsCallback([] { events::deliverInput(events::Input{events::InputKind::commit, 1, 2}, [](auto&) {}); });
    ASSERT_TRUE(events::quitPressed());
    holdRecordFile(file);
    std::filesystem::remove(root / "data" / "run.log");
    std::ofstream(root / "data" / "run.log") << "new";

    resetAllProgramState();
    EXPECT_FALSE(events::quitPressed());
    char read[4] = {};
    EXPECT_EQ(readInto(file, 0, read, 3), 3);
    EXPECT_STREQ(read, "new");

    files::setRoot({});
    std::filesystem::remove_all(root);
}

struct Image {
    const char* name;
    unsigned char* bytes;
    std::size_t size;
};

template <typename T, std::size_t N>
Image image(const char* name, T (&values)[N])
{
    return {name, reinterpret_cast<unsigned char*>(values), sizeof values};
}

// Whether a whole page within the bytes is in memory.
bool holdsAPage(const Image& image)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(image.bytes);
    const std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = (start + image.size) / pageSize * pageSize;
    if (first >= last) {
        return false;
    }
    std::vector<unsigned char> inMemory((last - first) / pageSize);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(first), last - first, inMemory.data()), 0);
    return std::any_of(inMemory.begin(), inMemory.end(), [](unsigned char page) { return (page & 1) != 0; });
}

// The images the program fills come back as zeros, written at either end
// and across a page; the reset holds none of their pages in memory, and
// reads none of an image a run did not use.
TEST(ProgramReset, PutsImagesBackToZerosWithoutHoldingTheirPages)
{
    const Image images[] = {
        image("log file", target_buff),      image("monitor file", monitor_buff),
        image("import file", langBuffer),    image("symbols", vsymbol),
        image("record read", readBuffer),    image("top points", datapoints),
        image("bottom points", datapoints_2nd_Dis), image("plotted points", plottedPoints),
    };
    for (const Image& written : images) {
        std::fill(written.bytes, written.bytes + written.size / 2 + 1, 0xA5);
        written.bytes[written.size - 1] = 0x5A;
    }
    resetAllProgramState();
    for (const Image& cleared : images) {
        EXPECT_FALSE(holdsAPage(cleared)) << cleared.name << " after being written";
    }
    resetAllProgramState();
    for (const Image& unused : images) {
        EXPECT_FALSE(holdsAPage(unused)) << unused.name << " not used";
        EXPECT_TRUE(std::all_of(unused.bytes, unused.bytes + unused.size, [](unsigned char b) { return b == 0; }))
            << unused.name;
    }
}

}  // namespace
