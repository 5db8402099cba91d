// DDE between two processes: this test program on one side, dde_peer on the
// other.
#include "platform/dde.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/process.h"
#include "tests/build_paths.h"

namespace {

using dde::Status;
using dde::TransactionKind;

// The program is started with a mode word ("client", "hold" or "server") and then the service
// name; the client mode also takes the path of the file it writes its results to.
const std::string kPeer = buildpaths::buildFolder() + "/tests/dde_peer";

void ensureEventLoop()
{
    // Both fixtures and the plain tests call this, so the flag keeps events::init to one run per
    // process. argc, name and argv are static as well, so pointers to them stay good after the
    // function returns.
    static bool done = false;
    if (!done) {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        events::init(argc, argv, true);
        done = true;
    }
}

// The process id keeps apart test programs running at the same time, and the counter keeps apart
// the tests of one run. Process 4321 asking first for "Server Here" gets "Server Here 4321-1", and
// the next call ends in "-2" whatever its stem.
std::string uniqueService(const std::string& stem)
{
    static int counter = 0;
    return stem + " " + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Serves events until `done` holds or ten seconds have passed.
bool serveUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tried before the clock, so one that already holds returns true without
    // serving events. The deadline is only looked at between slices of 5 ms, so a slow condition
    // can overrun it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        events::delayServing(0.005);
    }
    return true;
}

std::vector<std::string> readLines(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty list, which then shows up as a mismatch in the
    // caller's comparison.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ok() { return dde::describe(Status::Ok); }
std::string refused() { return dde::describe(Status::Refused); }

// The server here records what reaches its callback, the way the program's
// publishing server sees its companion.
class DdeServerHere : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureEventLoop();
        // The handler captures this fixture, so the service has to be unregistered in TearDown,
        // before the fixture is destroyed.
        ASSERT_EQ(dde::registerServer(service, [this](const dde::Transaction& t, std::string& reply) {
                      return serve(t, reply);
                  }),
                  Status::Ok);
    }
    void TearDown() override
    {
        if (peer.ok())
            process::terminate(peer.handle);
        dde::unregisterServer(service);
    }

    // Returns 1 to accept and 0 to refuse. Every transaction is recorded first, so refused ones
    // appear in `seen` too. Topics other than "TW Comms" are refused, and within that topic only a
    // request for an item other than "Knob" is.
    int serve(const dde::Transaction& t, std::string& reply)
    {
        seen.push_back(t);
        if (t.topic != "TW Comms")
            return 0;
        if (t.kind == TransactionKind::Request) {
            reply = record;
            return t.item == "Knob" ? 1 : 0;
        }
        // Only a flag is set here; the test's own loop sends the advice later, once this callback
        // has returned.
        if (t.kind == TransactionKind::AdviseStart)
            adviseDue = true;
        return 1;
    }

    bool saw(TransactionKind kind) const
    {
        for (const auto& t : seen)
            if (t.kind == kind)
                return true;
        return false;
    }

    std::string service = uniqueService("Server Here");
    // The answer to each request for "Knob"; a test may change it between transactions.
    std::string record = "record one";
    bool adviseDue = false;
    std::vector<dde::Transaction> seen;
    process::Launch peer;
};

TEST_F(DdeServerHere, PeerClientConnectsRequestsPokesExecutesAndFollowsAnAdvice)
{
    const auto output = std::filesystem::temp_directory_path() / (service + ".out");
    peer = process::launch(kPeer, {"client", service, output.string()});
    ASSERT_TRUE(peer.ok()) << peer.error;

    // Stays -1 if no advise start ever arrives, which the check for 1 below would catch.
    int told = -1;
    ASSERT_TRUE(serveUntil([&] {
        // Clearing the flag first sends one advice per advise start. The record changes before the
        // advice goes out, so a client that asks again on being told gets "record two" and not the
        // old text.
        if (adviseDue) {
            adviseDue = false;
            record = "record two";
            told = dde::advise(service, "TW Comms", "Knob", record);
        }
        // Waiting for the peer to exit, not just for its last transaction, means its output file
        // is complete when it is read.
        return !process::isRunning(peer.handle);
    }));
    EXPECT_EQ(told, 1);

    const std::vector<std::string> expected{
        "connect|" + ok(),
        "request|" + ok() + "|record one",
        "poke|" + ok(),
        "execute|" + ok(),
        "advise|" + ok(),
        "advised|record two|" + ok() + "|record two",
        "refused|" + refused(),
        "done",
    };
    EXPECT_EQ(readLines(output), expected);
    std::filesystem::remove(output);

    // The second Request (index 5) is the client asking again after the advice; the third (index
    // 6) is for the item "Refused", recorded by serve before it returned 0.
    const std::vector<TransactionKind> kinds{
        TransactionKind::Connect,     TransactionKind::Request, TransactionKind::Poke,
        TransactionKind::Execute,     TransactionKind::AdviseStart, TransactionKind::Request,
        TransactionKind::Request,     TransactionKind::Disconnect,
    };
    // A fatal check, because the loop and the lines after it index `seen` up to 7.
    ASSERT_EQ(seen.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(seen[i].kind, kinds[i]) << i;
        EXPECT_EQ(seen[i].conversation, seen[0].conversation) << i;
        EXPECT_EQ(seen[i].topic, "TW Comms") << i;
    }
    EXPECT_EQ(seen[2].item, "Knob");
    EXPECT_EQ(seen[2].data, "hello");
    EXPECT_EQ(seen[3].data, "go");
    EXPECT_EQ(seen[6].item, "Refused");
}

