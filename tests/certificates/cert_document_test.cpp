// The normal certificate: the .cer record byte for byte, the printable
// text, Print to the spool, Save as a .txt/.cer pair, the preview, and the
// reload of a saved record back into the panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "morvetin/certificates/cert_reload.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/certificates/leak_document.h"
#include "morvetin/model/link_state.h"
#include "morvetin/shell/password.h"
#include "tests/certificates/cert_document_fixture.h"

namespace {

using certdoctest::CertDocumentTest;
using recordstest::kDataFolder;

// Exercises certificate output and reload by filling panels, then calling formatlog directly or
// committing a button, and checking the record buffer certBuf, the printable text, the spool or
// the files on disk. formatlog lays the record out in certBuf and leaves its length in certoffset,
// so a check of either needs a build before it. Tests that build live or stored data set
// certDataStoredReal first. Reload runs the other way: editCertFunction takes a chosen file and
// puts its record back into panels and globals. File names and confirm answers must be queued
// before the action that asks for them.
constexpr int kViewButton = 13;
// These are control numbers on the certificate panel (resource 5), pressed with ui::commit on
// certPanel, so they must stay in step with that resource.
constexpr int kPrintButton = 16;
constexpr int kSaveButton = 19;

// Gives an expected value whose closing NUL counts in its length: withNul("0") is two bytes. The
// NUL is added as a char because appending the literal "\0" would add nothing, a C string ending
// at its first NUL.
std::string withNul(std::string_view text) { return std::string(text) + '\0'; }

// The offsets form one chain. The headings take 18 bytes from 851 to 869, and a row takes 41 (four
// fields of ten and a mark), so the space up to 1771 holds 22 rows. The footer's 200 bytes reach
// 1971, the name's 30 reach 2001, and the closing NUL there makes the length 2002. Widening one
// field moves everything behind it.
TEST_F(CertDocumentTest, SavedRecordHoldsEveryFieldAtItsOffset)
{
    openCertificatePanel();
    openDataPanels(2);
    certDataStoredReal = kCertDataLive;
    formatlog(kBuildForSave);

    ASSERT_EQ(certoffset, 2002);
    EXPECT_EQ(record(56, 1), " ");
    EXPECT_EQ(record(57, 1), "0");
    EXPECT_EQ(record(58, 4), withNul("0") + "  ") << "type 0: the digit, a NUL and blanks";
    EXPECT_EQ(record(62, 1), "0");
    EXPECT_EQ(record(63, 8), withNul("4.000") + "  ");
    EXPECT_EQ(record(79, 8), withNul("0.000") + "  ");
    // With three decimals the number would be 10000.000, nine characters for a field of eight. The
    // last zero and the NUL are both lost, so a reader has to go by the field width and not look
    // for a terminator.
    EXPECT_EQ(record(87, 8), "10000.00") << "a longer number is cut to its field";
    EXPECT_EQ(record(95, 8), withNul("-1.000") + " ");
    EXPECT_EQ(record(111, 4), withNul("3") + "  ");
    // The name stands in the record twice with different padding: nineteen NULs here, nineteen
    // blanks at 1971.
    EXPECT_EQ(record(127, 30), std::string("A.N. Tester") + std::string(19, '\0'));
    EXPECT_EQ(record(157, 5), withNul("2.03"));
    EXPECT_EQ(record(162, 351), std::string(351, ' '));
    EXPECT_EQ(record(513, 20), "SN-1234" + std::string(13, ' '));
    EXPECT_EQ(record(533, 20), "C-77" + std::string(16, ' '));
    EXPECT_EQ(record(593, 24), "0 to 10 bar" + std::string(13, ' '));
    EXPECT_EQ(record(617, 20), "0.050" + std::string(15, ' '));
    EXPECT_EQ(record(637, 24), "4-20 mA" + std::string(17, ' '));
    EXPECT_EQ(record(681, 20), "0.025" + std::string(15, ' '));
    EXPECT_EQ(record(701, 30), "Reference" + std::string(21, ' '));
    EXPECT_EQ(record(751, 100), "ABC\n" + std::string(96, ' ')) << "one note line, a line feed, then blanks";
    EXPECT_EQ(record(851, 18), "bar   bar   bar   ");
    EXPECT_EQ(record(869, 41), "1.001     1.000     0.001     0.010      ");
    // The fixture marks row 2 alone, so the star in the 41st byte shows that the mark belongs to
    // its own row.
    EXPECT_EQ(record(910, 41), "2.001     2.000     0.001     0.010     *");
    EXPECT_EQ(record(951, 41), std::string(41, ' ')) << "a row without values stays blank";
    EXPECT_EQ(record(1771, 200), "F1\nF2\n\n" + std::string(193, ' ')) << "two of four footer lines";
    EXPECT_EQ(record(1971, 30), "A.N. Tester" + std::string(19, ' '));
    EXPECT_EQ(certBuf[2001], '\0');
}

// Checks the total size first, then fragments, so a shifted column shows up even where no fragment
// looks. The size depends on the language and the page offset, which is why the message names
// both.
TEST_F(CertDocumentTest, PrintableTextKeepsItsFixedLayout)
{
    openCertificatePanel();
    openDataPanels(1);
    certDataStoredReal = kCertDataLive;
    formatlog(kBuildForPrint);
    const std::string text = certificateText();

    EXPECT_EQ(text.size(), 2592u) << "English texts and page offset 4";
    EXPECT_EQ(text.substr(0, 8), "     \n\n\n");
    EXPECT_EQ(text.substr(8, 53), std::string(24, ' ') + "Certificate Of Calibration\n\n\n");
    EXPECT_NE(text.find("   Serial No   :SN-1234             "), std::string::npos);
    EXPECT_NE(text.find("\n          bar            bar          bar   \n\n     1.001     "), std::string::npos);
    EXPECT_NE(text.find("1.001           1.000        0.001        0.010        \n"), std::string::npos);
    // The NUL after the version is part of the text and counts in the 2592 bytes; code that
    // handles the text as a C string would come out one byte shorter.
    EXPECT_EQ(text.substr(text.size() - 5), withNul("2.03"));
    // The blank stretch runs from 57 to 513, where the serial number starts. Only byte 56 and what
    // lies before it are left out of this check.
    EXPECT_EQ(record(57, 456), std::string(456, ' ')) << "the parameter block is written only by a save";

    // At offset 4 the five leading blanks were followed by three line feeds; at offset 1 there are
    // none, so the title's 24 blanks follow directly. The text has to be built again for the new
    // offset to show.
    certHeaderOffset = 1;
    formatlog(kBuildForPrint);
    EXPECT_EQ(certificateText().substr(0, 29), "     " + std::string(24, ' ')) << "no room for a letterhead";
}

// Each of the three headings grows from six bytes to nine, which adds 3 x 3 = 9 to the length and
// moves the first row from 869 to 878.
TEST_F(CertDocumentTest, AltitudeHeadingsMoveTheRowsByNine)
{
    openCertificatePanel();
    openDataPanels(1);
    for (int control : {100, 101, 102}) {
        ui::setText(certDataPanel, control, "Local(ft)");
    }
    g_altitude = 1;  // a live flag does not count for stored data
    certDataStoredReal = kCertDataStored;
    formatlog(kBuildForSave);
    // The headings already read Local(ft), yet the length is still 2002: the stored flag
    // f_altitude decides the layout, not the heading text.
    EXPECT_EQ(certoffset, 2002);

    f_altitude = 1;
    formatlog(kBuildForSave);
    EXPECT_EQ(certoffset, 2011);
    EXPECT_EQ(record(851, 27), "Local(ft)Local(ft)Local(ft)");
    EXPECT_EQ(record(878, 10), "1.001     ");
    const std::string text = certificateText();
    EXPECT_NE(text.find("Altitude"), std::string::npos);
    // The wider headings are paid for by narrower gaps: 10, 9 and 7 blanks before six-byte
    // headings become 7, 6 and 4 before nine-byte ones, and both lines come to 44.
    EXPECT_NE(text.find("\n       Local(ft)      Local(ft)    Local(ft)\n\n"), std::string::npos)
        << "the heading line stays 44 bytes";
}

TEST_F(CertDocumentTest, PrintSendsTheTextToTheSpoolOnlyWithData)
{
    // The data panel is left closed at first, so the first press has to be refused and leave the
    // spool empty; opening it is the one change before the second press.
    openCertificatePanel();
    ASSERT_TRUE(ui::commit(certPanel, kPrintButton));
    ASSERT_EQ(popups::takeShown().at(0).request.text, "No stored or live data ");
    EXPECT_TRUE(print::takePrinted().empty());

    openDataPanels(1);
    ASSERT_TRUE(ui::commit(certPanel, kPrintButton));
    const std::vector<std::string> printed = print::takePrinted();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], certificateText());
}

