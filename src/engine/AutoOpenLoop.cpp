#include "AutoOpenLoop.h"

#include "usb_hid/HidDeviceControl.h"

#include <set>

AutoOpenLoop::AutoOpenLoop(HidDeviceControl &channel, Events events)
    : channel(channel), events(std::move(events))
{}

void AutoOpenLoop::run(const TestRunToken &run, const std::atomic<bool> &keep_running)
{
    while (keep_running && !run.stopRequested()) {
        const int count = channel.list_ctrl.findDevice();
        forgetUnplugged(count);
        if (!open_path.isEmpty()) {
            bool present = false;
            for (int i = 0; i < count && !present; ++i) {
                present = channel.list_ctrl.getIndexDevicePath(i) == open_path;
            }
            if (!present) {
                open_path.clear();
                channel.dev_ctrl.close_device();
                events.closed(-2);
            }
        } else if (count > 0 && openFirstAnswering(count)) {
            events.test(run);
        }
        run.sleepMs(PASS_PAUSE_MS);
    }
    if (!open_path.isEmpty()) {
        channel.dev_ctrl.close_device();
        events.closed(-1);
    }
}

void AutoOpenLoop::forgetUnplugged(int count)
{
    std::set<QByteArray> present;
    for (int i = 0; i < count; ++i) {
        present.insert(channel.list_ctrl.getIndexDevicePath(i));
    }
    for (auto it = retry_at.begin(); it != retry_at.end();) {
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
        retry_at[path] = now + std::chrono::milliseconds(RETRY_PAUSE_MS);
        if (!channel.dev_ctrl.open(path)) {
            if (!failed_before) {
                events.open_failed(channel.list_ctrl.getIndexDeviceName(i), path);
            }
            continue;
        }
        const DeviceInfoDatas info = readDeviceInfo(channel);
        if (!info.ok) {
            channel.dev_ctrl.close_device();
            continue;
        }
        retry_at.erase(path);
        open_path = path;
        events.opened(channel.list_ctrl.getIndexDeviceName(i), path, info.datas);
        return true;
    }
    return false;
}
