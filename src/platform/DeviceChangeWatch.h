#pragma once

#include <functional>
#include <memory>

// Tells when a HID device interface was added to or removed from the system, so that a search
// for a board runs when something changed instead of on a tight timer (Linux: udev events of
// the hidraw subsystem, sent once udev has applied its rules, or without a udev daemon the
// kernel's hidraw nodes coming and going in /dev; Windows: arrivals and removals of HID device
// interfaces). on_change runs on a thread of the watch or of the system: it must be
// quick and thread-safe. It is never called once the destructor has returned.
class DeviceChangeWatch
{
public:
    explicit DeviceChangeWatch(std::function<void()> on_change);
    ~DeviceChangeWatch();
    DeviceChangeWatch(const DeviceChangeWatch &) = delete;
    DeviceChangeWatch &operator=(const DeviceChangeWatch &) = delete;

    // Whether the system agreed to deliver the events (false: callers search at their own pace).
    bool active() const;

#ifdef _WIN32
    // The class of the message-only window that receives the notifications.
    static const wchar_t *windowClassName()
    {
        return L"RfToolDeviceChangeWatch";
    }
#endif

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
