// The user-interface model: panels, controls and menu bars, addressed the
// way the program addresses them (a panel handle and a control number, a
// menu-bar handle and an item number). It knows nothing of any toolkit; the
// Qt view and the automation channel read and drive it.
//
// Addressing a missing panel, control or item, or setting an attribute the
// control kind does not have, does nothing and returns a neutral value. In
// strict mode (switched on by tests) each such use is recorded as a
// violation so that a wrong number fails the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_types.h"

namespace ui {

// Event codes passed to callbacks.
inline constexpr int kEventCommit = 1;
inline constexpr int kEventClose = 11;
inline constexpr int kEventTimerTick = 15;

// Kinds whose value is a text rather than a number.
bool isTextKind(Kind kind);

// Callback signatures. Control callbacks get the panel handle, the control
// number, the event and two event data values; panel callbacks the panel
// handle, the event and two event data values; menu callbacks the menu-bar
// handle, the item number and the handle of the panel the bar is on.
// All return 0 normally.
using ControlCallback = std::function<int(int panel, int control, int event, int data1, int data2)>;
using PanelCallback = std::function<int(int panel, int event, int data1, int data2)>;
using MenuCallback = std::function<void(int menuBar, int item, int panel)>;

// ---- callback registry (bound by name from the resource file) ----
void registerControlCallback(const std::string& name, ControlCallback fn);
void registerPanelCallback(const std::string& name, PanelCallback fn);
void registerMenuCallback(const std::string& name, MenuCallback fn);
// The menu callback registered as `name`; empty when none is.
MenuCallback registeredMenuCallback(const std::string& name);
bool hasCallback(const std::string& name);
// Rebinds a callback by name at run time ("" unbinds).
void setControlCallback(int panel, int control, const std::string& name);
void setPanelCallback(int panel, const std::string& name);
void setMenuCallback(int menuBar, int item, const std::string& name);
std::string panelCallbackName(int panel);

// ---- resource ----
// Loads and checks the resource file. Returns an empty string on success or
// a message naming the file and line of the first error.
std::string loadResource(const std::string& path);
bool resourceLoaded();
// The folder of the resource file loaded, which also holds the pictures
// (bitmaps/); empty when the resource came from text in memory.
std::string resourceFolder();
// The same from text in memory; `fileName` names it in error messages.
std::string loadResourceText(const std::string& text, const std::string& fileName);

// ---- panels ----
// Loads panel `resourceId` of the resource as a child of `parent` (0 for a
// top-level panel). Returns the new handle (> 0) or a negative value when
// the resource has no such panel.
int loadPanel(int parent, int resourceId);
void displayPanel(int panel);
void hidePanel(int panel);
void discardPanel(int panel);
// Shows a panel as a modal popup / ends that.
void installPopup(int panel);
void removePopup(int panel);
bool panelIsPopup(int panel);
bool panelExists(int panel);
void setPanelTitle(int panel, std::string_view title);
std::string panelTitle(int panel);
bool panelVisible(int panel);
// How often the panel has been displayed: a display of a shown panel
// brings it to the top.
int panelDisplays(int panel);
int panelResource(int panel);
int panelParent(int panel);
void setActivePanel(int panel);
int activePanel();
void setActiveControl(int panel, int control);
int activeControl(int panel);
std::vector<int> panelHandles();
Geometry panelGeometry(int panel);
Geometry controlGeometry(int panel, int control);
std::vector<int> controlIds(int panel);

// ---- controls: value ----
bool controlExists(int panel, int control);
Kind controlKind(int panel, int control);
void setValue(int panel, int control, double value);
void setText(int panel, int control, std::string_view text);
double numericValue(int panel, int control);
std::string textValue(int panel, int control);
// Text boxes: append one line / clear all.
void appendLine(int panel, int control, std::string_view line);
void clearText(int panel, int control);

// ---- controls: attributes ----
void setLabel(int panel, int control, std::string_view label);
std::string label(int panel, int control);
void setDimmed(int panel, int control, bool dimmed);
bool dimmed(int panel, int control);
void setVisible(int panel, int control, bool visible);
bool visible(int panel, int control);
void setRange(int panel, int control, double min, double max);
double minimum(int panel, int control);
double maximum(int panel, int control);
void setPrecision(int panel, int control, int digits);
int precision(int panel, int control);
void setBackground(int panel, int control, Colour colour);
void setTextColour(int panel, int control, Colour colour);
Colour background(int panel, int control);
Colour textColour(int panel, int control);
void setSelection(int panel, int control, int start, int length);
Selection selection(int panel, int control);
std::string callbackName(int panel, int control);
// Control mode of numerics, strings, text boxes, rings and check boxes: an
// indicator shows its value but a person cannot change it; the program
// sets it as any other control. Every other kind is one or the other by
// nature.
void setIndicator(int panel, int control, bool indicator);
bool indicator(int panel, int control);

// ---- rings ----
void clearRing(int panel, int control);
void appendRingItem(int panel, int control, std::string_view label, double value);
// Replaces item `index` in place (label and value).
void replaceRingItem(int panel, int control, int index, std::string_view label, double value);
std::vector<RingItem> ringItems(int panel, int control);
// Ring indexes count from 0; a ring without items has index -1. A ring's
// numeric value is the value of its selected item, and setValue selects the
// first item with that value.
void setRingIndex(int panel, int control, int index);
int ringIndex(int panel, int control);

// ---- tables ----
// Rows and columns count from 1, as the program numbers them.
void setTableSize(int panel, int control, int rows, int columns);
void appendTableRow(int panel, int control);
void deleteTableRows(int panel, int control);
int tableRows(int panel, int control);
int tableColumns(int panel, int control);
void setCell(int panel, int control, int row, int column, std::string_view text);
std::string cell(int panel, int control, int row, int column);
void setCellBackground(int panel, int control, int row, int column, Colour colour);
Colour cellBackground(int panel, int control, int row, int column);
std::vector<std::vector<std::string>> cells(int panel, int control);
void setActiveCell(int panel, int control, TableCell cell);
TableCell activeCell(int panel, int control);

// ---- graphs ----
// Adds a plot and returns its handle (> 0).
int addPlot(int panel, int control, std::vector<Point> points, Colour colour = 0xFF0000);
// Appends points to plot `plot` of a graph.
void appendPoints(int panel, int control, int plot, std::span<const Point> points);
void deletePlots(int panel, int control);
void setAxisRange(int panel, int control, double xMin, double xMax, double yMin, double yMax);
void setAxisLabels(int panel, int control, std::string_view xLabel, std::string_view yLabel);
// Cursors count from 1.
void setCursor(int panel, int control, int cursor, double x, double y);
Point cursor(int panel, int control, int cursor);
// Moves cursor `cursor` onto the plotted point whose x is nearest `x`, as a
// person dragging it does (on a graph without points, to `x` at its
// height). Fires nothing: a person lets go of it with a commit.
void dragCursor(int panel, int control, int cursor, double x);
// Moves cursor `cursor` `steps` plotted points to the right (or to the left
// when negative) of where it stands, as the arrow keys do; it stops at the
// first and last point.
void stepCursor(int panel, int control, int cursor, int steps);
std::vector<std::vector<Point>> plots(int panel, int control);
struct Plot {
    int handle = 0;
    std::vector<Point> points;
    Colour colour = 0;
};
std::vector<Plot> graphPlots(int panel, int control);
void deletePlot(int panel, int control, int plot);
// Shows each plot of a graph to `visit`, in the order they were added.
void visitPlots(int panel, int control, const std::function<void(const PlotSeries&)>& visit);
Axes axes(int panel, int control);
enum class Axis { X, Y };
void setAxisScaling(int panel, int control, Axis axis, bool automatic, double min, double max);
void setXAxisGain(int panel, int control, double gain, int precision);
// Decimals of one axis's labels (-1: as the toolkit chooses).
void setAxisPrecision(int panel, int control, Axis axis, int digits);
struct CursorInfo {
    int cursor = 0;
    Point at;
};
std::vector<CursorInfo> cursors(int panel, int control);

// ---- pictures ----
void setImage(int panel, int control, std::string_view imageName);
std::string image(int panel, int control);

// ---- timers ----
void setInterval(int panel, int control, double seconds);
double interval(int panel, int control);
void setEnabled(int panel, int control, bool enabled);
bool enabled(int panel, int control);

// ---- password entry ----
// Turns a string control into a masked entry; setting the maximum length
// empties it.
void makePassword(int panel, int control);
void setMaxLength(int panel, int control, int length);
int maxLength(int panel, int control);

// ---- menu bars ----
// Loads menu bar `resourceId` onto `panel`. Returns its handle (> 0) or a
// negative value.
int loadMenuBar(int panel, int resourceId);
void discardMenuBar(int menuBar);
bool menuBarExists(int menuBar);
int menuBarResource(int menuBar);
int menuBarPanel(int menuBar);
std::vector<int> menuBarHandles();
struct MenuItemInfo {
    int item = 0;
    int parentMenu = 0;  // 0 for a menu on the bar itself
    bool isMenu = false;
    std::string name;
    bool dimmed = false;
    bool checked = false;
    std::string callback;
    bool separator = false;  // only in menuLayout; item is then 0
};
// Every item and menu of the bar (no separators), in resource order.
std::vector<MenuItemInfo> menuItems(int menuBar);
// The same with the separators, for drawing the bar.
std::vector<MenuItemInfo> menuLayout(int menuBar);
bool menuItemExists(int menuBar, int item);
void setMenuName(int menuBar, int item, std::string_view name);
std::string menuName(int menuBar, int item);
void setMenuDimmed(int menuBar, int item, bool dimmed);
bool menuDimmed(int menuBar, int item);
void setMenuChecked(int menuBar, int item, bool checked);
bool menuChecked(int menuBar, int item);

// ---- events ----
// Fire the bound callback as a person's action would; return false when
// there is nothing to fire (missing control, no callback, a dimmed control
// or menu item, which a person cannot choose either).
bool commit(int panel, int control);
// One tick of a timer control; false (and nothing happens) when the timer
// is disabled or timer callbacks are suspended.
bool tick(int panel, int control);
// The window's close box: the panel's callback gets the close event; a
// panel without one has its close control (its Cancel, Exit or Close
// button) committed instead, when the resource names one and the question
// of setCloseBoxAsks lets it.
bool close(int panel);
bool selectMenu(int menuBar, int item);

// Escape on a panel does what its close box does only where the program
// says the close loses nothing a person made or started (the question is
// the program's: the model knows no sessions). Without a question set,
// Escape always closes.
void setEscapeCloses(std::function<bool(int panel)> mayClose);
bool escapeCloses(int panel);
// Before a close box commits its panel's close control, the program may
// ask the person (a view that would drop records not saved asks to save
// them): false keeps the panel open. Without a question set, the close
// control is committed.
void setCloseBoxAsks(std::function<bool(int panel)> mayClose);
// A person changed a value of one of the panel's controls (typed into a
// box, chose a ring item, ticked a box) since it was loaded; the view
// tells, the program asks before it lets a close throw that away.
void noteChangedByPerson(int panel);
bool changedByPerson(int panel);

// Timer callbacks as a whole: ticks while suspended are dropped.
void suspendTimers();
void resumeTimers();
bool timersSuspended();

// ---- strict mode ----
void setStrict(bool strict);
bool strict();
std::vector<std::string> violations();
void clearViolations();

// ---- observation (the view and the runtime) ----
// Notified after every change: what changed is named by the handles. A
// menu bar loaded or discarded is reported through menuBarChanged (check
// menuBarExists).
struct Observer {
    virtual ~Observer() = default;
    virtual void panelLoaded(int panel) = 0;
    virtual void panelDiscarded(int panel) = 0;
    // Title, visibility, popup state of a panel.
    virtual void panelChanged(int panel) = 0;
    virtual void controlChanged(int panel, int control) = 0;
    virtual void menuBarChanged(int menuBar) = 0;
};
void addObserver(Observer* observer);
void removeObserver(Observer* observer);

// Forgets every panel, menu bar and violation and resumes timers (not the
// registry, the resource or strict mode). Handles stay unused after it.
void reset();

}  // namespace ui
