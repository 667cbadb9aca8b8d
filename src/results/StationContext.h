#pragma once

#include <QString>

struct ResultRecord;
struct TestLimits;

// Who tests which boards where: the operator, the station, the product and work order, the
// profile that set the test, and the serial number of the board under test. Every record is
// stamped with it, together with what judged it (the limits' hash) and the tool's version.
class StationContext
{
public:
    QString operator_id;
    // Empty: the computer's host name (as the store names a record's station).
    QString station;
    QString product;
    QString work_order;
    QString profile;
    // The serial number of the board under test; empty when none was given.
    QString serial;
    // In auto-open mode, a board that arrives waits until its serial number is scanned.
    bool wait_for_serial = false;

    // Copies the context into the record, with the hash of the limits that judged it and the
    // tool's version.
    void stamp(ResultRecord &record, const TestLimits &limits) const;

    bool operator==(const StationContext &other) const;
    bool operator!=(const StationContext &other) const { return !(*this == other); }
};
