// The live scan: on every tick of the main panel's scan timer it reads the
// connected instrument once and shows the reading, or hands the data of a
// running session to the acquisition step, or feeds the graph monitor. It
// counts failed reads and gives the instrument up at the sixth in a row.
#pragma once

// The limit messages, 18 characters each, that blink in the display line.
inline constexpr char NOTCALIBRATED[] = " NOT CALIBRATED   ";
inline constexpr char OVERLOADMSG[] = " ** OVERLOAD **   ";
inline constexpr char LOWERLIMIT[] = "** LOWER LIMIT ** ";
inline constexpr char UPPERLIMIT[] = "** UPPER LIMIT ** ";

// Timer callback of the scan timer: one scan per tick.
int ScanRX3(int panel, int control, int event, int eventData1, int eventData2);

// One scan.
void get_RX3_display();

// Each family's scan tick, bound in its driver: the RX3PRO's and RX3 IS's
// display, the VLM's reading, the ALMO's and KRT581's readers; the
// families that show no reading have none.
void scanRx3pro();
void scanRx3is();
void scanVlm();
void scanAlmo();
void scanKrt581();
void noScan();

// Reset button of the maximum and minimum: both become the reading.
int ResetMaxMin(int panel, int control, int event, int eventData1, int eventData2);

// Counts one failed live read; above the tolerated count the instrument is
// given up (online LED off, timer callbacks suspended, offline).
void countFailedRead();

// What sounds the beep of an overload or limit reading; the program sets
// the platform's beep here.
using BeepHook = void (*)();
void setBeepHook(BeepHook hook);
// No beep.
void resetBeepHook();
