/*
 * Edits one calibration procedure on a panel and works out its points from the range and the four
 * run counts. A committed change of a count or of the range leads to checkNoOfPoints, which reads
 * the panel afresh, fills calValue and shows the last point; setNoOfCalPoints instead spreads
 * points evenly from zero. The table lives in the shared calValue and calTextLine1, and lastline
 * tells which entry the value and text boxes belong to. Code that changes the shown point must
 * keep lastline in step, because newCalPoint stores the boxes into that entry before it shows
 * another.
 */
#include "morvetin/certificates/procedure_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "morvetin/certificates/point_messages.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/file_listing.h"
#include "morvetin/shell/password.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kCalPanelResource = 43;
constexpr int kCalPanelSelector = 2;

// Messages.
constexpr int kProcedureTooManyPoints = 222;

constexpr double kVacuumOnlyLow = -0.1;  // a range this low needs no high end
// Both limits are in bar; test_range_limits scales them to the unit chosen on the panel.
constexpr double kLowestBar = -1.0;
constexpr double kHighestBar = 1000.0;

int countOf(int control) { return static_cast<int>(calPanelNumber(control)); }

// The initialisers read the panel when an object is made, so it is a snapshot: a count set
// afterwards needs a new object.
struct RunCounts {
    int vacuumUp = countOf(calctl::vacuumUp);
    int vacuumDown = countOf(calctl::vacuumDown);
    int pressureUp = countOf(calctl::pressureUp);
    int pressureDown = countOf(calctl::pressureDown);

    int sum() const { return vacuumUp + vacuumDown + pressureUp + pressureDown; }
    // Points of the procedure: each run after the first shares its first
    // point with the run before.
    int points() const
    {
        const int counts[] = {vacuumUp, vacuumDown, pressureUp, pressureDown};
        // Counts of 3, 0, 5 and 0 give 1 + 2 + 4 = 7 points, though their sum is 8. The max keeps
        // an unused run from taking a point away.
        int n = 1;
        for (int count : counts) {
            n += std::max(count - 1, 0);
        }
        return n;
    }
};

// One run of points: `value(j, step)` is its j-th point.
struct PointRun {
    bool applies;
    int count;
    // The title of the message shown when this run has a single point.
    int title;
    double span;  // the step is span / (count - 1)
    std::function<double(int j, double step)> value;
};

// Lists the runs in the order they are passed through: from low up to zero, zero to high, high
// back down, then zero to low. Without vacuum runs the pressure runs cover low to high instead of
// starting or ending at zero. A low of -1 with 3 vacuum points up gives a step of -0.5 and the
// points -1, -0.5 and 0. The lambdas capture by value because the list outlives this function's
// parameters.
std::vector<PointRun> pointRuns(const RunCounts& c, double low, double high)
{
    const bool noVacuum = c.vacuumUp == 0 && c.vacuumDown == 0;
    const double pressureSpan = noVacuum ? high - low : high;
    const double pressureStart = noVacuum ? low : 0.0;
    return {
        {low < 0 && c.vacuumUp != 0, c.vacuumUp, kVacuumUpTitle, low,
         [low](int j, double s) { return low - j * s; }},
        {c.pressureUp != 0 && high != 0, c.pressureUp, kPointsUpTitle, pressureSpan,
         [pressureStart](int j, double s) { return pressureStart + j * s; }},
        {c.pressureDown != 0 && high != 0, c.pressureDown, kPointsDownTitle, pressureSpan,
         [high](int j, double s) { return high - j * s; }},
        {low <= 0 && c.vacuumDown != 0, c.vacuumDown, kVacuumDownTitle, low,
         [](int j, double s) { return j * s; }},
    };
}

void showMessage(int title, int text) { popups::message(msgs[title], msgs[text]); }

