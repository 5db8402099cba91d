// Replies laid out as the wire tables allow, in forms the simulators do not
// send of their own: line ends behind a raw block, range fields that are
// blank-padded or unreadable, another line's letters to the span-date
// query, any byte after a frame's STX, a sub-command that is not repeated.
// Each instrument goes online with them and is read right.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "panel_fixture.h"
#include "scripted_port.h"
#include "sim/almo.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"

namespace linktest {
namespace {

// What an instrument sends in answer to `request` (the bytes written since
// its last answer), as the case sends it instead.
using Reshape = std::function<Bytes(const std::string& request, Bytes answer)>;

// An instrument whose every answer goes out reshaped.
class Reshaped : public serial::Transport {
public:
    Reshaped(std::shared_ptr<serial::Transport> instrument, Reshape reshape)
        : instrument_(std::move(instrument)), reshape_(std::move(reshape))
    {
    }

    void receive(std::uint8_t byte) override
    {
        request_.push_back(static_cast<char>(byte));
        instrument_->receive(byte);
    }

    void poll(double now, std::vector<std::uint8_t>& out) override
    {
        const auto before = static_cast<std::ptrdiff_t>(out.size());
        instrument_->poll(now, out);
        if (static_cast<std::ptrdiff_t>(out.size()) == before) {
            return;
        }
        const Bytes answer = reshape_(request_, Bytes(out.begin() + before, out.end()));
        out.resize(static_cast<std::size_t>(before));
        out.insert(out.end(), answer.begin(), answer.end());
        request_.clear();
    }

