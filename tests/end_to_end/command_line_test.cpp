// The program's command line: --help and --version print and end at once,
// and anything else is a usage error; none of them starts the program (no
// root folder, no automation socket).
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <stdlib.h>
#include <string>

#include "end_to_end/driver.h"

namespace {

namespace fs = std::filesystem;

// Printing takes no time; a program that started instead would run until
// killed.
constexpr int kEndMilliseconds = 30000;

struct CommandLine {
    QStringList arguments;
    int status;
    const char* out;  // found in stdout; "" for an empty stdout
    const char* err;  // found in stderr; "" for an empty stderr
};

const CommandLine kCommandLines[] = {
    {{"--help"}, 0, "usage: morvetin [--help | --version]", ""},
    {{"--version"}, 0, "morvetin 2.03\n", ""},
    {{"--version", "--help"}, 0, "morvetin 2.03\n", ""},
    {{"--bogus"}, 2, "", "morvetin: unknown option '--bogus'"},
    {{"-platform", "offscreen"}, 2, "", "morvetin: unknown option '-platform'"},
    {{"run.log"}, 2, "", "morvetin: unexpected argument 'run.log'"},
};

void expectText(const std::string& text, const char* part, const char* stream)
{
    if (*part == '\0') {
        EXPECT_EQ(text, "") << stream;
    } else {
        EXPECT_NE(text.find(part), std::string::npos) << stream << ": " << text;
    }
}

TEST(CommandLineTest, HelpAndVersionPrintAndEndAndAnythingElseIsAUsageError)
{
    std::string pattern = (fs::temp_directory_path() / "morvetin-args.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path root = folder / "root";
    const fs::path socket = folder / "automation";
    for (const CommandLine& line : kCommandLines) {
        SCOPED_TRACE(line.arguments.join(' ').toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MORVETIN_ROOT", QString::fromStdString(root.string()));
        environment.insert("MORVETIN_AUTOMATION", QString::fromStdString(socket.string()));
        environment.insert("MORVETIN_HEADLESS", "1");
        program.setProcessEnvironment(environment);
        program.start(QString::fromStdString(e2e::builtProgram().string()), line.arguments);
        const bool ended = program.waitForFinished(kEndMilliseconds);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the program started";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), line.status);
        expectText(program.readAllStandardOutput().toStdString(), line.out, "stdout");
        expectText(program.readAllStandardError().toStdString(), line.err, "stderr");
        EXPECT_FALSE(fs::exists(root));
        EXPECT_FALSE(fs::exists(socket));
    }
    fs::remove_all(folder);
}

}  // namespace
