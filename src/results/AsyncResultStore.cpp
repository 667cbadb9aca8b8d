/*
 * Runs a ResultStore on its own thread. Each public call posts a lambda to a context object living
 * there and returns at once, and results come back as signals queued to the caller's thread.
 * Worker state is touched only from that thread. Query, chart and export return an id from one
 * counter, and the matching signal carries it back. Appends go through a queue that is retried on
 * a timer while the database is busy. The destructor makes one last blocking attempt.
 */
#include "AsyncResultStore.h"

#include "ChartIndex.h"
#include "ResultStore.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <deque>

namespace {

// Pause between attempts to store queued records while another connection holds the database lock.
constexpr int kRetryMs = 1000;

} // namespace

// The store's side on its thread.
struct AsyncResultStore::Worker
{
    struct Pending
    {
        ResultRecord record;
        bool queue_upload;
    };

    QString path;
    int busy_timeout_ms;
    std::unique_ptr<ResultStore> store;
    // Read when charts are prepared for, kept up to date from then on.
    std::unique_ptr<ChartIndex> chart_index;
    QString open_error;
    bool open_busy = false;
    // Records not yet stored, oldest first. A busy refusal leaves the front record in place for
    // the next attempt.
    std::deque<Pending> pending;
    QTimer *retry = nullptr;

    // Opens lazily and keeps the store only on success, so each later call tries again after a
    // failure. open_error and open_busy describe the last failed attempt.
    bool ensureOpen()
    {
        if (store) {
            return true;
        }
        auto opened = std::make_unique<ResultStore>(path, busy_timeout_ms);
        if (!opened->open()) {
            open_error = opened->lastError();
            open_busy = opened->lastErrorBusy();
            return false;
        }
        store = std::move(opened);
        open_error.clear();
        return true;
    }

    // From the chart index once it is there; a filter it cannot answer reads every row.
    RecordChart chart(const RecordFilter &filter)
    {
        if (!ensureOpen()) {
            return {};
        }
        const std::optional<RecordChart> quick =
            chart_index ? chart_index->chart(filter) : std::nullopt;
        // A nullopt from the index, or no index before prepareCharts, falls back to reading rows
        // from the store.
        return quick ? *quick : RecordChart::read(*store, filter);
    }

    // Stores the waiting records in order. Stops at one refused because the database is
    // busy and returns false; the others are stored or reported through the callbacks.
    template <typename Stored, typename Failed>
    bool storePending(const Stored &stored, const Failed &failed)
    {
        while (!pending.empty()) {
            Pending &next = pending.front();
            if (!ensureOpen()) {
                if (open_busy) {
                    return false; // a new file's tables wait for the lock too
                }
                failed(next.record, open_error);
            } else if (store->append(next.record, next.queue_upload)) {
                stored(next.record);
            } else if (store->lastErrorBusy()) {
                return false;
            } else {
                failed(next.record, store->lastError());
            }
            // Reached after stored or failed, so a record leaves the queue once it has been
            // reported, whatever the outcome.
            pending.pop_front();
        }
        return true;
    }
};

AsyncResultStore::AsyncResultStore(const QString &path, QObject *parent, int busy_timeout_ms)
    : QObject(parent), db_path(path), thread(new QThread(this)), context(new QObject),
      worker(std::make_shared<Worker>())
{
    qRegisterMetaType<ResultRecord>();
    qRegisterMetaType<AsyncResultStore::Page>();
    qRegisterMetaType<RecordChart>();
    worker->path = path;
    worker->busy_timeout_ms = busy_timeout_ms;
    thread->setObjectName(QStringLiteral("resultStore"));
    // Every lambda posted to context runs on this thread, which gives Worker a single thread of
    // use.
    context->moveToThread(thread);
    connect(thread, &QThread::finished, context, &QObject::deleteLater);
    thread->start();
}

