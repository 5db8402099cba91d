// The program's command line: --help and --version print and end at once,
// and anything else is a usage error; none of them starts the program (no
// root folder, no automation socket). --help names every environment
// variable the program reads, as the README does. tellux's --help prints
// and ends too, before it waits for its link.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <string>

#include "end_to_end/driver.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

// Printing takes no time; a program that started instead would run until
// killed.
constexpr int kEndMilliseconds = 30000;

fs::path builtTellux() { return fs::path(buildpaths::buildFolder()) / "tellux" / "tellux"; }

struct CommandLine {
    fs::path (*program)();
    QStringList arguments;
    int status;
    const char* out;  // found in stdout; "" for an empty stdout
    const char* err;  // found in stderr; "" for an empty stderr
};

const CommandLine kCommandLines[] = {
    {e2e::builtProgram, {"--help"}, 0, "usage: morvetin [--help | --version]", ""},
    {e2e::builtProgram, {"--version"}, 0, "morvetin 2.03\n", ""},
    {e2e::builtProgram, {"--version", "--help"}, 0, "morvetin 2.03\n", ""},
    {e2e::builtProgram, {"--bogus"}, 2, "", "morvetin: unknown option '--bogus'"},
    {e2e::builtProgram, {"-platform", "offscreen"}, 2, "", "morvetin: unknown option '-platform'"},
    {e2e::builtProgram, {"run.log"}, 2, "", "morvetin: unexpected argument 'run.log'"},
    {builtTellux, {"--help"}, 0, "usage: tellux [--console | --help]\nThe web bridge of morvetin", ""},
    {builtTellux, {"--console", "--help"}, 0, "usage: tellux [--console | --help]", ""},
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
        SCOPED_TRACE(line.program().filename().string() + " " + line.arguments.join(' ').toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MORVETIN_ROOT", QString::fromStdString(root.string()));
        environment.insert("MORVETIN_AUTOMATION", QString::fromStdString(socket.string()));
        environment.insert("TELLUX_AUTOMATION", QString::fromStdString(socket.string()));
        environment.insert("MORVETIN_HEADLESS", "1");
        program.setProcessEnvironment(environment);
        program.start(QString::fromStdString(line.program().string()), line.arguments);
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

std::string helpText()
{
    QProcess program;
    program.start(QString::fromStdString(e2e::builtProgram().string()), {"--help"});
    if (!program.waitForFinished(kEndMilliseconds)) {
        program.kill();
        program.waitForFinished();
    }
    return program.readAllStandardOutput().toStdString();
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), pattern); m != std::sregex_iterator(); ++m) {
        found.insert((*m)[1].str());
    }
    return found;
}

// The variables the program's sources read by name, and the program's own
// that they name (a COM port's is named without its number).
std::set<std::string> variablesRead()
{
    const std::regex read(R"((?:getenv|qgetenv|qEnvironmentVariableIsSet|qEnvironmentVariable)\("([A-Z0-9_]+)\")");
    const std::regex own(R"re("(MORVETIN_[A-Z0-9_]+)")re");
    std::set<std::string> names;
    const fs::path source = buildpaths::sourceFolder();
    for (const char* folder : {"platform", "morvetin"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") {
                const std::string text = contentsOf(entry.path());
                names.merge(matches(text, read));
                names.merge(matches(text, own));
            }
        }
    }
    return names;
}

// The README's section on the environment, its table and what follows it.
std::string readmeEnvironment()
{
    const std::string readme = contentsOf(fs::path(buildpaths::sourceFolder()) / "README.md");
    const std::size_t from = readme.find("## Environment");
    return from == std::string::npos ? "" : readme.substr(from, readme.find("\n## ", from + 1) - from);
}

TEST(CommandLineTest, HelpAndTheReadmeNameEveryEnvironmentVariableTheProgramReads)
{
    const std::string help = helpText();
    const std::string readme = readmeEnvironment();
    const std::set<std::string> read = variablesRead();
    ASSERT_TRUE(read.contains("MORVETIN_ROOT")) << "the sources were not read";
    for (const std::string& name : read) {
        EXPECT_NE(help.find(name), std::string::npos) << name << " is not in --help:\n" << help;
        EXPECT_NE(readme.find(name), std::string::npos) << name << " is not in the README's environment";
    }
    for (const std::string& name : matches(readme, std::regex(R"(\| `([A-Z0-9_]+)`)"))) {
        EXPECT_NE(help.find(name), std::string::npos) << "the README's " << name << " is not in --help";
    }
}

}  // namespace
