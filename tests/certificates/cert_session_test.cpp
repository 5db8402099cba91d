// Certificate session: the standard's accuracy code, the type choice, the
// guard of the make command, the exit, and deleting a saved pair.

#include <functional>

#include "morvetin/certificates/typed_entries.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/startup_state.h"
#include "tests/certificates/cert_session_fixture.h"

namespace {

using certsessiontest::CertSessionTest;

// Checks what surrounds the results of a certificate: how its session is opened, guarded and
// closed, and how saved certificates are deleted and printed. The session lives in global panel
// handles and open flags, which the tests read after committing controls or calling the menu
// functions. Closing asks whether entries would be lost, and that depends on a person's typing or
// on readings taken, not on what the program itself wrote. File choices and confirmations are
// queued before the call that uses them.
TEST(AccuracyCode, MantissaOverPowerOfTenWithinLimits)
{
    // Two digits are divided by ten to the power of the third: "253" is 25 / 1000 = 0.025. Results
    // outside the limits, and codes that are not digits, fall back to 0.05: "100" gives 10 and is
    // accepted, "110" gives 11 and is not, and "105" gives 0.0001, which is too small.
    const std::pair<const char*, double> cases[] = {
        {"253", 0.025}, {"012", 0.01}, {"753", 0.075}, {"100", 10},  {"110", 0.05},
        {"000", 0.05},  {"109", 0.05}, {"105", 0.05},  {"?x1", 0.05}, {"", 0.05},
    };
    for (const auto& [code, accuracy] : cases) {
        // Zeroed and one longer than the code, so the text stays terminated when strncpy copies
        // all three characters.
        char held[4] = {};
        std::strncpy(held, code, 3);
        EXPECT_DOUBLE_EQ(accuracyFromCode(held), accuracy) << code;
    }
}

TEST_F(CertSessionTest, LeakTypeOpensTheCertificatePanelWithTheStandard)
{
    unitOnline = 1;
    // By the code's rule this is 30 / 1000 = 0.03, the accuracy expected on the panel below.
    std::strcpy(g_unitAccuracy, "303");
    std::strcpy(g_instrumentserialno, "RX3-1");
    std::strcpy(g_pmUnitNumber, "PM-2");
    g_portNo = 1;
    g_event_unit = 1;
    makeCertFunction();
    ASSERT_EQ(certtypepanelopen, 1);
    // Chooses the leak type; the commit after it closes the choice and opens the certificate
    // panel.
    ui::setValue(certtypepanel, 2, 1);
    ui::commit(certtypepanel, 3);

    EXPECT_EQ(certtypepanelopen, 0);
    EXPECT_EQ(calCertType, kCertLeak);
    EXPECT_EQ(std::string(logEventTimeTypeText), "/minutes");
    ASSERT_EQ(certPanelOpened, 1);
    EXPECT_DOUBLE_EQ(ui::numericValue(certPanel, certctl::standardAccuracy), 0.03);
    EXPECT_EQ(ui::textValue(certPanel, certctl::standardSerial), "PM-2");  // port 2: the module
    EXPECT_EQ(ui::label(certPanel, certctl::accuracy), "Leak Rate Spec:");
    EXPECT_FALSE(ui::indicator(certPanel, certctl::range));
    EXPECT_EQ(ui::textValue(certPanel, certctl::date).size(), 10u);
    EXPECT_TRUE(ui::timersSuspended());
}

// The certificate's close ends the session: it drops what a person changed
// on the certificate, its parameters or its data, and readings taken.
TEST_F(CertSessionTest, ClosingTheCertificateWouldDropWhatWasEnteredOnAnyOfItsPanels)
{
    struct Case {
        const char* what;
        std::function<void()> enter;
        bool drops;
    };
    // Text set by the program does not count as an entry, as the user name case shows. A reading
    // counts by its flag alone, without any typing.
    const Case cases[] = {
        {"nothing entered", [] {}, false},
        {"the program's own settings", [] { ui::setText(certPanel, certctl::userName, "Ann"); }, false},
        {"typed on the certificate", [] { ui::noteChangedByPerson(certPanel); }, true},
        {"typed on the parameters", [] { ui::noteChangedByPerson(certParamsPanel); }, true},
        {"a reading taken", [] { certReadingTaken[3] = 1; }, true},
    };
    for (const Case& c : cases) {
        // Clears the flags of the round before, so that each case is judged by its own entry.
        resetCertState();
        openParameters(kCertDataLive);
        c.enter();
        EXPECT_EQ(closeDropsEntries(certPanel), c.drops) << c.what;
        // The main panel is not part of the session, so its close must not warn about the
        // certificate's entries.
        EXPECT_FALSE(closeDropsEntries(mainPanel)) << c.what;
        clearCertSession();
    }
}

// A procedure's close drops what was typed into it, and only that; the
// panels of settings beside the certificates (the header and footer, the
// user names, the certificate number) drop typing as their Cancel does.
TEST_F(CertSessionTest, ClosingAProcedureWouldDropWhatWasTypedIntoIt)
{
    struct Case {
        // Points to the program's own handle, so the loop can load a panel into it and set it back
        // to 0 after discarding the panel.
        std::int32_t* handle;
        int resource;
        bool dropsTyping;
    };
    const Case cases[] = {
        {&calPanel, 43, true},
        {&certHFP, 7, false},
        {&certUserNamePanel, 10, false},
        {&rx3CertificateNumberPanel, 8, false},
    };
    for (const Case& c : cases) {
        *c.handle = ui::loadPanel(mainPanel, c.resource);
        // Asked before and after the typing, because a panel just loaded must not count as
        // changed.
        EXPECT_FALSE(closeDropsEntries(*c.handle)) << c.resource;
        ui::noteChangedByPerson(*c.handle);
        EXPECT_EQ(closeDropsEntries(*c.handle), c.dropsTyping) << c.resource;
        ui::discardPanel(*c.handle);
        *c.handle = 0;
    }
}

TEST_F(CertSessionTest, MakeDoesNothingWhileAPanelIsOpenEvenWithAPassword)
{
    openParameters(kCertDataLive);
    // With a password filled in, a missing one cannot be the reason that nothing opens; the open
    // panel has to be what stops the command.
    std::strcpy(p_passwordValue, "secret");
    const int before = static_cast<int>(ui::panelHandles().size());
    makeCert(mainMenuBar, 0, mainPanel);
    EXPECT_EQ(static_cast<int>(ui::panelHandles().size()), before);
    EXPECT_EQ(certtypepanelopen, 0);
}

TEST_F(CertSessionTest, ExitOfflineDiscardsThePanelsAndKeepsTimersSuspended)
{
    openParameters(kCertDataLive);
    enterIndicator(10, 3, 0);
    pressOk();
    ASSERT_TRUE(ui::panelExists(certDataPanel));
    ui::commit(certPanel, 22);
    EXPECT_EQ(certPanelOpened, 0);
    EXPECT_EQ(certDataPanelOpened, 0);
    EXPECT_EQ(certPanel, 0);
    EXPECT_EQ(certDataPanel, 0);
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_EQ(certDataStoredReal, kCertDataLive);  // kept after the session
    // The exit leaves the timers suspended while offline, so the test resumes them itself.
    ui::resumeTimers();
}

TEST_F(CertSessionTest, DeleteRemovesTheCertificateAndItsText)
{
    const std::string cer = storeFile("CERT1.CER", "record");
    storeFile("CERT1.txt", "text");
    chooseFile(cer);
    answerConfirm(true);
    deleteCertFunction();
    EXPECT_FALSE(files::exists(cer));
    EXPECT_FALSE(files::exists(recordstest::kDataFolder + "CERT1.txt"));

    chooseFile(storeFile("notes.txt", "x"));
    // No confirmation is queued for this call or the next: the wrong extension is refused before
    // the user is asked. The first file shows that an upper-case .CER is accepted.
    deleteCertFunction();
    // A folder named like a certificate does not make its files certificates.
    chooseFile(recordstest::kDataFolder + "old.cer.d\\notes.txt");
    deleteCertFunction();
    expectPopups({{"Delete file", "  " + cer + "  "},
                  {"Delete Certificate file", "Must have .cer extension"},
                  {"Delete Certificate file", "Must have .cer extension"}});
}

TEST_F(CertSessionTest, DeleteRemovesThePairWhateverTheCaseOfItsTextExtensionAndNothingElse)
{
    // A certificate saved as CAL1.TXT keeps its record in CAL1.cer.
    const std::string cer = storeFile("CAL1.cer", "record");
    // The text's extension matches in any case, so two text files can belong to one record and
    // both must go.
    const std::vector<std::string> pair = {cer, storeFile("CAL1.TXT", "text"), storeFile("CAL1.Txt", "text")};
    // Near misses that must stay: a name differing in case, a longer name, a further suffix and
    // another extension. The name itself is thus compared exactly.
    const std::vector<std::string> others = {storeFile("cal1.TXT", "another name"), storeFile("CAL10.TXT", "another"),
                                             storeFile("CAL1.TXT.bak", "a copy"), storeFile("CAL1.doc", "export")};
    chooseFile(cer);
    answerConfirm(true);
    deleteCertFunction();
    for (const std::string& path : pair) {
        EXPECT_FALSE(files::exists(path)) << path;
    }
    for (const std::string& path : others) {
        EXPECT_TRUE(files::exists(path)) << path;
    }
}

TEST_F(CertSessionTest, PrintSendsAtMostTenThousandBytes)
{
    chooseFile(storeFile("long.txt", std::string(12000, 'x')));
    answerConfirm(true);
    printCertFunction();
    const auto printed = print::takePrinted();
    ASSERT_EQ(printed.size(), 1u);
    // The text of 12000 bytes is cut, not refused, and the closing message still reports it as
    // printed.
    EXPECT_EQ(printed[0].size(), 10000u);
    const auto shown = popups::takeShown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().request.text, "Certificate printed");
}

}  // namespace
