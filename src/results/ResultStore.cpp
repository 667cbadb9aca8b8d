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

constexpr int kCacheKib = 512;

// Step n brings the schema from version n to n + 1. Steps are only ever appended.
QStringList migrationStep(int from)
{
    const QString version_3_last = QLatin1String(RecordFields::LAST_OF_VERSION_3);
    switch (from) {
    case 0:
        return {RecordFields::createTableSql(version_3_last),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS results_start_time ON results (start_time)")};
    case 1:
        return {QStringLiteral("CREATE TABLE upload_queue (record_id TEXT PRIMARY KEY "
                               "REFERENCES results (record_id))")};
    case 2: {
        // channel and frequency_mhz may be empty (a test over the whole band), and board_state
        // is new. SQLite cannot drop a NOT NULL: the table is made anew, the upload queue that
        // refers to it kept aside meanwhile.
        QStringList kept = RecordFields::namesThrough(version_3_last);
        // The column named by LAST_OF_VERSION_3 is left out of the copy, so the copy names only
        // columns the old table already has.
        kept.removeAll(version_3_last);
        const QString columns = kept.join(QStringLiteral(", "));
        // With foreign_keys on, dropping results while queue rows still refer to it would fail, so
        // the queue is emptied first and refilled afterwards; the index is made again because DROP
        // TABLE removes it.
        return {
            QStringLiteral("CREATE TEMP TABLE queue_kept AS SELECT record_id FROM upload_queue"),
            QStringLiteral("DELETE FROM upload_queue"),
            QStringLiteral("CREATE TABLE results_new (%1)")
                .arg(RecordFields::columnsSql(version_3_last)),
            QStringLiteral("INSERT INTO results_new (%1) SELECT %1 FROM results").arg(columns),
            QStringLiteral("DROP TABLE results"),
            QStringLiteral("ALTER TABLE results_new RENAME TO results"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_start_time ON results (start_time)"),
            QStringLiteral("INSERT INTO upload_queue SELECT record_id FROM queue_kept"),
            QStringLiteral("DROP TABLE queue_kept")};
    }
    case 3:
        // The results window filters and orders by these.
        return {QStringLiteral("CREATE INDEX IF NOT EXISTS results_mac ON results (mac)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS results_verdict ON results (verdict)")};
    case 4:
        // The station context: added columns with their defaults, every record kept.
        return RecordFields::addedColumnsSql(version_3_last, false) +
               QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS results_board ON results "
                                          "(mac, mode_name, channel)")};
    default:
        return {};
    }
}

// The "results." prefix keeps the columns unambiguous in queued(), whose join has record_id in
// both tables.
QString selectColumns()
{
    QStringList cols;
    for (const QString &n : RecordFields::names()) {
        cols << QStringLiteral("results.") + n;
    }
    return cols.join(QStringLiteral(", "));
}

// Reads values by position, so the query must select the columns in RecordFields::names() order,
// as selectColumns() gives them.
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

// The board of a row (boardKey) as SQL.
constexpr char kBoardSql[] = "CASE WHEN mac = '' THEN 'record:' || record_id "
                             "ELSE mac || char(10) || serial END";

// The conditions of the filter's time range and texts, their values in binds.
QStringList rangeConditions(const RecordFilter &filter, QVariantList &binds)
{
    QStringList where;
    // from is inclusive and to exclusive, both compared against the stored start_time text.
    if (filter.from.isValid()) {
        where << QStringLiteral("start_time >= ?");
        binds << RecordFields::timeText(filter.from);
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("start_time < ?");
        binds << RecordFields::timeText(filter.to);
    }
    for (const RecordFilter::TextColumn &text : RecordFilter::textColumns()) {
        const QString &part = filter.*text.part;
        if (!part.isEmpty()) {
            // LIKE ignores the case of ASCII letters, as upper() does, without a copy per row;
            // the part's own wildcards are escaped.
            where << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(text.column));
            QString escaped = part;
            escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            binds << QString(QLatin1Char('%') + escaped + QLatin1Char('%'));
        }
    }
    return where;
}

