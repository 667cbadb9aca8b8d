/*
 * Keeps the one ordered column list behind the stored record. From it come the SQL that creates,
 * upgrades and inserts into the results table, and the conversion of a ResultRecord to and from a
 * QVariantList in that order. values() and fromValues() walk the columns by position, so a new
 * column must go into kColumns and into both functions at the same place. Times are UTC ISO text,
 * and timeFromText() reads the exact stored shape by hand, falling back to Qt's parser only for
 * other text. measuredValue() picks the single number a chart plots for a record.
 */
#include "RecordFields.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// A column name and its SQL type with constraints, used as given in CREATE TABLE and ALTER TABLE.
struct Column
{
    const char *name;
    const char *type;
};

// This order is the table's column order and the order of names(), values(), fromValues() and the
// insert's placeholders. Columns after board_state carry defaults, so ADD COLUMN can upgrade a
// table that already holds rows.
const Column kColumns[] = {
    {"record_id", "TEXT PRIMARY KEY"},
    {"station", "TEXT NOT NULL"},
    {"start_time", "TEXT NOT NULL"},
    {"end_time", "TEXT NOT NULL"},
    {"device_path", "TEXT NOT NULL"},
    {"device_version", "TEXT NOT NULL"},
    {"mac", "TEXT NOT NULL"},
    {"paired_mac", "TEXT NOT NULL"},
    {"family", "INTEGER NOT NULL"},
    {"mode", "INTEGER NOT NULL"},
    {"mode_name", "TEXT NOT NULL"},
    {"channel", "INTEGER"},
    {"frequency_mhz", "INTEGER"},
    {"parameters", "TEXT NOT NULL"},
    {"rx_count", "INTEGER"},
    {"rssi_dbm", "INTEGER"},
    {"rx_target", "INTEGER"},
    {"rx_percent", "DOUBLE PRECISION"},
    {"tx_packets", "INTEGER"},
    {"tx_end_report", "INTEGER"},
    {"outcome", "INTEGER NOT NULL"},
    {"failed_step", "TEXT NOT NULL"},
    {"reason", "TEXT NOT NULL"},
    {"verdict", "TEXT NOT NULL"},
    {"verdict_limit", "TEXT NOT NULL"},
    {"verdict_detail", "TEXT NOT NULL"},
    {"board_state", "INTEGER NOT NULL DEFAULT 0"},
    // The station context; the defaults fill records stored before it existed.
    {"operator_id", "TEXT NOT NULL DEFAULT ''"},
    {"product", "TEXT NOT NULL DEFAULT ''"},
    {"work_order", "TEXT NOT NULL DEFAULT ''"},
    {"serial", "TEXT NOT NULL DEFAULT ''"},
    {"profile", "TEXT NOT NULL DEFAULT ''"},
    {"limits_hash", "TEXT NOT NULL DEFAULT ''"},
    {"tool_version", "TEXT NOT NULL DEFAULT ''"},
    {"retest", "INTEGER NOT NULL DEFAULT 0"},
};

template <typename T> QVariant optional(const std::optional<T> &v)
{
    // An empty optional becomes a null QVariant, stored as SQL NULL.
    return v ? QVariant::fromValue(*v) : QVariant();
}

QVariant optionalBool(const std::optional<bool> &v)
{
    // A bool is stored as the integer 1 or 0 to suit its INTEGER column, and an empty one as NULL.
    return v ? QVariant(*v ? 1 : 0) : QVariant();
}

// A null QString would be bound as SQL NULL; text columns hold the empty text instead.
QVariant text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d)
{
    // The year is shifted to start in March, so a leap day falls at the end of the shifted year.
    y -= m <= 2;
    // Rounds toward minus infinity for years before 0, so each 400-year era of 146097 days starts
    // on a multiple of 400.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    // Day of the shifted year: 1 March gives 0, 1 January gives (153*10+2)/5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 134685+92-3+306 = 135080, and
    // 4*146097+135080-719468 = 0.
    return era * 146097 + doe - 719468;
}

