/*
 * Lets a driver program work the user interface through a local socket: a line holding one JSON
 * request comes in, and one line of JSON goes back. listen() opens the socket, acceptClient()
 * takes one client, and serveClient() reads its lines. Queries are answered on the spot, while a
 * person's inputs pass through events::deliverInput() and reach the same handler table when their
 * turn comes. A check that fails throws a Refusal, which is turned into the error reply. Server,
 * client and queued popup answers live in one Channel, which listen() fills and stop() empties.
 */
#include "platform/automation.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "platform/cp1252.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/resource.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace automation {
namespace {

using ui::Kind;
using ui::detail::Attr;
using ui::detail::kindHas;

// Thrown while a request is read or carried out; becomes its error reply.
struct Refusal {
    // Goes to the driver as the reply's "error", so it should name the field or control at fault.
    std::string message;
};

// ---- reading requests ----

QString text(std::string_view bytes) { return cp1252::toUnicode(bytes); }

// The program's strings are code page 1252 and JSON text is Unicode, so control texts, labels and
// popup texts cross through this function and text().
std::string bytes(const QString& unicode) { return cp1252::fromUnicode(unicode); }

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

double numberField(const QJsonObject& request, const char* name) {
    const QJsonValue v = request.value(QLatin1String(name));
    // A missing field reads as undefined and fails this test too, so absent and wrongly typed
    // numbers are refused alike. The string "5" is no number here.
    if (!v.isDouble()) {
        throw Refusal{"the request needs a number " + quoted(name)};
    }
    return v.toDouble();
}

int intField(const QJsonObject& request, const char* name) {
    const double n = numberField(request, name);
    // 2.0 passes and 2.5 does not. The limit of 1e9 keeps the cast below within the range of a
    // 32-bit int.
    if (n != std::floor(n) || std::abs(n) > 1e9) {
        throw Refusal{quoted(name) + " must be a whole number"};
    }
    return static_cast<int>(n);
}

std::string at(int panel, int control) {
    return "control " + std::to_string(control) + " of panel " + std::to_string(panel);
}

int handleOf(const QJsonObject& request, const char* field, bool (*exists)(int), const char* what) {
    const int handle = intField(request, field);
    // Checked before the handle is used for anything else, so the code after it can count on a
    // handle that exists at this moment.
    if (!exists(handle)) {
        throw Refusal{std::string("unknown ") + what + " " + std::to_string(handle)};
    }
    return handle;
}

int panelOf(const QJsonObject& request) { return handleOf(request, "panel", ui::panelExists, "panel"); }

int menuBarOf(const QJsonObject& request) { return handleOf(request, "menubar", ui::menuBarExists, "menu bar"); }

// A control that was found to exist, with its kind looked up once so that the value functions can
// branch on it.
struct ControlRef {
    int panel = 0;
    int control = 0;
    Kind kind = Kind::Numeric;
};

ControlRef controlOf(const QJsonObject& request) {
    // The panel is resolved first: a control number means something only within its panel, and the
    // error then names the outermost thing that is missing.
    const int panel = panelOf(request);
    const int control = intField(request, "control");
    if (!ui::controlExists(panel, control)) {
        throw Refusal{"unknown control: no " + at(panel, control)};
    }
    return {panel, control, ui::controlKind(panel, control)};
}

struct MenuItemRef {
    int bar = 0;
    ui::MenuItemInfo info;
};

MenuItemRef menuItemOf(const QJsonObject& request) {
    const int bar = menuBarOf(request);
    const int item = intField(request, "item");
    // The entry found is a snapshot of the item's name, dimming and check mark, so it has to be
    // used before a callback can change the menu.
    for (const ui::MenuItemInfo& info : ui::menuItems(bar)) {
        if (info.item == item) {
            return {bar, info};
        }
    }
    throw Refusal{"unknown menu item " + std::to_string(item) + " of menu bar " + std::to_string(bar)};
}

// ---- values ----

bool hasValue(Kind kind) {
    // Kinds with none of these attributes read as null in valueOf() and are refused by
    // setValueOf().
    return kindHas(kind, Attr::NumberValue) || kindHas(kind, Attr::TextValue) || kindHas(kind, Attr::Image);
}

QJsonValue valueOf(const ControlRef& c) {
    // The attributes are tested in the order setValueOf() uses, image, then text, then number.
    // Keep the two in step, or a value read with `get` may not be accepted by `set`.
    if (kindHas(c.kind, Attr::Image)) {
        return text(ui::image(c.panel, c.control));
    }
    if (kindHas(c.kind, Attr::TextValue)) {
        return text(ui::textValue(c.panel, c.control));
    }
    if (kindHas(c.kind, Attr::NumberValue)) {
        return ui::numericValue(c.panel, c.control);
    }
    // The reply still carries the key "value", holding null, for a control without one.
    return QJsonValue::Null;
}

std::string badValue(const ControlRef& c, const std::string& wanted) {
    return "bad value for " + at(c.panel, c.control) + ": it takes " + wanted;
}

double numberOf(const ControlRef& c, const QJsonValue& value) {
    // Lets a driver send true or false for a numeric value: true is stored as 1 and false as 0.
    if (value.isBool()) {
        return value.toBool() ? 1 : 0;
    }
    if (!value.isDouble()) {
        throw Refusal{badValue(c, "a number")};
    }
    return value.toDouble();
}

void selectRingValue(const ControlRef& c, double value) {
    const std::vector<ui::RingItem> items = ui::ringItems(c.panel, c.control);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The request names an item's value, not its position. With items valued 10, 20 and 30, a
        // request for 20 selects index 1 and a request for 1 is refused. The comparison is exact,
        // and of two items with the same value the first is taken.
        if (items[i].value == value) {
            ui::setRingIndex(c.panel, c.control, static_cast<int>(i));
            return;
        }
    }
    throw Refusal{badValue(c, "the value of one of its items")};
}

