// DDE: a local message layer between programs of the same user. A server
// registers a service name; a client opens a conversation with a service on
// a topic and then requests, pokes, executes and holds advise links on
// items. Service, topic and item names and all data are byte strings
// (Windows-1252), copied on each side: every program owns its own buffers.
//
// Each service listens on a Unix socket in a folder private to the user;
// only peers of the same user are served. Service names are matched without
// regard to letter case, as DDE does; topics and items are passed as they
// are and the server callback decides how to compare them.
//
// The server callback runs on the event loop (events.h). A client call that
// waits for its answer serves events meanwhile and gives up after its
// time-out.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dde_format.h"

namespace dde {

enum class Status {
    Ok,
    NoServer,           // nobody serves the service
    Refused,            // the server callback returned 0
    TimedOut,           // no answer within the time-out
    NotConnected,       // unknown conversation, or its link has closed
    AlreadyRegistered,  // the service is served already (here or elsewhere)
    BadName,            // empty service name, or too long for a socket path
    NoEventLoop,        // the application object does not exist yet
    Failed,             // the socket folder or socket could not be set up
};
const char* describe(Status status);

// A conversation handle, > 0. Server and client handles are distinct.
using Conversation = int;

// ---- server ----

enum class TransactionKind {
    Connect,
    Disconnect,
    Poke,
    Request,
    AdviseStart,
    AdviseStop,
    Execute,
};

struct Transaction {
    TransactionKind kind = TransactionKind::Connect;
    Conversation conversation = 0;
    std::string topic;  // the conversation's topic
    std::string item;   // poke, request, advise start and stop
    int format = kTextFormat;
    std::string data;  // poke: the data; execute: the command
};

// Returns 1 to accept the transaction and 0 to refuse it. For an accepted
// request, `reply` holds the data sent back. A client that drops its link
// without a word is reported as a disconnect.
using ServerCallback = std::function<int(const Transaction& transaction, std::string& reply)>;

Status registerServer(const std::string& service, ServerCallback callback);
// Ends every conversation of the service (its clients see their link
// close, ended by the server) and stops serving it.
Status unregisterServer(const std::string& service);

// Tells one conversation that the data of `item` is ready, with that data.
Status adviseDataReady(Conversation conversation, const std::string& item, const std::string& data,
                       int format = kTextFormat);
// Tells every conversation of the service on `topic` that holds an advise
// link on `item`. Returns the number of conversations told.
int advise(const std::string& service, const std::string& topic, const std::string& item,
           const std::string& data, int format = kTextFormat);

// Serves `bytes` as all that one peer of the registered `service` sent,
// without a socket (for fuzzing the server's side): its frames in turn, as
// from a socket, until a frame is broken or has no place coming from a
// client; then the peer is gone. The answers go nowhere.
Status servePeer(const std::string& service, std::string_view bytes);

// ---- client ----

using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kDefaultTimeout{5000};

// Called when the server announces new data of an advised item.
using DataReadyCallback = std::function<void(const std::string& item, const std::string& data)>;
// How a link ended: the server ended it (it stopped serving the service),
// or the server's program went away without a word (it ended or was killed).
enum class LinkEnd { ByServer, PeerGone };
// Called when the link closes from the server's side.
using ClosedCallback = std::function<void(LinkEnd how)>;

struct Connection {
    Status status = Status::NotConnected;
    Conversation conversation = 0;
};
Connection connect(const std::string& service, const std::string& topic, ClosedCallback closed = {},
                   Timeout timeout = kDefaultTimeout);

struct Reply {
    Status status = Status::NotConnected;
    std::string data;
};
Reply request(Conversation conversation, const std::string& item, Timeout timeout = kDefaultTimeout,
              int format = kTextFormat);
Status poke(Conversation conversation, const std::string& item, const std::string& data,
            Timeout timeout = kDefaultTimeout, int format = kTextFormat);
Status execute(Conversation conversation, const std::string& command, Timeout timeout = kDefaultTimeout);
Status startAdvise(Conversation conversation, const std::string& item, DataReadyCallback dataReady,
                   Timeout timeout = kDefaultTimeout, int format = kTextFormat);
Status stopAdvise(Conversation conversation, const std::string& item, Timeout timeout = kDefaultTimeout,
                  int format = kTextFormat);
// Ends the conversation; harmless on a handle that is already closed.
Status disconnect(Conversation conversation);
bool connected(Conversation conversation);

// Every service unregistered and every conversation ended. Conversation
// handles already given are not given again.
void resetDde();

}  // namespace dde
