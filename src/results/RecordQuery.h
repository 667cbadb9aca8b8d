#pragma once

#include "LineDbConfig.h"
#include "ResultRecord.h"
#include "Verdict.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Reads a results database for reports (the command line's --query), the local store or the
// line database, over a connection of its own: the records a filter lets through, oldest first, one
// at a time so that any number of them fits in flat memory. Every value of the filter is a bound
// parameter. Use one object on one thread.
class RecordQuery
{
public:
    // An unset part lets every record through. Texts match whole (the MAC in any case).
    struct Filter
    {
        QDateTime from; // start time at or after
        QDateTime to;   // start time before
        QString mac;
        QString serial;
        QString station;
        QString product;
        QString profile;
        std::optional<Verdict::Kind> verdict;
    };

    // The local store at path.
    explicit RecordQuery(const QString &path);
    // The line database.
    explicit RecordQuery(const LineDbConfig &line);
    ~RecordQuery();
    RecordQuery(const RecordQuery &) = delete;
    RecordQuery &operator=(const RecordQuery &) = delete;

    // Opens the database read-only; it must exist and hold the current schema (open a
    // ResultStore, or a LineDatabase, on it first to migrate an older one).
    bool open();
    // Calls each for every record the filter lets through, oldest first; false, with the
    // reason in lastError(), when the query failed. columns: only these stored columns are
    // read (the record's other fields stay empty); none: all.
    bool forEach(const Filter &filter, const std::function<void(const ResultRecord &)> &each,
                 const QStringList &columns = {});
    QString lastError() const { return last_error; }

private:
    QString db_path;
    std::optional<LineDbConfig> line;
    QString connection;
    QString last_error;
};
