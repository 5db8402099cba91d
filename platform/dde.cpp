/*
 * Carries DDE-style conversations between programs of one user over local sockets, one socket file
 * per service. A server passes incoming frames through serveLink to the service's callback and
 * replies with the client's sequence number; a client sends through transact and serves events
 * until that number is answered, the link closes or time runs out. Notices are queued as they
 * arrive and reach their callbacks from a timer. Services and clients sit in two static tables
 * without locks, and callbacks may re-enter this code, so links are shared pointers with flags
 * that mark them closed.
 */
#include "platform/dde.h"
#include "platform/dde_wire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace dde {

// The switch has no default, so a compiler can warn when a new status lacks a text; the last
// return serves a value outside the enumeration.
const char* describe(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::NoServer: return "no server answers for that service";
    case Status::Refused: return "the server refused the transaction";
    case Status::TimedOut: return "the server did not answer in time";
    case Status::NotConnected: return "the conversation is not connected";
    case Status::AlreadyRegistered: return "the service is already registered";
    case Status::BadName: return "the service name is empty or too long";
    case Status::NoEventLoop: return "the event loop has not been set up";
    case Status::Failed: return "the DDE socket could not be set up";
    }
    return "unknown DDE status";
}

namespace {

using wire::Frame;
using wire::Message;
using wire::MessageKind;
using wire::takeFrame;

void send(QLocalSocket* socket, const Message& message)
{
    // A message for a missing or unconnected socket is dropped without telling the caller. A
    // transaction sent that way ends in transact, by the closed link or the deadline.
    if (socket == nullptr || socket->state() != QLocalSocket::ConnectedState)
        return;
    const std::string frame = wire::encode(message);
    socket->write(frame.data(), static_cast<qint64>(frame.size()));
    // Pushes the bytes out now rather than at a later turn of the event loop. closeService depends
    // on it: it aborts the socket right after its goodbye, and an abort discards what is still
    // buffered.
    socket->flush();
}

void absorbInput(QLocalSocket* socket, std::string& inbox)
{
    // A link made by servePeer has no socket; its inbox was filled beforehand and stays as it is.
    if (socket == nullptr)
        return;
    const QByteArray bytes = socket->readAll();
    inbox.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// ---- socket folder and names ----

bool isPrivateFolder(const std::string& folder)
{
    struct stat info{};
    // lstat does not follow a symbolic link, so a link standing at this path fails the directory
    // test instead of passing for the folder it points to.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // Group and other bits must be clear: 0750 & 077 gives 050, so that folder is narrowed to
    // 0700, and refused if chmod fails.
    if ((info.st_mode & 077) == 0)
        return true;
    return chmod(folder.c_str(), 0700) == 0;
}

// The folder holding one socket per service: private to the user, or
// nothing when it cannot be made so.
std::optional<std::string> socketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info{};
    std::string folder;
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        folder = std::string(runtime) + "/morvetin-dde";
    else
        folder = "/tmp/morvetin-dde-" + std::to_string(geteuid());
    // An existing folder is accepted here, because isPrivateFolder then checks what stands at the
    // path, whether this call made it or not.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

// Service names match without regard to ASCII letter case. Bytes other
// than letters, digits, '-' and '_' are written as %XX, so no name can
// reach outside the folder.
std::string socketFileName(const std::string& service)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : service) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z'))
            name.push_back(static_cast<char>(byte - 'A' + 'a'));
        else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_')
            name.push_back(c);
        else {
            // The percent sign is escaped too, so two names share a file only when they differ in
            // letter case alone: "My App" becomes "my%20app" and ".." becomes "%2E%2E".
            name.push_back('%');
            name.push_back(hex[byte >> 4]);
            name.push_back(hex[byte & 0x0F]);
        }
    }
    return name;
}

struct SocketPath {
    Status status = Status::Ok;
    QString path;
};

SocketPath socketPath(const std::string& service)
{
    if (QCoreApplication::instance() == nullptr)
        return {Status::NoEventLoop, {}};
    if (service.empty())
        return {Status::BadName, {}};
    const auto folder = socketFolder();
    if (!folder)
        return {Status::Failed, {}};
    const std::string path = *folder + "/" + socketFileName(service);
    // sun_path must also hold the terminating zero: with its 108 bytes on Linux the path may have
    // 107. An escaped byte takes three, so a name with many of them reaches the limit sooner.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        return {Status::BadName, {}};
    return {Status::Ok, QFile::decodeName(QByteArray::fromStdString(path))};
}

