// Controls the toolkit has no widget for, painted by hand: a round gauge,
// a bar meter and an LED.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace view {

// A value on a scale from minimum to maximum, shown with `precision`
// decimals at the scale marks.
class ScaleWidget : public QWidget {
public:
    explicit ScaleWidget(QWidget* parent = nullptr);
    void setScale(double minimum, double maximum, int precision);
    void setValue(double value);
    void setColours(QColor face, QColor ink);

protected:
    // Where the value stands on the scale, from 0 to 1.
    double fraction() const;
    double markValue(int mark, int marks) const;
    QString markText(double value) const;
    double value_ = 0;
    QColor face_ = Qt::white;
    QColor ink_ = Qt::black;

private:
    double minimum_ = 0;
    double maximum_ = 100;
    int precision_ = 0;
};

// A round dial with a needle sweeping three quarters of a circle.
class Gauge : public ScaleWidget {
public:
    using ScaleWidget::ScaleWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A bar filled up to the value, upright when the control is taller than
// wide, lying otherwise.
class Meter : public ScaleWidget {
public:
    using ScaleWidget::ScaleWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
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
