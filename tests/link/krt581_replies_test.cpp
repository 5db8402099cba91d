/*
 * Decodes instrument replies into the program's global state and checks what was stored. Most
 * tests set the sub-command globals, place a reply in the receive buffer with answer() and call
 * decodeKrt581 with a command letter. The last two go through sendAndGet and the scripted port, so
 * the request on the line counts too. Globals start fresh for each test but carry over between
 * replies within one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link_fixture.h"
#include "morvetin/link/decoders.h"
#include "morvetin/model/helpers.h"

namespace linktest {
namespace {

class Krt581Replies : public FamilyTest<9> {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        std::strcpy(g_instrumentserialno, "KRT581-");
    }

    // An answer in the receive buffer as the line receiver leaves it.
    static void answer(const std::string& text)
    {
        // fillBuffer pads the rest of the buffer with spaces, so the NUL set next is what ends the
        // text; the text must be shorter than rxBuffer.
        fillBuffer(bytes(text));
        rxBuffer[text.size()] = '\0';
    }
};

TEST_F(Krt581Replies, InstantValuesBySubCommand)
{
    // With both limits at 1.0, a reading of 12.5 must raise the maximum to 12.5 and leave the
    // minimum alone.
    setMaximum(1.0);
    setMinimum(1.0);
    subIRCmd = 1;
    answer("*IR1 12.500");
    EXPECT_EQ(decodeKrt581('n'), 0);
    EXPECT_DOUBLE_EQ(g_topReading, 12.5);
    EXPECT_DOUBLE_EQ(g_topMax, 12.5);
    EXPECT_DOUBLE_EQ(g_topMin, 1.0);

    struct Case {
        std::int8_t sub;
        const char* text;
        double* target;
        double value;
    };
    const Case cases[] = {{7, "*IR7  45.5000", &g_pect, 45.5}, {8, "*IR8   0.2500", &g_tare, 0.25}};
    for (const Case& c : cases) {
        subIRCmd = c.sub;
        answer(c.text);
        EXPECT_EQ(decodeKrt581('n'), 0);
        EXPECT_DOUBLE_EQ(*c.target, c.value);
    }
    // Sub-command 9 is refused with 1, although the previous answer is still in the buffer.
    subIRCmd = 9;
    EXPECT_EQ(decodeKrt581('n'), 1);
}

TEST_F(Krt581Replies, SwitchState)
{
    subIRCmd = 2;
    answer("*IR2 1");
    decodeKrt581('n');
    EXPECT_DOUBLE_EQ(g_switch, 1.0);
    EXPECT_EQ(g_krt581switchclosed, 1);
    answer("*IR2 0");
    decodeKrt581('n');
    EXPECT_DOUBLE_EQ(g_switch, 0.0);
    EXPECT_EQ(g_krt581switchclosed, 0);
}

TEST_F(Krt581Replies, OptionFlags)
{
    struct Case {
        int option;
        char digit;
        std::int32_t* flag;
        int value;
    };
    // Option 0 keeps '2' but turns '3' into 0. Flags are preset to 9, which no case expects, so a
    // decode that writes nothing fails.
    const Case cases[] = {{0, '2', &g_krt581SymvoutStatus, 2}, {0, '3', &g_krt581SymvoutStatus, 0},
                          {1, '1', &g_krt581SymtareStatus, 1}, {5, '1', &g_krtSymkeyloackStatus, 1},
                          {6, '1', &g_krt581SymswitchStatus, 1}, {6, '0', &g_krt581SymswitchStatus, 0}};
    for (const Case& c : cases) {
        subSFCmd = c.option;
        *c.flag = 9;
        answer(std::string("*SF00=") + c.digit);
        decodeKrt581('x');
        EXPECT_EQ(*c.flag, c.value) << c.option << c.digit;
    }
}

TEST_F(Krt581Replies, SettingAnOptionDecodesNothing)
{
    subSFCmd = 3;
    subSFCmdReadSet = 1;
    g_krt581SymalarmStatus = 1;
    clearBuf(rxBuffer, 100, 0xFF);
    decodeKrt581('x');
    EXPECT_EQ(g_krt581SymalarmStatus, 1);
}

TEST_F(Krt581Replies, UnitErrorAndSerial)
{
    // 1 selects the read form of 'o', which stores the unit; the set form is tested last.
    readKRT581Units = 1;
    answer("*IU1     7");
    decodeKrt581('o');
    EXPECT_EQ(g_uomSelected, 7);
    answer("*RE 0012");
    decodeKrt581('t');
    EXPECT_STREQ(g_krt581error, "0012");
    // Twelve digits are cut to ten, while a shorter number ends at its colon.
    answer("*SN 123456789012:");
    decodeKrt581('y');
    EXPECT_STREQ(g_pmUnitNumber, "1234567890");
    answer("*SN 4711:");
    decodeKrt581('y');
    EXPECT_STREQ(g_pmUnitNumber, "4711");
}

TEST_F(Krt581Replies, RangeFromTheUnitText)
{
    struct Case {
        const char* text;
        double upper;
        int calType;
        const char* serial;
    };
    // "bar a" gives type 0, "BARG" gives 1, and "psi" leaves the preset 5. In the serial number
    // 250.00BARG becomes "250 " and "BARG ", four and five columns.
    const Case cases[] = {
        {"*RF 10.000bar a:", 10.0, 0, "KRT581-10  bar a"},
        {"*RF 250.00BARG", 250.0, 1, "KRT581-250 BARG "},
        {"*RF 100.0psi", 10.0, 5, "KRT581-10       "},
    };
    for (const Case& c : cases) {
        g_calType = 5;
        answer(c.text);
        EXPECT_EQ(decodeKrt581('z'), 0);
        EXPECT_DOUBLE_EQ(g_lowerPrRange, 0.0) << c.text;
        EXPECT_DOUBLE_EQ(g_higherPrRange, c.upper) << c.text;
        EXPECT_NEAR(g_overLoadPr, c.upper * 1.1, 1e-9) << c.text;
        EXPECT_EQ(g_calType, c.calType) << c.text;
        EXPECT_STREQ(g_instrumentserialno, c.serial) << c.text;
    }
}

TEST_F(Krt581Replies, DaisyChainFieldsStandFourLater)
{
    g_krtReadOffset = 4;
    subIRCmd = 1;
    answer("*2203IR1 3.2500");
    decodeKrt581('n');
    EXPECT_DOUBLE_EQ(g_topReading, 3.25);
    answer("*2203RF 20.00bar");
    decodeKrt581('z');
    EXPECT_DOUBLE_EQ(g_higherPrRange, 20.0);
}

TEST_F(Krt581Replies, ReadingThroughTheDaisyChain)
{
    g_doingDaisy = 1;
    g_krt581daisyDestAdd = 2;
    g_krtReadOffset = 4;
    subIRCmd = 1;
    std::strcpy(txAlmoCmdStr, "1");
    txAlmoCmdStrLen = 1;
    // The address digits 02 22 come back as 22 02. The echo line carries no address and must be
    // passed over.
    port->answer(line("*0222IR1?:"), line("*IR1 echo") + line("*2202IR1 12.500"));
    EXPECT_EQ(sendAndGet('n'), 0);
    EXPECT_DOUBLE_EQ(g_topReading, 12.5);
}

TEST_F(Krt581Replies, UnitSetFormSendsTheUnitText)
{
    readKRT581Units = 0;
    std::strcpy(txAlmoCmdStr, "04");
    txAlmoCmdStrLen = 2;
    g_uomSelected = 3;
    // No answer is scripted, yet the call succeeds and the unit stays 3.
    EXPECT_EQ(sendAndGet('o'), 0);
    EXPECT_EQ(port->writtenText(), "#IU04=:" + lineSum("#IU04=:") + "\r\n");
    EXPECT_EQ(g_uomSelected, 3);
}

}  // namespace
}  // namespace linktest
