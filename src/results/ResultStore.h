#pragma once

#include "RecordFilter.h"
#include "ResultRecord.h"

#include <QString>
#include <QVector>

// The local results database (SQLite): every record appended, with a schema version and
// migrations, and the queue of records still to be sent to the line database.
//
// One store is one database connection: open it, use it and destroy it on one thread. Several
// stores (threads, processes) may use the same file at once; the database runs in WAL mode with
// synchronous=FULL, so a committed record survives the process being killed right after.
// An append is one short transaction (a few milliseconds), suitable for the GUI thread.
class ResultStore
{
public:
    static constexpr int SCHEMA_VERSION = 3;

    // results.sqlite in the per-user data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    explicit ResultStore(const QString &path);
    ~ResultStore();
    ResultStore(const ResultStore &) = delete;
    ResultStore &operator=(const ResultStore &) = delete;

    // Opens (creating the folder and file when missing) and migrates to SCHEMA_VERSION.
    bool open();
    QString path() const { return db_path; }
    QString lastError() const { return last_error; }
    int schemaVersion() const;

    // Gives the record a fresh record_id when it has none and the station name when it has
    // none, then stores it, also in the upload queue when queue_upload is set, in one
    // transaction. True only once the commit succeeded: show the verdict after that. A record
    // whose id is already stored is left as it was (true).
    bool append(ResultRecord &record, bool queue_upload = false);

    // Oldest first.
    QVector<ResultRecord> records(const RecordFilter &filter = {}) const;
    QVector<ResultRecord> queued(int limit) const;
    int queuedCount() const;
    bool dequeue(const QString &record_id);

private:
    bool exec(const QString &sql);
    bool migrate();

    QString db_path;
    QString connection;
    QString last_error;
};
