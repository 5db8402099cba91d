// The leak certificate (its record and text with the verdict), its own
// Save and the reload of a leak record, the leak result panel, and the
// leak test read from stored .log files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "morvetin/certificates/cert_reload.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/certificates/leak_document.h"
#include "morvetin/certificates/leak_result.h"
#include "morvetin/certificates/leak_stored.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/shell_state.h"
#include "tests/certificates/cert_document_fixture.h"

namespace {

using certdoctest::CertDocumentTest;
using recordstest::bytesOf;
using recordstest::kDataFolder;

// Drives a leak test's certificate through its whole life: built from shared global state into a
// fixed-offset record and a text, saved to a .cer file, reloaded into the panels, or filled from a
// stored .log file. The tests fill those globals either through holdLeakTest or by hand, run one
// entry point such as printsave, editCertFunction or readStoredLeakData, and then check the
// globals, the record bytes and the panel controls. Because the state is global, a test that
// checks a reload first clears or overwrites the values it expects back.
class LeakDocumentTest : public CertDocumentTest {
protected:
    // A finished leak test in mbar over 5 minutes.
    void holdLeakTest(double rate, double permissibleRate)
    {
        std::strcpy(timestarted, "101500");
        std::strcpy(timefinished, "102000");
        std::strcpy(datestarted, "010226");
        std::strcpy(datefinished, "010226");
        std::strcpy(logEventTimeTypeText, "/minutes");
        std::strcpy(leakPressureUnit, "mbar");
        leakStartPressure = 1000.0;
        leakEndPressure = 999.98;
        leakPressureChange = -0.02;
        // Passed in rather than derived, so a test can vary it without touching the pressures.
        // Only -0.004 agrees with the other values: -0.02 mbar over 5 minutes.
        leakRate = rate;
        leakTimeChange = 5;
        testInstrumentAccuracy = permissibleRate;
        logLeakCert = 1;
        openCertificatePanel();
        // The limit lives both in testInstrumentAccuracy and in control 7 of the certificate
        // panel, so the panel has to be open before this call.
        ui::setValue(certPanel, 7, permissibleRate);
    }
};

TEST_F(LeakDocumentTest, RecordAndTextCarryTheTestAndItsVerdict)
{
    holdLeakTest(-0.004, 0.004);
    calCertType = kCertLeak;
    printsave(kBuildForSave);

    ASSERT_EQ(certoffset, leakrec::length);
    EXPECT_EQ(record(57, 1), "1");
    // The NUL that ends the string is part of the record, and blanks fill the field only after it.
    // Other fields, such as the one at 617, are padded with blanks alone.
    EXPECT_EQ(record(58, 4), std::string("16") + '\0' + ' ');
    EXPECT_EQ(record(92, 5), std::string("2.03") + '\0');
    EXPECT_EQ(record(617, 20), "0.004" + std::string(15, ' '));
    EXPECT_EQ(record(827, 8), std::string("101500") + std::string(2, '\0')) << "times at the field's full width";
    EXPECT_EQ(record(843, 8), "5       ");
    EXPECT_EQ(record(851, 8), "/minutes");
    EXPECT_EQ(record(889, 8), "1000.000");
    EXPECT_EQ(record(905, 8), "-0.020  ");
    EXPECT_EQ(record(913, 8), "mbar    ");
    EXPECT_EQ(record(921, 8), "0.004   ") << "the rate as an absolute value";
    // The held unit is "/minutes", used as it stands for the duration at 851; the rate needs the
    // singular, so the final s is gone here.
    EXPECT_EQ(record(937, 8), "/minute ");
    EXPECT_EQ(record(945, 10), "PASSED    ");
    EXPECT_EQ(certBuf[1185], '\0');

    const std::string text = certificateText();
    EXPECT_EQ(text.find('\0'), std::string::npos) << "the text prints no NUL";
    EXPECT_EQ(text.substr(text.size() - 6), "2.03  ");
    EXPECT_NE(text.find(" Leak Rate Spec 0.004   mbar/minute"), std::string::npos);
    EXPECT_NE(text.find("101500        102000        5          minutes"), std::string::npos);
    EXPECT_NE(text.find(": 0.004   mbar/minute "), std::string::npos);
    EXPECT_NE(text.find("PASSED"), std::string::npos);

    // The limit itself still passes, so 0.005 against 0.005 is PASSED while 0.0041 against 0.004
    // is FAILED. NAN must fail too: every ordered comparison with it is false, so a verdict that
    // only looked for a rate above the limit would let it pass.
    const struct {
        double rate;
        double permissibleRate;
        const char* verdict;
    } cases[] = {{0.0041, 0.004, "FAILED"}, {0.005, 0.005, "PASSED"}, {0.0, 0.0, "PASSED"}, {NAN, 1.0, "FAILED"}};
    for (const auto& c : cases) {
        leakRate = c.rate;
        testInstrumentAccuracy = c.permissibleRate;
        EXPECT_STREQ(leakVerdict(), c.verdict) << c.rate << " against " << c.permissibleRate;
    }
}

TEST_F(LeakDocumentTest, AltitudeLineAndCutUnit)
{
    holdLeakTest(1.0, 5.0);
    // Nine characters against a record field of eight, so the closing bracket is lost and the
    // record holds "Local(ft".
    std::strcpy(leakPressureUnit, "Local(ft)");
    // The altitude wording here comes with stored data and f_alt_leak_test. The result panel test
    // gets it with live data and g_alt_leak_test instead, so the flag has to be set together with
    // certDataStoredReal.
    f_alt_leak_test = 1;
    certDataStoredReal = kCertDataStored;
    printsave(kBuildForPrint);
    EXPECT_NE(certificateText().find("Altitude"), std::string::npos);
    EXPECT_EQ(record(913, 8), "Local(ft");
    EXPECT_EQ(record(57, 40), std::string(40, ' ')) << "no parameter block when printing";
}

TEST_F(LeakDocumentTest, SavedLeakCertificateReloadsIntoBothPanels)
{
    holdLeakTest(-0.004, 0.004);
    // Deliberately out of step with the start pressure and the change. The reload takes its
    // display precision from this field, written with three decimals as 12.340.
    leakEndPressure = 12.34;
    chooseFile(kDataFolder + "LEAK.txt");
    leakResultPanel = ui::loadPanel(mainPanel, 47);
    ASSERT_TRUE(ui::commit(leakResultPanel, 19));
    // Saving from the result panel gives a file of 15000 bytes, whereas the same control number on
    // the certificate panel writes just the record length.
    EXPECT_EQ(files::size(kDataFolder + "LEAK.cer"), 15000);
    EXPECT_EQ(popups::takeShown().back().request.title, "Save File");

    // Session, panel, leak values and unit are all wiped, so whatever the checks below find can
    // only have come from the file.
    clearCertSession();
    ui::discardPanel(leakResultPanel);
    resetLeakState();
    std::memset(leakPressureUnit, 0, sizeof leakPressureUnit);
    chooseFile(kDataFolder + "LEAK.cer");
    editCertFunction();

    EXPECT_EQ(logLeakCert, 1);
    EXPECT_EQ(doingLeakEditCert, 1);
    EXPECT_EQ(certDataStoredReal, kCertDataLoaded);
    // The unit comes back with the blanks of its eight-character field, so a comparison with plain
    // "mbar" would not match after a reload.
    EXPECT_STREQ(leakPressureUnit, "mbar    ");
    // The sign does not survive the round trip: -0.004 was held, but the record stores the
    // absolute value.
    EXPECT_DOUBLE_EQ(leakRate, 0.004);
    EXPECT_DOUBLE_EQ(leakEndPressure, 12.34);
    EXPECT_DOUBLE_EQ(testInstrumentAccuracy, 0.004);
    EXPECT_EQ(leakTimeChange, 5);
    EXPECT_EQ(leak_format_string[kLeakFormatPrecisionAt], '3') << "precision from the end pressure 12.340";
    EXPECT_EQ(ui::textValue(leakResultPanel, 12), "PASSED    ");
    EXPECT_EQ(ui::textValue(certPanel, 9), "/minute ");
    EXPECT_EQ(ui::label(leakResultPanel, 9), "Pressure:");
}

TEST_F(LeakDocumentTest, CertificatePanelSaveWritesTheRecordLengthAndReloadsAlike)
{
    holdLeakTest(0.01, 0.004);
    chooseFile(kDataFolder + "SHORT.txt");
    ASSERT_TRUE(ui::commit(certPanel, 19));
    EXPECT_EQ(files::size(kDataFolder + "SHORT.cer"), leakrec::length);

    // Overwritten so that the 0.01 checked below has to be read back from the short file.
    leakRate = 0;
    chooseFile(kDataFolder + "SHORT.cer");
    editCertFunction();
    EXPECT_DOUBLE_EQ(leakRate, 0.01);
    EXPECT_EQ(ui::textValue(leakResultPanel, 12), "FAILED    ");
}

TEST_F(LeakDocumentTest, ReloadRestoresTheCutAltitudeUnit)
{
    // Only the unit at 929, beside the rate, is filled in, not the one at 913, and the reload
    // still finds it. The "100" at 897 is the end pressure and has no decimals, hence precision
    // '0'.
    files::writeWhole(kDataFolder + "ALT.cer", bytesOf(leakrec::length, {{57, "1"}, {897, "100"}, {929, "Local(ft"}}));
    chooseFile(kDataFolder + "ALT.cer");
    editCertFunction();
    EXPECT_STREQ(leakPressureUnit, "Local(ft)");
    EXPECT_EQ(f_alt_leak_test, 1);
    EXPECT_EQ(ui::label(leakResultPanel, 9), "Altitude:");
    // Altitude has its own upper limit; the mbar tests expect 1000000 on the same control.
    EXPECT_DOUBLE_EQ(ui::maximum(certPanel, 7), 105000);
    EXPECT_EQ(leak_format_string[kLeakFormatPrecisionAt], '0');
}

TEST_F(LeakDocumentTest, DetailsButtonOpensTheCertificatePanelForTheTest)
{
    std::strcpy(logEventTimeTypeText, "/minutes");
    std::strcpy(leakPressureUnit, "mbar");
    g_conversionFactor = 1000.0;
    topLineDecPlaces = 2;
    leakCertDetails(0, 0, ui::kEventCommit, 0, 0);

    // Stops the test if no panel was opened, since the checks below read its controls.
    ASSERT_GT(certPanel, 0);
    EXPECT_EQ(certPanelOpened, 1);
    EXPECT_EQ(ui::textValue(certPanel, 9), "/minute");
    EXPECT_EQ(ui::textValue(certPanel, 8), "mbar");
    EXPECT_EQ(ui::label(certPanel, 7), "Leak Rate Spec:");
    EXPECT_EQ(ui::precision(certPanel, 7), 2);
    // With the factor of 1000 set above, the limits correspond to -1 and 1000 before conversion.
    EXPECT_DOUBLE_EQ(ui::minimum(certPanel, 7), -1000);
    EXPECT_DOUBLE_EQ(ui::maximum(certPanel, 7), 1000000);
    EXPECT_EQ(ui::textValue(certPanel, 21), "A.N. Tester");
    const std::string date = ui::textValue(certPanel, 5);
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], '-');
    EXPECT_EQ(date[5], '-');
    EXPECT_TRUE(ui::timersSuspended()) << "until the certificate session ends";
    // Opening the panel leaves the timers suspended, and this test never ends the session, so it
    // resumes them itself.
    ui::resumeTimers();
}

