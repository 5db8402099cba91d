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

// Certificate panel controls.
namespace certctl {
inline constexpr int serial = 2;
inline constexpr int certificateNumber = 3;
inline constexpr int description = 4;
inline constexpr int date = 5;
inline constexpr int range = 6;
inline constexpr int accuracy = 7;  // the permissible leak rate on a leak certificate
inline constexpr int leakUnit = 8;
inline constexpr int leakTimeUnit = 9;
inline constexpr int secondRange = 10;
inline constexpr int standardSerial = 11;
inline constexpr int standardAccuracy = 12;
inline constexpr int standardDescription = 14;
inline constexpr int header = 15;
inline constexpr int storedData = 17;
inline constexpr int liveData = 18;
inline constexpr int footer = 20;
inline constexpr int userName = 21;
}  // namespace certctl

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
