// Callbacks bound by name from tables: each feature area lists its
// callbacks with the names the resource file gives them.
#pragma once

#include <span>

#include "platform/ui.h"

struct NamedControl {
    const char* name;
    int (*callback)(int, int, int, int, int);
};

struct NamedMenuItem {
    const char* name;
    void (*callback)(int, int, int);
};

inline void registerNamedCallbacks(std::span<const NamedControl> controls, std::span<const NamedMenuItem> menuItems)
{
    for (const NamedControl& control : controls) {
        ui::registerControlCallback(control.name, control.callback);
    }
    for (const NamedMenuItem& item : menuItems) {
        ui::registerMenuCallback(item.name, item.callback);
    }
}
