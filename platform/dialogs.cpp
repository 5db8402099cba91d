// Popups answered by a person through the toolkit's own dialogs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <algorithm>
#include <filesystem>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/view.h"

namespace view {

std::string programPath(const QString& systemPath) {
    namespace fs = std::filesystem;
    const fs::path path = fs::path(QFile::encodeName(systemPath).toStdString()).lexically_normal();
    const fs::path relative = path.lexically_relative(files::root().lexically_normal());
    const bool belowRoot = !relative.empty() && *relative.begin() != "..";
    std::string text = belowRoot ? "c:\\morvetin\\" + cp1252::fromFileName(relative.string())
                                 : cp1252::fromFileName(path.string());
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

namespace {

QString unicode(const std::string& bytes) { return cp1252::toUnicode(bytes); }

// The width a dialog needs for the window manager to show its whole
// title: the title in a bold face, as title bars mostly set it, beside the
// frame's icon and buttons.
int widthForTitle(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    constexpr int kFrameControls = 8;  // icon, buttons and gaps, in text lines
    return metrics.horizontalAdvance(title) + kFrameControls * metrics.height();
}

// A message box sizes itself to its text and buttons alone; a spacer
// across its grid keeps it as wide as its title needs.
void fitTitle(QMessageBox& box) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(widthForTitle(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

popups::Answer message(const popups::Request& request) {
    QMessageBox box(QMessageBox::Information, unicode(request.title), unicode(request.text), QMessageBox::Ok,
                    QApplication::activeWindow());
    fitTitle(box);
    box.exec();
    return popups::defaultAnswer(request);
}

popups::Answer confirm(const popups::Request& request) {
    QMessageBox box(QMessageBox::Question, unicode(request.title), unicode(request.text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(request.preset == popups::Preset::No ? QMessageBox::No : QMessageBox::Yes);
    fitTitle(box);
    return {box.exec() == QMessageBox::Yes ? 1 : 0, std::nullopt};
}

popups::Answer generic(const popups::Request& request) {
    QMessageBox box(QMessageBox::NoIcon, unicode(request.title), unicode(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    fitTitle(box);
    std::vector<QPushButton*> buttons;
    for (const std::string& caption : request.buttons) {
        buttons.push_back(box.addButton(unicode(caption), QMessageBox::ActionRole));
    }
    const int escape = request.escapeButton;
    if (escape >= 1 && escape <= static_cast<int>(buttons.size())) {
        box.setEscapeButton(buttons[static_cast<std::size_t>(escape - 1)]);
    }
    box.exec();
    const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    const int button = clicked == buttons.end() ? escape : static_cast<int>(clicked - buttons.begin()) + 1;
    return {button, std::nullopt};
}

popups::Answer prompt(const popups::Request& request) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(unicode(request.title));
    dialog.setLabelText(unicode(request.text));
    if (auto* entry = dialog.findChild<QLineEdit*>()) {
        // The entry spans the dialog, which sizes itself to what it holds.
        entry->setMinimumWidth(widthForTitle(dialog.windowTitle()));
        if (request.maxLength > 0) {
            entry->setMaxLength(request.maxLength);
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {0, std::nullopt};
    }
    return {1, cp1252::fromUnicode(dialog.textValue())};
}

// The program writes the patterns of a file choice as "*.log;*.imp;*.mon",
// maybe after a description ("Records (*.log;*.imp)"), where Qt wants them
// apart by blanks. "*.*" stands for every file, as it does for the program.
QString nameFilter(const std::string& spec) {
    QString list = unicode(spec).trimmed();
    QString description;
    if (const qsizetype open = list.lastIndexOf(QLatin1Char('(')); open >= 0 && list.endsWith(QLatin1Char(')'))) {
        description = list.left(open).trimmed();
        list = list.mid(open + 1, list.size() - open - 2);
    }
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList patterns = list.split(separators, Qt::SkipEmptyParts);
    patterns.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")), QStringLiteral("*"));
    const QString joined = patterns.join(QLatin1Char(' '));
    return description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + QLatin1Char(')');
}

// The program names where a file choice starts as a folder, or as a file
// in it: a name to suggest, or the pattern of the files to show.
popups::Answer selectFile(const popups::Request& request) {
    namespace fs = std::filesystem;
    // A folder that did not answer at start is not looked into: the choice
    // starts in the person's home folder.
    const fs::path named = files::map(request.folder);
    const fs::path start = files::answers(named) ? named : fs::path(QDir::homePath().toStdString());
    std::error_code ignored;
    const bool startsInFolder = fs::is_directory(start, ignored);
    const fs::path folder = startsInFolder ? start : start.parent_path();
    QFileDialog dialog(QApplication::activeWindow(), unicode(request.title), QFile::decodeName(folder.c_str()));
    if (!request.pattern.empty()) {
        dialog.setNameFilter(nameFilter(request.pattern));
    }
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, request.overwrite == popups::Overwrite::callerAsks);
    const QString suggested = startsInFolder ? QString() : QFile::decodeName(start.filename().c_str());
    if (!suggested.isEmpty() && !suggested.contains(QLatin1Char('*'))) {
        dialog.selectFile(suggested);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {0, std::nullopt};
    }
    return {1, programPath(dialog.selectedFiles().constFirst())};
}

class DialogAnswerer : public popups::Answerer {
public:
    popups::Answer answer(const popups::Request& request) override {
        switch (request.kind) {
        case popups::Kind::Message:
            return message(request);
        case popups::Kind::Confirm:
            return confirm(request);
        case popups::Kind::Generic:
            return generic(request);
        case popups::Kind::Prompt:
            return prompt(request);
        case popups::Kind::File:
            return selectFile(request);
        }
        return popups::defaultAnswer(request);
    }
};

}  // namespace

std::shared_ptr<popups::Answerer> makeDialogAnswerer() { return std::make_shared<DialogAnswerer>(); }

}  // namespace view