TEST_F(DdeServerHere, ClientThatIsKilledIsReportedAsDisconnected)
{
    peer = process::launch(kPeer, {"hold", service});
    ASSERT_TRUE(peer.ok()) << peer.error;
    ASSERT_TRUE(serveUntil([&] { return saw(TransactionKind::Connect); }));

    // The killed process cannot take its leave, so the Disconnect awaited here has to come from
    // this side noticing the loss.
    process::terminate(peer.handle);
    ASSERT_TRUE(serveUntil([&] { return saw(TransactionKind::Disconnect); }));
    EXPECT_EQ(seen.back().conversation, seen.front().conversation);
}

TEST_F(DdeServerHere, ServiceIsRegisteredOnceWhateverTheLetterCase)
{
    std::string upper = service;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(dde::registerServer(upper, [](const dde::Transaction&, std::string&) { return 1; }),
              Status::AlreadyRegistered);
    // The name in capitals must reach the handler registered in SetUp, which accepts a connect on
    // this topic.
    const dde::Connection connection = dde::connect(upper, "TW Comms");
    EXPECT_EQ(connection.status, Status::Ok);
    dde::disconnect(connection.conversation);
}

// The server runs in the peer; this side is the client.
class DdeServerInPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureEventLoop();
        peer = process::launch(kPeer, {"server", service});
        ASSERT_TRUE(peer.ok()) << peer.error;
        // The peer needs time to start and register, so connecting is retried until it succeeds.
        // The callback stores how the link ended in `closed`, which the tests and TearDown wait
        // on.
        ASSERT_TRUE(serveUntil([&] {
            const dde::Connection attempt = dde::connect(service, "Topic", [this](dde::LinkEnd how) { closed = how; });
            conversation = attempt.conversation;
            return attempt.status == Status::Ok;
        }));
    }
    // Told to quit, the peer unregisters and leaves no socket file behind.
    // The link's close is told before the test ends: told later, it would
    // reach a test that is gone.
    void TearDown() override
    {
        // Tests that end the link themselves arrive here unconnected and skip the command.
        if (dde::connected(conversation))
            dde::execute(conversation, "quit");
        // The result is ignored: if ten seconds pass, terminate below still ends the peer.
        serveUntil([&] { return closed.has_value() && !process::isRunning(peer.handle); });
        process::terminate(peer.handle);
    }

    std::string service = uniqueService("Server There");
    process::Launch peer;
    dde::Conversation conversation = 0;
    // Empty while the link is open, then the end that the close callback reported.
    std::optional<dde::LinkEnd> closed;
};

