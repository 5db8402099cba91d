// The values of the user-interface model that a control's definition holds:
// its kind, geometry, colours, ring items, table cell, plot points and axes.
// Shared by the model and the resource file that defines its panels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class Kind {
    Numeric,
    String,
    TextMsg,
    TextBox,
    Ring,
    CheckBox,
    Led,
    Button,
    Gauge,
    Meter,
    Table,
    Graph,
    Picture,
    Timer,
    Password,
};

std::string_view kindName(Kind kind);
bool kindFromName(std::string_view name, Kind& kind);

// A colour as 0xRRGGBB.
using Colour = std::uint32_t;
// Drawn as nothing (a plot that must not show).
inline constexpr Colour kTransparent = 0x1000000;

// Position and size from the resource, in pixels.
struct Geometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Selection {
    int start = 0;
    int length = 0;
    bool operator==(const Selection&) const = default;
};

struct RingItem {
    std::string label;
    double value = 0;
};

// The active cell: the one a person last chose, row 1 column 1 until then
// and again once the rows are deleted.
struct TableCell {
    int row = 1;
    int column = 1;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// A plot as the model keeps it: its points, and how many were appended to
// it since it was made, so that a drawing can follow a growing series
// without copying it.
struct PlotSeries {
    int handle = 0;
    Colour colour = 0;
    std::vector<Point> points;
    std::size_t appended = 0;  // the points it was made with included
};

// Axis scaling: automatic (fitted to the plots) until a range is set.
struct Axes {
    bool xAuto = true;
    bool yAuto = true;
    double xMin = 0;
    double xMax = 10;
    double yMin = 0;
    double yMax = 10;
    std::string xLabel;
    std::string yLabel;
    // The x axis labels show x times the gain, with this many decimals
    // (-1: as the toolkit chooses); the y axis labels likewise.
    double xGain = 1;
    int xPrecision = -1;
    int yPrecision = -1;
    bool operator==(const Axes&) const = default;
};

}  // namespace ui
