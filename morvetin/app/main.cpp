// The program: binds the callbacks the user-interface resource names, loads
// that resource (with its pictures), starts up in the family used last
// and serves the event loop until a quit command ends it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "morvetin/app/going_online.h"
#include "morvetin/app/live_callbacks.h"
#include "morvetin/app/scan.h"
#include "morvetin/app/shutdown.h"
#include "morvetin/app/startup.h"
#include "morvetin/certificates/cert_callbacks.h"
#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/cert_document_callbacks.h"
#include "morvetin/certificates/export.h"
#include "morvetin/certificates/procedure_callbacks.h"
#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/import.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/records_callbacks.h"
#include "morvetin/records/web_settings.h"
#include "morvetin/shell/config_callbacks.h"
#include "morvetin/shell/krt581_callbacks.h"
#include "morvetin/shell/krt581_panel.h"
#include "morvetin/shell/language.h"
#include "morvetin/shell/modem_panel.h"
#include "morvetin/shell/rs232_panel.h"
#include "platform/automation.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace {

// Beside the program in the build folder; for an installed program in its
// data folder (share/morvetin beside bin/).
std::filesystem::path resourcePath()
{
    constexpr const char* kResource = "morvetin.uir";
    const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path beside = programFolder / kResource;
    if (std::filesystem::exists(beside)) {
        return beside;
    }
    return (programFolder / MORVETIN_INSTALLED_RESOURCES / kResource).lexically_normal();
}

void registerCallbacks()
{
    registerGoingOnlineCallbacks();
    registerCertificateDocumentCallbacks();
    registerCertificateCallbacks();
    registerRs232Callbacks();
    registerModemCallbacks();
    registerShutdownCallbacks();
    registerLanguageCallbacks();
    registerLiveCallbacks();
    registerConfigCallbacks();
    registerKrt581Callbacks();
    registerWebCallbacks();
    registerProcedureCallbacks();
    registerRecordsCallbacks();
    registerLoggingCallbacks();
    registerImportCallbacks();
    registerViewCallbacks();
    registerMonitorCallbacks();
    registerExportCallbacks();
    setBeepHook(events::beep);
}

automation::ProgramState programState()
{
    return {unitOnline, g_morvefor, whichLanguage, unitMode, displayMode, comsport};
}

int fail(const std::string& error)
{
    std::fprintf(stderr, "morvetin: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    events::setViewFactory(view::start);
    events::init(argc, argv, false);
    registerCallbacks();
    if (const std::string error = ui::loadResource(resourcePath().string()); !error.empty()) {
        return fail(error);
    }
    startProgram();
    if (!ui::panelExists(mainPanel)) {
        return fail("the resource has no main panel " + std::to_string(mainpanelfor[g_morvefor]) + " for family " +
                    std::to_string(g_morvefor));
    }
    automation::setStateProvider(programState);
    automation::start();
    return events::run();
}
