// The fixture of the configuration, password and zero-and-span tests: the
// live-operation fixture with those callbacks registered, queued popup
// answers, a configuration file for the family, and a scripted stand-in for
// the person an adjustment waits for.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "morvetin/model/config_image.h"
#include "morvetin/shell/almo_config.h"
#include "morvetin/shell/config_callbacks.h"
#include "morvetin/shell/password.h"
#include "morvetin/shell/user_units.h"
#include "morvetin/shell/vlm_config.h"
#include "morvetin/shell/zero_span.h"
#include "platform/popups.h"
#include "sim/frame.h"
#include "sim/instrument.h"
#include "tests/shell/live_fixture.h"

namespace configtest {

struct ShownPopup {
    std::string title;
    std::string text;
    bool operator==(const ShownPopup&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownPopup& popup)
{
    return out << '"' << popup.title << "\" / \"" << popup.text << '"';
}

class ConfigTest : public livetest::LiveTest {
protected:
    // A person's action while an adjustment waits: true once it has acted.
    using Action = std::function<bool()>;
    static constexpr int kPumpLimit = 1000;

    void SetUp() override
    {
        LiveTest::SetUp();
        registerConfigCallbacks();
        popups::setAnswerer(answers);
        setAdjustmentPump([this] { pump(); });
    }

    void TearDown() override
    {
        setAdjustmentPump(nullptr);
        popups::setAnswerer(nullptr);
        EXPECT_TRUE(script_.empty()) << script_.size() << " scripted actions were not taken";
        LiveTest::TearDown();
    }

    // The family's main window with `instrument` on COM1, online, and a
    // new configuration file (`initialImage`).
    void attach(int family, std::shared_ptr<sim::SimInstrument> instrument)
    {
        connect(family, std::move(instrument));
        fillNewConfigImage(true);
        writeConfigImage();
        initialImage = storedImage();
    }

    static std::string storedImage()
    {
        readConfigImage();
        return std::string(cfg_buffer, kConfigImageSize);
    }

    // The popups shown since the last look.
    static std::vector<ShownPopup> popupsShown()
    {
        std::vector<ShownPopup> shown;
        for (const popups::Shown& popup : popups::takeShown()) {
            shown.push_back({popup.request.title, popup.request.text});
        }
        return shown;
    }

    // Once panel `panel` is open (its flag set): types `value` into
    // control `valueControl` and presses `button`.
    static Action typeAndPress(const std::int32_t& open, const std::int32_t& panel, int valueControl, double value,
                               int button)
    {
        return [&open, &panel, valueControl, value, button] {
            if (open != 1) {
                return false;
            }
            ui::setValue(panel, valueControl, value);
            ui::commit(panel, button);
            return true;
        };
    }

    void script(std::initializer_list<Action> actions) { script_.insert(script_.end(), actions); }

    // The data packets the program has sent since the last look: letter
    // and data (plain commands have no data).
    std::vector<sim::Request> newRequests(const sim::SimInstrument& instrument)
    {
        sim::FrameReader reader;
        std::vector<sim::Request> requests;
        const auto& written = instrument.written();
        for (std::size_t i = seen_; i < written.size(); ++i) {
            if (const auto payload = reader.feed(written[i])) {
                requests.push_back(sim::parseRequest(*payload));
            }
        }
        seen_ = written.size();
        return requests;
    }

    static std::string letters(const std::vector<sim::Request>& requests)
    {
        std::string sent;
        for (const sim::Request& request : requests) {
            sent += request.letter;
        }
        return sent;
    }

    static std::string dataOf(const sim::Request& request) { return {request.data.begin(), request.data.end()}; }

    // The command lines the program has written since the last look,
    // without their checksum and line end.
    std::vector<std::string> newLines(const sim::SimInstrument& instrument)
    {
        std::vector<std::string> lines;
        std::string line;
        const auto& written = instrument.written();
        for (std::size_t i = seen_; i < written.size(); ++i) {
            line += static_cast<char>(written[i]);
            if (line.ends_with("\r\n")) {
                lines.push_back(line.substr(0, line.size() - 4));
                line.clear();
            }
        }
        seen_ = written.size();
        return lines;
    }

    std::shared_ptr<popups::QueueAnswerer> answers = std::make_shared<popups::QueueAnswerer>();
    std::string initialImage;

private:
    void pump()
    {
        if (++pumps_ > kPumpLimit) {
            ADD_FAILURE() << "the adjustment waited for an action the test did not script";
            g_abortzerospan = 1;
            return;
        }
        if (!script_.empty() && script_.front()()) {
            script_.pop_front();
        }
    }

    std::deque<Action> script_;
    int pumps_ = 0;
    std::size_t seen_ = 0;
};

}  // namespace configtest
