// Numbers of controls and menu entries that files of several layers use,
// grouped by the panel or menu bar they belong to. A control used by one
// file is named in that file; one used within a single higher layer is
// named in that layer's header of its panel.
#pragma once

// Entries of the loaded family's main menu bar. On the VLM, ALMO and KRT581
// bars entry 14 is Convert and entry 17 the New item of the Log menu; on
// the others they are Import and the Log menu itself.
inline constexpr int kImportOrConvertItem = 14;
inline constexpr int kLogMenuOrNewItem = 17;

// Certificate data panel controls.
namespace datactl {
inline constexpr int liveValue = 91;  // the instrument's display text
inline constexpr int next = 92;
inline constexpr int previous = 94;
inline constexpr int takeReading = 95;
inline constexpr int liveUnit = 96;
inline constexpr int liveBottomUnit = 97;
inline constexpr int readingHeading = 100;
inline constexpr int appliedUnitHeading = 101;
inline constexpr int errorHeading = 102;
inline constexpr int temperature = 103;
inline constexpr int appliedHeading = 125;
inline constexpr int modePicture = 129;
}  // namespace datactl