std::string textOf(const ControlRef& c, const QJsonValue& value) {
    if (!value.isString()) {
        throw Refusal{badValue(c, "a string")};
    }
    return bytes(value.toString());
}

// A person cannot type past an entry's maximum length.
std::string typedText(const ControlRef& c, const QJsonValue& value) {
    std::string typed = textOf(c, value);
    // Zero stands for no limit, both for kinds without the attribute and for entries whose maximum
    // is not positive.
    const int length = kindHas(c.kind, Attr::MaxLength) ? ui::maxLength(c.panel, c.control) : 0;
    if (length > 0 && typed.size() > static_cast<std::size_t>(length)) {
        // Text that is too long is cut, not refused: with a maximum of 11, a text of 14 characters
        // keeps its first 11. The text is already in code page 1252 here, one byte to a character,
        // so the cut cannot split one.
        typed.resize(static_cast<std::size_t>(length));
    }
    return typed;
}

// Fifteen significant digits show a limit as it was written, 0.1 and not 0.10000000000000001, and
// drop trailing zeros.
std::string numberText(double n) { return QString::number(n, 'g', 15).toStdString(); }

// A numeric takes what its range allows, as its entry field does.
double typedNumber(const ControlRef& c, const QJsonValue& value) {
    const double n = numberOf(c, value);
    if (c.kind == Kind::Numeric) {
        const double low = ui::minimum(c.panel, c.control);
        const double high = ui::maximum(c.panel, c.control);
        // Both limits are allowed values: in a range of 0 to 100, 100 passes and 100.5 is refused.
        // The negated form also refuses when a limit is NaN, which two plain comparisons for "too
        // low" and "too high" would let through.
        if (!(n >= low && n <= high)) {
            throw Refusal{badValue(c, "a number from " + numberText(low) + " to " + numberText(high))};
        }
    }
    return n;
}

void setValueOf(const ControlRef& c, const QJsonValue& value) {
    // Has to come first, because the last branch below takes whatever is left for a numeric value.
    if (!hasValue(c.kind)) {
        throw Refusal{"bad value: " + at(c.panel, c.control) + " has no value"};
    }
    if (kindHas(c.kind, Attr::Image)) {
        ui::setImage(c.panel, c.control, textOf(c, value));
    } else if (kindHas(c.kind, Attr::TextValue)) {
        ui::setText(c.panel, c.control, typedText(c, value));
    } else if (c.kind == Kind::Ring) {
        // A ring is picked out before the general case, since its number must match one of its
        // items and is set through the item's index.
        selectRingValue(c, numberOf(c, value));
    } else {
        ui::setValue(c.panel, c.control, typedNumber(c, value));
    }
}

// [row, column] of a table, counted from 1, naming a cell it has.
ui::TableCell cellOf(const ControlRef& c, const QJsonObject& request, const char* name) {
    // A missing field or one that is no array becomes an empty array, which the size test below
    // refuses.
    const QJsonArray pair = request.value(QLatin1String(name)).toArray();
    const auto whole = [](const QJsonValue& v) { return v.isDouble() && v.toDouble() == std::floor(v.toDouble()); };
    if (pair.size() != 2 || !whole(pair[0]) || !whole(pair[1])) {
        throw Refusal{quoted(name) + " must be [row, column]"};
    }
    const ui::TableCell cell{pair[0].toInt(), pair[1].toInt()};
    // The upper limits are read from the table now, so a cell is accepted only if the table has it
    // at the time of the request.
    if (cell.row < 1 || cell.row > ui::tableRows(c.panel, c.control) || cell.column < 1 ||
        cell.column > ui::tableColumns(c.panel, c.control)) {
        throw Refusal{"bad value: " + at(c.panel, c.control) + " has no cell at row " + std::to_string(cell.row) +
                      " column " + std::to_string(cell.column)};
    }
    return cell;
}

// One cell's text, or the active cell as a click makes it.
void setTable(const ControlRef& c, const QJsonObject& request) {
    // "active" takes precedence: a request that also carries "cell" and "value" moves the active
    // cell and changes no text.
    if (request.contains(QLatin1String("active"))) {
        ui::setActiveCell(c.panel, c.control, cellOf(c, request, "active"));
        return;
    }
    if (!request.contains(QLatin1String("cell")) || !request.contains(QLatin1String("value"))) {
        throw Refusal{"a table takes \"cell\" with a \"value\", or \"active\""};
    }
    const ui::TableCell cell = cellOf(c, request, "cell");
    // A cell takes a string and nothing else, so a number has to be sent as "12". No maximum
    // length is applied to it.
    ui::setCell(c.panel, c.control, cell.row, cell.column, textOf(c, request.value(QLatin1String("value"))));
}

