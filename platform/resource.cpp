// The resource file: every panel and menu bar of the program, in our own
// text format.
//
//   # a comment line (only whole lines; blank lines are ignored too)
//   panel N "title" size W H [callback NAME | closecontrol N]
//     control N KIND "label" at X Y size W H [key value]...
//     item "label" VALUE          ring items, right after their ring
//   end
//   menubar N
//     menu N "name"
//       item N "name" [callback NAME] [dimmed] [checked]
//       separator
//       menu N "name" ... end     menus may nest
//     end
//   end
//
// Tokens are separated by blanks. Strings are in double quotes with the
// escapes \" \\ \n \t and \xHH; the file itself is ASCII and \xHH gives a
// Windows-1252 byte. Panel numbers are 1..52, menu-bar numbers 1..9;
// control numbers are unique in their panel, item and menu numbers share
// one number space per menu bar.
//
// KIND is one of numeric string textmsg textbox ring checkbox led button
// gauge meter table graph picture timer password. Control keys, each only
// where the kind has that attribute:
//   callback NAME, value NUMBER|"text", min X, max X, precision N,
//   interval S, enabled 0|1, image NAME, rows N, columns N, maxlength N,
//   dimmed 0|1, visible 0|1, background #rrggbb, textcolor #rrggbb,
//   indicator 0|1.
// Which kinds have which keys:
//   value                 numeric string textmsg textbox ring checkbox led
//                         gauge meter timer password, picture (its image)
//   min max precision     numeric gauge meter
//   interval enabled      timer
//   image                 picture
//   rows columns          table
//   maxlength             string password
//   background textcolor  every kind but picture and timer
//   indicator             numeric string textbox ring checkbox: 1 shows the
//                         value without letting a person change it (the
//                         program still sets it)
//   callback dimmed visible  every kind
// A ring's value selects its item with that value; without one the first
// item is selected. A panel's close control is the button of the panel
// (its Cancel, Exit or Close) that the window's close box presses; a panel
// with a callback gets the close event instead.
//
// Every callback name must already be registered, with the right kind
// (control, panel or menu), when the file is loaded: the program registers
// its callbacks first. The first error stops the load with
// "FILE:LINE: message"; the resource loaded before stays in force.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/resource.h"

namespace ui::detail {

namespace {

constexpr int kMaxPanel = 52;
constexpr int kMaxMenuBar = 9;

struct ParseError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw ParseError{std::move(message)}; }

struct Token {
    std::string text;
    bool quoted = false;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads the quoted string starting at line[pos] == '"'; pos ends past it.
std::string quotedString(std::string_view line, std::size_t& pos) {
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
                fail("malformed string: text right after the closing quote");
            }
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos == line.size()) {
            break;
        }
        switch (line[pos]) {
        case '"':
        case '\\':
            out += line[pos];
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            const int high = pos + 1 < line.size() ? hexDigit(line[pos + 1]) : -1;
            const int low = pos + 2 < line.size() ? hexDigit(line[pos + 2]) : -1;
            if (high < 0 || low < 0) {
                fail("malformed string: \\x needs two hex digits");
            }
            out += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default:
            fail(std::string("malformed string: unknown escape \\") + line[pos]);
        }
    }
    fail("malformed string: missing closing quote");
}

std::vector<Token> tokenize(std::string_view line) {
    for (char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            fail("non-ASCII byte (write it as \\xHH inside a string)");
        }
    }
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ' || line[pos] == '\t') {
            ++pos;
        } else if (line[pos] == '"') {
            tokens.push_back(Token{quotedString(line, pos), true});
        } else {
            const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
            std::string word(line.substr(pos, end - pos));
            if (word.find('"') != std::string::npos) {
                fail("malformed string: quote inside '" + word + "'");
            }
            tokens.push_back(Token{std::move(word), false});
            pos = end;
        }
    }
    return tokens;
}