TEST(LeakDecimals, TakenFromTheNumberText)
{
    EXPECT_EQ(leakDecimalsOf("12.34   "), 2);
    // Six digits follow the point here but the result is 4, while the seven-character "1.23456"
    // gives 5, so this is not a plain digit count.
    EXPECT_EQ(leakDecimalsOf("1.987654"), 4);
    EXPECT_EQ(leakDecimalsOf("100     "), 0);
    EXPECT_EQ(leakDecimalsOf("1.23456"), 5);
    // Fixed-width fields put blanks before the number.
    EXPECT_EQ(leakDecimalsOf("   1000.00"), 2);
    EXPECT_EQ(leakDecimalsOf("  -0.50  "), 2);
    EXPECT_EQ(leakDecimalsOf("     "), 0);
}

TEST_F(LeakDocumentTest, ResultPanelShowsTheFormattedTest)
{
    holdLeakTest(-0.004, 0.005);
    // The precision is a single digit character inside the format string. '2' turns 1000.0 into
    // "1000.00" and -2.5 into "-2.50", while the limit in control 13 keeps its three decimals.
    leak_format_string[kLeakFormatPrecisionAt] = '2';
    leakPressureChange = -2.5;
    g_alt_leak_test = 1;
    certDataStoredReal = kCertDataLive;
    f_alt_leak_test = 0;
    openLeakPanel();
    EXPECT_EQ(leakResultPanelOpen, 1);
    EXPECT_EQ(ui::textValue(leakResultPanel, 9), "1000.00");
    EXPECT_EQ(ui::textValue(leakResultPanel, 10), "-2.50");
    EXPECT_EQ(ui::textValue(leakResultPanel, 13), "0.005");
    EXPECT_EQ(ui::textValue(leakResultPanel, 12), "PASSED");
    EXPECT_EQ(ui::label(leakResultPanel, 9), "Altitude:");
}