    double nextDue() const override { return instrument_->nextDue(); }

private:
    std::shared_ptr<serial::Transport> instrument_;
    Reshape reshape_;
    std::string request_;
};

// ---- the reshapes ----

Reshape followedBy(Bytes tail)
{
    return [tail](const std::string&, Bytes answer) { return answer + tail; };
}

// The RX3 IS's identity block with `upper`, `lower` and `overload` in place
// of the range values behind their ':' at 35, 41 and 47 (5, 5 and 7
// characters).
constexpr std::size_t kRx3isIdentityLength = 58;
Reshape rangeFields(std::string upper, std::string lower, std::string overload)
{
    return [=](const std::string&, Bytes answer) {
        if (answer.size() == kRx3isIdentityLength) {
            std::copy(upper.begin(), upper.end(), answer.begin() + 36);
            std::copy(lower.begin(), lower.end(), answer.begin() + 42);
            std::copy(overload.begin(), overload.end(), answer.begin() + 48);
        }
        return answer;
    };
}

// An answer line's text, without its checksum digits and CR LF.
std::string lineText(const Bytes& answer) { return std::string(answer.begin(), answer.end() - 4); }

// The ALMO answers the span-date query with another line's letters.
Reshape spanDateAnsweredAs(std::string letters)
{
    return [letters](const std::string& request, Bytes answer) {
        if (request.rfind("*CD0?:", 0) != 0) {
            return answer;
        }
        std::string text = lineText(answer);
        text.replace(1, 2, letters);
        return line(text);
    };
}

// Every framed reply carries `byteAfterStx` after its STX (`lowerCase`:
// the letter it answers, in lower case), with its checksum made good.
constexpr std::uint8_t kAck = 0x06;
Reshape afterStx(std::uint8_t byteAfterStx, bool lowerCase = false)
{
    return [=](const std::string&, Bytes answer) {
        if (answer.size() < 5 || answer[0] != kAck || answer[1] != 0x02) {
            return answer;
        }
        Bytes payload(answer.begin() + 2, answer.end() - 2);
        payload[0] = lowerCase ? static_cast<std::uint8_t>(std::tolower(payload[0])) : byteAfterStx;
        return Bytes{kAck} + frame(payload);
    };
}

// A KRT581 answer that has, where the line's sub-command stood after its
// letters, `filler` in place of its repetition.
Reshape subCommandAs(char filler)
{
    return [filler](const std::string& request, Bytes answer) {
        const std::size_t operation = request.find_first_of("?=");
        if (request.empty() || request[0] != '#' || operation == std::string::npos || operation <= 3 ||
            answer.size() < 7 || answer[0] != '!') {
            return answer;
        }
        std::string text = lineText(answer);
        for (std::size_t pos = 3; pos < operation && pos < text.size(); ++pos) {
            text[pos] = filler;
        }
        return line(text);
    };
}

// ---- the instruments ----

// A unit with its serial, upper range and reading, its RS-232 output off.
template <typename Unit>
std::shared_ptr<Unit> unitWith(const char* serial, double upperRange, double reading)
{
    auto unit = std::make_shared<Unit>();
    unit->state.serialNumber = serial;
    unit->state.upperRange = upperRange;
    unit->state.reading = reading;
    unit->state.rs232Status = 0;
    return unit;
}

std::shared_ptr<sim::SimInstrument> rx3is()
{
    auto unit = unitWith<sim::Rx3Is>("RX3IS-04242", 20.0, 3.125);
    unit->state.lowerRange = -1.0;
    unit->state.overload = 30.0;
    return unit;
}

std::shared_ptr<sim::SimInstrument> rx3pro() { return unitWith<sim::Rx3Pro>("RX3-004242", 35.0, 12.5); }

std::shared_ptr<sim::SimInstrument> almo()
{
    auto unit = std::make_shared<sim::Almo>();
    unit->module.serial = 4242;
    unit->module.calDate = "150324";
    unit->module.spanDate = "010424";
    unit->module.pressureKind = 'a';
    return unit;
}

std::shared_ptr<sim::SimInstrument> krt581()
{
    auto unit = std::make_shared<sim::Krt581>();
    sim::Krt581Unit& front = unit->units.front();
    front.state.serialNumber = "K58-4242";
    front.state.upperRange = 16.0;
    front.settings.functions[2] = "1";
    return unit;
}

// ---- what each reads ----

// The range the RX3 IS's identity gives, or the one kept when its fields
// cannot be read.
constexpr double kKeptUpperRange = 700.0;
void rx3isRangeRead()
{
    EXPECT_STREQ(g_instrumentserialno, "RX3IS-04242");
    EXPECT_DOUBLE_EQ(g_higherPrRange, 20.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, -1.0);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 30.0);
    EXPECT_DOUBLE_EQ(g_topReading, 3.125);
}

void rx3isRangeKept()
{
    EXPECT_STREQ(g_instrumentserialno, "RX3IS-04242");
    EXPECT_DOUBLE_EQ(g_higherPrRange, kKeptUpperRange);
    EXPECT_DOUBLE_EQ(g_topReading, 3.125);
}

void rx3proRead()
{
    EXPECT_STREQ(g_instrumentserialno, "RX3-004242");
    EXPECT_DOUBLE_EQ(g_higherPrRange, 35.0);
    EXPECT_DOUBLE_EQ(g_topReading, 12.5);
}

void almoReadWithoutASpanDate()
{
    EXPECT_EQ(g_presentAlmoSerialNo, 4242);
    EXPECT_STREQ(g_dateLastSpaned, "150324") << "no span date answered: the calibration date";
    EXPECT_EQ(g_calType, 0) << "the range line still asked";
}

void krt581Read()
{
    EXPECT_STREQ(g_pmUnitNumber, "K58-4242");
    EXPECT_DOUBLE_EQ(g_higherPrRange, 16.0);
    EXPECT_EQ(g_krt581SympeakStatus, 1);
    EXPECT_EQ(g_krt581SymtareStatus, 0);
}

class AllowedReplies : public paneltest::PanelTest {};

TEST_F(AllowedReplies, GoOnlineAndAreReadRight)
{
    struct Case {
        const char* name;
        std::uint8_t family;
        std::shared_ptr<sim::SimInstrument> (*make)();
        Reshape reshape;
        void (*readRight)();
    };
    const Case cases[] = {
        {"RX3 IS blocks ended by CR LF", families::rx3is, rx3is, followedBy(bytes("\r\n")), rx3isRangeRead},
        {"RX3 IS blocks ended by a NUL", families::rx3is, rx3is, followedBy(Bytes{0}), rx3isRangeRead},
        {"RX3 IS blocks ended by CR LF and a NUL", families::rx3is, rx3is, followedBy(Bytes{'\r', '\n', 0}),
         rx3isRangeRead},
        {"RX3 IS range fields padded with blanks", families::rx3is, rx3is, rangeFields("   20", "   -1", "     30"),
         rx3isRangeRead},
        {"RX3 IS range fields that cannot be read", families::rx3is, rx3is, rangeFields("-----", "     ", "???????"),
         rx3isRangeKept},
        {"ALMO span date answered with another line's letters", families::almo, almo, spanDateAnsweredAs("RS"),
         almoReadWithoutASpanDate},
        {"ALMO span date answered with unknown letters", families::almo, almo, spanDateAnsweredAs("xq"),
         almoReadWithoutASpanDate},
        {"RX3PRO letter after STX in lower case", families::rx3pro, rx3pro, afterStx(0, true), rx3proRead},
        {"RX3PRO blank after STX", families::rx3pro, rx3pro, afterStx(' '), rx3proRead},
        {"RX3PRO digit after STX", families::rx3pro, rx3pro, afterStx('7'), rx3proRead},
        {"RX3PRO another letter after STX", families::rx3pro, rx3pro, afterStx('G'), rx3proRead},
        {"RX3PRO byte 0xA0 after STX", families::rx3pro, rx3pro, afterStx(0xA0), rx3proRead},
        {"KRT581 sub-command left blank", families::krt581, krt581, subCommandAs(' '), krt581Read},
        {"KRT581 sub-command not repeated", families::krt581, krt581, subCommandAs('9'), krt581Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLinkState();
        resetShellState();
        connect(c.family, std::make_shared<Reshaped>(c.make(), c.reshape));
        unitOnline = 0;
        popups::takeShown();
        checkUnitState(0);
        EXPECT_EQ(unitOnline, 1);
        EXPECT_EQ(g_talkingto, c.family);
        EXPECT_TRUE(popups::takeShown().empty());
        c.readRight();
        goOffline();
        serial::close(comsport);
    }
}

}  // namespace
}  // namespace linktest
