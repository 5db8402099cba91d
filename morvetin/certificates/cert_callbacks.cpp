/*
 * Single entry point that binds the certificate callbacks by calling the registration function of
 * each certificate module in turn; it keeps no state of its own.
 */
#include "morvetin/certificates/cert_callbacks.h"

#include "morvetin/certificates/cert_live.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/cert_results.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/certificates/cert_stored.h"

void registerCertificateCallbacks()
{
    registerCertSessionCallbacks();
    registerCertParamsCallbacks();
    registerCertResultsCallbacks();
    registerCertLiveCallbacks();
    registerCertStoredCallbacks();
}
