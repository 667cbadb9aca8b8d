#include "LocalOffsets.h"

namespace {

constexpr qint64 kQuarterHourMs = 15 * 60 * 1000;

} // namespace

int LocalOffsets::at(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 quarter = ms / kQuarterHourMs - (ms % kQuarterHourMs < 0 ? 1 : 0);
    auto offset = offsets.constFind(quarter);
    if (offset == offsets.constEnd()) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(quarter * kQuarterHourMs, Qt::UTC);
        offset = offsets.insert(quarter, start.toLocalTime().offsetFromUtc());
    }
    return *offset;
}