// Cursor K dragged to x and let go: the graph's callback gets the commit.
void dragCursor(const ControlRef& c, const QJsonObject& request) {
    const int cursor = intField(request, "cursor");
    const double x = numberField(request, "x");
    const std::vector<ui::CursorInfo> cursors = ui::cursors(c.panel, c.control);
    // The cursor is looked up before anything moves, so a refused request leaves the graph as it
    // was and runs no callback.
    if (std::none_of(cursors.begin(), cursors.end(), [&](const ui::CursorInfo& i) { return i.cursor == cursor; })) {
        throw Refusal{"bad value: " + at(c.panel, c.control) + " has no cursor " + std::to_string(cursor)};
    }
    ui::dragCursor(c.panel, c.control, cursor, x);
    ui::commit(c.panel, c.control);
}

// The mask drops the bits above the lower 24, which keeps the name at six digits: 0xFF8000 becomes
// "#ff8000".
QString colourName(ui::Colour colour) { return QString::asprintf("#%06x", colour & 0xFFFFFFu); }

QJsonArray ringItemsOf(const ControlRef& c) {
    QJsonArray items;
    for (const ui::RingItem& item : ui::ringItems(c.panel, c.control)) {
        items.append(QJsonObject{{"label", text(item.label)}, {"value", item.value}});
    }
    return items;
}

QJsonArray cellsOf(const ControlRef& c) {
    QJsonArray rows;
    for (const std::vector<std::string>& row : ui::cells(c.panel, c.control)) {
        QJsonArray cells;
        for (const std::string& cell : row) {
            cells.append(text(cell));
        }
        rows.append(cells);
    }
    return rows;
}

QJsonArray cellBackgroundsOf(const ControlRef& c) {
    QJsonArray rows;
    // The table counts from 1 and the JSON arrays from 0, so the background of the cell that `set`
    // calls [2, 3] is found at [1][2] of the reply.
    for (int row = 1; row <= ui::tableRows(c.panel, c.control); ++row) {
        QJsonArray colours;
        for (int column = 1; column <= ui::tableColumns(c.panel, c.control); ++column) {
            colours.append(colourName(ui::cellBackground(c.panel, c.control, row, column)));
        }
        rows.append(colours);
    }
    return rows;
}

// In cursor order: the program's graphs number their cursors from 1 on.
QJsonArray cursorsOf(const ControlRef& c) {
    QJsonArray cursors;
    for (const ui::CursorInfo& info : ui::cursors(c.panel, c.control)) {
        // The cursor's own number is left out, so the driver goes by position: cursor 2 is the
        // entry at index 1. This holds only while ui::cursors() lists them in order.
        cursors.append(QJsonObject{{"x", info.at.x}, {"y", info.at.y}});
    }
    return cursors;
}

QJsonArray plotsOf(const ControlRef& c) {
    QJsonArray plots;
    for (const ui::Plot& plot : ui::graphPlots(c.panel, c.control)) {
        QJsonArray points;
        for (const ui::Point& p : plot.points) {
            // A curve's points go out as bare [x, y] pairs, whereas cursors are objects with named
            // fields.
            points.append(QJsonArray{p.x, p.y});
        }
        plots.append(QJsonObject{{"points", points}});
    }
    return plots;
}

// What `controls` and `get` both give.
QJsonObject basicsOf(const ControlRef& c) {
    return {
        {"kind", QString::fromLatin1(ui::kindName(c.kind))},
        {"label", text(ui::label(c.panel, c.control))},
        {"value", valueOf(c)},
        {"dimmed", ui::dimmed(c.panel, c.control)},
        {"visible", ui::visible(c.panel, c.control)},
        {"callback", text(ui::callbackName(c.panel, c.control))},
    };
}

// The tests are independent of each other, so a kind with several attributes gets several groups
// of keys. A key the kind has no use for is absent, not null.
void addKindDetails(const ControlRef& c, QJsonObject& reply) {
    if (c.kind == Kind::Ring) {
        // The index is the selected position and "value" the number behind it; `set` expects the
        // latter.
        reply["index"] = ui::ringIndex(c.panel, c.control);
        reply["items"] = ringItemsOf(c);
    }
    if (kindHas(c.kind, Attr::Range)) {
        reply["min"] = ui::minimum(c.panel, c.control);
        reply["max"] = ui::maximum(c.panel, c.control);
        reply["precision"] = ui::precision(c.panel, c.control);
    }
    if (kindHas(c.kind, Attr::Timing)) {
        reply["interval"] = ui::interval(c.panel, c.control);
        reply["enabled"] = ui::enabled(c.panel, c.control);
    }
    if (kindHas(c.kind, Attr::Table)) {
        reply["cells"] = cellsOf(c);
        // The active cell is reported counted as ui::activeCell() counts it, in the [row, column]
        // form `set` takes for "active".
        const ui::TableCell active = ui::activeCell(c.panel, c.control);
        reply["active"] = QJsonArray{active.row, active.column};
        reply["cellBackgrounds"] = cellBackgroundsOf(c);
    }
    if (kindHas(c.kind, Attr::Graph)) {
        reply["plots"] = plotsOf(c);
        reply["cursors"] = cursorsOf(c);
    }
    if (kindHas(c.kind, Attr::Colours)) {
        reply["background"] = colourName(ui::background(c.panel, c.control));
        reply["textcolor"] = colourName(ui::textColour(c.panel, c.control));
    }
    if (kindHas(c.kind, Attr::Selection)) {
        const ui::Selection s = ui::selection(c.panel, c.control);
        reply["selection"] = QJsonArray{s.start, s.length};
    }
}