// The ranges a procedure needs; false after telling what is wrong.
bool rangesUsable(double low, double high)
{
    // An indicator is spared both tests here and can have a range of vacuum alone; other types
    // need a positive output high and a positive range high.
    if (calPanelChar(calctl::type) != kIndicatorType) {
        if (calPanelNumber(calctl::outputHigh) <= 0) {
            showMessage(kTransmitterRangeTitle, kTransmitterRangeText);
            return false;
        }
        if (high <= 0) {
            showMessage(kInstrumentRangeTitle, kInstrumentRangeText);
            return false;
        }
    }
    if (!(high > 0 || low <= kVacuumOnlyLow)) {
        showMessage(kFullRangeTitle, kFullRangeText);
        return false;
    }
    return true;
}

// Writes the runs' points into the table; false after refusing a run of
// one point (the points of the runs before it stay written).
bool generatePoints(const RunCounts& counts, double low, double high)
{
    // Gives the table a first point even when no run applies; the first run that does apply
    // overwrites it.
    calValue[0] = low;
    int k = 0;
    for (const PointRun& run : pointRuns(counts, low, high)) {
        if (!run.applies) {
            continue;
        }
        // One point has no step, and the division below would be by zero.
        if (run.count == 1) {
            showMessage(run.title, kMoreThanOnePoint);
            return false;
        }
        const double step = run.span / (run.count - 1);
        // After the first run j starts at 1, since the run's first point is already in the table
        // as the last of the run before. Low -1, high 10 and 3 points in each upward run give -1,
        // -0.5, 0, 5 and 10: five entries, as points() counts them.
        for (int j = k > 0 ? 1 : 0; j < run.count && k < kCalTableSize; ++j) {
            calValue[k++] = run.value(j, step);
        }
    }
    return true;
}

// Does not store the boxes first, so a value typed for the previous point is dropped, and it
// leaves the text box to the caller.
void showPoint(int index)
{
    ui::setValue(calPanel, calctl::point, index + 1);
    ui::setValue(calPanel, calctl::value, calValue[index]);
    lastline = index;
}

// A count changed: when the counts add up to too many, the changed one
// takes what is left of 22.
void countChanged(int control)
{
    if (checkNoOfPoints() != 1) {
        return;
    }
    const RunCounts counts;
    // With 15 points up and the points down just set to 10, the sum is 25 and the changed count
    // becomes 22 - (25 - 10) = 7.
    ui::setValue(calPanel, control, kCalMaxPoints - (counts.sum() - countOf(control)));
}

int vacuumCountChanged(int control, const char* title, const char* text)
{
    // Vacuum points need a range that starts below zero; otherwise the count goes back to 0 and
    // the points are not worked out again.
    if (calPanelNumber(calctl::rangeLow) >= 0) {
        popups::message(title, text);
        ui::setValue(calPanel, control, 0);
        return 0;
    }
    countChanged(control);
    return 0;
}

// A row has a fixed length with a NUL behind it. A shorter text is closed by kCalTextEnd, with
// blanks after it; a text that fills the row has no mark, so calPointText must also stop at the
// length.
void storePointText(int row, const std::string& text)
{
    char* bytes = calTextLine1[row];
    std::memset(bytes, ' ', kCalTextLength);
    text.copy(bytes, kCalTextLength);
    if (text.size() < static_cast<std::size_t>(kCalTextLength)) {
        bytes[text.size()] = kCalTextEnd;
    }
    bytes[kCalTextLength] = 0;
}

// The pressure counts come before the vacuum counts here, unlike the order in RunCounts.
void setRecordedRuns(int pressureUp, int pressureDown, int vacuumUp, int vacuumDown)
{
    cal_PresPointsUp = pressureUp;
    cal_PresPointsDown = pressureDown;
    cal_VacPointsUp = vacuumUp;
    cal_VacPointsDown = vacuumDown;
}

bool committed(int event) { return event == ui::kEventCommit; }

}  // namespace

std::optional<std::string> calPanelLine(int control, std::size_t width)
{
    const std::string text = ui::textValue(calPanel, control);
    if (text.empty()) {
        return std::nullopt;
    }
    // Without a line break find returns npos, and min then picks the width. A text that starts
    // with a line break gives an empty string, not the missing value that an empty control gives.
    return text.substr(0, std::min(text.find('\n'), width));
}

// Such controls hold a character code as their number; the pressure unit, for example, is a digit
// from which test_range_limits subtracts '0'.
char calPanelChar(int control) { return static_cast<char>(ui::numericValue(calPanel, control)); }

