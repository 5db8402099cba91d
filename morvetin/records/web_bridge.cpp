#include "morvetin/records/web_bridge.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/events.h"
#include "platform/popups.h"
#include "platform/process.h"

namespace {

constexpr char kService[] = "Morvetin Sever";
constexpr char kTopic[] = "TW Comms";
constexpr char kItem[] = "Knob";

using dde::TransactionKind;

// A refusal (0) or an acceptance (1) of the server callback.
constexpr int kRefuse = 0;
constexpr int kAccept = 1;

int requestReply(const dde::Transaction& transaction, std::string& reply)
{
    if (transaction.item != kItem || transaction.format != dde::kTextFormat) {
        return kRefuse;
    }
    reply = knobData();
    return kAccept;
}

}  // namespace

void ActivateServer() { dde::registerServer(kService, SrvCallback); }

void DeactivateServer() { dde::unregisterServer(kService); }

int SrvCallback(const dde::Transaction& transaction, std::string& reply)
{
    if (transaction.kind != TransactionKind::Connect && transaction.conversation != clientID) {
        return kRefuse;
    }
    if (transaction.topic != kTopic) {
        return kRefuse;
    }
    switch (transaction.kind) {
    case TransactionKind::Connect:
        clientID = transaction.conversation;
        return kAccept;
    case TransactionKind::Disconnect:
        clientID = -1;
        return kAccept;
    case TransactionKind::Poke:
        popups::message("TW", "Message from client");
        return kAccept;
    case TransactionKind::Request:
        return requestReply(transaction, reply);
    case TransactionKind::AdviseStart:
        g_Client_Connected = 1;
        return kAccept;
    case TransactionKind::AdviseStop:
        g_Client_Connected = 0;
        return kAccept;
    case TransactionKind::Execute:
        return kAccept;
    }
    return kRefuse;
}

std::string knobData()
{
    return std::string(morvedata, strnlen(morvedata, sizeof morvedata - 1) + 1);
}

void adviseKnob()
{
    if (g_Client_Connected != 1) {
        return;
    }
    dde::adviseDataReady(clientID, kItem, knobData());
    events::processEvents();
}

void startWebBridge()
{
    ActivateServer();
    const process::Launch tellux = process::launch(telluxProgram());
    if (!tellux.ok()) {
        DeactivateServer();
        popups::message("Internet", "Please contact supplier");
        return;
    }
    g_tlxhandle = tellux.handle;
    g_ddeOn = 1;
}

void stopWebBridge()
{
    g_Client_Connected = 0;
    DeactivateServer();
    process::terminate(g_tlxhandle);
    g_ddeOn = 0;
}

bool telluxEnded() { return g_ddeOn == 1 && !process::isRunning(g_tlxhandle); }

std::string telluxProgram()
{
    if (const char* path = std::getenv("MORVETIN_TELLUX"); path != nullptr && *path != '\0') {
        return path;
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "tellux").string();
}