// Leaves out the item's number, which a `menuitem` request already named; the `menuitems` list
// adds it.
QJsonObject menuItemReply(const ui::MenuItemInfo& info) {
    return {
        {"name", text(info.name)},
        {"dimmed", info.dimmed},
        {"checked", info.checked},
        {"callback", text(info.callback)},
    };
}

// ---- popups ----

// A path the driver names, as the program names it: a relative one is taken
// below the root.
std::string programPathOf(const QString& path) {
    const QString root = QString::fromStdString(files::root().string());
    // With the root at /r, "data/a.txt" becomes /r/data/a.txt before it is turned into the
    // program's form; an absolute path skips the first step.
    return view::programPath(QDir::isAbsolutePath(path) ? path : root + '/' + path);
}

std::optional<std::string> optionalText(const QJsonValue& v, bool isFile) {
    // null means that no text was given, which the popup can tell apart from an empty string, a
    // text that happens to be empty.
    if (v.isNull()) {
        return std::nullopt;
    }
    return isFile ? programPathOf(v.toString()) : bytes(v.toString());
}

popups::Answer answerOf(const QJsonValue& entry) {
    const QJsonObject a = entry.toObject();
    // Only the type counts: the answer to a message is button 1, whatever the boolean says.
    if (a.value(QLatin1String("message")).isBool()) {
        return {1, std::nullopt};
    }
    // The first key that fits decides, in the order message, confirm, button, prompt, file, so an
    // entry should carry just one of them.
    for (const char* key : {"confirm", "button"}) {
        if (const QJsonValue v = a.value(QLatin1String(key)); v.isDouble()) {
            return {v.toInt(), std::nullopt};
        }
    }
    for (const char* key : {"prompt", "file"}) {
        // A key that is absent reads as undefined, which is neither a string nor null. So leaving
        // "prompt" out is not mistaken for answering it with null.
        if (const QJsonValue v = a.value(QLatin1String(key)); v.isString() || v.isNull()) {
            return {0, optionalText(v, std::string_view(key) == "file")};
        }
    }
    throw Refusal{"bad value: an answer is {\"message\":true}, {\"confirm\":1 or 0}, {\"button\":K}, "
                  "{\"prompt\":text or null} or {\"file\":path or null}"};
}

const char* popupKindName(popups::Kind kind) {
    switch (kind) {
    case popups::Kind::Message:
        return "message";
    case popups::Kind::Confirm:
        return "confirm";
    case popups::Kind::Generic:
        return "generic";
    case popups::Kind::Prompt:
        return "prompt";
    case popups::Kind::File:
        return "file";
    }
    // Gives a kind without a case above an empty name, as the function has to return something.
    return "";
}

// The answer as the driver would have queued it.
QJsonValue popupAnswerOf(const popups::Shown& shown) {
    switch (shown.request.kind) {
    case popups::Kind::Message:
        return true;
    case popups::Kind::Confirm:
        // Confirm answers are brought down to 1 or 0, so a button number of 3 would be reported as
        // 1. A generic popup keeps its number, because there it tells which button was chosen.
        return shown.answer.button != 0 ? 1 : 0;
    case popups::Kind::Generic:
        return shown.answer.button;
    case popups::Kind::Prompt:
    case popups::Kind::File:
        break;
    }
    // The reverse of optionalText(): no text goes out as null, an empty text as "".
    return shown.answer.text ? QJsonValue(text(*shown.answer.text)) : QJsonValue(QJsonValue::Null);
}

// ---- the channel ----

struct Channel {
    // Owned: listen() hands it over from its unique_ptr and stop() deletes it. Null means that the
    // channel is not listening.
    QLocalServer* server = nullptr;
    // Becomes null by itself when Qt deletes the socket, so a reply that comes late finds no
    // client instead of a dangling pointer.
    QPointer<QLocalSocket> client;
    // Shared with the popups, which take from the queue that `answer` fills. It exists from
    // listen() to stop().
    std::shared_ptr<popups::QueueAnswerer> answers;
    // Stays true when the channel stops, so that listening again does not connect the quit handler
    // a second time.
    bool quitHooked = false;
};

Channel& channel() {
    // Built at the first call, so it does not depend on the order in which other files' globals
    // are set up.
    static Channel c;
    return c;
}

std::function<ProgramState()>& stateProvider() {
    static std::function<ProgramState()> provider;
    return provider;
}

// ---- requests ----

using Handler = void (*)(const QJsonObject& request, QJsonObject& reply);

void panelsOp(const QJsonObject&, QJsonObject& reply) {
    QJsonArray panels;
    for (int panel : ui::panelHandles()) {
        panels.append(QJsonObject{
            {"handle", panel},
            {"resource", ui::panelResource(panel)},
            {"parent", ui::panelParent(panel)},
            {"title", text(ui::panelTitle(panel))},
            {"visible", ui::panelVisible(panel)},
        });
    }
    QJsonArray bars;
    for (int bar : ui::menuBarHandles()) {
        bars.append(QJsonObject{
            {"handle", bar},
            {"resource", ui::menuBarResource(bar)},
            {"panel", ui::menuBarPanel(bar)},
        });
    }
    reply["panels"] = panels;
    reply["menubars"] = bars;
}

