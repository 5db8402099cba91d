// Numbers of the panels (their resource numbers) and controls that several
// tests drive, named once, grouped by panel. A control that one test alone
// drives is named in that test.
#pragma once

// The main panels, and the controls every main panel has.
inline constexpr int kRx3proPanel = 37;
inline constexpr int kVlmPanel = 20;
inline constexpr int kAlmoPanel = 27;
inline constexpr int kConnectButton = 60;
inline constexpr int kScanTimer = 61;
// On the RX3 pro main panel.
inline constexpr int kRx3proLed = 12;
inline constexpr int kQuitButton = 14;

// An item of the VLM and ALMO menu bars.
inline constexpr int kZeroSpanItem = 32;

// The password panel.
inline constexpr int kPasswordPanel = 52;
inline constexpr int kPasswordEntry = 2;
inline constexpr int kPasswordOk = 3;

// The ALMO point panel.
inline constexpr int kPointPanel = 28;
inline constexpr int kPointOk = 3;

// The RS-232 panel.
inline constexpr int kRs232Panel = 48;
inline constexpr int kBaudRing = 3;

// The modem settings panel.
inline constexpr int kModemPanel = 38;
inline constexpr int kModemNumberText = 4;
inline constexpr int kModemUsageRing = 6;  // 1: the instrument is reached through the modem
inline constexpr int kModemUpdate = 8;

// The log set-up panel.
inline constexpr int kLogSetUpPanel = 35;
inline constexpr int kLogView = 3;
inline constexpr int kRecordCount = 4;
inline constexpr int kLogOk = 5;
inline constexpr int kLogOrLeak = 6;

// The log's text view.
inline constexpr int kLogTextPanel = 36;
inline constexpr int kShownCount = 5;
inline constexpr int kLogStart = 9;
inline constexpr int kLogEvent = 10;
inline constexpr int kStopAndSave = 24;

// The leak test's graph view.
inline constexpr int kLeakGraphPanel = 32;

// The graph monitor: its count of readings, SAVE, STOP and Cancel.
inline constexpr int kMonitorPanel = 39;
inline constexpr int kMonitorReadings = 4;
inline constexpr int kMonitorSave = 14;
inline constexpr int kMonitorStop = 15;
inline constexpr int kMonitorCancel = 6;

// The certificate panel.
inline constexpr int kCertPanel = 5;

// The web publishing panel.
inline constexpr int kWebPanel = 29;
inline constexpr int kWebAddress = 3;
inline constexpr int kWebPassword = 4;
inline constexpr int kUploadInterval = 5;
inline constexpr int kWebStatus = 6;
inline constexpr int kWebUpdate = 7;
