// A name typed whole for a save, its extension included, means that file:
// the save asks its one question over an existing file and writes the
// names the person sees, for every kind of file saved; a certificate's
// text and record stay one pair whichever of the two is typed. A name
// without the kind's extension (none, or another's) gets it before the
// question, so the question is about the file written, and every file
// saved is one the program lists and opens as its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "morvetin/certificates/procedure_callbacks.h"
#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/session_file.h"
#include "tests/certificates/cert_document_fixture.h"

namespace {

using recordstest::kDataFolder;

constexpr int kCertSaveButton = 19;

class TypedNames : public certdoctest::CertDocumentTest {
protected:
    void SetUp() override
    {
        CertDocumentTest::SetUp();
        registerProcedureCallbacks();
        openCertificatePanel();
        openDataPanels(2);
        openCalPanel(0);
        ui::setText(calPanel, calctl::name, "PROC1");
    }

    static std::vector<std::string> dataFolder()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(files::map(kDataFolder))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void emptyDataFolder()
    {
        for (const std::string& name : dataFolder()) {
            std::filesystem::remove(files::map(kDataFolder + name));
        }
    }
};

struct Save {
    const char* what;
    std::function<void()> act;
};

const Save kCertificate{"certificate", [] { ui::commit(certPanel, kCertSaveButton); }};
const Save kProcedure{"procedure", [] { ui::commit(calPanel, calctl::save); }};
const Save kMonitor{"monitor", [] { saveMonitoredRecords(); }};
// The log set-up's choice of its file; the session writes the file chosen.
const Save kLog{"log", [] {
                    if (const std::optional<std::string> path = chooseLogFile("Name of file to log into")) {
                        files::writeWhole(*path, std::string_view("new log"));
                    }
                }};

struct Case {
    const Save& save;
    std::vector<std::string> present;  // sorted, as the folder is listed
    std::string typed;
    std::vector<std::string> after;  // sorted
};

TEST_F(TypedNames, ATypedNameMeansItsFileAndAnExistingOneIsAskedForOnce)
{
    const std::vector<std::string> pair = {"cert1.cer", "cert1.txt"};
    const std::vector<std::string> shoutedPair = {"CERT1.CER", "CERT1.txt"};
    const Case cases[] = {
        {kCertificate, pair, "cert1.cer", pair},
        {kCertificate, pair, "cert1.txt", pair},
        {kCertificate, pair, "cert1", pair},
        {kCertificate, shoutedPair, "CERT1.CER", shoutedPair},
        {kCertificate, {"CAL1.TXT", "CAL1.cer"}, "CAL1.TXT", {"CAL1.TXT", "CAL1.cer"}},
        {kCertificate, {"cert1.cer"}, "cert1.cer", pair},
        {kCertificate, {"cert1.txt"}, "cert1.cer", pair},
        {kCertificate, {}, "cert1.cer", pair},
        {kCertificate, {}, "cert1.doc", {"cert1.doc.cer", "cert1.doc.txt"}},
        // The old pair under other letter cases of its extensions goes.
        {kCertificate, {"cal.cer", "cal.txt"}, "cal.CER", {"cal.CER", "cal.txt"}},
        {kCertificate, {"cal.CER", "cal.TXT"}, "cal.cer", {"cal.cer", "cal.txt"}},
        {kCertificate, {"cal.Cer"}, "cal.txt", {"cal.cer", "cal.txt"}},
        {kCertificate, {"cal.TXT"}, "cal", {"cal.cer", "cal.txt"}},
        {kProcedure, {"proc1.cal"}, "proc1.cal", {"proc1.cal"}},
        {kProcedure, {"PROC1.CAL"}, "PROC1.CAL", {"PROC1.CAL"}},
        {kProcedure, {}, "proc1", {"proc1.cal"}},
        {kProcedure, {"proc1.cal"}, "proc1", {"proc1.cal"}},
        {kProcedure, {}, "proc1.txt", {"proc1.txt.cal"}},
        {kLog, {"run.log"}, "run.log", {"run.log"}},
        {kLog, {"RUN.LOG"}, "RUN.LOG", {"RUN.LOG"}},
        {kLog, {}, "run2", {"run2.log"}},
        {kLog, {"run2.log"}, "run2", {"run2.log"}},
        {kLog, {}, "run2.mon", {"run2.mon.log"}},
        {kLog, {}, "run2.txt", {"run2.txt.log"}},
        {kMonitor, {"graph.mon"}, "graph.mon", {"graph.mon"}},
        {kMonitor, {"GRAPH.MON"}, "GRAPH.MON", {"GRAPH.MON"}},
        {kMonitor, {}, "run2", {"run2.mon"}},
        {kMonitor, {"run2.mon"}, "run2", {"run2.mon"}},
        {kMonitor, {}, "run2.log", {"run2.log.mon"}},
    };
    constexpr std::string_view kOld = "old";
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.save.what) + " typed " + test.typed);
        emptyDataFolder();
        for (const std::string& name : test.present) {
            storeFile(name, std::string(kOld));
        }
        chooseFile(kDataFolder + test.typed);
        if (!test.present.empty()) {
            answerConfirm(true);
        }
        test.save.act();

        const std::vector<popups::Shown> shown = popups::takeShown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().request.overwrite, popups::Overwrite::callerAsks) << "the dialog asks nothing";
        const auto questions = std::count_if(shown.begin(), shown.end(), [](const popups::Shown& popup) {
            return popup.request.kind == popups::Kind::Confirm;
        });
        EXPECT_EQ(questions, test.present.empty() ? 0 : 1);
        EXPECT_EQ(dataFolder(), test.after);
        for (const std::string& name : test.after) {
            EXPECT_NE(files::size(kDataFolder + name), static_cast<long long>(kOld.size())) << name << " written";
        }
    }
}

// A file under the bare name itself is not the one saved: no question is
// asked about it, and it stays as it was.
TEST_F(TypedNames, AFileUnderTheBareNameIsNeitherAskedAboutNorTouched)
{
    struct BareCase {
        const Save& save;
        std::vector<std::string> written;  // sorted
    };
    const BareCase cases[] = {
        {kCertificate, {"run2.cer", "run2.txt"}},
        {kProcedure, {"run2.cal"}},
        {kLog, {"run2.log"}},
        {kMonitor, {"run2.mon"}},
    };
    const std::string old = "old";
    for (const BareCase& test : cases) {
        SCOPED_TRACE(test.save.what);
        emptyDataFolder();
        storeFile("run2", old);
        chooseFile(kDataFolder + "run2");
        test.save.act();

        for (const popups::Shown& popup : popups::takeShown()) {
            EXPECT_NE(popup.request.kind, popups::Kind::Confirm) << popup.request.text;
        }
        std::vector<std::string> expected = test.written;
        expected.insert(expected.begin(), "run2");
        EXPECT_EQ(dataFolder(), expected);
        EXPECT_EQ(files::size(kDataFolder + "run2"), static_cast<long long>(old.size()));
    }
}

}  // namespace