void controlsOp(const QJsonObject& request, QJsonObject& reply) {
    const int panel = panelOf(request);
    // Asked once for the panel. Only the entry of that control gets the key "active"; the others
    // lack it, so the driver tests for its presence.
    const int active = ui::activeControl(panel);
    QJsonArray controls;
    for (int control : ui::controlIds(panel)) {
        QJsonObject entry = basicsOf({panel, control, ui::controlKind(panel, control)});
        entry["id"] = control;
        if (control == active) {
            entry["active"] = true;
        }
        controls.append(entry);
    }
    reply["controls"] = controls;
}

void getOp(const QJsonObject& request, QJsonObject& reply) {
    const ControlRef c = controlOf(request);
    const QJsonObject basics = basicsOf(c);
    // Copied key by key, since the reply already holds "ok" and assigning the whole object would
    // lose it.
    for (auto it = basics.begin(); it != basics.end(); ++it) {
        reply[it.key()] = it.value();
    }
    addKindDetails(c, reply);
}

// As a person would: nothing on a dimmed control.
void setOp(const QJsonObject& request, QJsonObject&) {
    const ControlRef c = controlOf(request);
    // Tested ahead of the kinds, so it also stops a table cell, an active cell or a cursor from
    // being changed.
    if (ui::dimmed(c.panel, c.control)) {
        throw Refusal{at(c.panel, c.control) + " is dimmed: a person cannot change it"};
    }
    if (kindHas(c.kind, Attr::Table)) {
        // Tables and graphs are sorted out before the test for "value", because moving an active
        // cell or a cursor needs none.
        setTable(c, request);
    } else if (kindHas(c.kind, Attr::Graph)) {
        dragCursor(c, request);
    } else if (!request.contains(QLatin1String("value"))) {
        throw Refusal{"the request needs a \"value\""};
    } else {
        setValueOf(c, request.value(QLatin1String("value")));
    }
}

void commitOp(const QJsonObject& request, QJsonObject&) {
    const ControlRef c = controlOf(request);
    // Carries no value of its own: to enter something and confirm it, the driver sends `set` and
    // then `commit`.
    ui::commit(c.panel, c.control);
}

void tickOp(const QJsonObject& request, QJsonObject& reply) {
    const ControlRef c = controlOf(request);
    // Refused here, so that "fired" in a good reply concerns a real timer.
    if (c.kind != Kind::Timer) {
        throw Refusal{at(c.panel, c.control) + " is not a timer"};
    }
    reply["fired"] = ui::tick(c.panel, c.control);
}

void closeOp(const QJsonObject& request, QJsonObject&) { ui::close(panelOf(request)); }

void menuOp(const QJsonObject& request, QJsonObject&) {
    const MenuItemRef ref = menuItemOf(request);
    ui::selectMenu(ref.bar, ref.info.item);
}

void menuItemOp(const QJsonObject& request, QJsonObject& reply) {
    const QJsonObject info = menuItemReply(menuItemOf(request).info);
    for (auto it = info.begin(); it != info.end(); ++it) {
        reply[it.key()] = it.value();
    }
}

void menuItemsOp(const QJsonObject& request, QJsonObject& reply) {
    QJsonArray items;
    for (const ui::MenuItemInfo& info : ui::menuItems(menuBarOf(request))) {
        QJsonObject entry = menuItemReply(info);
        entry["item"] = info.item;
        items.append(entry);
    }
    reply["items"] = items;
}

void answerOp(const QJsonObject& request, QJsonObject&) {
    const QJsonValue list = request.value(QLatin1String("answers"));
    if (!list.isArray()) {
        throw Refusal{"the request needs a list \"answers\""};
    }
    // The whole list is read before any of it is queued. If the third of three answers is
    // malformed, the first two are not queued either, and the driver can send the list again
    // without getting duplicates.
    std::vector<popups::Answer> answers;
    for (const QJsonValue& entry : list.toArray()) {
        answers.push_back(answerOf(entry));
    }
    // handle() can be called with no channel open, and then there is no queue to fill.
    if (!channel().answers) {
        throw Refusal{"the channel is not listening"};
    }
    for (popups::Answer& answer : answers) {
        channel().answers->push(std::move(answer));
    }
}

void popupsOp(const QJsonObject&, QJsonObject& reply) {
    QJsonArray shown;
    for (const popups::Shown& s : popups::takeShown()) {
        shown.append(QJsonObject{
            {"kind", popupKindName(s.request.kind)},
            {"title", text(s.request.title)},
            {"text", text(s.request.text)},
            {"answer", popupAnswerOf(s)},
        });
    }
    reply["popups"] = shown;
}

void printedOp(const QJsonObject&, QJsonObject& reply) {
    QJsonArray printed;
    for (const std::string& t : print::takePrinted()) {
        printed.append(text(t));
    }
    reply["printed"] = printed;
}


QJsonObject portOf(int com) {
    const serial::Settings* settings = serial::settings(com);
    // A port without settings is reported with a baud of 0, so the reply has the same keys whether
    // or not the port was ever set up.
    return {
        {"open", serial::isOpen(com)},
        {"com", com},
        {"baud", settings != nullptr ? static_cast<double>(settings->baud) : 0.0},
        {"timeout", serial::timeout(com)},
    };
}

