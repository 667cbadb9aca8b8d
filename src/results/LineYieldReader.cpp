/*
 * Reads the line view's figures on a named connection of its own. ensureOpen connects through
 * LineDatabase and makes the session read only. readHours and readFailing each fill part of a
 * LineYield, and read chains them, retries once after a dropped connection and emits done.
 * Connection failures come back through the error string and query failures through yield.error,
 * which is how read tells them apart.
 */
#include "LineYieldReader.h"

#include "LineDatabase.h"
#include "LineSchema.h"
#include "RecordFields.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// A fresh UUID in the name keeps each reader's connection apart in QSqlDatabase's registry.
LineYieldReader::LineYieldReader(const LineDbConfig &config, QObject *parent)
    : QObject(parent), config(config),
      connection(QStringLiteral("rf_line_view_") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Lets LineYield travel through queued connections of done.
    qRegisterMetaType<LineYield>();
}

LineYieldReader::~LineYieldReader()
{
    // Passing false to database() fetches the connection without opening it, so it can be closed
    // before removal.
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool LineYieldReader::ensureOpen(QString &error)
{
    // An open connection is reused; anything else connects anew.
    if (QSqlDatabase::contains(connection) && QSqlDatabase::database(connection, false).isOpen()) {
        return true;
    }
    if (!LineDatabase::connect(config, connection, error)) {
        return false;
    }
    QSqlQuery read_only(QSqlDatabase::database(connection, false));
    // Applies to every later transaction of this session, so no query of the reader can write.
    if (!read_only.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) {
        error = read_only.lastError().text();
        return false;
    }
    return true;
}

void LineYieldReader::read()
{
    LineYield yield;
    yield.read_at = QDateTime::currentDateTimeUtc();
    QString error;
    // Short-circuit order: readFailing runs only after readHours succeeded.
    bool ok = ensureOpen(error) && readHours(yield) && readFailing(yield);
    // An empty error means the connection was made but a query failed, which may be a dropped
    // connection; a failure to connect is not retried.
    if (!ok && error.isEmpty()) {
        // A connection the server dropped still looks open: connect again once.
        QSqlDatabase::database(connection, false).close();
        // A fresh LineYield, so hours from the first attempt are not added twice.
        yield = LineYield();
        yield.read_at = QDateTime::currentDateTimeUtc();
        ok = ensureOpen(error) && readHours(yield) && readFailing(yield);
    }
    if (!ok) {
        yield.hours.clear();
        yield.failing.clear();
        // The connection error wins over a query error, and a partial read is emptied so only the
        // reason is shown.
        yield.error = (error.isEmpty() ? yield.error : error).simplified();
    }
    emit done(yield);
}

bool LineYieldReader::readHours(LineYield &yield)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    // The period starts kHours - 1 hours before the current hour began. At 14:37 that is 14:00
    // minus 23 hours, 15:00 the day before, so 24 hours including the current one.
    if (!query.exec(QStringLiteral("SELECT station, product, extract(epoch FROM hour)::bigint, "
                                   "tested, first_pass, passed, failed FROM line_yield_hourly "
                                   "WHERE hour >= date_trunc('hour', now()) - interval '%1 "
                                   "hours' ORDER BY hour, station, product")
                        .arg(kHours - 1))) {
        yield.error = query.lastError().text();
        return false;
    }
    while (query.next()) {
        LineYield::Hour h;
        h.station = query.value(0).toString();
        h.product = query.value(1).toString();
        // The hour arrives as whole seconds since the epoch and becomes a UTC QDateTime.
        h.hour = QDateTime::fromSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC);
        h.tested = query.value(3).toInt();
        h.first_pass = query.value(4).toInt();
        h.passed = query.value(5).toInt();
        h.failed = query.value(6).toInt();
        yield.hours << h;
    }
    return true;
}

bool LineYieldReader::readFailing(LineYield &yield)
{
    // Each board's latest record of the period (a board: MAC and serial, or the record itself
    // without a MAC), kept when it did not pass.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    // Records without a MAC each form their own group through record_id. A board's latest record
    // comes first by start time, then end time, then record_id. It is kept unless outcome is 0 and
    // verdict is not 'fail'. The period is the same as readHours.
    if (!query.exec(
            QStringLiteral(
                "SELECT %1 FROM (SELECT *, row_number() OVER (PARTITION BY CASE WHEN mac = '' "
                "THEN record_id ELSE mac END, serial ORDER BY start_time DESC, end_time DESC, "
                "record_id DESC) AS nth FROM results WHERE start_time >= date_trunc('hour', "
                "now()) - interval '%2 hours') latest WHERE nth = 1 AND NOT (outcome = 0 AND "
                "verdict <> 'fail') ORDER BY start_time DESC LIMIT %3")
                .arg(LineSchema::selectList())
                .arg(kHours - 1)
                .arg(kFailingBoards))) {
        yield.error = query.lastError().text();
        return false;
    }
    // selectList with no columns gives every RecordFields name in order, so the first n columns
    // are in the order fromValues expects.
    const int n = RecordFields::names().size();
    QVariantList values;
    while (query.next()) {
        values.clear();
        for (int i = 0; i < n; ++i) {
            values << query.value(i);
        }
        yield.failing << RecordFields::fromValues(values);
    }
    return true;
}
