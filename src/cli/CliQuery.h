#pragma once

#include "CliRequest.h"

#include <functional>
#include <memory>

class ConsoleOutput;
struct ResultRecord;

// --query: reads the results database (the window's, or --results), or with --line the line
// database, without running a test and
// prints the records the filters let through, as a table or in the record schema (--export),
// or with --summary the yield per product, station and day or hour. Main thread.
class CliQuery
{
public:
    CliQuery(const CliRequest &request, ConsoleOutput &out);
    // The exit status: 0 when the query ran, 2 when the database cannot be read.
    int run();

private:
    // Bring the database to the current schema and choose it; false, with the reason written,
    // when it cannot be read.
    bool openStore();
    bool openLine();
    void printRecords();
    void printSummary();
    // Reads the records (only the columns given; none: all).
    bool query(const std::function<void(const ResultRecord &)> &each,
               const QStringList &columns = {});

    const CliRequest &request_;
    ConsoleOutput &out_;
    bool failed_ = false;
    // What is read, for messages, and how.
    QString source_;
    std::function<std::unique_ptr<RecordQuery>()> open_query_;
};
