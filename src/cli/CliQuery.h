#pragma once

#include "CliRequest.h"

class ConsoleOutput;
struct ResultRecord;

// --query: reads the results database (the window's, or --results) without running a test and
// prints the records the filters let through, as a table or in the record schema (--export),
// or with --summary the yield per product, station and day or hour. Main thread.
class CliQuery
{
public:
    CliQuery(const CliRequest &request, ConsoleOutput &out);
    // The exit status: 0 when the query ran, 2 when the database cannot be read.
    int run();

private:
    void printRecords(const QString &path);
    void printSummary(const QString &path);
    bool query(const QString &path, const std::function<void(const ResultRecord &)> &each);

    const CliRequest &request_;
    ConsoleOutput &out_;
    bool failed_ = false;
};