// Takes the user from the kernel's record of the connection, not from anything the peer sends.
// Both sides ask it, the server in adoptLink and the client in connect; a failed query counts as
// another user.
bool peerIsSameUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

// Server and client links draw from one counter, so a number names one link in the process. The
// first is 1, as 0 means no conversation, and a number used up by a refused connect does not come
// back.
int nextConversation()
{
    static int next = 0;
    return ++next;
}

// ---- server ----

// One client's socket on a service.
struct ServerLink {
    QPointer<QLocalSocket> socket;
    Conversation conversation = 0;  // 0 until a connect is accepted
    std::string topic;
    std::set<std::string> advised;
    std::string inbox;
    bool busy = false;    // serving its frames; the callback may pump events
    bool closed = false;  // the socket went away while busy
};

// Held by shared pointers because a callback may unregister its own service: serveLink, still on
// the stack, keeps the object, sees registered false and stops.
struct Service {
    ServerCallback callback;
    QLocalServer* listener = nullptr;
    std::vector<std::shared_ptr<ServerLink>> links;
    bool registered = true;
};

// Keyed by the result of socketFileName, so each lookup must fold the name the same way: "Demo"
// and "DEMO" are both found under "demo".
std::map<std::string, std::shared_ptr<Service>>& services()
{
    static std::map<std::string, std::shared_ptr<Service>> table;
    return table;
}

// Topic and conversation come from the link, as fixed when the connect was accepted; the message's
// name is the item here.
Transaction transactionFor(const ServerLink& link, TransactionKind kind, const Message& message)
{
    Transaction transaction;
    transaction.kind = kind;
    transaction.conversation = link.conversation;
    transaction.topic = link.topic;
    transaction.format = static_cast<int>(message.format);
    transaction.item = message.name;
    transaction.data = message.data;
    return transaction;
}

// Copies the request's sequence number, by which the client pairs the reply with the transaction
// that waits for it.
void answer(ServerLink& link, const Message& message, bool accepted, const std::string& data = {})
{
    Message reply;
    reply.kind = MessageKind::Reply;
    reply.sequence = message.sequence;
    reply.accepted = accepted;
    reply.format = message.format;
    reply.data = data;
    send(link.socket, reply);
}

void serveConnect(Service& service, ServerLink& link, const Message& message)
{
    // A socket carries one conversation at a time. A second connect is refused and leaves the
    // first as it was.
    if (link.conversation != 0) {
        answer(link, message, false);
        return;
    }
    Transaction transaction;
    transaction.kind = TransactionKind::Connect;
    transaction.conversation = nextConversation();
    transaction.topic = message.name;
    std::string unused;
    const bool accepted = service.callback(transaction, unused) != 0;
    // The link takes its number only after the callback accepts, so adviseDataReady cannot reach
    // the new conversation from inside that callback. If the callback unregistered the service,
    // the link stays without a conversation.
    if (accepted && service.registered) {
        link.conversation = transaction.conversation;
        link.topic = message.name;
    }
    answer(link, message, accepted);
}

void serveDisconnect(Service& service, ServerLink& link, const Message& message)
{
    // Built before the link is cleared, since it copies the conversation number. Clearing comes
    // before the callback, so finishLink finds 0 when the socket goes and does not report the same
    // end twice.
    Transaction transaction = transactionFor(link, TransactionKind::Disconnect, message);
    link.conversation = 0;
    link.advised.clear();
    std::string unused;
    service.callback(transaction, unused);
}

// serveMessage routes just five kinds to serveTransaction, so the default stands for AdviseStop.
TransactionKind transactionKind(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Request: return TransactionKind::Request;
    case MessageKind::Poke: return TransactionKind::Poke;
    case MessageKind::Execute: return TransactionKind::Execute;
    case MessageKind::AdviseStart: return TransactionKind::AdviseStart;
    default: return TransactionKind::AdviseStop;
    }
}

