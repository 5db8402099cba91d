/*
 * Builds the certificate text for the kind in hand and then prints it or writes it to a pair of
 * files. Both buttons act only on a commit and refuse a normal certificate whose data panel has
 * not been opened; a leak certificate does not need that panel.
 */
#include "morvetin/certificates/cert_output.h"

#include <optional>
#include <string>

#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/leak_document.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/texts.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

bool noDataForNormalCertificate()
{
    if (logLeakCert != 0 || certDataPanelOpened != 0) {
        return false;
    }
    popups::message(msgs[166], msgs[152]);
    return true;
}

}  // namespace

void buildCertificate(int mode)
{
    if (logLeakCert == 1) {
        printsave(mode);
    } else {
        formatlog(mode);
    }
}

int certPrint(int, int, int event, int, int)
{
    if (event != ui::kEventCommit || noDataForNormalCertificate()) {
        return 0;
    }
    buildCertificate(kBuildForPrint);
    printCertificateText();
    return 0;
}

int certSave(int, int, int event, int, int)
{
    if (event != ui::kEventCommit || noDataForNormalCertificate()) {
        return 0;
    }
    // The files are chosen before the timers stop, so a cancelled choice builds nothing and leaves
    // no suspension without its resume.
    const std::optional<CertificateFiles> pair = chooseCertificateFiles(168);
    if (!pair) {
        return 0;
    }
    ui::suspendTimers();
    buildCertificate(kBuildForSave);
    writeCertificatePair(*pair, 50, certoffset);
    ui::resumeTimers();
    return 0;
}