// One file name is chosen, and the record's name is derived from it by changing the extension,
// whatever the case of the .TXT typed.
TEST_F(CertDocumentTest, SaveWritesTheTextAndRecordPair)
{
    openCertificatePanel();
    openDataPanels(3);
    chooseFile(kDataFolder + "CAL1.TXT");
    ASSERT_TRUE(ui::commit(certPanel, kSaveButton));

    const auto text = files::readWhole(kDataFolder + "CAL1.TXT");
    const auto cer = files::readWhole(kDataFolder + "CAL1.cer");
    ASSERT_TRUE(text && cer);
    EXPECT_EQ(text->size(), 2592u);
    EXPECT_EQ(cer->size(), 2002u);
    EXPECT_EQ(popups::takeShown().back().request.text, "Cert file saved");
    EXPECT_FALSE(ui::timersSuspended());

    // An existing name declined goes back to the selection; cancel there
    // writes nothing.
    files::writeWhole(kDataFolder + "OLD.txt", std::string_view("kept"));
    // One name and one No are queued. After the No the selection opens again, finds no further
    // name and so counts as cancelled; OLD.txt keeps its four bytes.
    chooseFile(kDataFolder + "OLD.txt");
    answerConfirm(false);
    ASSERT_TRUE(ui::commit(certPanel, kSaveButton));
    EXPECT_EQ(files::size(kDataFolder + "OLD.txt"), 4);
    EXPECT_FALSE(files::exists(kDataFolder + "OLD.cer"));
}