double calPanelNumber(int control) { return ui::numericValue(calPanel, control); }

std::string calPointText(int row)
{
    const char* bytes = calTextLine1[row];
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(kCalTextLength) && bytes[length] != kCalTextEnd && bytes[length] != 0) {
        ++length;
    }
    return std::string(bytes, length);
}

// Opens nothing itself: the password gate gets the code under which makeCalFunction is set as the
// action.
void newCalProcedure(int, int, int)
{
    if (calPanelOpened == 0) {
        enterPasswordGate(kNewProcedureCode);
    }
}

void editCalProcedure(int, int, int)
{
    if (calPanelOpened == 0) {
        enterPasswordGate(kEditProcedureCode);
    }
}

void openCalPanel(int)
{
    calPanel = ui::loadPanel(mainPanel, kCalPanelResource);
    loadPan(kCalPanelSelector);
    ui::displayPanel(calPanel);
    calPanelOpened = 1;
    lastline = 0;
    for (int i = 0; i < kCalTableSize; ++i) {
        calValue[i] = 0.0;
        // The blanks also cover the place of the closing NUL, so a row left like this reads as a
        // full row of blanks; makeCalFunction therefore marks the rows as empty.
        std::memset(calTextLine1[i], ' ', kCalTextLength + 1);
    }
}

void makeCalFunction()
{
    // Tested again although the menu command did so before the password gate: a second load would
    // replace the handle of an open panel.
    if (calPanelOpened == 1) {
        return;
    }
    openCalPanel(0);
    // A new procedure starts with two pressure points, 0 and 20, and the recorded runs below must
    // say the same, because setNoOfCalPoints takes their sum as its lower limit.
    calValue[0] = 0.0;
    calValue[1] = 20.0;
    for (auto& row : calTextLine1) {
        row[0] = kCalTextEnd;
    }
    setRecordedRuns(2, 0, 0, 0);
}

// Returns 1 just for too many points, which countChanged relies on to correct the count. An
// unusable range or a run of one point is reported to the person but returns 0.
int checkNoOfPoints()
{
    const RunCounts counts;
    const int sum = counts.sum();
    if (sum > kCalMaxPoints) {
        showMessage(kCalPointsTitle, kProcedureTooManyPoints);
        return 1;
    }
    // The plain sum is shown first and stays when the ranges or a run are refused; once the points
    // exist, the smaller number without the shared points replaces it.
    ui::setRange(calPanel, calctl::point, 1, sum);
    ui::setValue(calPanel, calctl::point, sum);
    ui::setValue(calPanel, calctl::total, sum);
    const double low = calPanelNumber(calctl::rangeLow);
    const double high = calPanelNumber(calctl::rangeHigh);
    if (!rangesUsable(low, high) || !generatePoints(counts, low, high)) {
        return 0;
    }
    const int n = std::min(counts.points(), kCalTableSize);
    ui::setValue(calPanel, calctl::total, n);
    ui::setRange(calPanel, calctl::point, 1, n);
    showPoint(n - 1);
    return 0;
}

void test_range_limits()
{
    const int unit = calPanelChar(calctl::pressureUnit) - '0';
    const std::vector<ui::RingItem> items = ui::ringItems(calPanel, calctl::pressureUnit);
    // Keeps the unit within the ring's items and the conversion table before it is used as an
    // index into both.
    if (!isPressureUnit(unit) || unit >= static_cast<int>(items.size())) {
        return;
    }
    ui::setText(calPanel, calctl::unitName, items[static_cast<std::size_t>(unit)].label);
    const double perBar = unittextConv[unit];
    for (int control : {calctl::rangeLow, calctl::rangeHigh, calctl::value}) {
        // With 1000 units to the bar the controls accept -1000 to 1000000. The value box gets the
        // same limits as the range, since its points lie within it.
        ui::setRange(calPanel, control, kLowestBar * perBar, kHighestBar * perBar);
    }
}

int newCalExit(int, int, int event, int, int)
{
    if (committed(event)) {
        // Stores nothing from the panel, so the caller's edits in the boxes end here unless they
        // were stored before.
        ui::discardPanel(calPanel);
        calPanelOpened = 0;
    }
    return 0;
}

