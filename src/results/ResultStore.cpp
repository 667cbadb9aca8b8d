#include "ResultStore.h"

#include "RecordFields.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

namespace {

// Step n brings the schema from version n to n + 1. Steps are only ever appended.
QStringList migrationStep(int from)
{
    switch (from) {
    case 0:
        return {RecordFields::createTableSql(),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS results_start_time ON results (start_time)")};
    case 1:
        return {QStringLiteral("CREATE TABLE upload_queue (record_id TEXT PRIMARY KEY "
                               "REFERENCES results (record_id))")};
    case 2: {
        // channel and frequency_mhz may be empty (a test over the whole band), and board_state
        // is new. SQLite cannot drop a NOT NULL: the table is made anew, the upload queue that
        // refers to it kept aside meanwhile.
        QStringList kept = RecordFields::names();
        kept.removeAll(QStringLiteral("board_state"));
        const QString columns = kept.join(QStringLiteral(", "));
        return {
            QStringLiteral("CREATE TEMP TABLE queue_kept AS SELECT record_id FROM upload_queue"),
            QStringLiteral("DELETE FROM upload_queue"),
            QStringLiteral("CREATE TABLE results_new (%1)").arg(RecordFields::columnsSql()),
            QStringLiteral("INSERT INTO results_new (%1) SELECT %1 FROM results").arg(columns),
            QStringLiteral("DROP TABLE results"),
            QStringLiteral("ALTER TABLE results_new RENAME TO results"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_start_time ON results (start_time)"),
            QStringLiteral("INSERT INTO upload_queue SELECT record_id FROM queue_kept"),
            QStringLiteral("DROP TABLE queue_kept")};
    }
    default:
        return {};
    }
}

QString selectColumns()
{
    QStringList cols;
    for (const QString &n : RecordFields::names()) {
        cols << QStringLiteral("results.") + n;
    }
    return cols.join(QStringLiteral(", "));
}

QVector<ResultRecord> readRecords(QSqlQuery &query)
{
    QVector<ResultRecord> out;
    const int n = RecordFields::names().size();
    while (query.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) {
            values << query.value(i);
        }
        out << RecordFields::fromValues(values);
    }
    return out;
}

} // namespace

QString ResultStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("results.sqlite"));
}

ResultStore::ResultStore(const QString &path)
    : db_path(path),
      connection(QStringLiteral("rf_results_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

ResultStore::~ResultStore()
{
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool ResultStore::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.exec(sql)) {
        last_error = query.lastError().text();
        return false;
    }
    return true;
}

bool ResultStore::open()
{
    QDir().mkpath(QFileInfo(db_path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(db_path);
    // Other stations' stores and the uploader share the file; wait for their short writes.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        last_error = db.lastError().text();
        return false;
    }
    return exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
           exec(QStringLiteral("PRAGMA synchronous=FULL")) &&
           exec(QStringLiteral("PRAGMA foreign_keys=ON")) &&
           exec(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) &&
           migrate();
}

int ResultStore::schemaVersion() const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && query.next()) {
        return query.value(0).toInt();
    }
    return 0;
}

bool ResultStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // BEGIN IMMEDIATE takes the write lock first, so two processes opening a new file at once
    // migrate one after the other.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return false;
    }
    for (int version = schemaVersion(); version < SCHEMA_VERSION; ++version) {
        for (const QString &sql : migrationStep(version)) {
            if (!exec(sql)) {
                exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        if (!exec(QStringLiteral("DELETE FROM schema_version")) ||
            !exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)")
                      .arg(version + 1))) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return exec(QStringLiteral("COMMIT"));
}

bool ResultStore::append(ResultRecord &record, bool queue_upload)
{
    if (record.run.record_id.isEmpty()) {
        record.run.record_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    if (record.station.isEmpty()) {
        record.station = QSysInfo::machineHostName();
    }
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen() || !db.transaction()) {
        last_error = db.lastError().text();
        return false;
    }
    bool ok;
    {
        QSqlQuery insert(db);
        ok = insert.prepare(RecordFields::insertSql());
        for (const QVariant &v : RecordFields::values(record)) {
            insert.addBindValue(v);
        }
        ok = ok && insert.exec();
        if (ok && queue_upload) {
            QSqlQuery queue(db);
            ok = queue.prepare(QStringLiteral(
                "INSERT INTO upload_queue (record_id) VALUES (?) ON CONFLICT DO NOTHING"));
            queue.addBindValue(record.run.record_id);
            ok = ok && queue.exec();
            if (!ok) {
                last_error = queue.lastError().text();
            }
        } else if (!ok) {
            last_error = insert.lastError().text();
        }
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        last_error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QVector<ResultRecord> ResultStore::records(const RecordFilter &filter) const
{
    QStringList where;
    QVariantList binds;
    if (filter.from.isValid()) {
        where << QStringLiteral("start_time >= ?");
        binds << RecordFields::timeText(filter.from);
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("start_time < ?");
        binds << RecordFields::timeText(filter.to);
    }
    if (!filter.mac.isEmpty()) {
        where << QStringLiteral("instr(upper(mac), upper(?)) > 0");
        binds << filter.mac;
    }
    if (filter.verdict) {
        where << QStringLiteral("verdict = ?");
        binds << Verdict::kindName(*filter.verdict);
    }
    QString sql = QStringLiteral("SELECT %1 FROM results").arg(selectColumns());
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" ORDER BY start_time, rowid");
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &b : binds) {
        query.addBindValue(b);
    }
    if (!query.exec()) {
        return {};
    }
    return readRecords(query);
}

QVector<ResultRecord> ResultStore::queued(int limit) const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM upload_queue JOIN results ON "
                                 "results.record_id = upload_queue.record_id "
                                 "ORDER BY upload_queue.rowid LIMIT ?")
                      .arg(selectColumns()));
    query.addBindValue(limit);
    if (!query.exec()) {
        return {};
    }
    return readRecords(query);
}

int ResultStore::queuedCount() const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM upload_queue")) && query.next()) {
        return query.value(0).toInt();
    }
    return -1;
}

bool ResultStore::dequeue(const QString &record_id)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(QStringLiteral("DELETE FROM upload_queue WHERE record_id = ?"));
    query.addBindValue(record_id);
    if (!query.exec()) {
        last_error = query.lastError().text();
        return false;
    }
    return true;
}