// Answers every popup with its default, and notes what the pair's files
// hold at the moment the save is called done.
class PairWitness : public popups::Answerer {
public:
    // Sizes are taken while the closing message is being answered, so they show what was on disk
    // at that moment and not after the save returned.
    popups::Answer answer(const popups::Request& request) override
    {
        if (request.text == "Cert file saved") {
            textSize = files::size(kDataFolder + "PAIR.TXT");
            recordSize = files::size(kDataFolder + "PAIR.cer");
        }
        if (request.kind == popups::Kind::File && !files.empty()) {
            // Each name is used up when given. Once the list is empty a file selection falls
            // through to the last return, which carries no name and ends the selection.
            popups::Answer chosen{0, files.front()};
            files.erase(files.begin());
            return chosen;
        }
        // A confirm gets 1, which lets the save go on over the existing PAIR files; other popups
        // get 0.
        return {request.kind == popups::Kind::Confirm ? 1 : 0, std::nullopt};
    }

    std::vector<std::string> files;
    // The value -1 means the closing message never came, which no real file size can be mistaken
    // for.
    long long textSize = -1;
    long long recordSize = -1;
};

// Both files exist beforehand with contents unlike a certificate's, so a replaced, cut or
// half-written pair is visible. The two faults run first and must leave the old pair in place for
// the good save that follows.
TEST_F(CertDocumentTest, APairIsWholeBeforeItIsCalledSavedAndAFailedSaveReplacesNeither)
{
    openCertificatePanel();
    openDataPanels(3);
    storeFile("PAIR.TXT", "old text");
    storeFile("PAIR.cer", "old record");
    auto witness = std::make_shared<PairWitness>();
    popups::setAnswerer(witness);

    const std::pair<files::WriteFault, const char*> faults[] = {
        {files::WriteFault::readOnly, "Read-only file system"}, {files::WriteFault::fullDisk, "No space left on device"}};
    for (const auto& [fault, reason] : faults) {
        SCOPED_TRACE(reason);
        witness->files = {kDataFolder + "PAIR.TXT"};
        files::simulateWriteFault(fault);
        ASSERT_TRUE(ui::commit(certPanel, kSaveButton));
        // The fault is lifted before the checks, so that it does not reach beyond the save under
        // test.
        files::simulateWriteFault(files::WriteFault::none);
        std::vector<std::string> said;
        for (const popups::Shown& popup : popups::takeShown()) {
            said.push_back(popup.request.title + " / " + popup.request.text);
        }
        EXPECT_NE(std::find(said.begin(), said.end(), std::string("OpenFile / Error opening file\n") + reason),
                  said.end());
        EXPECT_EQ(std::find(said.begin(), said.end(), "File saved / Cert file saved"), said.end());
        EXPECT_EQ(files::readWhole(kDataFolder + "PAIR.TXT"), files::Bytes({'o', 'l', 'd', ' ', 't', 'e', 'x', 't'}));
        // The old record is 10 bytes and a new one would be 2002, so the size alone tells them
        // apart.
        EXPECT_EQ(files::size(kDataFolder + "PAIR.cer"), 10);
        EXPECT_FALSE(ui::timersSuspended());
    }

    witness->files = {kDataFolder + "PAIR.TXT"};
    ASSERT_TRUE(ui::commit(certPanel, kSaveButton));
    EXPECT_EQ(popups::takeShown().back().request.text, "Cert file saved");
    EXPECT_EQ(witness->textSize, 2592);
    EXPECT_EQ(witness->recordSize, 2002);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files::map(kDataFolder)), {}), 2)
        << "no temporary is left beside the pair";
}

