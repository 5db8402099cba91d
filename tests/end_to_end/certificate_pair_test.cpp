// A certificate's text and record are one save: the program saves a leak
// certificate pair again and again, each save naming itself in the test
// instrument's serial, and is killed with SIGKILL at a random moment; after
// each next start the .txt and the .cer come from the same save.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "end_to_end/session.h"
#include "tests/panel_numbers.h"

namespace {

namespace fs = std::filesystem;

// Certificate-type panel.
constexpr int kTypePanel = 9;
constexpr int kTypeChoice = 2;
constexpr int kLeak = 1;
constexpr int kTypeOk = 3;
// Certificate panel.
constexpr int kSerial = 2;
constexpr int kSave = 19;

constexpr int kKills = 30;
constexpr int kSavesQueued = 400;  // more than can be done before the kill
constexpr int kLatestKillMs = 150;

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The save a file comes from, as its serial field names it.
std::string saveNamed(const std::string& bytes)
{
    static const std::regex name("S[0-9]+x[0-9]+");
    std::smatch found;
    return std::regex_search(bytes, found, name) ? found.str() : std::string("none");
}

class CertificatePair : public ::testing::Test {
protected:
    // The program started afresh, its certificate panel open for a leak
    // certificate.
    int openCertificate()
    {
        session.start();
        session.menu("makeCert");
        const int type = session.panel(kTypePanel);
        session.set(type, kTypeChoice, kLeak);
        session.commit(type, kTypeOk);
        return session.panel(kCertPanel);
    }

    // Queues saves named S<run>x<n> without waiting for them.
    void queueSaves(int cert, int run)
    {
        for (int n = 1; n <= kSavesQueued; ++n) {
            const std::string name = "S" + std::to_string(run) + "x" + std::to_string(n);
            session.driver.send({{"op", "set"}, {"panel", cert}, {"control", kSerial}, {"value", name.c_str()}});
            session.driver.send({{"op", "answer"},
                                 {"answers", QJsonArray{QJsonObject{{"file", "data/cal.txt"}},
                                                        QJsonObject{{"confirm", 1}}, QJsonObject{{"message", true}}}}});
            session.driver.send({{"op", "commit"}, {"panel", cert}, {"control", kSave}});
        }
    }

    e2e::Session session{"rx3pro"};
};

TEST_F(CertificatePair, KillsAtRandomMomentsOfSavesLeaveWholePairs)
{
    ASSERT_FALSE(session.simulator.device().empty());
    const fs::path text = session.driver.root() / "data/cal.txt";
    const fs::path record = session.driver.root() / "data/cal.cer";
    fs::create_directories(text.parent_path());
    std::ofstream(text) << "S0x0";
    std::ofstream(record) << "S0x0";

    std::mt19937 random(20);
    std::uniform_int_distribution<int> milliseconds(0, kLatestKillMs);
    int changed = 0;
    std::string before = "S0x0";
    for (int run = 1; run <= kKills; ++run) {
        const int cert = openCertificate();
        ASSERT_GT(cert, 0);
        ASSERT_EQ(saveNamed(contentOf(text)), saveNamed(contentOf(record))) << "after kill " << run - 1;
        queueSaves(cert, run);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds(random)));
        session.driver.killProgram();
        const std::string after = saveNamed(contentOf(text));
        changed += after != before ? 1 : 0;
        before = after;
    }
    openCertificate();
    EXPECT_EQ(saveNamed(contentOf(text)), saveNamed(contentOf(record))) << "after the last kill";
    EXPECT_GT(changed, kKills / 2) << "most kills came while saves went on";
    for (const auto& entry : fs::directory_iterator(text.parent_path())) {
        EXPECT_TRUE(entry.path() == text || entry.path() == record) << entry.path();
    }
}

}  // namespace
