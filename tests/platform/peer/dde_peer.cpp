// The other process of the DDE tests.
//   dde_peer server <service>           serves topic "Topic" until told "quit"
//   dde_peer client <service> <file>    runs one conversation, writes what it saw
//   dde_peer hold <service>             connects and waits to be killed
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dde.h"
#include "platform/events.h"

namespace {

// Answers from inside the event loop: the callback returns 1 for a transaction it accepts and 0
// for one it refuses. The loop runs until the "quit" command, and its result becomes the exit
// code.
int serve(const std::string& service)
{
    // Static, so the callback reaches it without a capture; what a poke stores here is what the
    // next request for "Knob" returns.
    static std::string value = "first";
    const auto callback = [service](const dde::Transaction& t, std::string& reply) -> int {
        using Kind = dde::TransactionKind;
        if (t.topic != "Topic")
            return 0;
        if (t.kind == Kind::Request && t.item == "Knob") {
            reply = value;
            return 1;
        }
        // Sleeping in the callback holds the answer back for 1.5 seconds, so the asking side meets
        // a server that is slow but does answer.
        if (t.kind == Kind::Request && t.item == "Slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            reply = "late";
            return 1;
        }
        if (t.kind == Kind::Poke && t.item == "Knob") {
            value = t.data;
            return 1;
        }
        // The value changes before it is pushed, so a client that asks again on the update reads
        // the same text: "first" becomes "first+".
        if (t.kind == Kind::Execute && t.data == "advise") {
            value += "+";
            dde::advise(service, "Topic", "Knob", value);
            return 1;
        }
        if (t.kind == Kind::Execute && t.data == "quit") {
            dde::unregisterServer(service);
            events::quit();
            return 1;
        }
        // Unknown items are refused for requests and pokes, while other transactions, such as an
        // execute of "go", count as done.
        return t.kind == Kind::Request || t.kind == Kind::Poke ? 0 : 1;
    };
    if (dde::registerServer(service, callback) != dde::Status::Ok)
        return 2;
    return events::run();
}

// Each step writes one line of its name and outcome, parts divided by "|". A failed step does not
// end the run, so later lines show how calls behave after it. The last part happens in the update
// handler, and the loop keeps running until an update arrives.
int converse(const std::string& service, const std::string& path)
{
    static std::ofstream out(path);
    // Flushed line by line, so the file can be read while this process still runs and keeps its
    // lines if the process is killed.
    const auto note = [](const std::string& line) { out << line << '\n' << std::flush; };
    const auto status = [](dde::Status s) { return std::string(dde::describe(s)); };

    const dde::Connection connection = dde::connect(service, "TW Comms");
    note("connect|" + status(connection.status));
    const dde::Conversation c = connection.conversation;
    const dde::Reply first = dde::request(c, "Knob");
    note("request|" + status(first.status) + "|" + first.data);
    note("poke|" + status(dde::poke(c, "Knob", "hello")));
    note("execute|" + status(dde::execute(c, "go")));
    // Requests are made from inside the update handler on purpose: the conversation must stay
    // usable there. Disconnecting comes after them, and "done" is written before the loop is told
    // to end.
    const auto dataReady = [c, note, status](const std::string& item, const std::string& data) {
        const dde::Reply fresh = dde::request(c, item);
        note("advised|" + data + "|" + status(fresh.status) + "|" + fresh.data);
        note("refused|" + status(dde::request(c, "Refused").status));
        dde::disconnect(c);
        note("done");
        events::quit();
    };
    note("advise|" + status(dde::startAdvise(c, "Knob", dataReady)));
    return events::run();
}

// The conversation is never closed here, so when the process is killed the other side sees its
// partner vanish without a disconnect.
int hold(const std::string& service)
{
    if (dde::connect(service, "TW Comms").status != dde::Status::Ok)
        return 2;
    return events::run();
}

}  // namespace

// Exit code 1 means a command line that fits no mode, including a client without its output file;
// 2 means that the server could not register or the holder could not connect.
int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    events::init(argc, argv, true);
    const std::string mode = argv[1];
    const std::string service = argv[2];
    if (mode == "server")
        return serve(service);
    if (mode == "client" && argc > 3)
        return converse(service, argv[3]);
    if (mode == "hold")
        return hold(service);
    return 1;
}