// The pair is named with an accent, which stands on disk in UTF-8.
TEST_F(CertDocumentTest, ReloadGivesBackTheSavedFieldsAndRecord)
{
    openCertificatePanel();
    openDataPanels(5);
    // The hex escape ends at the r, which is not a hex digit; a letter from a to f in its place
    // would be read as part of the escape.
    chooseFile(kDataFolder + "c\xE9rt1.txt");
    ASSERT_TRUE(ui::commit(certPanel, kSaveButton));
    // The record is copied out because later builds reuse certBuf. The copy starts at 57 and holds
    // 1945 bytes, closing NUL included, so the bytes before the type digit are not compared.
    const std::string saved(certBuf + 57, 2002 - 57);
    for (const char* name : {"c\xC3\xA9rt1.txt", "c\xC3\xA9rt1.cer"}) {
        EXPECT_TRUE(std::filesystem::exists(files::map(kDataFolder) / name)) << name;
    }

    clearCertSession();
    chooseFile(kDataFolder + "c\xE9rt1.cer");
    editCertFunction();

    EXPECT_EQ(certDataStoredReal, kCertDataLoaded);
    EXPECT_EQ(numCalPoints, 5);
    EXPECT_EQ(ui::textValue(certPanel, 2), "SN-1234" + std::string(13, ' ')) << "fields come back at full width";
    EXPECT_DOUBLE_EQ(ui::numericValue(certPanel, 7), 0.05);
    // Row n starts at control 125 + 5n, so 135 is the first box of row 2 and 139 its mark; 125
    // itself holds the column title.
    EXPECT_EQ(ui::textValue(certDataPanel, 135), "2.001     ");
    EXPECT_EQ(ui::textValue(certDataPanel, 139), "*");
    EXPECT_DOUBLE_EQ(ui::numericValue(certParamsPanel, 8), 10000);
    EXPECT_DOUBLE_EQ(ui::numericValue(certParamsPanel, 15), -1);
    // The fixture entered 10 as this control's value; after the reload it is looked for as the
    // control's upper limit.
    EXPECT_DOUBLE_EQ(ui::maximum(certParamsPanel, 16), 10);
    EXPECT_DOUBLE_EQ(ui::numericValue(certParamsPanel, 10), 3);
    EXPECT_EQ(ui::textValue(certDataPanel, 125), "Applied Pressure");
    EXPECT_TRUE(ui::indicator(certDataPanel, 130)) << "reloaded rows are not edited";

    formatlog(kBuildForSave);
    EXPECT_EQ(std::string(certBuf + 57, 2002 - 57), saved) << "saving again writes the same record";
}

