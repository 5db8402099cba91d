// The DDE message reader: a byte stream from a peer splits into frames;
// every message read reads back the same after encoding it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dde_wire.h"

namespace {

bool readsBack(const dde::wire::Message& message)
{
    std::string frame = dde::wire::encode(message);
    dde::wire::Message again;
    return dde::wire::takeFrame(frame, again) == dde::wire::Frame::Complete && frame.empty() &&
           again.kind == message.kind && again.sequence == message.sequence &&
           again.accepted == message.accepted && again.format == message.format && again.name == message.name &&
           again.data == message.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string inbox(reinterpret_cast<const char*>(data), size);
    dde::wire::Message message;
    for (;;) {
        const std::string before = inbox;
        const dde::wire::Frame frame = dde::wire::takeFrame(inbox, message);
        if (frame == dde::wire::Frame::Incomplete) {
            break;
        }
        if (frame == dde::wire::Frame::Complete && !readsBack(message)) {
            std::abort();
        }
        if (frame == dde::wire::Frame::Broken && inbox == before) {
            break;  // a frame too long to ever complete stays in the inbox
        }
    }
    return 0;
}
