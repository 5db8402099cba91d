// The certificate's windows as a person meets them: the program's real
// windows under a virtual X server, clicks and keys sent with xdotool, what
// each window shows read from the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end/desktop.h"
#include "end_to_end/desktop_fixture.h"
#include "end_to_end/driver.h"
#include "end_to_end/session.h"
#include "tests/panel_numbers.h"

namespace fs = std::filesystem;

namespace {

using e2e::Desktop;

constexpr char kMainTitle[] = "Morvetin Monitor";
// The certificate type panel and its OK.
constexpr char kCertTypeTitle[] = "Cal/leak Certificate";
constexpr int kCertTypePanel = 9;
constexpr int kCertTypeOk = 3;
// The certificate and its buttons.
constexpr char kCertTitle[] = "Certificate Of Calibration";
constexpr int kPrintCert = 16;
constexpr int kLiveData = 18;
constexpr int kSave = 19;
constexpr char kSaveFileTitle[] = "Name of file to save cert data";
// The boxes of Save and Print Cert (titles are matched without case, as
// patterns: the file dialog's title holds "save cert" too).
constexpr char kSaveBoxTitle[] = "^Save cert$";
// The unit parameters of a live certificate: two points up, then OK.
constexpr int kParamsPanel = 4;
constexpr int kPointsUp = 10;
constexpr int kParamsOk = 13;
// The certificate's data and its way back to the certificate.
constexpr char kDataTitle[] = "Certificate Data";
constexpr int kDataPanel = 6;
constexpr int kMainCertPanel = 90;

// A box's face, its text and its button: more than the one colour of a
// window nothing was drawn in, or of a face alone.
constexpr int kPaintedColours = 3;

// Each test runs on a bare X server and under a window manager, where one
// is installed.
class CertificateWindows : public e2e::DesktopFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(e2e::DesktopFixture::SetUp());
        if (GetParam() && !IsSkipped()) {
            if (!e2e::onPath("openbox")) {
                GTEST_SKIP() << "needs openbox (scripts/setup screenshot)";
            }
            ASSERT_TRUE(desktop_.startWindowManager()) << "openbox did not come to manage the display";
        }
    }

    // The program offline with no automation channel (it would answer the
    // boxes itself), its certificate window open: a normal certificate or,
    // one choice down the type's ring, a leak certificate (use inside
    // ASSERT_NO_FATAL_FAILURE).
    std::unique_ptr<e2e::Child> openCertificate(bool leak) {
        auto program = std::make_unique<e2e::Child>(std::vector<std::string>{e2e::builtProgram().string()}, alone());
        EXPECT_TRUE(desktop_.focus(kMainTitle)) << "the main window did not show";
        // Alt reaches the menu bar: Certificate > New.
        EXPECT_TRUE(desktop_.keys({"alt", "Right", "Right", "Right", "Down", "Return"}));
        if (leak) {
            EXPECT_TRUE(desktop_.focus(kCertTypeTitle) && desktop_.keys({"Down"}));
        }
        EXPECT_TRUE(desktop_.clickControl(kCertTypeTitle, kCertTypePanel, kCertTypeOk));
        EXPECT_TRUE(desktop_.window(kCertTitle));
        return program;
    }

    // The box whose title holds `title` shows its text and buttons, and
    // Enter answers it.
    void expectPainted(const std::string& title) {
        ASSERT_TRUE(desktop_.window(title)) << "no box came";
        int seen = 0;
        EXPECT_TRUE(e2e::eventually(Desktop::kWindowSeconds, [&] {
            seen = desktop_.colours(title);
            return seen >= kPaintedColours;
        })) << "the box shows " << seen << " colour(s)";
        ASSERT_TRUE(desktop_.focus(title));
        ASSERT_TRUE(desktop_.keys({"Return"}));
        ASSERT_TRUE(desktop_.noWindow(title)) << "Enter did not answer the box";
    }
};

