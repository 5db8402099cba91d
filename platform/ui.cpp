// The user-interface model. Panels and menu bars are copies of the resource
// definitions, kept by handle; every change notifies the observers after it
// is made, so an observer may read the model freely.
#include "platform/ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "platform/resource.h"

namespace ui {

using detail::Attr;
using detail::ControlState;
using detail::GraphState;
using detail::MenuEntry;

namespace {

// ---- kinds as data ----

constexpr unsigned bit(Attr attr) { return 1u << static_cast<unsigned>(attr); }

// Attr values are used as shift counts, so each must stay below the width of unsigned. Named masks
// cover the attributes that several kinds share, while the rest are written out with bit() in the
// table.
constexpr unsigned kNumber = bit(Attr::NumberValue);
constexpr unsigned kText = bit(Attr::TextValue);
constexpr unsigned kRange = bit(Attr::Range);
constexpr unsigned kColours = bit(Attr::Colours);
constexpr unsigned kMode = bit(Attr::Mode);

// One row describes one kind. `attrs` decides which accessors accept a control, through kindHas,
// and `entry` only picks the starting background in defaultControl.
struct KindInfo {
    Kind kind;
    std::string_view name;
    unsigned attrs;
    bool entry;  // drawn as an entry field: white background
};

// Every Kind needs a row here, because info() dereferences its search result without a check.
// Adding a bit to a row opens the matching setters and getters to that kind at once: the Range bit
// on "gauge", for example, is what lets setRange and setPrecision reach it.
constexpr KindInfo kKinds[] = {
    {Kind::Numeric, "numeric", kNumber | kRange | kColours | kMode, true},
    {Kind::String, "string", kText | kColours | bit(Attr::Selection) | bit(Attr::MaxLength) | kMode, true},
    {Kind::TextMsg, "textmsg", kText | kColours, false},
    {Kind::TextBox, "textbox", kText | kColours | bit(Attr::Selection) | kMode, true},
    {Kind::Ring, "ring", kNumber | kColours | bit(Attr::RingItems) | kMode, true},
    {Kind::CheckBox, "checkbox", kNumber | kColours | kMode, false},
    {Kind::Led, "led", kNumber | kColours, false},
    {Kind::Button, "button", kColours, false},
    {Kind::Gauge, "gauge", kNumber | kRange | kColours, false},
    {Kind::Meter, "meter", kNumber | kRange | kColours, false},
    {Kind::Table, "table", kColours | bit(Attr::Table), true},
    {Kind::Graph, "graph", kColours | bit(Attr::Graph), true},
    {Kind::Picture, "picture", kText | bit(Attr::Image), false},
    {Kind::Timer, "timer", kNumber | bit(Attr::Timing), false},
    {Kind::Password, "password", kText | kColours | bit(Attr::MaxLength), true},
};

// Indexed by the numeric value of Attr when findControl words a violation, so the order must
// follow the enum and a new attribute needs its name at the same place.
constexpr std::string_view kAttrNames[] = {
    "basic attributes", "numeric value", "text value", "range", "colours", "selection",
    "ring items",       "table cells",   "graph",      "image", "timing",  "maximum length",
    "control mode",
};

// Precondition: `kind` has a row in kKinds. The reference is to static data and stays valid for
// the whole run.
const KindInfo& info(Kind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds),
                         [kind](const KindInfo& k) { return k.kind == kind; });
}

constexpr Colour kFaceColour = 0xD4D0C8;

// ---- the model ----

struct Panel {
    int handle = 0;
    int resource = 0;
    // Handle of the owning panel, or 0 for none. It is set at loading, when the parent must
    // already exist, so a parent's handle is lower than its child's and the tree has no cycles.
    int parent = 0;
    std::string title;
    bool visible = false;
    bool popup = false;
    int displays = 0;  // each display asks for the panel on top, shown or not
    std::string callback;
    // Control that stands in for a panel callback when the panel is closed; 0 means there is none.
    // See close().
    int closeControl = 0;
    Geometry geometry;
    // Keyed by control id. A map keeps its other entries in place when one is added or removed, so
    // a ControlState pointer from findControl holds until its own panel is discarded.
    std::map<int, ControlState> controls;
    int activeControl = 0;
    bool changedByPerson = false;
};

struct MenuBar {
    int handle = 0;
    int resource = 0;
    // Owning panel, or 0 for a bar loaded without one. Such a bar outlives every panel and goes
    // only through discardMenuBar or reset.
    int panel = 0;
    std::vector<MenuEntry> entries;
};

// All state that reset() clears lives here, together with some that it keeps: the handle counters,
// the strict flag and the observers.
struct Model {
    std::map<int, Panel> panels;
    std::map<int, MenuBar> menuBars;
    // Handles start at 1 so that 0 can mean "no panel" in `parent`, in a menu bar's `panel` and in
    // `activePanel`. The counters only go up, so a handle kept after a discard does not come to
    // name a newer panel.
    int nextPanel = 1;
    int nextMenuBar = 1;
    int activePanel = 0;
    bool timersSuspended = false;
    bool strict = false;
    std::vector<std::string> violations;
    // Borrowed pointers: an observer must be removed before it is destroyed, or the next change
    // would call through a dangling pointer.
    std::vector<Observer*> observers;
};

// Built on first use, so code that runs during static initialisation can already call into the
// model, whatever order the source files are initialised in.
Model& model() {
    static Model m;
    return m;
}

// Callbacks are held by name, apart from the model, so they survive reset(). Controls, panels and
// menu items store only the name, and it is resolved when the event fires; a callback may
// therefore be registered after the panel that names it was loaded.
struct Registry {
    std::map<std::string, ControlCallback> controls;
    std::map<std::string, PanelCallback> panels;
    std::map<std::string, MenuCallback> menus;
    // Optional questions put to the application, given a panel handle. An empty function means
    // nobody asks: escapeCloses() then answers true and close() goes straight on to the closing
    // control.
    std::function<bool(int)> escapeCloses;
    std::function<bool(int)> closeBoxAsks;
};

Registry& registry() {
    static Registry r;
    return r;
}

// ---- observers ----

template <typename F>
void notify(F&& call) {
    // Walking the copy keeps the loop valid when an observer changes the list. One added during
    // the round is first called for the next change.
    const std::vector<Observer*> list = model().observers;  // observers may (un)register
    for (Observer* o : list) {
        // The list is read again before each call because an earlier observer may have removed,
        // and destroyed, a later one. Only the pointer is compared here, so a dead observer is not
        // touched.
        const auto& now = model().observers;
        if (std::find(now.begin(), now.end(), o) != now.end()) {
            call(*o);
        }
    }
}

void controlChanged(int panel, int control) {
    notify([&](Observer& o) { o.controlChanged(panel, control); });
}

void panelChanged(int panel) {
    notify([&](Observer& o) { o.panelChanged(panel); });
}

void menuBarChanged(int menuBar) {
    notify([&](Observer& o) { o.menuBarChanged(menuBar); });
}

// ---- lookups, recording wrong addresses in strict mode ----

void violate(std::string_view function, const std::string& what) {
    // Outside strict mode a wrong address is dropped silently: setters do nothing and getters give
    // their neutral value. Strict mode changes only the recording, not that behaviour.
    if (model().strict) {
        model().violations.push_back(std::string(function) + ": " + what);
    }
}

// The shortest text that reads back as the same number.
std::string numberText(double value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 32 are enough.
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    // to_chars writes no terminating zero, so the end of the text must come from result.ptr.
    return std::string(buffer, result.ptr);
}

std::string at(int panel) { return "panel " + std::to_string(panel); }
std::string at(int panel, int control) { return at(panel) + " control " + std::to_string(control); }

