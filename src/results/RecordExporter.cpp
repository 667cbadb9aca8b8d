#include "RecordExporter.h"

#include "RecordFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QByteArray csvField(const QVariant &value)
{
    if (value.isNull()) {
        return {};
    }
    QByteArray text = value.toString().toUtf8();
    if (text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r')) {
        text.replace("\"", "\"\"");
        text = '"' + text + '"';
    }
    return text;
}

QByteArray csvRow(const QVariantList &values)
{
    QByteArrayList fields;
    for (const QVariant &v : values) {
        fields << csvField(v);
    }
    return fields.join(',') + "\r\n";
}

} // namespace

QByteArray RecordExporter::toCsv(const QVector<ResultRecord> &records)
{
    QVariantList header;
    for (const QString &name : RecordFields::names()) {
        header << name;
    }
    QByteArray out = csvRow(header);
    for (const ResultRecord &r : records) {
        out += csvRow(RecordFields::values(r));
    }
    return out;
}

QByteArray RecordExporter::toJson(const QVector<ResultRecord> &records)
{
    const QStringList &names = RecordFields::names();
    const int parameters = names.indexOf(QStringLiteral("parameters"));
    QJsonArray array;
    for (const ResultRecord &r : records) {
        const QVariantList values = RecordFields::values(r);
        QJsonObject object;
        for (int i = 0; i < names.size(); ++i) {
            object.insert(names[i], i == parameters
                                        ? QJsonValue(QJsonObject::fromVariantMap(r.run.parameters))
                                        : QJsonValue::fromVariant(values[i]));
        }
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool RecordExporter::exportTo(const QString &path, Format format,
                              const QVector<ResultRecord> &records)
{
    QByteArray bytes;
    switch (format) {
    case Format::Csv:
        bytes = toCsv(records);
        break;
    case Format::CsvForSpreadsheets:
        bytes = QByteArrayLiteral("\xEF\xBB\xBF") + toCsv(records);
        break;
    case Format::Json:
        bytes = toJson(records);
        break;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
