#include "morvetin/records/session_file.h"

#include <string_view>

#include "morvetin/model/family.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/file_names.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/record_header.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kLogLeakFileTitle = 64;
constexpr int kLeakOpenFileTitle = 65;
constexpr int kLogFileExists = 168;

SessionFileState& session = sessionFileState;

std::string_view header() { return {target_buff, kRecordFileHeaderSize}; }

int recordLength() { return family::loaded().records.logRecordLength; }

void tellNotWritten() { popups::message(msgs[kLeakOpenFileTitle], withFailureReason(msgs[kOpenFileError])); }

// While the person answers, no timer tick may reach the session, which
// would take records behind the ones being saved.
template <typename Action>
auto withTimersHeld(Action action)
{
    const bool wereSuspended = ui::timersSuspended();
    ui::suspendTimers();
    const auto result = action();
    if (!wereSuspended) {
        ui::resumeTimers();
    }
    return result;
}

// The file on disk lacks records of the session, or holds an older header.
bool fileBehind()
{
    return logRecordsReceived > 0 && (!session.written || logRecordsReceived != session.recordsOnDisk ||
                                       header() != session.headerOnDisk);
}

bool writeWholeFile()
{
    fileStatus = writeLogFile(session.path, target_buff, logRecordsReceived, recordLength());
    return fileStatus == 0;
}

// The records kept while the session waited are in the file again, or the
// person decided about them.
void dropWaitingRecords()
{
    if (session.waiting) {
        session.waiting->drop();
        session.waiting.reset();
    }
}

// A checkpoint's whole write keeps the file it replaces aside until the
// person has decided.
bool writeUnsavedWholeFile()
{
    if (session.unsaved) {
        return writeWholeFile();
    }
    const std::optional<std::string_view> bytes = logFileBytes(target_buff, logRecordsReceived, recordLength());
    if (bytes) {
        const bool existed = files::exists(session.path);
        session.unsaved = files::writeWholeKeepingOld(session.path, *bytes);
        session.replacedOld = existed;
    }
    fileStatus = session.unsaved ? 0 : -1;
    if (session.unsaved) {
        dropWaitingRecords();
    }
    return session.unsaved.has_value();
}

void keepUnsaved()
{
    if (session.unsaved) {
        session.unsaved->letGo();
        session.unsaved.reset();
    }
}

void takeBackUnsaved()
{
    if (session.unsaved) {
        session.unsaved->putBack();
        session.unsaved.reset();
    }
}

// Only records were added since the last checkpoint, and the file holds
// nothing saved: they go in place of the closing NUL, which follows them
// again.
bool canAppend()
{
    return session.unsaved && session.written && logRecordsReceived > session.recordsOnDisk &&
           header() == session.headerOnDisk;
}

bool appendNewRecords()
{
    const long long from = kRecordFileHeaderSize + static_cast<long long>(session.recordsOnDisk) * recordLength();
    const long long to = kRecordFileHeaderSize + static_cast<long long>(logRecordsReceived) * recordLength();
    std::string bytes(target_buff + from, static_cast<std::size_t>(to - from));
    bytes.push_back('\0');
    return files::writeAt(session.path, from, bytes);
}

void noteOnDisk()
{
    session.written = true;
    session.recordsOnDisk = logRecordsReceived;
    session.headerOnDisk = header();
    session.recordsAtLastTry = logRecordsReceived;
    session.waitingSince = -1.0;
}

// A failed try leaves the file for a whole write next time, which also
// makes it again when it was deleted meanwhile.
void bringFileUpToDate()
{
    if (canAppend() ? appendNewRecords() : writeUnsavedWholeFile()) {
        noteOnDisk();
        return;
    }
    session.written = false;
    session.recordsAtLastTry = logRecordsReceived;
    session.waitingSince = clk::now();
    if (!session.failureTold) {
        session.failureTold = true;
        withTimersHeld([] {
            tellNotWritten();
            return true;
        });
    }
}

// Records stored since the last try; a session that began its count again
// counts from its start.
int recordsWaiting()
{
    const int since = logRecordsReceived - session.recordsAtLastTry;
    return since >= 0 ? since : logRecordsReceived;
}

}  // namespace