// Every box the certificate raises with nothing to certify shows its text
// and its button in its own window until a person answers it.
TEST_P(CertificateWindows, EachMessageBoxOfTheCertificateShowsItsText) {
    std::unique_ptr<e2e::Child> program;
    ASSERT_NO_FATAL_FAILURE(program = openCertificate(false));
    struct Case {
        const char* pressed;
        int button;
        const char* boxTitle;
    };
    const Case cases[] = {
        {"Save with no results", kSave, kSaveBoxTitle},
        {"Print Cert with no results", kPrintCert, kSaveBoxTitle},
        {"Live Data offline", kLiveData, "^Live Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        ASSERT_TRUE(desktop_.clickControl(kCertTitle, kCertPanel, c.button));
        ASSERT_NO_FATAL_FAILURE(expectPainted(c.boxTitle));
    }
}

// Saving a certificate over a file that exists asks a question a person
// can read; Enter keeps the file and the choice of a name goes on.
TEST_P(CertificateWindows, TheCertificatesOverwriteQuestionShowsItsText) {
    fs::create_directories(folder_ / "root" / "data");
    std::ofstream(folder_ / "root" / "data" / "cal.txt") << "kept";
    std::unique_ptr<e2e::Child> program;
    ASSERT_NO_FATAL_FAILURE(program = openCertificate(true));
    ASSERT_TRUE(desktop_.clickControl(kCertTitle, kCertPanel, kSave));
    ASSERT_TRUE(desktop_.focus(kSaveFileTitle)) << "the file dialog did not open";
    // On a busy machine the dialog's name box may take the first keys late:
    // while no question came, the name is typed again over what it holds.
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        ASSERT_TRUE(desktop_.focus(kSaveFileTitle));
        ASSERT_TRUE(desktop_.keys({"ctrl+a"}));
        ASSERT_TRUE(desktop_.type("cal.txt"));
        ASSERT_TRUE(desktop_.keys({"Return"}));
        asked = desktop_.window(kSaveBoxTitle, 30);
    }
    ASSERT_TRUE(asked) << "no question came";
    ASSERT_NO_FATAL_FAILURE(expectPainted(kSaveBoxTitle));
    ASSERT_TRUE(desktop_.focus(kSaveFileTitle) && desktop_.keys({"Escape"}));
    EXPECT_TRUE(desktop_.noWindow(kSaveFileTitle));
    std::ifstream kept(folder_ / "root" / "data" / "cal.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// The certificate's data opens over the certificate; "Main Cert.Panel"
// brings the certificate, shown all along, back on top.
TEST_P(CertificateWindows, MainCertPanelPutsTheCertificateAboveItsData) {
    // A VLM sends its readings by itself: the certificate reads them live.
    e2e::Session session("vlm", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    session.menu("makeCert");
    ASSERT_EQ(e2e::awaitPanel(session.driver, kCertTypePanel), session.panel(kCertTypePanel));
    session.commit(session.panel(kCertTypePanel), kCertTypeOk);
    const int certificate = e2e::awaitPanel(session.driver, kCertPanel);
    ASSERT_GT(certificate, 0);
    session.commit(certificate, kLiveData);
    const int params = e2e::awaitPanel(session.driver, kParamsPanel);
    ASSERT_GT(params, 0);
    session.set(params, kPointsUp, 2);
    session.commit(params, kParamsOk);
    const int data = e2e::awaitPanel(session.driver, kDataPanel);
    ASSERT_GT(data, 0) << "the data did not open";
    ASSERT_TRUE(desktop_.window(kDataTitle));
    ASSERT_TRUE(e2e::eventually(Desktop::kWindowSeconds, [&] { return desktop_.above(kDataTitle, kCertTitle); }))
        << "the data opened under the certificate";

    ASSERT_TRUE(desktop_.clickControl(kDataTitle, kDataPanel, kMainCertPanel));
    EXPECT_TRUE(e2e::eventually(Desktop::kWindowSeconds, [&] { return desktop_.above(kCertTitle, kDataTitle); }))
        << "the certificate stayed under its data";
}

INSTANTIATE_TEST_SUITE_P(Desktops, CertificateWindows, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WindowManager" : "BareServer";
});

}  // namespace
