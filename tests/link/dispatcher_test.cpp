/*
 * Drives sendAndGet, which takes a command letter, sends the request for the loaded family,
 * repeats failed attempts and decodes a good reply into the globals. The tests script the port,
 * call it with one letter and then count the frames written, the event pumps between attempts and
 * the modem hang-ups. The second half covers the letter '0', which probes an unknown instrument
 * with one protocol after another and records the family found in g_talkingto and g_i_type. The
 * globals g_morvefor, modem_status and retry_comms steer the behaviour and have to be set before
 * the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link_fixture.h"
#include "morvetin/link/dispatcher.h"

namespace linktest {
namespace {

// The modem escape "+++" followed by the hang-up command ATH. Counting it in the written bytes
// shows how often the line was dropped.
const Bytes kHangUp = bytes("+++ATH\r");

class Dispatcher : public LinkTest {};

TEST_F(Dispatcher, FailedCommandIsTriedSixTimesWithEventsBetween)
{
    g_morvefor = 1;
    modem_status = 1;
    EXPECT_EQ(sendAndGet('O'), 1);
    EXPECT_EQ(port->count(commandFrame('O')), 6);
    // Six attempts give six pumps, so events are handled after the last failure too.
    EXPECT_EQ(pumps(), 6);
    EXPECT_EQ(port->count(kHangUp), 1) << "the modem line is hung up after the sixth";
    EXPECT_FALSE(serial::isOpen(1));
    EXPECT_EQ(port_open, 0);
}

TEST_F(Dispatcher, WithoutModemNothingIsHungUp)
{
    g_morvefor = 1;
    EXPECT_EQ(sendAndGet('B'), 1);
    EXPECT_EQ(port->count(kHangUp), 0);
    EXPECT_TRUE(serial::isOpen(1));
}

TEST_F(Dispatcher, Krt581QueriesAreTriedSevenTimesQuietly)
{
    g_morvefor = 9;
    modem_status = 1;
    for (const char letter : {'s', 't', 'x', 'z'}) {
        port->clearWritten();
        pumps() = 0;
        EXPECT_EQ(sendAndGet(letter), 1) << letter;
        // A text line ends in one CR LF, so counting that pair counts the lines sent, whatever the
        // letter puts into them.
        EXPECT_EQ(port->count(Bytes{'\r', '\n'}), 7) << letter;
        EXPECT_EQ(pumps(), 0) << letter;
        // The modem flag is set, and still the failed queries of these letters leave the line
        // connected, unlike the sixth failure of a framed command.
        EXPECT_EQ(port->count(kHangUp), 0) << letter;
    }
}

TEST_F(Dispatcher, RetriesOffGivesOneAttempt)
{
    g_morvefor = 1;
    modem_status = 1;
    retry_comms = 0;
    EXPECT_EQ(sendAndGet('O'), 1);
    EXPECT_EQ(port->count(commandFrame('O')), 1);
    // With retries off a single failure does not hang up the modem either.
    EXPECT_EQ(port->count(kHangUp), 0);
    g_morvefor = 9;
    port->clearWritten();
    EXPECT_EQ(sendAndGet('z'), 1);
    EXPECT_EQ(port->count(Bytes{'\r', '\n'}), 1);
}

TEST_F(Dispatcher, AGoodAttemptAfterFailuresIsDecoded)
{
    g_morvefor = 1;
    const Bytes good = framedReply('B', 48, {{8, "SER-123;"}, {21, "PM-77"}, {34, "253"}, {37, "311011201"}});
    Bytes bad = good;
    // The last byte is the checksum, so the fields stay readable and the reply must be refused for
    // its sum alone.
    bad.back() ^= 0x40;
    // Two bad replies and then the good one: the third attempt succeeds, which gives the count of
    // 3 below.
    port->answer(commandFrame('B'), bad, 2);
    port->answer(commandFrame('B'), good);
    EXPECT_EQ(sendAndGet('B'), 0);
    EXPECT_EQ(port->count(commandFrame('B')), 3);
    // The field was sent as "SER-123;" and the semicolon ends it without being kept.
    EXPECT_STREQ(g_instrumentserialno, "SER-123");
    EXPECT_EQ(g_rs232Status, 1);
}

TEST_F(Dispatcher, RepliesThatFailChangeNoState)
{
    g_morvefor = 1;
    // Values that the reply does not hold are put in first, so a decoder run on a refused reply
    // would show.
    std::strcpy(g_instrumentserialno, "KEPT");
    g_rs232Status = 7;
    Bytes bad = framedReply('B', 48, {{8, "SER-123;"}, {37, "311011201"}});
    bad.back() ^= 0x40;
    port->answer(commandFrame('B'), bad, ScriptedPort::kAlways);
    EXPECT_EQ(sendAndGet('B'), 1);
    EXPECT_STREQ(g_instrumentserialno, "KEPT");
    EXPECT_EQ(g_rs232Status, 7);
}

TEST_F(Dispatcher, GoodReplyWithoutADecoderGivesOne)
{
    g_morvefor = 1;
    port->answer(commandFrame('W'), framedReply('W', 17, {{8, "21.5"}}));
    EXPECT_EQ(sendAndGet('W'), 1) << "the RX3PRO has no temperature decoder";
    // The result 1 comes from the absent decoder and not from the exchange, so the request is not
    // repeated.
    EXPECT_EQ(port->count(commandFrame('W')), 1);
    EXPECT_EQ(bytesRead, 17) << "read with the temperature length, not the table's";

    g_morvefor = 3;
    port->answer(commandFrame('A'), framedReply('A', 51, {}));
    EXPECT_EQ(sendAndGet('A'), 0) << "'A' is good for every family";
    port->answer(commandFrame('B'), framedReply('B', 48, {}));
    EXPECT_EQ(sendAndGet('B'), 1);
}

TEST_F(Dispatcher, BareCommandsNeedNoDecoder)
{
    g_morvefor = 2;
    port->answer(commandFrame('4'), Bytes{0x06, '0'});
    EXPECT_EQ(sendAndGet('4'), 0);
    port->answer(commandFrame('4'), Bytes{0x06, '3'});
    port->answer(commandFrame('4'), Bytes{0x06, '0'});
    EXPECT_EQ(sendAndGet('4'), 0) << "a refusal digit is a failed attempt";
    // One frame for the first call and two for the second, where the digit '3' cost an attempt.
    EXPECT_EQ(port->count(commandFrame('4')), 3);
}

TEST_F(Dispatcher, ResetLineOfTheKrt581AlwaysGivesOne)
{
    g_morvefor = 9;
    // The line function itself returns 0 for "AA", as its own test shows, but the dispatcher
    // reports 1. The written text is a single line, so this 1 brings no retry.
    EXPECT_EQ(sendAndGet('m'), 1);
    EXPECT_EQ(port->writtenText(), "#AA=00:" + lineSum("#AA=00:") + "\r\n");
}

TEST_F(Dispatcher, UnknownLetterSendsNothing)
{
    EXPECT_EQ(sendAndGet('?'), 1);
    EXPECT_TRUE(port->written().empty());
}

TEST_F(Dispatcher, CheckModemStatusHangsUpOnlyAModemLine)
{
    // Without a modem this call must show no popup either, since the count of one below covers
    // both calls.
    checkmodemstatus();
    EXPECT_EQ(port->count(kHangUp), 0);
    modem_status = 1;
    checkmodemstatus();
    EXPECT_EQ(port->count(kHangUp), 1);
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.title, "Modem");
    EXPECT_EQ(shown[0].request.text, "Disconnected From Line");
}

// ---- identification ----

class Identification : public LinkTest {
protected:
    const Bytes almoQuery = line("*RI?:");
    const Bytes krtQuery = line("#RI?:");
};

TEST_F(Identification, Rx3IsAnswersTheRawByte)
{
    // The raw 'O' is the first probe. Its answer settles the family, so no frame or text line
    // follows it.
    port->answer(Bytes{'O'}, rawBlock(55, {{0, "IS"}, {43, ":1.0"}}));
    EXPECT_EQ(sendAndGet('0'), 0);
    EXPECT_EQ(g_talkingto, 8);
    EXPECT_EQ(g_i_type, 8);
    EXPECT_EQ(port->written(), Bytes{'O'});
}

TEST_F(Identification, FramedTypeDigit)
{
    struct Case {
        char digit;
        int family;
        int avMode;
    };
    // The digit stands at byte 8 of the reply. '6' is not a family of its own: it is family 1 with
    // the AV mode set.
    const Case cases[] = {{'1', 1, 0}, {'6', 1, 1}, {'2', 2, 0}, {'4', 4, 0}};
    for (const Case& c : cases) {
        port->answer(commandFrame('0'), framedReply('0', 12, {{8, std::string(1, c.digit)}}));
        EXPECT_EQ(sendAndGet('0'), 0) << c.digit;
        EXPECT_EQ(g_talkingto, c.family) << c.digit;
        EXPECT_EQ(g_i_type, c.family) << c.digit;
        EXPECT_EQ(g_av_mode, c.avMode) << c.digit;
    }
}

TEST_F(Identification, AlmoModules)
{
    struct Case {
        const char* answer;
        const char* version;
    };
    const Case cases[] = {{"*RI ALMO V1.02.03", "V1.02.03"}, {"*RI TB736 V2.00.07", "V2.00.07"}};
    for (const Case& c : cases) {
        port->answer(almoQuery, line(c.answer));
        EXPECT_EQ(sendAndGet('0'), 0) << c.answer;
        EXPECT_EQ(g_talkingto, 7);
        EXPECT_EQ(g_i_type, 7);
        EXPECT_STREQ(g_softwareversion, c.version);
    }
}

TEST_F(Identification, Krt581IsAskedInTheSecondRound)
{
    port->answer(krtQuery, line("*RI KRT581  V1.00.02"));
    EXPECT_EQ(sendAndGet('0'), 0);
    EXPECT_EQ(g_talkingto, 9);
    EXPECT_EQ(krt581isa_is, 0);
    EXPECT_STREQ(g_softwareversion, "V1.00.02");
    EXPECT_STREQ(g_instrumentserialno, "KRT581-");
    // Round one asks the ALMO query and fails, events are pumped once, and round two asks the
    // KRT581 query instead. That gives one of each and one pump.
    EXPECT_EQ(port->count(almoQuery), 1);
    EXPECT_EQ(port->count(krtQuery), 1);
    EXPECT_EQ(pumps(), 1);
}

TEST_F(Identification, Krt581IsOnADaisyChain)
{
    g_doingDaisy = 1;
    g_krt581daisyDestAdd = 3;
    const Bytes query = line("*0322RI?:");
    port->answer(query, line("*RI echo") + line("*2203RI KRT581IS  V2.1.0.0099"));
    EXPECT_EQ(sendAndGet('0'), 0);
    EXPECT_EQ(g_talkingto, 9);
    EXPECT_EQ(krt581isa_is, 1);
    // On a chain four address digits stand before "RI", so the V is at byte 18: eight bytes up to
    // the name, eight for "KRT581IS" and two blanks. The eleventh character of the version is cut
    // off.
    EXPECT_STREQ(g_softwareversion, "V2.1.0.009") << "ten characters from byte 18";
    EXPECT_STREQ(g_instrumentserialno, "KRT581IS-");
}

TEST_F(Identification, RetriesOffAsksOnceForAnAlmo)
{
    retry_comms = 0;
    // This answer waits for a query that a single round does not send, which is why the call
    // fails.
    port->answer(krtQuery, line("*RI KRT581  V1.00.02"));
    EXPECT_EQ(sendAndGet('0'), 1);
    // The order of one whole round: the raw byte, the framed query twice, an empty line, then the
    // text query.
    EXPECT_EQ(port->written(), Bytes{'O'} + commandFrame('0') + commandFrame('0') + bytes("\r\n") + almoQuery);
}

TEST_F(Identification, NothingConnectedTakesThreeRoundsAndHangsUpOnce)
{
    modem_status = 1;
    EXPECT_EQ(sendAndGet('0'), 1);
    EXPECT_EQ(port->count(almoQuery), 1);
    // The three rounds ask the ALMO query once and the KRT581 query in the other two, and the
    // modem is dropped after the last.
    EXPECT_EQ(port->count(krtQuery), 2);
    EXPECT_EQ(port->count(Bytes{'O'}), 3);
    EXPECT_EQ(pumps(), 3);
    EXPECT_EQ(port->count(kHangUp), 1);
}

TEST_F(Identification, UnknownLineInstrumentIsAFailedRound)
{
    port->answer(almoQuery, line("*RI GADGET 1.0"));
    retry_comms = 0;
    EXPECT_EQ(sendAndGet('0'), 1);
    // The failed ALMO round leaves this flag set, which sends the next round to the KRT581 query.
    EXPECT_EQ(trykrt581, 1);
}

}  // namespace
}  // namespace linktest
