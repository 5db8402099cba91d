// The import of a record file that an RX3PRO or RX3 IS stored itself: the
// menu command that starts the transfer from the instrument's export screen,
// and the receiver that the acquisition step hands each scan tick to while
// the transfer runs. The file is built in `langBuffer` and written once,
// whole, as an .imp file when the transfer is complete.
#pragma once

#include <cstdint>
#include <string>

struct ImportState {
    std::int32_t rxindex = 0;                // next free offset in `langBuffer`
    std::int32_t numberOfImportRecords = 0;  // records the export screen announced
    std::int32_t recordNumbersExpected = 0;  // RX3PRO: number of the last packet
    std::int32_t nextPacketNumber = 0;       // RX3PRO: number the next packet must carry
    std::string importPath;                  // the .imp file the import holds open
};

inline ImportState importState;

inline void resetImportState() { importState = ImportState{}; }

inline auto& rxindex = importState.rxindex;
inline auto& numberOfImportRecords = importState.numberOfImportRecords;
inline auto& recordNumbersExpected = importState.recordNumbersExpected;
inline auto& nextPacketNumber = importState.nextPacketNumber;

// The most packets an RX3PRO import can hold in the import buffer.
inline constexpr int kMaxImportPackets = 1025;

// Menu command: checks the export screen, asks for the .imp file, prepares
// the import buffer and tells the instrument to send.
void RX3_Import_File(int menuBar, int item, int panel);

// Takes what the instrument sent for the running import: the whole block of
// an RX3 IS, or one packet of an RX3PRO. Ends the import when the file is
// complete or the transfer failed.
void getImportFile();

// How each family is told to send its stored file (false when it refused):
// the RX3 IS by a carriage return, the RX3PRO by its export key.
bool askForExportByReturn();
bool askForExportByKey();
// What each family sends of it: the RX3 IS one block ended by ETX, the
// RX3PRO one packet per call.
void receiveImportBlock();
void receiveImportPacket();

// Rebuilds the header of a complete RX3PRO import of `lastPacket` packets
// from the packets received at 513 on, and moves the records down to 513.
void extract_header_info(int lastPacket);

void registerImportCallbacks();
