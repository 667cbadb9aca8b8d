#pragma once

#include "fun/ByteList.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One HID interface as the system lists it.
struct HidDeviceInfo
{
    QByteArray path; // opaque, unique among listed devices; what open() takes
    int vendor_id = 0;
    int product_id = 0;
    int interface_number = -1; // -1 when the system does not tell
    QString product;
    QString manufacturer;
    QString serial_number;
};

// Why an open failed.
struct HidOpenError
{
    enum class Kind
    {
        none,              // it did not fail
        permission_denied, // the system refused this user the device (Linux: no udev rule)
        other,             // anything else: gone, busy, not a HID device
    };
    Kind kind = Kind::none;
    int system_error = 0; // the system's error number where known (errno), else 0
    QString detail;       // the library's own text (hidapi's hid_error), may be empty
    QByteArray path;      // the device that failed to open
};

// The small interface under the device channel: the product implements it over hidapi,
// tests and the demo over simulated boards. Every member may be called from any thread;
// an implementation serialises what its library needs serialised.
class HidBackend
{
public:
    // Size of the board's input and output reports, without the report id.
    static constexpr int REPORT_SIZE = 64;

    // One open device. Destroying it closes the device.
    class Device
    {
    public:
        virtual ~Device() = default;
        // Writes one output report of exactly REPORT_SIZE bytes (report id 0 is added by the
        // implementation where its library wants one). True when all of it went out.
        virtual bool write(const ByteList &report) = 0;
        // Waits up to timeout_ms (0: only looks) for one input report and stores its bytes
        // without report id. Returns the byte count, 0 on time-out, -1 when the device failed
        // or is gone.
        virtual int read(ByteList &report, int timeout_ms) = 0;
    };

    // A subscription to plug and unplug news: destroying it ends the calls (waiting for one
    // under way).
    class ChangeWatch
    {
    public:
        virtual ~ChangeWatch() = default;
    };

    virtual ~HidBackend() = default;
    // Calls on_change, on any thread, whenever an interface may have been plugged or unplugged,
    // until the returned watch is destroyed; on_change must be quick. Null when this backend
    // cannot tell: its users search at their own pace.
    virtual std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> on_change)
    {
        static_cast<void>(on_change);
        return nullptr;
    }
    // The HID interfaces with these ids; 0 matches any id.
    virtual std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) = 0;
    // Null when the path cannot be opened.
    virtual std::unique_ptr<Device> open(const QByteArray &path) = 0;

    struct OpenResult
    {
        std::unique_ptr<Device> device; // null when the open failed
        HidOpenError error;             // kind none when device is set
    };
    // open() that also tells why it failed. This default knows only that it failed; a backend
    // that can tell more overrides it (and makes open() return its device).
    virtual OpenResult openWithError(const QByteArray &path)
    {
        OpenResult result;
        result.device = open(path);
        if (!result.device) {
            result.error.kind = HidOpenError::Kind::other;
        }
        return result;
    }
};
