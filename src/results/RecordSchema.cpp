/*
 * Turns stored result rows into the record schema's JSON object and CSV cells. Each stored column
 * has a form, looked up by column index, that decides how its value is written: times become local
 * ISO text, enum codes become names, flags become booleans, rx_percent is rounded, and parameters
 * stay JSON text. Rows converts one row at a time and holds a LocalOffsets for the time
 * conversion. toJson() and csvCells() run a new Rows over one record's values, so a single record
 * and a batch give the same text. Rows::appendCsvCell writes the common forms by hand from a
 * StoredRowReader value and hands the rest to value().
 */
#include "RecordSchema.h"

#include "RecordFields.h"
#include "rf_test/RxPercent.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QVector>

#include <algorithm>
#include <cstdlib>

namespace {

// Heads the field list and the CSV cells; in each output its value is VERSION.
constexpr char kSchemaVersion[] = "schema_version";

// A stored column whose value the schema writes differently from the database.
enum class Form
{
    Plain,
    Time,
    Family,
    Outcome,
    BoardState,
    Boolean,
    Percent,
    Object,
};

// Any column not listed, an unknown name included, is Plain and is written as its variant maps to
// JSON.
Form formOf(const QString &column)
{
    static const QHash<QString, Form> forms = {
        {QStringLiteral("start_time"), Form::Time},
        {QStringLiteral("end_time"), Form::Time},
        {QStringLiteral("family"), Form::Family},
        {QStringLiteral("outcome"), Form::Outcome},
        {QStringLiteral("board_state"), Form::BoardState},
        {QStringLiteral("tx_end_report"), Form::Boolean},
        {QStringLiteral("retest"), Form::Boolean},
        {QStringLiteral("rx_percent"), Form::Percent},
        {QStringLiteral("parameters"), Form::Object},
    };
    return forms.value(column, Form::Plain);
}

// JSON's number as text: whole numbers without a fraction, others in the shortest form that
// reads back as the same number.
void appendNumber(QByteArray &out, double number)
{
    // Example: 3.0 converts to whole 3, which reads back as 3.0, so "3" is written; 2.5 gives
    // whole 2, which differs, so "2.5" is written.
    const qint64 whole = qint64(number);
    out += double(whole) == number
               ? QByteArray::number(whole)
               : QByteArray::number(number, 'f', QLocale::FloatingPointShortest);
}

void appendText(QByteArray &out, std::string_view text)
{
    // Appends the bytes unchanged, without quoting or escaping.
    out.append(text.data(), int(text.size()));
}

void appendCsvCell(QByteArray &out, const QJsonValue &value)
{
    // Null, undefined and array values reach the default case and leave the cell empty.
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        out += value.toString().toUtf8();
        break;
    case QJsonValue::Object:
        out += QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        break;
    default:
        break;
    }
}

// A value as the store's columns hold it; text kept in buffer.
StoredRowReader::Value storedValue(const QVariant &v, QByteArray &buffer)
{
    StoredRowReader::Value value;
    if (v.isNull()) {
        // A null variant gives a default-constructed Value.
        return value;
    }
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        value.type = StoredRowReader::Value::Type::Integer;
        value.integer = v.toLongLong();
        break;
    case QMetaType::Double:
        value.type = StoredRowReader::Value::Type::Real;
        value.real = v.toDouble();
        break;
    default:
        // Anything else (a flag among them) is written as its variant would be.
        buffer = v.toString().toUtf8();
        value.type = StoredRowReader::Value::Type::Text;
        // The view points into buffer, so it stays valid only until buffer is next assigned;
        // csvCells uses each value before converting the next.
        value.text = std::string_view(buffer.constData(), size_t(buffer.size()));
        break;
    }
    return value;
}

const char *familyKey(RunResult::Family family)
{
    // Every family other than Rf24g is named "bluetooth", integers outside the enum included.
    return family == RunResult::Family::Rf24g ? "2.4g" : "bluetooth";
}

const char *outcomeKey(RunResult::Outcome outcome)
{
    // Failed and any integer outside the enum fall through to "failed"; boardStateKey treats
    // Unreachable the same way.
    switch (outcome) {
    case RunResult::Outcome::Completed:
        return "completed";
    case RunResult::Outcome::Stopped:
        return "stopped";
    case RunResult::Outcome::Failed:
        break;
    }
    return "failed";
}

const char *boardStateKey(RunResult::BoardState state)
{
    switch (state) {
    case RunResult::BoardState::Idle:
        return "idle";
    case RunResult::BoardState::Working:
        return "working";
    case RunResult::BoardState::Unreachable:
        break;
    }
    return "unreachable";
}

// The column's form, by column index.
const QVector<Form> &forms()
{
    // Built once on first use from RecordFields::names(), so entry i is the form of stored column
    // i; value() and appendCsvCell() index it by column and expect 0 <= column < names().size().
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
    // QString's < compares UTF-16 code units, which is the key order QJsonObject writes, so before
    // and after each hold the keys on their side of "parameters".
    return column < parametersColumn();
}