void serveTransaction(Service& service, ServerLink& link, const Message& message)
{
    if (link.conversation == 0) {
        answer(link, message, false);
        return;
    }
    const TransactionKind kind = transactionKind(message.kind);
    std::string reply;
    const bool accepted = service.callback(transactionFor(link, kind, message), reply) != 0;
    // The set changes only once the callback has agreed, so an advise() made inside the
    // AdviseStart callback does not yet reach this client for a newly started item.
    if (accepted && kind == TransactionKind::AdviseStart)
        link.advised.insert(message.name);
    if (accepted && kind == TransactionKind::AdviseStop)
        link.advised.erase(message.name);
    // Only an accepted Request returns data; what the callback writes for another kind, or before
    // refusing, is left out.
    answer(link, message, accepted, kind == TransactionKind::Request && accepted ? reply : std::string());
}

// False when the message has no place coming from a client.
bool serveMessage(Service& service, ServerLink& link, const Message& message)
{
    switch (message.kind) {
    case MessageKind::Connect: serveConnect(service, link, message); return true;
    case MessageKind::Disconnect: serveDisconnect(service, link, message); return true;
    case MessageKind::Request:
    case MessageKind::Poke:
    case MessageKind::Execute:
    case MessageKind::AdviseStart:
    case MessageKind::AdviseStop: serveTransaction(service, link, message); return true;
    case MessageKind::Reply:
    case MessageKind::DataReady: return false;
    }
    return false;
}

// The client went away: a conversation it did not end is reported as a
// disconnect.
void finishLink(const std::shared_ptr<Service>& service, const std::shared_ptr<ServerLink>& link)
{
    // The link argument must be the caller's own pointer, not a reference into this list, as the
    // erase destroys the element.
    auto& links = service->links;
    std::erase(links, link);
    if (link->socket)
        link->socket->deleteLater();
    if (!service->registered || link->conversation == 0)
        return;
    Transaction transaction;
    transaction.kind = TransactionKind::Disconnect;
    transaction.conversation = link->conversation;
    transaction.topic = link->topic;
    link->conversation = 0;
    std::string unused;
    service->callback(transaction, unused);
}

// While serveLink is at work further up the stack, the link is only marked. serveLink calls
// finishLink itself once the callback has returned, so the link is not taken apart under it.
void linkClosed(const std::shared_ptr<Service>& service, const std::shared_ptr<ServerLink>& link)
{
    link->closed = true;
    if (!link->busy)
        finishLink(service, link);
}

// Serves the link's frames one after another. A callback that pumps events
// does not serve the same link again meanwhile: what arrives waits its turn.
void serveLink(const std::shared_ptr<Service>& service, const std::shared_ptr<ServerLink>& link)
{
    if (link->busy || link->closed)
        return;
    link->busy = true;
    Message message;
    while (!link->closed && service->registered) {
        // Read on every round: while a callback pumps events, readyRead stops at the busy check
        // above, so bytes that came meanwhile are picked up here.
        absorbInput(link->socket, link->inbox);
        const Frame frame = takeFrame(link->inbox, message);
        if (frame == Frame::Incomplete)
            break;
        // The abort emits disconnected at once. With busy still set, linkClosed merely marks the
        // link, and the finishLink below does the rest. A link without a socket just stops.
        if (frame == Frame::Broken || !serveMessage(*service, *link, message)) {
            if (link->socket)
                link->socket->abort();
            break;
        }
    }
    link->busy = false;
    if (link->closed)
        finishLink(service, link);
}

