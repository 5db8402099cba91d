// Controls the toolkit has no widget for, painted by hand: a round gauge,
// a bar meter and an LED. Their setters repaint only what changed, as a
// live scan sets every control on each reading.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace view {

// Round numbers from `minimum` to `maximum` for a scale: the multiples of
// the finest step of 1, 2 or 5 times a power of ten that splits the range
// into at most `most` intervals, and the decimals that step needs.
struct RoundMarks {
    std::vector<double> values;
    int decimals = 0;
};
RoundMarks roundMarks(double minimum, double maximum, int most);

// A value on a scale from minimum to maximum, marked with round numbers:
// as many as their texts leave room for without running together or
// leaving the control.
class ScaleWidget : public QWidget {
public:
    explicit ScaleWidget(QWidget* parent = nullptr);
    void setScale(double minimum, double maximum);
    void setValue(double value);
    void setColours(QColor face, QColor ink);

    struct Mark {
        double fraction = 0;  // where it stands on the scale, from 0 to 1
        QString text;
        QRectF box;  // where its text is drawn
    };
    // The marks as drawn now, in the font they are drawn with.
    const std::vector<Mark>& marks();
    QFont markFont();

protected:
    // Where the value stands on the scale, from 0 to 1.
    double fraction() const;
    void resizeEvent(QResizeEvent* event) override;
    // Where a mark's text of `size` goes at `fraction` of the scale.
    virtual QRectF labelBox(double fraction, QSizeF size) const = 0;
    // The font size the marks start from (they may take a smaller one).
    virtual int markPixelSize() const = 0;
    double value_ = 0;
    QColor face_ = Qt::white;
    QColor ink_ = Qt::black;

private:
    // The marks of `most` intervals at most in `font`, or none when their
    // texts would overlap or leave the control.
    std::vector<Mark> fittingMarks(const QFont& font, int most) const;
    void chooseMarks();

    double minimum_ = 0;
    double maximum_ = 100;
    bool chosen_ = false;
    std::vector<Mark> marks_;
    QFont markFont_;
};

// A round dial with a needle sweeping three quarters of a circle.
class Gauge : public ScaleWidget {
public:
    using ScaleWidget::ScaleWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    QRectF labelBox(double fraction, QSizeF size) const override;
    int markPixelSize() const override;

private:
    QPointF centre() const;
    double radius() const;
};

// A bar filled up to the value, upright when the control is taller than
// wide, lying otherwise.
class Meter : public ScaleWidget {
public:
    using ScaleWidget::ScaleWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    QRectF labelBox(double fraction, QSizeF size) const override;
    int markPixelSize() const override;

private:
    bool upright() const;
    // The scale texts take the part of the control beside the bar.
    QRect area() const;
    QRect bar() const;
};

class Led : public QWidget {
public:
    explicit Led(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};

}  // namespace view