// The date (proleptic Gregorian) of a day counted from 1970-01-01.
void civilFromDays(qint64 days, int &y, int &m, int &d)
{
    // Shifts the count so that years start on 1 March, leaving the leap day at the end of a year,
    // then splits it into 400-year eras of 146097 days, a year within the era, a day within that
    // year and a month counted from March. Example: days 0 becomes 719468, era 4, day of era
    // 135080, year of era 369, day of year 306, mp 10, so d = 1, m = 1 and y = 369 + 1600 + 1 =
    // 1970.
    days += 719468;
    // Rounds the division toward minus infinity for counts before the shifted epoch.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = int(days - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yoe + era * 400) + (m <= 2);
}

void putDigits(char *out, int value, int count)
{
    // Writes the last count digits of value from right to left, zero-padded; value 7 with count 2
    // gives "07".
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

// What QDateTime writes (Qt::ISODateWithMs) for the time ms at offset_s east of UTC.
void appendIsoText(QByteArray &out, qint64 ms, int offset_s)
{
    // The local fields are found by shifting ms by the offset and reading the sum as if it were
    // UTC.
    const qint64 local = ms + qint64(offset_s) * 1000;
    const qint64 day_ms = 86400000;
    // Floor division: local -1 gives days -1 and in_day 86399999, that is 1969-12-31 23:59:59.999,
    // where a plain / would give day 0.
    const qint64 days = local / day_ms - (local % day_ms < 0 ? 1 : 0);
    int in_day = int(local - days * day_ms);
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    // A template of 29 characters whose separators stay in place; each putDigits call overwrites
    // one field at its fixed position.
    char text[] = "0000-00-00T00:00:00.000+00:00";
    putDigits(text, y, 4);
    putDigits(text + 5, m, 2);
    putDigits(text + 8, d, 2);
    putDigits(text + 20, in_day % 1000, 3);
    in_day /= 1000;
    putDigits(text + 17, in_day % 60, 2);
    putDigits(text + 14, in_day / 60 % 60, 2);
    putDigits(text + 11, in_day / 3600, 2);
    text[23] = offset_s < 0 ? '-' : '+';
    // Offsets are written in whole minutes: -19800 s gives '-', 330 minutes and "05:30".
    const int offset_min = std::abs(offset_s) / 60;
    putDigits(text + 24, offset_min / 60, 2);
    putDigits(text + 27, offset_min % 60, 2);
    out.append(text, int(sizeof text) - 1);
}

} // namespace

const QStringList &RecordSchema::names()
{
    // Built once: schema_version first, then every stored column, in the order csvCells() writes
    // its cells.
    static const QStringList list =
        QStringList{QString::fromLatin1(kSchemaVersion)} + RecordFields::names();
    return list;
}

QJsonObject RecordSchema::toJson(const ResultRecord &record)
{
    // Goes through the text Rows::json() writes and parses it back, so the object matches a batch
    // export.
    return QJsonDocument::fromJson(Rows().json(RecordFields::values(record))).object();
}

QStringList RecordSchema::csvCells(const ResultRecord &record)
{
    return Rows().csvCells(RecordFields::values(record));
}

bool RecordSchema::Rows::appendTime(std::string_view stored, QByteArray &out)
{
    // The stored form is converted by hand: QDateTime's parsing and writing cost more than the
    // rest of a record. UTC stays as it is stored ("Z").
    qint64 ms = 0;
    // Fast path: when timeMs reads the stored text, the station's offset at that instant, taken
    // from offsets, decides the form.
    if (RecordFields::timeMs(stored, ms)) {
        const int offset = offsets.atMs(ms);
        if (offset == 0) {
            appendText(out, stored);
            return true;
        }
        // appendIsoText writes only whole-minute offsets; other offsets, and text that timeMs
        // cannot read, go through QDateTime.
        if (offset % 60 == 0) {
            appendIsoText(out, ms, offset);
            return true;
        }
    }
    const QDateTime time =
        RecordFields::timeFromText(QString::fromUtf8(stored.data(), int(stored.size())));
    // Text that neither path reads gives false and leaves out untouched; value() turns that into
    // null and appendCsvCell into an empty cell.
    if (!time.isValid()) {
        return false;
    }
    out += offsets.local(time).toString(Qt::ISODateWithMs).toLatin1();
    return true;
}

