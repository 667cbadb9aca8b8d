#include "RecordExporter.h"

#include "RecordFields.h"
#include "RecordSchema.h"
#include "ResultStore.h"
#include "fun/ReplacingFile.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

void appendCsvField(QByteArray &out, const QString &cell)
{
    const QByteArray text = cell.toUtf8();
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [](char c) {
        return c == ',' || c == '"' || c == '\n' || c == '\r';
    });
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

QByteArray csvRow(const QStringList &cells)
{
    QByteArray row;
    row.reserve(512);
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            row += ',';
        }
        appendCsvField(row, cells[i]);
    }
    return row + "\r\n";
}

// How much is gathered before it goes to the device.
constexpr int kChunkBytes = 1 << 16;

QByteArray rowOf(RecordExporter::Format format, RecordSchema::Rows &rows,
                 const QVariantList &stored, bool first)
{
    if (format != RecordExporter::Format::Json) {
        return csvRow(rows.csvCells(stored));
    }
    return (first ? "\n" : ",\n") + rows.json(stored);
}

QByteArray allAtOnce(RecordExporter::Format format, const QVector<ResultRecord> &records)
{
    QByteArray out = RecordExporter::head(format);
    for (int i = 0; i < records.size(); ++i) {
        out += RecordExporter::row(format, records[i], i == 0);
    }
    return out + RecordExporter::tail(format);
}

} // namespace

QByteArray RecordExporter::head(Format format)
{
    switch (format) {
    case Format::Csv:
        return csvRow(RecordSchema::names());
    case Format::CsvForSpreadsheets:
        return QByteArrayLiteral("\xEF\xBB\xBF") + csvRow(RecordSchema::names());
    case Format::Json:
        break;
    }
    return QByteArray("[");
}

QByteArray RecordExporter::row(Format format, const ResultRecord &record, bool first)
{
    RecordSchema::Rows rows;
    return rowOf(format, rows, RecordFields::values(record), first);
}

QByteArray RecordExporter::tail(Format format)
{
    return format == Format::Json ? QByteArray("\n]\n") : QByteArray();
}

QByteArray RecordExporter::toCsv(const QVector<ResultRecord> &records)
{
    return allAtOnce(Format::Csv, records);
}

QByteArray RecordExporter::toJson(const QVector<ResultRecord> &records)
{
    return allAtOnce(Format::Json, records);
}

bool RecordExporter::write(QIODevice &out, Format format, const ResultStore &store,
                           const RecordFilter &filter)
{
    QByteArray chunk = head(format);
    bool written = true;
    RecordSchema::Rows rows;
    QVariantList stored;
    bool first = true;
    const int columns = RecordFields::names().size();
    const bool read = store.forEachRow(filter, RecordFields::names(), [&](const QSqlQuery &query) {
        stored.clear();
        for (int i = 0; i < columns; ++i) {
            stored << query.value(i);
        }
        chunk += rowOf(format, rows, stored, first);
        first = false;
        if (chunk.size() >= kChunkBytes) {
            written = out.write(chunk) == chunk.size();
            chunk.clear();
        }
        return written;
    });
    chunk += tail(format);
    return read && written && out.write(chunk) == chunk.size();
}

bool RecordExporter::exportTo(const QString &path, Format format, const ResultStore &store,
                              const RecordFilter &filter)
{
    ReplacingFile file(path);
    return file.open() && write(file.device(), format, store, filter) && file.commit();
}