void adoptLink(const std::shared_ptr<Service>& service, QLocalSocket* socket)
{
    if (!peerIsSameUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto link = std::make_shared<ServerLink>();
    link->socket = socket;
    service->links.push_back(link);
    // Weak, so that a socket awaiting deletion does not keep its service or link alive through
    // these handlers.
    const std::weak_ptr<Service> weakService = service;
    const std::weak_ptr<ServerLink> weakLink = link;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [weakService, weakLink] {
        const auto service = weakService.lock();
        const auto link = weakLink.lock();
        if (service && link)
            serveLink(service, link);
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [weakService, weakLink] {
        const auto service = weakService.lock();
        const auto link = weakLink.lock();
        if (service && link && !link->closed)
            linkClosed(service, link);
    });
    // Bytes that arrived before readyRead was connected may bring no further signal, so they are
    // served now.
    if (socket->bytesAvailable() > 0)
        serveLink(service, link);
}

// Some other program serves the service when its socket answers.
bool socketAnswers(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool answers = probe.waitForConnected(1000);
    // The probe leaves without a connect message. A server running this code finds conversation 0
    // on that link and tells its callback nothing.
    probe.abort();
    return answers;
}

Status listen(const std::shared_ptr<Service>& service, const QString& path)
{
    // The probe must come before removeServer, which would otherwise delete the socket file of a
    // running server. When nobody answers, the file is a leftover that would make listening fail
    // because the address is in use.
    if (socketAnswers(path))
        return Status::AlreadyRegistered;
    QLocalServer::removeServer(path);
    auto* listener = new QLocalServer;
    // Has to be set before listen, which creates the socket file with these permissions.
    listener->setSocketOptions(QLocalServer::UserAccessOption);
    if (!listener->listen(path)) {
        delete listener;
        return Status::Failed;
    }
    service->listener = listener;
    const std::weak_ptr<Service> weakService = service;
    QObject::connect(listener, &QLocalServer::newConnection, listener, [weakService, listener] {
        while (QLocalSocket* socket = listener->nextPendingConnection()) {
            if (const auto service = weakService.lock())
                adoptLink(service, socket);
            else
                socket->abort();
        }
    });
    return Status::Ok;
}

// The pointer is borrowed from the service's list and lasts only while the link stays there, so it
// must not be kept across anything that serves events.
ServerLink* findServerLink(Conversation conversation)
{
    for (const auto& [name, service] : services())
        for (const auto& link : service->links)
            if (link->conversation == conversation && !link->closed)
                return link.get();
    return nullptr;
}

Message dataReadyMessage(const std::string& item, const std::string& data, int format)
{
    Message message;
    message.kind = MessageKind::DataReady;
    message.format = static_cast<std::uint32_t>(format);
    message.name = item;
    message.data = data;
    return message;
}

// ---- client ----

struct ClientLink {
    Conversation conversation = 0;
    QPointer<QLocalSocket> socket;
    std::string inbox;
    std::uint32_t nextSequence = 0;
    // Sequences whose transact call is still waiting. readClient drops a reply with another
    // number, such as one that comes after its timeout.
    std::set<std::uint32_t> awaited;
    std::map<std::uint32_t, Message> replies;
    std::map<std::string, DataReadyCallback> advised;
    std::deque<Message> notices;
    ClosedCallback closed;
    // Goes false once and stays so; a later connect makes a new link.
    bool open = true;
    bool endedByServer = false;  // the server said goodbye before the link closed
    bool closeNoticePending = false;
    bool dispatchScheduled = false;
    // Loops on the stack of waitForInput, more than one when a callback starts a transaction
    // during another's wait. Each is taken out before it goes out of scope.
    std::vector<QEventLoop*> waiting;
};

std::map<Conversation, std::shared_ptr<ClientLink>>& clients()
{
    static std::map<Conversation, std::shared_ptr<ClientLink>> table;
    return table;
}

std::shared_ptr<ClientLink> findClient(Conversation conversation)
{
    const auto found = clients().find(conversation);
    if (found == clients().end() || !found->second->open)
        return nullptr;
    return found->second;
}

// Wakes them all, since a reply may be for any of them; each transact looks for its own sequence
// and waits again if it is missing. An outer loop returns only after those nested in it.
void wakeWaiters(ClientLink& link)
{
    for (QEventLoop* loop : link.waiting)
        loop->quit();
}

// Notices reach the program's callbacks from the event loop, never from
// inside the socket's own signal, so a callback may make requests on the
// same conversation.
void dispatchNotices(const std::shared_ptr<ClientLink>& link)
{
    // Cleared first, so that a notice arriving while a callback pumps events can schedule another
    // dispatch.
    link->dispatchScheduled = false;
    // A callback may disconnect the conversation; the notices still queued are then not delivered.
    while (link->open && !link->notices.empty()) {
        const Message notice = std::move(link->notices.front());
        link->notices.pop_front();
        const auto found = link->advised.find(notice.name);
        if (found == link->advised.end())
            continue;
        // A copy, since the callback may call stopAdvise, which erases the original while it runs.
        const DataReadyCallback callback = found->second;
        callback(notice.name, notice.data);
    }
    if (link->closeNoticePending) {
        link->closeNoticePending = false;
        const ClosedCallback callback = link->closed;
        if (callback)
            callback(link->endedByServer ? LinkEnd::ByServer : LinkEnd::PeerGone);
    }
}

void scheduleDispatch(const std::shared_ptr<ClientLink>& link)
{
    // One pending timer handles whatever has queued by the time it fires. It holds the link, so a
    // close notice still goes out after closeClient has taken the link from the table.
    if (link->dispatchScheduled)
        return;
    link->dispatchScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [link] { dispatchNotices(link); });
}