QJsonValue RecordSchema::Rows::value(int column, const QVariant &stored)
{
    if (stored.isNull()) {
        return QJsonValue::Null;
    }
    // forms() is indexed by column, so stored must hold the value of that same column.
    switch (forms()[column]) {
    case Form::Time: {
        const QByteArray stored_text = stored.toString().toUtf8();
        QByteArray text;
        return appendTime(std::string_view(stored_text.constData(), size_t(stored_text.size())),
                          text)
                   ? QJsonValue(QString::fromLatin1(text))
                   : QJsonValue(QJsonValue::Null);
    }
    case Form::Family:
        return familyName(RunResult::Family(stored.toInt()));
    case Form::Outcome:
        return outcomeName(RunResult::Outcome(stored.toInt()));
    case Form::BoardState:
        return boardStateName(RunResult::BoardState(stored.toInt()));
    case Form::Boolean:
        // Any nonzero integer is true.
        return stored.toInt() != 0;
    case Form::Percent:
        return RxPercent::rounded(stored.toDouble());
    case Form::Object:
        // Text that does not parse as a JSON object gives an empty object.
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
    // "schema_version" sorts after "parameters", so it starts among the later keys.
    QJsonObject after{{QString::fromLatin1(kSchemaVersion), VERSION}};
    int parameters = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (forms()[i] == Form::Object) {
            // The parameters column stays out of both objects and is spliced in as text below;
            // stored needs one value for each RecordFields::names() entry, that column included.
            parameters = i;
        } else {
            (sortsBeforeParameters(columns[i]) ? before : after)
                .insert(columns[i], value(i, stored[i]));
        }
    }
    // The stored text is already the compact JSON of the object: spliced in between.
    QByteArray text = QJsonDocument(before).toJson(QJsonDocument::Compact);
    // Drops the closing brace so that more members can follow: before {"a":1} becomes {"a":1 and,
    // after the comma, takes "parameters" and the rest.
    text.chop(1);
    if (!before.isEmpty()) {
        text += ',';
    }
    // Null stays JSON null and empty text becomes {}; any other text is copied unchanged without
    // being parsed.
    const QByteArray object = stored[parameters].isNull() ? QByteArray("null")
                              : stored[parameters].toString().isEmpty()
                                  ? QByteArray("{}")
                                  : stored[parameters].toString().toUtf8();
    text += '"' + parametersColumn().toLatin1() + "\":" + object;
    const QByteArray rest = QJsonDocument(after).toJson(QJsonDocument::Compact);
    // mid(1) drops the opening brace of the later keys, and their closing brace ends the whole
    // object, e.g. {"a":1,"parameters":{},"schema_version":2}.
    return text + (after.isEmpty() ? QByteArray("}") : ',' + rest.mid(1));
}

QStringList RecordSchema::Rows::csvCells(const QVariantList &stored)
{
    // The first cell is the version, matching names(); buffer and cell are reused for every
    // column, and each cell is turned into a QString before the next value overwrites buffer.
    QStringList cells{QString::number(VERSION)};
    cells.reserve(stored.size() + 1);
    QByteArray buffer;
    QByteArray cell;
    for (int i = 0; i < stored.size(); ++i) {
        cell.clear();
        appendCsvCell(i, storedValue(stored[i], buffer), cell);
        cells << QString::fromUtf8(cell);
    }
    return cells;
}

void RecordSchema::Rows::appendCsvCell(int column, const StoredRowReader::Value &stored,
                                       QByteArray &out)
{
    using Type = StoredRowReader::Value::Type;
    const Form form = forms()[column];
    // The forms of the values the store writes, by hand; anything else as its JSON value.
    if (stored.type == Type::Null) {
        return;
    }
    // Empty object text is written as {}, as json() does.
    if (stored.type == Type::Text && (form == Form::Plain || form == Form::Object)) {
        appendText(out, form == Form::Object && stored.text.empty() ? "{}" : stored.text);
    } else if (stored.type == Type::Text && form == Form::Time) {
        // A time that cannot be read leaves the cell empty, because appendTime writes only on
        // success.
        appendTime(stored.text, out);
    } else if (stored.type == Type::Integer && form == Form::Plain) {
        out += QByteArray::number(stored.integer);
    } else if (stored.type == Type::Integer && form == Form::Family) {
        out += familyKey(RunResult::Family(stored.integer));
    } else if (stored.type == Type::Integer && form == Form::Outcome) {
        out += outcomeKey(RunResult::Outcome(stored.integer));
    } else if (stored.type == Type::Integer && form == Form::BoardState) {
        out += boardStateKey(RunResult::BoardState(stored.integer));
    } else if (stored.type == Type::Integer && form == Form::Boolean) {
        out += stored.integer != 0 ? "true" : "false";
    } else if (stored.type == Type::Real && form == Form::Percent) {
        appendNumber(out, RxPercent::rounded(stored.real));
    } else {
        ::appendCsvCell(out, value(column, stored.toVariant()));
    }
}

QString RecordSchema::timeText(const QDateTime &time)
{
    // Uses the local UTC offset that applies at that instant, not the current one.
    return time.toOffsetFromUtc(time.toLocalTime().offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString RecordSchema::familyName(RunResult::Family family)
{
    return QString::fromLatin1(familyKey(family));
}

QString RecordSchema::outcomeName(RunResult::Outcome outcome)
{
    return QString::fromLatin1(outcomeKey(outcome));
}

QString RecordSchema::boardStateName(RunResult::BoardState state)
{
    return QString::fromLatin1(boardStateKey(state));
}
