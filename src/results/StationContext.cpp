/*
 * Copies the station context, the limits' hash and the tool's version into a record, and compares
 * two contexts field by field.
 */
#include "StationContext.h"

#include "LimitsFile.h"
#include "ResultRecord.h"
#include "version/Version.h"

void StationContext::stamp(ResultRecord &record, const TestLimits &limits) const
{
    record.station = station;
    record.operator_id = operator_id;
    record.product = product;
    record.work_order = work_order;
    record.profile = profile;
    record.serial = serial;
    record.limits_hash = LimitsFile::hash(limits);
    // Function-local static: the version text is built on the first stamp and reused for every
    // later record.
    static const QString tool_version = Version().calcVersionStr();
    record.tool_version = tool_version;
}

bool StationContext::operator==(const StationContext &other) const
{
    // Every field of the context is compared, including serial and wait_for_serial.
    return operator_id == other.operator_id && station == other.station &&
           product == other.product && work_order == other.work_order && profile == other.profile &&
           serial == other.serial && wait_for_serial == other.wait_for_serial;
}
