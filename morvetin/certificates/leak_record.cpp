/*
 * Turns the shared leak results into the verdict and the number and unit texts, and tells altitude
 * and velocity tests from the rest. Nothing is stored here, and a value that cannot be formatted
 * becomes empty text.
 */
#include "morvetin/certificates/leak_record.h"

#include <cmath>

#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/opened_file.h"
#include "platform/format.h"

const char* leakVerdict() { return std::fabs(leakRate) <= testInstrumentAccuracy ? "PASSED" : "FAILED"; }

std::string leakFormatted(double value) { return textfmt::applyRealFormat(leak_format_string, value).value_or(""); }

std::string leakRateTimeUnit()
{
    std::string unit = logEventTimeTypeText;
    if (!unit.empty() && unit.back() == 's') {
        unit.pop_back();
    }
    return unit;
}

// The `f_` flag counts unless the data is live, the `g_` flag unless it is stored.
bool leakAltitudeMode()
{
    return (f_alt_leak_test == 1 && certDataStoredReal != kCertDataLive) ||
           (g_alt_leak_test == 1 && certDataStoredReal != kCertDataStored);
}

bool leakVelocityMode()
{
    return (f_velocity == 1 && certDataStoredReal != kCertDataLive) ||
           (g_velocity == 1 && certDataStoredReal != kCertDataStored);
}
