/*
 * Receives a stored record file from the instrument and writes it as one .imp file. The menu
 * command checks the screen, picks the path, prepares langBuffer and asks for the transfer; from
 * then on getImportFile hands each call to the family's receiver while importFile is set. One
 * receiver takes a whole block, the other one packet per call, with rxindex and nextPacketNumber
 * carrying the progress between calls. Success and failure both pass through endImport, which
 * undoes what the menu command switched on.
 */
#include "morvetin/records/import.h"

#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/file_names.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/records/sessions.h"
#include "morvetin/shell/keypad.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

// Messages.
constexpr int kImportRequestTitle = 38;
constexpr int kNotSetUpForExport = 41;
constexpr int kImportFileTitle = 42;
constexpr int kImportingFile = 70;
constexpr int kImportError = 71;
constexpr int kReceivedPacketTitle = 72;
constexpr int kOutOfSequence = 73;

// The export screen, counted from the start of the display text in the
// receive buffer.
constexpr int kHeadingLength = 12;
constexpr int kStoredNameAt = 17;
constexpr int kStoredNameWidth = 11;
// The name field covers 17 to 27, so the count follows it directly at 28 to 30.
constexpr int kRecordCountAt = 28;
constexpr int kRecordCountWidth = 3;

constexpr std::size_t kDefaultNameWidth = 9;
constexpr char kAnyFile[] = "*.*";
constexpr char kImportFileQuestion[] = "Name of file to import";
constexpr int kBlankedLength = 10000;
constexpr std::uint8_t kCarriageReturn = 13;

// The RX3 IS block: up to 20,000 bytes ended by ETX.
constexpr int kBlockLimit = 20000;
constexpr std::uint8_t ETX = 0x03;
constexpr int kRx3isRecordLength = 52;
constexpr char kRx3isReadError[] = "Error in importing detected\n try again\n";

constexpr int kPacketNumberAt = 2;
constexpr int kPacketNumberWidth = 4;

// The heading compared byte for byte over 12 characters; a shorter text is
// compared with its NUL and what follows it as zeros.
std::string exportHeading(const family::Files& files)
{
    // A family gives its heading either as a message number, so that it follows the message texts,
    // or as a fixed text.
    std::string heading =
        files.exportHeadingMessage != family::kNoMessage ? msgs[files.exportHeadingMessage] : files.exportHeading;
    heading.resize(kHeadingLength, '\0');
    return heading;
}

// Whether the receive buffer holds the family's export screen.
bool showsExportScreen(const family::Files& files)
{
    // memcmp does not stop at a NUL, so all 12 characters count, including the zeros that pad a
    // short heading.
    return std::memcmp(rxBuffer + files.exportDisplayStart, exportHeading(files).data(), kHeadingLength) == 0;
}

// The stored file's name padded or cut to 9 characters, then ".imp".
std::string defaultImportName(int displayStart)
{
    // A name that cannot be read counts as empty and gives nine blanks before ".imp"; the user can
    // still type another one in the popup.
    const std::string stored = reply::textAt(displayStart + kStoredNameAt, kStoredNameWidth).value_or("");
    return textfmt::join(textfmt::field(stored, kDefaultNameWidth), ".imp");
}

// The file popup opens in the data folder with the proposed name selected.
std::optional<std::string> chooseImportFile(const std::string& defaultName)
{
    return chooseFileToSave({.start = textfmt::join(defaultPath, "\\", defaultName),
                             .pattern = kAnyFile,
                             .title = kImportFileQuestion,
                             .extension = ".imp",
                             .existsTitle = msgs[kImportFileTitle],
                             .existsText = msgs[kFileExists],
                             .popupAsks = true});
}

void showOnDisplayBox(const std::string& text)
{
    const int display = roleControl(mainrole::display);
    ui::setText(mainPanel, display, text);
    ui::setActiveControl(mainPanel, display);
}

void showRecordsReceived(int count)
{
    ui::setText(mainPanel, roleControl(mainrole::display), "\n\n");
    showOnDisplayBox(textfmt::join("No. of Records Rxd: \n", textfmt::integer(count), " "));
}

void endImport()
{
    // Clearing the path and the importFile flag makes later calls of getImportFile do nothing.
    // Code that still needs the path must copy it before calling this.
    importState.importPath.clear();
    importFile = 0;
    stopLogging();
    showKeypadForMode();
    ui::resumeTimers();
    events::setBusy(false);
}

void failImport(const std::string& title, const std::string& text)
{
    // The import is ended before the message goes up, so no transfer is still marked as running
    // while the popup waits.
    endImport();
    popups::message(title, text);
}

