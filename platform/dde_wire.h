// The wire format of the program's DDE layer: every message is one frame,
// a 4-byte big-endian body length, then the body. The body has the same
// fields for every kind of message; unused fields are zero or empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dde_format.h"

namespace dde::wire {

enum class MessageKind : std::uint8_t {
    Connect = 1,  // name: the topic
    Disconnect,
    Request,      // name: the item
    Poke,         // name: the item; data
    Execute,      // data: the command
    AdviseStart,  // name: the item
    AdviseStop,   // name: the item
    Reply,        // sequence of the transaction answered; accepted; data
    DataReady,    // name: the item; data
};

struct Message {
    MessageKind kind = MessageKind::Reply;
    std::uint32_t sequence = 0;
    bool accepted = false;
    std::uint32_t format = kTextFormat;
    std::string name;
    std::string data;
};

// The whole frame of a message.
std::string encode(const Message& message);

enum class Frame { Complete, Incomplete, Broken };

// Takes the first whole frame off the front of `inbox` into `message`. A
// broken frame (too long, or a body that does not add up) is dropped.
Frame takeFrame(std::string& inbox, Message& message);

}  // namespace dde::wire
