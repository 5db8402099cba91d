/*
 * Prepares printing and the data folder, then loads the remembered family before `startitoff(1)`
 * starts up in it.
 */
#include "morvetin/app/program_start.h"

#include <cstring>

#include "morvetin/app/startup.h"
#include "morvetin/model/leak_state.h"
#include "platform/print.h"

void startProgram()
{
    print::setFont("Courier New", 14);
    std::strcpy(logEventTimeTypeText, "/seconds");
    prepareDataFolder();
    loadRememberedFamily();
    startitoff(1);
}