// Writes the finished file image; a failed write is said, not reported as
// an updated file.
bool writeImportImage(long long length)
{
    const std::string path = importState.importPath;
    if (files::writeWhole(path, std::string_view(langBuffer, static_cast<std::size_t>(length)))) {
        return true;
    }
    failImport(msgs[kImportFileTitle], withFailureReason(textfmt::join("The file could not be written:\n", path)));
    return false;
}

void finishImport(int count)
{
    endImport();
    // endImport has just resumed the timers; they are held again only while the message is up.
    ui::suspendTimers();
    popups::message(msgs[kImportingFile],
                    textfmt::join("No. of Records Received : \n", textfmt::integer(count), " \nFile updated"));
    ui::resumeTimers();
}

}  // namespace

bool askForExportByReturn()
{
    // Nothing is awaited here, so true says only that the request was sent. An instrument that
    // does not answer shows up in receiveImportBlock.
    port::writeByte(kCarriageReturn);
    return true;
}

bool askForExportByKey()
{
    constexpr int kKeyReplyLength = 2;
    // txCommand gives 0 for success, which is turned round into true here.
    return txCommand('e', kKeyReplyLength) == 0;
}

void receiveImportBlock()
{
    std::memset(monitor_buff, ' ', kBlockLimit);
    const int received =
        serial::readTerminated(comsport, reinterpret_cast<std::uint8_t*>(monitor_buff), kBlockLimit, ETX);
    const int status = serial::lastError();
    // A timeout is let through because the bytes that did arrive are judged by the record count
    // below; other port errors end the import at once.
    if (status != 0 && status != serial::kErrTimeout) {
        failImport(" Import File", kRx3isReadError);
        return;
    }
    // A block shorter than its preamble holds no whole record count.
    const int records =
        received < implayout::rx3isPreamble ? -1 : (received - implayout::rx3isPreamble) / kRx3isRecordLength;
    // The division drops a part record: 166 bytes after the preamble are 3 records of 52 with 10
    // bytes over. The count must equal the one read from the export screen, or no file is written.
    if (records != numberOfImportRecords) {
        failImport("Import File", "Incorrect number of records received\nFile not updated");
        return;
    }
    showRecordsReceived(records);
    const long long length =
        placeRx3isImportBlock(langBuffer, std::string_view(monitor_buff, static_cast<std::size_t>(received)));
    if (length < 0) {
        failImport(" Import File", kRx3isReadError);
        return;
    }
    // On failure writeImportImage has already ended the import and told the user, so nothing is
    // left to do here.
    if (writeImportImage(length)) {
        finishImport(records);
    }
}

namespace {

// ---- RX3PRO: one packet per call ----

int packetNumberOf(const char* packet)
{
    // The number is hexadecimal, so "001F" is packet 31. Text that is not hexadecimal gives -1,
    // which is neither an acceptable last packet nor ever the next number expected.
    const auto number = textfmt::scanHex(std::string_view(packet + kPacketNumberAt, kPacketNumberWidth));
    return number ? static_cast<int>(*number) : -1;
}

void storePacket()
{
    // Packets are laid end to end behind the file header. No bound is tested here:
    // announcesWholeFile has limited their number, and only packets in sequence get this far.
    std::memcpy(langBuffer + rxindex, rxBuffer, implayout::packetLength);
    rxindex += implayout::packetLength;
}

void failPacket() { failImport(msgs[kImportFileTitle], msgs[kImportError]); }

void completeRx3proImport()
{
    const int lastPacket = recordNumbersExpected;
    // The header has to be rebuilt and the records moved down before the image is written.
    extract_header_info(lastPacket);
    const long long length = rx3proImportFileLength(lastPacket);
    langBuffer[length - 1] = ' ';
    if (!writeImportImage(length)) {
        return;
    }
    // The records have moved down by the three header packets, so the free offset moves with them.
    rxindex -= implayout::headerPackets * implayout::packetLength;
    popups::message(msgs[kImportTitle], msgs[kDone]);
    const int records = lastPacket - implayout::headerPackets;
    // A second-half import counts two packets as one record: a last packet of 43 leaves 40 after
    // the header, shown as 20.
    const int count = langBuffer[implayout::importKind] == implayout::secondHalfImport ? records / 2 : records;
    showRecordsReceived(count);
    finishImport(count);
}

// The first packet announces the number of the last one: at least the
// three header packets, and no more than the import buffer holds.
bool announcesWholeFile(int lastPacket)
{
    return lastPacket >= implayout::headerPackets && lastPacket <= kMaxImportPackets;
}

}  // namespace

