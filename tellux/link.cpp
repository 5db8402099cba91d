/*
 * Keeps one DDE conversation for a control and turns its outcomes into error numbers. setMode
 * closes whatever is open and, for a mode other than none, connects with the stored topic and
 * starts advising unless the mode is manual. Data reaches the control through showText_, from
 * automatic updates or from request. A conversation_ of 0 means no link, and it changes together
 * with mode_. The callbacks handed to the DDE layer hold this object's address, so it must not be
 * moved or destroyed while linked.
 */
#include "tellux/link.h"

#include <cstring>

namespace {

int errorOf(dde::Status status)
{
    switch (status) {
    case dde::Status::Ok: return linkerror::none;
    case dde::Status::Refused: return linkerror::refused;
    case dde::Status::TimedOut: return linkerror::timedOut;
    case dde::Status::NotConnected: return linkerror::notOpen;
    // Any status not listed counts as no server, the one result that makes connectSequence offer
    // to start the program.
    default: return linkerror::noServer;
    }
}

// Text data ends at its NUL, as in a text box.
std::string textOf(const std::string& data) { return data.substr(0, std::strlen(data.c_str())); }

}  // namespace

std::string linkerror::describe(int error)
{
    switch (error) {
    case noServer: return "Can't open DDE channel";
    case refused: return "Foreign application won't perform DDE method or operation";
    case timedOut: return "Timeout while waiting for DDE response";
    case notOpen: return "DDE method invoked with no channel open";
    default: return "DDE error " + std::to_string(error);
    }
}

ClientLink::ClientLink(std::function<void(const std::string&)> showText) : showText_(std::move(showText)) {}

int ClientLink::setItem(const std::string& item)
{
    // The advise link is stopped under the old item name, so this must come before item_ changes.
    // Manual links have no advise link to move.
    if (conversation_ != 0 && mode_ != linkmode::manual) {
        dde::stopAdvise(conversation_, item_, waitLimit());
    }
    item_ = item;
    return conversation_ != 0 && mode_ != linkmode::manual ? startAdvise() : linkerror::none;
}

int ClientLink::setMode(int mode)
{
    close();
    return mode == linkmode::none ? linkerror::none : open(mode);
}

int ClientLink::open(int mode)
{
    // The first bar separates the two parts, so "App|Data|2" means application "App" and topic
    // "Data|2". A topic without a bar fails before any connection is tried.
    const std::size_t bar = topic_.find('|');
    if (bar == std::string::npos) {
        return linkerror::noServer;
    }
    const dde::Connection connection =
        dde::connect(topic_.substr(0, bar), topic_.substr(bar + 1), [this](dde::LinkEnd how) { closedByServer(how); }, waitLimit());
    if (connection.status != dde::Status::Ok) {
        return errorOf(connection.status);
    }
    // Both are set before advising starts: startAdvise needs the conversation, and its callback
    // looks at mode_ whenever data arrives.
    conversation_ = connection.conversation;
    mode_ = mode;
    if (mode == linkmode::manual) {
        return linkerror::none;
    }
    const int error = startAdvise();
    // A failed advise drops the whole conversation, so an error from open leaves the link fully
    // closed.
    if (error != linkerror::none) {
        close();
    }
    return error;
}

int ClientLink::startAdvise()
{
    const auto dataReady = [this](const std::string&, const std::string& data) {
        if (mode_ == linkmode::automatic) {
            showText_(textOf(data));
        } else if (onNotify) {
            // In notify mode the data that came along is ignored; the handler has to call request
            // to get it.
            onNotify();
        }
    };
    return errorOf(dde::startAdvise(conversation_, item_, dataReady, waitLimit()));
}

void ClientLink::close()
{
    if (conversation_ != 0) {
        dde::disconnect(conversation_);
    }
    conversation_ = 0;
    mode_ = linkmode::none;
}

void ClientLink::closedByServer(dde::LinkEnd how)
{
    // Cleared before onClose runs, so the handler finds the link down and a close from there does
    // not disconnect a conversation that has already ended.
    conversation_ = 0;
    mode_ = linkmode::none;
    if (onClose) {
        onClose(how);
    }
}

int ClientLink::request()
{
    if (conversation_ == 0) {
        return linkerror::notOpen;
    }
    const dde::Reply reply = dde::request(conversation_, item_, waitLimit());
    if (reply.status == dde::Status::Ok) {
        showText_(textOf(reply.data));
    }
    return errorOf(reply.status);
}

int ClientLink::poke(const std::string& data)
{
    return conversation_ == 0 ? linkerror::notOpen : errorOf(dde::poke(conversation_, item_, data, waitLimit()));
}

int ClientLink::execute(const std::string& command)
{
    return conversation_ == 0 ? linkerror::notOpen : errorOf(dde::execute(conversation_, command, waitLimit()));
}

// Converts tenths of a second to milliseconds: the default 50 gives 5000.
dde::Timeout ClientLink::waitLimit() const { return dde::Timeout(timeoutTenths_ * 100); }