// `function` is the public function's name, passed down as __func__, so that a violation names the
// call the application made and not this helper.
Panel* findPanel(std::string_view function, int panel) {
    auto it = model().panels.find(panel);
    if (it == model().panels.end()) {
        violate(function, at(panel) + ": no such panel");
        return nullptr;
    }
    return &it->second;
}

// The gate for nearly all control access. It checks the panel, then the control, then whether the
// kind has `attr`, and records only the first failure. The default, Attr::Basic, is held by every
// kind, so it skips the last test in effect.
ControlState* findControl(std::string_view function, int panel, int control, Attr attr = Attr::Basic) {
    Panel* p = findPanel(function, panel);
    if (p == nullptr) {
        return nullptr;
    }
    auto it = p->controls.find(control);
    if (it == p->controls.end()) {
        violate(function, at(panel, control) + ": no such control");
        return nullptr;
    }
    if (!detail::kindHas(it->second.kind, attr)) {
        violate(function, at(panel, control) + ": a " + std::string(kindName(it->second.kind)) +
                              " control has no " + std::string(kAttrNames[static_cast<int>(attr)]));
        return nullptr;
    }
    return &it->second;
}

// For operations tied to one exact kind where an attribute is too broad: a string control has a
// text value too, but only a text box takes appended lines.
ControlState* findKind(std::string_view function, int panel, int control, Kind kind) {
    ControlState* c = findControl(function, panel, control);
    if (c != nullptr && c->kind != kind) {
        violate(function, at(panel, control) + ": not a " + std::string(kindName(kind)) + " control");
        return nullptr;
    }
    return c;
}

// Applies a change to a control that has `attr`, then tells the observers.
template <typename F>
void change(std::string_view function, int panel, int control, Attr attr, F&& apply) {
    if (ControlState* c = findControl(function, panel, control, attr)) {
        // The change is finished before the notification, and `c` is not used after it, since an
        // observer may discard the panel. Unlike update(), this notifies even when the new state
        // equals the old one.
        apply(*c);
        controlChanged(panel, control);
    }
}

