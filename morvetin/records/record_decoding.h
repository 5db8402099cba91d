// Decoding one record of the opened file (the record in `readBuffer`) into
// the current-record values of opened_file.h: top and bottom values, range
// flag, time, unit texts, start and end of the recording and the record's
// V/I symbol. Records are raw instrument images, so each field stands at an
// offset that depends on the kind of file, the family of the file and the
// kind of bottom line. The decoders rely on being called for index 0 first
// and then in order.
#pragma once

#include <cstdint>
#include <string_view>

#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"

// The decoding of the opened file's records, chosen once for the file by
// its `kind` (2 .log, 3 .imp, 4 .mon; any other kind is decoded as .log)
// and its family (`f_instrumentID`).
class RecordDecoder {
public:
    explicit RecordDecoder(int kind);
    // Decodes the record in `readBuffer`: `index` the record number from 0;
    // `mode` 0 for the viewer's graph view, any other value for its table view.
    void decode(int index, int mode) const;

private:
    enum class Part : std::uint8_t { log, mon, import };
    using Step = family::Step<void(int index, int mode)>;

    static const Step& stepOf(Part part, const family::RecordSteps& steps);

    Part part_;
    Step step_;
    const family::StoredRecord& logStamp_;
};

// Sets `f_recordtime` and `f_rangeFlag` from the record in `readBuffer`
// (the record under a cursor of the viewer).
void recdetails();

// The top unit of a record of readings by its header's code: a pressure
// unit, or one of the KRT581's own codes; "" for a code no unit has.
std::string_view pressureUnitText(int code);
std::string_view krt581UnitText(int code);

// The decoders of one record of each family's files (`RecordDecoder`
// chooses the one of the file's family): its unit texts at index 0, then its
// values. A .mon file of a family with no decoder of its own is read in the
// RX3PRO's layout without units, a .log file in the RX3PRO's.
void decodeRx3isMon(int index, int mode);
void decodeReadingMon(int index, int mode);
void decodeRx3proMon(int index, int mode);
void decodeMonWithoutUnits(int index, int mode);
void decodeReadingLog(int index, int mode);
void decodeRx3isLog(int index, int mode);
void decodeRx3proLog(int index, int mode);
