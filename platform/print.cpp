/*
 * Sends each print down one of two routes, chosen by asking spooling() at the time of the call: a
 * file in the spool folder with a copy in memory, or a printer picked in a dialog. A panel is
 * drawn from its window when there is one; otherwise its controls are turned into text, which goes
 * through printText like any other. The font and the spooled copies share one settings object,
 * which lives as long as the process.
 */
#include "platform/print.h"

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/view.h"

#include <QDialog>
#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace print {

namespace {

struct Settings {
    std::string fontFamily = "Courier New";
    int pointSize = 14;
    std::vector<std::string> printed;
};

Settings& settings()
{
    static Settings state;
    return state;
}

// ---- spool ----

std::filesystem::path spoolFolder()
{
    const std::filesystem::path folder = files::root() / "spool";
    // A folder left by an earlier print is reused, hence EEXIST passes. mkdir makes one level, so
    // the root must exist already. An empty path tells spool() to give up.
    if (!files::answers(folder) || (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST))
        return {};
    return folder;
}

// Names sort in the order printed: local time to the millisecond, then the
// process and a counter for prints within the same millisecond.
std::string spoolFileName()
{
    // Counts on for the life of the process, even across resetPrint(), so two prints in the same
    // millisecond get different names. Zero padding makes text order match number order: 42 ms
    // becomes 042.
    static unsigned counter = 0;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[96];
    std::snprintf(name, sizeof name, "%s-%03d-%d-%06u.txt", stamp, static_cast<int>(millis),
                  static_cast<int>(getpid()), ++counter);
    return name;
}

bool spool(std::string_view text)
{
    const std::filesystem::path folder = spoolFolder();
    if (folder.empty() || !files::writeWhole((folder / spoolFileName()).string(), text))
        return false;
    // Recorded after the file is written, so takePrinted() never returns a text whose print
    // reported failure.
    settings().printed.emplace_back(text);
    return true;
}

// ---- panel as text ----

std::string numberText(double value, int precision)
{
    char text[64];
    // printf treats a negative precision as absent and would print six decimals; the clamp turns
    // -1 into 0.
    std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 15), value);
    return text;
}

std::string ringText(int panel, int control)
{
    const auto items = ui::ringItems(panel, control);
    const int index = ui::ringIndex(panel, control);
    // An index outside the items gives an empty value, so panelText() prints the label alone.
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    return items[static_cast<std::size_t>(index)].label;
}

std::string tableText(int panel, int control)
{
    std::string text;
    for (const auto& row : ui::cells(panel, control)) {
        // The break comes before each row, so a table starts below its label: rows a, b and c, d
        // give "\na\tb\nc\td".
        text += '\n';
        for (std::size_t column = 0; column < row.size(); ++column)
            text += (column == 0 ? "" : "\t") + row[column];
    }
    return text;
}

std::string graphText(int panel, int control)
{
    std::string text;
    for (const auto& plot : ui::plots(panel, control))
        text += "\n" + std::to_string(plot.size()) + " points";
    return text;
}

std::string valueText(int panel, int control, ui::Kind kind)
{
    switch (kind) {
    case ui::Kind::Ring: return ringText(panel, control);
    case ui::Kind::Table: return tableText(panel, control);
    case ui::Kind::Graph: return graphText(panel, control);
    case ui::Kind::Picture: return ui::image(panel, control);
    // The printout shows how long the password is but none of its characters.
    case ui::Kind::Password: return std::string(ui::textValue(panel, control).size(), '*');
    case ui::Kind::Numeric:
    case ui::Kind::Gauge:
    case ui::Kind::Meter:
        return numberText(ui::numericValue(panel, control), ui::precision(panel, control));
    case ui::Kind::CheckBox:
    case ui::Kind::Led: return numberText(ui::numericValue(panel, control), 0);
    default: return ui::isTextKind(kind) ? ui::textValue(panel, control) : std::string();
    }
}

std::string panelText(int panel)
{
    std::string text = ui::panelTitle(panel) + "\n";
    for (const int control : ui::controlIds(panel)) {
        const ui::Kind kind = ui::controlKind(panel, control);
        if (kind == ui::Kind::Timer || !ui::visible(panel, control))
            continue;
        const std::string label = ui::label(panel, control);
        // A button contributes its label alone.
        const std::string value = kind == ui::Kind::Button ? std::string() : valueText(panel, control, kind);
        if (label.empty() && value.empty())
            continue;
        // The colon appears when both parts exist: "Gain" and "2.50" give "Gain: 2.50". With one
        // part empty, the sum is simply the other.
        text += label.empty() || value.empty() ? label + value : label + ": " + value;
        text += '\n';
    }
    return text;
}

// ---- printer ----

// Asks the person for a printer; false when the dialog is cancelled.
bool choosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

bool printOnPrinter(std::string_view text)
{
    QPrinter printer;
    if (!choosePrinter(printer))
        return false;
    QTextDocument document;
    document.setDefaultFont(QFont(QString::fromStdString(settings().fontFamily), settings().pointSize));
    document.setPlainText(cp1252::toUnicode(text));
    document.print(&printer);
    // QTextDocument::print() returns nothing, so the printer's state is what tells of a failure.
    return printer.printerState() != QPrinter::Error;
}

// Scales the window to fit the page, keeping its proportions.
bool printWindow(QWidget& window)
{
    QPrinter printer;
    if (!choosePrinter(printer))
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller ratio fits both directions: an 800 x 600 window on a 4800 x 6600 page gives 6
    // and 11, so 6 is used and the drawing takes 4800 x 3600. Counting a side as at least 1 avoids
    // dividing by zero.
    const double scale = std::min(page.width() / static_cast<double>(std::max(window.width(), 1)),
                                  page.height() / static_cast<double>(std::max(window.height(), 1)));
    painter.scale(scale, scale);
    window.render(&painter);
    return painter.end();
}

}  // namespace

void setFont(const std::string& family, int pointSize)
{
    settings().fontFamily = family;
    settings().pointSize = pointSize;
}

bool spooling()
{
    const char* headless = std::getenv("MORVETIN_HEADLESS");
    const char* automation = std::getenv("MORVETIN_AUTOMATION");
    // The two variables are read differently: headless must be exactly "1", while automation
    // counts as on with any non-empty value, even "0".
    return !view::started() || (headless != nullptr && std::string_view(headless) == "1") ||
           (automation != nullptr && automation[0] != '\0');
}

bool printText(std::string_view text)
{
    return spooling() ? spool(text) : printOnPrinter(text);
}

bool printPanel(int panel)
{
    if (!ui::panelExists(panel))
        return false;
    // No window is looked up while spooling. A null window with a display running still reaches
    // the printer dialog, through printText().
    QWidget* window = spooling() ? nullptr : view::panelWindow(panel);
    return window != nullptr ? printWindow(*window) : printText(panelText(panel));
}

std::vector<std::string> takePrinted()
{
    std::vector<std::string> texts;
    // The swap empties the record as it hands it over, so a second call returns nothing until
    // something else is spooled.
    texts.swap(settings().printed);
    return texts;
}

void resetPrint()
{
    // Spooled texts not yet taken are dropped from memory; their files stay in the spool folder.
    settings() = Settings{};
}

}  // namespace print
