#pragma once

#include "ResultRecord.h"

#include <QStringList>
#include <QVariantList>

#include <string_view>

// The columns of a stored record, in one order shared by both databases and both exports.
// Times are UTC ISO-8601 text with milliseconds (so text order is time order), parameters a
// JSON object text, a measurement the mode lacks a null value.
class RecordFields
{
public:
    // The last column of schema version 3 of the store; the station context's columns follow.
    static constexpr char LAST_OF_VERSION_3[] = "board_state";

    static const QStringList &names();
    // names() up to and including last: the columns of an older schema.
    static QStringList namesThrough(const QString &last);
    // "name TYPE, ..." for CREATE TABLE, up to and including last (empty: all); the types suit
    // SQLite and PostgreSQL alike.
    static QString columnsSql(const QString &last = QString());
    // The type and constraints of one column ("TEXT NOT NULL"); empty for an unknown name.
    static QString columnType(const QString &name);
    // CREATE TABLE IF NOT EXISTS results (...) and the insert of one record that leaves a
    // record already there (same record_id) as it is; both drivers run them unchanged.
    static QString createTableSql(const QString &last = QString());
    // ALTER TABLE results ADD COLUMN for every column after the named one, in order: the
    // upgrade of a table made before them. if_not_exists: PostgreSQL's form, which a server
    // whose table another station already upgraded accepts.
    static QStringList addedColumnsSql(const QString &after, bool if_not_exists);
    static QString insertSql();
    static QVariantList values(const ResultRecord &record);
    // A null value for every column, in names() order.
    static const QVariantList &nullValues();
    // The inverse of values(); values in names() order.
    static ResultRecord fromValues(const QVariantList &values);

    static QString timeText(const QDateTime &time);
    static QDateTime timeFromText(const QString &text);
    // Milliseconds since 1970 of a time in the stored form ("2026-03-02T09:30:15.250Z");
    // false for any other text.
    static bool timeMs(std::string_view text, qint64 &ms);
    // The measured value a chart shows for the record's mode: received count (Bluetooth
    // receive), received percentage (2.4G receive); nothing for other modes.
    static std::optional<double> measuredValue(const RunResult &run);
    // The same from the stored values of those columns.
    static std::optional<double> measuredValue(RunResult::Family family, int mode,
                                               std::optional<int> rx_count,
                                               std::optional<double> rx_percent);
};
