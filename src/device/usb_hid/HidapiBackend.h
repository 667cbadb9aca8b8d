#pragma once

#include "usb_hid/HidBackend.h"

// The product's backend over hidapi. The first instance initialises the library, so create
// it before any other thread starts. All hidapi calls of the process go through one lock:
// the library allows one thread at a time on a device, and in its older versions even a
// read and a write share the device's error string.
// Enumeration is not paced here: searches also run on the GUI thread (every id keystroke),
// which must never stall; the auto-open loops pace their own searches.
class HidapiBackend final : public HidBackend
{
public:
    HidapiBackend();

    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override;
    std::unique_ptr<Device> open(const QByteArray &path) override;
    // A failure keeps hid_error's text and the system's error number; a refused access
    // (platform::isPermissionError) is told apart.
    OpenResult openWithError(const QByteArray &path) override;
};
