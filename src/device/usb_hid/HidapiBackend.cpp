/*
 * Implements the HID backend on hidapi. enumerate copies hidapi's device list into HidDeviceInfo
 * values. openWithError wraps an opened handle in a device object that prefixes report id 0 on
 * writes and reads into a large buffer. watchChanges links the system's plug and unplug events to
 * subscribers through one shared notice. Every hidapi call here, closing a handle included, is
 * made while holding one process-wide mutex.
 */
#include "usb_hid/HidapiBackend.h"

#include "DeviceChangeWatch.h"
#include "SystemError.h"

#include <hidapi.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex &hidapiMutex()
{
    // A function-local static, so the mutex exists at its first use, even from the first backend's
    // constructor.
    static std::mutex mutex;
    return mutex;
}

QString fromWide(const wchar_t *text)
{
    // A null hidapi string becomes an empty QString rather than a crash.
    return text ? QString::fromWCharArray(text) : QString();
}

// Longer than any report of the board, so that no report is cut short.
constexpr int READ_BUFFER_SIZE = 1024;

class HidapiDevice final : public HidBackend::Device
{
public:
    // Owns the handle: the destructor closes it, and copying is deleted so it is closed exactly
    // once.
    explicit HidapiDevice(hid_device *handle) : handle_(handle) {}
    HidapiDevice(const HidapiDevice &) = delete;
    HidapiDevice &operator=(const HidapiDevice &) = delete;

    ~HidapiDevice() override
    {
        std::lock_guard<std::mutex> guard(hidapiMutex());
        hid_close(handle_);
    }

    bool write(const ByteList &report) override
    {
        // Report id 0 first: the board does not number its reports.
        ByteList data(report.size() + 1, 0);
        // Example: a 64-byte report becomes 65 bytes, 0x00 followed by the report.
        std::copy(report.begin(), report.end(), data.begin() + 1);
        std::lock_guard<std::mutex> guard(hidapiMutex());
        // A count smaller than the buffer, or hidapi's -1, is taken as a failed write.
        const int written = hid_write(handle_, data.data(), data.size());
        // Windows may report the length padded to the interface's report size.
        return written >= static_cast<int>(data.size());
    }

    int read(ByteList &report, int timeout_ms) override
    {
        // Sized to the full buffer before the read and trimmed to what arrived afterwards; on a
        // time-out or error the result is empty.
        report.resize(READ_BUFFER_SIZE);
        int got = 0;
        {
            std::lock_guard<std::mutex> guard(hidapiMutex());
            got = hid_read_timeout(handle_, report.data(), report.size(), timeout_ms);
        }
        report.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        // 0 means the time ran out. Any negative hidapi result becomes -1, which HidOpenDevice
        // treats as device failure.
        return got < 0 ? -1 : got;
    }

private:
    hid_device *const handle_;
};

} // namespace

HidapiBackend::HidapiBackend()
{
    static std::once_flag initialised;
    // call_once keeps hid_init to one call per process, even when several backends are created.
    std::call_once(initialised, [] {
        std::lock_guard<std::mutex> guard(hidapiMutex());
        hid_init();
    });
}

HidapiBackend::~HidapiBackend() = default;

std::unique_ptr<HidBackend::ChangeWatch>
HidapiBackend::watchChanges(std::function<void()> on_change)
{
    // Serialises the creation of the one system watch between threads that subscribe at the same
    // moment.
    const std::lock_guard<std::mutex> lock(watch_mutex);
    if (!system_watch) {
        // The callback captures this, which holds because the watch is owned by the backend and
        // declared after notice.
        system_watch = std::make_unique<DeviceChangeWatch>([this] { notice.notify(); });
    }
    // A null result tells the caller no change news will come; AutoOpenLoop then falls back to its
    // shorter timed passes.
    return system_watch->active() ? notice.subscribe(std::move(on_change)) : nullptr;
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate(int vendor_id, int product_id)
{
    std::vector<HidDeviceInfo> devices;
    // Ids outside 16 bits never reach hidapi and give an empty list. Inside the range, hidapi
    // treats 0 as any id, and HidDeviceList's exact comparison then filters the results.
    if (vendor_id < 0 || vendor_id > 0xFFFF || product_id < 0 || product_id > 0xFFFF) {
        return devices;
    }
    std::lock_guard<std::mutex> guard(hidapiMutex());
    hid_device_info *const first = hid_enumerate(static_cast<unsigned short>(vendor_id),
                                                 static_cast<unsigned short>(product_id));
    for (const hid_device_info *info = first; info; info = info->next) {
        HidDeviceInfo device;
        // A null path is stored empty, which HidDeviceList then skips.
        device.path = QByteArray(info->path ? info->path : "");
        device.vendor_id = info->vendor_id;
        device.product_id = info->product_id;
        device.interface_number = info->interface_number;
        device.product = fromWide(info->product_string);
        device.manufacturer = fromWide(info->manufacturer_string);
        device.serial_number = fromWide(info->serial_number);
        devices.push_back(std::move(device));
    }
    // Every field has been copied into Qt types, so the hidapi list can be freed before returning.
    hid_free_enumeration(first);
    return devices;
}

std::unique_ptr<HidBackend::Device> HidapiBackend::open(const QByteArray &path)
{
    // The same open, with the failure details dropped.
    return openWithError(path).device;
}

HidBackend::OpenResult HidapiBackend::openWithError(const QByteArray &path)
{
    OpenResult result;
    if (path.isEmpty()) {
        result.error.kind = HidOpenError::Kind::other;
        return result;
    }
    std::lock_guard<std::mutex> guard(hidapiMutex());
    // Cleared first so that lastSystemError below reflects only this open.
    platform::clearSystemError();
    hid_device *const handle = hid_open_path(path.constData());
    if (handle) {
        result.device = std::make_unique<HidapiDevice>(handle);
        return result;
    }
    // Read before anything else can overwrite it; hidapi's text names the path and the reason.
    result.error.system_error = platform::lastSystemError();
    result.error.kind = platform::isPermissionError(result.error.system_error)
                            ? HidOpenError::Kind::permission_denied
                            : HidOpenError::Kind::other;
    // Read while the mutex is still held, so no other hidapi call replaces the text first.
    result.error.detail = fromWide(hid_error(nullptr));
    return result;
}
