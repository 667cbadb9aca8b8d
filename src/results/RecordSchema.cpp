#include "RecordSchema.h"

#include "RecordFields.h"
#include "rf_test/RxPercent.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocale>

namespace {

constexpr char kSchemaVersion[] = "schema_version";

// A stored column whose value the schema writes differently from the database.
enum class Form
{
    Plain,
    Time,
    Family,
    Outcome,
    Boolean,
    Percent,
    Object,
};

Form formOf(const QString &column)
{
    static const QHash<QString, Form> forms = {
        {QStringLiteral("start_time"), Form::Time},
        {QStringLiteral("end_time"), Form::Time},
        {QStringLiteral("family"), Form::Family},
        {QStringLiteral("outcome"), Form::Outcome},
        {QStringLiteral("tx_end_report"), Form::Boolean},
        {QStringLiteral("retest"), Form::Boolean},
        {QStringLiteral("rx_percent"), Form::Percent},
        {QStringLiteral("parameters"), Form::Object},
    };
    return forms.value(column, Form::Plain);
}

QJsonValue schemaValue(Form form, const QVariant &stored)
{
    if (stored.isNull()) {
        return QJsonValue::Null;
    }
    switch (form) {
    case Form::Time: {
        const QDateTime time = RecordFields::timeFromText(stored.toString());
        return time.isValid() ? QJsonValue(RecordSchema::timeText(time)) : QJsonValue::Null;
    }
    case Form::Family:
        return RecordSchema::familyName(RunResult::Family(stored.toInt()));
    case Form::Outcome:
        return RecordSchema::outcomeName(RunResult::Outcome(stored.toInt()));
    case Form::Boolean:
        return stored.toInt() != 0;
    case Form::Percent:
        return RxPercent::rounded(stored.toDouble());
    case Form::Object:
        return QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    case Form::Plain:
        break;
    }
    return QJsonValue::fromVariant(stored);
}

QString csvCell(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = qint64(number);
        return double(whole) == number
                   ? QString::number(whole)
                   : QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

} // namespace

const QStringList &RecordSchema::names()
{
    static const QStringList list =
        QStringList{QString::fromLatin1(kSchemaVersion)} + RecordFields::names();
    return list;
}

QJsonObject RecordSchema::toJson(const ResultRecord &record)
{
    const QStringList &columns = RecordFields::names();
    const QVariantList stored = RecordFields::values(record);
    QJsonObject object{{QString::fromLatin1(kSchemaVersion), VERSION}};
    for (int i = 0; i < columns.size(); ++i) {
        object.insert(columns[i], schemaValue(formOf(columns[i]), stored[i]));
    }
    return object;
}

QStringList RecordSchema::csvCells(const ResultRecord &record)
{
    const QJsonObject object = toJson(record);
    QStringList cells;
    for (const QString &name : names()) {
        cells << csvCell(object.value(name));
    }
    return cells;
}

QString RecordSchema::timeText(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.toLocalTime().offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString RecordSchema::familyName(RunResult::Family family)
{
    return family == RunResult::Family::Rf24g ? QStringLiteral("2.4g")
                                              : QStringLiteral("bluetooth");
}

QString RecordSchema::outcomeName(RunResult::Outcome outcome)
{
    switch (outcome) {
    case RunResult::Outcome::Completed:
        return QStringLiteral("completed");
    case RunResult::Outcome::Stopped:
        return QStringLiteral("stopped");
    case RunResult::Outcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}
