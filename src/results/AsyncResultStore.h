#pragma once

#include "RecordChart.h"
#include "RecordExporter.h"
#include "RecordFilter.h"
#include "ResultRecord.h"

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

class QThread;

// The results database on a thread of its own, so that the thread that uses it (the GUI)
// never waits for the file: another process holding the write lock, a slow disk. Appends and
// queries are carried out there in the order they were made and answered by signals on the
// thread that created this object. An append the database refuses because another
// connection holds its lock is tried again every second, and the appends after it wait their
// turn; any other refusal is reported. Queries ask for a page of records (offset, limit), so a
// view can fetch rows as they are shown, without counting them all (the chart counts them);
// charts and exports of all the records a filter lets through are made there too, charts from
// what they need of every record held in memory there once prepared for (prepareCharts()).
class AsyncResultStore : public QObject
{
    Q_OBJECT

public:
    // A page of a query's records, oldest first.
    struct Page
    {
        QVector<ResultRecord> records;
        int offset = 0;
        bool ok = false; // false when the query failed
        // With one record per board, on the first page: the boards whose verdicts disagree
        // (ResultStore::disagreeingBoards).
        QSet<QString> disagreeing;
    };

    // busy_timeout_ms: how long one attempt waits for another connection's lock.
    explicit AsyncResultStore(const QString &path, QObject *parent = nullptr,
                              int busy_timeout_ms = 10000);
    // Stores what is still waiting (giving up after one more busy timeout), then ends the
    // thread.
    ~AsyncResultStore() override;

    QString path() const { return db_path; }
    // Opens (creates, migrates) the database; opened() tells how it went. Appends and queries
    // made before wait for it.
    void open();
    // Stores the record (with a fresh record_id and the station when it has none, as
    // ResultStore::append does); appended() once it is committed, or appendFailed().
    void append(const ResultRecord &record, bool queue_upload);
    // The page of limit records from offset (limit < 0: all); queried() with the returned id.
    int query(const RecordFilter &filter, int offset = 0, int limit = -1);
    // The chart of the filter's records (RecordChart); charted() with the returned id.
    int chart(const RecordFilter &filter);
    // Reads what charts need of every record (ChartIndex), once, so that the charts asked for
    // after it are made without reading every row again: as long as reading them all once, so
    // worth it where more charts are expected, such as while a filter is being typed.
    void prepareCharts();
    // Writes the filter's records to the file (RecordExporter::exportTo); exported() with the
    // returned id.
    int exportTo(const QString &file, RecordExporter::Format format, const RecordFilter &filter);

signals:
    void opened(bool ok, const QString &error);
    void appended(const ResultRecord &record);
    void appendFailed(const ResultRecord &record, const QString &error);
    void queried(int id, const AsyncResultStore::Page &page);
    void charted(int id, const RecordChart &chart);
    void exported(int id, bool ok);

private:
    struct Worker;

    const QString db_path;
    QThread *thread;
    // Lives on the thread; its members are touched there only.
    QObject *context;
    std::shared_ptr<Worker> worker;
    int last_query = 0;
};

Q_DECLARE_METATYPE(AsyncResultStore::Page)
