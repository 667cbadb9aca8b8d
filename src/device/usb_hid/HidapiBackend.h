#pragma once

#include "usb_hid/HidBackend.h"
#include "usb_hid/HidChangeNotice.h"

#include <memory>
#include <mutex>

class DeviceChangeWatch;

// The product's backend over hidapi. The first instance initialises the library, so create
// it before any other thread starts. All hidapi calls of the process go through one lock:
// the library allows one thread at a time on a device, and in its older versions even a
// read and a write share the device's error string.
// Enumeration is not paced here: searches also run on the GUI thread (every id keystroke),
// which must never stall; the auto-open loops pace their own searches, woken by the system's
// plug and unplug events where it sends them.
class HidapiBackend final : public HidBackend
{
public:
    HidapiBackend();
    ~HidapiBackend() override;

    // The system's watch starts with the first subscriber and lives as long as the backend.
    std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> on_change) override;
    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override;
    std::unique_ptr<Device> open(const QByteArray &path) override;
    // A failure keeps hid_error's text and the system's error number; a refused access
    // (platform::isPermissionError) is told apart.
    OpenResult openWithError(const QByteArray &path) override;

private:
    HidChangeNotice notice;
    std::mutex watch_mutex;
    std::unique_ptr<DeviceChangeWatch> system_watch; // after notice: it calls notice
};