double runSeconds(const QJsonObject& request) {
    const double seconds = numberField(request, "seconds");
    // Zero is allowed; it asks for the shortest possible turn of the event loop.
    if (seconds < 0) {
        throw Refusal{"bad value: \"seconds\" must not be negative"};
    }
    return seconds;
}

// Used when the request comes through handle(): it serves events in place and returns when the
// time is up. Requests from the socket go to replyAfterRunning() instead, which does not block.
void runOp(const QJsonObject& request, QJsonObject&) { events::delayServing(runSeconds(request)); }

void stateOp(const QJsonObject&, QJsonObject& reply) {
    // Until a provider is set, the reply describes a default ProgramState, and the port below is
    // the one that state names.
    const ProgramState s = stateProvider() ? stateProvider()() : ProgramState{};
    reply["online"] = s.online;
    reply["family"] = s.family;
    reply["language"] = s.language;
    reply["unitMode"] = s.unitMode;
    reply["displayMode"] = s.displayMode;
    reply["timersSuspended"] = ui::timersSuspended();
    reply["port"] = portOf(s.com);
}

const std::map<QString, Handler>& handlers() {
    // A new op needs an entry here and a place in the sorting of requests: answeredAtOnce() if it
    // runs no callback, or the table in inputOf() if it is a person's input. In neither, it is
    // delivered as an input without kind or target.
    static const std::map<QString, Handler> table = {
        {"panels", panelsOp},   {"controls", controlsOp}, {"get", getOp},
        {"set", setOp},         {"commit", commitOp},     {"tick", tickOp},
        {"close", closeOp},     {"menu", menuOp},         {"menuitem", menuItemOp},
        {"menuitems", menuItemsOp}, {"answer", answerOp}, {"popups", popupsOp},
        {"printed", printedOp}, {"run", runOp},           {"state", stateOp},
    };
    return table;
}

QJsonObject parse(std::string_view line) {
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        throw Refusal{"malformed request: " + error.errorString().toStdString()};
    }
    // An array such as [1, 2] is valid JSON and passes the parser, but it has no fields to read.
    if (!doc.isObject()) {
        throw Refusal{"malformed request: a request is one JSON object"};
    }
    return doc.object();
}

// An "op" that is missing or not a string gives an empty string, which carryOut() refuses.
QString opOf(const QJsonObject& request) { return request.value(QLatin1String("op")).toString(); }

QJsonObject carryOut(const QJsonObject& request) {
    const QString op = opOf(request);
    if (op.isEmpty()) {
        throw Refusal{"the request needs an \"op\""};
    }
    const auto handler = handlers().find(op);
    if (handler == handlers().end()) {
        throw Refusal{"unknown op \"" + bytes(op) + "\""};
    }
    // The handler adds its keys to this object. When it throws, the object is lost with them, so a
    // refusal never contains half of a good reply.
    QJsonObject reply{{"ok", true}};
    handler->second(request, reply);
    return reply;
}

QJsonObject refusalReply(const Refusal& refusal) { return {{"ok", false}, {"error", text(refusal.message)}}; }

QJsonObject withId(QJsonObject reply, const QJsonObject& request) {
    // The id goes back unchanged, whatever its JSON type, and null counts as an id. Replies may
    // come in another order than the requests, so a driver that sends several at a time needs it
    // to match them.
    if (const QJsonValue id = request.value(QLatin1String("id")); !id.isUndefined()) {
        reply["id"] = id;
    }
    return reply;
}

// The reply to a request that has been read, with the request's id.
QJsonObject replyTo(const QJsonObject& request) {
    QJsonObject reply;
    // Any Refusal thrown on the way ends here, so good and bad replies alike get the id below.
    try {
        reply = carryOut(request);
    } catch (const Refusal& refusal) {
        reply = refusalReply(refusal);
    }
    return withId(reply, request);
}

// The compact form has no line breaks, and JSON escapes those inside strings. That keeps a reply
// on one line, which the driver relies on to find its end.
std::string lineOf(const QJsonObject& reply) { return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(); }

// Requests that run no callback: they are answered at once, also while an
// exchange holds a person's input. `answer` only queues popup answers, which
// the actions waiting behind it may need.
bool answeredAtOnce(const QJsonObject& request) {
    static const std::set<QString> ops = {"panels", "controls", "get",     "menuitem", "menuitems",
                                          "popups", "printed",  "state",   "answer"};
    return ops.contains(opOf(request));
}

// ---- the socket ----

void send(QLocalSocket& socket, const std::string& reply) {
    socket.write(QByteArray::fromStdString(reply).append('\n'));
    // Starts the writing now instead of at the next turn of the event loop, which may be far off
    // when a long action follows.
    socket.flush();
}

void sendReply(const QPointer<QLocalSocket>& socket, const QJsonObject& reply) {
    // The client may have left while its action ran; the action stands and the reply is dropped.
    if (socket) {
        send(*socket, lineOf(reply));
    }
}

void serveClient();

