// Web publishing, the part that start-up, going online and quit rely on:
// the web settings of the loaded family, the DDE server "Morvetin Sever"
// that serves the published record, and the companion program tellux,
// which the program launches and ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morvetin/model/web_state.h"
#include "platform/dde.h"

// Registers / unregisters the DDE server; failures are not reported.
void ActivateServer();
void DeactivateServer();

// The server callback: 1 accepts the transaction, 0 refuses it.
int SrvCallback(const dde::Transaction& transaction, std::string& reply);

// The data of the item "Knob": the record text in `morvedata` and its NUL,
// the same bytes in an advice and in the reply to a request.
std::string knobData();
// When tellux holds its advise link: tells it that a new record is ready,
// then serves pending events once so that its request that follows is
// answered from this record.
void adviseKnob();

// Starts the server and launches tellux from the first of its places that
// starts. When none does the server is unregistered again, "Internet" /
// "Please contact supplier" shown, then which paths were tried and that
// MORVETIN_TELLUX names tellux, and `g_ddeOn` keeps its value; otherwise
// `g_ddeOn` becomes 1.
void startWebBridge();
// Tells the server its client is gone, unregisters it and ends tellux;
// `g_ddeOn` becomes 0.
void stopWebBridge();

// True once the tellux this program launched has ended by itself (after an
// error it could not get past, which it has shown the person).
bool telluxEnded();

// Where the build puts tellux (the program run from the build folder has
// none beside it); set once at start.
void setBuiltTellux(std::string path);
// Where tellux is looked for, in turn: MORVETIN_TELLUX alone when it is
// set; else `tellux` beside this program (installed), then the build's.
std::vector<std::string> telluxPlaces();
