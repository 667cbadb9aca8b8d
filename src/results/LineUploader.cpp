#include "LineUploader.h"

#include "LineDatabase.h"
#include "ResultStore.h"

#include <QTimer>

namespace {

constexpr int kBatch = 100;

} // namespace

LineUploader::LineUploader(const QString &store_path, const LineDbConfig &config, QObject *parent)
    : QObject(parent), store_path(store_path), config(config)
{}

LineUploader::~LineUploader() = default;

void LineUploader::start(int retry_ms)
{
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
    if (!line->open() || !line->send(record)) {
        line->close();
        return false;
    }
    return true;
}

int LineUploader::flush()
{
    if (!store) {
        auto opened = std::make_unique<ResultStore>(store_path);
        if (!opened->open()) {
            return 0;
        }
        store = std::move(opened);
        line = std::make_unique<LineDatabase>(config);
    }
    int sent = 0;
    bool reachable = line->isOpen() || line->open();
    while (reachable) {
        const auto batch = store->queued(kBatch);
        for (const ResultRecord &record : batch) {
            if (!line->send(record) && !resend(record)) {
                reachable = false;
                break;
            }
            ++sent;
            if (!store->dequeue(record.run.record_id)) {
                reachable = false; // sent again next time, which the server ignores
                break;
            }
        }
        if (batch.size() < kBatch) {
            break;
        }
    }
    emit flushed(sent, store->queuedCount());
    return sent;
}