// Ends the link without a notice to its closed callback; clientDropped adds that. The socket is
// deleted later because this can run inside one of its own signals. A waiting transaction wakes,
// finds the link closed and returns NotConnected, unless its reply is already there.
void closeClient(const std::shared_ptr<ClientLink>& link)
{
    link->open = false;
    clients().erase(link->conversation);
    if (link->socket)
        link->socket->deleteLater();
    wakeWaiters(*link);
}

// The server ended the link.
void clientDropped(const std::shared_ptr<ClientLink>& link)
{
    // disconnect closes the link before its socket reports the same end, which then stops here, so
    // a program's own disconnect brings no closed notice.
    if (!link->open)
        return;
    closeClient(link);
    link->closeNoticePending = true;
    scheduleDispatch(link);
}

void readClient(const std::shared_ptr<ClientLink>& link)
{
    absorbInput(link->socket, link->inbox);
    Message message;
    Frame frame;
    // Takes each whole frame in turn; a partial one stays in the inbox until more bytes come.
    while ((frame = takeFrame(link->inbox, message)) == Frame::Complete) {
        if (message.kind == MessageKind::Reply && link->awaited.count(message.sequence) != 0)
            link->replies[message.sequence] = std::move(message);
        else if (message.kind == MessageKind::DataReady)
            link->notices.push_back(std::move(message));
        else if (message.kind == MessageKind::Disconnect)
            link->endedByServer = true;
    }
    if (frame == Frame::Broken && link->socket)
        link->socket->abort();
    if (!link->notices.empty())
        scheduleDispatch(link);
    wakeWaiters(*link);
}

// Returns on input, a close or the deadline without saying which; transact finds out. User input
// is held back meanwhile, so a click cannot start something else in the middle of a transaction.
void waitForInput(ClientLink& link, const QDeadlineTimer& deadline)
{
    QEventLoop loop;
    link.waiting.push_back(&loop);
    QTimer::singleShot(static_cast<int>(deadline.remainingTime()), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::erase(link.waiting, &loop);
}

struct Answer {
    Status status = Status::NotConnected;
    Message reply;
};

// Sends one transaction and waits for its answer, serving events meanwhile.
Answer transact(const std::shared_ptr<ClientLink>& link, Message message, Timeout timeout)
{
    message.sequence = ++link->nextSequence;
    const std::uint32_t sequence = message.sequence;
    // Entered before sending, because readClient keeps only replies that are awaited.
    link->awaited.insert(sequence);
    send(link->socket, message);
    const QDeadlineTimer deadline(timeout.count());
    Answer answer;
    while (true) {
        // Replies are looked up before the open and deadline checks, so an answer that came
        // together with the close or the timeout still counts.
        const auto found = link->replies.find(sequence);
        if (found != link->replies.end()) {
            answer.reply = std::move(found->second);
            link->replies.erase(found);
            answer.status = answer.reply.accepted ? Status::Ok : Status::Refused;
            break;
        }
        if (!link->open) {
            answer.status = Status::NotConnected;
            break;
        }
        if (deadline.hasExpired()) {
            answer.status = Status::TimedOut;
            break;
        }
        waitForInput(*link, deadline);
        // Runs after a timeout too, which gives bytes already received a last chance before the
        // deadline is checked.
        if (link->open)
            readClient(link);
    }
    link->awaited.erase(sequence);
    return answer;
}

Message transactionMessage(MessageKind kind, const std::string& name, int format, const std::string& data = {})
{
    Message message;
    message.kind = kind;
    message.name = name;
    message.format = static_cast<std::uint32_t>(format);
    message.data = data;
    return message;
}

// For transactions whose reply matters only as accepted or refused; any data in it is dropped.
Status simpleTransaction(Conversation conversation, const Message& message, Timeout timeout)
{
    const auto link = findClient(conversation);
    if (!link)
        return Status::NotConnected;
    return transact(link, message, timeout).status;
}

std::shared_ptr<ClientLink> openClient(QLocalSocket* socket, ClosedCallback closed)
{
    auto link = std::make_shared<ClientLink>();
    // This number is not sent: the server numbers the conversation on its own. In a process that
    // serves itself, a first connect gets 1 here and 2 in serveConnect.
    link->conversation = nextConversation();
    link->socket = socket;
    link->closed = std::move(closed);
    clients()[link->conversation] = link;
    const std::weak_ptr<ClientLink> weakLink = link;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [weakLink] {
        if (const auto link = weakLink.lock(); link && link->open)
            readClient(link);
    });
    // What came just before the close (a goodbye) is read first.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [weakLink] {
        const auto link = weakLink.lock();
        if (!link)
            return;
        if (link->open)
            readClient(link);
        clientDropped(link);
    });
    return link;
}

}  // namespace

