// Web requests against a local server that never stops sending: the
// request reads what tells it that a reply came, lets go of the
// connection and ends no later than its time-out, keeping nothing of what
// pours in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/events.h"
#include "platform/http.h"
#include "tests/platform/endless_server.h"

namespace {

using namespace std::chrono_literals;
using webtest::EndlessServer;

// Far below what a server sends in the time a read of everything would
// take, far above the kernel's buffers of a connection on this machine.
constexpr long long kMostSent = 32LL << 20;

TEST(Http, AServerThatSendsWithoutEndIsLetGoOnceItsReplyIsKnown)
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    events::init(argc, argv, true);
    struct Case {
        const char* name;
        EndlessServer::Sends sends;
        int status;
        const char* error;
        // A header cut short by the time-out leaves its connection with the
        // toolkit until the program ends, as tellux does on that error.
        bool closedAtOnce;
    };
    const Case cases[] = {
        {"a body without end", EndlessServer::Sends::body, 200, "", true},
        {"a header without end", EndlessServer::Sends::header, 0, "the web server did not answer in time", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EndlessServer server(c.sends);
        const http::Result result = http::get(server.address(), 2s);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        // The connection is let go of as the event loop goes on.
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (c.closedAtOnce && !server.letGo() && std::chrono::steady_clock::now() < until) {
            events::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        if (c.closedAtOnce) {
            EXPECT_TRUE(server.letGo());
        }
        EXPECT_LT(server.bytesSent(), kMostSent);
    }
}

}  // namespace
