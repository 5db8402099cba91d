/*
 * Connects callback names with their functions in one call, so that the user interface can find
 * them when a menu or control raises an event. The two menu commands reach makeCalFunction and
 * editCalFunction indirectly: they enter the password gate with a code, and the actions set here
 * belong to those same codes.
 */
#include "morvetin/certificates/procedure_callbacks.h"

#include "morvetin/certificates/cert_layout.h"
#include "morvetin/certificates/cert_users.h"
#include "morvetin/certificates/procedure_download.h"
#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/certificates/procedure_file.h"
#include "morvetin/records/file_listing.h"
#include "morvetin/shell/password.h"
#include "platform/ui.h"

void registerProcedureCallbacks()
{
    setGuardedAction(kNewProcedureCode, makeCalFunction);
    setGuardedAction(kEditProcedureCode, editCalFunction);
    ui::registerMenuCallback("newCalProcedure", newCalProcedure);
    ui::registerMenuCallback("editCalProcedure", editCalProcedure);
    ui::registerControlCallback("newCalExit", newCalExit);
    ui::registerControlCallback("calVacPointsUp", calVacPointsUp);
    ui::registerControlCallback("calVacPointsDown", calVacPointsDown);
    ui::registerControlCallback("calPrPointsUp", calPrPointsUp);
    ui::registerControlCallback("calPrPointsDown", calPrPointsDown);
    ui::registerControlCallback("enableVacPoints", enableVacPoints);
    ui::registerControlCallback("newCalType", newCalType);
    ui::registerControlCallback("updatePressPoints", updatePressPoints);
    ui::registerControlCallback("setNewUnits", setNewUnits);
    ui::registerControlCallback("setNoOfCalPoints", setNoOfCalPoints);
    ui::registerControlCallback("newCalPoint", newCalPoint);
    registerProcedureFileCallbacks();
    // The listing receives procedureFileText as a function, so it can print a procedure file
    // without naming the procedure code itself.
    setProcedureListing(procedureFileText);
    registerProcedureDownloadCallbacks();
    registerCertUserCallbacks();
    registerCertLayoutCallbacks();
}
