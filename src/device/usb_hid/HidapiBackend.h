#pragma once

#include "usb_hid/HidBackend.h"

// The product's backend over hidapi. The first instance initialises the library, so create
// it before any other thread starts. All hidapi calls of the process go through one lock:
// the library allows one thread at a time on a device, and in its older versions even a
// read and a write share the device's error string.
//
// Enumeration walks the whole bus and, repeated without pause, disturbs other USB devices
// and slows the board's own I/O. A search loop (the auto-open tests search again and again)
// is therefore paced: an enumeration starts at least ENUMERATE_INTERVAL_MS after the one
// before, the caller sleeping for the rest (reads and writes are not held up meanwhile).
class HidapiBackend final : public HidBackend
{
public:
    static constexpr int ENUMERATE_INTERVAL_MS = 500;

    HidapiBackend();

    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override;
    std::unique_ptr<Device> open(const QByteArray &path) override;
};