// ---- server ----

Status registerServer(const std::string& service, ServerCallback callback)
{
    const SocketPath where = socketPath(service);
    if (where.status != Status::Ok)
        return where.status;
    const std::string key = socketFileName(service);
    // Finds a service of this process without the probe that listen makes for other programs.
    if (services().count(key) != 0)
        return Status::AlreadyRegistered;
    auto entry = std::make_shared<Service>();
    entry->callback = std::move(callback);
    const Status status = listen(entry, where.path);
    if (status == Status::Ok)
        services()[key] = entry;
    return status;
}

namespace {

void closeService(std::map<std::string, std::shared_ptr<Service>>::iterator found)
{
    // Keeps the service alive once its table entry is gone. registered turns false before the
    // sockets are aborted, so finishLink removes the links without a Disconnect callback.
    const std::shared_ptr<Service> entry = found->second;
    services().erase(found);
    entry->registered = false;
    Message goodbye;
    goodbye.kind = MessageKind::Disconnect;
    // Walks a copy, because an abort reaches finishLink through the disconnected signal and erases
    // from entry->links.
    for (const auto& link : std::vector(entry->links)) {
        if (link->socket) {
            send(link->socket, goodbye);
            link->socket->abort();
        }
    }
    entry->listener->close();
    entry->listener->deleteLater();
}

}  // namespace

Status unregisterServer(const std::string& service)
{
    const auto found = services().find(socketFileName(service));
    if (found == services().end())
        return Status::NotConnected;
    closeService(found);
    return Status::Ok;
}

// Sends without checking that the conversation advised the item; the client side skips a notice it
// holds no callback for. Ok means the message was passed to send, not that it arrived.
Status adviseDataReady(Conversation conversation, const std::string& item, const std::string& data, int format)
{
    ServerLink* link = findServerLink(conversation);
    if (link == nullptr)
        return Status::NotConnected;
    send(link->socket, dataReadyMessage(item, data, format));
    return Status::Ok;
}

int advise(const std::string& service, const std::string& topic, const std::string& item, const std::string& data,
           int format)
{
    const auto found = services().find(socketFileName(service));
    if (found == services().end())
        return 0;
    int told = 0;
    for (const auto& link : found->second->links) {
        // Topic and item must match exactly, letter case included, unlike the service name. With
        // three conversations on the topic, two of them advised on the item, the result is 2.
        if (link->conversation == 0 || link->closed || link->topic != topic || link->advised.count(item) == 0)
            continue;
        send(link->socket, dataReadyMessage(item, data, format));
        ++told;
    }
    return told;
}

// Runs the bytes through the same path as a client's input but with no socket, so replies go
// nowhere. linkClosed then plays the client leaving: a conversation the bytes opened and did not
// end gets its Disconnect callback. Ok says that the service exists, not that the bytes were well
// formed.
Status servePeer(const std::string& service, std::string_view bytes)
{
    const auto found = services().find(socketFileName(service));
    if (found == services().end())
        return Status::NotConnected;
    const std::shared_ptr<Service> entry = found->second;
    auto link = std::make_shared<ServerLink>();
    link->inbox.assign(bytes);
    entry->links.push_back(link);
    serveLink(entry, link);
    linkClosed(entry, link);
    return Status::Ok;
}