// An RX3PRO .log leak record: time, date, change, unit, start value,
// duration and time unit at their offsets.
std::string rx3proLeakRecord(const std::string& time, const std::string& change,
                             const std::string& start = "1000.00")
{
    return bytesOf(57, {{0, time}, {6, "010226"}, {14, change}, {22, "mbar  "}, {31, start}, {39, "5"}, {42, "Min"}});
}

TEST_F(LeakDocumentTest, StoredRx3proLeakFileGivesTheTest)
{
    struct Case {
        const char* start;  // as the record holds it
        double startValue;
        const char* startShown;
        const char* endShown;
    };
    const Case cases[] = {
        {"1000.00", 1000.0, "1000.00", "997.50"},
        {" 100.00", 100.0, "100.00", "97.50"},  // blanks before the number keep its decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        openCertificatePanel();
        const std::string path =
            storeFile("leak.log", recordstest::headerOf('1') + rx3proLeakRecord("101500", "0.00", c.start) +
                                      rx3proLeakRecord("102000", "-2.50", c.start));
        g_fileType = 2;
        g_recLen = 57;
        g_recStart = 513;
        numberOfRecords = 2;
        ASSERT_TRUE(readStoredLeakData(path));

        EXPECT_DOUBLE_EQ(leakStartPressure, c.startValue);
        // The record holds no end value, so it is the start plus the last record's change: 1000.00
        // - 2.50 = 997.50. The rate is that change over the duration, -2.50 / 5 = -0.5, with its
        // sign kept.
        EXPECT_DOUBLE_EQ(leakEndPressure, c.startValue - 2.5);
        EXPECT_DOUBLE_EQ(leakRate, -0.5);
        EXPECT_STREQ(leakTimeTypeText, "/Min");
        EXPECT_STREQ(timefinished, "102000");
        EXPECT_EQ(ui::textValue(certPanel, 8), "mbar  ");
        EXPECT_DOUBLE_EQ(ui::maximum(certPanel, 7), 1000000);
        EXPECT_DOUBLE_EQ(ui::minimum(certPanel, 7), -1000);
        EXPECT_EQ(leakCertDataStored, 1);
        EXPECT_TRUE(ui::panelVisible(leakResultPanel));
        EXPECT_EQ(ui::textValue(leakResultPanel, 9), c.startShown);
        EXPECT_EQ(ui::textValue(leakResultPanel, 6), c.endShown);
        EXPECT_EQ(ui::textValue(leakResultPanel, 10), "-2.50");
        // Cleared so that the next pass has to set the flag again by itself.
        leakCertDataStored = 0;
    }
}

