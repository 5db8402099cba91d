// The view of a graph control. Internal to the view.
#pragma once

#include "platform/view_controls.h"

namespace view {

ControlView* makeGraphView(int panel, int control, QWidget* content);

}  // namespace view
