// Binds the certificate callbacks by the names the resource file uses.
#pragma once

void registerCertificateCallbacks();
