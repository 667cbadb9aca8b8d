#pragma once

#include "CliRequest.h"
#include "ResultRecord.h"
#include "StationContext.h"
#include "TestLimits.h"

#include <QString>

#include <memory>
#include <optional>

class ResultStore;

// The results side of one invocation: the limits that judge each run and the database every
// record is committed to (the board threads commit over connections of their own), checked
// before anything is written to it and read back for the summary. Main thread.
class CliResults
{
public:
    CliResults();
    ~CliResults();

    // Reads the limits file and the station file (beside the settings file, when there is one,
    // with the request's station options over it) and opens (creates) the database the request
    // names; false, with the reason, when either cannot be used. A --results path that is a
    // symbolic link, or a file that is not a results database, is refused and left as it is.
    bool open(const CliRequest &request, QString &error);

    bool hasLimits() const { return limits_.has_value(); }
    // The given limits, or none at all (every run judged "no limits").
    TestLimits limits() const { return limits_.value_or(TestLimits()); }
    // The context every record is stamped with.
    const StationContext &station() const { return station_; }
    QString storePath() const;
    // The record as the database holds it; nothing when it is not there.
    std::optional<ResultRecord> stored(const QString &record_id) const;

private:
    bool readStation(const CliRequest &request, QString &error);

    std::optional<TestLimits> limits_;
    StationContext station_;
    std::unique_ptr<ResultStore> store_;
};