QString whereText(const QStringList &where)
{
    return where.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

// " WHERE ..." for the filter (empty when it lets everything through), its values in binds.
QString whereClause(const RecordFilter &filter, QVariantList &binds)
{
    QStringList where = rangeConditions(filter, binds);
    // rangeConditions runs a second time because the subquery has its own placeholders; binds
    // therefore hold the outer range, then the inner range, then the verdict, in the order the ?
    // marks appear. The verdict is applied after the latest record is chosen, so a board whose
    // latest record failed is not shown by a pass filter.
    if (filter.latest_per_board) {
        // The board's latest record among those of the range, whatever its verdict.
        where << QStringLiteral(
                     "rowid IN (SELECT rowid FROM (SELECT rowid, row_number() OVER (PARTITION "
                     "BY %1 ORDER BY start_time DESC, rowid DESC) AS nth FROM results%2) WHERE "
                     "nth = 1)")
                     .arg(QLatin1String(kBoardSql), whereText(rangeConditions(filter, binds)));
    }
    if (filter.verdict) {
        where << QStringLiteral("verdict = ?");
        binds << Verdict::kindName(*filter.verdict);
    }
    return whereText(where);
}

// The query of the filter's records in its order, selecting columns.
QString selectSql(const RecordFilter &filter, const QString &columns, QVariantList &binds)
{
    // rowid breaks ties in the chosen order, so LIMIT and OFFSET pages neither repeat nor skip
    // rows.
    const QString direction = filter.descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral("SELECT %1 FROM results%2 ORDER BY %3%4, rowid%4")
        .arg(columns, whereClause(filter, binds), filter.orderColumn(), direction);
}

// SQLITE_BUSY and SQLITE_LOCKED: another connection holds the lock.
bool isBusy(const QSqlError &error)
{
    // Extended result codes keep the primary code in the low byte: 517 masks to 5.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;
}

} // namespace

QString ResultStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("results.sqlite"));
}

// A fresh UUID per instance keeps connection names apart in Qt's process-wide registry, for
// several stores and for the "_peek" connection alike.
ResultStore::ResultStore(const QString &path, int busy_timeout_ms)
    : db_path(path), busy_timeout_ms(busy_timeout_ms),
      connection(QStringLiteral("rf_results_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

// The prepared queries are released before removeDatabase, which expects no query still to be
// using the connection.
ResultStore::~ResultStore()
{
    insert_query.reset();
    queue_query.reset();
    retest_query.reset();
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Always returns false, so callers can write call() || fail(error).
bool ResultStore::fail(const QSqlError &error)
{
    last_error = error.text();
    last_error_busy = isBusy(error);
    return false;
}

bool ResultStore::exec(const QString &sql)
{
    // Passing false fetches the named connection without opening it.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    return query.exec(sql) || fail(query.lastError());
}

bool ResultStore::refusesExistingFile()
{
    const QFileInfo file(db_path);
    // A missing or empty file counts as new and is left for open() to create.
    if (!file.exists() || (file.isFile() && file.size() == 0)) {
        return false;
    }
    const QString peek = connection + QStringLiteral("_peek");
    QString refusal;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), peek);
        db.setDatabaseName(db_path);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
        QSqlQuery query(db);
        if (!db.open()) {
            refusal = db.lastError().text();
        } else if (!query.exec(
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            refusal = query.lastError().text();
        } else {
            // Only this program's tables, the version table among them, or none at all.
            static const QStringList ours = {QStringLiteral("schema_version"),
                                             QStringLiteral("results"),
                                             QStringLiteral("upload_queue")};
            QStringList tables;
            bool foreign = false;
            while (query.next()) {
                const QString table = query.value(0).toString();
                foreign = foreign || !ours.contains(table);
                tables << table;
            }
            const bool store = tables.contains(QStringLiteral("schema_version"));
            // Refused: any table not in ours, or tables without schema_version. A version newer
            // than SCHEMA_VERSION is refused too; if reading the version fails, nothing is
            // refused.
            if (foreign || (!tables.isEmpty() && !store)) {
                refusal = QStringLiteral("the file is a database, but not a results database");
            } else if (store &&
                       query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) &&
                       query.next() && query.value(0).toInt() > SCHEMA_VERSION) {
                refusal = QStringLiteral("the results database has schema version %1, newer "
                                         "than this program's %2")
                              .arg(query.value(0).toInt())
                              .arg(SCHEMA_VERSION);
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(peek);
    if (refusal.isEmpty()) {
        return false;
    }
    last_error = QStringLiteral("Not opened, nothing written: ") + refusal;
    last_error_busy = false;
    return true;
}

bool ResultStore::open()
{
    if (refusesExistingFile()) {
        return false;
    }
    // Makes the parent directory; a failure there shows up when the database fails to open.
    QDir().mkpath(QFileInfo(db_path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(db_path);
    // Other stations' stores and the uploader share the file; wait for their short writes.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
    if (!db.open()) {
        return fail(db.lastError());
    }
    // Records are appended and read in order: a small page cache does, and a long session's
    // memory stays flat however large the file grows.
    return exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
           exec(QStringLiteral("PRAGMA synchronous=FULL")) &&
           exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKib)) &&
           exec(QStringLiteral("PRAGMA foreign_keys=ON")) && migrate();
}

int ResultStore::schemaVersion() const
{
    // 0 when the version table does not exist yet (the query fails) or is empty (MAX is null).
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && query.next()) {
        return query.value(0).toInt();
    }
    return 0;
}

bool ResultStore::migrate()
{
    // A current store needs no write lock to open (another program may hold it).
    if (schemaVersion() == SCHEMA_VERSION) {
        return true;
    }
    // BEGIN IMMEDIATE takes the write lock first, so two processes opening a new file at once
    // migrate one after the other. The version table is made inside the transaction: a
    // process killed before the commit leaves no table at all, and the file still counts as
    // new.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return false;
    }
    if (!exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))) {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The version is read again under the lock, so a process that waited for another's migration
    // starts from the version that one committed; any failure rolls back every step, leaving the
    // file as it was.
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

// Prepares once and keeps the query for later calls; on failure nothing is kept and the next call
// tries again.
QSqlQuery *ResultStore::prepared(std::unique_ptr<QSqlQuery> &query, const QString &sql)
{
    if (!query) {
        auto made = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection, false));
        if (!made->prepare(sql)) {
            fail(made->lastError());
            return nullptr;
        }
        query = std::move(made);
    }
    return query.get();
}