AsyncResultStore::~AsyncResultStore()
{
    // Blocks until the worker thread has stored what it can and closed the store, so nothing
    // touches the store after this object is gone.
    QMetaObject::invokeMethod(
        context,
        [w = worker] {
            delete w->retry;
            w->retry = nullptr;
            const auto ignore = [](const ResultRecord &) {};
            const auto lost = [](const ResultRecord &record, const QString &error) {
                qWarning().noquote() << "Record" << record.run.record_id << "not stored:" << error;
            };
            if (!w->storePending(ignore, lost)) {
                // With the database still busy, the remaining records are only counted in a
                // warning and are not retried.
                qWarning().noquote() << w->pending.size()
                                     << "records not stored: the results database stayed "
                                        "locked by another program";
            }
            w->chart_index.reset();
            w->store.reset();
        },
        Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
}

void AsyncResultStore::open()
{
    QMetaObject::invokeMethod(context, [this, w = worker] {
        const bool ok = w->ensureOpen();
        // Copied on the worker thread so the queued signal does not read worker state from the
        // caller's thread.
        const QString error = w->open_error;
        QMetaObject::invokeMethod(
            this, [this, ok, error] { emit opened(ok, error); }, Qt::QueuedConnection);
    });
}

void AsyncResultStore::append(const ResultRecord &record, bool queue_upload)
{
    QMetaObject::invokeMethod(context, [this, w = worker, record, queue_upload] {
        w->pending.push_back({record, queue_upload});
        // An active timer means an earlier record is waiting. Storing now would jump the queue, so
        // the timer's next run takes this record along.
        if (w->retry != nullptr && w->retry->isActive()) {
            return; // behind a record that waits for the lock
        }
        const auto stored = [this](const ResultRecord &r) {
            QMetaObject::invokeMethod(
                this, [this, r] { emit appended(r); }, Qt::QueuedConnection);
        };
        const auto failed = [this](const ResultRecord &r, const QString &error) {
            QMetaObject::invokeMethod(
                this, [this, r, error] { emit appendFailed(r, error); }, Qt::QueuedConnection);
        };
        if (w->storePending(stored, failed)) {
            return;
        }
        if (w->retry == nullptr) {
            // Created once on the worker thread. Its handler keeps the callbacks of the call that
            // made it, and the timer restarts until the queue drains.
            w->retry = new QTimer(context);
            w->retry->setSingleShot(true);
            w->retry->setInterval(kRetryMs);
            QObject::connect(w->retry, &QTimer::timeout, context, [w, stored, failed] {
                if (!w->storePending(stored, failed)) {
                    w->retry->start();
                }
            });
        }
        w->retry->start();
    });
}

int AsyncResultStore::query(const RecordFilter &filter, int offset, int limit)
{
    // Shared with chart and exportTo, so ids are unique across all three kinds of request. The
    // counter is incremented on the caller's thread.
    const int id = ++last_query;
    QMetaObject::invokeMethod(context, [this, w = worker, filter, offset, limit, id] {
        Page page;
        page.offset = offset;
        if (w->ensureOpen()) {
            page.records = w->store->records(filter, offset, limit, &page.ok);
            // Disagreeing boards come only with the first page of a latest-per-board query.
            if (filter.latest_per_board && offset == 0) {
                page.disagreeing = w->store->disagreeingBoards(filter);
            }
        }
        QMetaObject::invokeMethod(
            this, [this, id, page] { emit queried(id, page); }, Qt::QueuedConnection);
    });
    return id;
}

int AsyncResultStore::chart(const RecordFilter &filter)
{
    const int id = ++last_query;
    QMetaObject::invokeMethod(context, [this, w = worker, filter, id] {
        const RecordChart chart = w->chart(filter);
        QMetaObject::invokeMethod(
            this, [this, id, chart] { emit charted(id, chart); }, Qt::QueuedConnection);
    });
    return id;
}

void AsyncResultStore::prepareCharts()
{
    QMetaObject::invokeMethod(context, [w = worker] {
        if (!w->ensureOpen()) {
            return;
        }
        // Made once, and later calls reuse it and only run update again.
        if (!w->chart_index) {
            w->chart_index = std::make_unique<ChartIndex>(w->path, w->busy_timeout_ms);
        }
        w->chart_index->update();
    });
}

int AsyncResultStore::exportTo(const QString &file, RecordExporter::Format format,
                               const RecordFilter &filter)
{
    const int id = ++last_query;
    QMetaObject::invokeMethod(context, [this, w = worker, file, format, filter, id] {
        const bool ok =
            w->ensureOpen() && RecordExporter::exportTo(file, format, *w->store, filter);
        QMetaObject::invokeMethod(
            this, [this, id, ok] { emit exported(id, ok); }, Qt::QueuedConnection);
    });
    return id;
}