TEST_F(CertDocumentTest, ReloadReadsAltitudeHeadingsAndCancelChangesNothing)
{
    // The record is 2011 bytes long, nine more than usual, and its first row lies at 878 because
    // the three headings take 27 bytes from 851.
    std::string cer = recordstest::bytesOf(2011, {{57, "0"}, {58, withNul("0")}, {851, "Local(m )Local(m )Local(m )"},
                                                  {878, "123.4     "}});
    files::writeWhole(kDataFolder + "ALT.cer", cer);
    chooseFile(kDataFolder + "ALT.cer");
    editCertFunction();
    EXPECT_EQ(f_altitude, 1);
    EXPECT_EQ(f_bottomUnit, '?');
    EXPECT_EQ(numCalPoints, 1);
    EXPECT_EQ(ui::textValue(certDataPanel, 130), "123.4     ");
    EXPECT_EQ(ui::textValue(certDataPanel, 125), "Applied Altitude");

    const int panelsBefore = static_cast<int>(ui::panelHandles().size());
    editCertFunction();  // no answer queued: cancel
    EXPECT_EQ(static_cast<int>(ui::panelHandles().size()), panelsBefore);
}

TEST_F(CertDocumentTest, ReloadTakesThePlaceOfTheOpenSessionWithOneSetOfPanels)
{
    files::writeWhole(kDataFolder + "N.cer", recordstest::bytesOf(2002, {{57, "0"}, {513, "NORMAL"}}));
    files::writeWhole(kDataFolder + "L.cer", recordstest::bytesOf(leakrec::length, {{57, "1"}, {513, "LEAK"}}));
    // Counts the loaded panels made from one resource, so a panel left behind by the previous
    // session shows as 2 or as an unexpected 1.
    const auto loaded = [](int resource) {
        int count = 0;
        for (const int panel : ui::panelHandles()) {
            count += ui::panelResource(panel) == resource ? 1 : 0;
        }
        return count;
    };
    struct Step {
        const char* file;
        const char* serial;
        int dataPanels;
        int leakPanels;
    };
    openCertificatePanel();
    openDataPanels(2);
    // Starting from the hand-opened normal certificate, the steps cover normal to normal, normal
    // to leak, leak to leak and leak to normal. Byte 57 of the file, 0 or 1, picks the kind.
    const Step steps[] = {
        {"N.cer", "NORMAL", 1, 0}, {"L.cer", "LEAK", 0, 1}, {"L.cer", "LEAK", 0, 1}, {"N.cer", "NORMAL", 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file);
        chooseFile(kDataFolder + step.file);
        editCertFunction();
        EXPECT_EQ(loaded(5), 1) << "certificate panels";
        EXPECT_EQ(loaded(4), step.dataPanels) << "parameters panels";
        EXPECT_EQ(loaded(6), step.dataPanels) << "data panels";
        EXPECT_EQ(loaded(47), step.leakPanels) << "leak result panels";
        // Reloaded fields come back padded to their full width, so just the leading characters are
        // compared.
        EXPECT_EQ(ui::textValue(certPanel, 2).substr(0, std::strlen(step.serial)), step.serial);
        EXPECT_EQ(certDataPanelOpened, step.dataPanels);
        EXPECT_EQ(leakResultPanelOpen, step.leakPanels);
    }

    endCertSession();
    EXPECT_EQ(loaded(5) + loaded(4) + loaded(6) + loaded(47), 0) << "the exit ends the session's panels";
}

