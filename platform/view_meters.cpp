// The views of the controls drawn as lights and scales: LEDs, gauges and
// meters.
#include "platform/view_meters.h"

#include "platform/widgets.h"

namespace view {
namespace {

class LedView : public KindView<Led> {
public:
    LedView(int panel, int control, QWidget* content) : KindView(panel, control, content) {}

protected:
    void mirror() override { w_->setOn(ui::numericValue(panel_, control_) != 0); }

};

// A gauge or a meter: the same state, drawn differently. The scale is
// marked with round numbers whatever the precision of the value.
class ScaleView : public KindView<ScaleWidget> {
public:
    ScaleView(int panel, int control, QWidget* content, ScaleWidget* scale)
        : KindView(panel, control, content, scale) {}

protected:
    void mirror() override {
        w_->setScale(ui::minimum(panel_, control_), ui::maximum(panel_, control_));
        w_->setValue(ui::numericValue(panel_, control_));
        w_->setColours(colour(ui::background(panel_, control_)), colour(ui::textColour(panel_, control_)));
    }
};

}  // namespace

ControlView* makeLedView(int panel, int control, QWidget* content) {
    return new LedView(panel, control, content);
}

ControlView* makeGaugeView(int panel, int control, QWidget* content) {
    return new ScaleView(panel, control, content, new Gauge);
}

ControlView* makeMeterView(int panel, int control, QWidget* content) {
    return new ScaleView(panel, control, content, new Meter);
}

}  // namespace view
