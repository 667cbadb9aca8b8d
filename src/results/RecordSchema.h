#pragma once

#include "LocalOffsets.h"
#include "ResultRecord.h"
#include "StoredRowReader.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

// The machine-readable form of a record, the same in every output: the command line's --json
// runs and --export, and the results window's CSV and JSON exports. The fields, in this order:
// schema_version, then the stored columns (RecordFields::names()). Times are ISO 8601 in the
// station's local time with its UTC offset ("2026-03-02T17:30:15.250+08:00"; "Z" where local
// time is UTC); family and outcome are names; tx_end_report is a boolean; rx_percent is
// rounded as RxPercent rounds it; retest a boolean; parameters is an object; a value the run did
// not measure is null. CSV has the same columns: null is an empty cell, a boolean "true" or
// "false", the parameters their compact JSON text.
class RecordSchema
{
public:
    // Raised whenever a field is added, removed or changes its meaning.
    static constexpr int VERSION = 2;

    static const QStringList &names();
    static QJsonObject toJson(const ResultRecord &record);
    // The CSV cells of a record, in names() order, before quoting.
    static QStringList csvCells(const ResultRecord &record);

    static QString timeText(const QDateTime &time);

    // Many records in the schema from their stored values (RecordFields::names() order), as
    // a query gives them, with the same output as toJson() and csvCells(): the parameters'
    // stored JSON text is copied as it is, and the station's UTC offset is looked up once per
    // quarter of an hour (LocalOffsets). One thread.
    class Rows
    {
    public:
        // The compact JSON object.
        QByteArray json(const QVariantList &stored);
        QStringList csvCells(const QVariantList &stored);
        // The CSV cell of the stored column's value, before quoting, appended to out as UTF-8.
        void appendCsvCell(int column, const StoredRowReader::Value &stored, QByteArray &out);

    private:
        QJsonValue value(int column, const QVariant &stored);
        // The stored time text in the schema's form; false for text of another form.
        bool appendTime(std::string_view stored, QByteArray &out);

        LocalOffsets offsets;
    };
    // "bluetooth", "2.4g".
    static QString familyName(RunResult::Family family);
    // "completed", "stopped", "failed".
    static QString outcomeName(RunResult::Outcome outcome);
    // "idle", "working", "unreachable".
    static QString boardStateName(RunResult::BoardState state);
};
