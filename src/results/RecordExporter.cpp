/*
 * Turns records into CSV or JSON bytes, either all at once from a vector or streamed from the
 * store into a QIODevice. head(), row() and tail() frame the output. write() puts the same framing
 * around rows read by ResultStore::forEachRow, building CSV rows straight from the stored cells
 * and JSON rows from a QVariantList per row. Output gathers in one chunk that is written out
 * whenever it reaches kChunkBytes. exportTo() runs write() inside a ReplacingFile and commits it
 * only when opening and every write succeeded.
 */
#include "RecordExporter.h"

#include "RecordFields.h"
#include "RecordSchema.h"
#include "ResultStore.h"
#include "fun/ReplacingFile.h"

#include <algorithm>

namespace {

void appendCsvField(QByteArray &out, const QByteArray &text)
{
    // A field is quoted only when it holds a comma, quote, CR or LF, and each quote inside is
    // doubled: a"b becomes "a""b".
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

// Each cell is UTF-8 encoded and quoted as needed, the cells are joined by commas, and the row
// ends in CRLF; an empty list gives a bare CRLF.
QByteArray csvRow(const QStringList &cells)
{
    QByteArray row;
    row.reserve(512);
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            row += ',';
        }
        appendCsvField(row, cells[i].toUtf8());
    }
    return row + "\r\n";
}

// How much is gathered before it goes to the device.
constexpr int kChunkBytes = 1 << 16;

QByteArray rowOf(RecordExporter::Format format, RecordSchema::Rows &rows,
                 const QVariantList &stored, bool first)
{
    // Csv and CsvForSpreadsheets share the row form; they differ only in head().
    if (format != RecordExporter::Format::Json) {
        return csvRow(rows.csvCells(stored));
    }
    // The first JSON row gets only a newline and every later one a comma and a newline, so the
    // array after head()'s "[" never has a trailing comma.
    return (first ? "\n" : ",\n") + rows.json(stored);
}

// The CSV row of a stored row, its bytes written as they are read: the schema version, then
// the columns.
void appendCsvRow(QByteArray &out, RecordSchema::Rows &rows, const StoredRowReader::Row &row,
                  int columns, QByteArray &cell)
{
    out += QByteArray::number(RecordSchema::VERSION);
    for (int i = 0; i < columns; ++i) {
        out += ',';
        // cell is owned by the caller and reused across fields and rows, so it must be cleared
        // before each column is appended.
        cell.clear();
        rows.appendCsvCell(i, row.value(i), cell);
        appendCsvField(out, cell);
    }
    out += "\r\n";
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
        // The byte-order mark goes only before the header row; the data rows are the same as for
        // Csv.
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
    // The head starts the first chunk, so a small export goes out in a single write at the end.
    QByteArray chunk = head(format);
    bool written = true;
    RecordSchema::Rows rows;
    QVariantList stored;
    QByteArray cell;
    bool first = true;
    const int columns = RecordFields::names().size();
    // Called once per stored row. It returns false once a flushed write came up short.
    const auto each = [&](const StoredRowReader::Row &row) {
        if (format == Format::Json) {
            stored.clear();
            for (int i = 0; i < columns; ++i) {
                stored << row.value(i).toVariant();
            }
            chunk += rowOf(format, rows, stored, first);
        } else {
            appendCsvRow(chunk, rows, row, columns, cell);
        }
        first = false;
        // With rows of about 200 bytes, a flush happens after the 328th row, when the chunk first
        // reaches 65,600 bytes.
        if (chunk.size() >= kChunkBytes) {
            written = out.write(chunk) == chunk.size();
            chunk.clear();
        }
        return written;
    };
    const bool read = store.forEachRow(filter, RecordFields::names(), each);
    chunk += tail(format);
    // The last chunk, holding the rows not yet flushed plus the tail, is written only if the query
    // and every earlier flush succeeded.
    return read && written && out.write(chunk) == chunk.size();
}

bool RecordExporter::exportTo(const QString &path, Format format, const ResultStore &store,
                              const RecordFilter &filter)
{
    ReplacingFile file(path);
    // Short-circuit order: nothing is written if the file did not open, and the file is committed
    // only after write() returned true.
    return file.open() && write(file.device(), format, store, filter) && file.commit();
}
