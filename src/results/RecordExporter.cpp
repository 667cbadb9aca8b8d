#include "RecordExporter.h"

#include "RecordSchema.h"
#include "fun/ReplacingFile.h"

#include <QJsonDocument>

namespace {

QByteArray csvField(const QString &cell)
{
    QByteArray text = cell.toUtf8();
    if (text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r')) {
        text.replace("\"", "\"\"");
        text = '"' + text + '"';
    }
    return text;
}

QByteArray csvRow(const QStringList &cells)
{
    QByteArrayList fields;
    for (const QString &cell : cells) {
        fields << csvField(cell);
    }
    return fields.join(',') + "\r\n";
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
    if (format != Format::Json) {
        return csvRow(RecordSchema::csvCells(record));
    }
    return (first ? "\n" : ",\n") +
           QJsonDocument(RecordSchema::toJson(record)).toJson(QJsonDocument::Compact);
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

bool RecordExporter::exportTo(const QString &path, Format format,
                              const QVector<ResultRecord> &records)
{
    return ReplacingFile::write(path, allAtOnce(format, records));
}
