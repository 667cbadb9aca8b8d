#pragma once

#include "RecordFilter.h"
#include "ResultRecord.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Records in the record schema (RecordSchema) as CSV (RFC 4180: a header row of the field
// names, CRLF rows, fields with a comma, quote or line break quoted) or JSON (an array with
// one compact record object per line). Both can be written a record at a time: head(), then
// row() for each record, then tail(); toCsv() and toJson() give the same bytes at once.
class QIODevice;
class ResultStore;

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

    static QByteArray head(Format format);
    // first: the record is the first one written after head().
    static QByteArray row(Format format, const ResultRecord &record, bool first);
    static QByteArray tail(Format format);

    static QByteArray toCsv(const QVector<ResultRecord> &records);
    static QByteArray toJson(const QVector<ResultRecord> &records);
    // The stored records the filter lets through, in its order, read and written one at a
    // time (memory stays flat however many there are), with the same bytes as toCsv() and
    // toJson(). False when the query or a write failed.
    static bool write(QIODevice &out, Format format, const ResultStore &store,
                      const RecordFilter &filter);
    // The same into a file, replaced only once it is complete; false when it could not be
    // written.
    static bool exportTo(const QString &path, Format format, const ResultStore &store,
                         const RecordFilter &filter);
};
