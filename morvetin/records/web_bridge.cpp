/*
 * Serves the current record text over DDE under one topic and item, and runs the companion process
 * that fetches it. Starting registers the server and then launches tellux; its connection leaves
 * the conversation in `clientID`, and its advise link sets `g_Client_Connected`. adviseKnob needs
 * both to announce a new record. `g_ddeOn` tells whether a launched tellux is in use.
 */
#include "morvetin/records/web_bridge.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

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

// Where the build puts tellux, for a program run from the build folder.
std::string& builtTellux()
{
    // Built on first use, so the path can be set or read at any time; it stays empty until
    // setBuiltTellux assigns through the returned reference.
    static std::string path;
    return path;
}

// The launches that failed, each naming the path it tried.
std::string notStartedMessage(const std::vector<std::string>& failures)
{
    std::string message = "The web bridge tellux did not start (";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        message += (i == 0 ? "" : "; ") + failures[i];
    }
    return message + "). MORVETIN_TELLUX names the tellux to start.";
}

int requestReply(const dde::Transaction& transaction, std::string& reply)
{
    // A refused request leaves `reply` untouched.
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
    // A connect is let through because its conversation is not yet in `clientID`. There is one
    // client at a time: a later connect takes over `clientID`, and transactions of the former
    // conversation are then refused.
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
    // The search stops one byte before the end of the buffer, so adding one for the NUL never
    // reads past it: "AB" gives 3 bytes, a full buffer exactly its size.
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
    // The server is registered before the launch, so that it is already there when tellux looks
    // for it.
    ActivateServer();
    std::vector<std::string> failures;
    for (const std::string& place : telluxPlaces()) {
        const process::Launch tellux = process::launch(place);
        if (tellux.ok()) {
            g_tlxhandle = tellux.handle;
            g_ddeOn = 1;
            return;
        }
        failures.push_back(tellux.error);
    }
    DeactivateServer();
    popups::message("Internet", "Please contact supplier");
    popups::message("Internet", notStartedMessage(failures));
}

void stopWebBridge()
{
    // Cleared first, so adviseKnob sends nothing more to a client that is about to end.
    g_Client_Connected = 0;
    DeactivateServer();
    process::terminate(g_tlxhandle);
    g_ddeOn = 0;
}

// `g_ddeOn` is tested first, so the handle is looked at only after a successful launch and a
// deliberate stop is not taken for tellux ending.
bool telluxEnded() { return g_ddeOn == 1 && !process::isRunning(g_tlxhandle); }

void setBuiltTellux(std::string path) { builtTellux() = std::move(path); }

std::vector<std::string> telluxPlaces()
{
    // An empty variable counts as unset.
    if (const char* path = std::getenv("MORVETIN_TELLUX"); path != nullptr && *path != '\0') {
        return {path};
    }
    std::error_code error;
    // With the error argument a failed read does not throw: `self` is then empty and the first
    // place becomes plain "tellux", relative to the current folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::string> places{(self.parent_path() / "tellux").string()};
    // The build's path is left out when it equals the first place, so it is not tried and reported
    // twice.
    if (!builtTellux().empty() && builtTellux() != places.front()) {
        places.push_back(builtTellux());
    }
    return places;
}
