// The client end of a DDE link as tellux's forms put one on a text box or a
// label: a link topic "application|topic", a link item, a link mode (0 none,
// 1 automatic, 2 manual, 3 notify) and a response time-out in tenths of a
// second. Setting a mode other than 0 opens the conversation, and for the
// automatic and notify modes the advise link on the item; setting 0 ends
// it. Every operation answers with the form run-time's error number.
#pragma once

#include <functional>
#include <string>

#include "platform/dde.h"

namespace linkerror {
inline constexpr int none = 0;
inline constexpr int noServer = 282;   // no DDE server answered the connect
inline constexpr int refused = 285;    // the server would not do the operation
inline constexpr int timedOut = 286;   // no answer within the time-out
inline constexpr int notOpen = 293;    // the control holds no open link
std::string describe(int error);
}  // namespace linkerror

namespace linkmode {
inline constexpr int none = 0;
inline constexpr int automatic = 1;
inline constexpr int manual = 2;
inline constexpr int notify = 3;
}  // namespace linkmode

class ClientLink {
public:
    // `showText` puts data that arrives on the link into the control.
    explicit ClientLink(std::function<void(const std::string&)> showText);

    void setTopic(const std::string& topic) { topic_ = topic; }
    // Moves an open advise link to the new item.
    int setItem(const std::string& item);
    int setMode(int mode);
    int mode() const { return mode_; }
    void setTimeout(int tenths) { timeoutTenths_ = tenths; }
    int timeout() const { return timeoutTenths_; }

    // Asks for the item's data; it becomes the control's text.
    int request();
    int poke(const std::string& data);
    int execute(const std::string& command);

    // The server announced new data (notify mode) / ended the link, or
    // its program went away.
    std::function<void()> onNotify;
    std::function<void(dde::LinkEnd how)> onClose;

private:
    int open(int mode);
    void close();
    int startAdvise();
    dde::Timeout waitLimit() const;
    void closedByServer(dde::LinkEnd how);

    std::function<void(const std::string&)> showText_;
    std::string topic_;
    std::string item_;
    int mode_ = linkmode::none;
    int timeoutTenths_ = 50;
    dde::Conversation conversation_ = 0;
};
