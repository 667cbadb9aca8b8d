/*
 * Runs the auto-open loop on the caller's thread. Each pass searches the channel's list again and
 * forgets the retry times of devices no longer listed. It then either checks that the open device
 * is still listed or tries to open one. The change watch and the retry times set how long run()
 * sleeps between passes. open_path and retry_at are used only from this thread.
 */
#include "AutoOpenLoop.h"

#include "usb_hid/HidDeviceControl.h"

#include <algorithm>
#include <memory>
#include <set>

AutoOpenLoop::AutoOpenLoop(HidDeviceControl &channel, Events events)
    : channel(channel), events(std::move(events))
{}

void AutoOpenLoop::run(const TestRunToken &run, const std::atomic<bool> &keep_running)
{
    // Atomic because the watch's callback may run on another thread. The watch is declared after
    // it, so it is destroyed first and never writes to it after it is gone.
    std::atomic<bool> changed{false};
    const std::unique_ptr<HidBackend::ChangeWatch> watch =
        channel.list_ctrl.watchChanges([&changed, &run] {
            changed = true;
            run.wake();
        });
    // A null watch means no change news, so the loop falls back to the shorter fixed interval.
    const int pass_ms = watch ? WATCHED_PASS_MS : UNWATCHED_PASS_MS;
    while (keep_running && !run.stopRequested()) {
        // Cleared before the search, so news during this pass brings another one.
        changed = false;
        const int count = channel.list_ctrl.findDevice();
        forgetUnplugged(count);
        if (!open_path.isEmpty()) {
            bool present = false;
            for (int i = 0; i < count && !present; ++i) {
                // Presence is judged by path, so the same board listed under a different index
                // still counts as present.
                present = channel.list_ctrl.getIndexDevicePath(i) == open_path;
            }
            if (!present) {
                open_path.clear();
                // The board is gone from the search, so the handle is closed and the loss reported
                // before the loop waits for the next board.
                channel.dev_ctrl.close_device();
                events.closed(-2);
            }
        } else if (count > 0 && openFirstAnswering(count)) {
            // The test runs on this thread, so the next search starts only after it returns.
            events.test(run);
        }
        run.sleepUntilSet(changed, pauseBeforeNextPass(pass_ms));
    }
    // Runs whether the loop ended through keep_running or through a stop request.
    if (!open_path.isEmpty()) {
        channel.dev_ctrl.close_device();
        events.closed(-1);
    }
}

int AutoOpenLoop::pauseBeforeNextPass(int pass_ms) const
{
    Clock::duration pause = std::chrono::milliseconds(pass_ms);
    const Clock::time_point now = Clock::now();
    for (const auto &[path, when] : retry_at) {
        // Example: with pass_ms 5000 and one device due for retry in 300 ms, the pause is 300. A
        // device already past its retry time gives 0, so the next pass follows at once.
        pause = std::min(pause, std::max(when - now, Clock::duration::zero()));
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(pause).count());
}

void AutoOpenLoop::forgetUnplugged(int count)
{
    std::set<QByteArray> present;
    for (int i = 0; i < count; ++i) {
        present.insert(channel.list_ctrl.getIndexDevicePath(i));
    }
    for (auto it = retry_at.begin(); it != retry_at.end();) {
        // Forgetting an unplugged device lets it be tried at once when it is plugged in again, and
        // lets its open failure be reported again.
        it = present.count(it->first) == 0 ? retry_at.erase(it) : std::next(it);
    }
}

bool AutoOpenLoop::openFirstAnswering(int count)
{
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < count; ++i) {
        const QByteArray path = channel.list_ctrl.getIndexDevicePath(i);
        const auto retry = retry_at.find(path);
        if (retry != retry_at.end() && now < retry->second) {
            continue;
        }
        const bool failed_before = retry != retry_at.end();
        // Set before the attempt, so both an open failure and a silent device wait RETRY_PAUSE_MS
        // before the next try.
        retry_at[path] = now + std::chrono::milliseconds(RETRY_PAUSE_MS);
        if (!channel.dev_ctrl.open(path)) {
            // Only the first failure since the device appeared is reported; repeated failures stay
            // quiet.
            if (!failed_before) {
                events.open_failed(channel.list_ctrl.getIndexDeviceName(i), path,
                                   channel.dev_ctrl.openError());
            }
            continue;
        }
        const DeviceInfoDatas info = readDeviceInfo(channel);
        // A device that opens but whose information read is not ok is closed and keeps its retry
        // time.
        if (!info.ok) {
            channel.dev_ctrl.close_device();
            continue;
        }
        // Success clears the retry time, so the device is tried at once if it is lost and comes
        // back.
        retry_at.erase(path);
        open_path = path;
        events.opened(channel.list_ctrl.getIndexDeviceName(i), path, info.datas);
        return true;
    }
    return false;
}
