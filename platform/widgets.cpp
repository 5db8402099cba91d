/*
 * Paints the dial, the bar and the light, and chooses the round numbers marked on the first two.
 * Setters store a value and ask for a repaint; a new range or size also makes the chosen marks
 * stale. The next paint asks for the marks, which are then searched for once and kept, so a
 * changing value costs no new search. The search takes its starting font size and the place of
 * each text from the derived class, and paintEvent draws the texts in those same boxes.
 */
#include "platform/widgets.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace view {
namespace {

constexpr int kMostIntervals = 10;
constexpr int kSmallestMarkPixels = 7;
constexpr double kMarkGap = 2;  // pixels kept free around a mark's text
// The sweep runs clockwise from the lower left (225) over the top to the lower right (225 - 270 =
// -45), leaving the gap at the bottom.
constexpr double kSweepStart = 225.0;  // degrees, counter-clockwise from east
constexpr double kSweep = 270.0;
constexpr double kLabelRadius = 0.62;  // of the dial's radius
const QColor kNeedle(200, 0, 0);
const QColor kFill(30, 90, 200);

QPointF onCircle(QPointF centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // The sine is subtracted because y grows downwards on the screen while the angles run
    // counter-clockwise.
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

// Fraction 0 gives 225 degrees, 0.5 gives 90 (straight up) and 1 gives -45.
double gaugeAngle(double fraction) { return kSweepStart - kSweep * fraction; }

// The powers of ten are exact, so a step's decimals are too.
int decimalsOf(double step) { return std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9))); }

// Boxes that merely touch count as apart, since intersects needs a shared area.
bool apart(const std::vector<ScaleWidget::Mark>& marks) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            if (marks[i].box.intersects(marks[j].box)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// From 0 to 70 with at most 4 intervals, span / most is 17.5 and the magnitude 10. A step of 10
// makes 7 intervals, too many; 20 makes 3.5, so the marks are 0, 20, 40 and 60. An empty, reversed
// or endless range gives no marks.
RoundMarks roundMarks(double minimum, double maximum, int most) {
    const double span = maximum - minimum;
    // Written as a negation so that a NaN span is turned away too.
    if (!(span > 0) || !std::isfinite(span) || most < 1) {
        return {};
    }
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / most)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        // The small allowance keeps a step that fits exactly from being refused over a rounding
        // error. The factor 10 is bound to fit, as the magnitude is the power of ten just at or
        // below span / most.
        if (span / step <= most * (1 + 1e-9)) {
            break;
        }
    }
    RoundMarks marks{{}, decimalsOf(step)};
    const double tolerance = step * 1e-9;
    // Each value is a whole multiple of the step rather than a running sum, so errors do not add
    // up; the tolerance keeps a mark that falls on either end.
    for (double n = std::ceil((minimum - tolerance) / step); n * step <= maximum + tolerance; ++n) {
        marks.values.push_back(n * step + 0.0);  // no "-0"
    }
    return marks;
}

ScaleWidget::ScaleWidget(QWidget* parent) : QWidget(parent) {}

void ScaleWidget::setScale(double minimum, double maximum) {
    if (minimum == minimum_ && maximum == maximum_) {
        return;
    }
    minimum_ = minimum;
    maximum_ = maximum;
    // The marks depend on the range but not on the value, so setValue leaves them alone.
    chosen_ = false;
    update();
}

void ScaleWidget::setValue(double value) {
    if (value == value_) {
        return;
    }
    value_ = value;
    update();
}

void ScaleWidget::setColours(QColor face, QColor ink) {
    if (face == face_ && ink == ink_) {
        return;
    }
    face_ = face;
    ink_ = ink;
    update();
}

double ScaleWidget::fraction() const {
    // An empty or reversed range would divide by zero or turn the scale round; it reads as 0. A
    // value outside the range stops at the nearer end.
    if (!(maximum_ > minimum_)) {
        return 0;
    }
    return std::clamp((value_ - minimum_) / (maximum_ - minimum_), 0.0, 1.0);
}

