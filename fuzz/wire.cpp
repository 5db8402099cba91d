/*
 * Plays the instrument's side of COM1 from a fuzz input. The FuzzLine constructor cuts the input
 * into replies, and each request the program writes makes the next one due at that moment of the
 * test clock. exchangeCommands puts the program's state back to its start values, reads its
 * choices off the input, then attaches the line and runs the command letters. Once the replies run
 * out the line stays silent.
 */
#include "fuzz/wire.h"

#include <algorithm>
#include <memory>

#include "morvetin/link/dispatcher.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"

namespace fuzzing {

namespace {

constexpr double kPortTimeout = 0.6;
constexpr char kFirstLetter = '0';
constexpr int kLetterCount = 'Z' - '0' + 1;
constexpr int kMaxCommands = 4;

void noEvents() {}

}  // namespace

FuzzLine::FuzzLine(Input& in)
{
    for (std::string_view bytes = in.rest(); !bytes.empty();) {
        // The length is cut to what follows the length byte, so 05 41 42 gives the reply 41 42,
        // and a lone last byte gives an empty reply.
        const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes.front()), bytes.size() - 1);
        replies_.emplace_back(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(length));
        bytes.remove_prefix(1 + length);
    }
}

void FuzzLine::receive(std::uint8_t)
{
    if (askedAt_ < 0) {
        askedAt_ = clk::now();
    }
}

void FuzzLine::poll(double now, std::vector<std::uint8_t>& out)
{
    if (askedAt_ < 0 || askedAt_ > now || replies_.empty()) {
        return;
    }
    out.insert(out.end(), replies_.front().begin(), replies_.front().end());
    replies_.pop_front();
    askedAt_ = -1.0;
}

double FuzzLine::nextDue() const { return askedAt_ < 0 || replies_.empty() ? -1.0 : askedAt_; }

void attachFuzzLine(Input& in)
{
    serial::close(comsport);
    serial::attachTransport(comsport, std::make_shared<FuzzLine>(in));
    serial::open(comsport, serial::Settings{});
    serial::setTimeout(comsport, kPortTimeout);
}

void detachFuzzLine()
{
    serial::close(comsport);
    serial::attachTransport(comsport, nullptr);
}

void exchangeCommands(Input& in, std::span<const std::uint8_t> families)
{
    static const bool clockSet = [] {
        clk::useTestClock();
        setEventPump(noEvents);
        return true;
    }();
    (void)clockSet;
    resetLinkState();
    resetShellState();
    resetConfigImage();
    g_morvefor = families[static_cast<std::size_t>(in.choose(static_cast<int>(families.size())))];
    g_doingDaisy = in.byte() & 1;
    std::vector<char> letters(static_cast<std::size_t>(1 + in.choose(kMaxCommands)));
    for (char& letter : letters) {
        letter = static_cast<char>(kFirstLetter + in.choose(kLetterCount));
    }
    // The line takes the rest of the input, so the family, the daisy bit and the letters must be
    // read before this.
    attachFuzzLine(in);
    for (const char letter : letters) {
        sendAndGet(letter);
    }
    detachFuzzLine();
}

}  // namespace fuzzing
