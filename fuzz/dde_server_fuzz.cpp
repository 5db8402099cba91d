// The program's DDE server as a peer speaks to it: whatever frames a client
// sends (connect, requests, pokes, executes, advise links, disconnect, and
// messages no client may send), served by the DDE layer's server side into
// the published record's server callback, until the peer is gone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/harness.h"
#include "morvetin/records/web_bridge.h"
#include "platform/dde.h"
#include "platform/popups.h"
#include "tests/private_dde.h"

namespace {

constexpr char kService[] = "Morvetin Sever";
constexpr char kRecord[] = "1.2345 bar";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        testdde::ensureEventLoopAndPrivateDde("fuzz", "dde_server_fuzz");
        fuzzing::setUpProgram();
        ActivateServer();
        return true;
    }();
    (void)ready;
    resetWebState();
    std::snprintf(morvedata, sizeof morvedata, "%s", kRecord);
    if (dde::servePeer(kService, std::string_view(reinterpret_cast<const char*>(data), size)) != dde::Status::Ok) {
        std::abort();  // the server is not registered under that name
    }
    popups::takeShown();
    return 0;
}
