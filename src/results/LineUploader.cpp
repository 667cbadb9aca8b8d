/*
 * Drains the local store's queue into the line database. send opens the store and the line
 * connection at the first flush, then takes up to kBatch queued records at a time, sends each one
 * and dequeues it only after the server took it. A failed send gets one reconnect through resend.
 * Any other failure stores its reason in status and ends the flush, with the rest left queued.
 * Each flush ends with flushed, carrying the count sent and status with the queue length.
 */
#include "LineUploader.h"

#include "LineDatabase.h"
#include "ResultStore.h"

#include <QTimer>

namespace {

// Records read from the queue per round; a round shorter than this means the queue is empty.
constexpr int kBatch = 100;

} // namespace

LineUploader::LineUploader(const QString &store_path, const LineDbConfig &config, QObject *parent)
    : QObject(parent), store_path(store_path), config(config)
{
    // Lets LineDbStatus travel through queued connections of flushed.
    qRegisterMetaType<LineDbStatus>();
}

LineUploader::~LineUploader() = default;

void LineUploader::start(int retry_ms)
{
    // Only the first start creates and connects the timer; a later start restarts it with the new
    // interval.
    if (retry == nullptr) {
        retry = new QTimer(this);
        connect(retry, &QTimer::timeout, this, &LineUploader::flush);
    }
    retry->start(retry_ms);
    flush();
}

bool LineUploader::resend(const ResultRecord &record)
{
    // A connection the server dropped (restart, network) still looks open to the driver:
    // connect again once before giving up until the next flush.
    line->close();
    // Closing again on failure makes the next flush's isOpen false, so it tries open afresh.
    if (!line->open() || !line->send(record)) {
        line->close();
        return false;
    }
    return true;
}

void LineUploader::failed(const QString &error)
{
    status.connected = false;
    status.error = error.simplified();
}

int LineUploader::flush()
{
    return send(QDeadlineTimer(QDeadlineTimer::Forever));
}

int LineUploader::flushWithin(int time_limit_ms)
{
    return send(QDeadlineTimer(time_limit_ms));
}

int LineUploader::send(const QDeadlineTimer &deadline)
{
    int sent = 0;
    // If the store fails to open, nothing is kept, flushed reports 0 and the next flush tries
    // again.
    if (!store) {
        auto opened = std::make_unique<ResultStore>(store_path);
        if (!opened->open()) {
            failed(opened->lastError());
            emit flushed(sent, status);
            return sent;
        }
        store = std::move(opened);
        line = std::make_unique<LineDatabase>(config);
    }
    bool reachable = line->isOpen() || line->open();
    if (!reachable) {
        failed(line->lastError());
    }
    while (reachable && !deadline.hasExpired()) {
        const auto batch = store->queued(kBatch);
        for (const ResultRecord &record : batch) {
            if (!line->send(record) && !resend(record)) {
                failed(line->lastError());
                reachable = false;
                break;
            }
            // Counted before dequeue, so a failed dequeue still counts the record as sent.
            ++sent;
            if (!store->dequeue(record.run.record_id)) {
                failed(store->lastError()); // sent again next time, which the server ignores
                reachable = false;
                break;
            }
            // Checked per record, so flushWithin can stop mid-batch.
            if (deadline.hasExpired()) {
                break;
            }
        }
        // With 250 queued the rounds take 100, 100 and 50, and the short third ends the loop; with
        // exactly 200 queued, a third round comes back empty.
        if (batch.size() < kBatch) {
            break;
        }
    }
    // Only a flush without failure marks the server connected and clears the old reason.
    if (reachable) {
        status.connected = true;
        status.error.clear();
    }
    status.queued = store->queuedCount();
    emit flushed(sent, status);
    return sent;
}
