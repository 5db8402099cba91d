/*
 * Drives the real Qt dialogs behind the popups calls and checks what the caller gets back. Each
 * popups call blocks while its dialog is open, so a test first starts a timer that looks for the
 * active modal widget and then plays the person: it types, presses a button or rejects. The
 * answerer that opens the dialogs is shared by the whole process, so it is set before a test asks
 * anything and cleared when the test ends. The file tests work in a temporary folder that stands
 * in for the program's drive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/popups.h"
#include "platform/view.h"
#include "tests/widget_application.h"

namespace fs = std::filesystem;

namespace {

// The pointer itself is not used again; its initialiser registers the environment before main runs
// the tests. GoogleTest owns the object and deletes it.
const auto* const kWidgetApplication = ::testing::AddGlobalTestEnvironment(new testwidgets::WidgetApplication);

// The file choice a person answers with the real dialog, over a data
// folder with a file of each kind.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and only after the
        // call does `pattern` hold the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "dialogs_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        files::setRoot(root);
        data = root / "data";
        fs::create_directories(data);
        // "noext" has no dot, which lets the cases show that "*.*" still lists it.
        for (const char* name : {"a.log", "b.imp", "c.mon", "d.txt", "e.cer", "p.cal", "noext"}) {
            std::ofstream(data / name) << name;
        }
        std::ofstream(data / "essai-\xC3\xA9t\xC3\xA9.log") << "utf-8";  // from a Linux program
        popups::setAnswerer(view::makeDialogAnswerer());
    }

    void TearDown() override {
        // The answerer and the root are reset before the folder is deleted, so neither outlasts
        // the files it served.
        popups::setAnswerer(nullptr);
        files::setRoot({});
        fs::remove_all(root);
    }

    // The names the dialog lists, once it has listed `expected` or given up
    // after a time generous enough for a busy machine.
    static constexpr qint64 kListedWithinMs = 60000;
    // The dialog fills its list while events run, so the rows are read again until they match. The
    // names are sorted, so `expected` must be in sorted order too. On a time-out the last names
    // read are returned, and the caller's comparison then shows the difference.
    static QStringList listed(QFileDialog& dialog, const QStringList& expected) {
        // "listView", like "fileNameEdit" below, is the object name Qt gives the widget in its own
        // file dialog; a native dialog has no such children.
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QStringList names;
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            names.clear();
            // Rows are counted under the root index because the model covers more of the file
            // system than the folder shown.
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            }
            names.sort();
        } while (names != expected && waited.elapsed() < kListedWithinMs);
        return names;
    }

    // Asks for a file as the program does; `person` answers the dialog.
    std::optional<std::string> choose(const std::string& folder, const std::string& pattern,
                                      const std::function<void(QFileDialog&)>& person, bool save = false,
                                      popups::Overwrite overwrite = popups::Overwrite::dialogAsks) {
        // The timer has to run before selectFile is called, since that call returns only when the
        // dialog closes. Until a file dialog is the active modal widget the cast gives null and
        // the next tick tries again.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Stopped before `person` runs, because `person` may process events itself, as
                // listed does, and another tick would then call it a second time inside the first.
                poll.stop();
                person(*dialog);
            }
        });
        poll.start();
        return popups::selectFile(folder, pattern, "Choose", save, overwrite);
    }

    fs::path root;
    fs::path data;
};

TEST_F(FileDialogTest, ListsWhatThePatternsMatchInTheFolderTheProgramNames) {
    const QString essai = QString::fromUtf8("essai-\u00e9t\u00e9.log");
    struct Case {
        const char* folder;
        const char* pattern;
        QStringList expected;
        QString suggested;
    };
    // The cases cover a folder in other letter case, patterns in brackets after a label, a
    // wildcard at the end of the folder, and a file name there. The wildcard only leads to the
    // folder and suggests nothing, while "new.imp" is offered as the name to write.
    const Case cases[] = {
        {"c:\\morvetin\\data", "*.log;*.imp;*.mon", {"a.log", "b.imp", "c.mon", essai}, ""},
        {"c:\\Morvetin\\data", "Records (*.log; *.imp)", {"a.log", "b.imp", essai}, ""},
        {"c:\\morvetin\\data", "*.cer", {"e.cer"}, ""},
        {"c:\\morvetin\\data\\*.cal", "*.cal", {"p.cal"}, ""},
        {"c:\\morvetin\\data", "*.*", {"a.log", "b.imp", "c.mon", "d.txt", "e.cer", essai, "noext", "p.cal"},
         ""},
        {"c:\\morvetin\\data\\new.imp", "*.*;*.log", {"a.log", "b.imp", "c.mon", "d.txt", "e.cer", essai, "noext",
                                                      "p.cal"}, "new.imp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.pattern);
        QStringList names;
        QString folder;
        QString suggested;
        EXPECT_EQ(choose(c.folder, c.pattern,
                         [&](QFileDialog& dialog) {
                             // The listing is awaited before the dialog is rejected, and the
                             // rejection is what makes choose return nullopt.
                             names = listed(dialog, c.expected);
                             folder = dialog.directory().absolutePath();
                             suggested = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                             dialog.reject();
                         }),
                  std::nullopt);
        EXPECT_EQ(names, c.expected);
        // The program's "c:\morvetin\data" must have opened the data folder under the temporary
        // root.
        EXPECT_EQ(folder, QString::fromStdString(data.string()));
        EXPECT_EQ(suggested, c.suggested);
    }
}

// A name to write that exists is asked about once: by the dialog, or only
// by the caller where it asks its own question.
// A name typed whole is given back as typed, whatever the files shown.
TEST_F(FileDialogTest, AnExistingFileToWriteIsAskedAboutOnce) {
    struct Case {
        popups::Overwrite overwrite;
        int dialogQuestions;
        const char* pattern;
        const char* typed;
    };
    // All the typed names exist. "e.cer" does not match "*.txt" and must come back unchanged, not
    // as "e.cer.txt".
    const Case cases[] = {{popups::Overwrite::dialogAsks, 1, "*.log", "a.log"},
                          {popups::Overwrite::callerAsks, 0, "*.log", "a.log"},
                          {popups::Overwrite::callerAsks, 0, "*.txt", "e.cer"},
                          {popups::Overwrite::callerAsks, 0, "*.txt", "d.txt"},
                          {popups::Overwrite::callerAsks, 0, "*.cal", "p.cal"},
                          {popups::Overwrite::callerAsks, 0, "*.mon", "c.mon"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.typed) + " among " + test.pattern);
        int asked = 0;
        QTimer answerQuestion;
        answerQuestion.setInterval(10);
        // The overwrite question opens on top of the file dialog, when the timer in choose has
        // already stopped, so it needs a timer of its own. This one keeps running, so a second
        // question would be counted as well.
        QObject::connect(&answerQuestion, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked;
                box->button(QMessageBox::Yes)->click();
            }
        });
        answerQuestion.start();
        const auto chosen = choose(
            "c:\\morvetin\\data", test.pattern,
            [&test](QFileDialog& dialog) {
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromLatin1(test.typed));
                // Called by name because accept is protected in QFileDialog.
                QMetaObject::invokeMethod(&dialog, "accept");
            },
            true, test.overwrite);
        // The choice comes back in the program's own form, with drive and backslashes, not as the
        // path on disk.
        EXPECT_EQ(chosen, std::optional<std::string>(std::string("c:\\morvetin\\data\\") + test.typed));
        EXPECT_EQ(asked, test.dialogQuestions);
    }
}

// Enter in a person's confirm presses the button the question presets: No
// where Yes would delete or overwrite a file.
TEST(ConfirmDialogTest, EnterPressesThePresetButton) {
    popups::setAnswerer(view::makeDialogAnswerer());
    const std::pair<popups::Preset, int> cases[] = {{popups::Preset::No, 0}, {popups::Preset::Yes, 1}};
    for (const auto& [preset, answer] : cases) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll.stop();
                // The key goes to the box and not to a button, so the preset alone decides which
                // button answers: No gives 0 and Yes gives 1. sendEvent delivers at once, so an
                // event on the stack is enough.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(box, &enter);
            }
        });
        poll.start();
        EXPECT_EQ(popups::confirm("Delete file", " c:\\morvetin\\data\\run.log ", preset), answer);
    }
    popups::setAnswerer(nullptr);
}

// A box sized to a short text alone would cut a longer title in the window
// manager's title bar: each kind leaves room for the title in a bold face
// beside the frame's icon and buttons (three lines' height at least).
TEST(DialogWidthTest, EveryBoxIsWideEnoughForItsTitle) {
    popups::setAnswerer(view::makeDialogAnswerer());
    const std::string title = "RS232 Comms. and a title longer than any text of its box";
    // The texts are a few characters at most, so only the title can make the box wide.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message", [&] { popups::message(title, "OK"); }},
        {"confirm", [&] { popups::confirm(title, "Y/N?"); }},
        {"generic", [&] { popups::generic(title, "?", {"A", "B"}, 2); }},
        {"prompt", [&] { popups::prompt(title, "?", 8); }},
    };
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // With a bold title 400 pixels wide and a line height of 16, for example, the box must be at
    // least 448 wide.
    const int needed = metrics.horizontalAdvance(QString::fromStdString(title)) + 3 * metrics.height();
    for (const auto& [kind, ask] : cases) {
        SCOPED_TRACE(kind);
        int width = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // QDialog is the common base, so one cast serves all four kinds. The width is read
            // only once the box is visible, when its layout has settled its size.
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                poll.stop();
                width = box->width();
                // Rejecting the box lets the blocked `ask` return; the answer does not matter
                // here.
                box->reject();
            }
        });
        poll.start();
        ask();
        EXPECT_GE(width, needed);
    }
    popups::setAnswerer(nullptr);
}

}  // namespace
