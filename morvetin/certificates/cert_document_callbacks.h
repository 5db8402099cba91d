// The callbacks of the certificate documents by name: printing, saving and
// viewing a certificate, the leak certificate and the leak result panel.
#pragma once

void registerCertificateDocumentCallbacks();
