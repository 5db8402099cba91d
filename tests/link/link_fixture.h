// The fixture of the link tests: the test clock, the program's state at its
// start values, and COM1 attached to a scripted instrument.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "morvetin/app/program_reset.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "scripted_port.h"

namespace linktest {

inline constexpr double kPortTimeout = 0.6;

class LinkTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedPort> port = std::make_shared<ScriptedPort>();

    void SetUp() override
    {
        clk::useTestClock();
        resetAllProgramState();
        setEventPump(countPump);
        pumps() = 0;
        popups::takeShown();
        serial::attachTransport(comsport, port);
        serial::open(comsport, serial::Settings{});
        serial::setTimeout(comsport, kPortTimeout);
    }

    void TearDown() override
    {
        serial::close(comsport);
        serial::attachTransport(comsport, nullptr);
        setEventPump(nullptr);
    }

    // How often the dispatcher let the user interface serve its events.
    static int& pumps()
    {
        static int count = 0;
        return count;
    }
    static void countPump() { ++pumps(); }

    // Puts `data` into the receive buffer from byte 0.
    static void fillBuffer(const Bytes& data)
    {
        std::fill(std::begin(rxBuffer), std::end(rxBuffer), ' ');
        std::copy(data.begin(), data.end(), rxBuffer);
    }
};

// The link with the user interface of `Family` loaded.
template <std::uint8_t Family>
class FamilyTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        g_morvefor = Family;
    }
};

}  // namespace linktest