void receiveImportPacket()
{
    // A packet that does not arrive properly ends the whole import; there is no further attempt
    // from here.
    if (rxPacket(implayout::packetLength) != 0) {
        failPacket();
        return;
    }
    sendJustACKNAK(ACK);
    const int number = packetNumberOf(rxBuffer);
    // rxindex still at its starting value means that no packet has been kept, so this is the first
    // one. Its number field holds the number of the last packet: with "0020" there, packets 2 to
    // 32 must follow.
    if (rxindex == kRecordFileHeaderSize) {
        if (!announcesWholeFile(number)) {
            failPacket();
            return;
        }
        // Storing moves rxindex on, and that is what makes the next call treat its packet as an
        // ordinary one.
        storePacket();
        recordNumbersExpected = number;
        nextPacketNumber = 2;
        return;
    }
    // A packet out of sequence is acknowledged but not kept, so that the
    // file holds each record once and in order.
    if (number != nextPacketNumber) {
        popups::message(msgs[kReceivedPacketTitle], msgs[kOutOfSequence]);
        return;
    }
    storePacket();
    ++nextPacketNumber;
    // nextPacketNumber rises one at a time, so reaching the announced number means that all the
    // earlier packets are in the buffer.
    if (number == recordNumbersExpected) {
        completeRx3proImport();
    }
}

void RX3_Import_File(int, int, int)
{
    // The running-session test comes first and, when it refuses, checkOnline is not called.
    if (refuseWhileASessionRuns(SessionCommand::import) || checkOnline(msgs[kImportRequestTitle]) != 0) {
        return;
    }
    const family::Files& files = family::loaded().files;
    // A family without an export screen cannot import, and the command ends without a message.
    if (files.exportDisplayStart == family::kNoOffset) {
        return;
    }
    if (!showsExportScreen(files)) {
        popups::message(msgs[kImportTitle], msgs[kNotSetUpForExport]);
        return;
    }
    // This start value also tells receiveImportPacket that its first packet is still to come. An
    // unreadable record count is taken as 0.
    rxindex = kRecordFileHeaderSize;
    numberOfImportRecords =
        reply::integerIn(files.exportDisplayStart + kRecordCountAt, kRecordCountWidth).value_or(0);
    port::flushInput();
    const std::optional<std::string> path = chooseImportFile(defaultImportName(files.exportDisplayStart));
    if (!path) {
        return;
    }
    // An existing file stays whole until the finished import replaces it.
    if (!files::canReplace(*path)) {
        popups::message(msgs[kImportTitle],
                        withFailureReason(textfmt::join("The file could not be created:\n", *path)));
        return;
    }
    // Up to here nothing of the import state but the offset and the count has changed, so the
    // returns above need no cleaning up; from here on a failure must go through failImport.
    f_fileName = *path;
    importState.importPath = *path;
    importFile = 1;
    startLogging();
    showKeypadForMode();
    // The popup may have stayed open for long; bytes that came in meanwhile would otherwise be
    // read as the start of the transfer.
    port::flushInput();
    showOnDisplayBox(msgs[kImportingFile]);
    // The blanks must come before insertfileheader, because they would wipe out the header it
    // writes.
    std::memset(langBuffer, ' ', kBlankedLength);
    insertfileheader(langBuffer);
    if (!family::loadedDriver().record.askForExport()) {
        failImport(msgs[kImportFileTitle], msgs[kImportError]);
        return;
    }
    events::setBusy(true);
}

void getImportFile()
{
    if (importFile == 0) {
        return;
    }
    family::loadedDriver().record.receiveImport();
}

void extract_header_info(int lastPacket)
{
    constexpr int kHeaderPacketsLength = implayout::headerPackets * implayout::packetLength;
    // The header packets are copied aside first, since the move below overwrites the place where
    // they were received.
    std::memcpy(langBuffer + implayout::packets, langBuffer + kRecordFileHeaderSize, kHeaderPacketsLength);
    // Source and target can overlap, hence memmove. lastPacket must be at least the number of
    // header packets, or the length turns negative; when equal, nothing is moved.
    std::memmove(langBuffer + kRecordFileHeaderSize, langBuffer + kRecordFileHeaderSize + kHeaderPacketsLength,
                 static_cast<std::size_t>(lastPacket * implayout::packetLength - kHeaderPacketsLength));
    rebuildRx3proImportHeader(langBuffer, lastPacket);
}

void registerImportCallbacks() { ui::registerMenuCallback("RX3_Import_File", RX3_Import_File); }
