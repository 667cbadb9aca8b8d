#pragma once

#include "LineDbConfig.h"
#include "ResultRecord.h"

#include <QString>

// A connection to the line-wide PostgreSQL database (QPSQL). The results table (LineSchema) is
// created when missing and an earlier one upgraded; records are inserted once by their record_id,
// so a record sent again, or by several stations at once, is stored once. Use one object on one
// thread. Error texts never hold the password.
class LineDatabase
{
public:
    explicit LineDatabase(const LineDbConfig &config);
    ~LineDatabase();
    LineDatabase(const LineDatabase &) = delete;
    LineDatabase &operator=(const LineDatabase &) = delete;

    // Connects (5 s time-out) and creates or upgrades the results table.
    bool open();
    bool isOpen() const;
    void close();
    // True when the server holds the record afterwards (inserted now or before).
    bool send(const ResultRecord &record);
    QString lastError() const { return last_error; }

    // Opens the named Qt SQL connection (made when missing) to the server of config, with
    // bounded waits; false with the reason (never the password) in error.
    static bool connect(const LineDbConfig &config, const QString &connection, QString &error);

private:
    LineDbConfig config;
    QString connection;
    QString last_error;
};
