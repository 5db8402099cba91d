/*
 * Checks the framed binary protocol and the raw single-byte form used by family 8. A request goes
 * out as STX, payload, 0x19 and a checksum; the reply comes into rxBuffer and is checked for its
 * acknowledgement, length, end mark and sum. The functions return 0 for a good reply, and
 * bytesRead and comsStatus tell how the read ended. The link also remembers a command that got no
 * reply in time, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "morvetin/link/framed.h"

namespace linktest {
namespace {

class Framed : public LinkTest {};

TEST_F(Framed, ExampleCommandFrames)
{
    g_morvefor = 1;
    txRX3PROCommand('0', 12);
    txRX3PROCommand('O', 60);
    txRX3PROCommand('A', 51);
    // The checksum is the payload sum modulo 256: "00001" gives 4 * 48 + 49 = 241 = 0xF1, and
    // "O0001" gives 272, which leaves 0x10. The reply length passed in does not appear in the
    // frame.
    const Bytes expected = Bytes{0x02, '0', '0', '0', '0', '1', 0x19, 0xF1} +
                           Bytes{0x02, 'O', '0', '0', '0', '1', 0x19, 0x10} +
                           Bytes{0x02, 'A', '0', '0', '0', '1', 0x19, 0x02};
    EXPECT_EQ(port->written(), expected);
}

TEST_F(Framed, PayloadSummingToZeroIsSentWithChecksumOne)
{
    // 0x80 + 0x80 = 256 leaves 0, and 0 is replaced by 1 on the wire.
    const char payload[] = {'\x80', '\x80'};
    EXPECT_EQ(frameChecksum(payload, 2), 1);
    txPacket(payload, 2);
    EXPECT_EQ(port->written(), (Bytes{0x02, 0x80, 0x80, 0x19, 0x01}));
}

TEST_F(Framed, ReplyWhosePayloadSumsToZeroNeedsChecksumOne)
{
    // 'T' is 0x54, and 0x54 + 0xAC = 0x100 leaves 0, so the receiver has to apply the same
    // replacement as the sender.
    port->answer(commandFrame('T'), Bytes{0x06, 0x02, 'T', 0xAC, 0x19, 0x01});
    EXPECT_EQ(txCommand('T', 6), 0);
    port->answer(commandFrame('T'), Bytes{0x06, 0x02, 'T', 0xAC, 0x19, 0x02});
    EXPECT_EQ(txCommand('T', 6), 1);
}

TEST_F(Framed, GoodReplyStandsInTheBufferAndIsCounted)
{
    const Bytes reply = framedReply('0', 12, {{8, "1"}});
    port->answer(commandFrame('0'), reply);
    EXPECT_EQ(txCommand('0', 12), 0);
    EXPECT_EQ(bytesRead, 12);
    EXPECT_EQ(comsStatus, 0);
    // Byte positions count from the acknowledgement at 0, with the STX at 1.
    EXPECT_EQ(rxBuffer[8], '1');
}

TEST_F(Framed, RepliesThatFailTheirChecks)
{
    const Bytes good = framedReply('0', 12, {{8, "1"}});
    Bytes badSum = good;
    badSum.back() ^= 0x01;
    Bytes noAck = good;
    noAck[0] = 0x15;
    const Bytes shortByOne(good.begin(), good.end() - 1);
    // Twelve bytes as requested, but without the 0x19 before the checksum. It tests the end mark
    // apart from the length.
    const Bytes missingEnd = Bytes{0x06, 0x02} + Bytes(10, 'x');
    for (const Bytes& reply : {badSum, noAck, shortByOne, missingEnd}) {
        port->answer(commandFrame('0'), reply);
        EXPECT_EQ(txCommand('0', 12), 1);
    }
    EXPECT_EQ(bytesRead, 12) << "the last one arrived whole";
}

// The byte after a reply's STX is the instrument's own: a reply is taken
// for a late one only when that byte names the command whose reply did not
// come in time before (in either case), and not this one. The sign counts
// once: the command asked again is answered whatever that byte holds.
TEST_F(Framed, ReplyIsLateOnlyWhenItNamesTheCommandLeftUnanswered)
{
    // Dropping the acknowledgement leaves 10 bytes. With 0x06 and one stray byte the cases are
    // again 12 long, so the length check cannot be what decides them.
    const auto frameOf = [](char letter) {
        const Bytes reply = framedReply(letter, 11, {});
        return Bytes(reply.begin() + 1, reply.end());
    };
    struct Case {
        const char* name;
        char unanswered;  // 0: every command before was answered
        Bytes reply;
        int result;
    };
    const Case cases[] = {
        {"a byte after the checksum", 0, Bytes{0x06} + frameOf('0') + bytes(" "), 0},
        {"a byte before the STX", 0, Bytes{0x06, 'x'} + frameOf('0'), 0},
        {"another letter", 0, framedReply('A', 12, {}), 0},
        {"a blank", 0, framedReply(' ', 12, {}), 0},
        {"the unanswered command's letter", 'A', framedReply('A', 12, {}), 1},
        {"that letter in lower case", 'A', framedReply('a', 12, {}), 1},
        {"that letter after a stray byte", 'A', Bytes{0x06, 'x'} + frameOf('A'), 1},
        {"this command's letter after another went unanswered", 'A', framedReply('0', 12, {}), 0},
        {"a blank after another went unanswered", 'A', framedReply(' ', 12, {}), 0},
        {"yet another letter after another went unanswered", 'A', framedReply('G', 12, {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unanswered != 0) {
            // This call is left without an answer on purpose, which makes its letter the one a
            // late reply could name.
            ASSERT_EQ(txCommand(c.unanswered, 12), 1) << "nothing answers it in time";
        }
        port->answer(commandFrame('0'), c.reply);
        EXPECT_EQ(txCommand('0', 12), c.result);
        // The same reply is offered a second time. In the refused cases it now passes, because the
        // refusal has used up the remembered letter.
        port->answer(commandFrame('0'), c.reply);
        EXPECT_EQ(txCommand('0', 12), 0) << "asked again";
    }
}

TEST_F(Framed, ShortReplyWaitsForTheTimeOutAndFails)
{
    const Bytes good = framedReply('0', 12, {{8, "1"}});
    port->answer(commandFrame('0'), Bytes(good.begin(), good.end() - 1));
    const double start = clk::now();
    EXPECT_EQ(txCommand('0', 12), 1);
    EXPECT_EQ(bytesRead, 11);
    EXPECT_EQ(comsStatus, serial::kErrTimeout);
    // The wait is a fixed 0.3 seconds and then the port's time-out. The tiny allowance covers
    // rounding in the clock's sums.
    EXPECT_GE(clk::now() - start, 0.3 + kPortTimeout - 1e-9);
}

TEST_F(Framed, TwoByteAnswerIsTheStatusDigit)
{
    struct Case {
        Bytes answer;
        int result;
    };
    // The first byte does not matter here: 0x15 with '0' still gives 0, and the digit's value is
    // the result.
    const Case cases[] = {{{0x15, '0'}, 0}, {{0x06, '5'}, 5}, {{'x', '1'}, 1}};
    for (const Case& c : cases) {
        port->answer(commandFrame('Z'), c.answer);
        EXPECT_EQ(txCommand('Z', 2), c.result);
    }
}

TEST_F(Framed, AcknowledgementOfADataPacket)
{
    port->answer(frame(bytes("H0001abc")), Bytes{0x06, '0'});
    EXPECT_EQ(formatPacket("abc", 'H', 3, 1), 0);
    port->answer(frame(bytes("H0002abc")), Bytes{0x15, '1'});
    // A refusal returns the character '1', which is 49, so it differs from the plain 1 returned
    // when nothing came.
    EXPECT_EQ(formatPacket("abc", 'H', 3, 2), '1') << "the refusal reason, unchanged";
    EXPECT_EQ(formatPacket("abc", 'H', 3, 3), 1) << "nothing came";
}

TEST_F(Framed, DataPacketWithAReply)
{
    const Bytes reply = framedReply('G', 12, {{8, "OK"}});
    // The number 1 is sent as four digits after the letter, followed by the three payload bytes.
    port->answer(frame(bytes("G0001") + Bytes{'4', '0', '1'}), reply);
    const double start = clk::now();
    EXPECT_EQ(formatPacketrx("401", 'G', 3, 1, 12), 0);
    EXPECT_GE(clk::now() - start, 0.7 - 1e-9);
    EXPECT_EQ(port->written(), frame(bytes("G0001401")));
}

TEST_F(Framed, Rx3IsRawCommands)
{
    g_morvefor = 8;
    // Too short a length means nothing is read, so a silent instrument still gives 0. The blank at
    // the start of rxBuffer shows that it was cleared.
    EXPECT_EQ(txCommand('P', 2), 0) << "no read below 3 bytes";
    EXPECT_EQ(port->written(), Bytes{'P'});
    EXPECT_EQ(rxBuffer[0], ' ');

    port->answer(Bytes{'A'}, rawBlock(15, {{0, "raw"}}));
    EXPECT_EQ(txCommand('A', 15), 0);
    EXPECT_EQ(std::string(rxBuffer, 3), "raw");
    EXPECT_EQ(txCommand('A', 15), 1) << "silent";
}

TEST_F(Framed, PushedFrameIsCheckedWithoutAck)
{
    port->push(frame(bytes("record")));
    // Nine is STX, six bytes of "record", the end mark and the checksum; a pushed frame has no
    // acknowledgement in front.
    EXPECT_EQ(rxPacket(9), 0);
    Bytes corrupted = frame(bytes("record"));
    corrupted[3] = 'x';
    port->push(corrupted);
    EXPECT_EQ(rxPacket(9), 1);
}

TEST_F(Framed, PushedFrameEndedEarlyIsNotCompletedByOldBytes)
{
    const Bytes record = frame(bytes("record"));
    port->push(record);
    ASSERT_EQ(rxPacket(9), 0);
    // The same frame again, but a zero byte ends the read after STX: the
    // rest of the buffer still holds the earlier record.
    port->push(Bytes{0x02, 0x00});
    EXPECT_EQ(rxPacket(9), 1);
    // The STX alone is counted, not the zero byte that ended the read. Checks that ignored this
    // count would find the old end mark and sum still in place.
    EXPECT_EQ(bytesRead, 1);
}

TEST(ReplyLengths, TableEntriesAndDefault)
{
    EXPECT_EQ(replyLength(1, 'O'), 60);
    EXPECT_EQ(replyLength(2, 'W'), 17);
    EXPECT_EQ(replyLength(4, 'P'), 34);
    EXPECT_EQ(replyLength(8, '0'), 15);
    EXPECT_EQ(replyLength(8, 'U'), 2);
    EXPECT_EQ(replyLength(7, 'R'), 12);
    // This entry and the next expect the default length of 12.
    EXPECT_EQ(replyLength(6, 'O'), 12);
    EXPECT_EQ(replyLength(1, 'n'), 12);
}

}  // namespace
}  // namespace linktest