// `run` is no input: the loop runs on as it would for a person, and the
// reply comes once the time is up.
void replyAfterRunning(const QPointer<QLocalSocket>& socket, const QJsonObject& request) {
    double seconds = 0;
    try {
        // Checked before the timer is set, so a bad "seconds" is refused at once and not after a
        // wait.
        seconds = runSeconds(request);
    } catch (const Refusal& refusal) {
        sendReply(socket, withId(refusalReply(refusal), request));
        return;
    }
    // Rounded up so that the reply never comes early: 0.25 s gives 250 ms and 0.0004 s gives 1 ms.
    // The precise timer avoids the coarse default's tolerance of some percent. With the socket as
    // its context, the timer is dropped if the client leaves first.
    QTimer::singleShot(static_cast<int>(std::ceil(seconds * 1000.0)), Qt::PreciseTimer, socket,
                       [socket, request] { sendReply(socket, withId(QJsonObject{{"ok", true}}, request)); });
}

// The input a request stands for: a control's callback, a close box, a
// menu item, a timer's tick, or a value set as a person sets it.
events::Input inputOf(const QJsonObject& request) {
    static const std::map<QString, events::InputKind> kinds = {
        {"commit", events::InputKind::commit}, {"close", events::InputKind::close},
        {"menu", events::InputKind::menu},     {"tick", events::InputKind::tick},
        {"set", events::InputKind::value},
    };
    const auto kind = kinds.find(opOf(request));
    if (kind == kinds.end()) {
        // An op that is no input, an unknown one among them, gets an empty input. It is still
        // delivered, and carryOut() then writes the refusal.
        return {};
    }
    const bool menu = kind->second == events::InputKind::menu;
    // Nothing is checked yet: a missing or wrong number simply becomes 0. The handler checks the
    // fields when it runs, since panels may come and go before then.
    return {kind->second, request.value(QLatin1String(menu ? "menubar" : "panel")).toInt(),
            request.value(QLatin1String(menu ? "item" : "control")).toInt()};
}

// The request aimed at the input's target, which differs when the panel
// it was made on has been replaced.
QJsonObject aimedAt(QJsonObject request, const events::Input& target) {
    // Nothing to redirect in the usual case, and an op without input kind also leaves here
    // unchanged.
    if (target == inputOf(request)) {
        return request;
    }
    const bool menu = target.kind == events::InputKind::menu;
    // Only the target is replaced. If panel 5 gave way to panel 8, a `set` for control 3 of panel
    // 5 goes to panel 8 with its "value" or "cell" intact.
    request[QLatin1String(menu ? "menubar" : "panel")] = target.panel;
    request[QLatin1String(menu ? "item" : "control")] = target.control;
    return request;
}

// The reply once the input's turn has come: a press the program took
// (a Connect dropped while going online) says why it did nothing.
QJsonObject replyToInput(const QJsonObject& request, const events::Input& target) {
    // Asked before the handler is called: with a reason present, the action does not run and the
    // driver gets the reason as the error.
    if (const std::string& why = events::whyTaken(); !why.empty()) {
        return withId(refusalReply(Refusal{why}), request);
    }
    return replyTo(aimedAt(request, target));
}

// Lines that come (or wait unread) while an action runs are served inside
// it, whenever it pumps events.
void serveLinesDuringAction() {
    if (channel().client) {
        // Lines already in the buffer cause no new signal, so a pass is scheduled for them. It can
        // start only when events are next served, which is either inside the action or after it
        // has ended. The timer dies with the client.
        QTimer::singleShot(0, channel().client, serveClient);
    }
}

// Takes the request lines that have come, in order. A request that runs no
// callback is answered at once; any other is a person's input: it runs now,
// or after the exchange that holds input, and is answered once its action
// has ended. So the replies come in the order the actions end.
void serveClient() {
    // Both conditions are tested afresh on each pass, because the request just handled may have
    // closed the client or stopped the channel. An incomplete line stays in the buffer until its
    // newline arrives.
    while (channel().client && channel().client->canReadLine()) {
        // Kept for this request, so that a late reply goes to the client that asked and not to one
        // that connected since.
        const QPointer<QLocalSocket> socket = channel().client;
        const QByteArray line = socket->readLine();
        QJsonObject request;
        try {
            request = parse(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        } catch (const Refusal& refusal) {
            // A line that could not be parsed has no id to give back, so this reply comes without
            // one. The lines after it are still served.
            sendReply(socket, refusalReply(refusal));
            continue;
        }
        if (answeredAtOnce(request)) {
            sendReply(socket, replyTo(request));
            continue;
        }
        if (opOf(request) == QLatin1String("run")) {
            replyAfterRunning(socket, request);
            continue;
        }
        // The callback may run now or much later, so it holds its own copies of socket and
        // request. Waiting lines are scheduled before the action starts; afterwards would be too
        // late for an action that waits for a popup answer sent behind it.
        events::deliverInput(inputOf(request), [socket, request](const events::Input& target) {
            serveLinesDuringAction();
            sendReply(socket, replyToInput(request, target));
        });
    }
}

// One client at a time: the others wait in the server's queue until the
// current one leaves.
void acceptClient() {
    Channel& ch = channel();
    // Called for each new connection and again when a client leaves, so it has to cope with a
    // client already present and with a closed server.
    if (ch.client || ch.server == nullptr) {
        return;
    }
    QLocalSocket* socket = ch.server->nextPendingConnection();
    if (socket == nullptr) {
        return;
    }
    ch.client = socket;
    // Queued, so that a request's action runs outside the signal: Qt does
    // not signal again while a readyRead slot runs, and the action may wait
    // for the requests that follow it.
    QObject::connect(socket, &QLocalSocket::readyRead, socket, serveClient, Qt::QueuedConnection);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket] {
        // Cleared only if the channel still points to this socket, as finishClient() may have let
        // go of it already.
        if (channel().client == socket) {
            channel().client = nullptr;
        }
        // The signal comes from the socket itself, so deleting it directly would pull the object
        // away from under its own call.
        socket->deleteLater();
        // A client that waited in the queue was announced when it connected and is not announced
        // again, so it is looked for here. The server as context cancels the timer once stop() has
        // deleted it.
        QTimer::singleShot(0, channel().server, acceptClient);
    });
    // Lines that arrived before readyRead was connected raise no further signal, so they are read
    // now.
    serveClient();
}

