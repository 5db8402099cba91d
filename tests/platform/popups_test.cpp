/*
 * Runs popups without a screen, by letting an answerer or the built-in defaults reply, then checks
 * both the replies and the record of what was shown. The answerer and the record are shared by the
 * whole process, so the fixture clears both before and after each test. Taking the record empties
 * it, which is why a test takes it once and keeps the copy.
 */
#include <gtest/gtest.h>

#include "platform/popups.h"

namespace {

class Popups : public ::testing::Test {
protected:
    void SetUp() override {
        popups::setAnswerer(nullptr);
        popups::takeShown();
    }
    void TearDown() override {
        popups::setAnswerer(nullptr);
        popups::takeShown();
    }
};

TEST_F(Popups, WithoutAnAnswererEachPopupTakesItsDefault) {
    popups::message("T", "hello");
    EXPECT_EQ(popups::confirm("T", "sure?"), 0);
    // Buttons count from 1, and the last argument names the one used when nobody answers: 3 is
    // "C".
    EXPECT_EQ(popups::generic("T", "which?", {"A", "B", "C"}, 3), 3);
    EXPECT_EQ(popups::prompt("T", "name?", 10), std::nullopt);
    EXPECT_EQ(popups::selectFile("c:\\morvetin\\data", "*.log", "Open", false), std::nullopt);

    const auto shown = popups::takeShown();
    // Stops the test here if the count is off, as the lines below index into the list.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].request.kind, popups::Kind::Message);
    EXPECT_EQ(shown[0].request.text, "hello");
    EXPECT_EQ(shown[2].request.buttons, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(shown[2].answer.button, 3);
    EXPECT_EQ(shown[4].request.pattern, "*.log");
    EXPECT_TRUE(popups::takeShown().empty()) << "taking empties the record";
}

TEST_F(Popups, AQueueAnswersInOrderThenFallsBackToDefaults) {
    auto queue = std::make_shared<popups::QueueAnswerer>();
    // Each entry holds a button number and an optional text. The confirm and the generic popup use
    // the number, the prompt and the file selection the text.
    queue->push({1, std::nullopt});
    queue->push({2, std::nullopt});
    queue->push({0, "Operator"});
    queue->push({0, "c:\\morvetin\\data\\a.log"});
    popups::setAnswerer(queue);

    EXPECT_EQ(popups::confirm("T", "sure?"), 1);
    EXPECT_EQ(popups::generic("T", "which?", {"A", "B"}, 1), 2);
    // The record keeps the cut text too, as checked below, not the full "Operator" from the queue.
    EXPECT_EQ(popups::prompt("T", "name?", 4), "Oper") << "a prompt holds at most its length";
    EXPECT_EQ(popups::selectFile("", "*.log", "Open", false), "c:\\morvetin\\data\\a.log");
    EXPECT_EQ(queue->pending(), 0u);
    EXPECT_EQ(popups::confirm("T", "again?"), 0);

    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2].answer.text, "Oper");
}

TEST_F(Popups, AGenericAnswerOutsideItsButtonsIsTheEscapeButton) {
    auto queue = std::make_shared<popups::QueueAnswerer>();
    // With two buttons, 5 lies above the range and 0 below it; both turn into the escape button, 2
    // in the first call and 1 in the second.
    queue->push({5, std::nullopt});
    queue->push({0, std::nullopt});
    popups::setAnswerer(queue);
    EXPECT_EQ(popups::generic("T", "which?", {"A", "B"}, 2), 2);
    EXPECT_EQ(popups::generic("T", "which?", {"A", "B"}, 1), 1);
}

}  // namespace