void ScaleWidget::resizeEvent(QResizeEvent* event) {
    // The boxes are in pixels of the old size, so the marks must be chosen again.
    chosen_ = false;
    QWidget::resizeEvent(event);
}

// The reference is to the kept list, which the next choice of marks rewrites.
const std::vector<ScaleWidget::Mark>& ScaleWidget::marks() {
    chooseMarks();
    return marks_;
}

QFont ScaleWidget::markFont() {
    chooseMarks();
    return markFont_;
}

// An empty result tells chooseMarks to try fewer intervals or a smaller font. One text that does
// not fit rejects the whole set, so the marks stay evenly spaced.
std::vector<ScaleWidget::Mark> ScaleWidget::fittingMarks(const QFont& font, int most) const {
    const QFontMetricsF metrics(font);
    const RoundMarks round = roundMarks(minimum_, maximum_, most);
    std::vector<Mark> marks;
    for (const double value : round.values) {
        Mark mark;
        mark.fraction = (value - minimum_) / (maximum_ - minimum_);
        mark.text = QString::number(value, 'f', round.decimals);
        const QSizeF text(metrics.horizontalAdvance(mark.text), metrics.height());
        // The gap is part of the box on all sides, so texts in boxes that only touch still stand 4
        // pixels apart.
        mark.box = labelBox(mark.fraction, text + QSizeF(2 * kMarkGap, 2 * kMarkGap));
        if (!QRectF(rect()).contains(mark.box)) {
            return {};
        }
        marks.push_back(mark);
    }
    return apart(marks) ? marks : std::vector<Mark>{};
}

// The largest font first, with as many marks as fit; a smaller font only
// when not even two fit.
void ScaleWidget::chooseMarks() {
    if (chosen_) {
        return;
    }
    // Set before the search, so that a control too small for any mark does not search again on
    // each paint.
    chosen_ = true;
    marks_.clear();
    markFont_ = font();
    // Raising the start to the smallest size makes the loop run at least once, even when a small
    // control asks for less.
    for (int pixels = std::max(markPixelSize(), kSmallestMarkPixels); pixels >= kSmallestMarkPixels; --pixels) {
        markFont_.setPixelSize(pixels);
        for (int most = kMostIntervals; most >= 1; --most) {
            marks_ = fittingMarks(markFont_, most);
            // A single mark says little about a scale, so it is accepted only when no smaller font
            // is left to try.
            if (marks_.size() >= 2 || (!marks_.empty() && pixels == kSmallestMarkPixels)) {
                return;
            }
        }
    }
    marks_.clear();
}

QPointF Gauge::centre() const { return {width() / 2.0, height() / 2.0}; }

// Two pixels stay free on each side for the outline: a control of 100 by 80 gives 38. The radius
// never falls below 4.
double Gauge::radius() const { return std::max(8, std::min(width(), height()) - 4) / 2.0; }

int Gauge::markPixelSize() const { return static_cast<int>(radius() / 6); }

QRectF Gauge::labelBox(double fraction, QSizeF size) const {
    // Texts are centred at 0.62 of the radius, inside the ticks, which begin at 0.85.
    const QPointF at = onCircle(centre(), radius() * kLabelRadius, gaugeAngle(fraction));
    return {at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height()};
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF middle = centre();
    const double r = radius();

    painter.setPen(QPen(ink_, 1.5));
    painter.setBrush(face_);
    painter.drawEllipse(middle, r, r);

    painter.setFont(markFont());
    for (const Mark& mark : marks()) {
        const double degrees = gaugeAngle(mark.fraction);
        painter.drawLine(onCircle(middle, r * 0.85, degrees), onCircle(middle, r, degrees));
        painter.drawText(mark.box, Qt::AlignCenter, mark.text);
    }

    // Drawn after the marks, so that the needle lies over the texts it crosses.
    const double needle = gaugeAngle(fraction());
    painter.setPen(QPen(kNeedle, std::max(1.5, r / 30)));
    painter.drawLine(middle, onCircle(middle, r * 0.8, needle));
    painter.setBrush(kNeedle);
    painter.drawEllipse(middle, r / 15, r / 15);
}

