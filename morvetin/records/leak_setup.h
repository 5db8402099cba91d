// Setting up and starting a leak test: the leak choice of the log set-up
// panel checks the instrument's leak settings and computes the number of
// readings; each leak view's START is pressed twice, first to choose the
// .log file and arm the instrument, then to start the test.
#pragma once

int LeakSelected(int panel, int control, int event, int data1, int data2);
int LeakGraphStart(int panel, int control, int event, int data1, int data2);
int LeakGraphExit(int panel, int control, int event, int data1, int data2);
int LeakTextStart(int panel, int control, int event, int data1, int data2);
int LeakTextExit(int panel, int control, int event, int data1, int data2);

// A leak test's start on the second START press, by family: an RX3's leak
// key, the VLM's logging packet, the PC's logging timer (ALMO, KRT581);
// nothing for the families that push no records. False when the VLM did
// not take its packet: the test has not started.
bool startRx3LeakTest();
bool startVlmLeakTest();
bool startPcTimedLeakTest();
bool startNoLeakTest();

// Binds the callbacks of the leak set-up and of the leak views.
void registerViewCallbacks();
