#include "update/SlowTransferCheck.h"

SlowTransferCheck::SlowTransferCheck(qint64 floor_bytes_per_s, qint64 window_ms)
    : floor(floor_bytes_per_s), window(window_ms)
{}

bool SlowTransferCheck::keepGoing(qint64 now_ms, qint64 received)
{
    if (floor <= 0 || window <= 0) {
        return true;
    }
    samples.emplace_back(now_ms, received);
    const qint64 window_start = now_ms - window;
    // Keep one sample at or before the window's start as its anchor.
    while (samples.size() >= 2 && samples[1].first <= window_start) {
        samples.pop_front();
    }
    const auto &[anchor_ms, anchor_received] = samples.front();
    if (anchor_ms > window_start) {
        return true; // less than one window so far
    }
    return (received - anchor_received) * 1000 >= floor * (now_ms - anchor_ms);
}
