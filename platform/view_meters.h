// The views of the controls drawn as lights and scales. Internal to the view.
#pragma once

#include "platform/view_controls.h"

namespace view {

ControlView* makeLedView(int panel, int control, QWidget* content);
ControlView* makeGaugeView(int panel, int control, QWidget* content);
ControlView* makeMeterView(int panel, int control, QWidget* content);

}  // namespace view