// ---- client ----

Connection connect(const std::string& service, const std::string& topic, ClosedCallback closed, Timeout timeout)
{
    const SocketPath where = socketPath(service);
    if (where.status != Status::Ok)
        return {where.status, 0};
    auto* socket = new QLocalSocket;
    socket->connectToServer(where.path);
    // The timeout applies twice, here and in transact below: with 1000 ms the call may take about
    // 2000.
    if (!socket->waitForConnected(static_cast<int>(timeout.count()))) {
        delete socket;
        return {Status::NoServer, 0};
    }
    if (!peerIsSameUser(socket)) {
        delete socket;
        return {Status::Failed, 0};
    }
    // From here on the link sees to the socket's deletion; the failures above delete it directly.
    const auto link = openClient(socket, std::move(closed));
    // The wait serves events, so a service registered in this same process can accept the connect
    // meanwhile.
    const Answer answer = transact(link, transactionMessage(MessageKind::Connect, topic, kTextFormat), timeout);
    if (answer.status != Status::Ok) {
        // If the server dropped the link during the wait, clientDropped has closed it already.
        if (link->open)
            closeClient(link);
        return {answer.status, 0};
    }
    return {Status::Ok, link->conversation};
}

Reply request(Conversation conversation, const std::string& item, Timeout timeout, int format)
{
    const auto link = findClient(conversation);
    if (!link)
        return {Status::NotConnected, {}};
    Answer answer = transact(link, transactionMessage(MessageKind::Request, item, format), timeout);
    // The data is empty after a timeout or a lost link, and serveTransaction sends none with a
    // refusal.
    return {answer.status, std::move(answer.reply.data)};
}

Status poke(Conversation conversation, const std::string& item, const std::string& data, Timeout timeout,
            int format)
{
    return simpleTransaction(conversation, transactionMessage(MessageKind::Poke, item, format, data), timeout);
}

Status execute(Conversation conversation, const std::string& command, Timeout timeout)
{
    return simpleTransaction(conversation, transactionMessage(MessageKind::Execute, {}, kTextFormat, command),
                             timeout);
}

Status startAdvise(Conversation conversation, const std::string& item, DataReadyCallback dataReady, Timeout timeout,
                   int format)
{
    const auto link = findClient(conversation);
    if (!link)
        return Status::NotConnected;
    // Held from the start: a notice may follow the acceptance at once.
    link->advised[item] = std::move(dataReady);
    const Status status = transact(link, transactionMessage(MessageKind::AdviseStart, item, format), timeout).status;
    // After a timeout the server may still have accepted; with the callback gone, dispatchNotices
    // skips its notices.
    if (status != Status::Ok)
        link->advised.erase(item);
    return status;
}

Status stopAdvise(Conversation conversation, const std::string& item, Timeout timeout, int format)
{
    const auto link = findClient(conversation);
    if (!link)
        return Status::NotConnected;
    // Removed before the server is asked, so notices already queued or arriving during the wait
    // are skipped, whatever the answer.
    link->advised.erase(item);
    return transact(link, transactionMessage(MessageKind::AdviseStop, item, format), timeout).status;
}

Status disconnect(Conversation conversation)
{
    const auto link = findClient(conversation);
    if (!link)
        return Status::NotConnected;
    send(link->socket, transactionMessage(MessageKind::Disconnect, {}, kTextFormat));
    // closeClient only schedules the deletion, so this pointer still holds for
    // disconnectFromServer, which lets written bytes go out where an abort would discard them.
    QLocalSocket* socket = link->socket;
    closeClient(link);
    if (socket != nullptr)
        socket->disconnectFromServer();
    return Status::Ok;
}

bool connected(Conversation conversation)
{
    return findClient(conversation) != nullptr;
}

void resetDde()
{
    // closeService takes its entry out of the table, which is what ends this loop.
    while (!services().empty())
        closeService(services().begin());
    // disconnect leaves the table alone when it finds the link already closed; erasing the entry
    // here keeps the loop from running forever.
    while (!clients().empty())
        if (disconnect(clients().begin()->first) != Status::Ok)
            clients().erase(clients().begin());
}

}  // namespace dde
