// The programs installed into a prefix with cmake --install: every file in
// its place, a desktop entry that desktop-file-validate accepts, and the
// installed program starting headless with its resources from
// share/morvetin.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "end_to_end/driver.h"
#include "tests/build_paths.h"
#include "tests/panel_numbers.h"

namespace {

namespace fs = std::filesystem;

struct CommandResult {
    int status;
    std::string output;
};

// Runs a command line made of this test's own paths; its output and exit
// status.
CommandResult run(const std::string& command)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return {-1, "cannot run " + command};
    }
    std::string output;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, got);
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "morvetin-install.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        prefix = pattern;
        const CommandResult install = run(quoted(MORVETIN_CMAKE) + " --install " + quoted(fs::path(buildpaths::buildFolder())) +
                                          " --prefix " + quoted(prefix));
        ASSERT_EQ(install.status, 0) << install.output;
    }

    void TearDown() override { fs::remove_all(prefix); }

    fs::path prefix;
};

TEST_F(Install, PutsEveryFileInItsPlace)
{
    for (const char* program : {"morvetin", "tellux", "morvetin-sim"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(::access((prefix / "bin" / program).c_str(), X_OK), 0);
    }
    const fs::path resources = buildpaths::resourceFolder();
    const fs::path data = prefix / "share" / "morvetin";
    EXPECT_EQ(contents(data / "morvetin.uir"), contents(resources / "morvetin.uir"));
    EXPECT_EQ(namesIn(data / "bitmaps"), namesIn(resources / "bitmaps"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/morvetin.svg"));

    const fs::path entry = prefix / "share/applications/morvetin.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    const CommandResult validate = run("desktop-file-validate " + quoted(entry));
    EXPECT_EQ(validate.status, 0) << validate.output;
    EXPECT_EQ(validate.output, "");
}

// The program in bin/ has no resource beside it: it starts only from the
// installed data folder, and says which file it missed when that is gone.
TEST_F(Install, InstalledProgramStartsHeadlessWithTheInstalledResources)
{
    {
        e2e::Driver driver(prefix / "bin" / "morvetin");
        ASSERT_EQ(driver.start(), "");
        EXPECT_GT(driver.panelFromResource(kRx3proPanel), 0);
    }
    const fs::path resource = prefix / "share/morvetin/morvetin.uir";
    fs::remove(resource);
    const CommandResult missing = run("MORVETIN_HEADLESS=1 MORVETIN_ROOT=" + quoted(prefix / "root") + " " +
                            quoted(prefix / "bin" / "morvetin"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("morvetin: " + resource.string() + ": cannot be read\n"), std::string::npos)
        << missing.output;
}

}  // namespace