// The number in the digits of text from..from+count; -1 when one is not a digit.
int digits(std::string_view text, int from, int count)
{
    int value = 0;
    // The caller passes at most 4 digits, so value cannot overflow.
    for (int i = from; i < from + count; ++i) {
        const char c = text[size_t(i)];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> toInt(const QVariant &v)
{
    // A null value becomes an empty optional rather than 0.
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

} // namespace

const QStringList &RecordFields::names()
{
    // Built once on first use; C++ makes this static's initialisation safe across threads.
    static const QStringList list = [] {
        QStringList l;
        for (const Column &c : kColumns) {
            l << QString::fromLatin1(c.name);
        }
        return l;
    }();
    return list;
}

QString RecordFields::columnsSql(const QString &last)
{
    QStringList parts;
    for (const Column &c : kColumns) {
        parts << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
        // Stops after the column named last; an empty or unknown name lists every column. last =
        // "board_state" gives the first 27.
        if (last == QLatin1String(c.name)) {
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

QString RecordFields::columnType(const QString &name)
{
    for (const Column &c : kColumns) {
        if (name == QLatin1String(c.name)) {
            return QLatin1String(c.type);
        }
    }
    // An unknown name gives a null string.
    return QString();
}

QStringList RecordFields::namesThrough(const QString &last)
{
    const int end = names().indexOf(last);
    // An unknown last gives every name, as columnsSql() does; mid(0, end + 1) keeps last itself.
    return end < 0 ? names() : QStringList(names().mid(0, end + 1));
}

QStringList RecordFields::addedColumnsSql(const QString &after, bool if_not_exists)
{
    QStringList statements;
    bool added = false;
    for (const Column &c : kColumns) {
        if (added) {
            statements << QStringLiteral("ALTER TABLE results ADD COLUMN %1%2 %3")
                              .arg(if_not_exists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                                   QLatin1String(c.name), QLatin1String(c.type));
        }
        // added turns true only after the named column has been passed, so only later columns get
        // a statement. After "board_state" this gives 8, operator_id through retest; an unknown
        // name or the final column gives none.
        added = added || after == QLatin1String(c.name);
    }
    return statements;
}

QString RecordFields::createTableSql(const QString &last)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS results (%1)").arg(columnsSql(last));
}

QString RecordFields::insertSql()
{
    QStringList marks;
    // One placeholder per column, so values() must give exactly names().size() values in names()
    // order.
    for (int i = 0; i < names().size(); ++i) {
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO results (%1) VALUES (%2) ON CONFLICT (record_id) DO NOTHING")
        .arg(names().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString RecordFields::timeText(const QDateTime &time)
{
    // Converting to UTC first makes ISODateWithMs end in Z, the shape that timeMs() reads back.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime RecordFields::timeFromText(const QString &text)
{
    // The stored form is read by hand: QDateTime's parser costs more than the rest of a record.
    qint64 ms = 0;
    // Characters outside Latin-1 become '?', so such text fails the shape check and goes to Qt's
    // parser.
    const QByteArray latin1 = text.toLatin1();
    return timeMs(std::string_view(latin1.constData(), size_t(latin1.size())), ms)
               ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
               : QDateTime::fromString(text, Qt::ISODateWithMs);
}

bool RecordFields::timeMs(std::string_view text, qint64 &ms)
{
    static const char kShape[] = "0000-00-00T00:00:00.000Z";
    // sizeof counts the terminator, hence the minus 1: the stored form is 24 characters.
    if (text.size() != sizeof kShape - 1) {
        return false;
    }
    for (size_t i = 0; kShape[i] != 0; ++i) {
        // A '0' in the shape marks a digit position, which digits() checks below; every other
        // character must match exactly.
        if (kShape[i] != '0' && text[i] != kShape[i]) {
            return false;
        }
    }
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    const int milli = digits(text, 20, 3);
    // Any non-digit, a year out of range, an impossible date or an hour, minute or second out of
    // range makes it fail, and timeFromText() then uses the fallback parser.
    if (std::min({y, mo, d, h, mi, s, milli}) < 0 || y < 1000 || y > 9998 ||
        !QDate::isValid(y, mo, d) || h > 23 || mi > 59 || s > 59) {
        return false;
    }
    // 1970-01-02T00:00:01.500Z: one day, so ((1*24*60*60)+1)*1000+500 = 86401500.
    ms = (((daysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60 + s) * 1000 + milli;
    return true;
}

QVariantList RecordFields::values(const ResultRecord &record)
{
    const RunResult &r = record.run;
    // Parameters are stored as compact JSON object text.
    const QByteArray parameters =
        QJsonDocument(QJsonObject::fromVariantMap(r.parameters)).toJson(QJsonDocument::Compact);
    // The order here must match kColumns position by position. The verdict is stored as its kind's
    // name, and the retest flag as 1 or 0.
    return {text(r.record_id),
            text(record.station),
            timeText(r.start_time),
            timeText(r.end_time),
            text(r.device_path),
            text(r.device_version),
            text(r.mac),
            text(r.paired_mac),
            int(r.family),
            r.mode,
            text(r.mode_name),
            optional(r.channel),
            optional(r.frequency_mhz),
            QString::fromUtf8(parameters),
            optional(r.rx_count),
            optional(r.rssi_dbm),
            optional(r.rx_target),
            optional(r.rx_percent),
            optional(r.tx_packets),
            optionalBool(r.tx_end_report),
            int(r.outcome),
            text(r.failed_step),
            text(r.reason),
            Verdict::kindName(record.verdict.kind),
            text(record.verdict.failed_limit),
            text(record.verdict.detail),
            int(r.board_state),
            text(record.operator_id),
            text(record.product),
            text(record.work_order),
            text(record.serial),
            text(record.profile),
            text(record.limits_hash),
            text(record.tool_version),
            record.retest ? 1 : 0};
}

const QVariantList &RecordFields::nullValues()
{
    // Built once; RecordQuery copies this list and fills in only the columns it reads.
    static const QVariantList nulls = [] {
        QVariantList v;
        for (int i = 0; i < names().size(); ++i) {
            v << QVariant();
        }
        return v;
    }();
    return nulls;
}

ResultRecord RecordFields::fromValues(const QVariantList &v)
{
    ResultRecord record;
    // A list of the wrong length gives a default record instead of reading past the end.
    if (v.size() != names().size()) {
        return record;
    }
    RunResult &r = record.run;
    int i = 0;
    r.record_id = v[i++].toString();
    record.station = v[i++].toString();
    for (QDateTime *time : {&r.start_time, &r.end_time}) {
        // A null time leaves the default, invalid QDateTime.
        if (!v[i].isNull()) {
            *time = timeFromText(v[i].toString());
        }
        ++i;
    }
    r.device_path = v[i++].toString();
    r.device_version = v[i++].toString();
    r.mac = v[i++].toString();
    r.paired_mac = v[i++].toString();
    r.family = RunResult::Family(v[i++].toInt());
    r.mode = v[i++].toInt();
    r.mode_name = v[i++].toString();
    r.channel = toInt(v[i++]);
    r.frequency_mhz = toInt(v[i++]);
    if (!v[i].isNull()) {
        // Invalid JSON yields an empty object, so the parameters end up empty, as they do for
        // NULL.
        r.parameters = QJsonDocument::fromJson(v[i].toString().toUtf8()).object().toVariantMap();
    }
    ++i;
    r.rx_count = toInt(v[i++]);
    r.rssi_dbm = toInt(v[i++]);
    r.rx_target = toInt(v[i++]);
    r.rx_percent = v[i].isNull() ? std::nullopt : std::optional<double>(v[i].toDouble());
    ++i;
    r.tx_packets = toInt(v[i++]);
    const auto end_report = toInt(v[i++]);
    // A stored 0/1 turns back into a bool, and NULL back into an empty optional.
    r.tx_end_report = end_report ? std::optional<bool>(*end_report != 0) : std::nullopt;
    r.outcome = RunResult::Outcome(v[i++].toInt());
    r.failed_step = v[i++].toString();
    r.reason = v[i++].toString();
    record.verdict.kind =
        Verdict::kindFromName(v[i++].toString()).value_or(Verdict::Kind::NoLimits);
    record.verdict.failed_limit = v[i++].toString();
    record.verdict.detail = v[i++].toString();
    r.board_state = RunResult::BoardState(v[i++].toInt());
    record.operator_id = v[i++].toString();
    record.product = v[i++].toString();
    record.work_order = v[i++].toString();
    record.serial = v[i++].toString();
    record.profile = v[i++].toString();
    record.limits_hash = v[i++].toString();
    record.tool_version = v[i++].toString();
    record.retest = v[i++].toInt() != 0;
    return record;
}

std::optional<double> RecordFields::measuredValue(const RunResult &run)
{
    return measuredValue(run.family, run.mode, run.rx_count, run.rx_percent);
}

std::optional<double> RecordFields::measuredValue(RunResult::Family family, int mode,
                                                  std::optional<int> rx_count,
                                                  std::optional<double> rx_percent)
{
    // A Bluetooth record counts only in mode 1 and only with a receive count.
    if (family == RunResult::Family::Bluetooth && mode == 1 && rx_count) {
        return double(*rx_count);
    }
    if (family == RunResult::Family::Rf24g && mode == 3) {
        // A 2.4G record in mode 3 gives its percentage, which may itself be empty.
        return rx_percent;
    }
    return std::nullopt;
}
