// The numbers the program knows the instrument families by, as tests set
// and compare them, named once.
#pragma once

inline constexpr int kRx3pro = 1;
inline constexpr int kVlm = 2;
inline constexpr int kKorbe = 3;
inline constexpr int kAlmo = 7;
inline constexpr int kRx3Is = 8;
inline constexpr int kKrt581 = 9;
// Family numbers run from 0 to one below this.
inline constexpr int kFamilies = 10;
