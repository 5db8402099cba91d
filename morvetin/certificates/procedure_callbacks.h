// The callbacks of the calibration procedures and the certificate
// settings panels by name.
#pragma once

// Registers the callbacks of the calibration procedures (editor, file,
// download) and of the certificate settings panels (user names,
// certificate number, header and footer, page offset), and installs the
// printer of stored procedure files.
void registerProcedureCallbacks();
