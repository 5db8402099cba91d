// Private to the user-interface model: the state of one control, which the
// resource file defines and every loaded panel copies, the definitions of
// panels and menu bars, and which attributes each control kind has.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui_types.h"

namespace ui::detail {

// Attributes that only some control kinds have.
enum class Attr {
    Basic,  // label, dimmed, visible, callback, geometry: every kind
    NumberValue,
    TextValue,
    Range,  // minimum, maximum, precision
    Colours,
    Selection,
    RingItems,
    Table,
    Graph,
    Image,
    Timing,  // interval and enabled
    MaxLength,
    Mode,  // indicator or operable
};

bool kindHas(Kind kind, Attr attr);

struct GraphState {
    std::vector<PlotSeries> plots;
    int nextPlot = 1;
    Axes axes;
    std::map<int, Point> cursors;
};

struct ControlState {
    int id = 0;
    Kind kind = Kind::Numeric;
    std::string label;
    Geometry geometry;
    std::string callback;
    bool dimmed = false;
    bool visible = true;

    double value = 0;
    std::string text;  // text kinds; a picture's image name
    double min = 0;
    double max = 0;
    int precision = 2;
    Colour background = 0xFFFFFF;
    Colour textColour = 0x000000;
    Selection selection;

    std::vector<RingItem> items;
    int ringIndex = -1;

    int columns = 0;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::vector<Colour>> cellColours;
    TableCell activeCell;

    GraphState graph;

    double interval = 1.0;
    bool enabled = true;

    int maxLength = 0;

    bool indicator = false;
};

// A control as a fresh definition of `kind` has it before the resource sets
// anything: ranges, colours and sizes suited to the kind.
ControlState defaultControl(Kind kind);

struct PanelDef {
    int id = 0;
    std::string title;
    Geometry geometry;
    std::string callback;
    int closeControl = 0;  // the button the close box stands for, 0: none
    std::vector<ControlState> controls;
};

struct MenuEntry {
    int item = 0;  // 0 for a separator
    int parentMenu = 0;
    bool isMenu = false;
    bool separator = false;
    std::string name;
    bool dimmed = false;
    bool checked = false;
    std::string callback;
};

struct MenuBarDef {
    int id = 0;
    std::vector<MenuEntry> entries;
};

struct Resource {
    std::map<int, PanelDef> panels;
    std::map<int, MenuBarDef> menuBars;
};

// Parses resource text; returns "" and fills `out`, or "FILE:LINE: message".
std::string parseResource(const std::string& text, const std::string& fileName, Resource& out);

// The resource loaded last (empty before the first load).
const Resource& currentResource();

// Makes resource text read from `fileName` the current resource; returns ""
// or what went wrong, keeping the resource loaded before.
std::string loadText(const std::string& text, const std::string& fileName);
// Reads and loads the resource file at `path`, whose folder holds its pictures.
std::string loadFile(const std::string& path);
bool isLoaded();
std::string loadedFolder();

// Callback registry lookups used by the loader's checks and the events.
enum class CallbackKind { Control, Panel, Menu };
bool hasCallbackOfKind(const std::string& name, CallbackKind kind);

}  // namespace ui::detail
