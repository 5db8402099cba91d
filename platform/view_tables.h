// The view of a table control. Internal to the view.
#pragma once

#include "platform/view_controls.h"

namespace view {

ControlView* makeTableView(int panel, int control, QWidget* content);

}  // namespace view