bool ResultStore::markRetest(ResultRecord &record)
{
    // Run after the insert, under the write lock it took, so two stations storing the same
    // board at once cannot both see the other's record missing. A board whose MAC was not read
    // cannot be recognised.
    QSqlQuery *mark =
        prepared(retest_query,
                 QStringLiteral(
                     "UPDATE results SET retest = 1 WHERE record_id = ? AND mac <> '' AND EXISTS "
                     "(SELECT 1 FROM results AS other WHERE other.mac = results.mac AND "
                     "other.mode_name = results.mode_name AND other.channel IS results.channel AND "
                     "(results.serial = '' OR other.serial = results.serial) AND "
                     "other.record_id <> results.record_id)"));
    if (mark == nullptr) {
        return false;
    }
    mark->bindValue(0, record.run.record_id);
    if (!mark->exec()) {
        return fail(mark->lastError());
    }
    // One row is updated when an earlier record matches, none otherwise.
    record.retest = mark->numRowsAffected() > 0;
    return true;
}

bool ResultStore::append(ResultRecord &record, bool queue_upload)
{
    // The id and station are filled in before the transaction, so the caller sees them whatever
    // the outcome.
    if (record.run.record_id.isEmpty()) {
        record.run.record_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    if (record.station.isEmpty()) {
        record.station = QSysInfo::machineHostName();
    }
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen() || !db.transaction()) {
        return fail(db.lastError());
    }
    bool inserted = false;
    // The retest mark runs only for a newly inserted row; queueing runs even for an id already
    // stored, and ON CONFLICT keeps the queue free of duplicates.
    if (!insertRecord(record, inserted) || (inserted && !markRetest(record)) ||
        (queue_upload && !queueRecord(record))) {
        db.rollback();
        return false;
    }
    // A failed commit is reported and then rolled back, so no half-written transaction stays open
    // on the connection.
    if (!db.commit()) {
        fail(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

bool ResultStore::insertRecord(const ResultRecord &record, bool &inserted)
{
    QSqlQuery *insert = prepared(insert_query, RecordFields::insertSql());
    if (insert == nullptr) {
        return false;
    }
    const QVariantList values = RecordFields::values(record);
    // Values bind by position in RecordFields::values() order, which insertSql() must share.
    for (int i = 0; i < values.size(); ++i) {
        insert->bindValue(i, values[i]);
    }
    if (!insert->exec()) {
        return fail(insert->lastError());
    }
    // A record whose id is already stored is left as it was.
    inserted = insert->numRowsAffected() > 0;
    return true;
}

bool ResultStore::queueRecord(const ResultRecord &record)
{
    QSqlQuery *queue = prepared(
        queue_query,
        QStringLiteral("INSERT INTO upload_queue (record_id) VALUES (?) ON CONFLICT DO NOTHING"));
    if (queue == nullptr) {
        return false;
    }
    queue->bindValue(0, record.run.record_id);
    return queue->exec() || fail(queue->lastError());
}

QVector<ResultRecord> ResultStore::records(const RecordFilter &filter, int offset, int limit,
                                           bool *ok) const
{
    QVariantList binds;
    // LIMIT and OFFSET come after the filter's placeholders, so their binds are appended last.
    const QString sql =
        selectSql(filter, selectColumns(), binds) + QStringLiteral(" LIMIT ? OFFSET ?");
    binds << limit << offset;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &b : binds) {
        query.addBindValue(b);
    }
    const bool done = query.exec();
    const QVector<ResultRecord> read = done ? readRecords(query) : QVector<ResultRecord>();
    if (ok != nullptr) {
        *ok = done && query.lastError().type() == QSqlError::NoError;
    }
    return read;
}

bool ResultStore::forEachRow(const RecordFilter &filter, const QStringList &columns,
                             const std::function<bool(const StoredRowReader::Row &)> &row) const
{
    // Columns are pasted into the SQL text, so any name that is not a stored column stops the call
    // with false before a query is built.
    for (const QString &column : columns) {
        if (!RecordFields::names().contains(column)) {
            return false;
        }
    }
    QVariantList binds;
    const QString sql = selectSql(filter, columns.join(QStringLiteral(", ")), binds);
    // A reader of its own on the same path, so the streaming query runs apart from this store's
    // connection.
    StoredRowReader reader(db_path, busy_timeout_ms);
    return reader.forEach(sql, binds, row);
}

int ResultStore::count(const RecordFilter &filter) const
{
    QVariantList binds;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM results") + whereClause(filter, binds));
    for (const QVariant &b : binds) {
        query.addBindValue(b);
    }
    if (query.exec() && query.next()) {
        return query.value(0).toInt();
    }
    // -1 on failure, 0 for an empty match.
    return -1;
}

QSet<QString> ResultStore::disagreeingBoards(const RecordFilter &filter) const
{
    QVariantList binds;
    // Only the range and text conditions apply, not latest_per_board or the verdict; a board is
    // returned when at least one of its rows passed and one failed, max() being 1 once any row
    // matches. The keys have boardKey's form.
    const QString sql =
        QStringLiteral("SELECT %1 FROM results%2 GROUP BY 1 HAVING "
                       "max(verdict = 'pass') = 1 AND max(verdict = 'fail') = 1")
            .arg(QLatin1String(kBoardSql), whereText(rangeConditions(filter, binds)));
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &b : binds) {
        query.addBindValue(b);
    }
    QSet<QString> boards;
    if (query.exec()) {
        while (query.next()) {
            boards.insert(query.value(0).toString());
        }
    }
    return boards;
}

std::optional<ResultRecord> ResultStore::record(const QString &record_id) const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM results WHERE record_id = ?").arg(selectColumns()));
    query.addBindValue(record_id);
    if (!query.exec()) {
        return std::nullopt;
    }
    const QVector<ResultRecord> found = readRecords(query);
    // nullopt both on query failure and when no row has the id.
    return found.isEmpty() ? std::nullopt : std::optional<ResultRecord>(found.first());
}

QVector<ResultRecord> ResultStore::queued(int limit) const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    // Oldest queued first, by the queue's rowid; the join drops any queue entry that has no result
    // row.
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
    // -1 on failure.
    return -1;
}

bool ResultStore::dequeue(const QString &record_id)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(QStringLiteral("DELETE FROM upload_queue WHERE record_id = ?"));
    query.addBindValue(record_id);
    // Deleting an id that is not queued still succeeds and changes nothing.
    return query.exec() || fail(query.lastError());
}
