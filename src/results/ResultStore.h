#pragma once

#include "RecordFilter.h"
#include "ResultRecord.h"
#include "StoredRowReader.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;

// The local results database (SQLite): every record appended, with a schema version and
// migrations, and the queue of records still to be sent to the line database.
//
// One store is one database connection: open it, use it and destroy it on one thread. Several
// stores (threads, processes) may use the same file at once; the database runs in WAL mode with
// synchronous=FULL, so a committed record survives the process being killed right after. A
// write waits up to busy_timeout_ms for another connection's write lock; the window's store
// does this on a thread of its own (AsyncResultStore).
class ResultStore
{
public:
    static constexpr int SCHEMA_VERSION = 5;

    // results.sqlite in the per-user data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    explicit ResultStore(const QString &path, int busy_timeout_ms = 10000);
    ~ResultStore();
    ResultStore(const ResultStore &) = delete;
    ResultStore &operator=(const ResultStore &) = delete;

    // Opens (creating the folder and file when missing) and migrates to SCHEMA_VERSION. An
    // existing file that is not a results database of this or an older schema is refused
    // before anything is written to it.
    bool open();
    QString path() const { return db_path; }
    QString lastError() const { return last_error; }
    // The last failure was another connection's lock outlasting the busy timeout: the same
    // call may succeed later.
    bool lastErrorBusy() const { return last_error_busy; }
    int schemaVersion() const;

    // Gives the record a fresh record_id when it has none and the station name when it has
    // none, then stores it, also in the upload queue when queue_upload is set, in one
    // transaction, marked as a retest when the store already holds a record of the same test
    // (mode and channel) on the same board (MAC, and serial when given). True only once the commit
    // succeeded: show the verdict after that. A record whose id is already stored is left as it was
    // (true).
    bool append(ResultRecord &record, bool queue_upload = false);

    // In the filter's order; the page of limit records from offset (limit < 0: all from
    // offset). ok, when given, tells whether the query succeeded.
    QVector<ResultRecord> records(const RecordFilter &filter = {}, int offset = 0, int limit = -1,
                                  bool *ok = nullptr) const;
    // Reads the records the filter lets through, in its order, one row at a time without
    // keeping them, over a read-only connection of its own (StoredRowReader): row gets each
    // row, its values the given stored columns in that order, and returns false to stop.
    // False when the query failed.
    bool forEachRow(const RecordFilter &filter, const QStringList &columns,
                    const std::function<bool(const StoredRowReader::Row &)> &row) const;
    // How many records the filter lets through; -1 when the query failed.
    int count(const RecordFilter &filter = {}) const;
    // The boards (boardKey) with both a passed and a failed record in the filter's time range
    // and texts.
    QSet<QString> disagreeingBoards(const RecordFilter &filter) const;
    std::optional<ResultRecord> record(const QString &record_id) const;
    QVector<ResultRecord> queued(int limit) const;
    int queuedCount() const;
    bool dequeue(const QString &record_id);

private:
    bool exec(const QString &sql);
    bool fail(const QSqlError &error);
    bool refusesExistingFile();
    bool migrate();
    // The statement prepared on first use; null, with the error kept, when it cannot be.
    QSqlQuery *prepared(std::unique_ptr<QSqlQuery> &query, const QString &sql);
    // inserted: false when a record of that id was already stored.
    bool insertRecord(const ResultRecord &record, bool &inserted);
    bool queueRecord(const ResultRecord &record);
    // Marks the record just inserted as a retest when the store already holds one of the same
    // test on the same board.
    bool markRetest(ResultRecord &record);

    QString db_path;
    int busy_timeout_ms;
    QString connection;
    QString last_error;
    bool last_error_busy = false;
    // The appends' statements, prepared once per connection.
    std::unique_ptr<QSqlQuery> insert_query;
    std::unique_ptr<QSqlQuery> queue_query;
    std::unique_ptr<QSqlQuery> retest_query;
};
