#pragma once

#include "SimBackend.h"
#include "usb_hid/HidBackend.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A SimBackend whose output reports pass a hook first, on the writing thread, before the board
// gets them: a test injects a board fault exactly at the frame it means (the board's next
// report is then the reply to that frame).
class HookedBackend final : public HidBackend
{
public:
    using Hook = std::function<void(const ByteList &report)>;

    explicit HookedBackend(std::shared_ptr<SimBackend> inner);

    void setWriteHook(Hook hook);
    // Devices opened through this backend and not yet destroyed (closed).
    int openDevices() const { return open_devices; }

    std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> on_change) override;
    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override;
    std::unique_ptr<Device> open(const QByteArray &path) override;
    // The inner backend's failure reasons pass through.
    OpenResult openWithError(const QByteArray &path) override;

private:
    class HookedDevice;

    void callHook(const ByteList &report);

    const std::shared_ptr<SimBackend> inner;
    std::mutex mutex;
    Hook hook;
    std::atomic<int> open_devices{0};
};
