// The popup service: every popup goes to the installed answerer (or takes
// its default) and is recorded for whoever drives the program.
#include "platform/popups.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/events.h"

namespace popups {

namespace {

// A program that runs for days without a driver reading the record keeps
// only the latest popups.
constexpr std::size_t kMaxShown = 1000;

struct State {
    std::shared_ptr<Answerer> answerer;
    std::vector<Shown> shown;
};

State& state() {
    static State s;
    return s;
}

// Keeps an answer within what the popup can give: a generic popup's button
// among its buttons, a prompt's text within its length.
Answer fitted(const Request& request, Answer answer) {
    const int buttons = static_cast<int>(request.buttons.size());
    if (request.kind == Kind::Generic && (answer.button < 1 || answer.button > buttons)) {
        answer.button = request.escapeButton;
    }
    if (request.kind == Kind::Prompt && answer.text && request.maxLength > 0 &&
        answer.text->size() > static_cast<std::size_t>(request.maxLength)) {
        answer.text->resize(request.maxLength);
    }
    return answer;
}

Request make(Kind kind, const std::string& title, const std::string& text) {
    Request request;
    request.kind = kind;
    request.title = title;
    request.text = text;
    return request;
}

Answer answerOf(Answerer& answerer, const Request& request) {
    const events::PopupWait waiting;
    return answerer.answer(request);
}

Answer ask(const Request& request) {
    const auto answerer = state().answerer;  // an answer may install another answerer
    // Nobody is asked once the program is about to quit.
    const bool asked = answerer && !clk::givingUp();
    const Answer answer = fitted(request, asked ? answerOf(*answerer, request) : defaultAnswer(request));
    auto& shown = state().shown;
    if (shown.size() == kMaxShown) {
        shown.erase(shown.begin());
    }
    shown.push_back(Shown{request, answer});
    return answer;
}

}  // namespace

void resetPopups() { state() = State{}; }

Answer defaultAnswer(const Request& request) {
    switch (request.kind) {
    case Kind::Message:
        return Answer{1, std::nullopt};
    case Kind::Generic:
        return Answer{request.escapeButton, std::nullopt};
    case Kind::Confirm:
    case Kind::Prompt:
    case Kind::File:
        break;
    }
    return Answer{0, std::nullopt};
}

void setAnswerer(std::shared_ptr<Answerer> answerer) { state().answerer = std::move(answerer); }

void QueueAnswerer::push(Answer answer) { queue_.push_back(std::move(answer)); }

std::size_t QueueAnswerer::pending() const { return queue_.size(); }

Answer QueueAnswerer::answer(const Request& request) {
    if (queue_.empty()) {
        return defaultAnswer(request);
    }
    Answer next = std::move(queue_.front());
    queue_.erase(queue_.begin());
    return next;
}

std::vector<Shown> takeShown() { return std::exchange(state().shown, {}); }

void message(const std::string& title, const std::string& text) {
    ask(make(Kind::Message, title, text));
}

int confirm(const std::string& title, const std::string& text, Preset preset) {
    Request request = make(Kind::Confirm, title, text);
    request.preset = preset;
    return ask(request).button != 0 ? 1 : 0;
}

int generic(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
            int escapeButton) {
    Request request = make(Kind::Generic, title, text);
    request.buttons = buttons;
    request.escapeButton = escapeButton;
    return ask(request).button;
}

std::optional<std::string> prompt(const std::string& title, const std::string& question, int maxLength) {
    Request request = make(Kind::Prompt, title, question);
    request.maxLength = maxLength;
    return ask(request).text;
}

std::optional<std::string> selectFile(const std::string& folder, const std::string& pattern,
                                      const std::string& title, bool save, Overwrite overwrite) {
    Request request = make(Kind::File, title, "");
    request.folder = folder;
    request.pattern = pattern;
    request.save = save;
    request.overwrite = overwrite;
    return ask(request).text;
}

}  // namespace popups
