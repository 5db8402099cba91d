/*
 * Checks the text-line exchanges of families 7 and 9 against a scripted port. A test first tells
 * the port which written bytes bring which answer, then calls formatTx_Almo or formatTx_krt581,
 * which sends a line closed by a decimal checksum and CR LF and receives the answer into rxBuffer.
 * The result 0 stands for success and 1 for an answer that was refused or did not come; some tests
 * then read the globals filled from the answer. Script, rxBuffer and globals are shared state, so
 * an answer has to be scripted before the call that needs it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link_fixture.h"
#include "morvetin/link/ascii_line.h"

namespace linktest {
namespace {

// The sum is brought below 100 after each byte: 42 + 82 = 124 leaves 24, 24 + 80 = 104 leaves 4, 4
// + 63 = 67 stays, and 67 + 58 = 125 leaves 25.
TEST(AsciiChecksum, RunningReductionOfTheBytes)
{
    // '*' "RP" "?:": 42, 82, 80, 63, 58 reduce to 42, 24, 4, 67, 25.
    EXPECT_EQ(asciiChecksum("*RP?:", 5), 25);
    EXPECT_EQ(asciiChecksum("", 0), 0);
    EXPECT_EQ(asciiChecksum("*0522RE?:", 9), std::stoi(lineSum("*0522RE?:")));
}

class AsciiLine : public FamilyTest<7> {};

TEST_F(AsciiLine, AlmoQueryOnTheWireAndItsAnswer)
{
    port->answer(bytes("*RP?:25\r\n"), line("*RP 1234.5"));
    EXPECT_EQ(formatTx_Almo("RP", '?', nullptr, 0, 0), 0);
    EXPECT_EQ(port->writtenText(), "*RP?:25\r\n");
    // The text fills bytes 0 to 9, the sum 37 stands at 10 and 11, and CR LF at 12 and 13; the NUL
    // goes to byte 10, three before the last.
    EXPECT_STREQ(rxBuffer, "*RP 1234.5") << "a NUL stands where the checksum was";
}

TEST_F(AsciiLine, AlmoSetAndExtraCharacterForms)
{
    formatTx_Almo("MU", '=', "HEADER", 6, 0);
    // The extra character goes between the letters and the '?', giving "*CD0?:".
    formatTx_Almo("CD", '?', nullptr, 0, '0');
    EXPECT_EQ(port->writtenText(), "*MU=HEADER:" + lineSum("*MU=HEADER:") + "\r\n*CD0?:" + lineSum("*CD0?:") + "\r\n");
}

TEST_F(AsciiLine, AlmoFormNReadsTwoBytesAndNeverFails)
{
    // No answer is scripted here, yet the result is 0. The 'N' form puts neither '?' nor '=' after
    // the letters.
    EXPECT_EQ(formatTx_Almo("ZS", 'N', nullptr, 0, 0), 0);
    EXPECT_EQ(port->writtenText(), "*ZS:" + lineSum("*ZS:") + "\r\n");
}

TEST_F(AsciiLine, LowerCaseLettersAreAcceptedAndUpperCased)
{
    // The sum in this answer is taken over the lower-case letters, so the receiver has to check it
    // on the bytes as they came, before it changes their case.
    port->answer(bytes("*RP?:25\r\n"), line("*rp 20.0"));
    EXPECT_EQ(formatTx_Almo("RP", '?', nullptr, 0, 0), 0);
    EXPECT_EQ(std::string(rxBuffer, 3), "*RP");
}

TEST_F(AsciiLine, AnswersThatFail)
{
    Bytes badSum = line("*RP 20.0");
    // The last three bytes are a checksum digit, CR and LF. Flipping the lowest bit turns one
    // digit into another, so nothing but the sum is wrong.
    badSum[badSum.size() - 3] ^= 1;
    const Bytes otherCommand = line("*RC 21.0");
    const Bytes tooShort = bytes("*\r\n");
    for (const Bytes& answer : {badSum, otherCommand, tooShort}) {
        port->answer(bytes("*RP?:25\r\n"), answer);
        EXPECT_EQ(formatTx_Almo("RP", '?', nullptr, 0, 0), 1);
    }
    // A scripted answer without a count serves one request, so the three above are used up and the
    // line stays silent.
    EXPECT_EQ(formatTx_Almo("RP", '?', nullptr, 0, 0), 1) << "silent";
}

TEST_F(AsciiLine, NoiseBeforeTheStartIsOverwritten)
{
    // Both '*' and '!' can open an answer; the bytes before it must not shift the text in
    // rxBuffer.
    port->answer(bytes("*RP?:25\r\n"), bytes("xyz") + line("!RP 7"));
    EXPECT_EQ(formatTx_Almo("RP", '?', nullptr, 0, 0), 0);
    EXPECT_STREQ(rxBuffer, "!RP 7");
}

TEST_F(AsciiLine, CalibrationTypeFromTheRfAnswer)
{
    struct Case {
        const char* answer;
        int calType;
    };
    // The character behind "mbar" decides: 'a' and 'b' give type 0, 'g' gives 1.
    const Case cases[] = {{"*RF 2000mbarax", 0}, {"*RF 2000mbarbx", 0}, {"*RF 2000mbargx", 1}};
    for (const Case& c : cases) {
        port->answer(bytes("*RF?:") , line(c.answer));
        ASSERT_EQ(formatTx_Almo("RF", '?', nullptr, 0, 0), 0) << c.answer;
        EXPECT_EQ(g_calType, c.calType) << c.answer;
    }
}

TEST_F(AsciiLine, ErrorWordFromTheReAnswer)
{
    port->answer(bytes("*RE?:"), line("*RE 0220"));
    ASSERT_EQ(formatTx_Almo("RE", '?', nullptr, 0, 0), 0);
    // The digits are read as hexadecimal: "0220" becomes 0x220, which is 544 and not 220.
    EXPECT_EQ(g_ALMO_error_code, 0x220);
}

TEST_F(AsciiLine, HeaderRunsToTheClosingBraceWhateverItHolds)
{
    const Bytes header = line("*mu HEADER") + bytes("line two\r\nno sum here\r\n12}");
    port->answer(bytes("*MU=HEADER:"), header);
    ASSERT_EQ(formatTx_Almo("MU", '=', "HEADER", 6, 0), 0);
    EXPECT_EQ(std::string(rxBuffer, 3), "*MU");
    const std::size_t brace = header.size() - 1;
    // The cut falls three bytes before the last one, as in a plain line. Here the last byte is the
    // brace with "12" before it, so the NUL replaces the LF of the line above.
    EXPECT_EQ(rxBuffer[brace - 3], '\0');
    EXPECT_EQ(rxBuffer[brace], '}');
}

TEST_F(AsciiLine, HeaderWithoutItsBraceFails)
{
    // The first line is good by its own checksum, which does not suffice: without the brace the
    // header is incomplete.
    port->answer(bytes("*MU=HEADER:"), line("*mu HEADER") + bytes("cut off"));
    EXPECT_EQ(formatTx_Almo("MU", '=', "HEADER", 6, 0), 1);
}

TEST_F(AsciiLine, AnswerThatWouldOverrunTheBufferFails)
{
    // No line end follows the 700 bytes, so the receiver has to stop by itself instead of writing
    // on past rxBuffer.
    port->answer(bytes("*RP?:25\r\n"), bytes("*RP") + Bytes(700, 'x'));
    EXPECT_EQ(formatTx_Almo("RP", '?', nullptr, 0, 0), 1);
}

class Krt581Line : public FamilyTest<9> {};

TEST_F(Krt581Line, DirectQuery)
{
    port->answer(bytes("#RE?:"), line("*RE 0000"));
    EXPECT_EQ(formatTx_krt581("RE", '?', nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(port->writtenText(), "#RE?:" + lineSum("#RE?:") + "\r\n");
    // This is the program's own address on a chain. In "*0522RE?:" the destination 05 comes first
    // and the sender 22 second; the answer "*2205RE" has them swapped.
    EXPECT_EQ(g_krt581daisyAdd, 22);
}

TEST_F(Krt581Line, DaisyChainQueryUsesTheSecondLine)
{
    g_doingDaisy = 1;
    g_krt581daisyDestAdd = 5;
    // On a chain the first line received is passed over as the echo and the second is kept.
    port->answer(bytes("*0522RE?:"), line("*RE echo") + line("*2205RE 0042"));
    EXPECT_EQ(formatTx_krt581("RE", '?', nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(port->writtenText(), "*0522RE?:" + lineSum("*0522RE?:") + "\r\n");
    EXPECT_STREQ(rxBuffer, "*2205RE 0042");
}

// An answer is taken only when it answers the line sent: its letters
// repeat the line's, and on a chain it is not the line itself come back
// behind an answer that came late. What stands where the sub-command was
// sent, and the letters' case, are the instrument's own.
TEST_F(Krt581Line, AnswerToAnotherLineIsRefused)
{
    struct Case {
        const char* name;
        int daisy;
        Bytes answer;
    };
    const std::string echo = "*0522IR1?:";
    // In the third case the late answer takes the place of the echo, so the echo is read as the
    // answer. Its letters fit, and it can be refused only because it equals the line sent.
    const Case cases[] = {
        {"other letters", 0, line("!SN=K58-1:")},
        {"other letters on a chain", 1, line(echo) + line("!0522SN=K58-1:")},
        {"its own line behind a late answer", 1, line("!0522IR1=2.5") + line(echo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_doingDaisy = static_cast<std::uint8_t>(c.daisy);
        g_krt581daisyDestAdd = 5;
        port->answer(bytes(c.daisy == 1 ? echo : "#IR1?:"), c.answer);
        EXPECT_EQ(formatTx_krt581("IR", '?', nullptr, 0, "1", 1), 1);
    }
    g_doingDaisy = 0;
    // The letters decide: lower case, a blank or a 7 in place of the sub-command 1 are all
    // accepted.
    for (const char* answer : {"!ir1=2.5", "!IR =2.5", "!IR7=2.5"}) {
        SCOPED_TRACE(answer);
        port->answer(bytes("#IR1?:"), line(answer));
        EXPECT_EQ(formatTx_krt581("IR", '?', nullptr, 0, "1", 1), 0);
    }
}

TEST_F(Krt581Line, ResetAndAnswerAddressingKeepTheDirectStart)
{
    g_doingDaisy = 1;
    g_krt581daisyDestAdd = 5;
    // Although the chain is switched on, "SA" goes out with '#' and without addresses, and a
    // single line is read; waiting for a second would time out.
    port->answer(bytes("#SA?:"), line("*SA 05"));
    EXPECT_EQ(formatTx_krt581("SA", '?', nullptr, 0, nullptr, 0), 0);
    EXPECT_STREQ(rxBuffer, "*SA 05") << "one answer line only";
    port->clearWritten();
    EXPECT_EQ(formatTx_krt581("AA", '=', "00", 2, nullptr, 0), 0);
    EXPECT_EQ(port->writtenText(), "#AA=00:" + lineSum("#AA=00:") + "\r\n");
}

TEST_F(Krt581Line, TextFollowsTheLetters)
{
    formatTx_krt581("SF", '=', nullptr, 0, "05", 2);
    EXPECT_EQ(port->writtenText(), "#SF05=:" + lineSum("#SF05=:") + "\r\n");
}

TEST_F(Krt581Line, WaitingInputIsDrainedFirst)
{
    // These bytes wait before the query is written, so they cannot belong to its answer.
    port->push(bytes("stale"));
    port->answer(bytes("#RB?:"), line("*RB 3.6"));
    EXPECT_EQ(formatTx_krt581("RB", '?', nullptr, 0, nullptr, 0), 0);
    EXPECT_STREQ(rxBuffer, "*RB 3.6");
}

TEST_F(Krt581Line, ALineThatKeepsTalkingDoesNotHoldTheProgram)
{
    // 5000 bytes are more than the drain takes. What remains is received in front of the real
    // answer and fills the buffer without a line end.
    port->push(Bytes(5000, 'n'));
    port->answer(bytes("#RB?:"), line("*RB 3.6"));
    EXPECT_EQ(formatTx_krt581("RB", '?', nullptr, 0, nullptr, 0), 1)
        << "drained to its limit, then the receiver gives up at the buffer size";
}

}  // namespace
}  // namespace linktest
