// The fixture of the certificate document tests: the record-file fixture
// (the program's state at its start values, data folder, resource in
// strict mode, queued popup answers) with the document callbacks bound and
// an RX3PRO main window to hang the panels on.
#pragma once

#include <cstring>
#include <string>

#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/cert_document_callbacks.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/records/acquisition.h"
#include "tests/family_numbers.h"
#include "tests/records/records_fixture.h"

namespace certdoctest {

class CertDocumentTest : public recordstest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        registerCertificateDocumentCallbacks();
        shelltest::openMainWindow(kRx3pro);
        std::strcpy(cfgCertUserName, "A.N. Tester");
    }

    // The certificate panel with the instrument, standard, notes and footer.
    void openCertificatePanel()
    {
        certPanel = ui::loadPanel(mainPanel, 5);
        certPanelOpened = 1;
        ui::setText(certPanel, 2, "SN-1234");
        ui::setText(certPanel, 3, "C-77");
        ui::setText(certPanel, 4, "Gauge");
        ui::setText(certPanel, 5, "01-02-2026");
        ui::setText(certPanel, 6, "0 to 10 bar");
        ui::setValue(certPanel, 7, 0.05);
        ui::setText(certPanel, 10, "4-20 mA");
        ui::setText(certPanel, 11, "STD-9");
        ui::setValue(certPanel, 12, 0.025);
        ui::setText(certPanel, 14, "Reference");
        ui::setText(certPanel, 15, "ABC");
        ui::setText(certPanel, 20, "F1\nF2");
        ui::setText(certPanel, 21, "A.N. Tester");
    }

    // The data panel with bar headings and `rows` filled result rows, and
    // the parameters panel.
    void openDataPanels(int rows)
    {
        certDataPanel = ui::loadPanel(mainPanel, 6);
        certDataPanelOpened = 1;
        certParamsPanel = ui::loadPanel(certPanel, 4);
        for (int control : {100, 101, 102}) {
            ui::setText(certDataPanel, control, "bar");
        }
        for (int row = 1; row <= rows; ++row) {
            const int reading = 125 + 5 * row;
            ui::setText(certDataPanel, reading, std::to_string(row) + ".001");
            ui::setText(certDataPanel, reading + 1, std::to_string(row) + ".000");
            ui::setText(certDataPanel, reading + 2, "0.001");
            ui::setText(certDataPanel, reading + 3, "0.010");
            ui::setText(certDataPanel, reading + 4, row == 2 ? "*" : " ");
        }
        ui::setValue(certParamsPanel, 2, 4);
        ui::setValue(certParamsPanel, 6, 20);
        ui::setValue(certParamsPanel, 3, 0);
        ui::setValue(certParamsPanel, 8, 10000);
        ui::setValue(certParamsPanel, 15, -1);
        ui::setValue(certParamsPanel, 16, 10);
        ui::setValue(certParamsPanel, 10, 3);
        ui::setValue(certParamsPanel, 11, 2);
    }

    static std::string record(int offset, int length) { return std::string(certBuf + offset, static_cast<std::size_t>(length)); }
};

}  // namespace certdoctest
