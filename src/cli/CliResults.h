#pragma once

#include "BoardReport.h"
#include "CliRequest.h"
#include "ResultRecord.h"
#include "TestLimits.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

class ResultStore;

// The results of one invocation: judged against --limits, appended to the --results database.
// Main thread.
class CliResults
{
public:
    CliResults();
    ~CliResults();

    // Reads the limits file and opens (creates) the database the request names; false, with
    // the reason, when either cannot be used.
    bool open(const CliRequest &request, QString &error);
    // Judges every run of the boards and stores it when a database is open; the records in
    // order. error names a record the database refused (the others are still stored).
    QVector<ResultRecord> record(const std::vector<BoardReport> &boards, QString &error);

    bool hasLimits() const { return limits.has_value(); }
    // The verdicts by record id, when limits were given (empty otherwise).
    static QHash<QString, Verdict> verdicts(const QVector<ResultRecord> &records);

private:
    std::optional<TestLimits> limits;
    std::unique_ptr<ResultStore> store;
};