// The tokens of one line, taken in order.
class Line {
public:
    explicit Line(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool done() const { return pos_ == tokens_.size(); }

    const Token& next(const char* what) {
        if (done()) {
            fail(std::string("missing ") + what);
        }
        return tokens_[pos_++];
    }

    std::string word(const char* what) {
        const Token& t = next(what);
        if (t.quoted) {
            fail(std::string("expected ") + what + ", found a string");
        }
        return t.text;
    }

    std::string string(const char* what) {
        const Token& t = next(what);
        if (!t.quoted) {
            fail(std::string("expected ") + what + " as a quoted string, found '" + t.text + "'");
        }
        return t.text;
    }

    // A bare word or a quoted string.
    std::string text(const char* what) { return next(what).text; }

    int integer(const char* what) { return parsed<int>(what); }

    double number(const char* what) { return parsed<double>(what); }

    bool flag(const char* what) {
        const int value = integer(what);
        if (value != 0 && value != 1) {
            fail(std::string(what) + " must be 0 or 1");
        }
        return value == 1;
    }

    Colour colour(const char* what) {
        const std::string t = word(what);
        Colour value = 0;
        bool good = t.size() == 7 && t[0] == '#';
        for (std::size_t i = 1; good && i < t.size(); ++i) {
            const int digit = hexDigit(t[i]);
            good = digit >= 0;
            value = value * 16 + static_cast<Colour>(std::max(digit, 0));
        }
        if (!good) {
            fail("malformed colour '" + t + "' (write #rrggbb)");
        }
        return value;
    }

    void expect(const char* keyword) {
        if (done()) {
            fail(std::string("missing '") + keyword + "'");
        }
        if (word(keyword) != keyword) {
            fail(std::string("expected '") + keyword + "'");
        }
    }

    void finish() {
        if (!done()) {
            fail("unexpected '" + tokens_[pos_].text + "'");
        }
    }

private:
    // The whole next token as a number of type T.
    template <typename T>
    T parsed(const char* what) {
        const Token& t = next(what);
        T value{};
        const char* end = t.text.data() + t.text.size();
        auto [ptr, ec] = std::from_chars(t.text.data(), end, value);
        if (t.quoted || ec != std::errc() || ptr != end) {
            fail(std::string("malformed number '") + t.text + "' for " + what);
        }
        return value;
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

bool hasCallbackOfAnyKind(const std::string& name) {
    return hasCallbackOfKind(name, CallbackKind::Control) || hasCallbackOfKind(name, CallbackKind::Panel) ||
           hasCallbackOfKind(name, CallbackKind::Menu);
}

std::string callbackName(Line& line, CallbackKind kind) {
    static const char* const kKindNames[] = {"control", "panel", "menu"};
    const std::string name = line.word("callback name");
    if (!hasCallbackOfKind(name, kind)) {
        fail(hasCallbackOfAnyKind(name) ? "'" + name + "' is not a " + kKindNames[static_cast<int>(kind)] + " callback"
                               : "unknown callback '" + name + "'");
    }
    return name;
}

int numberIn(Line& line, const char* what, int low, int high) {
    const int n = line.integer(what);
    if (n < low || n > high) {
        fail(std::string(what) + " " + std::to_string(n) + " outside " + std::to_string(low) + ".." +
             std::to_string(high));
    }
    return n;
}

Geometry geometry(Line& line, bool withPosition) {
    Geometry g;
    if (withPosition) {
        line.expect("at");
        g.left = line.integer("x position");
        g.top = line.integer("y position");
    }
    line.expect("size");
    g.width = line.integer("width");
    g.height = line.integer("height");
    return g;
}

void requireAttr(const ControlState& c, Attr attr, const std::string& key) {
    if (!kindHas(c.kind, attr)) {
        fail("'" + key + "' does not apply to a " + std::string(kindName(c.kind)) + " control");
    }
}

// Reads one `key value` pair of a control line into `c`. A ring's value is
// returned in `ringValue` to select its item once the items are read.
void controlKey(Line& line, ControlState& c, std::optional<double>& ringValue) {
    const std::string key = line.word("key");
    if (key == "callback") {
        c.callback = callbackName(line, CallbackKind::Control);
    } else if (key == "value") {
        if (kindHas(c.kind, Attr::TextValue)) {
            c.text = line.string("text value");
        } else if (c.kind == Kind::Ring) {
            ringValue = line.number("value");
        } else {
            requireAttr(c, Attr::NumberValue, key);
            c.value = line.number("value");
        }
    } else if (key == "min" || key == "max") {
        requireAttr(c, Attr::Range, key);
        (key == "min" ? c.min : c.max) = line.number(key.c_str());
    } else if (key == "precision") {
        requireAttr(c, Attr::Range, key);
        c.precision = numberIn(line, "precision", 0, 15);
    } else if (key == "interval") {
        requireAttr(c, Attr::Timing, key);
        c.interval = line.number("interval");
        if (!(c.interval > 0)) {
            fail("interval must be positive");
        }
    } else if (key == "enabled") {
        requireAttr(c, Attr::Timing, key);
        c.enabled = line.flag("enabled");
    } else if (key == "image") {
        requireAttr(c, Attr::Image, key);
        c.text = line.text("image name");
    } else if (key == "rows") {
        requireAttr(c, Attr::Table, key);
        c.cells.resize(numberIn(line, "rows", 0, 100000));
    } else if (key == "columns") {
        requireAttr(c, Attr::Table, key);
        c.columns = numberIn(line, "columns", 0, 1000);
    } else if (key == "maxlength") {
        requireAttr(c, Attr::MaxLength, key);
        c.maxLength = numberIn(line, "maxlength", 0, 100000);
    } else if (key == "indicator") {
        requireAttr(c, Attr::Mode, key);
        c.indicator = line.flag("indicator");
    } else if (key == "dimmed") {
        c.dimmed = line.flag("dimmed");
    } else if (key == "visible") {
        c.visible = line.flag("visible");
    } else if (key == "background" || key == "textcolor") {
        requireAttr(c, Attr::Colours, key);
        (key == "background" ? c.background : c.textColour) = line.colour(key.c_str());
    } else {
        fail("unknown keyword '" + key + "'");
    }
}

// Sizes every row of a table to its columns, cells white.
void shapeTable(ControlState& c) {
    c.cellColours.assign(c.cells.size(), std::vector<Colour>(c.columns, 0xFFFFFF));
    for (auto& row : c.cells) {
        row.resize(c.columns);
    }
}

class Parser {
public:
    Parser(const std::string& fileName, Resource& out) : fileName_(fileName), out_(out) {}

    std::string parse(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        try {
            while (std::getline(in, raw)) {
                ++lineNo_;
                if (!raw.empty() && raw.back() == '\r') {
                    raw.pop_back();
                }
                parseLine(raw);
            }
            if (!blocks_.empty()) {
                lineNo_ = blocks_.back().line;
                fail("missing end for " + blocks_.back().describe());
            }
        } catch (const ParseError& e) {
            return fileName_ + ":" + std::to_string(lineNo_) + ": " + e.message;
        }
        return {};
    }

private:
    enum class BlockType { Panel, MenuBar, Menu };
    struct Block {
        BlockType type;
        int id;
        int line;
        std::string describe() const {
            static const char* const kNames[] = {"panel ", "menu bar ", "menu "};
            return kNames[static_cast<int>(type)] + std::to_string(id);
        }
    };

    // The ring whose items may follow, and the value that selects one.
    struct OpenRing {
        std::size_t control;
        int line;
        std::optional<double> value;
    };

    void parseLine(const std::string& raw) {
        const std::size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') {
            return;
        }
        Line line(tokenize(raw));
        const std::string keyword = line.word("keyword");
        if (keyword != "item") {
            closeRing();
        }
        using Handler = void (Parser::*)(Line&);
        static const std::pair<std::string_view, Handler> kKeywords[] = {
            {"panel", &Parser::openPanel}, {"menubar", &Parser::openMenuBar}, {"control", &Parser::control},
            {"menu", &Parser::menu},       {"item", &Parser::item},           {"separator", &Parser::separator},
            {"end", &Parser::end},
        };
        for (const auto& [name, handler] : kKeywords) {
            if (name == keyword) {
                (this->*handler)(line);
                return;
            }
        }
        fail("unknown keyword '" + keyword + "'");
    }

    std::optional<BlockType> context() const {
        return blocks_.empty() ? std::nullopt : std::optional(blocks_.back().type);
    }

    void requireTopLevel(const char* what) const {
        if (!blocks_.empty()) {
            fail(std::string(what) + " inside " + blocks_.back().describe() + ", which has no end");
        }
    }

    void openPanel(Line& line) {
        requireTopLevel("panel");
        PanelDef def;
        def.id = numberIn(line, "panel number", 1, kMaxPanel);
        if (out_.panels.contains(def.id)) {
            fail("duplicate panel " + std::to_string(def.id));
        }
        def.title = line.string("title");
        def.geometry = geometry(line, false);
        if (!line.done()) {
            const std::string option = line.word("callback or closecontrol");
            if (option == "callback") {
                def.callback = callbackName(line, CallbackKind::Panel);
            } else if (option == "closecontrol") {
                def.closeControl = line.integer("close control number");
            } else {
                fail("expected 'callback' or 'closecontrol'");
            }
        }
        line.finish();
        panel_ = &out_.panels.emplace(def.id, std::move(def)).first->second;
        blocks_.push_back(Block{BlockType::Panel, panel_->id, lineNo_});
    }

    void openMenuBar(Line& line) {
        requireTopLevel("menubar");
        MenuBarDef def;
        def.id = numberIn(line, "menu bar number", 1, kMaxMenuBar);
        if (out_.menuBars.contains(def.id)) {
            fail("duplicate menu bar " + std::to_string(def.id));
        }
        line.finish();
        bar_ = &out_.menuBars.emplace(def.id, std::move(def)).first->second;
        barItems_.clear();
        blocks_.push_back(Block{BlockType::MenuBar, bar_->id, lineNo_});
    }

    void control(Line& line) {
        if (context() != BlockType::Panel) {
            fail("control outside a panel");
        }
        const int id = line.integer("control number");
        if (id < 1) {
            fail("control number " + std::to_string(id) + " must be positive");
        }
        for (const ControlState& c : panel_->controls) {
            if (c.id == id) {
                fail("duplicate control " + std::to_string(id) + " in panel " + std::to_string(panel_->id));
            }
        }
        const std::string kindWord = line.word("kind");
        Kind kind{};
        if (!kindFromName(kindWord, kind)) {
            fail("unknown kind '" + kindWord + "'");
        }
        ControlState c = defaultControl(kind);
        c.id = id;
        c.label = line.string("label");
        c.geometry = geometry(line, true);
        std::optional<double> ringValue;
        while (!line.done()) {
            controlKey(line, c, ringValue);
        }
        shapeTable(c);
        panel_->controls.push_back(std::move(c));
        if (kind == Kind::Ring) {
            ring_ = OpenRing{panel_->controls.size() - 1, lineNo_, ringValue};
        }
    }

    void item(Line& line) {
        if (ring_) {
            ringItem(line);
        } else if (context() == BlockType::Menu) {
            menuEntry(line, false);
        } else {
            fail("item outside a ring or menu");
        }
    }

    void ringItem(Line& line) {
        RingItem it;
        it.label = line.string("item label");
        it.value = line.number("item value");
        line.finish();
        panel_->controls[ring_->control].items.push_back(std::move(it));
    }

    // Selects the item the ring's value names, or the first.
    void closeRing() {
        if (!ring_) {
            return;
        }
        ControlState& c = panel_->controls[ring_->control];
        const OpenRing ring = *ring_;
        ring_.reset();
        if (!ring.value) {
            c.ringIndex = c.items.empty() ? -1 : 0;
            return;
        }
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (c.items[i].value == *ring.value) {
                c.ringIndex = static_cast<int>(i);
                return;
            }
        }
        lineNo_ = ring.line;
        fail("no item of ring " + std::to_string(c.id) + " has its value");
    }

    void menu(Line& line) {
        if (context() != BlockType::MenuBar && context() != BlockType::Menu) {
            fail("menu outside a menu bar");
        }
        const int id = menuEntry(line, true);
        blocks_.push_back(Block{BlockType::Menu, id, lineNo_});
    }

    int menuEntry(Line& line, bool isMenu) {
        MenuEntry e;
        e.isMenu = isMenu;
        e.parentMenu = context() == BlockType::Menu ? blocks_.back().id : 0;
        e.item = line.integer("item number");
        if (e.item < 1) {
            fail("item number " + std::to_string(e.item) + " must be positive");
        }
        if (!barItems_.insert(e.item).second) {
            fail("duplicate item " + std::to_string(e.item) + " in menu bar " + std::to_string(bar_->id));
        }
        e.name = line.string("name");
        while (!isMenu && !line.done()) {
            const std::string option = line.word("option");
            if (option == "callback") {
                e.callback = callbackName(line, CallbackKind::Menu);
            } else if (option == "dimmed") {
                e.dimmed = true;
            } else if (option == "checked") {
                e.checked = true;
            } else {
                fail("unknown keyword '" + option + "'");
            }
        }
        line.finish();
        bar_->entries.push_back(std::move(e));
        return bar_->entries.back().item;
    }

    void separator(Line& line) {
        if (context() != BlockType::Menu) {
            fail("separator outside a menu");
        }
        line.finish();
        MenuEntry e;
        e.separator = true;
        e.parentMenu = blocks_.back().id;
        bar_->entries.push_back(std::move(e));
    }

    void end(Line& line) {
        line.finish();
        if (blocks_.empty()) {
            fail("end without a panel, menu bar or menu");
        }
        if (blocks_.back().type == BlockType::Panel) {
            checkCloseControl(*panel_);
        }
        blocks_.pop_back();
    }

    static void checkCloseControl(const PanelDef& panel) {
        if (panel.closeControl == 0) {
            return;
        }
        const auto& controls = panel.controls;
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const ControlState& c) { return c.id == panel.closeControl; });
        if (found == controls.end() || found->kind != Kind::Button) {
            fail("close control " + std::to_string(panel.closeControl) + " is not a button of panel " +
                 std::to_string(panel.id));
        }
    }

    const std::string& fileName_;
    Resource& out_;
    int lineNo_ = 0;
    std::vector<Block> blocks_;
    PanelDef* panel_ = nullptr;
    MenuBarDef* bar_ = nullptr;
    std::set<int> barItems_;
    std::optional<OpenRing> ring_;
};

struct Loaded {
    Resource resource;
    bool loaded = false;
    std::string folder;  // of the resource file; empty for text in memory
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

}  // namespace

std::string parseResource(const std::string& text, const std::string& fileName, Resource& out) {
    return Parser(fileName, out).parse(text);
}

const Resource& currentResource() { return loaded().resource; }

std::string loadText(const std::string& text, const std::string& fileName) {
    Resource parsed;
    std::string error = parseResource(text, fileName, parsed);
    if (error.empty()) {
        loaded().resource = std::move(parsed);
        loaded().loaded = true;
        loaded().folder.clear();
    }
    return error;
}

std::string loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return path + ": cannot be read";
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error = loadText(text.str(), path);
    if (error.empty()) {
        loaded().folder = std::filesystem::path(path).parent_path().string();
    }
    return error;
}

bool isLoaded() { return loaded().loaded; }

std::string loadedFolder() { return loaded().folder; }

}  // namespace ui::detail