// A square control counts as upright.
bool Meter::upright() const { return height() >= width(); }

// drawRect paints its right and bottom lines one pixel beyond the rectangle; taking off 2 there
// and 1 at the other sides leaves one free pixel all round.
QRect Meter::area() const { return rect().adjusted(1, 1, -2, -2); }

QRect Meter::bar() const {
    // The bar takes two fifths of the shorter side: an upright control 50 wide has an area of 47
    // and a bar of 18.
    const QRect all = area();
    return upright() ? QRect(all.left(), all.top(), all.width() * 2 / 5, all.height())
                     : QRect(all.left(), all.top(), all.width(), all.height() * 2 / 5);
}

int Meter::markPixelSize() const { return std::clamp((upright() ? width() : height()) / 4, kSmallestMarkPixels, 12); }

// Beside an upright bar, below a lying one, never past the control's ends.
QRectF Meter::labelBox(double fraction, QSizeF size) const {
    const QRectF scale = bar();
    if (upright()) {
        const double y = scale.bottom() - scale.height() * fraction;
        // The texts of the end marks are pushed inwards here; centred on their ticks, they would
        // stick out and fittingMarks would reject the set.
        return {scale.right() + 3, std::clamp(y - size.height() / 2, 0.0, height() - size.height()), size.width(),
                size.height()};
    }
    const double x = scale.left() + scale.width() * fraction;
    return {std::clamp(x - size.width() / 2, 0.0, width() - size.width()), scale.bottom() + 2, size.width(),
            size.height()};
}

void Meter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect scale = bar();
    painter.setPen(ink_);
    painter.setBrush(face_);
    painter.drawRect(scale);

    // This is the inside of the frame, so the fill never covers the outline.
    QRect filled = scale.adjusted(1, 1, 0, 0);
    if (upright()) {
        const int level = static_cast<int>(std::lround(filled.height() * fraction()));
        // bottom() is the last row inside, hence the + 1: with bottom 100 and level 25 the top is
        // 76, which makes 25 rows. Level 0 gives an empty rectangle and nothing is filled.
        filled.setTop(filled.bottom() - level + 1);
    } else {
        filled.setWidth(static_cast<int>(std::lround(filled.width() * fraction())));
    }
    painter.fillRect(filled, kFill);

    painter.setFont(markFont());
    for (const Mark& mark : marks()) {
        if (upright()) {
            const int y = static_cast<int>(std::lround(scale.bottom() - scale.height() * mark.fraction));
            painter.drawLine(scale.right(), y, scale.right() + 3, y);
        } else {
            const int x = static_cast<int>(std::lround(scale.left() + scale.width() * mark.fraction));
            painter.drawLine(x, scale.bottom(), x, scale.bottom() + 3);
        }
        painter.drawText(mark.box, Qt::AlignCenter, mark.text);
    }
}

Led::Led(QWidget* parent) : QWidget(parent) {}

void Led::setOn(bool on) {
    if (on == on_) {
        return;
    }
    on_ = on;
    update();
}

void Led::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The halving is in whole pixels: a 20 by 20 control gives 8, and a tiny one still gets 3.
    const double radius = std::max(3, std::min(width(), height()) / 2 - 2);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QColor lit = on_ ? QColor(0, 220, 0) : QColor(40, 70, 40);
    // The gradient starts up and to the left of the middle, so the light spot looks like a
    // reflection on a dome.
    QRadialGradient shine(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    shine.setColorAt(0, lit.lighter(on_ ? 160 : 130));
    shine.setColorAt(1, lit);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(shine);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace view
