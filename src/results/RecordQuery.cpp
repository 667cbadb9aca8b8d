/*
 * Runs read-only report queries against the local SQLite results file or the line database. Each
 * object owns a connection whose name holds a fresh UUID, and the destructor closes and removes
 * it. open() must succeed before forEach(). forEach() builds a SELECT from the chosen columns, a
 * WHERE from the filter with each value bound as a parameter, and an order by start time. It then
 * steps forward through the rows into one reused value list, which fromValues() turns into a
 * record per row.
 */
#include "RecordQuery.h"

#include "LineDatabase.h"
#include "LineSchema.h"
#include "RecordFields.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// " WHERE ..." for the filter (empty when it lets everything through), its values in binds.
QString whereClause(const RecordQuery::Filter &filter, QVariantList &binds)
{
    QStringList where;
    // Conditions and values are appended together so the positional ? marks line up. from plus mac
    // gives " WHERE start_time >= ? AND upper(mac) = upper(?)" with two binds.
    const auto add = [&where, &binds](const char *condition, const QVariant &value) {
        where << QLatin1String(condition);
        binds << value;
    };
    if (filter.from.isValid()) {
        // Compares stored text, so the bound time must be in the same UTC form that timeText()
        // gives.
        add("start_time >= ?", RecordFields::timeText(filter.from));
    }
    if (filter.to.isValid()) {
        add("start_time < ?", RecordFields::timeText(filter.to));
    }
    if (!filter.mac.isEmpty()) {
        // upper() on both sides makes the MAC match ignore case, while still requiring the whole
        // text.
        add("upper(mac) = upper(?)", filter.mac);
    }
    if (!filter.serial.isEmpty()) {
        add("serial = ?", filter.serial);
    }
    if (!filter.station.isEmpty()) {
        add("station = ?", filter.station);
    }
    if (!filter.product.isEmpty()) {
        add("product = ?", filter.product);
    }
    if (!filter.profile.isEmpty()) {
        add("profile = ?", filter.profile);
    }
    if (filter.verdict) {
        add("verdict = ?", Verdict::kindName(*filter.verdict));
    }
    return where.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

} // namespace

RecordQuery::RecordQuery(const QString &path)
    : db_path(path),
      connection(QStringLiteral("rf_query_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

RecordQuery::RecordQuery(const LineDbConfig &line)
    : line(line),
      connection(QStringLiteral("rf_query_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

RecordQuery::~RecordQuery()
{
    // The connection exists only if open() got as far as adding it.
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool RecordQuery::open()
{
    if (line) {
        if (!LineDatabase::connect(*line, connection, last_error)) {
            return false;
        }
        QSqlQuery read_only(QSqlDatabase::database(connection, false));
        // Makes every later transaction in this session read-only.
        if (!read_only.exec(
                QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) {
            last_error = read_only.lastError().text();
            return false;
        }
        return true;
    }
    // Checked first so that a missing file is reported with its path.
    if (!QFileInfo(db_path).isFile()) {
        last_error = QStringLiteral("no results database at '%1'").arg(db_path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(db_path);
    // Waits up to 10 s when another connection holds a lock on the file.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        last_error = db.lastError().text();
        return false;
    }
    return true;
}

bool RecordQuery::forEach(const Filter &filter,
                          const std::function<void(const ResultRecord &)> &each,
                          const QStringList &columns)
{
    const QStringList &read = columns.isEmpty() ? RecordFields::names() : columns;
    // Where each column read goes among the record's values.
    QVector<int> places;
    for (const QString &column : read) {
        // places[i] is the names() index of result column i: columns {"mac", "start_time"} give
        // {6, 2}. An unknown name fails before any SQL runs.
        places << RecordFields::names().indexOf(column);
        if (places.last() < 0) {
            last_error = QStringLiteral("no column '%1'").arg(column);
            return false;
        }
    }
    QVariantList binds;
    const QString select = line ? LineSchema::selectList(read) : read.join(QStringLiteral(", "));
    // rowid breaks ties, so records with the same start time keep the order they were stored in.
    const QString order = line ? LineSchema::orderBy() : QStringLiteral("start_time, rowid");
    const QString sql = QStringLiteral("SELECT %1 FROM results%2 ORDER BY %3")
                            .arg(select, whereClause(filter, binds), order);
    QSqlQuery query(QSqlDatabase::database(connection, false));
    // Forward only: the line database's rows come one at a time as well.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        last_error = query.lastError().text();
        return false;
    }
    for (const QVariant &b : binds) {
        query.addBindValue(b);
    }
    if (!query.exec()) {
        last_error = query.lastError().text();
        return false;
    }
    // The columns not read stay null.
    QVariantList values = RecordFields::nullValues();
    while (query.next()) {
        for (int i = 0; i < places.size(); ++i) {
            values[places[i]] = query.value(i);
        }
        // each runs synchronously, once per row, before the next row is fetched.
        each(RecordFields::fromValues(values));
    }
    // True also when no row matched.
    return true;
}
