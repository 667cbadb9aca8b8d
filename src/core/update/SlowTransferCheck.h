#pragma once

#include <QtGlobal>

#include <deque>
#include <utility>

// Decides when a transfer is too slow to wait for: its average rate over the
// last window fell below a floor. Fed with the bytes received so far at
// moments of a monotonic clock; not thread-safe (one transfer, one thread).
class SlowTransferCheck
{
public:
    SlowTransferCheck(qint64 floor_bytes_per_s, qint64 window_ms);

    // False once a whole window has passed with less than floor × window bytes.
    bool keepGoing(qint64 now_ms, qint64 received);

private:
    const qint64 floor;
    const qint64 window;
    std::deque<std::pair<qint64, qint64>> samples; // (time, received), oldest first
};
