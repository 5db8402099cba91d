// Popups: message, confirm, generic (custom buttons), prompt and file
// select. One service, three answerers: Qt dialogs for a person, the
// automation channel's queue and test scripts. Every popup shown is
// recorded so that a driver can read what the program said.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace popups {

enum class Kind { Message, Confirm, Generic, Prompt, File };

// The button of a confirm that Enter presses in a person's dialog. A
// question whose Yes deletes or overwrites a person's file, or overwrites
// a setting of the instrument for good, presets No, so that Enter pressed
// twice keeps the file or the setting. The channel and test scripts
// answer every confirm left unanswered with No, whatever it presets.
enum class Preset { Yes, No };

// Who asks before a file chosen to write replaces one that exists: the
// dialog, or the caller with its own question (then the dialog asks none,
// so that a person is asked once).
enum class Overwrite { dialogAsks, callerAsks };

struct Request {
    Kind kind = Kind::Message;
    std::string title;
    std::string text;                  // message text, or the prompt's question
    std::vector<std::string> buttons;  // generic: button captions, first is 1
    int escapeButton = 0;              // generic: the answer of Escape
    Preset preset = Preset::Yes;       // confirm
    int maxLength = 0;                 // prompt
    std::string folder;                // file: starting folder (program path)
    std::string pattern;               // file: e.g. "*.log"
    bool save = false;                 // file: choosing a name to write
    Overwrite overwrite = Overwrite::dialogAsks;  // file, when saving
};

struct Answer {
    int button = 0;                   // confirm: 1 yes, 0 no; generic: button
    std::optional<std::string> text;  // prompt text or chosen path; none on cancel
};

class Answerer {
public:
    virtual ~Answerer() = default;
    virtual Answer answer(const Request& request) = 0;
};

// The answer given when nothing else answers: message OK, confirm No,
// generic its escape button, prompt and file cancel.
Answer defaultAnswer(const Request& request);

void setAnswerer(std::shared_ptr<Answerer> answerer);

// Answers queued in order (automation and tests); each popup takes the next
// one, or its default when the queue is empty.
class QueueAnswerer : public Answerer {
public:
    void push(Answer answer);
    std::size_t pending() const;
    Answer answer(const Request& request) override;

private:
    std::vector<Answer> queue_;
};

struct Shown {
    Request request;
    Answer answer;
};
// Popups shown since the last call.
std::vector<Shown> takeShown();

// ---- what the program calls ----
void message(const std::string& title, const std::string& text);
// 1 yes, 0 no.
int confirm(const std::string& title, const std::string& text, Preset preset = Preset::Yes);
// The chosen button, 1 for the first.
int generic(const std::string& title, const std::string& text,
            const std::vector<std::string>& buttons, int escapeButton);
std::optional<std::string> prompt(const std::string& title, const std::string& question, int maxLength);
// The chosen program path, or none on cancel.
std::optional<std::string> selectFile(const std::string& folder, const std::string& pattern,
                                      const std::string& title, bool save,
                                      Overwrite overwrite = Overwrite::dialogAsks);

}  // namespace popups
