#pragma once

#include <QDateTime>
#include <QHash>

// The station's UTC offset at many times, each quarter of an hour looked up once: offsets and
// their changes fall on quarter hours, and asking the C library for the local time of every
// record of a long list costs more than the rest of its conversion. One thread.
class LocalOffsets
{
public:
    // Seconds east of UTC at that time.
    int at(const QDateTime &time) { return atMs(time.toMSecsSinceEpoch()); }
    // The same for milliseconds since 1970-01-01T00:00:00Z.
    int atMs(qint64 ms);
    // The time in local time (its offset given as such).
    QDateTime local(const QDateTime &time) { return time.toOffsetFromUtc(at(time)); }

private:
    QHash<qint64, int> offsets;
};
