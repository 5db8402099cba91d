// The fixture of the certificate session tests: the record-file fixture
// (the program's state at its start values, data folder, resource in
// strict mode, queued popup answers) with the certificate callbacks bound
// and an RX3PRO main window; helpers that open the session's panels.
#pragma once

#include <cstring>
#include <string>

#include "morvetin/certificates/cert_callbacks.h"
#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/cert_results.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/opened_file.h"
#include "tests/family_numbers.h"
#include "tests/records/records_fixture.h"

namespace certsessiontest {

inline constexpr int kAlmoFamily = 7;

class CertSessionTest : public recordstest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        registerCertificateCallbacks();
        shelltest::openMainWindow(kRx3pro);
        std::strcpy(g_topUnitText, "bar");
    }

    // A normal certificate panel and its parameters panel, data from `source`.
    void openParameters(int source)
    {
        certDataStoredReal = source;
        makeCertFunction1();
        certParamsPanel = ui::loadPanel(certPanel, 4);
        ui::displayPanel(certParamsPanel);
    }

    // Parameters: calibration full, points up and down, decimals.
    static void enterIndicator(double full, int up, int down, int decimals = 3)
    {
        ui::setValue(certParamsPanel, paramsctl::calFull, full);
        ui::setValue(certParamsPanel, paramsctl::pointsUp, up);
        ui::setValue(certParamsPanel, paramsctl::pointsDown, down);
        ui::setValue(certParamsPanel, paramsctl::decimals, decimals);
    }

    static void pressOk() { ui::commit(certParamsPanel, 13); }

    static std::string box(int row, int which) { return ui::textValue(certDataPanel, rowid[row][which]); }

    // The message and confirmation popups shown since the last look.
    static void expectPopups(const std::vector<std::pair<std::string, std::string>>& expected)
    {
        std::vector<popups::Shown> shown;
        for (popups::Shown& popup : popups::takeShown()) {
            if (popup.request.kind != popups::Kind::File) {
                shown.push_back(std::move(popup));
            }
        }
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].request.title, expected[i].first);
            EXPECT_EQ(shown[i].request.text, expected[i].second);
        }
    }
};

}  // namespace certsessiontest
