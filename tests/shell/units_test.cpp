/*
 * Checks what a change of the pressure unit or the bottom line does to the shell's globals, the
 * main panel, the configuration file and the bytes sent to the instrument, and how many decimals
 * the display formats take. The fixture's helpers connect a family to a simulated VLM and then
 * store a file of 'x' bytes, so that a byte the shell writes stands out from one it leaves alone.
 * The two format tests need neither window nor instrument: they set globals and compare the format
 * text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "morvetin/model/config_image.h"
#include "morvetin/model/formats.h"
#include "morvetin/shell/gauge.h"
#include "morvetin/shell/units.h"
#include "platform/format.h"
#include "sim/vlm.h"
#include "tests/family_numbers.h"
#include "tests/shell/live_fixture.h"

namespace {

class Units : public livetest::LiveTest {
protected:
    // A configuration file of the loaded family whose bytes are all 'x'.
    static void storeConfigFile() { files::writeWhole(configFileName(), std::string(kConfigImageSize, 'x')); }

    static std::string configFile()
    {
        // A file that cannot be read gives an empty string, so index into the result only while
        // the file is there.
        const auto bytes = files::readWhole(configFileName()).value_or(files::Bytes{});
        return std::string(bytes.begin(), bytes.end());
    }

    static double meter(int role) { return ui::numericValue(mainPanel, control(role)); }

    void connectAlmo()
    {
        // The ALMO runs against a simulated VLM, which is enough to record any byte sent by
        // mistake. The file is stored after connecting because its name belongs to the loaded
        // family.
        connect(kAlmo, std::make_shared<sim::Vlm>());
        storeConfigFile();
        g_overLoadPr = 23.0;
        g_resolution = 7;
        g_pr_max_in_bars = 2.0;
        g_pr_min_in_bars = -0.5;
        g_almoTareBar = 0.25;
    }

    std::shared_ptr<sim::Vlm> connectVlm()
    {
        auto vlm = std::make_shared<sim::Vlm>();
        connect(kVlm, vlm);
        storeConfigFile();
        return vlm;
    }

    static std::string sent(const sim::SimInstrument& instrument)
    {
        return std::string(instrument.written().begin(), instrument.written().end());
    }
};

// The ALMO converts in the program: what it keeps in bar is shown in the
// new unit, and the unit's digit is stored at byte 928.
TEST_F(Units, AlmoShowsTheValuesKeptInBarInTheChosenUnit)
{
    // The stored digit is '0' plus the unit number, going on through the character table after
    // '9': 10 gives ':' and 13 gives '='.
    struct Case {
        char unit;
        const char* text;
        double factor;
        char digit;
    };
    const Case cases[] = {
        {0, "bar   ", 1.0, '0'},         {1, "mbar  ", 1000.0, '1'},    {2, "MPa   ", 0.1, '2'},
        {3, "kPa   ", 100.0, '3'},       {4, "psi   ", 14.50377, '4'},  {5, "kg/cm2", 1.01972, '5'},
        {6, "atm   ", 0.98692, '6'},     {7, "inH2O ", 401.463, '7'},   {8, "mH2O  ", 10.19716, '8'},
        {9, "mmH2O ", 10197.16, '9'},    {10, "inHg  ", 29.52997, ':'}, {11, "mmHg  ", 750.06376, ';'},
        {12, "MYUNIT", 2.5, '<'},        {13, "UNIT2 ", 1.0, '='},
    };
    connectAlmo();
    // Seven bytes are the six characters of the padded name and its ending null.
    std::memcpy(unittext[12], "MYUNIT", 7);
    unittextConv[12] = 2.5;
    // Nothing is reset between units, so each value must be worked out from bar again. Scaling the
    // shown value instead would turn 2000 mbar into 200 rather than 0.2 at the step to MPa.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setnewunits(c.unit);
        EXPECT_EQ(g_uomSelected, c.unit);
        EXPECT_STREQ(g_topUnitText, c.text);
        EXPECT_DOUBLE_EQ(g_conversionFactor, c.factor);
        EXPECT_DOUBLE_EQ(g_topMax, 2.0 * c.factor);
        EXPECT_DOUBLE_EQ(g_topMin, -0.5 * c.factor);
        EXPECT_DOUBLE_EQ(g_tare, 0.25 * c.factor);
        EXPECT_DOUBLE_EQ(meter(mainrole::maxMeter), 2.0 * c.factor);
        EXPECT_DOUBLE_EQ(meter(mainrole::tare), 0.25 * c.factor);
        EXPECT_EQ(ui::precision(mainPanel, control(mainrole::tare)), topLineDecPlaces);
        EXPECT_EQ(configFile()[cfg::kPressureUnit], c.digit);
        EXPECT_EQ(configFile()[cfg::kWritten], '\0');
        EXPECT_EQ(configFile()[cfg::kPressureUnit - 1], 'x');
        EXPECT_STREQ(g_resetinternet, "RESETNO");
    }
    // The format follows the full scale in the new unit: 23 bar is 333.6 psi.
    setnewunits(4);
    // 333.6 lies between 100 and 1000, which takes three decimals at resolution 7; in bar the same
    // 23 would take four.
    EXPECT_STREQ(g_almoformat, "%s<%f[w8p3]");
}

// A file that cannot be read is not replaced by an image holding only the
// unit: the family's other settings would be lost. The unit is still used.
TEST_F(Units, UnitIsNotStoredOverAFileThatCannotBeRead)
{
    connectAlmo();
    files::remove(configFileName());
    setnewunits(4);
    EXPECT_EQ(g_uomSelected, 4);
    EXPECT_FALSE(files::exists(configFileName()));
}

TEST_F(Units, AlmoOfflineOnlySaysSo)
{
    connectAlmo();
    // The popup must come before any change: both the selection and the stored byte keep their old
    // values.
    unitOnline = 0;
    setnewunits(4);
    expectOnePopup("Unit Config", "Unit not ONLINE");
    EXPECT_EQ(g_uomSelected, 0);
    EXPECT_EQ(configFile()[cfg::kPressureUnit], 'x');
}

TEST_F(Units, VlmUserUnitRunsInBarAtHighResolution)
{
    const auto vlm = connectVlm();
    std::memcpy(unittext[12], "kPaX  ", 7);
    unittextConv[12] = 100.0;
    g_bottomUnit = 1;
    settounit1(0, 0, 0);
    const std::string wire = sent(*vlm);
    // The instrument works in bar and the program applies the factor 100, so the wire carries '0'
    // while the file keeps the user unit's own '<', which is '0' plus 12.
    EXPECT_NE(wire.find("G000101"), std::string::npos);  // unit digit '0', bottom line '1'
    EXPECT_NE(wire.find("S00012"), std::string::npos);   // resolution 2
    EXPECT_EQ(g_uomSelected, 12);
    EXPECT_STREQ(g_topUnitText, "kPaX  ");
    EXPECT_DOUBLE_EQ(g_conversionFactor, 100.0);
    EXPECT_EQ(configFile()[cfg::kPressureUnit], '<');
    EXPECT_TRUE(popups::takeShown().empty());
}

TEST_F(Units, VlmThatRefusesTheUnitKeepsEverything)
{
    const auto vlm = connectVlm();
    g_uomSelected = 3;
    // A silent instrument never confirms the unit, so neither the selection nor the file may
    // change before the exchange has succeeded.
    vlm->setFaults(sim::Faults{.silent = true});
    setnewunits(4);
    expectOnePopup("RS232 Comms.", "FAILED");
    EXPECT_EQ(g_uomSelected, 3);
    EXPECT_EQ(configFile()[cfg::kPressureUnit], 'x');
}

TEST_F(Units, BottomLineIsStoredForTheAlmoAndSentToTheVlm)
{
    connectAlmo();
    // Another text of the same length, so that RESETNO can only come from the call below.
    std::strcpy(g_resetinternet, "NORESET");
    setBottomToPect(0, 0, 0);
    EXPECT_EQ(g_bottomUnit, 3);
    EXPECT_STREQ(g_bottomUnitText, " %    ");
    EXPECT_EQ(configFile()[cfg::kBottomSelection], '3');
    EXPECT_STREQ(g_resetinternet, "RESETNO");

    // A file that cannot be opened changes nothing, not even the selection.
    files::remove(configFileName());
    storebottomunit(4);
    EXPECT_EQ(g_bottomUnit, 3);
    EXPECT_FALSE(files::exists(configFileName()));

    // Clears the ALMO's window, state and image, so that nothing left from the first half can pass
    // for the VLM's result.
    ui::reset();
    resetShellState();
    resetConfigImage();
    const auto vlm = connectVlm();
    g_uomSelected = 4;
    setBottomToPect(0, 0, 0);
    // The last two digits are the unit and the bottom line, here 4 and 3.
    EXPECT_NE(sent(*vlm).find("G000143"), std::string::npos);
    EXPECT_EQ(configFile()[cfg::kBottomSelection], 'x');
}

// The ALMO converts in the program and a KRT581 keeps its own unit: neither
// is sent a unit or, for a user unit, a resolution.
TEST_F(Units, AlmoAndKrt581AreSentNothingWhenTheUnitChanges)
{
    for (const int family : {kAlmo, kKrt581}) {
        SCOPED_TRACE(family);
        ui::reset();
        resetAllProgramState();
        const auto instrument = std::make_shared<sim::Vlm>();
        connect(family, instrument);
        storeConfigFile();
        setnewunits(4);
        EXPECT_EQ(configFile()[cfg::kPressureUnit], '4');
        if (family == kAlmo) {
            settounit1(0, 0, 0);
        }
        EXPECT_EQ(sent(*instrument), "");
    }
}

// The gauge spans the range in the display unit; an RX3PRO in AV mode
// reading knots shows a velocity; the KRT581's panel keeps its own gauge.
TEST_F(Units, GaugeIsScaledToTheRangeOrToAVelocity)
{
    constexpr int kKnots = 14;
    struct Case {
        int family;
        std::int32_t avMode;
        const char* label;
    };
    // Against the first row, the second changes only the mode and the third only the family, so
    // both conditions are needed for a velocity.
    const Case cases[] = {{kRx3pro, 1, "Velocity"}, {kRx3pro, 0, "Pressure"}, {kVlm, 1, "Pressure"},
                          {kKrt581, 1, "as loaded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        ui::reset();
        resetAllProgramState();
        shelltest::openMainWindow(c.family);
        ui::setLabel(mainPanel, control(mainrole::gauge), "as loaded");
        g_av_mode = c.avMode;
        g_uomSelected = kKnots;
        upDateGauge();
        EXPECT_EQ(ui::label(mainPanel, control(mainrole::gauge)), c.label);
    }
}

// ---- display formats ----

TEST(DisplayFormats, DecimalsFollowTheFullScale)
{
    resetAllProgramState();
    struct Case {
        double fullScale;
        int vlm;
        int almo7;
        int almo6;
        int almo5;
        int krt;
    };
    // The sign does not count. In the VLM column five decimals hold below 10 and one goes with
    // each further power of ten. Resolutions 6 and 5 take one and two fewer, but not below 0. The
    // KRT column is already at 0 for 9999.999, where the VLM still has two.
    const Case cases[] = {
        {0.0, 5, 5, 4, 3, 4},       {5.0, 5, 5, 4, 3, 4},       {-5.0, 5, 5, 4, 3, 4},
        {10.0, 4, 4, 3, 2, 3},      {23.0, 4, 4, 3, 2, 3},      {100.0, 3, 3, 2, 1, 2},
        {999.0, 3, 3, 2, 1, 2},     {1000.0, 2, 2, 1, 0, 1},    {9999.999, 2, 2, 1, 0, 0},
        {50000.0, 1, 1, 0, 0, 0},   {100000.0, 0, 0, 0, 0, 0},  {2.5e6, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullScale);
        // The text is eleven characters, as in "%s<%f[w8p5]", so twelve bytes just hold it with
        // its null.
        char format[12] = {};
        set_format(static_cast<float>(c.fullScale), format);
        EXPECT_EQ(std::string(format), "%s<%f[w8p" + std::to_string(c.vlm) + "]");
        for (const auto& [resolution, decimals] : {std::pair{7, c.almo7}, {6, c.almo6}, {5, c.almo5}}) {
            g_resolution = resolution;
            set_Almoformat(static_cast<float>(c.fullScale), format);
            EXPECT_EQ(std::string(format), "%s<%f[w8p" + std::to_string(decimals) + "]") << resolution;
            EXPECT_EQ(topLineDecPlaces, decimals);
        }
        if (c.fullScale >= 0.0) {
            // formatkrtdis takes no argument: its full scale is g_higherPrRange times
            // g_conversionFactor, so a factor of 1 passes the table's value through.
            g_conversionFactor = 1.0;
            g_higherPrRange = c.fullScale;
            formatkrtdis();
            EXPECT_EQ(std::string(g_krtformat), "%6." + std::to_string(c.krt) + "f");
            EXPECT_EQ(topLineDecPlaces, c.krt);
        }
    }
}

TEST(DisplayFormats, KrtFormatWritesAtLeastSixCharacters)
{
    resetAllProgramState();
    g_conversionFactor = 1000.0;
    g_higherPrRange = 0.02;  // 20 mbar
    formatkrtdis();
    // 0.02 times 1000 is 20, which takes three decimals. "1.500" has five characters, so the width
    // of six puts one space before it.
    EXPECT_EQ(textfmt::applyRealFormat(g_krtformat, 1.5), " 1.500");
    EXPECT_EQ(std::string(g_krtformat), "%6.3f");
}

}  // namespace