// Sets `field` to `value`; false when it held that value already.
template <typename T, typename V>
bool assign(T& field, const V& value) {
    // V may differ from T, so a string field can be compared with a string_view without building a
    // string first. A NaN is not equal even to itself, so storing one counts as a change each
    // time.
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

// Applies a change that says whether it changed anything, and tells the
// observers only then: setting what a control already holds costs nothing.
template <typename F>
void update(std::string_view function, int panel, int control, Attr attr, F&& apply) {
    // The order of the condition matters: `apply` runs only on a control that was found, and its
    // result alone decides whether observers hear of it.
    if (ControlState* c = findControl(function, panel, control, attr); c != nullptr && apply(*c)) {
        controlChanged(panel, control);
    }
}

// Reads a control that has `attr`, or gives `neutral`.
template <typename T, typename F>
T read(std::string_view function, int panel, int control, Attr attr, T neutral, F&& get) {
    // Results are returned by value, so callers keep a snapshot that later changes to the model do
    // not touch.
    if (const ControlState* c = findControl(function, panel, control, attr)) {
        return get(*c);
    }
    return neutral;
}

template <typename F>
void changePanel(std::string_view function, int panel, F&& apply) {
    // Notifies on every call that finds the panel, even if `apply` stored what was there already;
    // displayPanel relies on this, as each display counts.
    if (Panel* p = findPanel(function, panel)) {
        apply(*p);
        panelChanged(panel);
    }
}

template <typename T, typename F>
T readPanel(std::string_view function, int panel, T neutral, F&& get) {
    if (const Panel* p = findPanel(function, panel)) {
        return get(*p);
    }
    return neutral;
}

MenuBar* findMenuBar(std::string_view function, int menuBar) {
    auto it = model().menuBars.find(menuBar);
    if (it == model().menuBars.end()) {
        violate(function, "menu bar " + std::to_string(menuBar) + ": no such menu bar");
        return nullptr;
    }
    return &it->second;
}

// Separators are skipped whatever their `item` holds, so they can be neither read nor changed by
// number. With equal numbers in one bar the first entry wins. The pointer leads into the bar's
// vector and lasts only while the bar exists and its entries are not rearranged.
MenuEntry* findItem(std::string_view function, int menuBar, int item) {
    MenuBar* bar = findMenuBar(function, menuBar);
    if (bar == nullptr) {
        return nullptr;
    }
    auto it = std::find_if(bar->entries.begin(), bar->entries.end(),
                           [item](const MenuEntry& e) { return !e.separator && e.item == item; });
    if (it == bar->entries.end()) {
        violate(function, "menu bar " + std::to_string(menuBar) + " item " + std::to_string(item) + ": no such item");
        return nullptr;
    }
    return &*it;
}

template <typename F>
void changeItem(std::string_view function, int menuBar, int item, F&& apply) {
    // As with changePanel, setting a value the item already has still notifies. Observers learn
    // which bar changed, not which item.
    if (MenuEntry* e = findItem(function, menuBar, item)) {
        apply(*e);
        menuBarChanged(menuBar);
    }
}

template <typename T, typename F>
T readItem(std::string_view function, int menuBar, int item, T neutral, F&& get) {
    if (const MenuEntry* e = findItem(function, menuBar, item)) {
        return get(*e);
    }
    return neutral;
}

// The resource's definition for a new panel or menu bar on panel `owner`
// (0 for none), or null when the owner or the definition is missing.
template <typename Def>
const Def* definition(std::string_view function, int owner, const std::map<int, Def>& defs, int resourceId,
                      const char* what) {
    // The owner is checked first, so a missing owner is reported by findPanel and the definition
    // is not looked for. Owner 0 skips the check, as it stands for no owner and no panel has that
    // handle.
    if (owner != 0 && findPanel(function, owner) == nullptr) {
        return nullptr;
    }
    auto def = defs.find(resourceId);
    if (def == defs.end()) {
        violate(function, std::string("no ") + what + " " + std::to_string(resourceId) + " in the resource");
        return nullptr;
    }
    return &def->second;
}

// The sign test must come first: -1 converted to size_t would be a huge number, and a negative
// index should fail for being negative and not by luck of the conversion.
bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Table cells are addressed from 1.
bool cellExists(const ControlState& c, int row, int column) {
    // In a table of 3 rows, row 3 becomes index 2 and is accepted, while row 0 becomes -1 and row
    // 4 becomes 3, and both are refused. Only `cells` is measured, which is enough because
    // `cellColours` is kept in the same shape.
    return inRange(row - 1, c.cells.size()) && column >= 1 && column <= c.columns;
}

// The keys of `map` whose entries `keep` accepts, in order.
template <typename Map, typename Keep>
std::vector<int> keysWhere(const Map& map, Keep keep) {
    // Returning a list of keys, not iterators, lets callers erase entries while they walk it, as
    // the discard functions do.
    std::vector<int> out;
    for (const auto& [key, entry] : map) {
        if (keep(entry)) {
            out.push_back(key);
        }
    }
    return out;
}

template <typename Map>
std::vector<int> keys(const Map& map) {
    return keysWhere(map, [](const auto&) { return true; });
}

void discardMenuBarsOf(int panel) {
    // Each bar is erased before its notification, so an observer that gets the handle must be
    // ready to find that menuBarExists is false.
    for (int handle : keysWhere(model().menuBars, [panel](const MenuBar& bar) { return bar.panel == panel; })) {
        model().menuBars.erase(handle);
        menuBarChanged(handle);
    }
}

// Children first, then the panel's menu bars, then the panel itself.
void discardTree(int panel) {
    // The children are collected before the first is discarded, since discardTree erases from the
    // map being searched. The recursion ends because each child was loaded after its parent.
    for (int child : keysWhere(model().panels, [panel](const Panel& p) { return p.parent == panel; })) {
        discardTree(child);
    }
    discardMenuBarsOf(panel);
    model().panels.erase(panel);
    // Cleared before the notification, so observers do not see a discarded panel as the active
    // one. No other panel is made active in its place.
    if (model().activePanel == panel) {
        model().activePanel = 0;
    }
    notify([&](Observer& o) { o.panelDiscarded(panel); });
}

MenuItemInfo itemInfo(const MenuEntry& e) {
    // The initialisers follow the member order of MenuItemInfo, so reordering that struct means
    // reordering this line.
    return MenuItemInfo{e.item, e.parentMenu, e.isMenu, e.name, e.dimmed, e.checked, e.callback, e.separator};
}

std::vector<MenuItemInfo> entries(int menuBar, bool withSeparators) {
    std::vector<MenuItemInfo> out;
    if (const MenuBar* bar = findMenuBar("menuItems", menuBar)) {
        for (const MenuEntry& e : bar->entries) {
            if (withSeparators || !e.separator) {
                out.push_back(itemInfo(e));
            }
        }
    }
    return out;
}

// Gives a copy of the callback, or an empty function for an unknown name, which callers test
// before calling. The copy keeps the callable alive even if the callback registers another under
// its own name while it runs.
template <typename Map>
auto lookup(const Map& map, const std::string& name) -> typename Map::mapped_type {
    auto it = map.find(name);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

// ---- kinds ----

namespace detail {

// Basic is answered before the table is consulted, so the rows in kKinds do not need to list it.
bool kindHas(Kind kind, Attr attr) { return attr == Attr::Basic || (info(kind).attrs & bit(attr)) != 0; }

ControlState defaultControl(Kind kind) {
    ControlState c;
    c.kind = kind;
    // Entry fields start white and everything else takes the grey face colour, so a new string
    // control starts at 0xFFFFFF and a button at 0xD4D0C8.
    c.background = info(kind).entry ? 0xFFFFFF : kFaceColour;
    if (kind == Kind::Numeric) {
        // lowest() is the most negative double; numeric_limits<double>::min() would be the
        // smallest positive one and would shut out zero and all negative numbers. Together the two
        // limits leave a new numeric control unbounded.
        c.min = std::numeric_limits<double>::lowest();
        c.max = std::numeric_limits<double>::max();
    } else if (kindHas(kind, Attr::Range)) {
        // Reached by gauges and meters, the other kinds with a range. Only the upper end is set;
        // the lower end and the precision keep the defaults of ControlState.
        c.max = 10;
    } else {
        // Kinds without a range have no use for a precision, and the public accessors refuse it
        // for them.
        c.precision = 0;
    }
    return c;
}

// The three tables are separate, so one name may be registered for a control and a menu at once;
// this asks about one table, while hasCallback asks about all of them.
bool hasCallbackOfKind(const std::string& name, CallbackKind kind) {
    switch (kind) {
    case CallbackKind::Control:
        return registry().controls.contains(name);
    case CallbackKind::Panel:
        return registry().panels.contains(name);
    case CallbackKind::Menu:
        return registry().menus.contains(name);
    }
    // Not reached for the listed kinds; it gives the function a result if an out-of-range value is
    // cast to CallbackKind.
    return false;
}

}  // namespace detail

std::string_view kindName(Kind kind) { return info(kind).name; }

// The match is exact, case included. On failure `kind` is left as it was, so the caller must test
// the result before using it.
bool kindFromName(std::string_view name, Kind& kind) {
    for (const KindInfo& k : kKinds) {
        if (k.name == name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// True for pictures as well, because a picture keeps its image name in the text field.
bool isTextKind(Kind kind) { return detail::kindHas(kind, Attr::TextValue); }

// ---- resource ----

std::string loadResourceText(const std::string& text, const std::string& fileName) {
    return detail::loadText(text, fileName);
}

std::string loadResource(const std::string& path) { return detail::loadFile(path); }

bool resourceLoaded() { return detail::isLoaded(); }

std::string resourceFolder() { return detail::loadedFolder(); }

// ---- callback registry ----

void registerControlCallback(const std::string& name, ControlCallback fn) {
    // Registering a name again replaces the earlier callback, and every control that carries the
    // name uses the new one from its next event.
    registry().controls[name] = std::move(fn);
}

void registerPanelCallback(const std::string& name, PanelCallback fn) { registry().panels[name] = std::move(fn); }

void registerMenuCallback(const std::string& name, MenuCallback fn) { registry().menus[name] = std::move(fn); }

// Returns a copy, or an empty function when the name is unknown; test it before calling, since
// calling an empty std::function throws.
MenuCallback registeredMenuCallback(const std::string& name) {
    const auto found = registry().menus.find(name);
    return found != registry().menus.end() ? found->second : MenuCallback();
}

bool hasCallback(const std::string& name) {
    return registry().controls.contains(name) || registry().panels.contains(name) ||
           registry().menus.contains(name);
}

// Only the name is stored, with no check that it is registered. Until it is, events on the control
// find no callback and report false.
void setControlCallback(int panel, int control, const std::string& name) {
    change(__func__, panel, control, Attr::Basic, [&](ControlState& c) { c.callback = name; });
}

void setPanelCallback(int panel, const std::string& name) {
    changePanel(__func__, panel, [&](Panel& p) { p.callback = name; });
}

void setMenuCallback(int menuBar, int item, const std::string& name) {
    changeItem(__func__, menuBar, item, [&](MenuEntry& e) { e.callback = name; });
}

std::string panelCallbackName(int panel) {
    return readPanel(__func__, panel, std::string(), [](const Panel& p) { return p.callback; });
}

// ---- panels ----

int loadPanel(int parent, int resourceId) {
    // A failed load returns -1 before a handle is taken, so failures leave no gaps in the
    // numbering. Parent 0 makes a top-level panel.
    const auto* def = definition(__func__, parent, detail::currentResource().panels, resourceId, "panel");
    if (def == nullptr) {
        return -1;
    }
    Panel p;
    p.handle = model().nextPanel++;
    p.resource = resourceId;
    p.parent = parent;
    p.title = def->title;
    p.callback = def->callback;
    p.closeControl = def->closeControl;
    p.geometry = def->geometry;
    for (const ControlState& c : def->controls) {
        // emplace keeps the first entry, so if a definition held two controls with one id, the
        // later one would be left out.
        p.controls.emplace(c.id, c);
    }
    const int handle = p.handle;
    model().panels.emplace(handle, std::move(p));
    // Sent only once the panel is in the map, so an observer can look it up by the handle it
    // receives. A new panel is hidden until displayPanel or installPopup is called.
    notify([&](Observer& o) { o.panelLoaded(handle); });
    return handle;
}

void displayPanel(int panel) {
    changePanel(__func__, panel, [&](Panel& p) {
        p.visible = true;
        // Counted on every call, even for a panel already visible, so an observer can tell a
        // repeated request from a first one by comparing counts: two calls leave panelDisplays at
        // 2.
        ++p.displays;
        model().activePanel = panel;
    });
}

void hidePanel(int panel) {
    // The active panel is left as it is, so activePanel() may still name a hidden panel.
    changePanel(__func__, panel, [](Panel& p) { p.visible = false; });
}

// Takes the whole tree below the panel with it, along with the menu bars of every panel in it. All
// those handles are invalid afterwards.
void discardPanel(int panel) {
    if (findPanel(__func__, panel) != nullptr) {
        discardTree(panel);
    }
}

// Does what displayPanel does and also marks the panel as a popup. No stack of popups is kept
// here: the last panel installed or displayed is simply the active one.
void installPopup(int panel) {
    changePanel(__func__, panel, [&](Panel& p) {
        p.visible = true;
        p.popup = true;
        ++p.displays;
        model().activePanel = panel;
    });
}

void removePopup(int panel) {
    // The panel stays loaded and can be installed again with its values intact; only discardPanel
    // ends its life.
    changePanel(__func__, panel, [](Panel& p) {
        p.visible = false;
        p.popup = false;
    });
}

bool panelIsPopup(int panel) { return readPanel(__func__, panel, false, [](const Panel& p) { return p.popup; }); }

// A plain question, so it goes to the map directly: unlike the other panel getters it records no
// violation for an unknown handle. controlExists, menuBarExists and menuItemExists work the same
// way.
bool panelExists(int panel) { return model().panels.contains(panel); }

void setPanelTitle(int panel, std::string_view title) {
    changePanel(__func__, panel, [&](Panel& p) { p.title = title; });
}

std::string panelTitle(int panel) {
    return readPanel(__func__, panel, std::string(), [](const Panel& p) { return p.title; });
}

bool panelVisible(int panel) { return readPanel(__func__, panel, false, [](const Panel& p) { return p.visible; }); }

int panelDisplays(int panel) { return readPanel(__func__, panel, 0, [](const Panel& p) { return p.displays; }); }

int panelResource(int panel) { return readPanel(__func__, panel, 0, [](const Panel& p) { return p.resource; }); }

int panelParent(int panel) { return readPanel(__func__, panel, 0, [](const Panel& p) { return p.parent; }); }

void setActivePanel(int panel) {
    // The panel itself is not altered; changePanel is used for its check that the handle exists
    // and for the notification. As 0 is no panel's handle, this function cannot be used to clear
    // the active panel.
    changePanel(__func__, panel, [&](Panel&) { model().activePanel = panel; });
}

int activePanel() { return model().activePanel; }

void setActiveControl(int panel, int control) {
    // Checked before storing, so the active control names a control of this same panel. The news
    // goes out as a panel change and not as a control change, because the field belongs to the
    // panel.
    if (findControl(__func__, panel, control) != nullptr) {
        changePanel(__func__, panel, [&](Panel& p) { p.activeControl = control; });
    }
}

int activeControl(int panel) {
    return readPanel(__func__, panel, 0, [](const Panel& p) { return p.activeControl; });
}

std::vector<int> panelHandles() { return keys(model().panels); }

Geometry panelGeometry(int panel) {
    return readPanel(__func__, panel, Geometry{}, [](const Panel& p) { return p.geometry; });
}

Geometry controlGeometry(int panel, int control) {
    return read(__func__, panel, control, Attr::Basic, Geometry{}, [](const ControlState& c) { return c.geometry; });
}

std::vector<int> controlIds(int panel) {
    return readPanel(__func__, panel, std::vector<int>{}, [](const Panel& p) { return keys(p.controls); });
}

// ---- controls: value ----

bool controlExists(int panel, int control) {
    auto it = model().panels.find(panel);
    return it != model().panels.end() && it->second.controls.contains(control);
}

Kind controlKind(int panel, int control) {
    // The neutral result is a real kind, so Numeric may also mean that the control does not exist;
    // ask controlExists first where that matters.
    return read(__func__, panel, control, Attr::Basic, Kind::Numeric, [](const ControlState& c) { return c.kind; });
}

// Written out and not passed through update(), because a ring can refuse the value, and that must
// be recorded as a violation of its own.
void setValue(int panel, int control, double value) {
    ControlState* c = findControl(__func__, panel, control, Attr::NumberValue);
    if (c == nullptr) {
        return;
    }
    bool changed = false;
    if (c->kind == Kind::Ring) {
        // A ring is set by value, not by position: with item values 1, 2 and 5, setting 5 selects
        // index 2. The comparison is exact, and if two items share a value the first is taken. Use
        // setRingIndex to reach the second.
        auto item = std::find_if(c->items.begin(), c->items.end(),
                                 [value](const RingItem& i) { return i.value == value; });
        if (item == c->items.end()) {
            violate(__func__, at(panel, control) + ": no ring item has the value " + numberText(value));
            return;
        }
        changed = assign(c->ringIndex, static_cast<int>(item - c->items.begin()));
    } else {
        // Two-state kinds are stored as exactly 0 or 1, so setting 7 on a checkbox that holds 1
        // changes nothing and notifies nobody.
        const bool onOff = c->kind == Kind::CheckBox || c->kind == Kind::Led;
        changed = assign(c->value, onOff ? (value != 0 ? 1.0 : 0.0) : value);
    }
    if (changed) {
        controlChanged(panel, control);
    }
}

void setText(int panel, int control, std::string_view text) {
    update(__func__, panel, control, Attr::TextValue, [&](ControlState& c) { return assign(c.text, text); });
}

double numericValue(int panel, int control) {
    return read(__func__, panel, control, Attr::NumberValue, 0.0, [](const ControlState& c) {
        if (c.kind != Kind::Ring) {
            return c.value;
        }
        // A ring's number is the value of its selected item, not its index. An empty ring has
        // index -1, which would be outside the vector, so it reads as 0.
        return inRange(c.ringIndex, c.items.size()) ? c.items[c.ringIndex].value : 0.0;
    });
}

std::string textValue(int panel, int control) {
    return read(__func__, panel, control, Attr::TextValue, std::string(), [](const ControlState& c) { return c.text; });
}

void appendLine(int panel, int control, std::string_view line) {
    if (ControlState* c = findKind(__func__, panel, control, Kind::TextBox)) {
        // Starts a fresh line if the existing text does not end with one: "a" followed by
        // appending "b" gives "a\nb\n". Since each append ends with a newline, the next one adds
        // no blank line between.
        if (!c->text.empty() && c->text.back() != '\n') {
            c->text += '\n';
        }
        c->text.append(line);
        c->text += '\n';
        controlChanged(panel, control);
    }
}

void clearText(int panel, int control) {
    // The text is emptied through change(), so observers are told even if it was empty before.
    change(__func__, panel, control, Attr::TextValue, [](ControlState& c) { c.text.clear(); });
}

// ---- controls: attributes ----

void setLabel(int panel, int control, std::string_view label) {
    update(__func__, panel, control, Attr::Basic, [&](ControlState& c) { return assign(c.label, label); });
}

std::string label(int panel, int control) {
    return read(__func__, panel, control, Attr::Basic, std::string(), [](const ControlState& c) { return c.label; });
}

void setDimmed(int panel, int control, bool dimmed) {
    update(__func__, panel, control, Attr::Basic, [&](ControlState& c) { return assign(c.dimmed, dimmed); });
}

bool dimmed(int panel, int control) {
    return read(__func__, panel, control, Attr::Basic, false, [](const ControlState& c) { return c.dimmed; });
}

void setVisible(int panel, int control, bool visible) {
    update(__func__, panel, control, Attr::Basic, [&](ControlState& c) { return assign(c.visible, visible); });
}

bool visible(int panel, int control) {
    return read(__func__, panel, control, Attr::Basic, false, [](const ControlState& c) { return c.visible; });
}

// Only the limits are stored; the control's current value is not adjusted to them.
void setRange(int panel, int control, double min, double max) {
    update(__func__, panel, control, Attr::Range, [&](ControlState& c) {
        // Both assignments must run. Joined directly with ||, a changed minimum would
        // short-circuit and leave the maximum unset, hence the stored result.
        const bool minChanged = assign(c.min, min);
        return assign(c.max, max) || minChanged;
    });
}

double minimum(int panel, int control) {
    return read(__func__, panel, control, Attr::Range, 0.0, [](const ControlState& c) { return c.min; });
}

double maximum(int panel, int control) {
    return read(__func__, panel, control, Attr::Range, 0.0, [](const ControlState& c) { return c.max; });
}

void setPrecision(int panel, int control, int digits) {
    update(__func__, panel, control, Attr::Range, [&](ControlState& c) { return assign(c.precision, digits); });
}

int precision(int panel, int control) {
    return read(__func__, panel, control, Attr::Range, 0, [](const ControlState& c) { return c.precision; });
}

void setBackground(int panel, int control, Colour colour) {
    update(__func__, panel, control, Attr::Colours, [&](ControlState& c) { return assign(c.background, colour); });
}

void setTextColour(int panel, int control, Colour colour) {
    update(__func__, panel, control, Attr::Colours, [&](ControlState& c) { return assign(c.textColour, colour); });
}

Colour background(int panel, int control) {
    return read(__func__, panel, control, Attr::Colours, Colour{0}, [](const ControlState& c) { return c.background; });
}

Colour textColour(int panel, int control) {
    return read(__func__, panel, control, Attr::Colours, Colour{0}, [](const ControlState& c) { return c.textColour; });
}

void setSelection(int panel, int control, int start, int length) {
    // Start and length are compared and stored as one pair, so a call that changes both gives a
    // single notification.
    update(__func__, panel, control, Attr::Selection, [&](ControlState& c) { return assign(c.selection, Selection{start, length}); });
}

Selection selection(int panel, int control) {
    return read(__func__, panel, control, Attr::Selection, Selection{},
                [](const ControlState& c) { return c.selection; });
}

std::string callbackName(int panel, int control) {
    return read(__func__, panel, control, Attr::Basic, std::string(), [](const ControlState& c) { return c.callback; });
}

void setIndicator(int panel, int control, bool indicator) {
    update(__func__, panel, control, Attr::Mode, [&](ControlState& c) { return assign(c.indicator, indicator); });
}

bool indicator(int panel, int control) {
    return read(__func__, panel, control, Attr::Mode, false, [](const ControlState& c) { return c.indicator; });
}

// ---- rings ----

void clearRing(int panel, int control) {
    change(__func__, panel, control, Attr::RingItems, [](ControlState& c) {
        c.items.clear();
        // -1 means that nothing is selected. It must be set along with clearing the items, as the
        // old index would point past the end.
        c.ringIndex = -1;
    });
}

void appendRingItem(int panel, int control, std::string_view label, double value) {
    change(__func__, panel, control, Attr::RingItems, [&](ControlState& c) {
        c.items.push_back(RingItem{std::string(label), value});
        // The first item added to an empty ring becomes the selected one, as -1 rises to 0. In a
        // ring with a selection, say index 2, the index stays where it is.
        c.ringIndex = std::max(c.ringIndex, 0);
    });
}

namespace {

// Finds a ring that has an item at `index`, recording an index outside it.
ControlState* findRingItem(std::string_view function, int panel, int control, int index) {
    ControlState* c = findControl(function, panel, control, Attr::RingItems);
    // When the control itself is missing, findControl has already recorded that, so only the index
    // is judged here. Indexes count from 0, unlike table cells.
    if (c != nullptr && !inRange(index, c->items.size())) {
        violate(function, at(panel, control) + ": no ring item at index " + std::to_string(index));
        return nullptr;
    }
    return c;
}

}  // namespace

void replaceRingItem(int panel, int control, int index, std::string_view label, double value) {
    if (ControlState* c = findRingItem(__func__, panel, control, index)) {
        // The item is replaced in place, so the selection keeps its index. If this is the selected
        // item, numericValue gives the new value from now on.
        c->items[index] = RingItem{std::string(label), value};
        controlChanged(panel, control);
    }
}

std::vector<RingItem> ringItems(int panel, int control) {
    return read(__func__, panel, control, Attr::RingItems, std::vector<RingItem>{},
                [](const ControlState& c) { return c.items; });
}

void setRingIndex(int panel, int control, int index) {
    if (ControlState* c = findRingItem(__func__, panel, control, index)) {
        c->ringIndex = index;
        controlChanged(panel, control);
    }
}

int ringIndex(int panel, int control) {
    return read(__func__, panel, control, Attr::RingItems, -1, [](const ControlState& c) { return c.ringIndex; });
}

// ---- tables ----

void setTableSize(int panel, int control, int rows, int columns) {
    ControlState* c = findControl(__func__, panel, control, Attr::Table);
    if (c == nullptr) {
        return;
    }
    // Must come before the resizing, where a negative int would turn into an enormous unsigned
    // size.
    if (rows < 0 || columns < 0) {
        violate(__func__, at(panel, control) + ": negative table size");
        return;
    }
    c->columns = columns;
    // `cells` and `cellColours` must always have the same shape, since cellExists measures only
    // the first and the cell functions index both. Whoever changes one here, in appendTableRow or
    // in deleteTableRows must change the other.
    c->cells.resize(rows);
    c->cellColours.resize(rows);
    for (int r = 0; r < rows; ++r) {
        // Cells that fit the new size keep their text and colour and the others are dropped.
        // Growing from 2 to 3 columns leaves two as they were and adds an empty, white third one.
        c->cells[r].resize(columns);
        c->cellColours[r].resize(columns, 0xFFFFFF);
    }
    controlChanged(panel, control);
}

void appendTableRow(int panel, int control) {
    change(__func__, panel, control, Attr::Table, [](ControlState& c) {
        // The new row takes the current column count, so columns must be set before rows are
        // appended if the rows are to hold any cells.
        c.cells.emplace_back(c.columns);
        c.cellColours.emplace_back(c.columns, 0xFFFFFF);
    });
}

void deleteTableRows(int panel, int control) {
    change(__func__, panel, control, Attr::Table, [](ControlState& c) {
        // The column count is kept, so rows can be appended again straight away. The active cell
        // is reset because the row it named is gone.
        c.cells.clear();
        c.cellColours.clear();
        c.activeCell = TableCell{};
    });
}

int tableRows(int panel, int control) {
    return read(__func__, panel, control, Attr::Table, 0,
                [](const ControlState& c) { return static_cast<int>(c.cells.size()); });
}

int tableColumns(int panel, int control) {
    return read(__func__, panel, control, Attr::Table, 0, [](const ControlState& c) { return c.columns; });
}

namespace {

// Finds cell (row, column) of a table, recording a cell outside it.
ControlState* findCell(std::string_view function, int panel, int control, int row, int column) {
    ControlState* c = findControl(function, panel, control, Attr::Table);
    // Rows and columns come in counted from 1. Callers may subtract 1 and index without further
    // checks once this returns a pointer.
    if (c != nullptr && !cellExists(*c, row, column)) {
        violate(function, at(panel, control) + ": no cell at row " + std::to_string(row) + " column " +
                              std::to_string(column));
        return nullptr;
    }
    return c;
}

}  // namespace

void setCell(int panel, int control, int row, int column, std::string_view text) {
    ControlState* c = findCell(__func__, panel, control, row, column);
    if (c != nullptr && assign(c->cells[row - 1][column - 1], text)) {
        controlChanged(panel, control);
    }
}

std::string cell(int panel, int control, int row, int column) {
    const ControlState* c = findCell(__func__, panel, control, row, column);
    return c != nullptr ? c->cells[row - 1][column - 1] : std::string();
}

void setCellBackground(int panel, int control, int row, int column, Colour colour) {
    ControlState* c = findCell(__func__, panel, control, row, column);
    if (c != nullptr && assign(c->cellColours[row - 1][column - 1], colour)) {
        controlChanged(panel, control);
    }
}

Colour cellBackground(int panel, int control, int row, int column) {
    const ControlState* c = findCell(__func__, panel, control, row, column);
    return c != nullptr ? c->cellColours[row - 1][column - 1] : Colour{0};
}

std::vector<std::vector<std::string>> cells(int panel, int control) {
    // Copies the whole table. The outer vector holds rows and both levels count from 0, so cell
    // (1, 1) is at [0][0].
    return read(__func__, panel, control, Attr::Table, std::vector<std::vector<std::string>>{},
                [](const ControlState& c) { return c.cells; });
}

void setActiveCell(int panel, int control, TableCell cell) {
    if (ControlState* c = findCell(__func__, panel, control, cell.row, cell.column)) {
        c->activeCell = cell;
        controlChanged(panel, control);
    }
}

TableCell activeCell(int panel, int control) {
    return read(__func__, panel, control, Attr::Table, TableCell{}, [](const ControlState& c) { return c.activeCell; });
}

// ---- graphs ----

namespace {

// Plot `plot` of graph `c`, recording a plot that is not there.
PlotSeries* findPlot(std::string_view function, ControlState& c, int panel, int control, int plot) {
    // Plots are found by handle, not by position, because deleting one moves those after it. The
    // pointer is good only until a plot is added to or removed from this graph.
    auto it = std::find_if(c.graph.plots.begin(), c.graph.plots.end(),
                           [plot](const PlotSeries& p) { return p.handle == plot; });
    if (it == c.graph.plots.end()) {
        violate(function, at(panel, control) + ": no plot " + std::to_string(plot));
        return nullptr;
    }
    return &*it;
}

}  // namespace

int addPlot(int panel, int control, std::vector<Point> points, Colour colour) {
    ControlState* c = findControl(__func__, panel, control, Attr::Graph);
    if (c == nullptr) {
        return -1;
    }
    // The counter belongs to the graph and is not set back by deletePlots, so an old handle does
    // not come to name a later plot of the same graph.
    const int handle = c->graph.nextPlot++;
    PlotSeries& plot = c->graph.plots.emplace_back();
    plot.handle = handle;
    plot.colour = colour;
    // Must be read before the next line moves the points away and leaves the vector without its
    // contents.
    plot.appended = points.size();
    plot.points = std::move(points);
    controlChanged(panel, control);
    return handle;
}

void appendPoints(int panel, int control, int plot, std::span<const Point> points) {
    ControlState* c = findControl(__func__, panel, control, Attr::Graph);
    PlotSeries* series = c != nullptr ? findPlot(__func__, *c, panel, control, plot) : nullptr;
    if (series == nullptr) {
        return;
    }
    // `points` must not be a view of this same plot's points, because growing the vector may move
    // its storage during the insertion.
    series->points.insert(series->points.end(), points.begin(), points.end());
    // Kept beside the points as a running count of those added since the plot was made: a plot
    // created with 10 and given 5 more stands at 15.
    series->appended += points.size();
    controlChanged(panel, control);
}

void visitPlots(int panel, int control, const std::function<void(const PlotSeries&)>& visit) {
    if (const ControlState* c = findControl(__func__, panel, control, Attr::Graph)) {
        // Passes references and copies nothing, which makes it the cheap way to go through long
        // plots; plots() and graphPlots() copy every point. `visit` must not add or delete plots
        // of this graph, as that would invalidate the loop.
        for (const PlotSeries& plot : c->graph.plots) {
            visit(plot);
        }
    }
}

void deletePlots(int panel, int control) {
    change(__func__, panel, control, Attr::Graph, [](ControlState& c) { c.graph.plots.clear(); });
}

void deletePlot(int panel, int control, int plot) {
    ControlState* c = findControl(__func__, panel, control, Attr::Graph);
    // findPlot is called for its check and its violation, so deleting an unknown plot is recorded
    // and notifies nobody. Cursors stay where they are.
    if (c != nullptr && findPlot(__func__, *c, panel, control, plot) != nullptr) {
        std::erase_if(c->graph.plots, [plot](const PlotSeries& p) { return p.handle == plot; });
        controlChanged(panel, control);
    }
}

namespace {

// Edits a copy of a graph's axes and tells the observers when it differs.
template <typename F>
void changeAxes(std::string_view function, int panel, int control, F&& edit) {
    update(function, panel, control, Attr::Graph, [&](ControlState& c) {
        // Editing a copy lets one comparison cover all fields, so a call that sets six of them
        // gives at most one notification, and none when they all match.
        Axes edited = c.graph.axes;
        edit(edited);
        return assign(c.graph.axes, edited);
    });
}

}  // namespace

void setAxisRange(int panel, int control, double xMin, double xMax, double yMin, double yMax) {
    changeAxes(__func__, panel, control, [&](Axes& a) {
        // A given range is a manual one, so automatic scaling is turned off on both axes. Use
        // setAxisScaling to treat one axis alone.
        a.xAuto = false;
        a.yAuto = false;
        a.xMin = xMin;
        a.xMax = xMax;
        a.yMin = yMin;
        a.yMax = yMax;
    });
}

void setAxisScaling(int panel, int control, Axis axis, bool automatic, double min, double max) {
    changeAxes(__func__, panel, control, [&](Axes& a) {
        if (axis == Axis::X) {
            // The limits are stored even when `automatic` is true, so they replace any earlier
            // manual limits too.
            a.xAuto = automatic;
            a.xMin = min;
            a.xMax = max;
        } else {
            a.yAuto = automatic;
            a.yMin = min;
            a.yMax = max;
        }
    });
}

void setXAxisGain(int panel, int control, double gain, int precision) {
    changeAxes(__func__, panel, control, [&](Axes& a) {
        a.xGain = gain;
        a.xPrecision = precision;
    });
}

void setAxisPrecision(int panel, int control, Axis axis, int digits) {
    change(__func__, panel, control, Attr::Graph, [&](ControlState& c) {
        (axis == Axis::X ? c.graph.axes.xPrecision : c.graph.axes.yPrecision) = digits;
    });
}

void setAxisLabels(int panel, int control, std::string_view xLabel, std::string_view yLabel) {
    changeAxes(__func__, panel, control, [&](Axes& a) {
        a.xLabel = xLabel;
        a.yLabel = yLabel;
    });
}

Axes axes(int panel, int control) {
    return read(__func__, panel, control, Attr::Graph, Axes{}, [](const ControlState& c) { return c.graph.axes; });
}

void setCursor(int panel, int control, int cursor, double x, double y) {
    update(__func__, panel, control, Attr::Graph, [&](ControlState& c) {
        // The first call for an id creates the cursor, and later calls move it. try_emplace leaves
        // an existing entry alone, so the old position is still there to compare, and a repeated
        // call with the same point is silent.
        const auto [entry, added] = c.graph.cursors.try_emplace(cursor, Point{x, y});
        return added || assign(entry->second, Point{x, y});
    });
}

Point cursor(int panel, int control, int cursor) {
    return read(__func__, panel, control, Attr::Graph, Point{}, [cursor](const ControlState& c) {
        auto it = c.graph.cursors.find(cursor);
        // An id without a cursor gives a default Point and records no violation, unlike dragCursor
        // and stepCursor, which go through findCursor.
        return it == c.graph.cursors.end() ? Point{} : it->second;
    });
}

namespace {

// The x positions of every plotted point, in order, each once.
std::vector<double> plottedXs(const GraphState& graph) {
    std::vector<double> xs;
    for (const PlotSeries& plot : graph.plots) {
        for (const Point& point : plot.points) {
            xs.push_back(point.x);
        }
    }
    // Sorting must come first, as unique removes only neighbouring duplicates and nearestIndex
    // searches by halves. Plots with x at 3, 1 and at 2, 3 give 1, 2, 3.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
}

// The place in `xs` (sorted, not empty) nearest `x`, the left one of two
// as near.
std::ptrdiff_t nearestIndex(const std::vector<double>& xs, double x) {
    const auto above = std::lower_bound(xs.begin(), xs.end(), x);
    // Handles an `x` at or left of the first position, and makes it valid to look at above - 1
    // below.
    if (above == xs.begin()) {
        return 0;
    }
    // The end test must come before *above is read. With positions 1, 2, 4 and x = 3 both
    // neighbours are 1 away, so <= takes the left one, index 1; x = 3.5 is nearer to 4 and gives
    // index 2.
    if (above == xs.end() || x - *(above - 1) <= *above - x) {
        return above - 1 - xs.begin();
    }
    return above - xs.begin();
}

// The first plotted point at the x position nearest `x`.
std::optional<Point> nearestPoint(const GraphState& graph, double x) {
    std::optional<Point> nearest;
    for (const PlotSeries& plot : graph.plots) {
        for (const Point& point : plot.points) {
            // The strict comparison keeps the earlier point when distances are equal, so where
            // several plots have a point at the same x, the cursor takes its y from the plot added
            // first.
            if (!nearest || std::abs(point.x - x) < std::abs(nearest->x - x)) {
                nearest = point;
            }
        }
    }
    return nearest;
}

// Cursor `cursor` of a graph, recording a cursor the graph does not have.
GraphState* findCursor(std::string_view function, int panel, int control, int cursor) {
    ControlState* c = findControl(function, panel, control, Attr::Graph);
    // Moving a cursor does not create it: it must first exist through setCursor or come with the
    // definition of the graph.
    if (c != nullptr && !c->graph.cursors.contains(cursor)) {
        violate(function, at(panel, control) + ": no cursor " + std::to_string(cursor));
        return nullptr;
    }
    return c != nullptr ? &c->graph : nullptr;
}

void placeCursor(int panel, int control, GraphState& graph, int cursor, double x) {
    Point& at = graph.cursors[cursor];
    // The cursor snaps to a plotted point and takes both its coordinates. In a graph without
    // points it goes to `x` itself and keeps its height. value_or's argument is built before the
    // assignment, so at.y is still the old value.
    at = nearestPoint(graph, x).value_or(Point{x, at.y});
    controlChanged(panel, control);
}

}  // namespace

void dragCursor(int panel, int control, int cursor, double x) {
    if (GraphState* graph = findCursor(__func__, panel, control, cursor)) {
        placeCursor(panel, control, *graph, cursor, x);
    }
}

void stepCursor(int panel, int control, int cursor, int steps) {
    GraphState* graph = findCursor(__func__, panel, control, cursor);
    if (graph == nullptr) {
        return;
    }
    const std::vector<double> xs = plottedXs(*graph);
    // Without points there is nothing to step between, so the cursor stays and nobody is notified.
    // The test also protects the clamp, whose upper limit would otherwise be -1, below its lower
    // one.
    if (xs.empty()) {
        return;
    }
    // Steps count distinct x positions, not points. With positions 1, 2, 4 and the cursor at 2,
    // one step gives index 2 and x = 4, five steps give 6, which is held at 2, and -3 gives -2,
    // which is held at 0. The arithmetic is signed so that going left past the start works.
    const auto index = std::clamp<std::ptrdiff_t>(nearestIndex(xs, graph->cursors[cursor].x) + steps, 0,
                                                  std::ssize(xs) - 1);
    placeCursor(panel, control, *graph, cursor, xs[static_cast<std::size_t>(index)]);
}

std::vector<CursorInfo> cursors(int panel, int control) {
    return read(__func__, panel, control, Attr::Graph, std::vector<CursorInfo>{}, [](const ControlState& c) {
        std::vector<CursorInfo> out;
        for (const auto& [id, point] : c.graph.cursors) {
            out.push_back(CursorInfo{id, point});
        }
        return out;
    });
}

std::vector<std::vector<Point>> plots(int panel, int control) {
    return read(__func__, panel, control, Attr::Graph, std::vector<std::vector<Point>>{}, [](const ControlState& c) {
        std::vector<std::vector<Point>> out;
        for (const PlotSeries& p : c.graph.plots) {
            out.push_back(p.points);
        }
        return out;
    });
}

std::vector<Plot> graphPlots(int panel, int control) {
    return read(__func__, panel, control, Attr::Graph, std::vector<Plot>{}, [](const ControlState& c) {
        std::vector<Plot> out;
        for (const PlotSeries& p : c.graph.plots) {
            out.push_back(Plot{p.handle, p.points, p.colour});
        }
        return out;
    });
}

// ---- pictures ----

void setImage(int panel, int control, std::string_view imageName) {
    // The image name shares the text field, so setText and textValue on a picture act on the same
    // name.
    update(__func__, panel, control, Attr::Image, [&](ControlState& c) { return assign(c.text, imageName); });
}

std::string image(int panel, int control) {
    return read(__func__, panel, control, Attr::Image, std::string(), [](const ControlState& c) { return c.text; });
}

// ---- timers ----

void setInterval(int panel, int control, double seconds) {
    ControlState* c = findControl(__func__, panel, control, Attr::Timing);
    if (c == nullptr) {
        return;
    }
    // Written as a negated test so that NaN is refused as well as zero and negative numbers;
    // `seconds <= 0` would let NaN through.
    if (!(seconds > 0)) {
        violate(__func__, at(panel, control) + ": the interval must be positive");
        return;
    }
    c->interval = seconds;
    controlChanged(panel, control);
}

double interval(int panel, int control) {
    return read(__func__, panel, control, Attr::Timing, 0.0, [](const ControlState& c) { return c.interval; });
}

void setEnabled(int panel, int control, bool enabled) {
    update(__func__, panel, control, Attr::Timing, [&](ControlState& c) { return assign(c.enabled, enabled); });
}

bool enabled(int panel, int control) {
    return read(__func__, panel, control, Attr::Timing, false, [](const ControlState& c) { return c.enabled; });
}

// ---- password entry ----

void makePassword(int panel, int control) {
    ControlState* c = findControl(__func__, panel, control, Attr::MaxLength);
    // Turns a string control into a password control, keeping its text. From then on the table row
    // for Password applies, so the selection and control mode functions refuse it. A second call
    // does nothing, and there is no call here that turns it back.
    if (c != nullptr && c->kind != Kind::Password) {
        c->kind = Kind::Password;
        controlChanged(panel, control);
    }
}

void setMaxLength(int panel, int control, int length) {
    change(__func__, panel, control, Attr::MaxLength, [&](ControlState& c) {
        c.maxLength = length;
        // Setting the length also empties the control, even if the length is the same as before,
        // so set the length first and the text after it.
        c.text.clear();
    });
}

int maxLength(int panel, int control) {
    return read(__func__, panel, control, Attr::MaxLength, 0, [](const ControlState& c) { return c.maxLength; });
}

// ---- menu bars ----

int loadMenuBar(int panel, int resourceId) {
    // Bars are numbered apart from panels, so a panel and a menu bar may have the same handle.
    // Panel 0 loads a bar that belongs to no panel.
    const auto* def = definition(__func__, panel, detail::currentResource().menuBars, resourceId, "menu bar");
    if (def == nullptr) {
        return -1;
    }
    const int handle = model().nextMenuBar++;
    model().menuBars.emplace(handle, MenuBar{handle, resourceId, panel, def->entries});
    menuBarChanged(handle);
    return handle;
}

void discardMenuBar(int menuBar) {
    if (findMenuBar(__func__, menuBar) != nullptr) {
        model().menuBars.erase(menuBar);
        // The same notification serves loading, changing and discarding; an observer tells them
        // apart by asking menuBarExists.
        menuBarChanged(menuBar);
    }
}

bool menuBarExists(int menuBar) { return model().menuBars.contains(menuBar); }

int menuBarResource(int menuBar) {
    const MenuBar* bar = findMenuBar(__func__, menuBar);
    return bar != nullptr ? bar->resource : 0;
}

int menuBarPanel(int menuBar) {
    const MenuBar* bar = findMenuBar(__func__, menuBar);
    return bar != nullptr ? bar->panel : 0;
}

std::vector<int> menuBarHandles() { return keys(model().menuBars); }

std::vector<MenuItemInfo> menuItems(int menuBar) { return entries(menuBar, false); }

// Same order as menuItems but with the separators, for callers that draw the menu and need to know
// where the dividing lines fall.
std::vector<MenuItemInfo> menuLayout(int menuBar) { return entries(menuBar, true); }

bool menuItemExists(int menuBar, int item) {
    auto it = model().menuBars.find(menuBar);
    return it != model().menuBars.end() &&
           std::any_of(it->second.entries.begin(), it->second.entries.end(),
                       [item](const MenuEntry& e) { return !e.separator && e.item == item; });
}

void setMenuName(int menuBar, int item, std::string_view name) {
    changeItem(__func__, menuBar, item, [&](MenuEntry& e) { e.name = name; });
}

std::string menuName(int menuBar, int item) {
    return readItem(__func__, menuBar, item, std::string(), [](const MenuEntry& e) { return e.name; });
}

void setMenuDimmed(int menuBar, int item, bool dimmed) {
    changeItem(__func__, menuBar, item, [&](MenuEntry& e) { e.dimmed = dimmed; });
}

bool menuDimmed(int menuBar, int item) {
    return readItem(__func__, menuBar, item, false, [](const MenuEntry& e) { return e.dimmed; });
}

void setMenuChecked(int menuBar, int item, bool checked) {
    changeItem(__func__, menuBar, item, [&](MenuEntry& e) { e.checked = checked; });
}

bool menuChecked(int menuBar, int item) {
    return readItem(__func__, menuBar, item, false, [](const MenuEntry& e) { return e.checked; });
}

// ---- events ----
// The callback is looked up and copied before it runs: it may discard the
// very panel or bar that fired it.

namespace {

bool fire(const ControlState& c, int panel, int control, int event) {
    ControlCallback fn = lookup(registry().controls, c.callback);
    if (!fn) {
        return false;
    }
    // `c` may be gone once this returns, so nothing after it may use the control. The true result
    // says that a callback ran, not what it did.
    fn(panel, control, event, 0, 0);
    return true;
}

}  // namespace

bool commit(int panel, int control) {
    const ControlState* c = findControl(__func__, panel, control);
    // Each condition is a reason for nothing to happen: an unknown control, a dimmed one, or no
    // registered callback. Only the first is recorded as a violation. The value is not touched, so
    // set it before calling this.
    return c != nullptr && !c->dimmed && fire(*c, panel, control, kEventCommit);
}

bool tick(int panel, int control) {
    const ControlState* c = findKind(__func__, panel, control, Kind::Timer);
    // Three things silence a timer: its own `enabled` flag, the global suspension and the lack of
    // a callback. The interval is not looked at here, so the caller decides when a tick is due.
    return c != nullptr && c->enabled && !model().timersSuspended && fire(*c, panel, control, kEventTimerTick);
}

bool close(int panel) {
    const Panel* p = findPanel(__func__, panel);
    if (p == nullptr) {
        return false;
    }
    // A registered panel callback takes the close event for itself; the closing control and the
    // close box question come into play only without one.
    PanelCallback fn = lookup(registry().panels, p->callback);
    if (!fn) {
        // Copied before mayClose runs, as that function may discard the panel and leave `p`
        // dangling.
        const int closeControl = p->closeControl;
        if (closeControl == 0) {
            return false;
        }
        const std::function<bool(int)>& mayClose = registry().closeBoxAsks;
        // A refusal returns true, meaning the close was dealt with and no control was committed.
        // If closing is allowed, or nobody asks, the result is that of commit(): false when the
        // closing control is dimmed or has no callback.
        return (mayClose && !mayClose(panel)) || commit(panel, closeControl);
    }
    fn(panel, kEventClose, 0, 0);
    return true;
}

bool selectMenu(int menuBar, int item) {
    const MenuEntry* e = findItem(__func__, menuBar, item);
    // An entry that opens a submenu is not a choice, and a dimmed one cannot be chosen; both give
    // false without a violation.
    if (e == nullptr || e->isMenu || e->dimmed) {
        return false;
    }
    MenuCallback fn = lookup(registry().menus, e->callback);
    if (!fn) {
        return false;
    }
    // The owning panel is read while the arguments are evaluated, before the callback can discard
    // the bar. at() cannot throw here, since findItem has just found the bar.
    fn(menuBar, item, model().menuBars.at(menuBar).panel);
    return true;
}

void setEscapeCloses(std::function<bool(int panel)> mayClose) { registry().escapeCloses = std::move(mayClose); }

void setCloseBoxAsks(std::function<bool(int panel)> mayClose) { registry().closeBoxAsks = std::move(mayClose); }

// Allowed unless a function has been set and says no, so an application that sets nothing gets
// panels that close on Escape.
bool escapeCloses(int panel) { return !registry().escapeCloses || registry().escapeCloses(panel); }

void noteChangedByPerson(int panel) {
    if (Panel* p = findPanel(__func__, panel)) {
        // Set without notifying the observers. The mark is not taken back for as long as the panel
        // is loaded; a panel loaded anew starts without it.
        p->changedByPerson = true;
    }
}

bool changedByPerson(int panel) {
    const Panel* p = findPanel(__func__, panel);
    return p != nullptr && p->changedByPerson;
}

// A flag and not a count, so one resumeTimers undoes any number of suspensions. Each timer's own
// `enabled` setting is untouched and applies again afterwards.
void suspendTimers() { model().timersSuspended = true; }

void resumeTimers() { model().timersSuspended = false; }

bool timersSuspended() { return model().timersSuspended; }

// ---- strict mode ----

void setStrict(bool strict) { model().strict = strict; }

bool strict() { return model().strict; }

// A copy in the order of recording. Turning strict mode off stops new entries but keeps the old
// ones until clearViolations or reset.
std::vector<std::string> violations() { return model().violations; }

void clearViolations() { model().violations.clear(); }

// ---- observation ----

void addObserver(Observer* observer) {
    auto& list = model().observers;
    // Adding the same observer twice has no effect, so each change reaches it once and a single
    // removeObserver is enough.
    if (std::find(list.begin(), list.end(), observer) == list.end()) {
        list.push_back(observer);
    }
}

void removeObserver(Observer* observer) { std::erase(model().observers, observer); }

void reset() {
    // The first panel is fetched again on each round because discardTree may remove many entries,
    // which rules out keeping an iterator across calls.
    while (!model().panels.empty()) {
        discardTree(model().panels.begin()->first);
    }
    // What is left now are bars without a panel, since the others went with their owners.
    while (!model().menuBars.empty()) {
        discardMenuBar(model().menuBars.begin()->first);
    }
    // Cleared after the discards, so nothing recorded while they ran is left over. Observers,
    // callbacks, strict mode and the handle counters are kept, so handles from before the reset
    // stay invalid.
    model().violations.clear();
    model().timersSuspended = false;
    model().activePanel = 0;
}

}  // namespace ui
