// Web publishing as the demo runs it: the program from the build folder,
// with no MORVETIN_TELLUX, starts the tellux the build made, and the
// uploads reach the web address set up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "end_to_end/session.h"
#include "end_to_end/web_server.h"

namespace {

constexpr double kUploadEvery = 3.0;  // seconds
// tellux starts, links to the program and uploads: generous, for a busy
// machine under the sanitizers.
constexpr double kFirstUploadSeconds = 60.0;

TEST(WebPublishing, TheProgramInTheBuildFolderPublishesThroughTheTelluxTheBuildMade)
{
    e2e::WebServer web;
    e2e::Session session("rx3pro");
    // An empty variable counts as none; the test's own environment might
    // otherwise name a tellux.
    ASSERT_NO_FATAL_FAILURE(session.start({{"MORVETIN_TELLUX", ""}}));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    session.publishToTheWeb(kUploadEvery, web.address() + "/up.asp");

    EXPECT_TRUE(session.waitFor([&] { return !web.targets().empty(); }, kFirstUploadSeconds))
        << "no upload reached the web server";
    EXPECT_EQ(session.popups(), std::vector<e2e::Popup>{});
    const std::vector<std::string> targets = web.targets();
    if (!targets.empty()) {
        EXPECT_EQ(targets[0].rfind("/up.asp?mydate=", 0), 0u) << targets[0];
    }
}

}  // namespace