std::optional<std::string> chooseLogFile(const std::string& title)
{
    for (;;) {
        const std::optional<std::string> path = chooseFileToSave({.start = defaultPath,
                                                                  .pattern = "*.log",
                                                                  .title = title,
                                                                  .extension = ".log",
                                                                  .existsTitle = msgs[kLogLeakFileTitle],
                                                                  .existsText = msgs[kLogFileExists]});
        if (!path || files::canReplace(*path)) {
            return path;
        }
        tellNotWritten();
    }
}

void beginSessionFile(const std::string& path)
{
    endSessionFile();
    session.path = path;
}

void discardSessionFile()
{
    takeBackUnsaved();
    dropWaitingRecords();
    session.written = false;
    session.recordsOnDisk = 0;
    session.headerOnDisk.clear();
    session.recordsAtLastTry = logRecordsReceived;
    session.waitingSince = -1.0;
}

void endSessionFile()
{
    takeBackUnsaved();
    dropWaitingRecords();
    resetSessionFileState();
}

void putBackReplacedFile()
{
    if (!session.unsaved || !session.replacedOld) {
        return;
    }
    const std::optional<std::string_view> bytes = logFileBytes(target_buff, logRecordsReceived, recordLength());
    std::optional<files::Unsaved> kept = bytes ? files::keepUnsaved(session.path, *bytes) : std::nullopt;
    discardSessionFile();
    session.waiting = std::move(kept);
}

void leaveSessionFile()
{
    if (session.replacedOld) {
        takeBackUnsaved();
    }
    keepUnsaved();
    // Nobody decided about the records kept while the session waited:
    // they stay on disk, for the next start to keep beside the file.
    if (session.waiting) {
        session.waiting->leave();
    }
    resetSessionFileState();
}

void keepSessionRecordsForNextStart()
{
    if (session.path.empty() || logRecordsReceived == 0 || sessionRecordsSaved()) {
        leaveSessionFile();
        return;
    }
    // A file the checkpoints made is the session's own: it takes the last
    // records in place, as a checkpoint would, and stays.
    const bool ownFile = session.unsaved && !session.replacedOld;
    if (ownFile && fileBehind() && (canAppend() ? appendNewRecords() : writeWholeFile())) {
        noteOnDisk();
    }
    const std::optional<std::string_view> bytes = logFileBytes(target_buff, logRecordsReceived, recordLength());
    std::optional<files::Unsaved> kept = bytes ? files::keepUnsaved(session.path, *bytes) : std::nullopt;
    if (!kept) {
        leaveSessionFile();
        return;
    }
    if (ownFile) {
        keepUnsaved();
    } else {
        takeBackUnsaved();
    }
    dropWaitingRecords();  // an older copy: the new one holds every record
    kept->leave();
    resetSessionFileState();
}

void checkpointWhenDue()
{
    if (session.path.empty() || !fileBehind()) {
        return;
    }
    const double now = clk::now();
    if (session.waitingSince < 0.0) {
        session.waitingSince = now;
    }
    if (recordsWaiting() >= kCheckpointRecords || now - session.waitingSince >= kCheckpointSeconds) {
        bringFileUpToDate();
    }
}

void checkpointNow()
{
    if (!session.path.empty() && fileBehind()) {
        bringFileUpToDate();
    }
}

bool saveSessionFile()
{
    if (!session.path.empty() && writeWholeFile()) {
        noteOnDisk();
        keepUnsaved();
        dropWaitingRecords();
        return true;
    }
    return withTimersHeld([] {
        for (;;) {
            if (!session.path.empty()) {
                tellNotWritten();
            }
            const std::optional<std::string> path = chooseLogFile(msgs[kLogFileChoice]);
            if (!path) {
                return false;
            }
            discardSessionFile();  // nothing stays of it under the name given up
            session.path = *path;
            if (writeWholeFile()) {
                noteOnDisk();
                dropWaitingRecords();
                return true;
            }
        }
    });
}

bool sessionRecordsSaved() { return session.written && !session.unsaved && !fileBehind(); }
