// Stored certificate data: a calibration certificate from a stored .log
// file fills the parameters panel, and accepting it builds the rows from
// the file's applied values.

#include "morvetin/certificates/cert_stored.h"
#include "morvetin/model/control_numbers.h"
#include "tests/certificates/cert_session_fixture.h"

namespace {

using certsessiontest::CertSessionTest;
using recordstest::bytesOf;
using recordstest::headerOf;

constexpr int kFramedLogRecord = 57;

// An RX3PRO .log record: the applied pressure at 13, its unit at 22 and
// the bottom-line unit at 30.
std::string logRecord(const std::string& applied)
{
    // The unit fills six characters, blanks included, and the test below expects it back in
    // certTopUnitType with that padding.
    return bytesOf(kFramedLogRecord, {{13, applied}, {22, "bar   "}, {30, "      "}});
}

TEST_F(CertSessionTest, StoredLogFileBecomesCalibrationPointsAndRows)
{
    // Starting from live data makes the later check for kCertDataStored prove that the commit
    // switched the source.
    certDataStoredReal = kCertDataLive;
    makeCertFunction1();
    // Three records give the three points, the three digits after the point give storeddecplaces,
    // and the highest value, 10.000, gives the full scale.
    const std::string path = storeFile("cal.log", headerOf('1') + logRecord("  0.000") + logRecord("  5.000") +
                                                      logRecord(" 10.000"));
    // The file choice has to be in place before the commit, which asks for it.
    chooseFile(path);
    ui::commit(certPanel, certctl::storedData);

    expectPopups({});
    EXPECT_EQ(certDataStoredReal, kCertDataStored);
    ASSERT_TRUE(ui::panelExists(certParamsPanel));
    EXPECT_EQ(numCalPointsUp, 3);
    EXPECT_EQ(storeddecplaces, 3);
    EXPECT_EQ(calCertType, kCertIndicator);
    EXPECT_EQ(std::string(certTopUnitType), "bar   ");
    EXPECT_DOUBLE_EQ(ui::numericValue(certParamsPanel, paramsctl::calFull), 10);
    EXPECT_EQ(ui::numericValue(certParamsPanel, paramsctl::pointsUp), 3);
    EXPECT_TRUE(ui::dimmed(certParamsPanel, paramsctl::pointsUp));
    EXPECT_TRUE(ui::dimmed(certPanel, certctl::liveData));

    testInstrumentAccuracy = 0.05;
    // Emptied first, so the range text checked below can only come from accepting the panel.
    ui::setText(certPanel, certctl::range, "");
    pressOk();
    ASSERT_TRUE(ui::panelExists(certDataPanel));
    EXPECT_EQ(numCalPoints, 3);
    EXPECT_EQ(ui::textValue(certPanel, certctl::range), "0.000 to 10.000 bar     ");
    EXPECT_EQ(box(1, kAppliedBox), "    5.000");
    EXPECT_TRUE(ui::dimmed(certDataPanel, datactl::takeReading));

    // Row 1 is the second record, applied 5.000. A reading of 5.01 is off by 0.010, which is 0.100
    // percent of the full scale of 10 (of the applied value it would be 0.200). That is above the
    // accuracy of 0.05 set earlier, and the row is marked.
    ui::setText(certDataPanel, rowid[1][kReadingBox], "5.01");
    ui::commit(certDataPanel, rowid[1][kReadingBox]);
    EXPECT_EQ(box(1, kReadingBox), "    5.010");
    EXPECT_EQ(box(1, kErrorBox), "    0.010");
    EXPECT_EQ(box(1, kPercentBox), "    0.100");
    EXPECT_EQ(box(1, kMarkBox), "*");
}

TEST_F(CertSessionTest, StoredDataRefusesAFileOfAnotherKind)
{
    makeCertFunction1();
    chooseFile(storeFile("notes.txt", "x"));
    ui::commit(certPanel, certctl::storedData);
    expectPopups({{"File Extension", "Invalid file extension"}});
    // A handle still 0 shows that the refusal came without leaving a parameters panel open.
    EXPECT_EQ(certParamsPanel, 0);
}

}  // namespace
