// The one data format of the DDE layer, shared by its calls and its wire.
#pragma once

namespace dde {

// The clipboard text format, the only format the program exchanges.
inline constexpr int kTextFormat = 1;

}  // namespace dde