// A reply sent by the request that ends the program must leave before the
// process does.
void finishClient() {
    QLocalSocket* socket = channel().client;
    if (socket == nullptr) {
        return;
    }
    constexpr int kFlushMs = 2000;
    // Each wait lasts up to two seconds, and the first that fails ends the loop. A client that has
    // stopped reading therefore delays the exit but cannot prevent it.
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(kFlushMs)) {
    }
    socket->disconnectFromServer();
    channel().client = nullptr;
}

std::string removeStaleSocket(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link at this path counts as something other than
    // a socket and is refused, even if it leads to one.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!std::filesystem::exists(status)) {
        return "";
    }
    // Only a socket may be removed. A path given by mistake, such as that of a data file, gives an
    // error and the file stays.
    if (!std::filesystem::is_socket(status)) {
        return path.string() + " exists and is not a socket";
    }
    if (!std::filesystem::remove(path, ec)) {
        return "cannot remove the old socket " + path.string() + ": " + ec.message();
    }
    return "";
}

void hookQuit() {
    // Without an application object the flag stays false, so a later listen() tries again.
    if (!channel().quitHooked && QCoreApplication::instance() != nullptr) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { stop(); });
        channel().quitHooked = true;
    }
}

}  // namespace

void setStateProvider(std::function<ProgramState()> provider) { stateProvider() = std::move(provider); }

void start() {
    const char* path = std::getenv("MORVETIN_AUTOMATION");
    // An unset and an empty variable both leave the channel off.
    if (path == nullptr || *path == '\0') {
        return;
    }
    // Runs at the first turn of the event loop, when events::quit() has a loop to end. The path is
    // copied, because the text getenv points to may not last until then.
    QTimer::singleShot(0, [where = std::string(path)] {
        const std::string error = listen(where);
        if (!error.empty()) {
            std::fprintf(stderr, "morvetin: automation channel: %s\n", error.c_str());
            // A channel that was asked for but cannot open ends the program with exit code 1, so a
            // driver does not wait for a socket that will never appear.
            events::quit(1);
        }
    });
}

std::string listen(const std::string& path) {
    // Listening again replaces the channel that was open, including its client and its queued
    // answers.
    stop();
    // A socket file outlives a process that ended without closing it, and binding to the same path
    // would then fail.
    if (const std::string error = removeStaleSocket(path); !error.empty()) {
        return error;
    }
    auto server = std::make_unique<QLocalServer>();
    // Has to be set before listen(), which applies it when it creates the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(path))) {
        // The unique_ptr still owns the server here and deletes it on return, so the channel stays
        // closed.
        return "cannot listen at " + path + ": " + server->errorString().toStdString();
    }
    // Leaves reading and writing to the owner alone; on Linux, connecting to a socket takes write
    // permission on its file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Channel& ch = channel();
    // From here on the channel owns the server, and stop() is what deletes it.
    ch.server = server.release();
    QObject::connect(ch.server, &QLocalServer::newConnection, ch.server, acceptClient);
    ch.answers = std::make_shared<popups::QueueAnswerer>();
    // Popups now get their answers from the queue instead of from a person, until stop() takes the
    // answerer away.
    popups::setAnswerer(ch.answers);
    // The results are dropped here and in the next line, so the driver's first `popups` and
    // `printed` replies do not begin with what came before the channel opened.
    popups::takeShown();
    print::takePrinted();
    hookQuit();
    return "";
}

void stop() {
    Channel& ch = channel();
    // Makes a repeated call harmless; listen() calls this each time, whether or not a channel is
    // open, and so does the quit handler.
    if (ch.server == nullptr) {
        return;
    }
    // Comes before the server goes: its sockets are its children and are deleted with it, along
    // with any reply not yet sent.
    finishClient();
    ch.server->close();
    delete ch.server;
    ch.server = nullptr;
    if (ch.answers) {
        // Takes the queue out of the popups before the channel lets go of it; answers still queued
        // are lost.
        popups::setAnswerer(nullptr);
        ch.answers.reset();
    }
}

bool listening() { return channel().server != nullptr; }

void resetAutomation() {
    if (channel().server != nullptr) {
        stop();
    }
    // The provider outlives stop() and is cleared only here or by another setStateProvider().
    stateProvider() = nullptr;
}

std::string handle(std::string_view line) {
    try {
        // Carries out one line without the socket and returns its reply. The action runs
        // immediately, not through events::deliverInput(), so it neither waits its turn nor is
        // redirected to another panel. The catch below is for a line that cannot be parsed;
        // replyTo() deals with the other refusals.
        return lineOf(replyTo(parse(line)));
    } catch (const Refusal& refusal) {
        return lineOf(refusalReply(refusal));
    }
}

}  // namespace automation