int calVacPointsUp(int, int control, int event, int, int)
{
    return committed(event) ? vacuumCountChanged(control, "Set vac point up", "Not available") : 0;
}

int calVacPointsDown(int, int control, int event, int, int)
{
    return committed(event) ? vacuumCountChanged(control, "Set vac point down", "Not avilable") : 0;
}

int calPrPointsUp(int, int control, int event, int, int)
{
    if (committed(event)) {
        countChanged(control);
    }
    return 0;
}

int calPrPointsDown(int panel, int control, int event, int data1, int data2)
{
    return calPrPointsUp(panel, control, event, data1, data2);
}

int enableVacPoints(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    const bool noVacuum = calPanelNumber(calctl::rangeLow) >= 0;
    ui::setDimmed(calPanel, calctl::vacuumUp, noVacuum);
    ui::setDimmed(calPanel, calctl::vacuumDown, noVacuum);
    // Dimming alone changes no point; the new low end takes effect through this call.
    checkNoOfPoints();
    return 0;
}

int newCalType(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    // The type decides which ranges are required, so the points are checked again; if there are
    // too many, the upward pressure count gives way.
    countChanged(calctl::pressureUp);
    const bool indicator = calPanelChar(calctl::type) == kIndicatorType;
    for (int control : {calctl::outputLow, calctl::outputHigh, calctl::electricalUnit}) {
        ui::setDimmed(calPanel, control, indicator);
    }
    // An indicator gets its vacuum counts enabled whatever the low end is; for other types they
    // stay as enableVacPoints left them.
    if (indicator) {
        ui::setDimmed(calPanel, calctl::vacuumUp, false);
        ui::setDimmed(calPanel, calctl::vacuumDown, false);
    }
    return 0;
}

int updatePressPoints(int, int, int event, int, int)
{
    if (committed(event)) {
        checkNoOfPoints();
    }
    return 0;
}

int setNewUnits(int, int, int event, int, int)
{
    if (committed(event)) {
        test_range_limits();
    }
    return 0;
}

int setNoOfCalPoints(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    const int n = countOf(calctl::total);
    // These are the recorded counts, not those in the boxes, and the total cannot go below their
    // sum.
    const int recorded = cal_PresPointsUp + cal_PresPointsDown + cal_VacPointsUp + cal_VacPointsDown;
    if (n < recorded) {
        popups::message("New No of Cal. Points ", "Too many points set\n reduce vacuum or pressure points");
        ui::setValue(calPanel, calctl::total, recorded);
        return 0;
    }
    if (n <= 0 || n > kCalTableSize) {
        return 0;
    }
    ui::setRange(calPanel, calctl::point, 1, n);
    // A whole-number step over n, so the last point lies below the high end.
    const double step = std::trunc(calPanelNumber(calctl::rangeHigh) / n);
    // Points start at 0 whatever the low end is: a high of 100 over 6 points gives a step of 16
    // and the values 0 to 80.
    for (int i = 0; i < n; ++i) {
        calValue[i] = i * step;
    }
    if (countOf(calctl::point) > n) {
        showPoint(n - 1);
        ui::setText(calPanel, calctl::text, calPointText(n - 1));
    } else {
        // The shown point's value is a new one: the value box shows it, or
        // the next change of point would store the old value over it.
        ui::setValue(calPanel, calctl::value, calValue[lastline]);
    }
    return 0;
}

int newCalPoint(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    const int index = countOf(calctl::point) - 1;
    if (index < 0 || index >= kCalTableSize) {
        return 0;
    }
    // The boxes still hold the previous point, so they are stored under lastline before anything
    // is shown; in the other order the new point's value would overwrite the old entry.
    calValue[lastline] = calPanelNumber(calctl::value);
    storePointText(lastline, calPanelLine(calctl::text, kCalTextLength).value_or(""));
    ui::setValue(calPanel, calctl::value, calValue[index]);
    ui::setText(calPanel, calctl::text, calPointText(index));
    lastline = index;
    return 0;
}
