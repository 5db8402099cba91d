/*
 * Binds the callback names of the certificate windows, normal and leak, to their handler
 * functions, and sets the action that begins a certificate. It only registers; the handlers run
 * later.
 */
#include "morvetin/certificates/cert_document_callbacks.h"

#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/cert_output.h"
#include "morvetin/certificates/cert_reload.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/certificates/leak_document.h"
#include "morvetin/shell/password.h"
#include "platform/ui.h"

void registerCertificateDocumentCallbacks()
{
    // The lambda delays the call: `beginCertificate` runs when guarded action '2' is carried out,
    // not during registration.
    setGuardedAction('2', [] { beginCertificate(editCertFunction); });
    ui::registerControlCallback("certPrint", certPrint);
    ui::registerControlCallback("certSave", certSave);
    ui::registerControlCallback("certView", certView);
    ui::registerControlCallback("certViewExit", certViewExit);
    // Registered as a panel callback, unlike its neighbours, which belong to controls.
    ui::registerPanelCallback("exitcertview", exitcertview);
    ui::registerControlCallback("saveLeakcert", saveLeakcert);
    ui::registerControlCallback("leakCertDetails", leakCertDetails);
    ui::registerControlCallback("leakResultExit", leakResultExit);
    ui::registerControlCallback("exitLeakcert", exitLeakcert);
}
