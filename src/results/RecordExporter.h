#pragma once

#include "ResultRecord.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Records as CSV (RFC 4180: a header row of the column names, CRLF rows, fields with a comma,
// quote or line break quoted) or JSON (an array of objects; missing measurements are null,
// parameters a nested object). Columns as RecordFields names them.
class RecordExporter
{
public:
    enum class Format
    {
        Csv,
        // CSV after a UTF-8 byte-order mark, without which spreadsheet programs on Windows
        // read the file in the system's code page and garble Chinese.
        CsvForSpreadsheets,
        Json,
    };

    static QByteArray toCsv(const QVector<ResultRecord> &records);
    static QByteArray toJson(const QVector<ResultRecord> &records);
    // Writes the file atomically; false when it could not be written.
    static bool exportTo(const QString &path, Format format, const QVector<ResultRecord> &records);
};
