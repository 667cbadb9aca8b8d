#pragma once

#include "DeviceInfo.h"
#include "TestRunToken.h"
#include "usb_hid/HidBackend.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>

class HidDeviceControl;

// Auto-open mode on one channel: while keep_running is set and the run is not stopped, it
// searches the matching devices, opens the first one that opens and answers the device
// information (a device that opens but does not answer is closed before the next is tried),
// reports it opened and runs the test on this thread; once the device is gone from the search
// it closes it and reports the loss, and waits for the next board. A pass runs as soon as the
// backend tells of a plug or unplug, else WATCHED_PASS_MS after the last one (in case news
// was missed), or UNWATCHED_PASS_MS after it when the backend cannot tell: a whole search per
// pass is costly, so the loop never searches on a tight timer. A device that fails to open or
// to answer is tried again only RETRY_PAUSE_MS later (an open failure is reported once per
// plug-in), so a board that refuses never keeps the loop busy, while a newly plugged one is
// tried at once. When the loop ends with a device open, the device is closed and reported
// closed.
class AutoOpenLoop
{
public:
    static constexpr int WATCHED_PASS_MS = 5000;
    static constexpr int UNWATCHED_PASS_MS = 1000;
    static constexpr int RETRY_PAUSE_MS = 1000;

    struct Events
    {
        std::function<void(const QString &name, const QByteArray &path,
                           const DeviceVersionDatas &info)>
            opened;
        std::function<void(const QString &name, const QByteArray &path, const HidOpenError &error)>
            open_failed;
        // status -2: the board was lost; -1: the loop ended with it open.
        std::function<void(int status)> closed;
        std::function<void(const TestRunToken &run)> test;
    };

    AutoOpenLoop(HidDeviceControl &channel, Events events);

    void run(const TestRunToken &run, const std::atomic<bool> &keep_running);

private:
    using Clock = std::chrono::steady_clock;

    bool openFirstAnswering(int count);
    // Until the next pass: at most pass_ms, less when a failed device may be tried again.
    int pauseBeforeNextPass(int pass_ms) const;
    void forgetUnplugged(int count);

    HidDeviceControl &channel;
    const Events events;
    QByteArray open_path;
    // Devices that failed, by path: when each may be tried again.
    std::map<QByteArray, Clock::time_point> retry_at;
};
