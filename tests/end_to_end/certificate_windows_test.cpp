// The certificate's windows as a person meets them: the program's real
// windows under a virtual X server, clicks and keys sent with xdotool, what
// each window shows read from the server.
#include <gtest/gtest.h>

#include <string>

#include "end_to_end/desktop.h"
#include "end_to_end/desktop_fixture.h"
#include "end_to_end/driver.h"
#include "end_to_end/session.h"
#include "tests/panel_numbers.h"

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
        if (GetParam() && !IsSkipped() && !desktop_.startWindowManager()) {
            GTEST_SKIP() << "needs openbox";
        }
    }
};

// Every box the certificate raises with nothing to certify shows its text
// and its button in its own window until a person answers it.
TEST_P(CertificateWindows, EachMessageBoxOfTheCertificateShowsItsText) {
    // Offline, with no automation channel: it would answer the boxes itself.
    e2e::Child program({e2e::builtProgram().string()}, alone());
    ASSERT_TRUE(desktop_.focus(kMainTitle)) << "the main window did not show";
    // Alt reaches the menu bar: Certificate > New.
    ASSERT_TRUE(desktop_.keys({"alt", "Right", "Right", "Right", "Down", "Return"}));
    ASSERT_TRUE(desktop_.clickControl(kCertTypeTitle, kCertTypePanel, kCertTypeOk));
    ASSERT_TRUE(desktop_.window(kCertTitle));

    struct Case {
        const char* pressed;
        int button;
        const char* boxTitle;
    };
    const Case cases[] = {
        {"Save with no results", kSave, "Save cert"},
        {"Print Cert with no results", kPrintCert, "Save cert"},
        {"Live Data offline", kLiveData, "Live Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        ASSERT_TRUE(desktop_.clickControl(kCertTitle, kCertPanel, c.button));
        ASSERT_TRUE(desktop_.window(c.boxTitle)) << "no box came";
        int seen = 0;
        EXPECT_TRUE(e2e::eventually(Desktop::kWindowSeconds, [&] {
            seen = desktop_.colours(c.boxTitle);
            return seen >= kPaintedColours;
        })) << "the box shows " << seen << " colour(s)";
        ASSERT_TRUE(desktop_.focus(c.boxTitle));
        ASSERT_TRUE(desktop_.keys({"Return"}));
        ASSERT_TRUE(desktop_.noWindow(c.boxTitle)) << "Enter did not answer the box";
    }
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
