#include "RecordSchema.h"

#include "RecordFields.h"
#include "rf_test/RxPercent.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QVector>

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
        {QStringLiteral("rx_percent"), Form::Percent},
        {QStringLiteral("parameters"), Form::Object},
    };
    return forms.value(column, Form::Plain);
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

// The column's form, by column index.
const QVector<Form> &forms()
{
    static const QVector<Form> list = [] {
        QVector<Form> l;
        for (const QString &column : RecordFields::names()) {
            l << formOf(column);
        }
        return l;
    }();
    return list;
}

const QString &parametersColumn()
{
    static const QString name = QStringLiteral("parameters");
    return name;
}

// Serialised JSON keeps its keys sorted: the stored columns before and after the parameters.
bool sortsBeforeParameters(const QString &column)
{
    return column < parametersColumn();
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
    return QJsonDocument::fromJson(Rows().json(RecordFields::values(record))).object();
}

QStringList RecordSchema::csvCells(const ResultRecord &record)
{
    return Rows().csvCells(RecordFields::values(record));
}

QString RecordSchema::Rows::timeText(const QVariant &stored)
{
    const QDateTime time = RecordFields::timeFromText(stored.toString());
    if (!time.isValid()) {
        return {};
    }
    return offsets.local(time).toString(Qt::ISODateWithMs);
}

QJsonValue RecordSchema::Rows::value(int column, const QVariant &stored)
{
    if (stored.isNull()) {
        return QJsonValue::Null;
    }
    switch (forms()[column]) {
    case Form::Time: {
        const QString text = timeText(stored);
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    }
    case Form::Family:
        return familyName(RunResult::Family(stored.toInt()));
    case Form::Outcome:
        return outcomeName(RunResult::Outcome(stored.toInt()));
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

QByteArray RecordSchema::Rows::json(const QVariantList &stored)
{
    const QStringList &columns = RecordFields::names();
    QJsonObject before;
    QJsonObject after{{QString::fromLatin1(kSchemaVersion), VERSION}};
    int parameters = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (forms()[i] == Form::Object) {
            parameters = i;
        } else {
            (sortsBeforeParameters(columns[i]) ? before : after)
                .insert(columns[i], value(i, stored[i]));
        }
    }
    // The stored text is already the compact JSON of the object: spliced in between.
    QByteArray text = QJsonDocument(before).toJson(QJsonDocument::Compact);
    text.chop(1);
    if (!before.isEmpty()) {
        text += ',';
    }
    const QByteArray object = stored[parameters].isNull() ? QByteArray("null")
                              : stored[parameters].toString().isEmpty()
                                  ? QByteArray("{}")
                                  : stored[parameters].toString().toUtf8();
    text += '"' + parametersColumn().toLatin1() + "\":" + object;
    const QByteArray rest = QJsonDocument(after).toJson(QJsonDocument::Compact);
    return text + (after.isEmpty() ? QByteArray("}") : ',' + rest.mid(1));
}

QStringList RecordSchema::Rows::csvCells(const QVariantList &stored)
{
    QStringList cells{QString::number(VERSION)};
    for (int i = 0; i < stored.size(); ++i) {
        if (forms()[i] == Form::Object && !stored[i].isNull()) {
            const QString object = stored[i].toString();
            cells << (object.isEmpty() ? QStringLiteral("{}") : object);
        } else {
            cells << csvCell(value(i, stored[i]));
        }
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