// A reload over a certificate with entries a person made asks first, with
// No preset: No keeps the open certificate as it was; over one with
// nothing entered it asks nothing.
TEST_F(CertDocumentTest, ReloadOverEntriesAsksAndNoKeepsThem)
{
    files::writeWhole(kDataFolder + "N.cer", recordstest::bytesOf(2002, {{57, "0"}, {513, "NORMAL"}}));
    struct Case {
        const char* what;
        bool typed;
        bool yes;
        const char* serialAfter;
    };
    const Case cases[] = {
        {"nothing entered", false, false, "NORMAL"},
        {"typed, No", true, false, "SN-1234"},
        {"typed, Yes", true, true, "NORMAL"},
    };
    // Every round starts from a cleared session and a newly opened certificate, so neither the
    // entries nor the answer of one case reach the next.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        clearCertSession();
        openCertificatePanel();
        const int open = certPanel;
        chooseFile(kDataFolder + "N.cer");
        if (test.typed) {
            // Filling the panel with ui::setText does not count as a person's entry, so the change
            // is noted explicitly; without it no question would be asked.
            ui::noteChangedByPerson(certPanel);
            answerConfirm(test.yes);
        }
        editCertFunction();

        std::vector<popups::Request> questions;
        for (const popups::Shown& shown : popups::takeShown()) {
            if (shown.request.kind == popups::Kind::Confirm) {
                questions.push_back(shown.request);
            }
        }
        ASSERT_EQ(questions.size(), test.typed ? 1u : 0u);
        if (test.typed) {
            EXPECT_EQ(questions[0].title, "OpenFile");
            EXPECT_EQ(questions[0].text, "Overwrite Y/N ?");
            EXPECT_EQ(questions[0].preset, popups::Preset::No);
        }
        EXPECT_EQ(ui::textValue(certPanel, 2).substr(0, std::strlen(test.serialAfter)), test.serialAfter);
        // The panel handle stays the same just for a typed certificate answered with No; in the
        // other two cases the reload must have put a new panel in its place.
        EXPECT_EQ(certPanel == open, test.typed && !test.yes) << "the open certificate kept";
    }
}

// A file of no bytes has no type digit either. It is taken as a normal certificate with no points,
// and the serial field becomes 20 blanks.
TEST_F(CertDocumentTest, EmptyCertificateFileReloadsAsABlankCertificate)
{
    files::writeWhole(kDataFolder + "EMPTY.cer", std::string());
    chooseFile(kDataFolder + "EMPTY.cer");
    editCertFunction();
    EXPECT_EQ(logLeakCert, 0);
    EXPECT_EQ(certDataStoredReal, kCertDataLoaded);
    EXPECT_EQ(numCalPoints, 0);
    EXPECT_EQ(ui::textValue(certPanel, 2), std::string(20, ' '));
}

TEST_F(CertDocumentTest, EditCommandRunsTheReloadBehindThePassword)
{
    files::writeWhole(kDataFolder + "E.cer", recordstest::bytesOf(2002, {{57, "0"}, {513, "SER"}}));
    chooseFile(kDataFolder + "E.cer");
    // The file is queued before the gate, because the command the gate starts opens the file
    // selection at once.
    enterPasswordGate('2');
    ASSERT_GT(certPanel, 0);
    EXPECT_EQ(firstLine(certPanel, 2).substr(0, 3), "SER");
}

TEST_F(CertDocumentTest, PreviewShowsTheCertificateText)
{
    openCertificatePanel();
    // Unlike Print, the preview is not refused when there is no data panel.
    ASSERT_TRUE(ui::commit(certPanel, kViewButton));
    ASSERT_GT(certViewPanel, 0);
    EXPECT_EQ(ui::textValue(certViewPanel, 2), certificateText()) << "no data panel: blank headings and rows";
    ASSERT_TRUE(ui::commit(certViewPanel, 3));
    EXPECT_FALSE(ui::panelExists(certViewPanel));
}

}  // namespace
