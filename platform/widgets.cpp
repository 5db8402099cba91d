#include "platform/widgets.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace view {
namespace {

constexpr int kMarks = 5;  // intervals between scale marks
constexpr double kSweepStart = 225.0;  // degrees, counter-clockwise from east
constexpr double kSweep = 270.0;
const QColor kNeedle(200, 0, 0);
const QColor kFill(30, 90, 200);

QPointF onCircle(QPointF centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

}  // namespace

ScaleWidget::ScaleWidget(QWidget* parent) : QWidget(parent) {}

void ScaleWidget::setScale(double minimum, double maximum, int precision) {
    minimum_ = minimum;
    maximum_ = maximum;
    precision_ = std::clamp(precision, 0, 15);
    update();
}

void ScaleWidget::setValue(double value) {
    value_ = value;
    update();
}

void ScaleWidget::setColours(QColor face, QColor ink) {
    face_ = face;
    ink_ = ink;
    update();
}

double ScaleWidget::fraction() const {
    if (!(maximum_ > minimum_)) {
        return 0;
    }
    return std::clamp((value_ - minimum_) / (maximum_ - minimum_), 0.0, 1.0);
}

double ScaleWidget::markValue(int mark, int marks) const {
    return minimum_ + (maximum_ - minimum_) * mark / marks;
}

QString ScaleWidget::markText(double value) const {
    return QString::number(value, 'f', precision_);
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::max(8, std::min(width(), height()) - 4);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = side / 2.0;

    painter.setPen(QPen(ink_, 1.5));
    painter.setBrush(face_);
    painter.drawEllipse(centre, radius, radius);

    QFont font = painter.font();
    font.setPixelSize(std::max(7, static_cast<int>(radius / 6)));
    painter.setFont(font);
    for (int mark = 0; mark <= kMarks; ++mark) {
        const double degrees = kSweepStart - kSweep * mark / kMarks;
        painter.drawLine(onCircle(centre, radius * 0.85, degrees), onCircle(centre, radius, degrees));
        const QPointF at = onCircle(centre, radius * 0.62, degrees);
        const QRectF box(at.x() - radius / 2, at.y() - radius / 8, radius, radius / 4);
        painter.drawText(box, Qt::AlignCenter, markText(markValue(mark, kMarks)));
    }

    const double needle = kSweepStart - kSweep * fraction();
    painter.setPen(QPen(kNeedle, std::max(1.5, radius / 30)));
    painter.drawLine(centre, onCircle(centre, radius * 0.8, needle));
    painter.setBrush(kNeedle);
    painter.drawEllipse(centre, radius / 15, radius / 15);
}

void Meter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool upright = height() >= width();
    QFont font = painter.font();
    font.setPixelSize(std::clamp((upright ? width() : height()) / 4, 7, 12));
    painter.setFont(font);

    // The bar takes part of the short side; the scale texts the rest.
    const QRect area = rect().adjusted(1, 1, -2, -2);
    const QRect bar = upright ? QRect(area.left(), area.top(), area.width() * 2 / 5, area.height())
                              : QRect(area.left(), area.top(), area.width(), area.height() * 2 / 5);
    painter.setPen(ink_);
    painter.setBrush(face_);
    painter.drawRect(bar);

    QRect filled = bar.adjusted(1, 1, 0, 0);
    if (upright) {
        const int level = static_cast<int>(std::lround(filled.height() * fraction()));
        filled.setTop(filled.bottom() - level + 1);
    } else {
        filled.setWidth(static_cast<int>(std::lround(filled.width() * fraction())));
    }
    painter.fillRect(filled, kFill);

    // As many marks as their texts leave room for, up to the usual five.
    const QFontMetrics metrics(font);
    const int textWidth = std::max(metrics.horizontalAdvance(markText(markValue(0, 1))),
                                   metrics.horizontalAdvance(markText(markValue(1, 1)))) + 6;
    const int room = upright ? bar.height() / (metrics.height() + 2) : bar.width() / textWidth;
    const int marks = std::clamp(room - 1, 1, kMarks);
    for (int mark = 0; mark <= marks; ++mark) {
        const QString text = markText(markValue(mark, marks));
        if (upright) {
            const int y = bar.bottom() - bar.height() * mark / marks;
            painter.drawLine(bar.right(), y, bar.right() + 3, y);
            painter.drawText(QRect(bar.right() + 5, y - metrics.height() / 2, area.right() - bar.right() - 5,
                                   metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            const int x = bar.left() + bar.width() * mark / marks;
            painter.drawLine(x, bar.bottom(), x, bar.bottom() + 3);
            const int left = std::clamp(x - textWidth / 2, area.left(), area.right() - textWidth);
            painter.drawText(QRect(left, bar.bottom() + 4, textWidth, area.bottom() - bar.bottom() - 4),
                             Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
}

Led::Led(QWidget* parent) : QWidget(parent) {}

void Led::setOn(bool on) {
    on_ = on;
    update();
}

void Led::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::max(3, std::min(width(), height()) / 2 - 2);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QColor lit = on_ ? QColor(0, 220, 0) : QColor(40, 70, 40);
    QRadialGradient shine(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    shine.setColorAt(0, lit.lighter(on_ ? 160 : 130));
    shine.setColorAt(1, lit);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(shine);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace view
