/*
 * Wraps each device the inner SimBackend opens, so every written report goes to the test's hook
 * first and then to the board. Reads, enumeration and change watching pass straight through. An
 * atomic count tracks how many wrapped devices are alive.
 */
#include "HookedBackend.h"

class HookedBackend::HookedDevice final : public HidBackend::Device
{
public:
    HookedDevice(HookedBackend &owner, std::unique_ptr<Device> device)
        : owner(owner), device(std::move(device))
    {
        // Counted in the constructor and the destructor, so openDevices() drops as soon as the
        // owner destroys the device.
        ++owner.open_devices;
    }
    ~HookedDevice() override { --owner.open_devices; }

    bool write(const ByteList &report) override
    {
        // The hook runs before the write, so a fault it sets on the board applies to the reply to
        // this very report.
        owner.callHook(report);
        return device->write(report);
    }

    int read(ByteList &report, int timeout_ms) override { return device->read(report, timeout_ms); }

private:
    HookedBackend &owner;
    std::unique_ptr<Device> device;
};

HookedBackend::HookedBackend(std::shared_ptr<SimBackend> inner) : inner(std::move(inner)) {}

void HookedBackend::setWriteHook(Hook new_hook)
{
    // The mutex is needed because the hook is set on the test thread while worker threads write.
    const std::lock_guard<std::mutex> lock(mutex);
    hook = std::move(new_hook);
}

std::unique_ptr<HidBackend::ChangeWatch>
HookedBackend::watchChanges(std::function<void()> on_change)
{
    return inner->watchChanges(std::move(on_change));
}

std::vector<HidDeviceInfo> HookedBackend::enumerate(int vendor_id, int product_id)
{
    return inner->enumerate(vendor_id, product_id);
}

std::unique_ptr<HidBackend::Device> HookedBackend::open(const QByteArray &path)
{
    return openWithError(path).device;
}

HidBackend::OpenResult HookedBackend::openWithError(const QByteArray &path)
{
    OpenResult result = inner->openWithError(path);
    // A failed open returns the inner result and its error unwrapped and uncounted.
    if (result.device) {
        result.device = std::make_unique<HookedDevice>(*this, std::move(result.device));
    }
    return result;
}

void HookedBackend::callHook(const ByteList &report)
{
    // Copied under the lock and called outside it, so the hook may call setWriteHook without
    // deadlocking and a replacement cannot destroy the function while it runs.
    Hook current;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        current = hook;
    }
    if (current) {
        current(report);
    }
}