TEST_F(LeakDocumentTest, StoredPcTimedLeakFileAndAnUnknownTimeUnit)
{
    openCertificatePanel();
    const std::string header = recordstest::headerOf('9', {{19, "101500"}, {25, "010226"}, {32, "bar   "}, {59, "1120"}});
    const auto pcRecord = [](const std::string& value, const std::string& time) {
        return bytesOf(68, {{0, value}, {39, time}, {48, "01/02/2026"}});
    };
    const std::string path = storeFile("krt.log", header + pcRecord("2.000", "10:15:00") + pcRecord("1.990", "10:25:00"));
    g_fileType = 2;
    g_recLen = 68;
    g_recStart = 513;
    numberOfRecords = 2;
    ASSERT_TRUE(readStoredLeakData(path));
    // The duration comes from the header, not from the record times, which are only 10 minutes
    // apart. "1120" at offset 59 gives 120 with the unit "/min", so its leading 1 is not part of
    // the number.
    EXPECT_EQ(leakTimeChange, 120);
    EXPECT_STREQ(leakTimeTypeText, "/min");
    // The change is start minus end here, 2.000 - 1.990, so a drop is positive, unlike the signed
    // change in an RX3PRO record. The subtraction is not exact in binary, hence the tolerance.
    EXPECT_NEAR(leakPressureChange, 0.01, 1e-12);
    // The record's "10:25:00" and "01/02/2026" are reduced to the six-digit forms the certificate
    // fields use.
    EXPECT_STREQ(timefinished, "102500");
    EXPECT_STREQ(datefinished, "010226");

    std::string bad = rx3proLeakRecord("101500", "0.00");
    // The unit is matched by case: "Min" is accepted in this record type, "min" is not. The read
    // must then return false, show the popup and leave leakCertDataStored at 0.
    bad.replace(42, 3, "min");
    const std::string badPath = storeFile("bad.log", recordstest::headerOf('1') + bad);
    g_recLen = 57;
    numberOfRecords = 1;
    leakCertDataStored = 0;
    EXPECT_FALSE(readStoredLeakData(badPath));
    EXPECT_EQ(popups::takeShown().back().request.text, "No leak data found");
    EXPECT_EQ(leakCertDataStored, 0);
}

}  // namespace
