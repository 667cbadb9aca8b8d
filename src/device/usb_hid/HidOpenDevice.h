#pragma once

#include "fun/ByteList.h"
#include "usb_hid/HidBackend.h"
#include "usb_hid/HidChannelLock.h"

#include <QByteArray>

#include <memory>
#include <utility>

// Outcome of one exchange: whether the frame went out, and the report if one came in time.
struct HidExchangeResult
{
    bool sent = false;
    bool replied = false;
    ByteList report;
};

// The open device of a channel (dev_ctrl) and the frame I/O on it. Every member is
// thread-safe; the GUI thread and one test thread share it.
//
// Frames go out as one output report of HidBackend::REPORT_SIZE bytes, zero-padded; a frame
// that is empty or longer than a report is refused. Before a frame goes out, input reports
// already waiting are dropped, so a reply that came after its caller stopped waiting is never
// read as the reply to the next frame. A read without a send drops nothing: that is how a
// caller waits for a report the board sends by itself.
//
// Exchanges: a thread that sends and then reads the reply holds lockExchange() across both,
// so that no other thread's read can take its reply and no other send comes in between. Hold
// it only for one send and its short read; never wait for another thread (a blocking signal,
// a join) while holding it. A long read (the end of a counted transmission) is made without
// it: read() waits in slices of at most 100 ms and lets any waiting thread go between them,
// so a close or an exchange from the GUI thread waits at most one slice.
class HidOpenDevice
{
public:
    static constexpr int READ_SLICE_MS = 100;

    explicit HidOpenDevice(std::shared_ptr<HidBackend> backend);
    HidOpenDevice(const HidOpenDevice &) = delete;
    HidOpenDevice &operator=(const HidOpenDevice &) = delete;

    // Closes the device that is open, if any, then opens path. True when it is open.
    bool open(const QByteArray &path);
    // Why the last open() failed; kind none after one that succeeded (and before any). A close
    // keeps it.
    HidOpenError openError() const;
    // A read in progress on another thread ends after its current slice, returning false.
    void close_device();
    bool isOpen() const;
    QByteArray openPath() const;

    // True when the frame went out as one report; false without a device, for a frame that
    // is empty or too long, or when the device failed.
    bool send(const ByteList &frame);
    // (true, report bytes without report id) when a report came within timeout_ms; (false,
    // empty) on time-out, without a device, or as soon as the device fails or is closed.
    std::pair<bool, ByteList> read(int timeout_ms);

    // Holds the channel for one send and its read (see above). Recursive.
    HidExchangeLock lockExchange();
    // One whole exchange under the lock: send, then read with timeout_ms when it went out.
    HidExchangeResult exchange(const ByteList &frame, int timeout_ms);

private:
    void dropWaitingReports(HidBackend::Device &device);

    const std::shared_ptr<HidBackend> backend_;
    mutable HidChannelLock lock_;
    // Shared so that a read between two slices keeps the object it started on: a device
    // closed and another opened meanwhile is told apart by identity.
    std::shared_ptr<HidBackend::Device> device_;
    QByteArray path_;
    HidOpenError open_error_;
};