TEST_F(DdeServerInPeer, RequestPokeAndAdviseReachTheOtherProcess)
{
    EXPECT_EQ(dde::request(conversation, "Knob").data, "first");
    // The length 7 is given because the text holds a zero byte: built from the literal alone, the
    // string would stop after "sec". The request that follows must return all seven bytes.
    EXPECT_EQ(dde::poke(conversation, "Knob", std::string("sec\0nd\xE9", 7)), Status::Ok);
    EXPECT_EQ(dde::request(conversation, "Knob").data, std::string("sec\0nd\xE9", 7));

    std::vector<std::string> notices;
    ASSERT_EQ(dde::startAdvise(conversation, "Knob",
                               [&](const std::string& item, const std::string& data) {
                                   // The callback makes a request of its own on the same
                                   // conversation, so this also checks that a call works from
                                   // inside a notice. One advice therefore adds two entries:
                                   // "Knob=v+" from the notice and "v+" from the request.
                                   notices.push_back(item + "=" + data);
                                   notices.push_back(dde::request(conversation, item).data);
                               }),
              Status::Ok);
    EXPECT_EQ(dde::poke(conversation, "Knob", "v"), Status::Ok);
    EXPECT_EQ(dde::execute(conversation, "advise"), Status::Ok);
    ASSERT_TRUE(serveUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices, (std::vector<std::string>{"Knob=v+", "v+"}));

    EXPECT_EQ(dde::stopAdvise(conversation, "Knob"), Status::Ok);
    EXPECT_EQ(dde::execute(conversation, "advise"), Status::Ok);
    // Events are served for 0.2 seconds so that a notice sent in spite of stopAdvise would have
    // time to arrive and raise the count above 2.
    events::delayServing(0.2);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(DdeServerInPeer, RefusalsAndTimeOutsComeBackAsStatuses)
{
    // A refusal does not end the conversation: the requests further down use the same one and
    // still get answers.
    EXPECT_EQ(dde::request(conversation, "Other").status, Status::Refused);
    EXPECT_EQ(dde::poke(conversation, "Other", "x"), Status::Refused);
    EXPECT_EQ(dde::connect(service, "Wrong Topic").status, Status::Refused);
    // The name is held by the other process, so registration has to notice servers outside this
    // one.
    EXPECT_EQ(dde::registerServer(service, [](const dde::Transaction&, std::string&) { return 1; }),
              Status::AlreadyRegistered);

    // The server answers after the time-out; its late answer must not be
    // taken for the answer to the next request.
    EXPECT_EQ(dde::request(conversation, "Slow", std::chrono::milliseconds(200)).status, Status::TimedOut);
    // "first" is the value "Knob" starts with; a late reply to "Slow" taken by mistake would show
    // here.
    const dde::Reply next = dde::request(conversation, "Knob");
    EXPECT_EQ(next.status, Status::Ok);
    EXPECT_EQ(next.data, "first");
}

TEST_F(DdeServerInPeer, LinkClosesWhenTheServerUnregisters)
{
    dde::execute(conversation, "quit");
    ASSERT_TRUE(serveUntil([&] { return closed.has_value(); }));
    // An orderly unregister is told apart from a killed server, which the next test expects as
    // PeerGone.
    EXPECT_EQ(closed, dde::LinkEnd::ByServer);
    EXPECT_FALSE(dde::connected(conversation));
    EXPECT_EQ(dde::request(conversation, "Knob").status, Status::NotConnected);
    // Connecting is tried only after the peer has exited, so NoServer cannot be confused with a
    // server still shutting down.
    ASSERT_TRUE(serveUntil([&] { return !process::isRunning(peer.handle); }));
    EXPECT_EQ(dde::connect(service, "Topic").status, Status::NoServer);
}

TEST_F(DdeServerInPeer, LinkOfAServerKilledTellsThePeerIsGone)
{
    // Terminated without the "quit" command, the peer gets no request to unregister, and the link
    // must report the loss itself.
    process::terminate(peer.handle);
    ASSERT_TRUE(serveUntil([&] { return closed.has_value(); }));
    EXPECT_EQ(closed, dde::LinkEnd::PeerGone);
    EXPECT_FALSE(dde::connected(conversation));
}

TEST(Dde, CallsWithoutAServerFailCleanly)
{
    ensureEventLoop();
    // An unknown name gives NoServer, while an empty one or one of 200 characters is rejected as
    // BadName.
    EXPECT_EQ(dde::connect(uniqueService("Nobody"), "TW Comms").status, Status::NoServer);
    EXPECT_EQ(dde::connect("", "TW Comms").status, Status::BadName);
    EXPECT_EQ(dde::connect(std::string(200, 'x'), "TW Comms").status, Status::BadName);
    // 9999 stands for a conversation that was never opened.
    EXPECT_EQ(dde::request(9999, "Knob").status, Status::NotConnected);
    EXPECT_EQ(dde::disconnect(9999), Status::NotConnected);
    EXPECT_EQ(dde::adviseDataReady(9999, "Knob", "x"), Status::NotConnected);
    EXPECT_EQ(dde::unregisterServer(uniqueService("Nobody")), Status::NotConnected);
}

// The program serves and asks itself in one process when a test plays the
// companion; the name also holds bytes a file name cannot.
TEST(Dde, ClientAndServerShareOneProcess)
{
    ensureEventLoop();
    // The leading "../" would climb out of a folder if the name were used as a path unchanged.
    const std::string service = "../" + uniqueService("Same\xE9 Process");
    ASSERT_EQ(dde::registerServer(service,
                                  [](const dde::Transaction& t, std::string& reply) {
                                      // Echoing the item shows that the reply was made by this
                                      // callback, in this process, before request returned.
                                      reply = "here:" + t.item;
                                      return 1;
                                  }),
              Status::Ok);
    const dde::Connection connection = dde::connect(service, "t");
    ASSERT_EQ(connection.status, Status::Ok);
    EXPECT_EQ(dde::request(connection.conversation, "Knob").data, "here:Knob");
    EXPECT_EQ(dde::disconnect(connection.conversation), Status::Ok);
    // A closed conversation is forgotten, so closing it again reports NotConnected.
    EXPECT_EQ(dde::disconnect(connection.conversation), Status::NotConnected);
    EXPECT_EQ(dde::unregisterServer(service), Status::Ok);
}

}  // namespace
