/*
 * Caches the UTC offset per quarter hour, asking Qt for local time only once per quarter.
 */
#include "LocalOffsets.h"

namespace {

constexpr qint64 kQuarterHourMs = 15 * 60 * 1000;

} // namespace

int LocalOffsets::atMs(qint64 ms)
{
    // Floor division: ms = -1 gives quarter -1, not 0.
    const qint64 quarter = ms / kQuarterHourMs - (ms % kQuarterHourMs < 0 ? 1 : 0);
    auto offset = offsets.constFind(quarter);
    if (offset == offsets.constEnd()) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(quarter * kQuarterHourMs, Qt::UTC);
        offset = offsets.insert(quarter, start.toLocalTime().offsetFromUtc());
    }
    return *offset;
}
